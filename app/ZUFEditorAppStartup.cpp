// The application's start-up, single instance and shutdown.
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QSessionManager>
#include <QWindow>

#include "app/AboutDlg.h"
#include "app/ActiveDocument.h"
#include "app/AppFoundationServices.h"
#include "app/ChangeModeBar.h"
#include "app/DialogService.h"
#include "app/EndedInstancesCleanup.h"
#include "app/InterruptedSaveMessages.h"
#include "app/HandOverRequest.h"
#include "app/LogoDialog.h"
#include "app/MainFrame.h"
#include "app/MiniDockFrameWndEx.h"
#include "app/OpenedFiles.h"
#include "app/ProgramResources.h"
#include "app/SessionEndSignals.h"
#include "app/SiblingApps.h"
#include "app/SingleDocTemplate.h"
#include "app/SingleInstance.h"
#include "app/ToolBoxBar.h"
#include "app/ToolkitTranslation.h"
#include "app/WindowPlacement.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "dialogs/WidgetWindow.h"
#include "dialogs/WizardMode.h"
#include "foundation/Folders.h"
#include "foundation/FoundationServices.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "foundation/TempFolders.h"
#include "layout/LayoutManager.h"
#include "platform/EndRequest.h"
#include "platform/Fs.h"
#include "platform/PathLimits.h"
#include "platform/Profile.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"
#include "Script/LocalizeScript.h"

struct CZUFEditorApp::Shell {
  SingleInstance instance;
  std::unique_ptr<CSingleDocTemplate> docTemplate;
  QMetaObject::Connection sessionEnd;
  std::unique_ptr<SessionEndSignals> endSignals;
  // Hand-overs that came while the start-up ran outside a modal window, in their order,
  // unanswered: a start that dies before its end must leave the file to its sender, which then
  // runs as the first.
  std::vector<HandOverRequest> earlyHandOvers;
  // The hand-over whose file is being opened (its sender is asked to confirm, or its file is
  // pending in the main window or opening): no other file is taken meanwhile.
  std::optional<HandOverRequest> opening;
  bool startUpDone = false;
  // A file handed over during the start-up waits to open: the start opens no wizard then.
  bool FileHandedOver() const {
    for (const HandOverRequest& request : earlyHandOvers)
      if (!request.PathBytes().empty()) return true;
    return false;
  }
  std::unique_ptr<EndedInstancesCleanup> cleanup;
};

