/*
 * Builds a camera frame set in a temporary work area, then swaps it in beside the target. Init
 * settles the areas, the layout facts and the background path; Save renders the pictures, lets the
 * base class write the set file and pages, checks the size and hands the result to FrameSave. The
 * steps report failure by throwing an integer, which Save turns into its return value. The
 * background has to be rendered first: a render that draws nothing clears m_bBackground and
 * m_strBackgroundPath, which the camera thumbnail uses, and sets the name that KeepsPicture
 * filters out.
 */
#include "Script/DSCUSMFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "Script/CtfFile.h"
#include "Script/ScriptGuard.h"
#include "Script/UDLScript.h"
#include "foundation/Folders.h"
#include "foundation/FrameSave.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "layout/LayoutManager.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/Profile.h"

namespace {

constexpr char kHeaderSection[] = "HEADER";
constexpr char kLayoutScriptName[] = "usmtemp.usd";
constexpr char kSetThumbnailName[] = "THUMB.USF";
constexpr int kCameraThumbnailQuality = 70;
constexpr int kBackgroundSampling = 1;
constexpr int kSetThumbnailQuality = 90;
// The code a failure to keep the set under its size limit is thrown with.
constexpr int kSizeLimitCode = 2;

// Pairs of paper id and margin kind: four papers, each with kinds 0 and 2. AddDSCAreas adds them
// in this order.
constexpr DSCAreaRecord kCameraAreas[] = {{17, 2}, {17, 0}, {18, 0}, {18, 2},
                                          {16, 0}, {16, 2}, {0, 0},  {0, 2}};
// The area whose page keeps the layout's own geometry: the layout is drawn for it.
constexpr DSCAreaRecord kLayoutArea = {17, 2};

// The filter CopySetFiles uses on the work folder. A file with another extension stays behind and
// goes when the work area is deleted.
bool HasCompanionExtension(const std::string& name) {
  const std::string ext = GetFileExtension(name);
  return PathEqualsNoCase(ext, ".eff") || PathEqualsNoCase(ext, ".ctf") ||
         PathEqualsNoCase(ext, ".usf");
}

// The plain files directly in folder (no folders, no links).
std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  fs::FindFile find;
  // A search that cannot start throws, so an unreadable folder fails the save instead of passing
  // for an empty one.
  SCRIPT_REQUIRE(find.First(JoinPath(folder, "*.*")));
  do {
    const fs::FindData& d = find.Data();
    if (!d.isDirectory && !d.isLink) names.push_back(d.name);
  } while (find.Next());
  return names;
}

// Eight bytes in code page 932: six, "_", then a letter or digit.
bool IsCameraSetTitle(const std::string& title) {
  // "ABCDEF_5" passes: eight bytes, "_" at index 6 and "5" at index 7. The first six bytes are not
  // looked at, a two-byte character counts as two, and a title that cannot be converted is
  // refused. The cast is needed because isalnum is undefined for negative char values.
  std::string bytes;
  return cp932::FromUtf8(title, &bytes) && bytes.size() == 8 && bytes[6] == '_' &&
         std::isalnum(static_cast<unsigned char>(bytes[7])) != 0;
}

// False when nothing can be learned about the path. A link to a folder is reported as no folder,
// so PlanSetSwap refuses one that stands where the companion folder belongs.
bool PathKind(const std::string& path, bool* isFolder) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info, false)) return false;
  *isFolder = info.isDirectory && !info.isLink;
  return true;
}

}  // namespace

BOOL CDSCUSMFile::Init(ScriptServices* document, const std::string& layoutScriptPath,
                       const std::string& targetPath) {
  if (!CUSMFile::Init(document, layoutScriptPath, targetPath)) return FALSE;
  // Cleared after the general Init, so the set holds just the camera areas, also when Init runs
  // again.
  m_areas.clear();
  AddDSCAreas();
  m_layout = document->GetCameraLayout();
  m_bBackground = m_layout.hasDecoration ? TRUE : FALSE;
  m_strBackgroundPath.clear();
  // A name left from an earlier save would make KeepsPicture go on leaving that picture out.
  m_strDroppedBackground.clear();
  if (m_bBackground) {
    const std::string work = GetWorkFolder();
    if (work.empty()) return FALSE;
    // The background picture is named after the title's six-character base, while the camera
    // thumbnail takes the whole title.
    m_strBackgroundPath = JoinPath(work, SixCharacterBase(GetSetFileTitle()) + ".eff");
  }
  return TRUE;
}

