#pragma once
// The one document of the editor: it owns the page (the layout manager) for its whole life,
// holds the layout's author, title and comment, whether it is a camera frame set, the print-area
// mode of a camera set, the localized paper names and the template of new photo frames, and
// implements new layouts of both kinds and the checks before a frame is saved. The members the
// dialogs and the view call are virtual, so tests can record them through a subclass.
//
// A camera (DSC) frame set is designed on a fixed 703 x 1023 page (1023 x 703 landscape) and
// printed on eight print areas (four papers, borderless and with a border); print-area mode 0
// shows the whole page, 1 the area common to all eight, 2..9 one of them.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Script/LocalizeScript.h"
#include "Script/ScriptServices.h"
#include "app/Document.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutServices.h"
#include "platform/Fs.h"
#include "platform/Types.h"

class CLayoutManager;

class CZUFEditorDoc : public CDocument, public ScriptServices {
 public:
  // The longest author, title and comment, in CP932 bytes.
  static constexpr std::size_t kMaxLayoutTextBytes = 128;
  // The sample picture of the frame template when no picture of its own is set.
  static constexpr int kFrameTemplateBitmap = 520;
  // Paper ids of the roll papers whose default length comes from the localization file.
  static constexpr int kFirstRollPaper = 6;
  static constexpr int kLastRollPaper = 10;
  static constexpr USHORT kDefaultRollPaperLength = 500;
  // The first and last print-area mode, and the first and last camera print area.
  static constexpr int kPrintAreaWholePaper = 0;
  static constexpr int kPrintAreaCommon = 1;
  static constexpr int kFirstPrintArea = 2;
  static constexpr int kLastPrintArea = 9;

  // Builds the page and reads the paper names; the page gets the single-frame defaults of the
  // settings; the document records itself as the active one.
  CZUFEditorDoc();
  // Deletes the decode folder with its contents; leaves the active-document place when it
  // holds this document.
  ~CZUFEditorDoc() override;

  // ---- layout texts: at most 128 CP932 bytes; a longer text (or one without a CP932 form) is
  // refused with FALSE and the old text kept ----
  virtual std::string GetLayoutAuthor();
  virtual BOOL SetLayoutAuthor(const std::string& text);
  std::string GetLayoutTitle() override;
  virtual BOOL SetLayoutTitle(const std::string& text);
  std::string GetLayoutComment() override;
  virtual BOOL SetLayoutComment(const std::string& text);

  // The page; never null while the document lives.
  virtual CLayoutManager* GetLayoutManager();
  // Deletes the decode folder, sets the mode bar to mode 1 and empties the page.
  virtual void ClearLayout();
  virtual int GetPrintAreaMode();

  BOOL IsModified() override;
  void SetModifiedFlag(BOOL modified = TRUE) override;

  virtual BOOL IsDSCFrame();
  virtual BOOL SetDSCFrame(BOOL dsc);

  // A roll length of 0 becomes 500, or for the roll papers 6..10 the localization file's
  // default length (500 when it has none); then the page setup's answer.
  virtual BOOL SetPaper(int paperSize, int direction, int paperMargin, USHORT rollPaperLength,
                        BOOL notify);
  // With a main window and an active view: the view fits (fit) and runs its initial update.
  virtual void RefreshViews(BOOL fit);
  // A new, unnamed and unmodified single frame on the paper; TRUE.
  virtual BOOL NewSingleFrame(int paperSize, int direction, int paperMargin);
  // A new, unnamed and unmodified camera frame set with its one photo frame; TRUE.
  virtual BOOL NewDSCFrame(int direction);
  // A camera set when only camera sets are edited ("EditableFrameType" 1), else a single frame,
  // each from the settings' defaults.
  virtual void NewDefaultFrame();
  virtual BOOL OnNewDocument();
  // Drive, folder and file title of path: the folder saved beside a frame file.
  virtual std::string GetCompanionFolder(const std::string& path);

