/*
 * Writes the entries of an analysed package below a target folder and takes its own work back when
 * a step fails. ExtractAll passes the entries to Extract one at a time, and Extract finds each
 * place through MakeTargetPath and copies the contents in pieces. Both share m_created, the record
 * of what this call made: it lets AlreadyWritten recognise a repeated entry and tells RollBack
 * what to delete, so each creation has to be recorded before the next step that can fail.
 */
#include "sdk/PZUFUnpackage.h"

#include <cerrno>
#include <new>

#include "package/PZUFPackageInfo.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"
#include "platform/FsStream.h"
#include "sdk/PZUFUnpackAnalize.h"

int PZUFUnpackage::Unpack(PathBuffer packagePath, PathBuffer targetFolder, int* existingFileFlag,
                          fs::WriteFailure* writeFailure) {
  // Records left from an earlier call would let RollBack delete files which that call had
  // unpacked.
  m_created.clear();
  m_writeFailure = fs::WriteFailure{};
  fs::FileInfo info;
  if (targetFolder.IsEmpty() || !fs::GetFileInfo(targetFolder.path, &info)) return PKGERR_NO_TARGET_FOLDER;
  m_target = targetFolder;
  int rc = SDKERR_OK;
  try {
    PZUFUnpackAnalize analysis;
    rc = analysis.Open(packagePath);
    if (rc == SDKERR_OK) rc = ExtractAll(analysis, existingFileFlag);
  } catch (const std::bad_alloc&) {
    rc = SDKERR_GENERAL;
  }
  if (rc != SDKERR_OK) {
    RollBack();
    if (writeFailure && m_writeFailure.Failed()) *writeFailure = m_writeFailure;
  }
  m_created.clear();
  return rc;
}

int PZUFUnpackage::ExtractAll(const PZUFUnpackAnalize& analysis, int* existingFileFlag) {
  const PZUFPackageInfo& package = analysis.GetPackageInfo();
  // Without a set file or camera thumbnail these entries are empty, and Extract passes over size
  // 0, so no test is needed here.
  int rc = Extract(package, analysis.GetSetFileEntry(), existingFileFlag);
  if (rc == SDKERR_OK) rc = Extract(package, analysis.GetSetThumbnailEntry(), existingFileFlag);
  for (int i = 0; rc == SDKERR_OK && i < analysis.GetLayoutCount(); ++i) {
    rc = Extract(package, analysis.GetLayout(i)->script, existingFileFlag);
  }
  for (int i = 0; rc == SDKERR_OK && i < analysis.GetLayoutCount(); ++i) {
    const PZUFLayoutFileInfo& layout = *analysis.GetLayout(i);
    rc = Extract(package, layout.thumbnail, existingFileFlag);
    if (rc == SDKERR_OK) rc = Extract(package, layout.sound, existingFileFlag);
    for (std::size_t j = 0; rc == SDKERR_OK && j < layout.pictures.size(); ++j) {
      rc = Extract(package, layout.pictures[j], existingFileFlag);
    }
  }
  return rc;
}

// Case is ignored, so "A.JPG" and "a.jpg" in one folder count as the same target.
bool PZUFUnpackage::AlreadyWritten(const std::string& path) const {
  for (const Created& c : m_created) {
    if (!c.folder && fs::EqualsNoCase(c.path, path)) return true;
  }
  return false;
}

int PZUFUnpackage::Extract(const PZUFPackageInfo& package, const PackageFileEntry& entry, int* existingFileFlag) {
  // Absent entries and empty files are not written.
  if (entry.size == 0) return SDKERR_OK;
  PathBuffer target;
  std::vector<std::string> folders;
  const int rc =
      MakeTargetPath(entry.folder, entry.name, m_target.path, &target, &folders, &m_writeFailure);
  // Recorded before rc is looked at, because some folders may have been made before a later one
  // failed.
  for (std::string& folder : folders) m_created.push_back({std::move(folder), true});
  if (rc != SDKERR_OK) return SDKERR_FILE_IO;
  const std::string path(target.View());
  // A picture shared by several layouts is written once.
  if (AlreadyWritten(path)) return SDKERR_OK;

  fs::FileInfo info;
  if (fs::GetFileInfo(path, &info, /*followLinks=*/false)) {
    // What a link leads to is not ours to write or to keep.
    if (info.isLink || info.isDirectory) return SDKERR_FILE_IO;
    if (existingFileFlag) *existingFileFlag = PKGNOTE_FILE_KEPT;
    return SDKERR_OK;
  }
  // Each call on the new file keeps its own error, so a failed write is told from a package that
  // does not read.
  fs::File file;
  // Cleared so that an error left by an earlier call is not reported as this one's.
  errno = 0;
  if (!file.Open(path, fs::File::kCreateNew)) {
    m_writeFailure = fs::FailureOf(path);
    return SDKERR_FILE_IO;
  }
  // Recorded only once the create has succeeded, so RollBack cannot delete a file that was already
  // there, and before the copy, so a half-written file is removed.
  m_created.push_back({path, false});
  const int copied = package.ReadFileInPieces(entry.name, [&](const void* data, std::size_t size) {
    errno = 0;
    if (file.Write(data, size)) return true;
    m_writeFailure = fs::FailureOf(path);
    return false;
  });
  errno = 0;
  const bool closed = file.Close();
  // Closing can bring out a write error that was held back. It is noted only after a good copy, so
  // that it does not replace the failure that stopped the copy.
  if (!closed && copied == SDKERR_OK) m_writeFailure = fs::FailureOf(path);
  if (copied != SDKERR_OK) return copied == PKGERR_NO_SUCH_FILE ? copied : SDKERR_FILE_IO;
  return closed ? SDKERR_OK : SDKERR_FILE_IO;
}

// Files go first, since a folder must be empty to be removed. Folders then go in reverse order of
// creation: when "a" and then "a/b" were made, "a/b" is removed before "a".
void PZUFUnpackage::RollBack() {
  for (const Created& c : m_created) {
    if (!c.folder) fs::DeleteFile(c.path);
  }
  for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
    if (it->folder) fs::RemoveDirectory(it->path);
  }
}
