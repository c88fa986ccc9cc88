// Making a page with the tool box and the mouse: items placed by dragging, their cursors, their
// property dialogs, undo and redo, copy and paste.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QWindow>
#include <string>
#include <vector>

#include "app/EditorCommandIds.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutCursors.h"
#include "dialogs/StringItemFontDialog.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "tests/flows/FlowFixture.h"
#include "tests/flows/ShownCursor.h"

namespace {

class Editing : public FlowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Launch(false, false));
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
  }
  void TearDown() override {
    Doc()->SetModifiedFlag(FALSE);  // no save question on the way out
    EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
  }
  // Places an item with the tool's button and a drag over the page between two fractions.
  void Place(UINT tool, QPointF from, QPointF to) {
    ClickToolButton(tool);
    EXPECT_EQ(ToolButton(tool)->GetCheck(), TRUE);
    Drag(PagePoint(from.x(), from.y()), PagePoint(to.x(), to.y()));
  }
  template <typename Item>
  int CountOf() {
    int n = 0;
    for (const auto& item : Layout()->m_itemList) n += dynamic_cast<Item*>(item.get()) ? 1 : 0;
    return n;
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(Frame(), key, modifiers); }
};

TEST_F(Editing, ToolsAndTheMouseMakeItemsWhoseCursorsShow) {
  const int before = ItemCount();
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  ASSERT_EQ(ItemCount(), before + 1) << "the photo frame tool made nothing";
  EXPECT_EQ(CountOf<CInsertImageFrameItem>(), 1);
  Place(kCmdToolLine, {0.2, 0.7}, {0.7, 0.7});
  ASSERT_EQ(ItemCount(), before + 2) << "the line tool made nothing";
  EXPECT_EQ(CountOf<CLineItem>(), 1);

  ClickToolButton(kCmdToolSelect);
  CLayoutItem* frame = nullptr;
  for (const auto& item : Layout()->m_itemList)
    if (dynamic_cast<CInsertImageFrameItem*>(item.get())) frame = item.get();
  ASSERT_NE(frame, nullptr);
  // The frame selected by a click on it shows its handles.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PagePoint(0.35, 0.32));
  ASSERT_TRUE(frame->IsSelected());
  using flows::Figure;
  struct Spot {
    std::string where;
    QPoint at;
    int cursor;
    Figure figure;  // kOther: a tool's cursor, told by its id alone
  };
  std::vector<Spot> spots = {
      {"the photo frame's body", PagePoint(0.35, 0.32), 309, Figure::kFourWay},
      {"the line", PagePoint(0.45, 0.7), 309, Figure::kFourWay},
      {"the empty page", PagePoint(0.85, 0.9), 308, Figure::kOther},
  };
  // Handles 0 to 7: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
  const struct {
    int cursor;
    Figure figure;
  } handles[] = {{312, Figure::kDownRight}, {310, Figure::kUpDown}, {313, Figure::kUpRight},
                 {311, Figure::kLeftRight}, {311, Figure::kLeftRight}, {313, Figure::kUpRight},
                 {310, Figure::kUpDown},    {312, Figure::kDownRight}};
  for (int i = 0; i < 8; ++i)
    spots.push_back({"the photo frame's handle " + std::to_string(i),
                     ViewportPointOf(frame->GetHandlePoint(i, TRUE)), handles[i].cursor, handles[i].figure});
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.where);
    const QCursor shown = CursorAt(spot.at);
    EXPECT_EQ(flows::ShownCursorId(shown), spot.cursor);
    if (spot.figure != Figure::kOther) {
      EXPECT_STREQ(flows::FigureName(flows::FigureOf(shown)), flows::FigureName(spot.figure));
    }
  }
  // Off the page, in the view's grey around it, and back.
  EXPECT_NE(View()->viewport()->cursor().shape(), Qt::BlankCursor);
  QTest::mouseMove(View()->viewport(), QPoint(2, 2));
  EXPECT_NE(View()->viewport()->cursor().shape(), Qt::BlankCursor);
  const struct {
    UINT tool;
    int cursor;
  } tools[] = {{kCmdToolFrame, 306}, {kCmdToolLine, 304}, {kCmdToolString, 305}, {kCmdToolBackground, 307}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.tool);
    ClickToolButton(t.tool);
    EXPECT_EQ(flows::ShownCursorId(CursorAt(PagePoint(0.8, 0.1))), t.cursor);
  }
}

TEST_F(Editing, AStringIsTypedIntoTheDialogItsToolOpens) {
  std::string shown;
  WhenModal([&shown](QWidget* dialog) {
    shown = dialog->metaObject()->className();
    auto* fontDialog = dynamic_cast<CStringItemFontDialog*>(dialog);
    QWidget* text = fontDialog ? fontDialog->GetDlgItemWidget(CStringItemFontDialog::kTextId) : nullptr;
    if (text) {
      QTest::mouseClick(text, Qt::LeftButton);
      QTest::keyClicks(text, "Summer 2026");
      ClickDialogButton(dialog, IDOK);
    }
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();  // never hang the run
  });
  Place(kCmdToolString, {0.3, 0.5}, {0.6, 0.6});
  EXPECT_EQ(shown, "CStringItemFontDialog");
  ASSERT_EQ(CountOf<CStringItem>(), 1) << "the string tool made nothing";
  for (const auto& item : Layout()->m_itemList)
    if (auto* string = dynamic_cast<CStringItem*>(item.get())) {
      EXPECT_EQ(string->GetText(), "Summer 2026");
    }
}

