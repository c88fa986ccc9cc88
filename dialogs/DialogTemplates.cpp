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

// The about box: the program's name and version, a line about it, and OK.
const DialogTemplate kAboutBox{
    127,
    200,
    80,
    "バージョン情報",
    {
        {2400, ControlKind::Static, R(10, 10, 180, 10), "TORVANEX バージョン 2.2", 0},
        {2401, ControlKind::Static, R(10, 26, 180, 20), "", 0},
        {IDOK, ControlKind::PushButton, R(75, 58, 50, 14), "OK", kGroup | kTabStop | kDefault},
    },
};

// The opening logo: no controls; the window shows picture 402 in its own size.
const DialogTemplate kLogo{130, 240, 150, "", {}};

// The print wait box: one text.
const DialogTemplate kWaitPrintSetting{
    150,
    180,
    40,
    "",
    {
        {2500, ControlKind::Static, R(10, 14, 160, 12), "しばらくお待ちください。", 0},
    },
};

const std::array<const DialogTemplate*, 4> kTemplates{&kWizardSheet, &kAboutBox, &kLogo,
                                                      &kWaitPrintSetting};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates)
    if (t->id == id) return t;
  return nullptr;
}
