#pragma once
// The numeric edit of the settings dialogs: digits, a leading minus sign (when allowed) and a
// decimal point with at most a given number of decimals (unless integers only). A refused
// character beeps and changes nothing; pasted text keeps only the characters the same rules
// accept, one after another. Full-width digits, point and minus signs, typed or pasted, are
// taken as their ASCII characters (NarrowNumberText). The edit takes no input-method text.
//
// Commit reads the text as a number (0 when it does not begin with one), clamps it to the range
// and writes it back: as an integer truncated toward zero, with exactly the decimal places when
// they are above 0, else in the shortest general form ("0.5", "1e+06"). Numbers are read and
// written with '.' whatever the process locale.
#include <string>

#include <QVariant>

#include "app/CustomizedEdit.h"

class CDigitEdit : public CCustomizedEdit {
  Q_OBJECT

 public:
  explicit CDigitEdit(QWidget* parent = nullptr);

  void Commit() override;
  void InsertText(const std::string& text) override;

  // The setters store without checks.
  virtual double GetMinimum() const { return m_dMinimum; }
  virtual void SetMinimum(double minimum) { m_dMinimum = minimum; }
  virtual double GetMaximum() const { return m_dMaximum; }
  virtual void SetMaximum(double maximum) { m_dMaximum = maximum; }
  virtual void SetRange(double minimum, double maximum) {
    m_dMinimum = minimum;
    m_dMaximum = maximum;
  }
  virtual BOOL GetAllowMinus() const { return m_bAllowMinus; }
  virtual void SetAllowMinus(BOOL allow) { m_bAllowMinus = allow; }
  virtual BOOL GetIntegerOnly() const { return m_bIntegerOnly; }
  virtual void SetIntegerOnly(BOOL integerOnly) { m_bIntegerOnly = integerOnly; }
  // -1: not limited.
  virtual int GetDecimalPlaces() const { return m_nDecimalPlaces; }
  virtual void SetDecimalPlaces(int places) { m_nDecimalPlaces = places; }

  // Whether c may be typed over the selection [s, e) of text t (s == e: at the caret).
  bool AcceptsCharacter(const QString& t, int s, int e, QChar c) const;

  // The number at the start of text as the C runtime's "%lf" reads it in the "C" locale:
  // blanks, a sign, digits with one optional point, an optional exponent. False (value 0) when
  // the text does not begin with a number; "inf", "nan" and hexadecimal forms are no numbers.
  static bool ReadNumber(const std::string& text, double* value);
  // The text Commit writes for a value already in range.
  std::string FormatNumber(double value) const;

  // The input method is told that the edit takes no composition, so it passes plain keys.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The form the input method's own query calls, by name.
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

 protected:
  void changeEvent(QEvent* event) override;
  void OnCharacter(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  double m_dMinimum = -2147483648.0;
  double m_dMaximum = 2147483647.0;
  BOOL m_bAllowMinus = TRUE;
  BOOL m_bIntegerOnly = TRUE;
  int m_nDecimalPlaces = -1;
};
