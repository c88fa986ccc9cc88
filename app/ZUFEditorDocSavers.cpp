// Saving a frame by its kind. The new frame file, pictures and thumbnail are staged beside the
// frame and take the old ones' place with one commit, the frame file's replace (FrameSave): a
// save that fails, or a run that ends, on the way leaves the old frame whole, and one cut off
// after the commit is finished by the next start.
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Script/DSCUSMFile.h"
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/CompanionFolderSwap.h"
#include "app/ExportedPictureList.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/FrameSave.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "package/PathBuffer.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsWriteFailure.h"
#include "sdk/PackageZUF.h"

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";

void Require(bool condition) { BoolCheck(condition ? 1 : 0, 0, __FILE__, __LINE__); }

// The picture paths of the picture items, given back when a save fails and moved from the
// staged companion folder to the real one when it succeeds.
class PicturePaths {
 public:
  explicit PicturePaths(CLayoutManager* layout) {
    for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
      if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
        m_paths.emplace_back(picture, picture->GetImagePath());
      }
    }
  }
  void Restore() {
    for (auto& [picture, path] : m_paths) picture->SetImagePath(path);
  }
  void Rebase(const std::string& from, const std::string& to) {
    const std::string prefix = from + "\\";
    for (auto& entry : m_paths) {
      const std::string now = entry.first->GetImagePath();
      if (now.size() > prefix.size() && fs::EqualsNoCase(now.substr(0, prefix.size()), prefix)) {
        entry.first->SetImagePath(to + now.substr(from.size()));
      }
    }
  }

 private:
  std::vector<std::pair<CImageFrameItem*, std::string>> m_paths;
};

// The save-image folder goes however the save ends.
class SaveImageFolderCleanup {
 public:
  SaveImageFolderCleanup() = default;
  ~SaveImageFolderCleanup() {
    std::string folder;
    if (GetTempSaveImageFolder(&folder, FALSE) && FolderExists(folder)) DeleteFolder(folder);
  }
  SaveImageFolderCleanup(const SaveImageFolderCleanup&) = delete;
  SaveImageFolderCleanup& operator=(const SaveImageFolderCleanup&) = delete;
};

}  // namespace

// The steps every companion-folder save shares. The script is filled for the same file name
// in the save's staging folder beside the target, so its relative names are those of the real
// companion folder; the pictures and thumbnail land in the staged companion folder; they take
// the old ones' place, and the staged script the frame file's, in one commit (FrameSave).
int CZUFEditorDoc::SaveFrameBeside(const std::string& path, CLayoutScript* script,
                                   const FrameSaveSteps& steps) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout || !script || !layout->CheckImageFilesExist()) return 1;
  SaveImageFolderCleanup cleanup;
  PicturePaths paths(layout);
  int result = 1;
  // A write that failed is thrown on to the save's boundary once the staged files are gone.
  std::optional<fs::WriteFailure> failed;
  try {
    const std::string companion = GetCompanionFolder(path);
    FrameSave save(path);
    save.Begin();
    // The script is filled as the frame's own, and written under the staged name.
    const std::string stagedPath = save.StagedAs();
    const std::string stagedFile = save.StagedFrame();
    const std::string stagedCompanion = GetCompanionFolder(stagedPath);
    fs::RequireWritten(stagedCompanion,
                       [&] { return fs::CreateDirectory(stagedCompanion, 0700); });

    ExportedPictureList list;
    Require(steps.exportPictures(&list));
    Require(steps.fill(stagedPath, &list));
    const std::string thumbnailFile = stagedCompanion + "\\" + kThumbnailName;
    fs::RequireWritten(thumbnailFile, [&] { return WriteThumbnailFile(thumbnailFile, 0); });
    script->SetCapacity(static_cast<int>(GetFolderFilesSize(stagedCompanion)));
    std::string thumbnail;
    Require(MakeRelativePath(&thumbnail, save.Staging(), thumbnailFile));
    Require(script->SetThumbnail(thumbnail));
    fs::RequireWritten(stagedFile, [&] { return steps.write(stagedFile); });
    CompanionFolderSwap::Plan(&save, stagedCompanion, companion);
    save.Apply();
    save.Commit();
    paths.Rebase(stagedCompanion, companion);
    result = 0;
  } catch (const fs::WriteFailure& failure) {
    failed = failure;
  } catch (...) {
    result = 1;
  }
  if (result != 0) paths.Restore();
  if (failed) throw *failed;
  return result;
}

