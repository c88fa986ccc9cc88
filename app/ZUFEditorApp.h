#pragma once
// The application object: the user's settings and the recently used files, read once at start-up
// and written once at shutdown, and the read-only "UISetting" switches of the localization file.
// Every other part of the program reads and changes settings only through the getters and
// setters here. The settings live in the user store under the company key "Morva" and the
// application title "TORVANEX2.2" (section "App Info", recent files in "RecentUsedFile").
//
// A setter returns 1 when it took the value and 0 when it refused it (the setting then stays as
// it was). Rectangles are left, top, right, bottom in memory and X, Y, W, H in the store; -32768
// in a coordinate means "never saved", and the window using it falls back to its default place.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "platform/gdi/GdiTypes.h"

class CMainFrame;
class HandOverRequest;
namespace settings {
class UserSettings;
}
class CZUFEditorDoc;
class CZUFEditorView;

class CZUFEditorApp {
 public:
  static constexpr const char* kRegistryKey = "Morva";
  static constexpr const char* kAppTitle = "TORVANEX2.2";
  static constexpr int kMaxRecentFiles = 10;
  static constexpr LONG kNotSaved = -32768;

  // Every setting at its default, as if loaded from an empty store.
  CZUFEditorApp();
  virtual ~CZUFEditorApp();
  CZUFEditorApp(const CZUFEditorApp&) = delete;
  CZUFEditorApp& operator=(const CZUFEditorApp&) = delete;

  // ---- settings: getter then setter for each, in this order ----
  virtual BOOL GetShowOpeningOnStartUp() const;
  virtual BOOL SetShowOpeningOnStartUp(BOOL show);  // 0, 1
  virtual BOOL GetShowNewWizardOnStartUp() const;
  virtual BOOL SetShowNewWizardOnStartUp(BOOL show);  // 0, 1
  virtual RECT GetMainWindowRect() const;
  virtual BOOL SetMainWindowRect(const RECT* rect);  // any rectangle; null refused
  virtual BOOL GetMainWindowMaximize() const;
  virtual BOOL SetMainWindowMaximize(BOOL maximize);  // 0, 1
  virtual RECT GetToolBoxWindowRect() const;
  virtual BOOL SetToolBoxWindowRect(const RECT* rect);
  virtual BOOL GetShowToolBoxWindow() const;
  virtual BOOL SetShowToolBoxWindow(BOOL show);  // 0, 1
  virtual POINT GetChangeModeWindowPos() const;
  virtual BOOL SetChangeModeWindowPos(const POINT* pos);  // any point; null refused
  virtual BOOL GetShowChangeModeWindow() const;
  virtual BOOL SetShowChangeModeWindow(BOOL show);  // 0, 1
  virtual RECT GetTransparentWindowRect() const;
  virtual BOOL SetTransparentWindowRect(const RECT* rect);
  virtual RECT GetRangeWindowRect() const;
  virtual BOOL SetRangeWindowRect(const RECT* rect);
  virtual std::string GetLoadLayoutFolder() const;
  virtual BOOL SetLoadLayoutFolder(const char* folder);  // any text; null refused
  virtual std::string GetLoadImageFolderForInsertFrame() const;
  virtual BOOL SetLoadImageFolderForInsertFrame(const char* folder);
  virtual std::string GetLoadImageFolderForBkFrame() const;
  virtual BOOL SetLoadImageFolderForBkFrame(const char* folder);
  virtual int GetUnit() const;
  virtual BOOL SetUnit(int unit);  // 0 printer dots, 1 millimetres, 2 inches
  virtual int GetInsertFrameImage() const;
  virtual BOOL SetInsertFrameImage(int image);  // 0 to 3
  virtual int GetSingleZUFDefaultPaperSize() const;
  virtual BOOL SetSingleZUFDefaultPaperSize(int paper);  // 0 to 10, 12 to 24
  virtual int GetSingleZUFDefaultPaperDirection() const;
  virtual BOOL SetSingleZUFDefaultPaperDirection(int direction);  // 0, 1
  virtual int GetSingleZUFDefaultPaperMargin() const;
  virtual BOOL SetSingleZUFDefaultPaperMargin(int margin);  // 0 to 6
  virtual int GetDSCZUFDefaultPaperDirection() const;
  virtual BOOL SetDSCZUFDefaultPaperDirection(int direction);  // 0, 1
  virtual int GetGaussianRatio() const;
  virtual BOOL SetGaussianRatio(int ratio);  // 0 to 100
  virtual int GetSetTransparencyRatio() const;
  virtual BOOL SetSetTransparencyRatio(int ratio);  // 0 to 100
  virtual int GetCancelTransparencyRatio() const;
  virtual BOOL SetCancelTransparencyRatio(int ratio);  // 0 to 100
  virtual int GetSetTransparency() const;
  virtual BOOL SetSetTransparency(int set);  // 0, 1
  virtual int GetOpenFileFilterIndex() const;
  virtual BOOL SetOpenFileFilterIndex(int index);  // 1 to 4

