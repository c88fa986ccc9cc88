#include <array>

#include "dialogs/DialogTemplate.h"
#include "dialogs/PropertySheet.h"

namespace {

constexpr RECT R(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// The wizard sheet: the page area above, the four wizard buttons below. The localization file's
// section 100 places them; the buttons keep their own labels.
const DialogTemplate kWizardSheet{
    kWizardSheetTemplateId,
    317,
    193,
    "",
    {
        {ID_WIZBACK, ControlKind::PushButton, R(150, 172, 50, 14), "< 戻る(&B)", kGroup | kTabStop},
        {ID_WIZNEXT, ControlKind::PushButton, R(200, 172, 50, 14), "次へ(&N) >",
         kTabStop | kDefault},
        {ID_WIZFINISH, ControlKind::PushButton, R(200, 172, 50, 14), "完了",
         kTabStop | kHidden},
        {IDCANCEL, ControlKind::PushButton, R(260, 172, 50, 14), "キャンセル", kTabStop},
    },
};

const std::array<const DialogTemplate*, 1> kTemplates{&kWizardSheet};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates)
    if (t->id == id) return t;
  return nullptr;
}
