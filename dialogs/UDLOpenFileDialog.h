#pragma once
// The layout open dialog (template 135): a file chooser of our own (the toolkit's non-native
// chooser, embedded where static 1119 stands) with a 122 x 122 thumbnail of the selected frame
// file and a box with its title and paper beside it. It opens on the folder last used (the
// documents folder when that is gone) with the filter last used, and OK remembers both.
// The preview is rebuilt from the path alone (BuildPreview), whatever the chooser reports: the
// file under the selection or the one the file-name field names. On a screen of another ratio
// than 1 the boxes have the screen's pixels: the thumbnail shows pixel for pixel (reduced only
// when larger than the box), the texts in the screen's own resolution.
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"
#include "foundation/ModalServices.h"

class QFileDialog;

class CUDLOpenFileDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 135;
  static constexpr int kTitleTextId = 171;
  static constexpr int kDocumentFilterTextId = 162;
  static constexpr int kFrameFilterTextId = 193;    // "*.fdp;*.usd"
  static constexpr int kPackageFilterTextId = 203;  // "*.fdp" when only camera sets are edited
  static constexpr int kCameraPaperTextId = 247;
  static constexpr int kChooserPlaceId = 1119;
  static constexpr int kThumbnailBoxId = 2130;
  static constexpr int kTextBoxId = 2131;
  static constexpr int kThumbnailBoxSide = 122;
  static constexpr int kThumbnailSide = 120;
  static constexpr COLORREF kBoxColour = 0xDCC8C8;

  explicit CUDLOpenFileDialog(QWidget* parent = nullptr);
  ~CUDLOpenFileDialog() override;

  // Title, filters, filter index and folder, then the chooser: IDOK when a file was chosen
  // (GetPathName), IDCANCEL otherwise. On IDOK the folder and the filter index are stored.
  int DoModal() override;
  BOOL OnInitDialog() override;
  // The chooser's current file changed (native path, "" for none): its preview.
  void OnNotify(const std::string& nativePath);
  // The chooser's file-name field changed: when it names an existing file (in the chooser's
  // folder unless the name is absolute), that file's preview, as a click on it gives.
  void OnFileNameChanged(const QString& text);
  // Rebuilds the thumbnail box and the text box for a file (Windows form).
  void BuildPreview(const std::string& path);
  // The chosen file in Windows form ("" before IDOK).
  std::string GetPathName() const { return m_strPathName; }

  // The filters DoModal offers for an "EditableFrameType" value.
  static std::vector<FileFilter> MakeFilters(int editableFrameType);
  // The stored filter index as the chooser uses it: one above 2 is stored back as 1.
  static int TakeFilterIndex();
  // The stored folder when it exists, else the documents folder.
  static std::string TakeInitialFolder();

  const std::vector<FileFilter>& GetFilters() const { return m_filters; }
  int GetFilterIndex() const { return m_nFilterIndex; }
  const std::string& GetInitialFolder() const { return m_strInitialFolder; }
  QFileDialog* GetChooser() const { return m_chooser; }

  CImage m_imgThumb;
  CImage m_imgText;
  std::string m_strTitle;
  std::string m_strPaper;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // BuildPreview unless the preview shows that path already.
  void ShowPreviewOf(const std::string& path);
  void ClearThumbnailBox();
  void DrawTextBox();
  void OnChooserFinished(int result);

  QFileDialog* m_chooser = nullptr;  // a Qt child of the dialog
  std::vector<FileFilter> m_filters;
  int m_nFilterIndex = 1;
  std::string m_strInitialFolder;
  std::string m_strPathName;
  std::string m_strPreviewPath;  // the path the preview was last built for
  bool m_bPreviewShown = false;
};
