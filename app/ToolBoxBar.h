#pragma once
// The tool box: five tool buttons, five order buttons, the list of the page's items, the
// position readout and three lines about the paper. It floats in its own frame, 278 pixels
// wide and at least 377 high; its frame's rectangle is stored whenever it moves or changes size.
// What the user does in the item list is told to the active view (WM_ITEMLIST_CHANGED).
#include <array>
#include <string>

#include <QPixmap>

#include "app/DialogBar.h"
#include "app/RadioButtonManager.h"

class CItemListBox;
class CPositionInfoArea;
class CBitmapButton;
class CZUFEditorDoc;

// The information text's three columns: labels, separators, values (lines end with "\n").
struct LayoutInfoTexts {
  std::string labels, separators, values;
};
// From the document (null: all empty) and the localization file.
LayoutInfoTexts BuildLayoutInfoTexts(CZUFEditorDoc* doc, int unit);

class CToolBoxBar : public CDialogBar {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 139;
  static constexpr int kWidth = 278;
  static constexpr int kMinHeight = 377;
  static constexpr int kItemListId = 1300;
  static constexpr int kPositionInfoId = 2120;
  static constexpr int kInfoAreaId = 2121;
  static constexpr COLORREF kInfoTextColor = 0x503214;
  static constexpr COLORREF kListText = 0x000000, kListBack = 0xDCC8C8;
  static constexpr COLORREF kListSelText = 0xFFFFFF, kListSelBack = 0x996633;

  CToolBoxBar();
  ~CToolBoxBar() override;

  // Makes the bar in its floating frame over mainWindow; the frame keeps the width 278 and a
  // height from 377 to the work area's.
  BOOL Create(QWidget* mainWindow);
  // Localizes the bar, sets the list's colours, makes the tool and order buttons, takes the
  // height and caption from the localization file and checks the photo-frame tool.
  void InitControls();
  // Checks the tool's button (3..7) and sets the active page's tool; another code changes
  // nothing.
  void SetTool(int toolCode);
  void InvalidatePositionInfo(BOOL erase);
  void UpdateLayoutInfo(BOOL erase);
  void LayoutControls();
  // The size a floating bar takes for a requested height: width 278, height within 377 and the
  // work area's height.
  SIZE CalcDynamicLayout(int length, BOOL vertical);
  LRESULT OnItemListChanged(WPARAM code, LPARAM lParam);

  CItemListBox* GetItemList() const { return m_pItemList; }
  CPositionInfoArea* GetPositionInfo() const { return m_pPositionInfo; }
  CRadioButtonManager& GetToolButtons() { return m_tools; }
  CBitmapButton* GetOrderButton(int index) const;
  const LayoutInfoTexts& GetInfoTexts() const { return m_info; }
  RECT GetInfoArea() const;

  // WM_SAVE_FLOAT_POS and WM_ITEMLIST_CHANGED.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  QWidget* CreateControlWidget(const ControlTemplate& t) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StoreFrameRect();

  CRadioButtonManager m_tools;
  CItemListBox* m_pItemList = nullptr;
  CPositionInfoArea* m_pPositionInfo = nullptr;
  std::array<CBitmapButton*, 5> m_order{};
  std::array<QPixmap, 15> m_toolPictures;
  LayoutInfoTexts m_info;
  RECT m_rcLabels{}, m_rcSeparators{}, m_rcValues{};
  int m_nFloatHeight = kMinHeight;
};
