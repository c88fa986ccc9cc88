/*
 * Tests one field's text for a character that cannot be kept. On failure it names the character in
 * a message and takes the user back to the field; false tells the caller to stop.
 */
#include "dialogs/HoldableText.h"

#include <QLineEdit>
#include <QString>
#include <vector>

#include "dialogs/CDialog.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/UnholdableText.h"
#include "platform/Codepage.h"

namespace {
constexpr int kUnholdableFieldText = 333;
}

bool AcceptHoldableText(CDialog* dialog, int controlId, const std::string& text) {
  // Asked as the text will be kept, so that a look-alike the file holds is taken.
  const std::string character = FirstUnholdableCharacter(cp932::TextForm(text));
  if (character.empty()) return true;
  const std::vector<FormatArg> args{NameOfCharacter(character)};
  LocalizedMessageBox(kUnholdableFieldText, MB_OK | MB_ICONERROR, &args, dialog);
  if (QWidget* field = dialog ? dialog->GetDlgItemWidget(controlId) : nullptr) {
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
      const QString shown = edit->text();
      const QString wrong = QString::fromStdString(character);
      const auto at = shown.indexOf(wrong);
      // The character comes from the converted text, so the field may not contain it, and then
      // nothing is selected. The length counts UTF-16 units, so a surrogate pair is selected
      // whole.
      if (at >= 0) edit->setSelection(static_cast<int>(at), static_cast<int>(wrong.size()));
    }
  }
  return false;
}
