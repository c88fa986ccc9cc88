/*
 * Compares two layout items and names the first field that differs in the assertion message.
 * SameFields checks what the items share, then finds the kind of the first item by dynamic_cast,
 * requires the second to be of that kind too, and compares the fields of that kind. For pictures
 * it goes beyond the fields: preview pixels and the bytes of the working files must agree, while
 * the working files themselves must be separate. The checks return early, so later ones may rely
 * on earlier ones having passed.
 */
#pragma once
// Field-by-field comparison of two items of the same kind, over every field an item's archive
// record carries (a photo frame's links, display flags and font do not travel).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace itemfields {

// An empty path gives empty contents without touching the disk, so two items that both lack a
// working file compare equal.
inline std::string FileBytesOf(const std::string& path) {
  return path.empty() ? std::string() : zuftest::ReadNativeFile(fs::ToNativePath(path));
}

// Returns from the enclosing function on a difference, so it fits only functions returning
// AssertionResult. It expands to a bare if: an else written after it would bind to that hidden if,
// also where the macro itself follows an if.
#define ITEMFIELDS_SAME(a, b, what)                                                   \
  if (!((a) == (b))) return ::testing::AssertionFailure() << what << " differs"

inline ::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom
             ? ::testing::AssertionSuccess()
             : ::testing::AssertionFailure();
}

