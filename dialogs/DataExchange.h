#pragma once
// Data exchange between a dialog's members and its controls: load (show the members) or save
// and validate (take the controls' values). A refused value gives the control the focus and
// makes UpdateData answer FALSE.
#include <string>

class CDialog;

// Thrown inside DoDataExchange when a value is refused; UpdateData catches it.
struct CDataExchangeFailure {
  int controlId = 0;
};

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, int saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate != 0) {}

  // The control the next check (DDV_MaxChars) applies to; set by every DDX call.
  void PrepareControl(int id) { m_idLastControl = id; }
  // Gives the last control the focus and throws.
  [[noreturn]] void Fail();

  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  int m_idLastControl = 0;
};

// Edit text (UTF-8).
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// Edit text as a decimal integer: blanks, an optional sign, digits and blanks; anything else,
// or a number beyond int, is refused.
void DDX_Text(CDataExchange* dx, int id, int& value);
// The last edit's text may hold at most maxBytes bytes in code page 932: loading sets the
// limit on the edit, saving refuses a longer text.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxBytes);
// Check box state: BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button in the radio group of id (template order), -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The selected row of a list box or combo box, -1 for none.
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// A slider's position.
void DDX_Slider(CDataExchange* dx, int id, int& value);

// Bytes of the CP932 form of a text, taken as a text is (cp932::TextForm: 〜 counts the two bytes
// of ～); a character without one counts its UTF-8 bytes.
int Cp932ByteCount(const std::string& text);
// The longest start of a text whose CP932 form (counted as Cp932ByteCount does) takes at most
// maxBytes, cut only between whole characters.
std::string CutToCp932Bytes(const std::string& text, int maxBytes);
// The bars' tool tips show at most this many CP932 bytes of their control's text.
constexpr int kToolTipBytes = 80;
