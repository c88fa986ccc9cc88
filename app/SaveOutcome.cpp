#include "app/SaveOutcome.h"

#include <algorithm>
#include <functional>

#include "Script/DSCUSMFile.h"
#include "app/MainFrameLink.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/FrameFolderChecks.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/SaveTarget.h"
#include "foundation/TempTrouble.h"
#include "foundation/UnholdableText.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

namespace {

// Text 180 and 198 with the read-only file's name after them.
constexpr int kReadOnlyNamedText = 354;
constexpr int kReadOnlyPrintNamedText = 355;
constexpr int kSetTooLargeText = 245;
// Text 23 with the file's name after it.
constexpr int kSaveFailedNamedText = 291;
// Text 291, then the picture whose working copy is gone: the item as the item list names it
// and the picture's own file.
constexpr int kSavePictureLostText = 292;
// The same for a working copy that is there but does not read as the picture.
constexpr int kSavePictureDamagedText = 372;
// A save that cannot tell its frame's name from a twin beside it: the file, then the twin. A
// save without a chooser says how to save under another name; the chooser's own refusal asks
// for one as it opens again.
constexpr int kIndistinctNameText = 331;
constexpr int kIndistinctChosenNameText = 371;
// A picture that cannot be read, for the line after the file's name; several, one to a line.
constexpr int kSaveUnreadablePictureText = 316;
constexpr int kSaveUnreadablePicturesText = 356;

bool EndsWith(const std::string& path, const char* ext) {
  return path.size() >= 4 && fs::EqualsNoCase(path.substr(path.size() - 4), ext);
}

std::string Native(const std::string& path) { return fs::ToNativePath(path); }

// The folder a save's failed write concerns as the user knows it: the frame's companion folder
// for its files, else the folder the frame is saved in (which also holds the save's helpers).
std::string SaveFolderOf(const std::string& path, const std::string& companion, const fs::WriteFailure& failure) {
  const std::string& failed = failure.path;
  const bool inCompanion = !companion.empty() && failed.size() >= companion.size() &&
                           fs::EqualsNoCase(failed.substr(0, companion.size()), companion) &&
                           (failed.size() == companion.size() || failed[companion.size()] == '\\');
  return inCompanion ? companion : GetFolderPart(path);
}

// Why a save's write failed, for the line after the file's name: the unholdable character, the
// temporary folder's trouble, or what the folder the file was written into refused.
std::string WhySaveFailed(const std::string& path, const std::string& companion, const fs::WriteFailure& failure) {
  if (!failure.unholdable.empty()) return UnholdableSaveText(failure.unholdable);
  const TempTrouble trouble = FindTempTrouble(failure);
  if (trouble != TempTrouble::kNone) return TempTroubleText(trouble);
  return SaveFolderTroubleText(failure.error, SaveFolderOf(path, companion, failure));
}

// The file's name, and on the line after what is known of why.
std::string FileAndWhy(const std::string& path, const std::string& why) {
  return why.empty() ? Native(path) : Native(path) + "\n" + why;
}

std::string UnreadableText(const std::vector<std::string>& files) {
  if (files.size() == 1) return LocalizedText(kSaveUnreadablePictureText, {Native(files[0])});
  std::string names;
  for (const std::string& file : files) names += (names.empty() ? "" : "\n") + Native(file);
  return LocalizedText(kSaveUnreadablePicturesText, {names});
}

// The frame's file, the picture as the item list names it, and the picture's own file.
std::vector<FormatArg> PictureArgs(const std::string& path, const CImageFrameItem& picture) {
  std::string item = picture.GetName();
  if (item.empty()) item = GetFileNamePart(picture.GetImagePath(), TRUE);
  return std::vector<FormatArg>{Native(path), item, Native(picture.GetImagePath())};
}

struct OutcomeText {
  SaveOutcome::Kind kind;
  int textId;
  std::function<std::vector<FormatArg>(const std::string& path, const std::string& companion, const SaveOutcome&)>
      args;
};

const OutcomeText kOutcomeTexts[] = {
    {SaveOutcome::kReadOnly, kReadOnlyNamedText, [](auto&, auto&, const SaveOutcome& o) {
       return std::vector<FormatArg>{Native(o.file)};
     }},
    {SaveOutcome::kReadOnlyPrint, kReadOnlyPrintNamedText, [](auto&, auto&, const SaveOutcome& o) {
       return std::vector<FormatArg>{Native(o.file)};
     }},
    {SaveOutcome::kSetTooLarge, kSetTooLargeText, [](auto&, auto&, auto&) { return std::vector<FormatArg>{}; }},
    {SaveOutcome::kPictureLost, kSavePictureLostText, [](const std::string& path, auto&, const SaveOutcome& o) {
       return PictureArgs(path, *o.picture);
     }},
    {SaveOutcome::kPictureDamaged, kSavePictureDamagedText,
     [](const std::string& path, auto&, const SaveOutcome& o) { return PictureArgs(path, *o.picture); }},
    {SaveOutcome::kIndistinctName, kIndistinctNameText, [](const std::string& path, auto&, const SaveOutcome& o) {
       return std::vector<FormatArg>{Native(path), GetFileNamePart(o.file, TRUE)};
     }},
    {SaveOutcome::kIndistinctChosenName, kIndistinctChosenNameText,
     [](const std::string& path, auto&, const SaveOutcome& o) {
       return std::vector<FormatArg>{Native(path), GetFileNamePart(o.file, TRUE)};
     }},
    {SaveOutcome::kUnreadable, kSaveFailedNamedText, [](const std::string& path, auto&, const SaveOutcome& o) {
       return std::vector<FormatArg>{FileAndWhy(path, UnreadableText(o.files))};
     }},
    {SaveOutcome::kWriteFailed, kSaveFailedNamedText,
     [](const std::string& path, const std::string& companion, const SaveOutcome& o) {
       return std::vector<FormatArg>{FileAndWhy(path, WhySaveFailed(path, companion, o.failure))};
     }},
    {SaveOutcome::kFailed, kSaveFailedNamedText, [](const std::string& path, auto&, auto&) {
       return std::vector<FormatArg>{Native(path)};
     }},
};

// An empty picture item that stands for a picture the open could not read: every one.
std::vector<std::string> UnreadPictures(CLayoutManager* layout) {
  std::vector<std::string> pictures;
  if (!layout) return pictures;
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    const auto* picture = dynamic_cast<const CImageFrameItem*>(item);
    if (picture && picture->GetImagePath().empty() && !picture->GetUnreadPicture().empty())
      pictures.push_back(picture->GetUnreadPicture());
  }
  return pictures;
}

}  // namespace

