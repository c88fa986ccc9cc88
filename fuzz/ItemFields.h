#pragma once
// The field lists of the layout items (fuzz/FieldList.h): every member of every item class, with
// what it is to the comparisons. The archive record's fields are what fuzz_layout_item,
// fuzz_layout_clipboard and fuzz_layout_paste compare with a reading of the record of their own
// (LayoutRecordFields.h); the page's fields are what fuzz_layout_actions compares around an
// undo. A member added to an item class and not here stops the build.
#include <functional>
#include <string>

#include "fuzz/FieldList.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/Item.h"
#include "layout/LayoutItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Types.h"

ZUF_RECORD_FIELDS(LOGFONT, lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight, lfItalic, lfUnderline,
                  lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily, lfFaceName);

namespace itemfields {

using fieldlist::kInPage;
using fieldlist::kInRecord;
using fieldlist::kLink;
using fieldlist::kNone;
using fieldlist::kWrittenAsZero;
constexpr int kBoth = kInRecord | kInPage;
// Read from the record; the record written holds 0 in its place.
constexpr int kReadOnly = kBoth | kWrittenAsZero;

// Each item class's own members, in declaration order, through a class derived from it.
template <typename T>
struct Of;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

template <>
struct Of<CItem> : CItem {
  using Probe = Of<CItem>;
  using Base = CObject;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_rect, kBoth),
                      // The view's scale at the time: a page's zoom is the view's, never undone.
                      ZUF_FIELD(m_zoom, kInRecord), ZUF_FIELD(m_orientation, kBoth)};
  }
};

template <>
struct Of<CLayoutItem> : CLayoutItem {
  using Probe = Of<CLayoutItem>;
  using Base = CItem;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_name, kBoth),
                      // The selection is the user's pointing, which an undo leaves; hidden only
                      // while tracked.
                      ZUF_FIELD(m_selected, kInRecord), ZUF_FIELD(m_visible, kBoth), ZUF_FIELD(m_hidden, kInRecord),
                      // The item list's picture of the item, drawn from it.
                      ZUF_FIELD(m_thumbnail, kNone), ZUF_FIELD(m_thumbRect, kNone), ZUF_FIELD(m_thumbScale, kNone)};
  }
};

template <>
struct Of<CLineItem> : CLineItem {
  using Probe = Of<CLineItem>;
  using Base = CLayoutItem;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_color, kBoth), ZUF_FIELD(m_width, kBoth), ZUF_FIELD(m_number, kBoth)};
  }
};

template <>
struct Of<CStringItem> : CStringItem {
  using Probe = Of<CStringItem>;
  using Base = CLayoutItem;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_text, kBoth),        ZUF_FIELD(m_logFont, kBoth),
                      ZUF_FIELD(m_textColor, kBoth),   ZUF_FIELD(m_shadowOffset, kBoth),
                      ZUF_FIELD(m_shadowColor, kBoth), ZUF_FIELD(m_shadow, kBoth),
                      ZUF_FIELD(m_backColor, kBoth),   ZUF_FIELD(m_background, kBoth),
                      ZUF_FIELD(m_vertical, kBoth),    ZUF_FIELD(m_direction, kBoth),
                      // The screen drawings kept, drawn from the fields above.
                      ZUF_FIELD(m_drawn, kNone)};
  }
};

template <>
struct Of<CMacroStringItem> : CMacroStringItem {
  using Probe = Of<CMacroStringItem>;
  using Base = CLayoutItem;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_kind, kBoth), ZUF_FIELD(m_direction, kBoth), ZUF_FIELD(m_linkedFrame, kLink)};
  }
};

template <>
struct Of<CImageFrameItem> : CImageFrameItem {
  using Probe = Of<CImageFrameItem>;
  using Base = CLayoutItem;
  static constexpr auto Fields() {
    return std::tuple{ZUF_FIELD(m_usedRange, kBoth), ZUF_FIELD(m_rotation, kBoth), ZUF_FIELD(m_placement, kBoth),
                      ZUF_FIELD(m_pictureCode, kBoth), ZUF_FIELD(m_imagePath, kBoth),
                      // A picture the open could not read, kept for the save.
                      ZUF_FIELD(m_unreadPicture, kInPage),
                      // The working copy's own name and the previews drawn from it.
                      ZUF_FIELD(m_workFilePath, kNone),
                      // What the picture file held while the working copy is its decoding, for one run.
                      ZUF_FIELD(m_pictureFileIdentity, kNone), ZUF_FIELD(m_image, kNone), ZUF_FIELD(m_image90, kNone),
                      ZUF_FIELD(m_image180, kNone), ZUF_FIELD(m_image270, kNone), ZUF_FIELD(m_imageSize, kBoth),
                      // The preview's scale follows the screen it was made for.
                      ZUF_FIELD(m_previewScale, kInRecord),
                      // The ratio-1 preview beside it, made with it or read from the working copy.
                      ZUF_FIELD(m_ratioOne, kNone), ZUF_FIELD(m_ratioOneScale, kNone),
                      // The kind's limits, set when it is made.
                      ZUF_FIELD(m_minSize, kInPage), ZUF_FIELD(m_maxSize, kInPage), ZUF_FIELD(m_maxAspect, kInPage),
                      // Why the last working copy failed, for the message of the moment.
                      ZUF_FIELD(m_workCopyFailure, kNone)};
  }
};

