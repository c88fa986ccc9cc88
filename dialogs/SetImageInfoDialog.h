#pragma once
// The photo-information dialog (template 146): which shooting data an inserted-photo frame's
// linked texts show, whether its file name is shown (full path or name only), and the face,
// size and colour of those texts. The faces offered are the localization file's drawing faces
// for Courier, Gothic, Mincho, Helvetica and Roman; a face not among them opens on the first.
// The caller sets the members before the modal run and reads them after IDOK.
#include <string>
#include <vector>

#include "dialogs/CDialog.h"

struct ImageInfoDialogFields;

class CSetImageInfoDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 146;
  static constexpr int kPictureId = 413;
  static constexpr int kDateId = 1120;
  static constexpr int kFileNameId = 1122;
  static constexpr int kExposureId = 1123;
  static constexpr int kFNumberId = 1124;
  static constexpr int kIsoSpeedId = 1125;
  static constexpr int kCameraNameId = 1126;
  static constexpr int kFlashId = 1127;
  static constexpr int kFullPathId = 1128;
  static constexpr int kFontListId = 1341;
  static constexpr int kSize8Id = 1080;
  static constexpr int kSize10Id = 1081;
  static constexpr int kColourId = 1220;

  explicit CSetImageInfoDialog(QWidget* parent = nullptr);

  using CDialog::DoModal;
  // Runs the dialog on the layout model's fields: they fill the members, and after IDOK the
  // members go back into them. The modal result.
  int DoModal(ImageInfoDialogFields* fields);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(int id, int code) override;

  // The faces list 1341 offers, in the order of the keys, each face once.
  static std::vector<std::string> DrawingFaces();
  static const DialogTemplate& Template();

  BOOL m_bDate = FALSE;
  BOOL m_bExposure = FALSE;
  BOOL m_bFNumber = FALSE;
  BOOL m_bIsoSpeed = FALSE;
  BOOL m_bCameraName = FALSE;
  BOOL m_bFlash = FALSE;
  BOOL m_bFileName = FALSE;
  BOOL m_bFullPath = FALSE;
  std::string m_strFontName;
  int m_nFontSize = 0;  // 0 = 8 points, 1 = 10 points
  COLORREF m_crFont = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The face m_strFontName stands for: a key's face, else the name itself.
  std::string FrameFace() const;
};