SaveOutcome CheckBeforeSaving(CZUFEditorDoc* doc, const std::string& path) {
  const bool package = EndsWith(path, ".fdp");
  const bool singleFrame = EndsWith(path, ".usd");
  const SaveOutcome::Kind readOnly =
      singleFrame || EndsWith(path, ".usm") ? SaveOutcome::kReadOnlyPrint : SaveOutcome::kReadOnly;
  const std::string companion = doc->GetCompanionFolder(path);
  // The script names the companion folder in its stored form: where that reaches a twin's
  // folder instead, nothing is written.
  if (EndsWith(path, ".zuk") || singleFrame) {
    const std::string twin = IndistinctTwinOf(path);
    if (!twin.empty()) return SaveOutcome::Of(SaveOutcome::kIndistinctName, twin);
  }
  if (IsReadOnlyFile(path)) return SaveOutcome::Of(readOnly, path);
  const bool withCompanion = !package && FolderExists(companion);
  // A file this user may not read would be replaced without ever having been read, and one the
  // open could not read would be left out of the frame without a word: the save names them all
  // rather than calling them read-only. Only a single frame names its photos where they are,
  // and so keeps one it could not read.
  SaveOutcome unreadable = SaveOutcome::Of(SaveOutcome::kUnreadable);
  if (withCompanion) unreadable.files = FindUnreadableFrameFiles(companion);
  if (!singleFrame) {
    for (const std::string& picture : UnreadPictures(doc->GetLayoutManager())) {
      if (std::find(unreadable.files.begin(), unreadable.files.end(), picture) == unreadable.files.end())
        unreadable.files.push_back(picture);
    }
  }
  if (!unreadable.files.empty()) return unreadable;
  std::string file;
  if (withCompanion && FindReadOnlyFrameFile(companion, &file)) return SaveOutcome::Of(readOnly, file);
  if (EndsWith(path, ".usm")) {
    CDSCUSMFile set;
    std::vector<std::string> pages;
    if (set.Init(doc, path, path)) set.GetPageFileNames(&pages);
    const std::string folder = GetFolderPart(path);
    // The pages as the disk spells them, by one reading of the folder: a first save's pages are
    // not there yet.
    const std::vector<std::string> standing = fs::FromStoredNames(folder, pages);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // A name with folders in it is looked up on its own.
      const std::string& page = pages[i].find_first_of("\\/") == std::string::npos ? standing[i] : pages[i];
      std::string pagePath;
      if (!page.empty() && JoinPathChecked(&pagePath, folder, page) && FileExists(pagePath) && IsReadOnlyFile(pagePath))
        return SaveOutcome::Of(readOnly, pagePath);
    }
  }
  // Every saver writes the pictures from their working copies; nothing is written without one
  // that reads as its picture.
  if (CLayoutManager* layout = doc->GetLayoutManager()) {
    bool damaged = false;
    if (const CImageFrameItem* lost = layout->FindPictureWithoutWorkingCopy(&damaged)) {
      SaveOutcome outcome =
          SaveOutcome::Of(damaged ? SaveOutcome::kPictureDamaged : SaveOutcome::kPictureLost);
      outcome.picture = lost;
      return outcome;
    }
  }
  return SaveOutcome::Of(SaveOutcome::kSaved);
}

void ShowSaveOutcome(const std::string& path, const std::string& companion, const SaveOutcome& outcome) {
  for (const OutcomeText& row : kOutcomeTexts) {
    if (row.kind != outcome.kind) continue;
    const std::vector<FormatArg> args = row.args(path, companion, outcome);
    MainFrameLink* frame = GetMainFrameLink();
    LocalizedMessageBox(row.textId, MB_ICONHAND, args.empty() ? nullptr : &args,
                        frame ? frame->GetActiveViewWindow() : nullptr);
    return;
  }
}
