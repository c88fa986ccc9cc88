/*
 * Registers clipboard format names and looks them up again by id, checking that one name keeps one
 * id and the spelling it was first given.
 */
#include <gtest/gtest.h>

#include "platform/ClipboardFormat.h"

namespace {

TEST(ClipboardFormatTest, OneIdPerNameWithoutRegardToCase) {
  const UINT layout = RegisterClipboardFormat("TRVX_LayoutManager");
  EXPECT_GE(layout, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("trvx_layoutmanager"), layout);
  const UINT other = RegisterClipboardFormat("Some Other Format");
  EXPECT_NE(other, layout);
  EXPECT_GE(other, 0xC000u);
  EXPECT_EQ(GetClipboardFormatName(layout), "TRVX_LayoutManager");
  EXPECT_EQ(GetClipboardFormatName(other), "Some Other Format");
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(GetClipboardFormatName(0), "");
  // One below the first registered id; 0xFFFF is inside the range but was not handed out.
  EXPECT_EQ(GetClipboardFormatName(0xBFFF), "");
  EXPECT_EQ(GetClipboardFormatName(0xFFFF), "");
}

}  // namespace