  // ---- kept for the program's run only, never stored ----
  // The picture path of the frame the range editor last edited and the zoom (percent) it had
  // when it closed; 0 while none is remembered.
  const std::string& GetRangeEditorImagePath() const { return m_strRangeEditorImagePath; }
  int GetRangeEditorZoom() const { return m_nRangeEditorZoom; }
  void SetRangeEditorMemory(const std::string& imagePath, int zoom) {
    m_strRangeEditorImagePath = imagePath;
    m_nRangeEditorZoom = zoom;
  }

  // ---- "UISetting" switches (read-only) ----
  virtual int GetShowOpeningFirst() const;       // default of "ShowOpeningOnStartUp"; 1
  virtual int GetShowAutoCutter() const;         // roll-paper margin with cutter offered; 0
  virtual int GetEnableMemoryCardDrive() const;  // saving to a memory card; 0
  virtual int GetDefaultUnit() const;            // default of "Unit", 0 to 2; 1
  virtual int GetEditableFrameType() const;      // 0 both kinds, 1 camera sets, 2 single; 0
  virtual int GetEnableRegisterTo() const;       // registration targets, bit mask; 7

  // Reads the "UISetting" section of the localization file; a missing value keeps its default
  // and a "DefaultUnit" outside 0 to 2 becomes 1. Runs before LoadSettings, whose defaults
  // depend on it.
  void LoadUISettings(const std::string& localizeFilePath);

  // Takes an older settings file over, then reads every setting with its default, then the
  // recent files. Values are taken as stored, without the setters' checks; an empty folder is
  // replaced by its default folder. Only the folders and files of an older file in code page 932
  // are looked up on disk (fs::FromStoredPath), and written back as found. An older file that
  // takes no write is told (the settings file and the cause) once: a later start that meets the
  // same trouble says nothing (settings::TroubleNote). The changes of the last run that ended at
  // a signal and could not be written are told here, once.
  void LoadSettings();
  // Writes every setting, then the recent files. A text that has no place in the store (a
  // character without a CP932 form, a line break) is not written and keeps what the store had.
  // A store that takes no write is told, once in a run, when the run changed something: the
  // run's changes are not kept. At a signal's end (EndRequested) nothing is asked or shown: the
  // failure goes to standard error and is told at the next start.
  void SaveSettings();
  // Notes the windows' places (the main window, the tool box, the mode bar) as the start-up
  // gave them: the run did not change them, though the store may have held none.
  void KeepProgramPlaces();

  // Empties the list, then reads values 1, 2, ... up to the first empty or missing one, at most
  // ten.
  void LoadRecentFileList();
  // Writes the ten values: value n holds entry n, or "" when the list is shorter. An entry that
  // has no place in the store (or is empty) is left out and the later ones move up.
  void SaveRecentFileList();
  // Removes every entry equal to path, puts path at the front and keeps the first ten. Paths
  // are compared exactly: they are spelled as on disk, where Photo.zuk and photo.zuk are two
  // files.
  void AddRecentFile(const std::string& path);
  // Removes the first entry equal to path (same comparison); TRUE when one was removed.
  BOOL RemoveRecentFile(const std::string& path);
  // Most recent first.
  const std::vector<std::string>& GetRecentFileList() const;

  // Set while the document opens a file, so that a second open (a path handed over meanwhile)
  // is refused.
  BOOL m_bOpening = FALSE;
  // Set while a file a second start handed over opens: a failure's message names the file, as
  // the user may have started several at once.
  BOOL m_bOpeningHandedOver = FALSE;

