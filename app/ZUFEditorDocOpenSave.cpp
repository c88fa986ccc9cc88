// File > Open and every save: the checks, the dispatch by extension to the loaders and savers,
// and the one message each failure shows.
#include <string>
#include <vector>

#include "Script/DSCUSMFile.h"
#include "Script/LocalizeScript.h"
#include "app/FrameFolders.h"
#include "app/MainFrameLink.h"
#include "app/InterruptedSaveMessages.h"
#include "app/PictureOpenFailure.h"
#include "app/SaveOutcome.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/FrameSaveClaim.h"
#include "foundation/InterruptedSaves.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/SaveTarget.h"
#include "foundation/SystemFolders.h"
#include "foundation/TempTrouble.h"
#include "foundation/UnholdableText.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/PictureLoadMessage.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

namespace {

constexpr int kMissingText = 150;
constexpr int kBadFileText = 25;
constexpr int kKindExcludedText = 202;
constexpr int kSiblingFolderText = 140;
constexpr int kPictureKindText = 242;
// A path the frame names is longer than the system takes; the frame.
constexpr int kPathTooLongText = 342;
// "The frame file could not be opened", the file, then why: the temporary folder's trouble, or
// a picture the page cannot go without.
constexpr int kOpenWithoutWorkCopiesText = 297;
// "The file could not be opened", the file, then why.
constexpr int kOpenFailedNamedText = 340;
// Text 25 with the file's name in it.
constexpr int kBadFileNamedText = 298;
// The photos an open could not read, one to a line.
constexpr int kUnreadablePicturesText = 315;
constexpr int kUntitledText = 173;
constexpr int kSaveAsTitleText = 215;
constexpr int kDocumentFilterText = 163;
constexpr int kBadNameText = 21;
constexpr int kUnholdableNameText = 330;
constexpr int kOverwriteQuestion = 205;
// The names an open's files gave that several entries on disk answer, one to a line, each with
// the entries.
constexpr int kIndistinctNamesText = 360;
// The Save dialog's file buffer, in CP932 bytes with the terminator.
constexpr int kFileBufferBytes = 260;
// The answer of the save-path check that ends the Save dialog without saving.
constexpr int kSavePathGiveUp = 7;

std::string CaptionOf(int textId) {
  std::string text;
  CLocalizeScript localize;
  if (!localize.GetCaption(textId, &text)) text.clear();
  return text;
}

Window* MessageOwner() {
  MainFrameLink* frame = GetMainFrameLink();
  return frame ? frame->GetActiveViewWindow() : nullptr;
}

// An open refused because the temporary folder could not take what the page needs (the
// unpacked frame, the pictures' working copies): the frame file, and what is wrong with the
// folder.
void ShowOpenWithoutWorkCopies(const std::string& path, const fs::WriteFailure& failure) {
  const std::vector<FormatArg> args{fs::ToNativePath(path),
                                    TempTroubleText(FindWorkCopyTrouble(failure))};
  LocalizedMessageBox(kOpenWithoutWorkCopiesText, MB_ICONHAND, &args, MessageOwner());
}

// An open ended for a picture it could not take: the frame file, and the picture with its cause
// (no memory to read it, or it cannot be read).
void ShowOpenWithoutPicture(const std::string& path, const PictureOpenFailure& failure) {
  const int why = failure.result == CImageFrameItem::kLoadNoMemory ? kPictureWithoutMemoryText
                                                                   : kPictureNotReadableText;
  const std::vector<FormatArg> args{fs::ToNativePath(path),
                                    LocalizedText(why, {fs::ToNativePath(failure.path)})};
  LocalizedMessageBox(kOpenWithoutWorkCopiesText, MB_ICONHAND, &args, MessageOwner());
}

// The photos an open left out because they cannot be read, by name.
void ShowUnreadablePictures(const std::vector<std::string>& pictures) {
  std::string names;
  for (const std::string& picture : pictures) {
    if (!names.empty()) names += "\n";
    names += fs::ToNativePath(picture);
  }
  const std::vector<FormatArg> args{names};
  LocalizedMessageBox(kUnreadablePicturesText, MB_ICONHAND, &args, MessageOwner());
}

// The names the open took no entry for, since several answer each: as the file manager names
// them, each with the entries' names.
void ShowIndistinctNames(const std::vector<fs::IndistinctName>& indistinct) {
  std::string lines;
  for (const fs::IndistinctName& name : indistinct) {
    if (!lines.empty()) lines += "\n";
    lines += fs::ToNativePath(name.path) + " :";
    for (const std::string& twin : name.twins) lines += " 「" + GetFileNamePart(twin, TRUE) + "」";
  }
  const std::vector<FormatArg> args{lines};
  LocalizedMessageBox(kIndistinctNamesText, MB_ICONEXCLAMATION, &args, MessageOwner());
}

// A file a second start handed over: the message names it, as several may come at once. A
// damaged file has its own named form, and a too long picture path names the frame always:
// neither says twice that the file did not open.
void ShowOpenFailedNamed(const std::string& path, int reasonText) {
  if (reasonText == kBadFileText || reasonText == kPathTooLongText) {
    const std::vector<FormatArg> args{fs::ToNativePath(path)};
    LocalizedMessageBox(reasonText == kBadFileText ? kBadFileNamedText : kPathTooLongText, MB_ICONHAND, &args,
                        MessageOwner());
    return;
  }
  const std::vector<FormatArg> args{fs::ToNativePath(path), LocalizedText(reasonText, {})};
  LocalizedMessageBox(kOpenFailedNamedText, MB_ICONHAND, &args, MessageOwner());
}

bool OpeningHandedOver() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app && app->m_bOpeningHandedOver;
}