template <>
struct Of<CBackgroundImageFrameItem> : CBackgroundImageFrameItem {
  using Probe = Of<CBackgroundImageFrameItem>;
  using Base = CImageFrameItem;
  static constexpr auto Fields() { return std::tuple{ZUF_FIELD(m_aspectFixed, kBoth)}; }
};

template <>
struct Of<CInsertImageFrameItem> : CInsertImageFrameItem {
  using Probe = Of<CInsertImageFrameItem>;
  using Base = CImageFrameItem;
  static constexpr auto Fields() {
    // The record's front and display flags are read, but written as zero words.
    return std::tuple{ZUF_FIELD(m_frameNumber, kBoth),      ZUF_FIELD(m_dateItem, kLink),
                      ZUF_FIELD(m_exposureItem, kLink),     ZUF_FIELD(m_fileNameItem, kLink),
                      ZUF_FIELD(m_macroInFront, kReadOnly),     ZUF_FIELD(m_showExposureTime, kReadOnly),
                      ZUF_FIELD(m_showFNumber, kReadOnly),      ZUF_FIELD(m_showIsoSpeed, kReadOnly),
                      ZUF_FIELD(m_showCameraName, kReadOnly),   ZUF_FIELD(m_showFlash, kReadOnly),
                      ZUF_FIELD(m_fullPathFileName, kReadOnly),
                      // The shooting-data texts' font, chosen in the information dialog.
                      ZUF_FIELD(m_fontName, kInPage),       ZUF_FIELD(m_fontFace, kInPage),
                      ZUF_FIELD(m_fontSize, kInPage),       ZUF_FIELD(m_fontColor, kInPage),
                      ZUF_FIELD(m_aspectRatio, kBoth)};
  }
};

#pragma GCC diagnostic pop

// Every member of T, from its base's data end to its own, and nothing else.
template <typename T>
constexpr bool Complete() {
  return fieldlist::CoversOwnMembers(Of<T>::Fields(), fieldlist::DataEnd<typename Of<T>::Base>(),
                                     fieldlist::DataEnd<T>());
}

static_assert(Complete<CItem>(), "a member of CItem is missing from its field list");
static_assert(Complete<CLayoutItem>(), "a member of CLayoutItem is missing from its field list");
static_assert(Complete<CLineItem>(), "a member of CLineItem is missing from its field list");
static_assert(Complete<CStringItem>(), "a member of CStringItem is missing from its field list");
static_assert(Complete<CMacroStringItem>(), "a member of CMacroStringItem is missing from its field list");
static_assert(Complete<CImageFrameItem>(), "a member of CImageFrameItem is missing from its field list");
static_assert(Complete<CBackgroundImageFrameItem>(),
              "a member of CBackgroundImageFrameItem is missing from its field list");
static_assert(Complete<CInsertImageFrameItem>(), "a member of CInsertImageFrameItem is missing from its field list");

// What a link is shown as: the linked item's place on the page, or -1.
using LinkText = std::function<std::string(const CLayoutItem*)>;

// The fields of T's own members whose role has any of the bits in roles, as the flat list of
// FieldList.h, appended to out; with kWrittenAsZero among the roles, such fields as 0.
template <typename T>
void OwnFields(const T& item, int roles, const LinkText& link, fieldlist::Flat* out) {
  std::apply(
      [&](const auto&... f) {
        (
            [&](const auto& field) {
              using F = std::remove_cvref_t<decltype(field)>;
              if constexpr (F::kRole == kLink) {
                if (roles & kLink) out->emplace_back(field.name, link(item.*field.member));
              } else if constexpr ((F::kRole & kWrittenAsZero) != 0) {
                // As written, when the written record is asked for.
                if (roles & kWrittenAsZero) {
                  fieldlist::Flatten(field.name, typename F::Type{}, out);
                } else if (roles & F::kRole) {
                  fieldlist::Flatten(field.name, item.*field.member, out);
                }
              } else if constexpr (F::kRole != kNone) {
                if (roles & F::kRole) fieldlist::Flatten(field.name, item.*field.member, out);
              }
            }(f),
            ...);
      },
      Of<T>::Fields());
}

// T's members and its bases' from the root down.
template <typename T>
void AllFields(const T& item, int roles, const LinkText& link, fieldlist::Flat* out) {
  using Base = typename Of<T>::Base;
  if constexpr (!std::is_same_v<Base, CObject>) AllFields<Base>(item, roles, link, out);
  OwnFields<T>(item, roles, link, out);
}

// The fields of whatever kind item is, roles as above.
inline fieldlist::Flat Fields(const CLayoutItem& item, int roles, const LinkText& link = {}) {
  fieldlist::Flat out;
  if (const auto* p = dynamic_cast<const CInsertImageFrameItem*>(&item)) {
    AllFields(*p, roles, link, &out);
  } else if (const auto* b = dynamic_cast<const CBackgroundImageFrameItem*>(&item)) {
    AllFields(*b, roles, link, &out);
  } else if (const auto* l = dynamic_cast<const CLineItem*>(&item)) {
    AllFields(*l, roles, link, &out);
  } else if (const auto* m = dynamic_cast<const CMacroStringItem*>(&item)) {
    AllFields(*m, roles, link, &out);
  } else if (const auto* s = dynamic_cast<const CStringItem*>(&item)) {
    AllFields(*s, roles, link, &out);
  } else {
    AllFields(item, roles, link, &out);
  }
  return out;
}

}  // namespace itemfields