  // ---- camera print areas ----
  // 0..9 stored and the tool box refreshed: TRUE; any other mode FALSE, nothing changes.
  virtual BOOL SetPrintAreaMode(int mode);
  // Print areas 2..9 with a non-null out: the area's row and TRUE; else FALSE.
  virtual BOOL GetPrintAreaEntry(int area, PrintAreaEntry* out);
  // The current mode's row; FALSE in modes 0 and 1.
  virtual BOOL GetCurrentPrintAreaEntry(PrintAreaEntry* out);
  // The rectangle an area (0..9) shows in the current orientation's page dots: 0 the printable
  // rectangle, 1 the common area, 2..9 the row's area rectangle; FALSE for a null out or another
  // area.
  virtual BOOL GetPrintAreaRect(int area, RECT* out);
  // The intersection of the eight print areas in the portrait page.
  RECT GetCommonArea() const { return m_rcCommonArea; }

  // ---- save-path checks: each refusal shows its message once and gives its reason ----
  // Reason codes of ValidateSavePath.
  enum SavePathReason : int {
    kSavePathOk = 0,
    kSavePathSiblingBusy = 1,
    kSavePathBadName = 2,
    kSavePathFolderNotAllowed = 3,
    kSavePathUsedByCamera = 4,
    kSavePathNamesInTheWay = 5,
    kSavePathReadOnly = 6,
  };
  // ext is ".zuk", ".usd", ".fdp" or ".usm"; path may or may not end with it. genericMessage
  // reports every name problem with text 21.
  virtual int ValidateSavePath(const char* ext, const char* path, BOOL genericMessage);
  // Appends, lower-cased, driveRoot + "MVUDL\" + the frame set every camera reference
  // ("DCIM\<folder>\*.ust", [HEADER] "Hdusm") of the card names.
  virtual void GetMemoryCardFrameNames(const char* driveRoot, std::list<std::string>& out);
  // The layout's content checks before a save (kind is not looked at); asks for the header when
  // the title is empty. TRUE to go on.
  virtual BOOL CheckBeforeSave(int kind);
  // 1 empty, 2 longer than 8 bytes, 3 a character not allowed, -2 the camera pattern, -1 the
  // reserved prefix, 0 acceptable.
  virtual int CheckSingleFrameName(const char* name);
  // 1 empty, 2 not 8 bytes, -1 the reserved prefix, 3 not the camera pattern or a character not
  // allowed, 0 acceptable.
  virtual int CheckDSCFrameName(const char* name);

  // ---- paper names ----
  // The index of the first paper-name entry of that paper id; -1 when none.
  virtual int FindPaperSize(int paperId);
  const PaperSizeStringList& GetPaperSizeList() const { return m_paperSizeList; }

