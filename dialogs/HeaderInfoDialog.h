#pragma once
// The layout information dialog (template 134): the author, title and comment that the frame
// files carry in their headers. It reads them from the active document when it opens and writes
// them back, marking the document modified, on OK. A title is required, and no text may hold a
// double quote, since the texts are written between double quotes into the frame scripts
// (message 182). The dialog service's RunHeaderInfo runs it.
#include <string>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"

class CHeaderInfoDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 134;
  static constexpr int kBitmapId = 410;
  static constexpr int kAuthorId = 1450;
  static constexpr int kTitleId = 1451;
  static constexpr int kCommentId = 1452;
  // Bytes of the CP932 form of each text.
  static constexpr int kMaxTextBytes = 128;

  explicit CHeaderInfoDialog(QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  std::string m_strAuthor;
  std::string m_strComment;
  std::string m_strTitle;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void EnableOk();

  CImage m_picture;
};
