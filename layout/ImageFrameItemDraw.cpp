// Drawing of the picture items: the turned previews, the automatic rotation and the cover and
// inside placements of the used part.
#include <algorithm>
#include <cstdint>

#include "CUtilFilter/Rotate.h"
#include "layout/ImageFrameItem.h"

namespace {

// The engine's directions on bottom-up rows.
constexpr int kClockwise = 1;
// Directions rather than angles: the filter is only asked for quarter turns here, so a half turn
// is made of two of them.
constexpr int kCounterClockwise = 0;

// x truncated toward zero; the sources are previews of a few thousand pixels at most, the
// factors small.
LONG Trunc(double x) { return static_cast<LONG>(x); }

// Turns source into destination, made first with the turned size (sides exchanged unless
// half); the mask alone when maskOnly. Throws the filter's failures.
void Turn(CImage* source, CImage* destination, int direction, bool half, bool maskOnly) {
  CRotate rotate;
  const int w = half ? source->GetWidth() : source->GetHeight();
  const int h = half ? source->GetHeight() : source->GetWidth();
  if (!maskOnly) {
    if (!destination->Create(w, h)) throw EID_NO_RESOURCE;
    rotate.ExecuteImages(direction, source, destination);
  }
  // The mask is turned as an image of its own in the same direction, so it keeps matching the
  // pixels. With maskOnly the destination must already hold its turned pixels, as nothing here
  // creates them.
  if (source->HasMask()) {
    if (!destination->IsValid() || !destination->CreateMask()) throw EID_NO_RESOURCE;
    rotate.ExecuteImages(direction, source->GetMask(), destination->GetMask());
  }
}

}  // namespace

// Null for any count outside 0..3. Draw rejects a negative rotation first and DrawFromPreview
// counts 0..3, so both use the result without a null test.
CImage* CImageFrameItem::PreviewOf(int quarters) {
  switch (quarters) {
    case 0: return &m_image;
    case 1: return &m_image90;
    case 2: return &m_image180;
    case 3: return &m_image270;
    default: return nullptr;
  }
}

