#pragma once
// The environment dialog (template 148): whether the opening logo and the new-layout wizard
// show at start, the display unit, and what new photo frames show (0 the default picture, 1 a
// picture the user chose, 2 a grey fill, 3 nothing). OK stores the settings and gives the
// document's frame template its picture; the user's picture is kept as a copy in the temporary
// picture folder, from which the next document loads it. The dialog service's RunSetEnv runs it.
#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"
#include "platform/FsWriteFailure.h"

class CSetEnvDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 148;
  static constexpr int kBitmapId = 511;
  static constexpr int kDefaultPictureId = 520;
  static constexpr int kShowOpeningId = 1140;
  static constexpr int kShowWizardId = 1141;
  static constexpr int kUnitPixelsId = 1070;
  static constexpr int kFrameDefaultId = 1532;
  static constexpr int kFrameUserId = 1533;
  static constexpr int kFrameGreyId = 1534;
  static constexpr int kFrameNoneId = 1535;
  static constexpr int kBrowseId = 1200;
  static constexpr int kPreviewId = 1536;
  // The user's picture: at most this many pixels on a side, at least kMinPictureSide, sides at
  // most kMaxPictureAspect : 1.
  static constexpr int kMaxPictureSide = 4095;
  static constexpr int kMinPictureSide = 160;
  static constexpr int kMaxPictureAspect = 80;

  // Failure codes of LoadPreviewImage.
  enum PreviewFailure : int {
    kPreviewTooLarge = 1,
    kPreviewTooSmall = 2,
    kPreviewBadAspect = 3,
    kPreviewUnreadable = 5,
  };

  explicit CSetEnvDialog(QWidget* parent = nullptr);
  ~CSetEnvDialog() override;

  // The modal run; the preview's picture is released when the window goes.
  int DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  // Loads the picture at path fitted into the preview area. On success it becomes the preview
  // and m_strImagePath; on failure nothing changes and, with showErrors, message 146 (too
  // large), 147 (too small) or 25 (too elongated, unreadable) is shown.
  BOOL LoadPreviewImage(const char* path, BOOL showErrors);

  BOOL m_bShowOpening = FALSE;
  BOOL m_bShowWizard = FALSE;
  int m_nUnit = -1;
  int m_nFrameImage = 3;
  std::string m_strImagePath;
  std::unique_ptr<CImage> m_pPreview;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Browse only for the user's picture; OK unless that is chosen without a picture.
  void EnableControls();
  void OnBrowse();
  // Steps of OK. The picture the picture folder keeps: its first picture file, else the last file
  // in it, "" when it holds none.
  std::string KeptPicture() const;
  // m_strImagePath becomes the frame template's picture and the folder's only file (none wanted:
  // the folder goes, the template shows the sample pictures). FALSE, with the template and the
  // folder as they were, when the temporary folder cannot take the picture's working copy or
  // its kept copy (failure says what failed). A picture that cannot be used otherwise gives the
  // default picture and choice 0. Without a document nothing changes.
  BOOL ApplyPictureToTemplate(fs::WriteFailure* failure);
  RECT PreviewRect() const;
  // The window a refusal shows over: the chooser while one is open (the active window), else
  // this dialog.
  Window* BoxOwner() { return m_bChoosing ? nullptr : this; }

  CImage m_picture;
  CImage m_defaultPicture;
  // The kept picture that waits for a data folder that can take it, shown and left where it is.
  std::string m_strWaitingPicture;
  bool m_bChoosing = false;  // the chooser of Browse asks about a picture
};