  // ---- start-up, single instance and shutdown (ZUFEditorAppStartup.cpp) ----
  static constexpr const char* kLocalizeFileName = "Localize.ini";
  static constexpr const char* kMissingLocalizeText =
      "Application error.\nPlease reinstall application.";
  static constexpr int kLowColourText = 166;
  static constexpr int kSiblingRunningText = 194;
  // A second start could not hand its file to the running instance, which does not answer;
  // the file, native.
  static constexpr int kHandOverFailedText = 299;
  // The running instance did not take a second start's file: a dialog of its is open, or it is
  // opening another file; the file, native.
  static constexpr int kHandOverNotTakenText = 301;
  // A second start's file has a path longer than any hand-over carries; the file, native.
  static constexpr int kPathTooLongForHandOverText = 341;
  // The command line names a file by a path longer than the system takes; the file, native.
  static constexpr int kCommandLinePathTooLongText = 370;
  // How long a second start waits for the running instance to serve its hand-over.
  static constexpr int kHandOverWaitMs = 5000;
  // How long a second start waits for the running instance's answer, and for the answer of
  // one that said it is still starting (its logo, the opening of its own file).
  static constexpr int kHandOverAnswerWaitMs = 10000;
  static constexpr int kHandOverStartingWaitMs = 60000;

  // The program's arguments after its name (native paths), read by InitInstance.
  void SetCommandLine(std::vector<std::string> arguments);
  // The start-up; FALSE ends the program (ExitInstance runs then too).
  virtual BOOL InitInstance();
  // The shutdown; the program's exit code.
  virtual int ExitInstance();
  // The desktop session is ending: the changes are asked about as on Exit. FALSE: the user
  // cancelled (or the save failed), and the session should not end.
  BOOL QueryEndSession();
  // A signal ends the session (SIGTERM, SIGHUP, SIGINT; taken from before the single-instance
  // test on): nobody is there to answer a question, so nothing is asked and unsaved changes are
  // written nowhere; every event loop ends (an open modal window's as if cancelled) and the run
  // leaves by the one road every quit takes, ExitInstance, which writes the settings and the
  // recent files and removes the work folder and the lock. During the start-up, InitInstance
  // then answers FALSE.
  void EndSessionWithoutQuestions();
  BOOL IsEndingSession() const { return m_bEndingSession; }
  // TRUE when another instance runs; it was handed the command line's file and has answered
  // (once the file is open there, or it named the file itself). An instance that holds the lock
  // but serves no hand-over yet (it is starting), or that ended the hand-over without an answer
  // (it ended or died, also after this start confirmed the open), is waited for, at most
  // kHandOverWaitMs each time; when the lock comes free meanwhile this start takes it. A file
  // that could not be handed over in that time, or whose hand-over was not answered in time, is
  // named in text 299; one the running instance did not take in text 301; one whose name has no
  // code-page-932 form in text 300; one whose path is too long for any hand-over in text 341.
  // The file is never cut. FALSE: this is the first instance, which holds the single-instance
  // lock from now on.
  BOOL ActivatePreviousInstance();

  // Null without a main window; else the main window's document.
  CZUFEditorDoc* GetActiveDocument() const;
  // Null without a main window; else its view.
  CZUFEditorView* GetActiveView() const;
  CMainFrame* GetMainWindow() const;
  std::string GetLocalizeFilePath() const { return m_strLocalizeFilePath; }
  // Owned by the application; null before start-up made it.
  HFONT GetUIFont() const { return m_pUIFont; }
  // The about box over the main window (command 57664).
  void OnAppAbout();
  // The document template's opening: the file at path (Windows form), or a new document for
  // null; the document, or null when it failed (the document reported why).
  virtual CZUFEditorDoc* OpenDocumentFile(const std::string* path);

  // TRUE once this instance won the single-instance test.
  BOOL m_bStarted = FALSE;

 protected:
  // The program's own folder (Windows form, with a trailing '\'); FALSE when unknown.
  virtual BOOL GetProgramFolder(std::string* out);
  // Whether the start-up may show the opening logo (tests run without).
  virtual BOOL MayShowLogo() { return TRUE; }