// A failure thrown by Turn or the filter ends here as FALSE, so drawing code never sees an
// exception from it.
BOOL CImageFrameItem::PrepareRotatedImage(int quarters, BOOL maskOnly) {
  if (quarters < 1 || quarters > 3) return TRUE;
  try {
    if (quarters == 1) {
      Turn(&m_image, &m_image90, kClockwise, false, maskOnly);
    } else if (quarters == 3) {
      // Three quarters clockwise equal one quarter counterclockwise, so a single pass from the
      // unturned preview is enough.
      Turn(&m_image, &m_image270, kCounterClockwise, false, maskOnly);
    } else {
      // Half a turn from a quarter turn already made, else by way of a new one.
      CImage* from = nullptr;
      int direction = kClockwise;
      // One more clockwise quarter takes 90 to 180 degrees; one counterclockwise quarter takes 270
      // back to 180.
      if (m_image90.IsValid()) {
        from = &m_image90;
      } else if (m_image270.IsValid()) {
        from = &m_image270;
        direction = kCounterClockwise;
      } else if (!maskOnly) {
        // The quarter turn made on the way stays in m_image90, ready for a later drawing at
        // rotation 1. With maskOnly none is made, and the missing source ends in FALSE below.
        if (!PrepareRotatedImage(1, FALSE)) return FALSE;
        from = &m_image90;
      }
      if (!from) return FALSE;
      if (!maskOnly) {
        if (!m_image180.Create(m_image.GetWidth(), m_image.GetHeight())) return FALSE;
        CRotate rotate;
        rotate.ExecuteImages(direction, from, &m_image180);
      }
      if (m_image.HasMask() && from->HasMask()) {
        if (!m_image180.IsValid() || !m_image180.CreateMask()) return FALSE;
        CRotate rotate;
        rotate.ExecuteImages(direction, from->GetMask(), m_image180.GetMask());
      }
    }
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

int CImageFrameItem::EffectiveRotation() const {
  if (m_rotation >= 0 && m_rotation <= 3) return m_rotation;
  if (m_rotation != 4) return -1;
  const RECT own = GetRect(FALSE);
  const std::int64_t iw = own.right - own.left, ih = own.bottom - own.top;
  std::int64_t uw = m_usedRange.right - m_usedRange.left;
  std::int64_t uh = m_usedRange.bottom - m_usedRange.top;
  // Without a used range the whole picture counts, in its full-size pixels; only the comparison of
  // the sides matters, so the preview scale plays no part.
  if (uw == 0 || uh == 0) {
    uw = m_imageSize.cx;
    uh = m_imageSize.cy;
  }
  // Rotation 0 needs the item and the used part to lie the same way. An item of 300 x 200 with a
  // used part of 600 x 800 gives 3, and so does any square one.
  if (GetOrientation() == 1) {
    // A landscape page turns every tie.
    return (iw > ih && uw > uh) || (iw < ih && uw < uh) ? 0 : 3;
  }
  // Here only a strict mismatch turns: an item of 200 x 300 with a used part of 800 x 600 gives 1,
  // while a square item or a square used part stays at 0.
  return (iw > ih && uw < uh) || (iw < ih && uw > uh) ? 1 : 0;
}

BOOL CImageFrameItem::Draw(CImage* target, float scale, const POINT* origin, BOOL force) {
  if ((!IsVisible() || IsHidden()) && !force) return FALSE;
  if (!target || !target->IsValid()) return FALSE;
  RECT r = MovedTo(GetScaledRect(scale), origin);
  // At least one pixel each way, so that tiny scales still draw something and the divisions by rw
  // and rh below never meet zero.
  if (r.right - r.left < 1) r.right = r.left + 1;
  if (r.bottom - r.top < 1) r.bottom = r.top + 1;
  const LONG tw = target->GetWidth(), th = target->GetHeight();
  // c is the visible part of r. r itself stays whole, because the placement is worked out for the
  // full rectangle and only then cut to what the target shows.
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, tw),
         std::min<LONG>(r.bottom, th)};
  if (c.left >= c.right || c.top >= c.bottom) return FALSE;

  // The used range in preview pixels, then in the turned preview.
  const LONG pw = m_image.GetWidth(), ph = m_image.GetHeight();
  RECT u{0, 0, pw, ph};
  // The range is kept in full-size pixels: a left side of 1000 at a preview scale of 0.2 becomes
  // 200.
  if (m_usedRange.left != m_usedRange.right && m_usedRange.top != m_usedRange.bottom) {
    u = RECT{Trunc(m_usedRange.left * m_previewScale), Trunc(m_usedRange.top * m_previewScale),
             Trunc(m_usedRange.right * m_previewScale), Trunc(m_usedRange.bottom * m_previewScale)};
  }
  const int rotation = EffectiveRotation();
  if (rotation < 0) return FALSE;
  switch (rotation) {
    // The range turns with the picture. In an 800 x 600 preview, {100, 50, 500, 350} turned once
    // becomes {250, 100, 550, 500} in the 600 x 800 one: 600 - 350 = 250 and 600 - 50 = 550.
    case 1: u = RECT{ph - u.bottom, u.left, ph - u.top, u.right}; break;
    case 2: u = RECT{pw - u.right, ph - u.bottom, pw - u.left, ph - u.top}; break;
    case 3: u = RECT{u.top, pw - u.right, u.bottom, pw - u.left}; break;
    default: break;
  }
  CImage* source = PreviewOf(rotation);
  // A turned preview is made by the first drawing that needs it and then kept, so whatever
  // replaces m_image has to release the turned ones too, as ApplyPictureFields does.
  if (!source->IsValid()) PrepareRotatedImage(rotation, FALSE);

  const LONG uw = u.right - u.left, uh = u.bottom - u.top;
  const LONG rw = r.right - r.left, rh = r.bottom - r.top;
  // Divisors for the inside placement; 1 stands in for an empty side.
  const double uwd = uw == 0 ? 1.0 : uw, uhd = uh == 0 ? 1.0 : uh;
  // Compares uw / uh with rw / rh by cross-multiplying, which avoids a division by zero; the
  // 64-bit products cannot overflow.
  const bool wider = static_cast<std::int64_t>(uw) * rh > static_cast<std::int64_t>(uh) * rw;
  // The parts of R outside the target, on each side (0 when inside).
  const LONG outLeft = r.left < 0 ? r.left : 0, outTop = r.top < 0 ? r.top : 0;
  // The left and top overhangs are negative and the right and bottom ones positive, so subtracting
  // each, times k, moves every source edge inwards. With r.left = -50 and k = 2 the source starts
  // 100 pixels further right.
  const LONG outRight = r.right > tw ? r.right - tw : 0, outBottom = r.bottom > th ? r.bottom - th : 0;

  RECT s = u;
  RECT d = c;
  if (m_placement == 0) {
    if (!wider) {
      // Covering with the full width: k is source pixels per target pixel. A used part of 600 x
      // 800 in 300 x 300 gives k = 2 and off = (800 - 600) / 2 = 100, so rows 100 to 700 are
      // shown.
      const double k = static_cast<double>(uw) / rw;
      const LONG off = (uh - Trunc(rh * k)) / 2;
      s = RECT{u.left - Trunc(outLeft * k), u.top + off - Trunc(outTop * k),
               u.right - Trunc(outRight * k), u.bottom - off - Trunc(outBottom * k)};
    } else {
      const double k = static_cast<double>(uh) / rh;
      const LONG off = (uw - Trunc(rw * k)) / 2;
      s = RECT{u.left + off - Trunc(outLeft * k), u.top - Trunc(outTop * k),
               u.right - off - Trunc(outRight * k), u.bottom - Trunc(outBottom * k)};
    }
  } else if (m_placement == 1) {
    if (!wider) {
      // Inside with the full height, leaving bars left and right. A used part of 600 x 800 in 400
      // x 400 gives k = 2 and off = 100 source pixels, then w2 = 300 and off2 = 50 target pixels.
      // If r.left is -80, the bar absorbs 50 of them and the remaining 30 cut 60 source pixels:
      // -(-160 + 100).
      const double k = static_cast<double>(uh) / rh;
      const LONG off = (Trunc(rw * k) - uw) / 2;
      s = RECT{r.left < 0 ? u.left + std::max<LONG>(0, -(Trunc(r.left * k) + off)) : u.left,
               u.top - Trunc(outTop * k),
               r.right > tw ? u.right - std::max<LONG>(0, Trunc(outRight * k) - off) : u.right,
               u.bottom - Trunc(outBottom * k)};
      const LONG w2 = Trunc(uw * static_cast<double>(rh) / uhd);
      const LONG off2 = (rw - w2) / 2;
      d = RECT{r.left < 0 ? std::max<LONG>(r.left + off2, 0) : r.left + off2, c.top,
               r.right > tw ? std::min<LONG>(r.right - off2, tw) : r.right - off2, c.bottom};
    } else {
      // The same with the axes exchanged: full width, bars above and below.
      const double k = static_cast<double>(uw) / rw;
      const LONG off = (Trunc(rh * k) - uh) / 2;
      s = RECT{u.left - Trunc(outLeft * k),
               r.top < 0 ? u.top + std::max<LONG>(0, -(Trunc(r.top * k) + off)) : u.top,
               u.right - Trunc(outRight * k),
               r.bottom > th ? u.bottom - std::max<LONG>(0, Trunc(outBottom * k) - off) : u.bottom};
      const LONG h2 = Trunc(uh * static_cast<double>(rw) / uwd);
      const LONG off2 = (rh - h2) / 2;
      d = RECT{c.left, r.top < 0 ? std::max<LONG>(r.top + off2, 0) : r.top + off2, c.right,
               r.bottom > th ? std::min<LONG>(r.bottom - off2, th) : r.bottom - off2};
    }
  } else {
    // Any other placement stretches each axis by its own factor, so the proportions are not kept.
    const double kx = static_cast<double>(uw) / rw, ky = static_cast<double>(uh) / rh;
    s = RECT{u.left - Trunc(outLeft * kx), u.top - Trunc(outTop * ky),
             u.right - Trunc(outRight * kx), u.bottom - Trunc(outBottom * ky)};
  }
  // In the inside placement the target may show nothing but a bar; the cut then passes the far
  // edge of the used part. That counts as drawn.
  if (s.left > s.right || s.top > s.bottom) return TRUE;

  const LONG dw = d.right - d.left, dh = d.bottom - d.top;
  const LONG sw = s.right - s.left, sh = s.bottom - s.top;
  if (BlendsThroughMask() && source->HasMask())
    source->StretchAlphaBlendTo(target, d.left, d.top, dw, dh, s.left, s.top, sw, sh);
  else
    source->StretchBltToImage(target, d.left, d.top, dw, dh, s.left, s.top, sw, sh, SRCCOPY);
  return TRUE;
}

