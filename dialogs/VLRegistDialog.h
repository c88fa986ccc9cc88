#pragma once
// Frame registration (template 140): saves the layout under a frame name where the
// photo-printing program and the cameras take their frames from. Mode 0 the shared frame folder
// of this computer; mode 1 the "MVUDL" folder of a drive as single frames; mode 2 the same as a
// camera frame set. It asks for the name (and in the card modes the drive), keeps to the card's
// limit of frames, protects frames that a sibling program or a camera still uses, asks before
// overwriting, and lets the document save itself.
//
// Result: IDOK only after a successful save; -1 at once when a card mode is opened while card
// drives are switched off ("EnableMemoryCardDrive"); IDCANCEL otherwise (cancelled, a full
// card, no document or shared folder, nothing saved). The document cannot yet save itself under
// a path of the dialog's choosing, so an accepted target (GetTargetPath) ends the dialog with
// IDCANCEL: nothing is reported as saved that was not.
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"

class CVLRegistDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 140;
  static constexpr int kNameId = 1470;
  static constexpr int kDriveListId = 1342;
  static constexpr int kDriveLabelId = 2061;
  static constexpr int kCameraNoteId = 2002;
  static constexpr int kSuffixId = 2062;

  // A mode above 2 is taken as 0.
  explicit CVLRegistDialog(int mode, QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  int GetMode() const { return m_nMode; }
  // The drives offered, each "X:\".
  const std::vector<std::string>& GetDrives() const { return m_drives; }
  // The target the checks of the last OK accepted; "" while none was.
  const std::string& GetTargetPath() const { return m_strTarget; }

  std::string m_strName;
  int m_nDrive = 0;

 protected:
  // The name edit is taken off the input method.
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EnableOk();
  void ClearName();
  // Gives the name field the focus with its whole text selected.
  void SelectName();
  // The checks of steps that may refuse; FALSE when the dialog is to stay open (or has ended).
  BOOL CheckTarget(const std::string& target, const std::string& drive);

  int m_nMode;
  bool m_bCameraSet = false;
  std::vector<std::string> m_drives;
  std::string m_strTarget;
  CImage m_picture;
};