void CDSCUSMFile::AddDSCAreas() {
  for (const DSCAreaRecord& area : kCameraAreas) AddArea(area);
}

void CDSCUSMFile::SetSetFileName(const std::string& targetPath) {
  const std::string title = GetFileNamePart(targetPath, FALSE);
  // A set keeps the camera name it has ("ABCDEF_5"); any other title gets the first suffix.
  const std::string name = (IsCameraSetTitle(title) ? title : SixCharacterBase(title) + "_0") + ".usm";
  m_strSetFilePath = JoinPath(GetFolderPart(targetPath), name);
  const std::string root = GetWorkRoot();
  // Without a work root this throws the integer 0; m_strSetFilePath has already been changed by
  // then.
  SCRIPT_REQUIRE(!root.empty());
  m_strWorkSetFilePath = JoinPath(root, name);
}

std::string CDSCUSMFile::GetWorkRoot() const {
  std::string root;
  if (!GetTempSaveUSMFolder(&root, FALSE)) return std::string();
  // One closing backslash is dropped, so Save and JoinPath get the plain folder path.
  if (!root.empty() && root.back() == '\\') root.pop_back();
  return root;
}

std::string CDSCUSMFile::GetCameraThumbnailPath() const {
  return JoinPath(GetWorkFolder(), GetSetFileTitle() + ".ctf");
}

void CDSCUSMFile::TakeHeaderFromDocument() {
  CUSMFile::TakeHeaderFromDocument();
  m_header.classification = 0.01;
  // The header names the thumbnail's place in the companion folder; GetCameraThumbnailPath gives
  // the place in the work area where it is first written.
  m_header.dscThumbnail = JoinPath(GetSetCompanionFolder(), GetSetFileTitle() + ".ctf");
}

void CDSCUSMFile::UpdateCapacity() {
  // The sum covers the work folder's files and the pages. The set file's own length is not in it
  // and is left to PatchSizeKey.
  std::uint64_t extra = GetFolderFilesSize(GetWorkFolder());
  for (const std::string& page : m_header.fileNames) extra += GetFileLength(page);
  PatchSizeKey(m_strWorkSetFilePath, "HdCapability", extra);
}

RECT CDSCUSMFile::GetAreaPrintableRect(const DSCAreaRecord& area) {
  const PaperDimensions size = CLayoutManager::LookupPaperDimensions(area.paperId, 0, 500);
  const PaperMargins margins = CLayoutManager::LookupMargins(area.marginKind, 0);
  return CLayoutManager::CalcPrintableRect(size, 0, margins);
}

void CDSCUSMFile::ApplyAreaGeometry(const DSCAreaRecord& area, CUDLScript* page) {
  // Pages for every other area get the area's full printable rectangle in each entry, whatever box
  // the entry had before.
  if (area.paperId == kLayoutArea.paperId && area.marginKind == kLayoutArea.marginKind) return;
  const RECT r = GetAreaPrintableRect(area);
  for (int i = 0; i < page->GetEntryCount(); ++i) {
    UDLScriptEntry* e = page->GetEntry(static_cast<WORD>(i));
    // The box is written as four INTs in a row, so left, top, right and bottom must stay adjacent
    // and in this order in the picture, strings and line records. An entry that is neither picture
    // nor strings is taken for a line.
    INT* box = e->type == kEntryPicture   ? &e->picture.left
               : e->type == kEntryStrings ? &e->strings.left
                                          : &e->line.left;
    box[0] = r.left;
    box[1] = r.top;
    box[2] = r.right;
    box[3] = r.bottom;
  }
}

bool CDSCUSMFile::KeepsPicture(const std::string& file) const {
  // Compares the name alone, without folder or case. With no dropped background each picture
  // stays.
  return m_strDroppedBackground.empty() ||
         !PathEqualsNoCase(GetFileNamePart(file, TRUE), m_strDroppedBackground);
}

// ---- the save road ------------------------------------------------------------------------

