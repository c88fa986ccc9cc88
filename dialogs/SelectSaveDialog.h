#pragma once
// The save-format chooser (template 509): every save of a layout that does not already know
// where and how to go passes here. The user picks a way of saving (the document's own name, a
// document script, a packaged file, registration into the shared frame folder or onto a memory
// card), reads its description and confirms with Yes; the dialog then saves or opens the
// packaged-save or registration dialog. Mode 0 serves Save and Save As, mode 1 the question
// before a changed document is closed, with a No button (texts of section 519 then).
//
// Result: IDOK only when a save was carried out, IDCANCEL when cancelled or when nothing was
// saved, IDNO for No in mode 1. The dialog service's RunSelectSave runs it. Choices 214 (the
// document's own name) and 215 (a document script) save through the document.
#include <vector>

#include "ImageProcessing/Image.h"
#include "dialogs/CDialog.h"

class CSelectSaveDialog : public CDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 509;
  static constexpr int kQuestionSection = 519;
  static constexpr int kBitmapId = 512;
  static constexpr int kListId = 1528;
  static constexpr int kDescriptionId = 1527;

  // A mode above 1 is taken as 0.
  explicit CSelectSaveDialog(int mode, QWidget* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(int id, int code) override;

  int GetMode() const { return m_nMode; }
  // The choices offered, in list order (numbers of their list texts).
  const std::vector<int>& GetChoices() const { return m_choices; }
  // The choice whose localized list text equals text (the first such of 214 to 219), or 0.
  static int IdentifyChoice(const std::string& text);

  int m_nSelected = 0;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowDescription();
  void OnYes();
  // The save of choice 214 under the document's current name: IDOK when it saved.
  int SaveUnderCurrentName();

  int m_nMode;
  bool m_bCameraSet = false;
  std::vector<int> m_choices;
  CImage m_picture;
};