// The open-in-progress flag lives with the application; without one, here.
BOOL g_openingWithoutApp = FALSE;

BOOL& OpeningFlag() {
  if (CZUFEditorApp* app = GetZUFEditorApp()) return app->m_bOpening;
  return g_openingWithoutApp;
}

int EditableFrameType() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetEditableFrameType() : 0;
}

BOOL ShowChangeModeWindow() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetShowChangeModeWindow() : FALSE;
}

void RemoveRecent(const std::string& path) {
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->RemoveRecentFile(path);
}

// The last four characters, compared without regard to case.
bool EndsWith(const std::string& path, const char* ext) {
  return path.size() >= 4 && fs::EqualsNoCase(path.substr(path.size() - 4), ext);
}

// Clears the flag however the open ends.
class OpeningGuard {
 public:
  OpeningGuard() { OpeningFlag() = TRUE; }
  ~OpeningGuard() { OpeningFlag() = FALSE; }
  OpeningGuard(const OpeningGuard&) = delete;
  OpeningGuard& operator=(const OpeningGuard&) = delete;
};

}  // namespace

BOOL CZUFEditorDoc::OnOpenDocument(const std::string& path) {
  if (OpeningFlag()) return FALSE;
  OpeningGuard opening;
  CWaitCursor wait;
  MainFrameLink* frame = GetMainFrameLink();
  const bool viewNoted = frame && frame->HoldRedrawForOpen();
  int code = 0;
  // The temporary folder's failure, thrown from the step that failed and caught here alone.
  fs::WriteFailure workCopies;
  // A picture the page could not take, thrown where it was read.
  PictureOpenFailure picture;
  m_unreadablePictures.clear();
  m_indistinctNames.clear();
  try {
    if (IsInSiblingFrameFolder(path)) throw 4;
    // A save of this frame that a run left cut off is put right, and told, before it is read;
    // one another run is making is waited for, and the frame is not read while it lasts.
    const std::vector<InterruptedSave> cut = RecoverFrameSaves(path, kSaveUnderWayWaitMs, WhileWaitingForAnotherRun());
    TellInterruptedSaves(cut, MessageOwner());
    if (AnotherRunIsSaving(cut)) throw 7;
    if (!FileExists(path)) throw 1;
    ClearLayout();
    int result = 1;
    if (EndsWith(path, ".zuk")) {
      result = LoadDocumentFile(path);
    } else if (EndsWith(path, ".usd")) {
      if (IsReferencedByFrameSet(path) || EditableFrameType() == 1) throw 3;
      SetDSCFrame(FALSE);
      result = LoadSingleFrameFile(path);
    } else if (EndsWith(path, ".fdp")) {
      result = LoadPackageFile(path);
    } else if (EndsWith(path, ".usm")) {
      if (EditableFrameType() == 2) throw 3;
      result = LoadFrameSetFile(path);
    } else {
      throw 2;
    }
    if (result == 2) throw 3;
    if (result == 3) throw 5;
    if (result == kLoadPathTooLong) throw 6;
    if (result != 0) throw 2;
  } catch (const fs::WriteFailure& failure) {
    workCopies = failure;
    code = 2;
  } catch (const PictureOpenFailure& failure) {
    picture = failure;
    code = 2;
  } catch (int thrown) {
    code = thrown;
  }
  if (code == 7) {
    // Told already; the page open before stays as it was.
    if (frame) frame->ReleaseRedrawAfterOpen();
    return FALSE;
  }
  if (code != 0) {
    // A frame refused for the temporary folder, or for a picture it could not take, is sound: it
    // stays on the recent list and opens once the folder, memory or picture is mended.
    if (!workCopies.Failed() && picture.path.empty()) RemoveRecent(path);
    if (code != 1 && code != 4) {
      // Never a half-loaded page: a new layout takes its place, marked as changed.
      NewDefaultFrame();
      SetModifiedFlag(TRUE);
      if (frame) frame->UpdateFrameTitle(TRUE);
    }
    if (frame) frame->ReleaseRedrawAfterOpen();
    if (workCopies.Failed()) {
      ShowOpenWithoutWorkCopies(path, workCopies);
      return FALSE;
    }
    if (!picture.path.empty()) {
      ShowOpenWithoutPicture(path, picture);
      return FALSE;
    }
    int text = kBadFileText;
    switch (code) {
      case 1: text = kMissingText; break;
      case 3: text = kKindExcludedText; break;
      case 4: text = kSiblingFolderText; break;
      case 5: text = kPictureKindText; break;
      case 6: text = kPathTooLongText; break;
      default: break;
    }
    // A missing file is named on every road (the command line, a drop, the recent list): the
    // words alone do not say which of several files it was.
    if (OpeningHandedOver() || text == kPathTooLongText || text == kMissingText) {
      ShowOpenFailedNamed(path, text);
    } else {
      ShowMessage(text);
    }
    return FALSE;
  }

  if (GetLayoutManager()->RenumberFrames(FALSE) && viewNoted) frame->FitActiveView(FALSE);
  SetPathName(path, TRUE);
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->AddRecentFile(path);
  SetModifiedFlag(FALSE);
  if (frame) {
    frame->UpdateFrameTitle(TRUE);
    frame->ReleaseRedrawAfterOpen();
    if (ShowChangeModeWindow()) frame->ShowChangeModeBar(IsDSCFrame(), TRUE);
  }
  if (!m_unreadablePictures.empty()) ShowUnreadablePictures(m_unreadablePictures);
  m_unreadablePictures.clear();
  if (!m_indistinctNames.empty()) ShowIndistinctNames(m_indistinctNames);
  m_indistinctNames.clear();
  if (IsDSCFrame() && GetLayoutManager()->m_nTool == CLayoutManager::kToolFrame) {
    if (frame) {
      frame->SetToolBoxTool(CLayoutManager::kToolBackground);
    } else {
      GetLayoutManager()->m_nTool = CLayoutManager::kToolBackground;
    }
  }
  return TRUE;
}

