/*
 * Turns each public call into work for the analysis, writer and unpacking classes and answers with
 * a code where they throw. Pack and PackLayoutSet analyse with a local object and hand its groups
 * to WriteGroups; Unpack likewise uses a local PZUFUnpackage. The inspecting calls share the one
 * analysis inside m_document: Open fills it, and the queries reach it through RunQuery, which
 * checks that it is open, runs the given lambda and closes it on a nonzero result.
 */
#include "sdk/PackageZUF.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "package/PZUFPackage.h"
#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "sdk/PZUFDocument.h"
#include "sdk/PZUFPackAnalize.h"
#include "sdk/PZUFUnpackAnalize.h"
#include "sdk/PZUFUnpackage.h"
#include "sdk/SdkText.h"
#include "sdk/USMParser.h"

namespace {

// The one boundary: codes thrown inside travel up as they are, anything else becomes 5000.
template <typename Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

// Writes the analysed groups as a package.
int WriteGroups(const PZUFPackAnalize& analysis, const PathBuffer& packagePath,
                fs::WriteFailure* writeFailure) {
  // The array size and both loops over groups rely on the package format having five groups. An
  // empty group may give a null data(), which goes with a count of 0.
  std::vector<PathBuffer> groups[5];
  for (int g = 0; g < 5; ++g) groups[g] = analysis.Group(g);
  const auto count = [&](int g) { return static_cast<int>(groups[g].size()); };
  PZUFPackage writer;
  const int rc =
      writer.Write(packagePath, count(0), groups[0].data(), count(1), groups[1].data(), count(2),
                   groups[2].data(), count(3), groups[3].data(), count(4), groups[4].data());
  // Copied out before the writer is destroyed; without a failed create or write the caller's
  // object keeps what it had.
  if (writeFailure && writer.GetWriteFailure().Failed()) *writeFailure = writer.GetWriteFailure();
  return rc;
}

// out must have room for kNameBufferSize bytes, whatever the length of text.
void CopyName(const char* text, char* out) { CopyTextCut(text, std::strlen(text), out, PackageZUF::kNameBufferSize); }

}  // namespace

PackageZUF::PackageZUF() : m_document(std::make_unique<PZUFDocument>()) {}
PackageZUF::~PackageZUF() = default;

int PackageZUF::Pack(int layoutCount, const PathBuffer* layoutPaths, PathBuffer packagePath,
                     fs::WriteFailure* writeFailure) {
  return Guarded([&] {
    PZUFPackAnalize analysis;
    const int rc = analysis.AnalyzeLayouts(layoutCount, layoutPaths, packagePath);
    // The writer starts only after the analysis has answered 0, so a missing or clashing file is
    // found before the package is created.
    return rc != SDKERR_OK ? rc : WriteGroups(analysis, packagePath, writeFailure);
  });
}

int PackageZUF::PackLayoutSet(PathBuffer setFilePath, PathBuffer packagePath,
                              fs::WriteFailure* writeFailure) {
  return Guarded([&] {
    PZUFPackAnalize analysis;
    // Both arguments are the addresses of this call's own parameters, so the analysis's answer for
    // null arguments cannot arise here.
    const int rc = analysis.AnalyzeLayoutSet(&setFilePath, &packagePath);
    return rc != SDKERR_OK ? rc : WriteGroups(analysis, packagePath, writeFailure);
  });
}

int PackageZUF::Unpack(PathBuffer packagePath, PathBuffer targetFolder, int* existingFileFlag,
                       fs::WriteFailure* writeFailure) {
  return Guarded([&] {
    PZUFUnpackage unpackage;
    return unpackage.Unpack(packagePath, targetFolder, existingFileFlag, writeFailure);
  });
}

int PackageZUF::Open(PathBuffer packagePath) {
  // Does not go through RunQuery, since nothing needs to be open yet.
  return Guarded([&] { return m_document->GetAnalysis().Open(packagePath); });
}

template <typename Query>
int PackageZUF::RunQuery(Query query) {
  PZUFUnpackAnalize& analysis = m_document->GetAnalysis();
  const int rc = Guarded([&]() -> int {
    // The test stands inside Guarded, so an exception thrown while looking at the disk also
    // becomes a code.
    if (!analysis.IsOpen()) return PKGERR_NOT_OPEN;
    return query(static_cast<const PZUFUnpackAnalize&>(analysis));
  });
  // Mistakes in the arguments close the package too. With three layouts, GetLayoutInfo(5, ...)
  // answers 7003, and a following GetLayoutInfo(0, ...) answers 7016 until Open is called again.
  // Queries must copy their results out, because pointers into the analysis do not outlive this
  // line.
  if (rc != SDKERR_OK) analysis.Close();
  return rc;
}