 private:
  struct Shell;
  struct ShellDeleter {
    void operator()(Shell* shell) const;
  };
  void PlaceBars();
  void ShowBars();
  // A hand-over from a second start. While a modal window that waits for the user is up, the
  // start's own among them (a message box, the wizard), it is answered at once: that window
  // comes forward, an activation is taken and a file is not. The start's logo waits for nobody:
  // a file handed over meanwhile ends it. Otherwise, during the start-up, it is asked to wait
  // and kept until the start-up is done; then the instance comes to the front and, for a file,
  // the main window takes it or not. A file taken is opened once its sender confirms it still
  // waits, and answered once its open ended. Once this instance's end is asked for, nothing is
  // answered any more: the sender runs as the first and opens its file itself.
  void ReceiveHandOver(HandOverRequest request);
  // The confirmed file of the hand-over being opened is due to open (the main window's pending
  // path): it opens, and the sender learns how that went (nothing when this instance's end was
  // asked for meanwhile: the file opens with its sender).
  void OpenHandedOverFile(const std::string& path);
  // The start-up is done: the hand-overs kept meanwhile are taken.
  void TakeEarlyHandOvers();
  // This instance's end has been asked for (a session's end signal, its session ended).
  bool EndRequested() const;

  std::vector<std::string> m_arguments;
  std::string m_strLocalizeFilePath;
  HFONT m_pUIFont = nullptr;
  // The places stored when the start-up read the settings (showing the windows stores anew).
  RECT m_rcSavedMainWindow{};
  RECT m_rcSavedToolBox{};
  // The start-up got as far as naming the settings' store.
  BOOL m_bRegistryKeySet = FALSE;
  BOOL m_bEndingSession = FALSE;
  // The user has been told that the settings file takes no write.
  BOOL m_bSettingsNotWrittenTold = FALSE;
  // What the settings were as read, and the places the program gave the windows, by
  // "<section>\n<name>": a run whose values are still these changed nothing.
  std::map<std::string, std::string> m_loadedValues;
  std::map<std::string, std::string> m_placedValues;
  std::unique_ptr<Shell, ShellDeleter> m_pShell;

  struct IntRow;
  struct RectRow;
  struct StringRow;
  static const std::vector<IntRow>& IntRows();
  static const std::vector<RectRow>& RectRows();
  static const std::vector<StringRow>& StringRows();

  // Where LoadSettings reads from: the user store, or nothing (every value its default).
  class SettingsSource;
  void ReadSettings(const SettingsSource& source);
  void LoadRecentFileList(const settings::UserSettings& store);
  // After an older settings file was taken over: its folders and recent files as on disk.
  void FindOlderNamesOnDisk(settings::UserSettings* store);
  // The store's last change could not be written: the user is told, once in a run, when the
  // run changed something; at a signal's end on standard error, and at the next start.
  void TellSettingsNotWrittenOnce(const settings::UserSettings& store);
  // What SaveSettings writes: every setting, and the recent files.
  std::vector<std::pair<std::string, std::string>> SettingValues() const;
  std::vector<std::pair<std::string, std::string>> RecentValues() const;
  // Some value differs from what was read and from the place the program gave it.
  bool ChangedThisRun() const;

  // Settings
  BOOL m_bShowOpeningOnStartUp = 1;
  BOOL m_bShowNewWizardOnStartUp = 1;
  RECT m_rcMainWindow;
  BOOL m_bMainWindowMaximize = 0;
  RECT m_rcToolBoxWindow;
  BOOL m_bShowToolBoxWindow = 1;
  POINT m_ptChangeModeWindow{kNotSaved, kNotSaved};
  BOOL m_bShowChangeModeWindow = 1;
  RECT m_rcTransparentWindow;
  RECT m_rcRangeWindow;
  std::string m_strLoadLayoutFolder;
  std::string m_strLoadImageFolderForInsertFrame;
  std::string m_strLoadImageFolderForBkFrame;
  int m_nUnit = 1;
  int m_nInsertFrameImage = 0;
  int m_nSingleZUFDefaultPaperSize = 3;
  int m_nSingleZUFDefaultPaperDirection = 0;
  int m_nSingleZUFDefaultPaperMargin = 0;
  int m_nDSCZUFDefaultPaperDirection = 1;
  int m_nGaussianRatio = 50;
  int m_nSetTransparencyRatio = 100;
  int m_nCancelTransparencyRatio = 0;
  int m_nSetTransparency = 0;
  int m_nOpenFileFilterIndex = 1;

  // "UISetting"
  int m_nShowOpeningFirst = 1;
  int m_nShowAutoCutter = 0;
  int m_nEnableMemoryCardDrive = 0;
  int m_nDefaultUnit = 1;
  int m_nEditableFrameType = 0;
  int m_nEnableRegisterTo = 7;

  std::vector<std::string> m_recentFiles;

  // Run-time memory
  std::string m_strRangeEditorImagePath;
  int m_nRangeEditorZoom = 0;
};
