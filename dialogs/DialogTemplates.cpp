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
        {1032, ControlKind::RadioButton, R(174, 131, 69, 10), "フチなし(&F)", 0},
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

// The layout information: author, title and comment of the layout; the picture at the left.
const DialogTemplate kHeaderInfo{
    134,
    260,
    100,
    "レイアウト情報",
    {
        {2130, ControlKind::Static, R(70, 10, 50, 10), "作成者(&A):", 0},
        {1450, ControlKind::Edit, R(122, 8, 130, 12), "", kGroup | kTabStop},
        {2131, ControlKind::Static, R(70, 28, 50, 10), "タイトル(&T):", 0},
        {1451, ControlKind::Edit, R(122, 26, 130, 12), "", kGroup | kTabStop},
        {2132, ControlKind::Static, R(70, 46, 50, 10), "コメント(&C):", 0},
        {1452, ControlKind::Edit, R(122, 44, 130, 12), "", kGroup | kTabStop},
        {IDOK, ControlKind::PushButton, R(146, 78, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(202, 78, 50, 14), "キャンセル", kTabStop},
    },
};

// The environment: start-up windows, the display unit, what new photo frames show, and the
// preview of that picture (static 1536 only marks where it is drawn).
const DialogTemplate kSetEnv{
    148,
    300,
    200,
    "環境設定",
    {
        {1140, ControlKind::CheckBox, R(70, 8, 220, 10), "起動時にロゴを表示する(&O)", kGroup | kTabStop},
        {1141, ControlKind::CheckBox, R(70, 22, 220, 10), "起動時にウィザードを表示する(&W)", kTabStop},
        {2140, ControlKind::GroupBox, R(70, 38, 220, 28), "単位", 0},
        {1070, ControlKind::RadioButton, R(78, 50, 60, 10), "ピクセル(&P)", kGroup | kTabStop},
        {1071, ControlKind::RadioButton, R(144, 50, 60, 10), "mm(&M)", 0},
        {1072, ControlKind::RadioButton, R(210, 50, 60, 10), "インチ(&I)", 0},
        {2141, ControlKind::GroupBox, R(70, 72, 94, 100), "写真枠の絵", 0},
        {1532, ControlKind::RadioButton, R(78, 84, 90, 10), "標準の絵(&D)", kGroup | kTabStop},
        {1533, ControlKind::RadioButton, R(78, 98, 90, 10), "指定した絵(&U)", 0},
        {1534, ControlKind::RadioButton, R(78, 112, 90, 10), "灰色(&G)", 0},
        {1535, ControlKind::RadioButton, R(78, 126, 90, 10), "なし(&N)", 0},
        {1200, ControlKind::PushButton, R(78, 148, 60, 14), "参照(&B)...", kGroup | kTabStop},
        {1536, ControlKind::Static, R(172, 76, 118, 92), "", kHidden},
        {IDOK, ControlKind::PushButton, R(186, 180, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(242, 180, 50, 14), "キャンセル", kTabStop},
    },
};

// The save-format chooser: the ways of saving in a list and the chosen one's description. In
// the question before closing a No button shows as well.
const DialogTemplate kSelectSave{
    509,
    280,
    130,
    "保存",
    {
        {2001, ControlKind::Static, R(70, 8, 200, 20), "保存の方法を選んでください。", 0},
        {2060, ControlKind::Static, R(70, 32, 60, 10), "保存の方法(&S):", 0},
        {1528, ControlKind::ComboBox, R(132, 30, 140, 80), "", kGroup | kTabStop},
        {1527, ControlKind::Edit, R(70, 48, 202, 50), "", kGroup | kTabStop},
        {IDYES, ControlKind::PushButton, R(110, 108, 50, 14), "はい(&Y)", kGroup | kTabStop | kDefault},
        {IDNO, ControlKind::PushButton, R(166, 108, 50, 14), "いいえ(&N)", kTabStop},
        {IDCANCEL, ControlKind::PushButton, R(222, 108, 50, 14), "キャンセル", kTabStop},
    },
};

// The packaged save: the target folder (drawn into static 1539) with its chooser, the name.
const DialogTemplate kSaveAsPackaged{
    510,
    280,
    130,
    "パッケージファイルとして保存",
    {
        {2001, ControlKind::Static, R(70, 8, 200, 10), "", 0},
        {2002, ControlKind::Static, R(70, 20, 200, 10), "", 0},
        {2003, ControlKind::Static, R(70, 32, 200, 10), "", 0},
        {2061, ControlKind::Static, R(70, 50, 40, 10), "保存先:", 0},
        {1539, ControlKind::Static, R(112, 50, 104, 10), "", kHidden},
        {1202, ControlKind::PushButton, R(220, 48, 52, 14), "参照(&B)...", kGroup | kTabStop},
        {2060, ControlKind::Static, R(70, 72, 40, 10), "名前(&N):", 0},
        {1529, ControlKind::Edit, R(112, 70, 60, 12), "", kGroup | kTabStop},
        {2062, ControlKind::Static, R(174, 72, 20, 10), "", 0},
        {IDOK, ControlKind::PushButton, R(166, 108, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(222, 108, 50, 14), "キャンセル", kTabStop},
    },
};

// Frame registration: the drive (card modes only) and the frame's name.
const DialogTemplate kRegist{
    140,
    280,
    130,
    "フレームの登録",
    {
        {2001, ControlKind::Static, R(70, 8, 200, 10), "", 0},
        {2002, ControlKind::Static, R(70, 20, 200, 10), "", 0},
        {2003, ControlKind::Static, R(70, 32, 200, 10), "", 0},
        {2061, ControlKind::Static, R(70, 52, 40, 10), "ドライブ(&D):", 0},
        {1342, ControlKind::ComboBox, R(112, 50, 60, 80), "", kGroup | kTabStop},
        {2060, ControlKind::Static, R(70, 72, 40, 10), "名前(&N):", 0},
        {1470, ControlKind::Edit, R(112, 70, 60, 12), "", kGroup | kTabStop},
        {2062, ControlKind::Static, R(174, 72, 20, 10), "", 0},
        {IDOK, ControlKind::PushButton, R(166, 108, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(222, 108, 50, 14), "キャンセル", kTabStop},
    },
};

// The progress box of long picture operations: a text line over a bar; no caption.
const DialogTemplate kProgress{
    138,
    231,
    40,
    "",
    {
        {1501, ControlKind::Static, R(4, 8, 220, 8), "", 0},
        {1500, ControlKind::Progress, R(8, 24, 216, 12), "", 0},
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
        {32850, ControlKind::PushButton, R(4, 4, 24, 24), "写真フレーム", kIcon},
        {32840, ControlKind::PushButton, R(30, 4, 24, 24), "背景画像", kIcon},
        {32830, ControlKind::PushButton, R(56, 4, 24, 24), "文字列", kIcon},
        {32810, ControlKind::PushButton, R(82, 4, 24, 24), "線", kIcon},
        {32857, ControlKind::PushButton, R(108, 4, 24, 24), "選択", kIcon},
        {2053, ControlKind::Static, R(4, 30, 140, 1), "", 0},
        {32781, ControlKind::PushButton, R(4, 33, 16, 16), "削除", kIcon},
        {32782, ControlKind::PushButton, R(22, 33, 16, 16), "最前面へ", kIcon},
        {32783, ControlKind::PushButton, R(40, 33, 16, 16), "前面へ", kIcon},
        {32784, ControlKind::PushButton, R(58, 33, 16, 16), "背面へ", kIcon},
        {32785, ControlKind::PushButton, R(76, 33, 16, 16), "最背面へ", kIcon},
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
        {32880, ControlKind::PushButton, R(3, 3, 17, 17), "用紙全体", kIcon},
        {32881, ControlKind::PushButton, R(22, 3, 17, 17), "共通範囲", kIcon},
        {2053, ControlKind::Static, R(41, 3, 1, 17), "", 0},
        {32882, ControlKind::PushButton, R(44, 3, 17, 17), "L判 フチなし", kIcon},
        {32883, ControlKind::PushButton, R(63, 3, 17, 17), "L判 フチあり", kIcon},
        {32884, ControlKind::PushButton, R(82, 3, 17, 17), "はがき フチなし", kIcon},
        {32885, ControlKind::PushButton, R(101, 3, 17, 17), "はがき フチあり", kIcon},
        {32886, ControlKind::PushButton, R(120, 3, 17, 17), "100x150 フチなし", kIcon},
        {32887, ControlKind::PushButton, R(139, 3, 17, 17), "100x150 フチあり", kIcon},
        {32888, ControlKind::PushButton, R(158, 3, 17, 17), "4x6NP フチなし", kIcon},
        {32889, ControlKind::PushButton, R(177, 3, 17, 17), "4x6NP フチあり", kIcon},
    },
};

// The existing-layout page: the three sources, the drive list of the memory cards, the list of
// frame files, the hint and Browse.
const DialogTemplate kSelectExistsLayout{
    133,
    331,
    156,
    "",
    {
        {1091, ControlKind::RadioButton, R(86, 36, 150, 10), "最近使ったフレーム(&R)", kGroup | kTabStop},
        {1090, ControlKind::RadioButton, R(86, 48, 150, 10), "登録されたフレーム(&F)", 0},
        {1092, ControlKind::RadioButton, R(86, 60, 130, 10), "メモリーカードのフレーム(&M)", 0},
        {1525, ControlKind::ComboBox, R(220, 59, 90, 60), "", kGroup | kTabStop},
        {1301, ControlKind::ListBox, R(86, 74, 236, 66), "", kGroup | kTabStop},
        {2080, ControlKind::Static, R(86, 144, 170, 10), "一覧にないフレームは［参照］から開きます。", 0},
        {1200, ControlKind::PushButton, R(266, 142, 56, 14), "参照(&O)...", kGroup | kTabStop},
    },
};

// The transparency editor: the shape tools, the brushes and the mode button in the top row, the
// two sliders with their captions and ends, the checkerboard, zoom and undo buttons below them,
// separator lines, the picture area and OK and Cancel. The fifteen tools are one radio group.
const DialogTemplate kPictureTransparency{
    137,
    358,
    316,
    "透過部分の設定",
    {
        {1000, ControlKind::RadioButton, R(4, 4, 16, 16), "四角形", kGroup | kTabStop | kPushLike | kIcon},
        {1001, ControlKind::RadioButton, R(24, 4, 16, 16), "楕円", kPushLike | kIcon},
        {1002, ControlKind::RadioButton, R(44, 4, 16, 16), "多角形", kPushLike | kIcon},
        {1003, ControlKind::RadioButton, R(64, 4, 16, 16), "四分円", kPushLike | kIcon},
        {1004, ControlKind::RadioButton, R(84, 4, 16, 16), "星", kPushLike | kIcon},
        {1005, ControlKind::RadioButton, R(104, 4, 16, 16), "スペード", kPushLike | kIcon},
        {1006, ControlKind::RadioButton, R(124, 4, 16, 16), "ハート", kPushLike | kIcon},
        {1007, ControlKind::RadioButton, R(144, 4, 16, 16), "ダイヤ", kPushLike | kIcon},
        {1008, ControlKind::RadioButton, R(164, 4, 16, 16), "クラブ", kPushLike | kIcon},
        {1009, ControlKind::RadioButton, R(208, 4, 16, 16), "ブラシ 1", kPushLike | kIcon},
        {1010, ControlKind::RadioButton, R(228, 4, 16, 16), "ブラシ 4", kPushLike | kIcon},
        {1011, ControlKind::RadioButton, R(248, 4, 16, 16), "ブラシ 8", kPushLike | kIcon},
        {1012, ControlKind::RadioButton, R(268, 4, 16, 16), "ブラシ 16", kPushLike | kIcon},
        {1013, ControlKind::RadioButton, R(234, 37, 16, 16), "拡大", kPushLike | kIcon},
        {1014, ControlKind::RadioButton, R(254, 37, 16, 16), "縮小", kPushLike | kIcon},
        {1103, ControlKind::CheckBox, R(294, 4, 16, 16), "透過の設定と解除", kGroup | kTabStop | kPushLike | kIcon},
        {1100, ControlKind::CheckBox, R(208, 37, 16, 16), "市松模様の背景", kGroup | kTabStop | kPushLike | kIcon},
        {1201, ControlKind::PushButton, R(278, 37, 16, 16), "元に戻す", kGroup | kTabStop | kIcon},
        {1400, ControlKind::Slider, R(4, 48, 92, 12), "", kGroup | kTabStop},
        {1401, ControlKind::Slider, R(104, 48, 92, 12), "", kGroup | kTabStop},
        {2050, ControlKind::Static, R(188, 8, 8, 8), "", kIcon},
        {2051, ControlKind::Static, R(4, 28, 60, 8), "ボカシ度", 0},
        {1517, ControlKind::Static, R(7, 40, 10, 8), "0", 0},
        {1518, ControlKind::Static, R(71, 40, 25, 8), "100%", 0},
        {2052, ControlKind::Static, R(108, 28, 80, 8), "透過度", 0},
        {1519, ControlKind::Static, R(106, 40, 10, 8), "0", 0},
        {1520, ControlKind::Static, R(170, 40, 25, 8), "100%", 0},
        {2053, ControlKind::Static, R(200, 4, 1, 16), "", 0},
        {2054, ControlKind::Static, R(290, 4, 1, 16), "", 0},
        {2055, ControlKind::Static, R(4, 24, 350, 1), "", 0},
        {2056, ControlKind::Static, R(100, 28, 1, 36), "", 0},
        {2057, ControlKind::Static, R(202, 28, 1, 36), "", 0},
        {2058, ControlKind::Static, R(230, 37, 1, 16), "", 0},
        {2059, ControlKind::Static, R(274, 37, 1, 16), "", 0},
        {2100, ControlKind::Static, R(4, 70, 348, 226), "Draw Area", kGroup | kHidden},
        {IDOK, ControlKind::PushButton, R(244, 300, 50, 14), "OK", kGroup | kTabStop | kDefault},
        {IDCANCEL, ControlKind::PushButton, R(300, 300, 50, 14), "キャンセル", kTabStop},
    },
};

const std::array<const DialogTemplate*, 20> kTemplates{
    &kWizardSheet,      &kSelectStart, &kPaperSetting, &kDSCPaperSetting, &kAboutBox,
    &kLogo,             &kWaitPrintSetting, &kSetGrid, &kSetLine,         &kSetRollPaper,
    &kHeaderInfo,       &kSetEnv,      &kSelectSave,   &kSaveAsPackaged,  &kRegist,
    &kProgress,         &kToolBox,     &kChangeMode,   &kSelectExistsLayout,
    &kPictureTransparency};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates)
    if (t->id == id) return t;
  return nullptr;
}