int PackageZUF::GetPackageType(char* kind) {
  return RunQuery([&](const PZUFUnpackAnalize& a) -> int {
    if (!kind) return PKGERR_NULL_ARGUMENT;
    const USMParser* set = a.GetSetParser();
    BYTE major = 1;
    // The default is set again after a failure, so the result does not depend on what the failed
    // call left in major. No set file gives 0, major 0 gives 2, and major 1 or a missing value
    // gives 1.
    if (set && set->GetClassificationMajor(&major) != SDKERR_OK) major = 1;
    *kind = static_cast<char>(!set ? 0 : major == 0 ? 2 : 1);
    return SDKERR_OK;
  });
}

int PackageZUF::GetLayoutSetInfo(char* name, ZUFLayoutHeader* header, PackageSetInfo* info) {
  return RunQuery([&](const PZUFUnpackAnalize& a) -> int {
    if (!name || !header || !info) return PKGERR_NULL_ARGUMENT;
    const USMParser* set = a.GetSetParser();
    if (!set) return PKGERR_NO_SET_FILE;
    CopyName(a.GetSetFileEntry().name, name);
    *header = ZUFLayoutHeader{};
    *info = PackageSetInfo{};
    int capability = 0;
    // The chain stops at the first value that is missing. What was read before it, and the name,
    // are already in the caller's buffers, so these mean nothing unless the answer is 0.
    if (set->GetRevisionMajor(&header->revisionMajor) != SDKERR_OK ||
        set->GetRevisionMinor(&header->revisionMinor) != SDKERR_OK ||
        set->GetClassificationMajor(&info->classificationMajor) != SDKERR_OK ||
        set->GetClassificationMinor(&info->classificationMinor) != SDKERR_OK ||
        set->GetCapability(&capability) != SDKERR_OK || set->GetCount(&info->count) != SDKERR_OK) {
      return PKGERR_KEY_MISSING;
    }
    info->capability = static_cast<DWORD>(capability);
    constexpr int kText = ZUFLayoutHeader::kMaxTextBytes;
    std::string text;
    // The three texts are optional: a missing one leaves its field as cleared above and does not
    // fail the query.
    if (set->GetValue("HEADER", "HdTitle", &text, kText, -1, true)) sdktext::CopyTo(text, kText, header->title);
    if (set->GetValue("HEADER", "HdComment", &text, kText, -1, true)) sdktext::CopyTo(text, kText, header->comment);
    if (set->GetValue("HEADER", "HdDSCThumbnail", &text, PackageFileEntry::kMaxTextBytes, -1, true)) {
      sdktext::CopyTo(text, PackageFileEntry::kMaxTextBytes, info->dscThumbnail);
    }
    return SDKERR_OK;
  });
}

int PackageZUF::GetLayoutInfo(int layoutIndex, char* name, ZUFLayoutHeader* header) {
  return RunQuery([&](const PZUFUnpackAnalize& a) -> int {
    const PZUFLayoutFileInfo* layout = a.GetLayout(layoutIndex);
    if (!layout) return PKGERR_INDEX_RANGE;
    if (!name || !header) return PKGERR_NULL_ARGUMENT;
    CopyName(layout->script.name, name);
    *header = layout->header;
    return SDKERR_OK;
  });
}

int PackageZUF::GetLayoutFileCounts(int layoutIndex, PackageFileCounts* counts) {
  return RunQuery([&](const PZUFUnpackAnalize& a) -> int {
    const PZUFLayoutFileInfo* layout = a.GetLayout(layoutIndex);
    if (!layout) return PKGERR_INDEX_RANGE;
    if (!counts) return PKGERR_NULL_ARGUMENT;
    *counts = PackageFileCounts{};
    // Counts the same three files, by the same tests, as the kOtherFile case of FileEntry; the two
    // must change together, or valid sub-indexes no longer run from 0 to otherFiles - 1. The set
    // file and camera thumbnail count for every layout, so a sum over the layouts counts them
    // repeatedly.
    counts->otherFiles = (a.HasSetFile() ? 1 : 0) + (IsEmptyFileEntry(a.GetSetThumbnailEntry()) ? 0 : 1) +
                         (IsEmptyFileEntry(layout->sound) ? 0 : 1);
    counts->thumbnails = IsEmptyFileEntry(layout->thumbnail) ? 0 : 1;
    counts->pictures = static_cast<int>(layout->pictures.size());
    return SDKERR_OK;
  });
}