BOOL CZUFEditorDoc::OnSaveDocument(const std::string& path) {
  CWaitCursor wait;
  const std::string companion = GetCompanionFolder(path);
  // A save of this frame that a run left cut off is put right first: the new save must not
  // mix with it. One another run is making is waited for; while it lasts, nothing is saved.
  // The save is claimed first, so that the one listing of the folder that finds the cut-off
  // saves also finds another run's save begun at the same time.
  FrameSaveClaim claim(path);
  const std::vector<InterruptedSave> cut =
      RecoverFrameSaves(path, kSaveUnderWayWaitMs, WhileWaitingForAnotherRun(), claim.Id());
  if (AnotherRunIsSaving(cut)) claim.Drop();
  TellInterruptedSaves(cut, MessageOwner());
  if (AnotherRunIsSaving(cut)) return FALSE;
  SaveOutcome outcome = CheckBeforeSaving(this, path);
  // What the check refused is told with nothing of the save left to hold another run up.
  if (outcome.kind != SaveOutcome::kSaved) claim.Drop();
  // Every saver writes through the temporary folder (the pictures first): a write that fails
  // throws its failure, caught here alone.
  if (outcome.kind == SaveOutcome::kSaved) {
    int result = 1;
    try {
      if (EndsWith(path, ".zuk")) {
        result = SaveDocumentFile(path);
      } else if (EndsWith(path, ".usd")) {
        result = SaveSingleFrameFile(path, FALSE);
      } else if (EndsWith(path, ".fdp")) {
        result = SavePackageFile(path);
      } else if (EndsWith(path, ".usm")) {
        result = SaveFrameSetFile(path);
      }
      outcome.kind = result == 0 ? SaveOutcome::kSaved : result == 2 ? SaveOutcome::kSetTooLarge : SaveOutcome::kFailed;
    } catch (const fs::WriteFailure& failure) {
      outcome.kind = SaveOutcome::kWriteFailed;
      outcome.failure = failure;
    }
  }
  claim.Drop();
  if (outcome.kind != SaveOutcome::kSaved) {
    // A failed save never changes the old files: a frame that is there stays on the recent list.
    if (!FileExists(path)) RemoveRecent(path);
    ShowSaveOutcome(path, companion, outcome);
    return FALSE;
  }
  SetPathName(path, TRUE);
  if (CZUFEditorApp* app = GetZUFEditorApp()) app->AddRecentFile(path);
  SetModifiedFlag(FALSE);
  if (MainFrameLink* frame = GetMainFrameLink()) frame->UpdateFrameTitle(TRUE);
  return TRUE;
}