template <typename Write>
void CDSCUSMFile::RequireWritten(const std::string& path, Write&& write) {
  // Cleared so that an error left by an earlier call is not taken for this one's. If write itself
  // throws, the exception passes straight through and m_writeFailure stays as it was.
  errno = 0;
  if (write()) return;
  m_writeFailure = fs::FailureOf(path);
  SCRIPT_REQUIRE(false);
}

void CDSCUSMFile::RenderBackground(int* quality, const std::string& sizeCheckPath) {
  int result = 0;
  RequireWritten(m_strBackgroundPath, [&] {
    result = m_pDocument->SavePreviewImage(m_strBackgroundPath, sizeCheckPath,
                                           kBackgroundSampling, quality, TRUE);
    // -3 is let through here because it means the size limit, not a failed write; it is thrown as
    // its own code below. Other negative results count as write failures.
    return result >= 0 || result == -3;
  });
  if (result == -3) throw kSizeLimitCode;
  if (result == 1) {
    // Nothing was drawn, so no picture was written: the set must not name one.
    SCRIPT_REQUIRE(!FileExists(m_strBackgroundPath) || DeleteFileForce(m_strBackgroundPath));
    // The name must be taken before the path is cleared on the next line.
    m_strDroppedBackground = GetFileNamePart(m_strBackgroundPath, TRUE);
    m_strBackgroundPath.clear();
    m_bBackground = FALSE;
  }
}

void CDSCUSMFile::WriteCameraThumbnail() {
  const std::string path = GetCameraThumbnailPath();
  if (FileExists(path)) SCRIPT_REQUIRE(DeleteFileForce(path));
  CameraLayoutFacts facts = m_layout;
  // m_layout still holds what Init read; the flag is taken anew because the render may have found
  // nothing to draw.
  facts.hasDecoration = m_bBackground;
  CCtfFile ctf;
  SCRIPT_REQUIRE(ctf.Setup(facts, path, m_strBackgroundPath, kCameraThumbnailQuality));
  int result = 0;
  RequireWritten(path, [&] {
    result = ctf.Write();
    // -1 means the segment cannot be made small enough. It is accepted here so that it ends as a
    // size-limit failure without a recorded write failure.
    return result == 1 || result == -1;
  });
  if (result == -1) throw kSizeLimitCode;
}

void CDSCUSMFile::WriteSetThumbnail() {
  // The source lies in the folder named after the layout script: for "C:\A\B.usd" it is
  // "C:\A\B\THUMB.USF". It is decoded and encoded again into the work folder, and a missing or
  // unreadable one fails the save.
  const std::string layoutCompanion =
      JoinPath(GetFolderPart(m_strLayoutScriptPath), GetFileNamePart(m_strLayoutScriptPath, FALSE));
  CImage picture;
  SCRIPT_REQUIRE(picture.LoadJPEG(JoinPath(layoutCompanion, kSetThumbnailName)) == IMG_OK);
  CJpegFile file;
  const std::string target = JoinPath(GetWorkFolder(), kSetThumbnailName);
  RequireWritten(target, [&] {
    return file.SaveQuality(target, &picture, 1, kSetThumbnailQuality) == IMG_OK;
  });
}

