#pragma once
// The camera frame set: one frame design on eight print areas (four papers, each borderless and
// with a border). Everything is built in the work area of the private temporary folder
// ("ZUFTempSaveUSM"): the set file and the eight pages in it, the companion files (background
// picture, camera thumbnail, set thumbnail) in its sub-folder named after the set. The result
// is then copied into the save's staging folder beside the target and takes the older set's
// place with one commit (FrameSave), so a failed or cut-off save leaves the older set and its
// companion folder as they were, or the new one whole.
#include <string>

#include "Script/ScriptServices.h"
#include "Script/USMFile.h"
#include "platform/FsWriteFailure.h"

class CDSCUSMFile : public CUSMFile {
 public:
  // The general Init, then the eight areas, then the background flag and path.
  BOOL Init(ScriptServices* document, const std::string& layoutScriptPath,
            const std::string& targetPath) override;
  // 1 on success; -1 when the set cannot be kept under its size limit; 0 for any other failure.
  // The work area never survives a save.
  int Save() override;
  // For a Save that gave 0 because a folder or file could not be made or written (in the work
  // area or beside the target): what failed, with the error its call gave; else nothing failed.
  const fs::WriteFailure& GetWriteFailure() const { return m_writeFailure; }
  // The general header, classification 0.01 and the camera thumbnail in the companion folder.
  void TakeHeaderFromDocument() override;
  // Patches HdCapability of the set file in the work area: the work folder's files, the set
  // file and every page, its own digits included.
  void UpdateCapacity() override;
  // The camera name: the target's title when it is one ("ABCDEF_5.usm"), else the title padded
  // to six characters and "_0.usm"; a second copy of the path in the work area's root.
  void SetSetFileName(const std::string& targetPath) override;

  // Copies the built set into folder: the set file and the pages, and the companion files
  // (".eff", ".ctf", ".usf") into folder + "\" + the set's title. 1, or the code 0 thrown (what
  // could not be made or written kept for GetWriteFailure).
  int CopySetFiles(const std::string& folder);

  void AddDSCAreas();

  BOOL HasBackground() const { return m_bBackground; }
  const std::string& GetBackgroundPath() const { return m_strBackgroundPath; }
  std::string GetCameraThumbnailPath() const;
  // The size limit of a whole camera set, in bytes.
  static constexpr int kSetSizeLimit = 0x3C000;

  // The printable rectangle of an area's paper and margin kind in page dots: (0, 0, W, H)
  // borderless, (3, 3, W - 7, H - 7) with a border.
  static RECT GetAreaPrintableRect(const DSCAreaRecord& area);

 protected:
  void ApplyAreaGeometry(const DSCAreaRecord& area, CUDLScript* page) override;
  bool KeepsPicture(const std::string& file) const override;

 private:
  void RenderBackground(int* quality, const std::string& sizeCheckPath);
  void WriteCameraThumbnail();
  void WriteSetThumbnail();
  void PlanSetSwap(class FrameSave* save);
  std::string GetWorkRoot() const;
  // Runs write, a create or write of path; on failure keeps what failed for GetWriteFailure and
  // fails the save.
  template <typename Write>
  void RequireWritten(const std::string& path, Write&& write);

  BOOL m_bBackground = FALSE;
  std::string m_strBackgroundPath;
  // The background picture's name, kept after a preview that wrote nothing so that the pages
  // can leave it out.
  std::string m_strDroppedBackground;
  CameraLayoutFacts m_layout;
  fs::WriteFailure m_writeFailure;
};