BOOL CZUFEditorDoc::DoSaveAs(const char* ext, const std::string* path, BOOL setPath) {
  if (!ext || !fs::EqualsNoCase(ext, ".zuk")) return FALSE;
  const std::string extension = ext;
  const std::string current = GetPathName();
  const bool defaultName = !EndsWith(current, ext);
  std::string target = path && !defaultName ? *path : std::string();
  if (!target.empty()) {
    if (ValidateSavePath(ext, target.c_str(), TRUE) != kSavePathOk) return FALSE;
  } else {
    std::string documents;
    if (!GetMyDocumentsFolder(&documents)) documents.clear();
    std::string folder = documents;
    if (!current.empty()) {
      folder = GetFolderPart(current);
      if (folder.empty() || folder.back() != '\\') folder += '\\';
    }
    const std::string name = defaultName ? CaptionOf(kUntitledText) : GetFileNamePart(current, FALSE);
    // The dialog's name buffer holds 259 CP932 bytes and its terminator.
    std::string proposal = profile::CutToCp932Bytes(folder + name + extension, kFileBufferBytes - 1);
    ModalServices* modal = GetModalServices();
    if (!modal) return FALSE;
    MainFrameLink* frame = GetMainFrameLink();
    for (;;) {
      // Folders that belong to other programs are not offered.
      if (IsInSiblingFrameFolder(proposal) || IsInCurrentUDLFolder(proposal) ||
          (IsWin2000OrLater() && IsInLegacyUDLFolder(proposal))) {
        proposal = documents + GetFileNamePart(proposal, TRUE);
      }
      FileChooserRequest request;
      request.owner = frame ? frame->GetActiveViewWindow() : nullptr;
      request.save = true;
      request.title = CaptionOf(kSaveAsTitleText);
      request.filters.push_back(FileFilter{CaptionOf(kDocumentFilterText), {"*" + extension}});
      request.initialFolder = fs::ToNativePath(GetFolderPart(proposal));
      request.initialName = GetFileNamePart(proposal, TRUE);
      FileChooserAnswer answer;
      if (!modal->ChooseFile(request, &answer)) return FALSE;
      std::string chosen = fs::FromNativePath(answer.path);
      // A name the frame files cannot hold, even in its stored form, or that the dialog's
      // buffer cannot, is refused.
      const int bytes = cp932::StoredNameLength(chosen);
      if (bytes < 0 || bytes >= kFileBufferBytes) {
        ShowMessage(bytes < 0 ? kUnholdableNameText : kBadNameText);
        continue;
      }
      const int reason = ValidateSavePath(ext, chosen.c_str(), FALSE);
      if (reason == kSavePathOk) {
        if (EndsWith(chosen, ext)) chosen.erase(chosen.size() - 4);
        while (!chosen.empty() && (chosen.back() == '.' || chosen.back() == ' ')) chosen.pop_back();
        // The chooser asked only about the name as typed: a frame or companion folder there
        // under another spelling is asked about here, and the save goes to it as it is spelled.
        const SaveTarget landing = FindSaveTarget(chosen + extension, true);
        if (!landing.indistinctTwin.empty()) {
          ShowSaveOutcome(landing.path, "", SaveOutcome::Of(SaveOutcome::kIndistinctChosenName, landing.indistinctTwin));
          continue;
        }
        // The question names the file it would replace, as the disk spells it.
        const std::vector<FormatArg> replaced{fs::ToNativePath(landing.path)};
        if (landing.replacesUnasked &&
            LocalizedMessageBox(kOverwriteQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, &replaced,
                                request.owner) != IDYES) {
          continue;
        }
        target = landing.path;
        break;
      }
      if (reason == kSavePathGiveUp) return FALSE;
      // A good name with something in its way comes back as the user typed it, to be mended
      // there: the old name would have the next Return ask about the old frame.
      if (reason == kSavePathNamesInTheWay) proposal = chosen;
    }
  }
  CWaitCursor wait;
  const BOOL saved = OnSaveDocument(target);
  if (saved && setPath) SetPathName(target, TRUE);
  return saved;
}
