#pragma once
// The picture chooser (template 144): a folder tree on the left and the pictures of the chosen
// folder with their thumbnails on the right. It opens on the folder remembered for the kind of
// picture (the program's "Image" folder when that is gone; the nearest folder above it that the
// tree holds when its path is too long) and OK remembers the tree's folder. A chosen picture is
// offered to the caller's take before the chooser closes; one it refuses leaves the chooser
// open on the same folder and picture. Resizable, never below 600 x 400 (client area).
#include <functional>
#include <string>

#include "dialogs/CDialog.h"

class CFolderTreeCtrl;
class CImageListCtrl;

class CSelectImageDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 144;
  static constexpr int kSmallIconId = 261;
  static constexpr int kTreeId = 1320;
  static constexpr int kListId = 1302;
  static constexpr int kMinWidth = 600;
  static constexpr int kMinHeight = 400;

  // kind: 0 a picture for an inserted-photo frame, 1 for a background picture.
  explicit CSelectImageDialog(int kind, QWidget* parent = nullptr);
  ~CSelectImageDialog() override;

  using CDialog::DoModal;
  // Runs the chooser; after IDOK imagePath (not null) holds the chosen file. The modal result.
  int DoModal(std::string* imagePath);

  BOOL OnInitDialog() override;
  void OnOK() override;
  // What OK offers the chosen file to (null: nothing; the chooser closes on every choice).
  void SetPictureTake(std::function<bool(const std::string& path)> take) { m_take = std::move(take); }

  std::string GetImagePath() const { return m_strImagePath; }
  // The folder the chooser opened on.
  const std::string& GetStartFolder() const { return m_strStartFolder; }
  int GetKind() const { return m_nKind; }

  // Places the controls for a client area of width x height.
  void ArrangeControls(int width, int height);

  static const DialogTemplate& Template();

  CFolderTreeCtrl* m_tree = nullptr;  // Qt children of the dialog
  CImageListCtrl* m_list = nullptr;
  std::string m_strImagePath;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTreeSelChanged();
  void OnListItemChanged();
  void OnListDblClk();
  void TakeSelectedPicture();
  // Stops the thumbnails once the run is over.
  void EndRun();

  int m_nKind;
  std::function<bool(const std::string&)> m_take;
  std::string m_strStartFolder;
  bool m_bInitialized = false;
};