// Draw reads the previews and the scale from the members, so lending them is enough to redirect
// it. The call is virtual, so a subclass's own additions are drawn as well.
BOOL CImageFrameItem::DrawFromPreview(CImage* target, float scale, const POINT* origin,
                                      BOOL force, CImage* preview, double previewScale) {
  if (!preview) return FALSE;
  // The own previews step aside for the drawing and come back on every road; the turns made
  // from the lent one meanwhile go with it.
  struct Lent {
    Lent(CImageFrameItem& item, CImage& preview, double scale)
        : item(item), preview(preview), ownScale(item.m_previewScale) {
      // The swap leaves the item's turned previews empty, which makes Draw turn the lent picture
      // instead of showing turns of the item's own.
      for (int q = 0; q < 4; ++q) own[q].Swap(*item.PreviewOf(q));
      item.m_image.Swap(preview);
      item.m_previewScale = scale;
    }
    ~Lent() {
      // The lent preview must leave m_image before the loop puts the item's own back; in the other
      // order the caller would receive the item's preview.
      preview.Swap(item.m_image);
      for (int q = 0; q < 4; ++q) own[q].Swap(*item.PreviewOf(q));
      item.m_previewScale = ownScale;
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    CImageFrameItem& item;
    CImage& preview;
    double ownScale;
    CImage own[4];
  };
  const Lent lent(*this, *preview, previewScale);
  return Draw(target, scale, origin, force);
}

BOOL CImageFrameItem::DrawAtRatioOne(CImage* target, float scale, const POINT* origin, BOOL force) {
  if (m_ratioOne.IsValid()) return DrawFromPreview(target, scale, origin, force, &m_ratioOne, m_ratioOneScale);
  return Draw(target, scale, origin, force);
}
