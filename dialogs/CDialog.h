#pragma once
// The one dialog host. Its controls are made from the dialog's template (DialogTemplate.h) with
// the rectangles mapped from dialog units, then placed and labelled by LocalizeDialog; no Qt
// layouts. Radio buttons form one exclusive QButtonGroup per group of the template.
//
// Modal results are the platform's numbers: IDOK 1, IDCANCEL 2, 3 for a failure, IDNO 7, and -1
// when the dialog could not be made. Enter presses the focused push button, else the default
// button (IDOK when there is none), and the button Enter would press is the one drawn as the
// default; Esc and the window's close box are Cancel (2). A letter
// marked with '&' is a key with Alt: a button's presses it, a label's moves the focus to the
// control after the label; Alt with a letter that is no key does nothing.
//
// A one-line field (an edit, or the text of an editable list) that takes the focus as the
// dialog opens, by Tab or Shift+Tab, or by a letter key starts with its whole text selected, so
// that what is typed replaces it; a click, or the focus coming back with the window, leaves the
// caret where it was. Boxes of several lines are left as they are.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "dialogs/DialogControl.h"
#include "dialogs/DialogTemplate.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/Window.h"

class QButtonGroup;
class QPushButton;
class CDataExchange;

// Notification codes that come with OnCommand.
constexpr int BN_CLICKED = 0;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_KILLFOCUS = 4;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;

// Track-bar codes that come with OnHScroll.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

class CDialog : public QDialog, public Window {
  Q_OBJECT

 public:
  // The template of a resource id from the dialog table.
  explicit CDialog(int templateId, QWidget* parent = nullptr);
  // A template of the caller's (kept by reference; it must outlive the dialog).
  explicit CDialog(const DialogTemplate* dialogTemplate, QWidget* parent = nullptr);
  ~CDialog() override;

  // Makes the dialog, runs OnInitDialog and waits for EndDialog: its result, or -1 when the
  // dialog could not be made. A dialog without a parent takes the active window as its parent
  // for the run (ActiveOwnerWindow), so that it opens over it.
  virtual int DoModal();
  // Makes the controls (once). FALSE without a template.
  BOOL Create();
  // Makes the dialog modeless over parent (null: none), runs OnInitDialog and shows it; FALSE
  // when it could not be made. The window goes with the object.
  BOOL CreateModeless(QWidget* parent);
  bool IsCreated() const { return m_created; }
  // After Create: the data are shown (UpdateData(FALSE)); TRUE.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* dx);
  // Moves the data between the members and the controls; FALSE when a value was refused (the
  // refusing control has the focus).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // Takes the data and ends with IDOK; stays open when a value is refused.
  virtual void OnOK();
  virtual void OnCancel();
  // A control's notification; IDOK and IDCANCEL pressed call OnOK and OnCancel. TRUE when
  // handled.
  virtual BOOL OnCommand(int id, int code);
  // A slider's notification (code TB_...; pos the slider's position).
  virtual void OnHScroll(int id, int code, int pos);
  void EndDialog(int result);

  int GetTemplateId() const { return m_templateId; }
  const DialogTemplate* GetTemplate() const { return m_template; }

  // ---- controls ---------------------------------------------------------------------------
  DialogControl* GetDlgItem(int id) const;
  QWidget* GetDlgItemWidget(int id) const;
  template <typename W>
  W* GetDlgItemAs(int id) const {
    return qobject_cast<W*>(GetDlgItemWidget(id));
  }
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  // The radio group that holds a radio button, or null.
  QButtonGroup* GetRadioGroup(int radioId) const;
  // The radio buttons of that group in template order.
  std::vector<int> GetRadioGroupIds(int radioId) const;
  int GetDefID() const { return m_defId; }
  void SetDefID(int id);
  // Gives control id the focus, its whole text selected when it is an edit.
  void GotoDlgCtrl(int id);
  // The control Tab reaches first: the first shown and enabled tab stop, and in a radio group
  // the group's checked button. Null when there is none.
  QWidget* GetFirstTabStop() const;
  // The push button among the controls that has the focus of the dialog's window (a check box
  // or radio button drawn as a button is none), or null.
  QPushButton* GetFocusedPushButton() const;
  // Dialog units to pixels in the template's font: x by the average character width / 4, y by
  // the character height / 8.
  void MapDialogRect(RECT* rect) const;

  // LocalizeDialog over this dialog's template id and the application's localization file.
  void Localize(HFONT font);
  // Centres the window over over's outer rectangle (null: the parent widget), or over the work
  // area when there is none or it is hidden or minimized; then moves it into the work area.
  void CenterWindow(const QWidget* over = nullptr);

  // ---- Window -----------------------------------------------------------------------------
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int GetDlgCtrlID() const override { return m_ctrlId; }
  void SetDlgCtrlID(int id) { m_ctrlId = id; }
  Window* GetParent() const override;
  std::vector<Window*> GetChildren() const override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;
  void MoveWindow(int x, int y, int width, int height) override;
  void SetClientSize(int width, int height) override;
  std::string GetWindowText() const override;
  void SetWindowText(const std::string& text) override;
  void SetFont(const LOGFONT* font, bool redraw) override;

  void accept() override;
  void reject() override;

 protected:
  // Makes the widget of one control; a dialog overrides it to put its own widget class on an id.
  virtual QWidget* CreateControlWidget(const ControlTemplate& t);
  // Windows of the dialog other than its controls (the pages of a sheet), for the window tree.
  virtual std::vector<Window*> GetExtraChildren() const { return {}; }
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True while the dialog itself sets control values, so that no notification goes out.
  bool IsLoading() const { return m_loading > 0; }
  // The focused push button Enter presses (GetFocusedPushButton), or null for the default.
  virtual QPushButton* GetEnterButton() const { return GetFocusedPushButton(); }
  // Draws as the default the push button Enter would press: the focused one, else the default
  // button. A page inside a sheet leaves that to the sheet, which holds the default.
  void UpdateDefaultLook();

 private:
  void Init();
  void Connect(DialogControl* control);
  void GiveLabelsTheirControls();
  void PressEnter();
  // Selects the whole text of a control that gains the focus in a way that starts a field over.
  void SelectOnFocusIn(QWidget* control, Qt::FocusReason reason);

  int m_templateId = 0;
  const DialogTemplate* m_template = nullptr;
  bool m_created = false;
  int m_defId = IDOK;
  int m_ctrlId = 0;
  int m_loading = 0;
  bool m_endedEarly = false;
  bool m_opening = false;  // shown as a window; none of its controls has had the focus yet
  int m_endResult = 0;
  std::vector<std::unique_ptr<DialogControl>> m_controls;  // template order
  std::map<int, DialogControl*> m_byId;
  std::vector<QButtonGroup*> m_radioGroups;  // Qt children of the dialog
  std::map<int, QButtonGroup*> m_groupOf;    // radio id -> its group
  std::string m_caption;

  friend class CDataExchange;
};