TEST_F(Editing, EachItemsPropertyDialogOpensAndItsAnswerTakesEffect) {
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  Place(kCmdToolLine, {0.2, 0.7}, {0.7, 0.7});
  ASSERT_EQ(ItemCount(), 2);
  ClickToolButton(kCmdToolSelect);

  // An empty photo frame asks for its picture; there is none to pick here.
  std::string shown;
  WhenModal([&shown](QWidget* dialog) {
    shown = dialog->metaObject()->className();
    ClickDialogButton(dialog, IDCANCEL);
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();  // never hang the run
  });
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, PagePoint(0.35, 0.32));
  EXPECT_EQ(shown, "CSelectImageDialog");

  // A line asks for its colour; the colour chosen is the line's.
  shown.clear();
  WhenModal([&shown](QWidget* dialog) {
    shown = dialog->metaObject()->className();
    auto* colours = qobject_cast<QColorDialog*>(dialog);
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (colours && box) {
      colours->setCurrentColor(QColor(200, 30, 10));
      QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
  });
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, PagePoint(0.45, 0.7));
  EXPECT_EQ(shown, "QColorDialog");
  CLineItem* line = nullptr;
  for (const auto& item : Layout()->m_itemList)
    if (auto* l = dynamic_cast<CLineItem*>(item.get())) line = l;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetColor(), RGB(200, 30, 10));
  EXPECT_EQ(ItemCount(), 2);
}

TEST_F(Editing, UndoRedoCopyAndPasteFromTheKeyboard) {
  Place(kCmdToolFrame, {0.2, 0.2}, {0.5, 0.45});
  ASSERT_EQ(ItemCount(), 1);
  Keys(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ItemCount(), 0) << "Undo left the frame";
  Keys(Qt::Key_Z, Qt::ControlModifier);  // a second Undo redoes
  ASSERT_EQ(ItemCount(), 1) << "Redo did not bring the frame back";

  ClickToolButton(kCmdToolSelect);
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, PagePoint(0.35, 0.32));
  ASSERT_TRUE(Layout()->m_itemList.front()->IsSelected());
  Keys(Qt::Key_C, Qt::ControlModifier);
  Keys(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ItemCount(), 2) << "Paste added nothing";
  // The Edit menu says the same as the keys did.
  QAction* paste = PeekMenuEntry(kCmdPaste);
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(paste->isEnabled());
  ChooseMenuCommand(kCmdPaste);
  EXPECT_EQ(ItemCount(), 3) << "Edit > Paste added nothing";
}

// Ctrl+Down while the line tool's drag is held: the zoom waits for the release, so the line
// runs between the page points pressed and released, and the zoom out works again after.
TEST_F(Editing, AZoomKeyDuringALineDragWaitsAndTheLineKeepsItsEnds) {
  ClickToolButton(kCmdToolLine);
  const float zoom = Layout()->GetZoom();
  // The page dot under a point of the page given as fractions of the extent.
  const auto dot = [this](double fx, double fy) {
    const SIZE e = Layout()->GetPageExtent();
    const POINT o = Layout()->GetPrintableOrigin(FALSE);
    return POINT{static_cast<LONG>(e.cx * fx) - o.x, static_cast<LONG>(e.cy * fy) - o.y};
  };
  QWidget* port = View()->viewport();
  const QPoint from = PagePoint(0.2, 0.5), middle = PagePoint(0.4, 0.5), to = PagePoint(0.6, 0.5);
  QTest::mouseMove(port, from);
  QTest::mousePress(port, Qt::LeftButton, {}, from);
  QTest::mouseMove(port, middle);
  QAction* zoomOut = PeekMenuEntry(kCmdZoomOut);
  ASSERT_NE(zoomOut, nullptr);
  EXPECT_FALSE(zoomOut->isEnabled()) << "View > Zoom Out is offered during the drag";
  Keys(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Layout()->GetZoom(), zoom) << "the zoom changed under the held button";
  QTest::mouseMove(port, to);
  QTest::mouseRelease(port, Qt::LeftButton, {}, to);

  ASSERT_EQ(CountOf<CLineItem>(), 1) << "the line tool made nothing";
  const RECT line = Layout()->m_itemList.front()->GetRect(FALSE);
  // A pixel of the view is 1 / zoom dots; the ends lie within two of them.
  const LONG slack = static_cast<LONG>(2.0f / zoom) + 1;
  const POINT start = dot(0.2, 0.5), end = dot(0.6, 0.5);
  EXPECT_NEAR(line.left, start.x, slack);
  EXPECT_NEAR(line.right, end.x, slack);
  EXPECT_NEAR(line.top, start.y, slack);
  EXPECT_EQ(line.top, line.bottom);
  const RECT printable = Layout()->GetPrintableRect();
  EXPECT_GE(line.left, printable.left);
  EXPECT_LE(line.right, printable.right);

  Keys(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_LT(Layout()->GetZoom(), zoom) << "Ctrl+Down did nothing once the button was up";
}

}  // namespace