// ignoreNumbers: frame and line numbers, which a paste gives anew.
inline ::testing::AssertionResult SameFields(const CLayoutItem& a, const CLayoutItem& b,
                                             bool ignoreNumbers = false) {
  if (!SameRect(a.GetRect(FALSE), b.GetRect(FALSE))) return ::testing::AssertionFailure() << "rectangle differs";
  ITEMFIELDS_SAME(a.GetName(), b.GetName(), "name");
  ITEMFIELDS_SAME(a.IsSelected(), b.IsSelected(), "selected flag");
  ITEMFIELDS_SAME(a.IsVisible(), b.IsVisible(), "visible flag");
  // The kind is decided by a alone; b is then cast to the same kind, and a null result is reported
  // as a different kind.
  if (const auto* la = dynamic_cast<const CLineItem*>(&a)) {
    const auto* lb = dynamic_cast<const CLineItem*>(&b);
    if (!lb) return ::testing::AssertionFailure() << "kind differs";
    ITEMFIELDS_SAME(la->GetColor(), lb->GetColor(), "line colour");
    ITEMFIELDS_SAME(la->GetWidth(FALSE), lb->GetWidth(FALSE), "line width");
    if (!ignoreNumbers) ITEMFIELDS_SAME(la->GetNumber(), lb->GetNumber(), "line number");
    return ::testing::AssertionSuccess();
  }
  if (const auto* sa = dynamic_cast<const CStringItem*>(&a)) {
    const auto* sb = dynamic_cast<const CStringItem*>(&b);
    if (!sb) return ::testing::AssertionFailure() << "kind differs";
    ITEMFIELDS_SAME(sa->GetText(), sb->GetText(), "text");
    // The fonts are compared member by member, not as raw memory, because bytes after the end of
    // the face name may differ without meaning anything.
    LOGFONT fa, fb;
    sa->GetLogFont(&fa);
    sb->GetLogFont(&fb);
    ITEMFIELDS_SAME(fa.lfHeight, fb.lfHeight, "font height");
    ITEMFIELDS_SAME(fa.lfWidth, fb.lfWidth, "font width");
    ITEMFIELDS_SAME(fa.lfEscapement, fb.lfEscapement, "font escapement");
    ITEMFIELDS_SAME(fa.lfOrientation, fb.lfOrientation, "font orientation");
    ITEMFIELDS_SAME(fa.lfWeight, fb.lfWeight, "font weight");
    ITEMFIELDS_SAME(fa.lfItalic, fb.lfItalic, "italic");
    ITEMFIELDS_SAME(fa.lfUnderline, fb.lfUnderline, "underline");
    ITEMFIELDS_SAME(fa.lfStrikeOut, fb.lfStrikeOut, "strike-out");
    ITEMFIELDS_SAME(fa.lfCharSet, fb.lfCharSet, "character set");
    ITEMFIELDS_SAME(fa.lfOutPrecision, fb.lfOutPrecision, "out precision");
    ITEMFIELDS_SAME(fa.lfClipPrecision, fb.lfClipPrecision, "clip precision");
    ITEMFIELDS_SAME(fa.lfQuality, fb.lfQuality, "quality");
    ITEMFIELDS_SAME(fa.lfPitchAndFamily, fb.lfPitchAndFamily, "pitch and family");
    // Made into strings so the text is compared up to its terminator, not the addresses of the two
    // arrays.
    ITEMFIELDS_SAME(std::string(fa.lfFaceName), std::string(fb.lfFaceName), "face");
    ITEMFIELDS_SAME(sa->GetTextColor(), sb->GetTextColor(), "text colour");
    ITEMFIELDS_SAME(sa->GetShadowOffset().x, sb->GetShadowOffset().x, "shadow x");
    ITEMFIELDS_SAME(sa->GetShadowOffset().y, sb->GetShadowOffset().y, "shadow y");
    ITEMFIELDS_SAME(sa->GetShadowColor(), sb->GetShadowColor(), "shadow colour");
    ITEMFIELDS_SAME(sa->HasShadow(), sb->HasShadow(), "shadow flag");
    ITEMFIELDS_SAME(sa->GetBackColor(), sb->GetBackColor(), "background colour");
    ITEMFIELDS_SAME(sa->HasBackground(), sb->HasBackground(), "background flag");
    ITEMFIELDS_SAME(sa->IsVerticalWriting(), sb->IsVerticalWriting(), "vertical flag");
    ITEMFIELDS_SAME(sa->GetDirection(), sb->GetDirection(), "direction");
    return ::testing::AssertionSuccess();
  }
  const auto* pa = dynamic_cast<const CImageFrameItem*>(&a);
  const auto* pb = dynamic_cast<const CImageFrameItem*>(&b);
  // Whatever is neither line nor text must be a picture frame on both sides to go on from here.
  if (!pa || !pb) return ::testing::AssertionFailure() << "not a kind the clipboard carries";
  if (!SameRect(pa->GetUsedRange(), pb->GetUsedRange())) return ::testing::AssertionFailure() << "used range differs";
  ITEMFIELDS_SAME(pa->GetRotation(), pb->GetRotation(), "rotation");
  ITEMFIELDS_SAME(pa->GetPlacement(), pb->GetPlacement(), "placement");
  ITEMFIELDS_SAME(pa->GetPictureCode(), pb->GetPictureCode(), "picture code");
  ITEMFIELDS_SAME(pa->GetImagePath(), pb->GetImagePath(), "image path");
  ITEMFIELDS_SAME(pa->GetImageSize().cx, pb->GetImageSize().cx, "picture width");
  ITEMFIELDS_SAME(pa->GetImageSize().cy, pb->GetImageSize().cy, "picture height");
  ITEMFIELDS_SAME(pa->GetPreviewScale(), pb->GetPreviewScale(), "preview scale");
  // GetImage is not callable on a const item, hence the cast; the images are just read here.
  CImage* ia = const_cast<CImageFrameItem*>(pa)->GetImage();
  CImage* ib = const_cast<CImageFrameItem*>(pb)->GetImage();
  ITEMFIELDS_SAME(ia->GetWidth(), ib->GetWidth(), "preview width");
  ITEMFIELDS_SAME(ia->GetHeight(), ib->GetHeight(), "preview height");
  // The byte count, row length times height, comes from ia alone, so the width and height checks
  // must stay ahead of this comparison. It runs over whole rows, padding included.
  if (ia->IsValid() && ib->IsValid() &&
      std::memcmp(ia->GetBits(), ib->GetBits(), static_cast<std::size_t>(ia->GetWidthBytes()) * ia->GetHeight()) != 0)
    return ::testing::AssertionFailure() << "preview pixels differ";
  // Frames that hold a picture file must have working files at different paths with equal bytes.
  // Comparing such an item with itself therefore fails.
  if (!pa->GetImagePath().empty()) {
    if (pa->GetWorkFilePath() == pb->GetWorkFilePath())
      return ::testing::AssertionFailure() << "the copy shares the working file";
    ITEMFIELDS_SAME(FileBytesOf(pa->GetWorkFilePath()), FileBytesOf(pb->GetWorkFilePath()), "working copy");
  }
  // A background picture is finished here; a frame reaching the code below must be a photo frame
  // on both sides.
  if (const auto* ba = dynamic_cast<const CBackgroundImageFrameItem*>(&a)) {
    const auto* bb = dynamic_cast<const CBackgroundImageFrameItem*>(&b);
    if (!bb) return ::testing::AssertionFailure() << "kind differs";
    ITEMFIELDS_SAME(ba->IsAspectFixed(), bb->IsAspectFixed(), "aspect flag");
    return ::testing::AssertionSuccess();
  }
  const auto* fa = dynamic_cast<const CInsertImageFrameItem*>(&a);
  const auto* fb = dynamic_cast<const CInsertImageFrameItem*>(&b);
  if (!fa || !fb) return ::testing::AssertionFailure() << "kind differs";
  if (!ignoreNumbers) ITEMFIELDS_SAME(fa->GetFrameNumber(), fb->GetFrameNumber(), "frame number");
  ITEMFIELDS_SAME(fa->GetAspectRatio(), fb->GetAspectRatio(), "aspect code");
  return ::testing::AssertionSuccess();
}

#undef ITEMFIELDS_SAME

}  // namespace itemfields