namespace {

constexpr int kUIFontId = 1;

// Longer than any path the system takes: no file can be opened by it.
bool LongerThanTheSystemTakes(const std::string& file) {
  return fs::ToNativePath(file).size() > fs::kMaxNativePathBytes;
}

// A message that names a file that did not open, as the user gave it.
void NameTheFile(int textId, const std::string& file) {
  const std::vector<FormatArg> args{fs::ToNativePath(file)};
  LocalizedMessageBox(textId, MB_ICONHAND, &args);
}

// Rounded as the platform's multiply-divide rounds.
LONG MulDiv(LONG a, LONG b, LONG c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Shown windows get their frames from the window manager a little later; until then their
// outer sizes are guesses. Waits for that, at most a second, without taking the user's input.
void WaitUntilFramed(std::initializer_list<QWidget*> windows) {
  const auto framed = [&windows] {
    for (QWidget* w : windows) {
      if (!w || !w->isVisible()) continue;
      const QWindow* handle = w->windowHandle();
      if (!handle || !handle->isExposed()) return false;
    }
    return true;
  };
  QElapsedTimer clock;
  clock.start();
  while (!framed() && clock.elapsed() < 1000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Says on standard error which file or folder of the installation was not found.
void ReportMissing(const std::string& path) {
  std::fprintf(stderr, "ZUFEditor: not found: %s\n", fs::ToNativePath(path).c_str());
}

SIZE OuterSize(const QWidget* w) {
  const QRect r = w->frameGeometry();
  return SIZE{r.width(), r.height()};
}

}  // namespace

CZUFEditorApp::~CZUFEditorApp() = default;

void CZUFEditorApp::ShellDeleter::operator()(Shell* shell) const { delete shell; }

BOOL CZUFEditorApp::GetProgramFolder(std::string* out) { return GetModuleFolder(out); }

void CZUFEditorApp::SetCommandLine(std::vector<std::string> arguments) {
  m_arguments = std::move(arguments);
}

CMainFrame* CZUFEditorApp::GetMainWindow() const {
  return m_pShell && m_pShell->docTemplate ? m_pShell->docTemplate->GetFrame() : nullptr;
}

CZUFEditorDoc* CZUFEditorApp::GetActiveDocument() const {
  CMainFrame* frame = GetMainWindow();
  if (!frame) return nullptr;
  if (CZUFEditorDoc* doc = frame->GetActiveDocument()) return doc;
  return ::GetActiveDocument();
}

CZUFEditorView* CZUFEditorApp::GetActiveView() const {
  CMainFrame* frame = GetMainWindow();
  return frame ? frame->GetActiveView() : nullptr;
}

void CZUFEditorApp::OnAppAbout() {
  CAboutDlg about(GetMainWindow());
  about.DoModal();
}

CZUFEditorDoc* CZUFEditorApp::OpenDocumentFile(const std::string* path) {
  if (!m_pShell || !m_pShell->docTemplate) return nullptr;
  return m_pShell->docTemplate->OpenDocumentFile(path);
}

BOOL CZUFEditorApp::ActivatePreviousInstance() {
  if (!m_pShell) m_pShell.reset(new Shell);
  // Without a lock file to hold nothing can tell the instances apart, and this one runs.
  if (m_pShell->instance.TryLock() != SingleInstance::kHeld) return FALSE;
  std::string bytes;
  const std::string file = CommandLineFile(m_arguments);
  // The path goes in UTF-8 as this start holds it, spelled as on disk, so that the first opens
  // this very file, whatever its name, even where a twin lies beside it. Only a path longer than
  // any hand-over carries cannot be handed over (a cut one would name another file); activation
  // still is.
  int cannotHandOver = 0;
  if (LongerThanTheSystemTakes(file) || file.size() > SingleInstance::kMaxPathBytes) {
    // The native path is what the system takes; the Windows form is longer by its drive.
    cannotHandOver = kPathTooLongForHandOverText;
  } else {
    bytes = file;
  }
  if (cannotHandOver) bytes.clear();
  // The file opens nowhere: the user is told which one, and why.
  const auto tell = [&file, cannotHandOver](int textId) {
    if (!file.empty()) NameTheFile(cannotHandOver ? cannotHandOver : textId, file);
  };
  // The holder may be starting: it serves the hand-over just after it took the lock. It may
  // also be ending, or have ended or died, before it answered: once the lock is free this start
  // is the first. A holder that ends hand-overs without answering them gets a few more waits
  // only, so that nothing keeps this start forever.
  constexpr int kMoreWaits = 3;
  int moreWaits = kMoreWaits;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverWaitMs);
  for (;;) {
    switch (SingleInstance::HandOver(bytes, kHandOverAnswerWaitMs, kHandOverStartingWaitMs)) {
      case SingleInstance::kTaken:
        if (cannotHandOver) tell(cannotHandOver);
        return TRUE;
      case SingleInstance::kNotTaken:
        tell(kHandOverNotTakenText);
        return TRUE;
      case SingleInstance::kNamedFailure:
        // The running instance has told the user which file and why.
        return TRUE;
      case SingleInstance::kNoAnswerInTime:
        tell(kHandOverFailedText);
        return TRUE;
      case SingleInstance::kEndRequested:
        // Asked to end while it waited for the answer: nobody asked for a message then.
        return TRUE;
      case SingleInstance::kNoAnswer:
        if (moreWaits-- > 0)
          giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverWaitMs);
        break;
      case SingleInstance::kNotServed:
        break;
    }
    if (m_pShell->instance.TryLock() == SingleInstance::kLocked) return FALSE;
    // Asked to end meanwhile: nobody asked for a message then.
    if (endrequest::Raised()) return TRUE;
    if (std::chrono::steady_clock::now() >= giveUp) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  tell(kHandOverFailedText);
  return TRUE;
}

void CZUFEditorApp::ReceiveHandOver(HandOverRequest request) {
  // A sender that gave up has named its file already, and one that died asks nothing.
  if (!request.SenderWaits()) return;
  // An instance on its way out would open the file only to drop it: unanswered, the request
  // leaves it to its sender, which runs as the first once this one has gone.
  if (EndRequested()) return;
  const bool activation = request.PathBytes().empty();
  // A modal window waits for the user, whether the start shows it (a box about the start's own
  // file, the wizard) or the running program: it answers at once, so that no second start
  // waits behind the user. The start's logo waits for nobody: a file handed over ends it.
  const bool atModalWindow = !CMainFrame::IsIdle();
  auto* logo = m_pShell->startUpDone ? nullptr : dynamic_cast<CLogoDialog*>(QApplication::activeModalWidget());
  if (!m_pShell->startUpDone && (!atModalWindow || (logo && !activation))) {
    // During the rest of the start-up the file would open before the start's own document, or
    // be dropped by a window not made yet: it waits until the start-up is done, and the sender
    // with it, so that an end of this instance meanwhile leaves the file to the sender.
    request.AskToWait();
    m_pShell->earlyHandOvers.push_back(std::move(request));
    if (logo) logo->EndDialog(IDOK);
    return;
  }
  CMainFrame* frame = GetMainWindow();
  // The instance raises itself: a second start cannot raise another program's window.
  if (frame && frame->isMinimized()) frame->showNormal();
  QWidget* top = QApplication::activeModalWidget();
  if (!top) top = frame;
  if (top) {
    top->raise();
    top->activateWindow();
  }
  if (activation) {
    request.Answer(HandOverRequest::kTaken);
    return;
  }
  std::string path;
  if (atModalWindow || !frame || m_pShell->opening || !frame->TakesHandOver() ||
      !CMainFrame::HandOverPath(request.PathBytes(), &path)) {
    // The sender names the file at once.
    request.Answer(HandOverRequest::kNotTaken);
    return;
  }
  m_pShell->opening = request;
  request.Confirm(
      [this](bool confirmed) {
        if (!m_pShell->opening) return;
        HandOverRequest opening = *m_pShell->opening;
        CMainFrame* main = GetMainWindow();
        // The sender gave up (and names the file itself), or this instance is asked to end (the
        // sender, left unanswered, opens the file itself): the file is not opened here.
        if (!confirmed || EndRequested()) {
          m_pShell->opening.reset();
          return;
        }
        if (!main || !main->OnOpenFileMessage(opening.PathBytes(),
                                              [this](const std::string& due) { OpenHandedOverFile(due); })) {
          // A dialog came up meanwhile.
          m_pShell->opening.reset();
          opening.Answer(HandOverRequest::kNotTaken);
        }
      },
      kHandOverAnswerWaitMs);
}

void CZUFEditorApp::OpenHandedOverFile(const std::string& path) {
  if (!m_pShell->opening) return;
  HandOverRequest request = *m_pShell->opening;
  if (m_bOpening) {
    // Another open is under way (its nested loop runs this): the sender names the file.
    m_pShell->opening.reset();
    request.Answer(HandOverRequest::kNotTaken);
    return;
  }
  if (EndRequested()) {
    m_pShell->opening.reset();
    return;
  }
  m_bOpeningHandedOver = TRUE;
  const bool opened = OpenDocumentFile(&path) != nullptr;
  m_bOpeningHandedOver = FALSE;
  m_pShell->opening.reset();
  // An end asked for during the open takes the document with it: "taken" would lose the file,
  // so the sender, left unanswered, opens it itself.
  if (EndRequested()) return;
  // Not opened: the document has said which file and why (or the user cancelled the open at
  // the question about the changes).
  request.Answer(opened ? HandOverRequest::kTaken : HandOverRequest::kNamedFailure);
}

void CZUFEditorApp::TakeEarlyHandOvers() {
  m_pShell->startUpDone = true;
  std::vector<HandOverRequest> early = std::move(m_pShell->earlyHandOvers);
  m_pShell->earlyHandOvers.clear();
  for (HandOverRequest& request : early) ReceiveHandOver(std::move(request));
}

BOOL CZUFEditorApp::InitInstance() {
  InstallToolkitTranslation();
  if (!m_pShell) m_pShell.reset(new Shell);
  // Taken before the single-instance lock: from the moment this instance holds it a signal
  // ends the run by its one road out, which gives the lock back. Taken before the hand-over
  // is served too: whoever can reach this instance can also end it with its settings written.
  m_pShell->endSignals =
      std::make_unique<SessionEndSignals>([this](int) { EndSessionWithoutQuestions(); });
  if (ActivatePreviousInstance()) return FALSE;
  m_bStarted = TRUE;
  // Served as early as can be, so a second start finds it; what it hands over waits for the
  // start-up's end (ReceiveHandOver).
  if (m_pShell->instance.IsLocked())
    m_pShell->instance.Listen([this](HandOverRequest request) { ReceiveHandOver(std::move(request)); },
                              kHandOverAnswerWaitMs);
  if (endrequest::Raised()) return FALSE;

  std::string folder;
  if (!GetProgramFolder(&folder)) folder.clear();
  m_strLocalizeFilePath = folder.empty() ? std::string() : folder + kLocalizeFileName;
  if (m_strLocalizeFilePath.empty() || !FileExists(m_strLocalizeFilePath)) {
    ReportMissing(m_strLocalizeFilePath.empty() ? std::string(kLocalizeFileName) : m_strLocalizeFilePath);
    ShowMessageBox(nullptr, 0, kMissingLocalizeText, kAppTitle, MB_ICONHAND);
    return FALSE;
  }
  // Without its resource folder the program has neither pictures nor cursors: the same
  // installation fault.
  if (const auto* resources = dynamic_cast<const ProgramResources*>(GetResourceProvider());
      resources && (resources->Folder().empty() || !FolderExists(resources->Folder()))) {
    ReportMissing(resources->Folder().empty() ? std::string("res") : resources->Folder());
    ShowMessageBox(nullptr, 0, kMissingLocalizeText, kAppTitle, MB_ICONHAND);
    return FALSE;
  }
  if (GetScreenColorDepth() <= 8) {
    LocalizedMessageBox(kLowColourText, MB_ICONHAND);
    return FALSE;
  }
  std::string sibling;
  if ((GetVellomaticPath(sibling) && !sibling.empty() && IsVellomaticRunning()) ||
      IsDorrimelRunning()) {
    LocalizedMessageBox(kSiblingRunningText, MB_ICONHAND);
    return FALSE;
  }
  // From here on the settings are written at shutdown.
  m_bRegistryKeySet = TRUE;
  m_pShell->docTemplate = std::make_unique<CSingleDocTemplate>();

  std::string file = CommandLineFile(m_arguments);
  // A path longer than the system takes names no file that could open: the user is told so,
  // and why, where the open would be, and the start goes on as after a failed open.
  const bool fileTooLong = !file.empty() && LongerThanTheSystemTakes(file);
  LoadUISettings(m_strLocalizeFilePath);

  CLocalizeScript script(m_strLocalizeFilePath);
  LocalizeFont face;
  if (script.GetFont(kUIFontId, &face)) {
    LOGFONT lf;
    lf.lfHeight = -MulDiv(face.pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(face.charSet);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.faceName);
    m_pUIFont = CreateFontIndirect(&lf);
    if (auto* services = dynamic_cast<AppFoundationServices*>(GetFoundationServices()))
      services->SetUIFont(m_pUIFont);
  }

  LoadSettings();
  m_rcSavedMainWindow = GetMainWindowRect();
  m_rcSavedToolBox = GetToolBoxWindowRect();
  if (!file.empty() && !fileTooLong) AddRecentFile(file);
  const BOOL maximize = GetMainWindowMaximize();
  // What instances killed or crashed before their end left behind is removed from the event
  // loop, from the start's first window on (the logo, the wizard, the main window; modal loops
  // too), so that a user who ends the program at any of them leaves none of it: thousands of
  // folders must not hold up the window.
  m_pShell->cleanup = std::make_unique<EndedInstancesCleanup>();
  if (GetShowOpeningOnStartUp()) {
    CLogoDialog logo;
    logo.DoModal();
  }
  if (m_bEndingSession) return FALSE;
  // Saves an earlier run left cut off are put right, and told, before any frame opens.
  TellInterruptedSaves(RecoverListedSaves(), nullptr);

  bool openingFile = !file.empty();
  if (fileTooLong) NameTheFile(kCommandLinePathTooLongText, file);
  const bool firstSucceeded = !fileTooLong && OpenDocumentFile(openingFile ? &file : nullptr) != nullptr;
  if (!firstSucceeded) {
    if (!openingFile) return FALSE;
    openingFile = false;
    file.clear();
    if (!OpenDocumentFile(nullptr)) return FALSE;
  }
  CMainFrame* frame = GetMainWindow();
  if (!frame) return FALSE;
  frame->setAcceptDrops(true);
  const RECT place = PlaceMainWindow(m_rcSavedMainWindow, WidgetWindowRect(frame), GetWorkArea());
  frame->PlaceWindow(place);

  if (GetActiveDocument() && GetShowNewWizardOnStartUp() && !openingFile && firstSucceeded &&
      !m_pShell->FileHandedOver() && !m_bEndingSession) {
    Dialogs().RunNewWizard(frame, WIZARD_START);
  }

  if (maximize) {
    frame->showMaximized();
  } else {
    frame->show();
    // The window system gives the frame its border only now; the outer rectangle stays.
    WaitUntilFramed({frame});
    frame->PlaceWindow(place);
  }
  frame->update();
  ShowBars();
  KeepProgramPlaces();
  // The desktop session's end asks about the changes first, as Exit does.
  if (auto* qt = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    m_pShell->sessionEnd = QObject::connect(qt, &QGuiApplication::commitDataRequest, qt,
                                            [this](QSessionManager& manager) {
                                              if (manager.allowsInteraction() && !QueryEndSession())
                                                manager.cancel();
                                              manager.release();
                                            });
  }
  // A signal taken while the start-up ran: the run ends here, as it would have in the loop.
  if (m_bEndingSession || endrequest::Raised()) return FALSE;
  TakeEarlyHandOvers();
  return TRUE;
}

bool CZUFEditorApp::EndRequested() const { return m_bEndingSession || endrequest::Raised(); }

void CZUFEditorApp::EndSessionWithoutQuestions() {
  m_bEndingSession = TRUE;
  // exit(), not quit(): quit asks the windows to close, and the main window would ask about the
  // changes. exit() ends the nested loops of open modal windows too. A window opened after the
  // main loop has returned would wait for its answer: the way out (ExitInstance) opens none at
  // a signal's end, and says what it could not write on standard error (SaveSettings).
  QCoreApplication::exit(0);
}

BOOL CZUFEditorApp::QueryEndSession() {
  CMainFrame* frame = GetMainWindow();
  return frame ? frame->QueryEndSession() : TRUE;
}

void CZUFEditorApp::PlaceBars() {
  CMainFrame* frame = GetMainWindow();
  if (!frame) return;
  const RECT work = GetWorkArea();
  const RECT main = WidgetWindowRect(frame);
  RECT toolBoxPlace{0, 0, 0, 0};  // where the shown tool box stands; the mode bar keeps off it
  if (CToolBoxBar* toolBox = frame->GetToolBox()) {
    if (CMiniDockFrameWndEx* floating = toolBox->GetDockingFrame()) {
      const RECT saved = m_rcSavedToolBox;
      const RECT place = PlaceToolBoxFrame(saved, OuterSize(floating), main, work);
      if (saved.left != kNotSaved && saved.top != kNotSaved) {
        const SIZE extra = WindowFrameExtra(floating);
        const SIZE bar = toolBox->CalcDynamicLayout(place.bottom - place.top - extra.cy, TRUE);
        toolBox->SetBarSize(bar.cx, bar.cy);
      }
      MoveWindowFrameTo(floating, place);
      if (floating->isVisible()) toolBoxPlace = place;
    }
  }
  frame->PlaceChangeModeBar(&toolBoxPlace);
}

void CZUFEditorApp::ShowBars() {
  CMainFrame* frame = GetMainWindow();
  if (!frame) return;
  CZUFEditorDoc* doc = GetActiveDocument();
  const bool dsc = doc && doc->IsDSCFrame();
  QWidget* toolBox = frame->GetToolBox() ? frame->GetToolBox()->GetDockingFrame() : nullptr;
  QWidget* modeBar = frame->GetChangeModeBar() ? frame->GetChangeModeBar()->GetDockingFrame() : nullptr;
  // Only a bar that stays shown is shown: one shown and hidden again at once can stay behind as
  // an unpainted block under some window managers. Both are placed.
  const bool showToolBox = toolBox && GetShowToolBoxWindow();
  const bool showModeBar = modeBar && GetShowChangeModeWindow() && dsc;
  if (showToolBox) toolBox->show();
  // The mode bar is placed before it is shown, so it opens where it belongs.
  if (showModeBar) frame->ShowChangeModeBar(TRUE, FALSE);
  WaitUntilFramed({frame, toolBox, modeBar});
  PlaceBars();
  if (dsc && doc->GetLayoutManager()->m_nTool == CLayoutManager::kToolFrame)
    frame->SetToolBoxTool(CLayoutManager::kToolBackground);
}

int CZUFEditorApp::ExitInstance() {
  if (m_pShell) {
    // A second start from now on waits for the lock's end and runs as the first, one still
    // waiting for an answer too: this instance would never open what it is handed.
    m_pShell->earlyHandOvers.clear();
    m_pShell->opening.reset();
    m_pShell->instance.StopListening();
    m_pShell->cleanup.reset();
  }
  if (m_pShell && m_pShell->sessionEnd) QObject::disconnect(m_pShell->sessionEnd);
  if (m_bStarted) {
    if (m_pShell) m_pShell->docTemplate.reset();
    if (m_bRegistryKeySet) SaveSettings();
    if (auto* services = dynamic_cast<AppFoundationServices*>(GetFoundationServices())) {
      if (services->GetUIFont() == m_pUIFont) services->SetUIFont(nullptr);
    }
    if (m_pUIFont) DeleteObject(m_pUIFont);
    m_pUIFont = nullptr;
    // Only this instance's own folder, the working copies in it among them: another instance
    // sharing the temporary folder keeps its own.
    DeleteInstanceWorkFolders();
  }
  if (m_pShell) m_pShell->instance.Unlock();
  RemoveToolkitTranslation();
  // Kept to the end: a second signal must not cut the settings' writing short.
  if (m_pShell) m_pShell->endSignals.reset();
  return 0;
}