int CDSCUSMFile::Save() {
  const std::string root = GetWorkRoot();
  int code = 0;
  // Reset so that GetWriteFailure speaks of this save and not of an earlier one.
  m_writeFailure = fs::WriteFailure{};
  try {
    SCRIPT_REQUIRE(!root.empty() && m_pDocument != nullptr);
    const std::string work = GetWorkFolder();
    SCRIPT_REQUIRE(!work.empty());
    RequireWritten(work, [&] { return CreateFolderPath(work); });
    int quality = 100;
    if (m_bBackground) RenderBackground(&quality, std::string());
    WriteCameraThumbnail();
    WriteSetThumbnail();
    int written = 0;
    RequireWritten(m_strWorkSetFilePath, [&] {
      written = CUSMFile::Save();
      return written != 0;
    });
    // Any base result but 1 is thrown as it stands. The end of this method maps code 2 to -1 and
    // the others to 0, so a base result of -1 also ends as 0.
    if (written != 1) throw written;
    // The limit is 0x3C000, or 245760 bytes, and a set of exactly that size passes. Above it the
    // background is rendered again, this time with the finished set file as the size-check path.
    if (m_bBackground &&
        GetPrivateProfileInt(kHeaderSection, "HdCapability", 0, m_strWorkSetFilePath.c_str()) >
            static_cast<UINT>(kSetSizeLimit)) {
      RenderBackground(&quality, m_strWorkSetFilePath);
      // The pages count the background picture too, so they are brought up to date first.
      for (const std::string& page : m_header.fileNames) PatchPageCapacity(page);
      UpdateCapacity();
    }
    // The set file, its pages and its companion folder are staged beside the target and take
    // the old ones' place with one commit, the set file's replace.
    FrameSave save(m_strSetFilePath);
    // FrameSave reports failures as fs::WriteFailure. They are kept for GetWriteFailure and turned
    // into the integer throw that the outer handlers expect.
    try {
      save.Begin();
      CopySetFiles(save.Staging());
      // The set file waits under the staged name until the commit.
      const std::string staged = JoinPath(save.Staging(), GetFileNamePart(m_strSetFilePath, TRUE));
      RequireWritten(save.StagedFrame(), [&] { return fs::MoveFile(staged, save.StagedFrame()); });
      PlanSetSwap(&save);
      save.Apply();
      save.Commit();
    } catch (const fs::WriteFailure& failure) {
      m_writeFailure = failure;
      SCRIPT_REQUIRE(false);
    }
    // The work area is deleted after the commit, when its files have long been copied to staging.
    DeleteFolder(root);
    return 1;
  } catch (int thrown) {
    code = thrown;
  } catch (...) {
    code = 0;
  }
  if (!root.empty() && (FolderExists(root) || FileExists(root))) DeleteFolder(root);
  return code == kSizeLimitCode ? -1 : 0;
}

int CDSCUSMFile::CopySetFiles(const std::string& folder) {
  const std::string work = GetWorkFolder();
  SCRIPT_REQUIRE(FolderExists(work));
  const std::string companion = JoinPath(folder, GetSetFileTitle());
  RequireWritten(companion, [&] { return CreateFolderPath(companion); });
  const auto copyInto = [this](const std::string& from, const std::string& name,
                               const std::string& to) {
    const std::string target = JoinPath(to, name);
    RequireWritten(target, [&] { return fs::CopyFile(JoinPath(from, name), target, false); });
  };
  // Both loops list plain files, so the set's sub-folder in the root is not taken for a page. The
  // companions go into the titled folder; from the root everything but the working layout script
  // is copied.
  for (const std::string& name : ListFiles(work)) {
    if (HasCompanionExtension(name)) copyInto(work, name, companion);
  }
  const std::string root = GetFolderPart(m_strWorkSetFilePath);
  for (const std::string& name : ListFiles(root)) {
    if (!PathEqualsNoCase(name, kLayoutScriptName)) copyInto(root, name, folder);
  }
  return 1;
}

// Every member of the staged set takes its place beside the target, the older member of the
// same name set aside first. An older member of another kind (a folder where a page belongs)
// fails the save before anything moves.
void CDSCUSMFile::PlanSetSwap(FrameSave* save) {
  const std::string target = GetFolderPart(m_strSetFilePath);
  // The pages in area order, then the companion folder; the set file is the commit.
  std::vector<std::string> members;
  GetPageFileNames(&members);
  members.push_back(GetSetFileTitle());
  const std::string aside = save->AsideFolderIn(target);
  for (std::size_t i = 0; i < members.size(); ++i) {
    // The companion folder is the last member: with eight pages it has index 8, and indexes 0 to 7
    // must be files.
    const bool isFolder = i + 1 == members.size();
    const std::string place = JoinPath(target, members[i]);
    bool oldIsFolder = false;
    if (PathKind(place, &oldIsFolder)) {
      SCRIPT_REQUIRE(oldIsFolder == isFolder);
      save->SetAside(place, aside);
    }
  }
  // A second pass, so the kind of every older member has been checked and its setting aside
  // planned before the first new member is given its place.
  for (const std::string& name : members) save->MoveIn(JoinPath(save->Staging(), name), JoinPath(target, name));
}