// Expects an open package and a non-null entry; GetFileEntry and ReadFileData see to both before
// they call it.
int PackageZUF::FileEntry(int layoutIndex, int fileType, int subIndex, PackageFileEntry* entry) const {
  const PZUFUnpackAnalize& a = m_document->GetAnalysis();
  const PZUFLayoutFileInfo* layout = a.GetLayout(layoutIndex);
  if (!layout) return PKGERR_INDEX_RANGE;
  *entry = PackageFileEntry{};
  // The entry is already cleared here, so a refusal below leaves it empty, and kNoFile has nothing
  // more to do.
  switch (fileType) {
    case kLayoutScript:
      if (subIndex != 0) return PKGERR_INDEX_RANGE;
      *entry = layout->script;
      return SDKERR_OK;
    case kOtherFile: {
      // The list closes up over absent files, so a sub-index has no fixed meaning. With a set file
      // and a sound but no camera thumbnail, 0 is the set file and 1 the sound; without a set file
      // as well, 0 is the sound.
      std::vector<const PackageFileEntry*> others;
      if (a.HasSetFile()) others.push_back(&a.GetSetFileEntry());
      if (!IsEmptyFileEntry(a.GetSetThumbnailEntry())) others.push_back(&a.GetSetThumbnailEntry());
      if (!IsEmptyFileEntry(layout->sound)) others.push_back(&layout->sound);
      if (subIndex < 0 || subIndex >= static_cast<int>(others.size())) return PKGERR_INDEX_RANGE;
      *entry = *others[static_cast<std::size_t>(subIndex)];
      return SDKERR_OK;
    }
    case kThumbnail:
      if (subIndex != 0) return PKGERR_INDEX_RANGE;
      if (IsEmptyFileEntry(layout->thumbnail)) return PKGERR_NO_SUCH_FILE;
      *entry = layout->thumbnail;
      return SDKERR_OK;
    case kPicture:
      if (subIndex < 0 || subIndex >= static_cast<int>(layout->pictures.size())) return PKGERR_INDEX_RANGE;
      *entry = layout->pictures[static_cast<std::size_t>(subIndex)];
      return SDKERR_OK;
    case kNoFile:
      return SDKERR_OK;
    case kSetThumbnail:
      // The set belongs to the whole package, so layout 0 stands in for it and other layouts are
      // refused.
      if (subIndex != 0 || layoutIndex != 0) return PKGERR_INDEX_RANGE;
      if (IsEmptyFileEntry(a.GetSetThumbnailEntry())) return PKGERR_NO_SUCH_FILE;
      *entry = a.GetSetThumbnailEntry();
      return SDKERR_OK;
    case kSetFile:
      if (subIndex != 0 || layoutIndex != 0) return PKGERR_INDEX_RANGE;
      if (!a.HasSetFile()) return PKGERR_NO_SET_FILE;
      *entry = a.GetSetFileEntry();
      return SDKERR_OK;
    default:
      return PKGERR_NULL_ARGUMENT;
  }
}

int PackageZUF::GetFileEntry(int layoutIndex, int fileType, int subIndex, PackageFileEntry* entry) {
  return RunQuery([&](const PZUFUnpackAnalize&) -> int {
    if (!entry) return PKGERR_NULL_ARGUMENT;
    return FileEntry(layoutIndex, fileType, subIndex, entry);
  });
}

int PackageZUF::ReadFileData(int layoutIndex, int fileType, int subIndex, void* buffer, unsigned size) {
  return RunQuery([&](const PZUFUnpackAnalize& a) -> int {
    if (!buffer || size == 0) return PKGERR_NULL_ARGUMENT;
    PackageFileEntry entry;
    const int rc = FileEntry(layoutIndex, fileType, subIndex, &entry);
    if (rc != SDKERR_OK) return rc;
    // FileEntry answers 0 for this type with an empty entry, so it has to be turned away before
    // its empty name is looked up.
    if (fileType == kNoFile) return PKGERR_NO_SUCH_FILE;
    // The caller's size is used and entry.size is not consulted; a caller who wants just this file
    // takes the size from GetFileEntry first. The buffer must hold size bytes.
    return a.GetPackageInfo().ReadFile(entry.name, buffer, size);
  });
}
