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

// The wizard's start page: three ways in, each with its icon static, and the show-at-start check
// box.
const DialogTemplate kSelectStart{
    131,
    331,
    156,
    "",
    {
        {1020, ControlKind::RadioButton, R(120, 42, 193, 12), "新しいフォト用フレームを作る(&S)",
         kGroup | kTabStop},
        {1022, ControlKind::RadioButton, R(120, 72, 193, 12), "新しいカメラ用フレームセットを作る(&C)", 0},
        {1021, ControlKind::RadioButton, R(120, 102, 193, 12), "既存のフレームを開く(&O)", 0},
        {1101, ControlKind::CheckBox, R(93, 138, 226, 11), "次回起動時にこのウィザードを表示する(&W)",
         kGroup | kTabStop},
        {2022, ControlKind::Static, R(93, 40, 21, 16), "", kIcon | kHidden},
        {2024, ControlKind::Static, R(93, 70, 21, 16), "", kIcon | kHidden},
        {2023, ControlKind::Static, R(93, 100, 21, 16), "", kIcon | kHidden},
    },
};

// The single-paper page: the paper list, the orientation with its two icon statics, the four
// margin kinds with their pictures, and the auto cutter.
const DialogTemplate kPaperSetting{
    132,
    331,
    156,
    "",
    {
        {2032, ControlKind::Static, R(86, 35, 56, 10), "用紙サイズ(&P):", 0},
        {1340, ControlKind::ComboBox, R(142, 33, 146, 12), "", kGroup | kTabStop},
        {1034, ControlKind::RadioButton, R(120, 62, 37, 10), "縦(&T)", kGroup | kTabStop},
        {1035, ControlKind::RadioButton, R(120, 102, 37, 10), "横(&Y)", 0},
        {1030, ControlKind::RadioButton, R(174, 88, 69, 10), "標準(&N)", kGroup | kTabStop},
        {1031, ControlKind::RadioButton, R(249, 88, 69, 10), "最大(&M)", 0},
        {1032, ControlKind::RadioButton, R(174, 131, 69, 10), "フチなし(&B)", 0},
        {1033, ControlKind::RadioButton, R(249, 131, 69, 10), "ロール紙(&R)", 0},
        {1102, ControlKind::CheckBox, R(249, 142, 73, 10), "オートカッター(&A)", kGroup | kTabStop},
        {2010, ControlKind::Static, R(94, 60, 21, 16), "", kIcon | kHidden},
        {2011, ControlKind::Static, R(94, 100, 21, 16), "", kIcon | kHidden},
        {2012, ControlKind::Static, R(188, 57, 40, 30), "", kIcon | kHidden},
        {2013, ControlKind::Static, R(263, 57, 40, 30), "", kIcon | kHidden},
        {2014, ControlKind::Static, R(188, 100, 40, 30), "", kIcon | kHidden},
        {2015, ControlKind::Static, R(272, 107, 21, 16), "", kIcon | kHidden},
        {2030, ControlKind::GroupBox, R(86, 49, 73, 105), "用紙の向き", 0},
        {2031, ControlKind::GroupBox, R(166, 49, 160, 105), "印刷範囲", 0},
    },
};

// The camera-paper page: the orientation alone.
const DialogTemplate kDSCPaperSetting{
    505,
    331,
    156,
    "",
    {
        {1034, ControlKind::RadioButton, R(126, 65, 80, 10), "縦(&T)", kGroup | kTabStop},
        {1035, ControlKind::RadioButton, R(126, 98, 80, 10), "横(&Y)", 0},
        {2010, ControlKind::Static, R(100, 62, 21, 16), "", kIcon | kHidden},
        {2011, ControlKind::Static, R(100, 95, 21, 16), "", kIcon | kHidden},
        {2030, ControlKind::GroupBox, R(86, 49, 133, 75), "用紙の向き", 0},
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

const std::array<const DialogTemplate*, 10> kTemplates{
    &kWizardSheet,      &kSelectStart, &kPaperSetting, &kDSCPaperSetting, &kAboutBox, &kLogo,
    &kWaitPrintSetting, &kSetGrid,     &kSetLine,      &kSetRollPaper};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates)
    if (t->id == id) return t;
  return nullptr;
}
