#pragma once
// The packaged save (template 510): the folder and name under which the layout is saved as a
// packaged file (".fdp"). It proposes both from the document's path, keeps packaged files out of
// the shared frame folders (message 167), checks the name by the frame-name rules, asks before
// overwriting (205) and refuses paths of 243 bytes or more (21) and read-only targets (180);
// then the document saves itself. A camera frame set's name has six characters and is saved
// with "_0".
//
// Result: IDOK only after a successful save; IDCANCEL when cancelled, when there is no document
// or when nothing was saved. The document cannot yet save itself under a path of the dialog's
// choosing, so an accepted target (GetTargetPath) ends the dialog with IDCANCEL: nothing is
// reported as saved that was not.
#include <string>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"

class CZUFEditorDoc;

class CSaveAsPackagedZUFDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 510;
  static constexpr int kBitmapId = 526;
  static constexpr int kNameId = 1529;
  static constexpr int kFolderButtonId = 1202;
  static constexpr int kFolderAreaId = 1539;
  static constexpr int kCameraNoteId = 2002;
  static constexpr int kSuffixId = 2062;
  // Target paths of this many CP932 bytes or more are refused.
  static constexpr int kMaxPathBytes = 243;

  explicit CSaveAsPackagedZUFDialog(QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(int id, int code) override;

  const std::string& GetFolder() const { return m_strFolder; }
  // The target the checks of the last OK accepted; "" while none was.
  const std::string& GetTargetPath() const { return m_strTarget; }

  std::string m_strName;

 protected:
  // The name edit is taken off the input method.
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EnableOk();
  void OnChooseFolder();
  // Empties the name and gives its edit the focus.
  void ClearName();
  // The checks of OK on the typed name: TRUE with the accepted target in m_strTarget; FALSE
  // when the dialog stays open.
  BOOL AcceptTarget(CZUFEditorDoc* doc);

  std::string m_strFolder;  // without a trailing '\'
  std::string m_strTarget;
  bool m_bCameraSet = false;
  CImage m_picture;
};
