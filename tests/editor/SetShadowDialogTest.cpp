// The shadow dialog: where an offset puts the sample's shadow, and drags of the sample through
// the tracker's loop, held on the 2-pixel grid within 20 pixels of the centre.
#include "dialogs/SetShadowDialog.h"

#include "platform/Geometry.h"
#include "tests/editor/PropertyDialogFixture.h"

namespace {

class SetShadowDialogTest : public PropertyDialogTest {};

// The sample is 120 by 40, so both sums are even and the halves lose nothing; the difference of
// two centres is the exact way the sample has moved.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST_F(SetShadowDialogTest, AnOffsetIsShownInWholeStepsOfTwoPixels) {
  // One step is 2 pixels on screen and 5 dots in the offset, and the part below a whole step is
  // dropped toward zero: 7 / 5 gives 1 step, so 2 pixels, and -7 gives -2, not the -4 that
  // rounding down would give. 50 dots are 10 steps, the 20-pixel limit.
  const struct {
    const char* why;
    int offset;
    int pixels;
  } cases[] = {
      {"7 dots are one step", 7, 2},
      {"4 dots are no step yet", 4, 0},
      {"-7 dots are one step back", -7, -2},
      {"12 dots are two steps", 12, 4},
      {"50 dots are the last step", 50, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CSetShadowDialog d;
    d.m_nOffsetX = c.offset;
    // The vertical offset is the negated one, so each row checks both signs and would show swapped
    // axes.
    d.m_nOffsetY = -c.offset;
    Open(d);
    const POINT at = Centre(d.m_tracker.m_rect);
    EXPECT_EQ(at.x - d.m_ptCentre.x, c.pixels);
    EXPECT_EQ(at.y - d.m_ptCentre.y, -c.pixels);
    EXPECT_EQ(RectWidth(d.m_tracker.m_rect), 120);  // the sample picture's size
    EXPECT_EQ(RectHeight(d.m_tracker.m_rect), 40);
  }
}

TEST_F(SetShadowDialogTest, TheSampleIsCentredInItsGroupAndTheTrackerDrawsItsOwnFrame) {
  CSetShadowDialog d;
  Open(d);
  const QRect group = d.GetDlgItemWidget(CSetShadowDialog::kPreviewGroupId)->geometry();
  EXPECT_EQ(RectWidth(d.m_rcPreview), 120 + 80);
  EXPECT_EQ(RectHeight(d.m_rcPreview), 40 + 80);
  // QRect::center() counts the right edge as the last pixel inside and rounds, so the two ways of
  // taking a centre may differ by one.
  EXPECT_LE(std::abs(d.m_ptCentre.x - group.center().x()), 1);
  EXPECT_LE(std::abs(d.m_ptCentre.y - group.center().y()), 1);
  EXPECT_EQ(d.m_tracker.GetForceRedraw(), TRUE);
  EXPECT_EQ(d.SendMessage(WM_TRACKER_DRAW, 0, 0), 1);
}

TEST_F(SetShadowDialogTest, DragsStayOnTheGridAndWithinTwentyPixels) {
  // The offsets follow from the pixels kept after snapping, not from the mouse's way: 7 becomes 6
  // pixels, 3 steps of 5 dots, so 15; -5 becomes -4, so -10.
  const struct {
    const char* why;
    POINT by;  // the mouse's way from the press
    POINT pixels;
    int offsetX;
    int offsetY;
  } cases[] = {
      {"far right stops 20 pixels out", {400, 0}, {20, 0}, 50, 0},
      {"far up-left stops at both limits", {-300, -300}, {-20, -20}, -50, -50},
      {"an odd distance goes down to the step below", {7, -5}, {6, -4}, 15, -10},
      {"one pixel is no step", {1, 1}, {0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CSetShadowDialog d;
    Open(d);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const POINT press = Centre(d.m_tracker.m_rect);
    const QPoint from(press.x, press.y);
    const QPoint to(press.x + c.by.x, press.y + c.by.y);
    // The press enters the tracker's own loop and returns only when the drag is over, so the moves
    // and the release must be queued before it. The captured locals are still alive then.
    QTimer::singleShot(0, &d, [&] {
      QTest::mouseMove(&d, (from + to) / 2);
      QTest::mouseMove(&d, to);
      QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, to);
    });
    QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, from);
    const POINT at = Centre(d.m_tracker.m_rect);
    EXPECT_EQ(at.x - d.m_ptCentre.x, c.pixels.x);
    EXPECT_EQ(at.y - d.m_ptCentre.y, c.pixels.y);
    EXPECT_EQ(d.m_nOffsetX, c.offsetX);
    EXPECT_EQ(d.m_nOffsetY, c.offsetY);
  }
}

TEST_F(SetShadowDialogTest, OkKeepsTheDraggedOffsetAndTheChosenColour) {
  const COLORREF grey = 0x808080;
  // The fake gets the address of a local, so grey has to outlive the modal run.
  modal_.colourAnswer = &grey;
  CSetShadowDialog d;
  d.m_crShadow = 0x112233;
  const int result = RunModal(
      d,
      [&] {
        const POINT press = Centre(d.m_tracker.m_rect);
        const QPoint from(press.x, press.y);
        // Queued ahead of the press for the same reason as in the drag test; 500 pixels are far
        // past the limit, so the offset ends at 50.
        QTimer::singleShot(0, &d, [&d, from] {
          QTest::mouseMove(&d, from + QPoint(500, 0));
          QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, from + QPoint(500, 0));
        });
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, from);
        // Reached only after the drag has ended, because the press above blocks until the release.
        Click(d, CSetShadowDialog::kColourId);
        Click(d, IDOK);
      },
      [&] { return d.DoModal(); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(d.m_nOffsetX, 50);
  EXPECT_EQ(d.m_nOffsetY, 0);
  // The picker was opened once and started from the dialog's current colour.
  EXPECT_EQ(modal_.colourRequests, (std::vector<COLORREF>{0x112233}));
  EXPECT_EQ(d.m_crShadow, grey);
}

}  // namespace