  // ---- camera sets ----
  // Adds the camera set's photo frame (frame number 1, text 54, the printable rectangle) at the
  // back; FALSE when it cannot be made or added.
  virtual BOOL AddDefaultInsertFrame();
  // The bytes a saved camera set at path takes: the set file, its existing page files and the
  // files of its companion folder.
  virtual std::uint64_t GetSavedFileSize(const std::string& path);
  // The camera set's writers read these.
  CameraLayoutFacts GetCameraLayout() override;
  int SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath, int sampling,
                       int* quality, BOOL limitSize) override;

  // ---- document state the savers, loaders and conversions share ----
  // The temporary folder packaged frames are unpacked into ("" without a temporary folder).
  const std::string& GetDecodeFolder() const { return m_strDecodeFolder; }
  // The six-character base of the last camera set saved.
  const std::string& GetSetBaseName() const { return m_strSetBaseName; }
  void SetSetBaseName(const std::string& name) { m_strSetBaseName = name; }
  // The template of new photo frames; its picture is the one new frames show.
  CInsertImageFrameItem* GetFrameTemplate() { return &m_frameTemplate; }
  // The template without a picture of its own (the sample picture); the setting stays.
  void ClearFrameTemplatePicture();

  // ---- picture export, single-frame conversion, companion thumbnail
  // (The script and list types are declared where they are named, to keep this block whole.)
  // Every picture a document script names (photo frames and background pictures with a
  // picture, visible or not), each written into a new temporary file whose path is appended to
  // list (null: written, not listed), front-most first. FALSE when a working copy cannot be
  // read, copied or encoded; the files listed before stay listed. A file the save-image folder
  // could not take throws its fs::WriteFailure (see the savers).
  virtual BOOL ExportDocumentPictures(class ExportedPictureList* list);
  // The same for a single-frame script, visible items only: background pictures and text items
  // (not in a camera set) and, for printing, each photo frame's photo cut to its used range.
  virtual BOOL ExportSingleFramePictures(class ExportedPictureList* list, BOOL forPrint);

  // The layout from a script read: 0, 4 when a picture kind cannot be loaded, 1 for any other
  // failure (the items added so far stay). A background that read but whose working copy could
  // not be made throws that fs::WriteFailure (see the loaders); a photo frame goes without such
  // a photo, as without one that does not read. What had to be changed to fit the editor shows
  // text 169; a paper and margin the editor does not offer text 240.
  virtual int BuildLayoutFromSingleFrame(class CUDLScript* script);
  // 0 added or skipped (a missing background picture), 1 outside the printable area, 2 the
  // picture did not load, 3 its kind is not supported, -1 another failure; a background without
  // room for its working copy throws the fs::WriteFailure.
  virtual int AddSingleFramePicture(const struct UDLPictureRecord& entry);
  // TRUE when added or dropped (a width outside 1..1280); FALSE for a diagonal line or one
  // outside the printable area.
  virtual BOOL AddSingleFrameLine(const struct UDLLineRecord& entry, int number);
  // A photo-information text of frame; TRUE when added or not taken (no or another frame, a
  // kind out of order or present, a font the localization file does not know).
  virtual BOOL AddSingleFrameText(const struct UDLStringsRecord& entry,
                                  CInsertImageFrameItem* frame);
  // The header and entries of the script for a frame file at path, the listed pictures moved
  // into its companion folder as Image<nnn> (the back-most 000). forPrint writes the photos and
  // the texts' pictures and leaves out frames without a photo. FALSE (the script cleared) on
  // failure; frame numbers are as before either way.
  virtual BOOL FillSingleFrameScript(class CUDLScript* script, const std::string& path,
                                     const class ExportedPictureList* list, BOOL forPrint);
  // A camera page as at most two pictures: its photo frame and a composite of everything else.
  virtual BOOL FillCameraFrameScript(class CUDLScript* script, const std::string& path,
                                     const class ExportedPictureList* list, BOOL forPrint);
  // The page at most 160 pixels long as a JPEG file at path ("THUMB.USF"); flag is not read.
  // FALSE, with no file left, on failure.
  virtual BOOL WriteThumbnailFile(const std::string& path, int flag);

  // ---- conversion, savers and loaders, open and save
  // The header and entries of the document script for a file at path: every item from the
  // back-most to the front-most, the listed pictures copied into its companion folder as
  // Image<nnn> (the back-most 000) and the items' picture paths set to them. FALSE (the script
  // cleared) on failure, a text longer than its field included.
  virtual BOOL FillDocumentScript(class CZUFScript* script, const std::string& path,
                                  const class ExportedPictureList* list);
  // The layout from a document script read: 0, 4 when a picture kind cannot be loaded, 1 for any
  // other failure (the items added so far stay); a picture whose working copy could not be made
  // throws that fs::WriteFailure. Changes made to fit show text 169, a face that had to be
  // replaced 208, a paper the editor does not offer 240.
  virtual int BuildLayoutFromDocument(class CZUFScript* script);
  // 0 added or skipped, 1 outside the printable area, 2 a background did not load, 3 its kind
  // is not supported, -1 another failure; a picture read but without room for its working copy
  // throws the fs::WriteFailure. A photo that is missing or does not read leaves its frame empty.
  virtual int AddDocumentPicture(const struct ZUFPictureRecord& entry);
  // TRUE when added or dropped; FALSE for a failure.
  virtual BOOL AddDocumentLine(const struct ZUFLineRecord& entry, int number);
  virtual BOOL AddDocumentText(const struct ZUFStringsRecord& entry, CInsertImageFrameItem* frame);
  // TRUE when added or dropped (an empty text); an absent face takes the default GUI face.
  virtual BOOL AddDocumentString(const struct ZUFCharRecord& entry);

  // Savers and loaders by extension: 0 done; 1 a failure; loaders 2 a frame kind not edited
  // here, 3 a picture kind that cannot be loaded; savers 2 a camera set over its size limit.
  // A create or write that fails on the way (in the temporary folder: what the frame needs
  // there, a picture's working copy, an unpacked package, the save's pictures and scripts; for
  // savers in the frame's folder too) throws its fs::WriteFailure, which OnOpenDocument and
  // OnSaveDocument catch; the files made so far are gone by then.
  // A failed save leaves the frame on disk (script, pictures, thumbnail) as it was; one cut off
  // at any instant is the old or the new save once the next start or open has put it right.
  virtual int SaveDocumentFile(const std::string& path);
  // What a companion-folder save does for its kind of script: export the pictures, fill the
  // script for a target path (whose companion folder receives the pictures), write it.
  struct FrameSaveSteps {
    std::function<BOOL(class ExportedPictureList* list)> exportPictures;
    std::function<BOOL(const std::string& path, const class ExportedPictureList* list)> fill;
    std::function<BOOL(const std::string& path)> write;
  };
  // The save of the script at path with its companion folder, the new files made in a staging
  // folder beside it and taking the old ones' place with the script's replace (FrameSave): 0
  // or 1, or the fs::WriteFailure of a create or write that failed thrown once the staged
  // files are gone.
  int SaveFrameBeside(const std::string& path, class CLayoutScript* script,
                      const FrameSaveSteps& steps);
  // The loaders answer 0 (loaded), 1 (not read), 2 (a kind this editor does not open), 3 (a
  // picture of a kind it cannot read) or kLoadPathTooLong: the file names a picture (or a
  // thumbnail) whose path, made of the file's folder and that name, is longer than the system
  // takes; the file itself is sound.
  static constexpr int kLoadPathTooLong = 4;
  virtual int LoadDocumentFile(const std::string& path);
  // Whether an open reads its pictures ahead and a document save writes them on the worker
  // pool (the default); pages, files and messages are the same either way.
  void SetPictureWorkers(BOOL readAhead) { m_bPictureWorkers = readAhead; }
  // While one lives, the pictures of the script it was made for are read on the worker pool
  // and LoadItemPicture takes them.
  class PictureReadAheadScope {
   public:
    PictureReadAheadScope(CZUFEditorDoc* doc, class CZUFScript& script);
    PictureReadAheadScope(CZUFEditorDoc* doc, class CUDLScript& script);
    ~PictureReadAheadScope();
    PictureReadAheadScope(const PictureReadAheadScope&) = delete;
    PictureReadAheadScope& operator=(const PictureReadAheadScope&) = delete;

   private:
    CZUFEditorDoc* m_doc;
    std::unique_ptr<class PictureReadAhead> m_ahead;
  };
  // item->LoadImageFile(file), or the same from the picture read ahead for it. A picture without
  // the memory to be read throws PictureOpenFailure (app/PictureOpenFailure.h); one that cannot
  // be opened for reading is noted for the open's message (WasUnreadable).
  int LoadItemPicture(CImageFrameItem* item, const std::string& file);
  // Whether file is a picture the open in progress could not open for reading.
  bool WasUnreadable(const std::string& file) const;
  // Notes, for the open's message, the names a script just read gave that it took none for.
  void NoteIndistinctNames(const class CLayoutScript& script);
  // forPrint is handed to the picture export and the conversion unchanged.
  virtual int SaveSingleFrameFile(const std::string& path, BOOL forPrint);
  // The package is made beside the target and replaces it only when whole; the picture paths
  // then point into the decode folder, which holds the package's files.
  virtual int SavePackageFile(const std::string& path);
  virtual int SaveFrameSetFile(const std::string& path);
  virtual int LoadSingleFrameFile(const std::string& path);
  // A packaged frame is unpacked into the decode folder and loaded from there.
  virtual int LoadPackageFile(const std::string& path);
  // A camera frame set: 2 when it is not one (HdClassification outside [0, 1)).
  virtual int LoadFrameSetFile(const std::string& path);
  // One page of a camera set: 0, 1 invalid, 3 adjusted (the page's entries are set right), 4 a
  // picture kind that cannot be loaded. list holds the lower-case pictures already examined.
  virtual int CheckFrameSetPage(class CUDLScript* page, std::list<std::string>* list);
  // The layout of the first print area's page: the camera frame and its background picture;
  // 0, 3 adjusted, 4 a picture kind that cannot be loaded, 1 another failure; a background
  // without room for its working copy throws the fs::WriteFailure.
  virtual int BuildFrameSetLayout(class CUDLScript* page);

  // The document base's open and save: TRUE on success; a failure shows its message and
  // removes the path from the recently used files. An open whose pictures the temporary folder
  // cannot take is refused as a damaged file is (a new default layout takes the page), with
  // text 297 naming the file and what is wrong with the folder; a save that fails for the
  // temporary folder says so after the file's name in text 291. Either keeps the path on the
  // recently used files: the file is sound.
  virtual BOOL OnOpenDocument(const std::string& path);
  virtual BOOL OnSaveDocument(const std::string& path);
  // Saves as a document script (only ".zuk"): at path (checked) when the document already is
  // one, else at the name chosen in the Save dialog; setPath also makes it the path name.
  virtual BOOL DoSaveAs(const char* ext, const std::string* path, BOOL setPath);

  // ---- the File menu: save, save changes, new, open, print
  // File > Save, and the Yes of the save-changes question: the path name decides (path is
  // ignored). A frame kind whose page has no visible item, a document without a name, or one in
  // the legacy shared frame folder goes through the save-format chooser (mode 0), whose result
  // is returned (IDOK saved, IDCANCEL not); otherwise the checks, then the save under the path
  // name: TRUE or FALSE.
  BOOL DoSave(const std::string* path, BOOL replace = TRUE) override;
  // TRUE to go on closing or replacing the document: it is not modified, or the chooser's
  // question (mode 1) was answered with a save that happened or with No. Cancel, a failed
  // save and a question that could not be asked keep the document.
  virtual BOOL SaveModified();
  // Command 57600: unless only camera sets are edited, and when the changes may be given up,
  // the new-layout wizard for a single frame.
  virtual void OnFileNew();
  // Command 57601: when the changes may be given up, the wizard for an existing frame.
  virtual void OnFileOpen();
  // Command 32872: unless only single frames are edited, and when the changes may be given
  // up, the wizard for a camera frame set.
  virtual void OnFileNewDSC();
  // The print hand-off: the layout as "zuftemp.usd" (for printing, with its companion folder
  // "zuftemp"), a white 601 x 601 "zuftemp.jpg" and the hand-over script "zuftemp.udo" naming
  // both, all in the private temporary folder. TRUE with udoPath the script's path; FALSE on
  // any failure (nothing is shown).
  virtual BOOL PrepareHandOver(std::string& udoPath);

  // ---- the main window and the document template


 protected:
  // Shows localized text textId with the hand icon over the active view's window.
  virtual void ShowMessage(int textId);

 private:
  // Gives the frame template the first picture of the template picture folder, or resets it to
  // the sample picture.
  void InitFrameTemplate();
  void ResetFrameTemplate();
  // Opening steps shared by the two new layouts.
  void BeginNewLayout(BOOL dsc);
  static BOOL StoreLayoutText(std::string* member, const std::string& text);

  std::string m_strLayoutAuthor;
  std::string m_strLayoutTitle;
  std::string m_strLayoutComment;
  std::unique_ptr<CLayoutManager> m_pLayoutManager;
  int m_nPrintAreaMode = kPrintAreaCommon;
  PaperSizeStringList m_paperSizeList;
  std::string m_strDecodeFolder;
  // While a packaged frame loads: the folder its pictures must lie in; a picture named outside
  // it was left out (a missing picture, told as an adjusted frame).
  std::string m_strPictureFolder;
  bool m_bPicturesLeftOut = false;
  std::string m_strSetBaseName;
  BOOL m_bDSCFrame = FALSE;
  CInsertImageFrameItem m_frameTemplate;
  BOOL m_bPictureWorkers = TRUE;
  // The pictures being read ahead during an open (owned by its scope).
  class PictureReadAhead* m_pReadAhead = nullptr;
  // The pictures of the open in progress that could not be opened for reading, in file order.
  std::vector<std::string> m_unreadablePictures;
  // The names the open's files gave that several entries on disk answer, none of them taken.
  std::vector<fs::IndistinctName> m_indistinctNames;
  RECT m_rcCommonArea{0, 0, kDSCPageWidth, kDSCPageHeight};
};
