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

// The grid dialog: show and snap check boxes, the cell width and height with their units.
const DialogTemplate kSetGrid{
    143,
    180,
    96,
    "グリッドの設定",
    {
        {1110, ControlKind::CheckBox, R(10, 8, 160, 10), "グリッドを表示する(&S)", kGroup | kTabStop},
        {1111, ControlKind::CheckBox, R(10, 22, 160, 10), "グリッドに合わせる(&A)", kTabStop},
        {2113, ControlKind::Static, R(10, 42, 40, 10), "幅(&W):", kGroup},
        {1462, ControlKind::Edit, R(52, 40, 50, 12), "", kTabStop},
        {1537, ControlKind::Static, R(106, 42, 60, 10), "", 0},
        {2114, ControlKind::Static, R(10, 58, 40, 10), "高さ(&H):", 0},
        {1461, ControlKind::Edit, R(52, 56, 50, 12), "", kTabStop},
        {2112, ControlKind::Static, R(106, 58, 60, 10), "", 0},
        {IDOK, ControlKind::PushButton, R(66, 76, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(122, 76, 50, 14), "キャンセル", kTabStop},
    },
};

// The line-width dialog: one width in points.
const DialogTemplate kSetLine{
    145,
    160,
    60,
    "線の太さ",
    {
        {2115, ControlKind::Static, R(10, 12, 50, 10), "線の太さ(&W):", 0},
        {1460, ControlKind::Edit, R(62, 10, 40, 12), "", kGroup | kTabStop},
        {2116, ControlKind::Static, R(106, 12, 50, 10), "ポイント", 0},
        {IDOK, ControlKind::PushButton, R(46, 38, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(102, 38, 50, 14), "キャンセル", kTabStop},
    },
};

// The roll-paper dialog: the length on a track bar and in an edit with its unit.
const DialogTemplate kSetRollPaper{
    147,
    220,
    76,
    "ロール紙の長さ",
    {
        {2117, ControlKind::Static, R(10, 10, 50, 10), "長さ(&L):", 0},
        {1472, ControlKind::Edit, R(62, 8, 60, 12), "", kGroup | kTabStop},
        {2111, ControlKind::Static, R(126, 10, 60, 10), "", 0},
        {1410, ControlKind::Slider, R(10, 26, 200, 16), "", kGroup | kTabStop},
        {IDOK, ControlKind::PushButton, R(106, 54, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(162, 54, 50, 14), "キャンセル", kTabStop},
    },
};

// The tool box: tool buttons, order buttons, the item list, the position readout and the
// paper information, with separators; the bar places them itself for its size.
const DialogTemplate kToolBox{
    139,
    150,
    230,
    "ツールボックス",
    {
        {32850, ControlKind::PushButton, R(4, 4, 24, 24), "写真フレーム", 0},
        {32840, ControlKind::PushButton, R(30, 4, 24, 24), "背景画像", 0},
        {32830, ControlKind::PushButton, R(56, 4, 24, 24), "文字列", 0},
        {32810, ControlKind::PushButton, R(82, 4, 24, 24), "線", 0},
        {32857, ControlKind::PushButton, R(108, 4, 24, 24), "選択", 0},
        {2053, ControlKind::Static, R(4, 30, 140, 1), "", 0},
        {32781, ControlKind::PushButton, R(4, 33, 16, 16), "削除", 0},
        {32782, ControlKind::PushButton, R(22, 33, 16, 16), "最前面へ", 0},
        {32783, ControlKind::PushButton, R(40, 33, 16, 16), "前面へ", 0},
        {32784, ControlKind::PushButton, R(58, 33, 16, 16), "背面へ", 0},
        {32785, ControlKind::PushButton, R(76, 33, 16, 16), "最背面へ", 0},
        {1300, ControlKind::ListBox, R(4, 52, 140, 90), "", kTabStop},
        {2054, ControlKind::Static, R(4, 144, 140, 1), "", 0},
        {2120, ControlKind::Static, R(4, 146, 140, 50), "", 0},
        {2055, ControlKind::Static, R(4, 198, 140, 1), "", 0},
        {2121, ControlKind::Static, R(4, 200, 140, 26), "", 0},
    },
};

// The print-area mode bar: the whole paper, the common area, a separator and the two buttons
// of each paper.
const DialogTemplate kChangeMode{
    149,
    200,
    22,
    "印刷範囲",
    {
        {32880, ControlKind::PushButton, R(3, 3, 17, 17), "用紙全体", 0},
        {32881, ControlKind::PushButton, R(22, 3, 17, 17), "共通範囲", 0},
        {2053, ControlKind::Static, R(41, 3, 1, 17), "", 0},
        {32882, ControlKind::PushButton, R(44, 3, 17, 17), "L判 フチなし", 0},
        {32883, ControlKind::PushButton, R(63, 3, 17, 17), "L判 フチあり", 0},
        {32884, ControlKind::PushButton, R(82, 3, 17, 17), "はがき フチなし", 0},
        {32885, ControlKind::PushButton, R(101, 3, 17, 17), "はがき フチあり", 0},
        {32886, ControlKind::PushButton, R(120, 3, 17, 17), "100x150 フチなし", 0},
        {32887, ControlKind::PushButton, R(139, 3, 17, 17), "100x150 フチあり", 0},
        {32888, ControlKind::PushButton, R(158, 3, 17, 17), "4x6NP フチなし", 0},
        {32889, ControlKind::PushButton, R(177, 3, 17, 17), "4x6NP フチあり", 0},
    },
};

const std::array<const DialogTemplate*, 9> kTemplates{&kWizardSheet, &kAboutBox, &kLogo,
                                                      &kWaitPrintSetting, &kSetGrid, &kSetLine,
                                                      &kSetRollPaper, &kToolBox, &kChangeMode};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates)
    if (t->id == id) return t;
  return nullptr;
}