int CZUFEditorDoc::SaveDocumentFile(const std::string& path) {
  CZUFScript script;
  FrameSaveSteps steps;
  steps.exportPictures = [&](ExportedPictureList* list) { return ExportDocumentPictures(list); };
  steps.fill = [&](const std::string& staged, const ExportedPictureList* list) {
    return FillDocumentScript(&script, staged, list);
  };
  steps.write = [&](const std::string& target) { return script.Write(target); };
  return SaveFrameBeside(path, &script, steps);
}

int CZUFEditorDoc::SaveSingleFrameFile(const std::string& path, BOOL forPrint) {
  CUDLScript script;
  FrameSaveSteps steps;
  steps.exportPictures = [&](ExportedPictureList* list) {
    return ExportSingleFramePictures(list, forPrint);
  };
  steps.fill = [&](const std::string& staged, const ExportedPictureList* list) {
    return IsDSCFrame() ? FillCameraFrameScript(&script, staged, list, forPrint)
                        : FillSingleFrameScript(&script, staged, list, forPrint);
  };
  steps.write = [&](const std::string& target) { return script.Write(target); };
  return SaveFrameBeside(path, &script, steps);
}

int CZUFEditorDoc::SaveFrameSetFile(const std::string& path) {
  try {
    const std::string title = GetFileNamePart(path, FALSE);
    // The first six characters, never cutting one in two.
    std::size_t end = 0;
    for (int chars = 0; chars < 6 && end < title.size(); ++chars) {
      ++end;
      while (end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) ++end;
    }
    SetSetBaseName(title.substr(0, end));
    std::string work;
    if (GetTempSaveUSMFolder(&work, FALSE) && FolderExists(work)) DeleteFolder(work);
    fs::WriteFailure failure;
    if (!GetTempSaveUSMFolder(&work, TRUE, &failure)) throw failure;
    const std::string page = work + "usmtemp.usd";
    Require(SaveSingleFrameFile(page, FALSE) == 0);
    CDSCUSMFile set;
    Require(set.Init(this, page, path));
    const int saved = set.Save();
    if (saved < 0) throw 2;
    if (saved == 0 && set.GetWriteFailure().Failed()) throw set.GetWriteFailure();
    Require(saved != 0);
    return 0;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (int code) {
    return code == 2 ? 2 : 1;
  } catch (...) {
    return 1;
  }
}

int CZUFEditorDoc::SavePackageFile(const std::string& path) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return 1;
  PicturePaths paths(layout);
  std::string encode;
  int code = 0;
  // A write that failed is thrown on to the save's boundary once the new files are gone.
  std::optional<fs::WriteFailure> failed;
  try {
    if (GetTempEncodeFolder(&encode, FALSE)) {
      if (FileExists(encode)) {
        Require(DeleteFileForce(encode));
      } else if (FolderExists(encode)) {
        DeleteFolder(encode);
      }
    }
    fs::WriteFailure failure;
    if (!GetTempEncodeFolder(&encode, TRUE, &failure)) throw failure;
    const std::string encodePath = encode;
    const BOOL camera = IsDSCFrame();
    const std::string inner =
        encode + "\\" + GetFileNamePart(path, FALSE) + (camera ? ".usm" : ".usd");
    const int saved = camera ? SaveFrameSetFile(inner) : SaveSingleFrameFile(inner, FALSE);
    if (saved != 0) throw saved == 2 ? 2 : 0;

    // The package is made beside the target and takes its place in one step only when whole,
    // so an old package at the target survives any failure.
    FrameSave save(path);
    save.Begin();
    const std::string packageFile = save.StagedFrame();
    PathBuffer script;
    PathBuffer target;
    Require(script.Set(inner) && target.Set(packageFile));
    PackageZUF package;
    fs::WriteFailure packFailure;
    const int result = camera ? package.PackLayoutSet(script, target, &packFailure)
                              : package.Pack(1, &script, target, &packFailure);
    if (result != 0 && packFailure.Failed()) throw packFailure;
    Require(result == 0 && FileExists(packageFile));
    save.Apply();
    save.Commit();

    const std::string decode = GetDecodeFolder();
    Require(!decode.empty());
    if (FolderExists(decode)) DeleteFolder(decode);
    fs::RequireWritten(decode, [&] { return fs::MoveFile(encode, decode); });
    encode.clear();
    paths.Rebase(encodePath, decode);
  } catch (const fs::WriteFailure& failure) {
    failed = failure;
    code = 1;
  } catch (int thrown) {
    code = thrown == 2 ? 2 : 1;
  } catch (...) {
    code = 1;
  }
  if (code != 0) {
    paths.Restore();
    if (!encode.empty() && FolderExists(encode)) DeleteFolder(encode);
  }
  if (failed) throw *failed;
  return code;
}
