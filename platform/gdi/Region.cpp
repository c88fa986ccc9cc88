/*
 * Set operations on pixel areas, with the handle functions that check their arguments and call
 * them. Bands are sorted by top, do not overlap and hold at least one interval, which BandAt's
 * binary search and Box depend on. Combine cuts both operands at their edges, decides each piece
 * and joins equal neighbours again, so that Equals and Kind can work from the band list alone.
 */
#include "platform/gdi/Region.h"

#include <algorithm>
#include <climits>

namespace {

using Spans = std::vector<Region::Interval>;

// Combines two sorted, disjoint interval lists.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  // Cuts the line at every edge of both lists and decides each piece. [0, 10) and [5, 15) give
  // cuts 0, 5, 10, 15: RGN_AND keeps [5, 10), RGN_XOR keeps [0, 5) and [10, 15).
  std::vector<int> xs;
  for (const auto& s : a) { xs.push_back(s.left); xs.push_back(s.right); }
  for (const auto& s : b) { xs.push_back(s.left); xs.push_back(s.right); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int l = xs[i], r = xs[i + 1];
    while (ia < a.size() && a[ia].right <= l) ++ia;
    while (ib < b.size() && b[ib].right <= l) ++ib;
    // No edge lies between l and r, so testing l settles the whole piece.
    bool inA = ia < a.size() && a[ia].left <= l;
    bool inB = ib < b.size() && b[ib].left <= l;
    bool in = false;
    switch (mode) {
      case RGN_AND: in = inA && inB; break;
      case RGN_OR: in = inA || inB; break;
      case RGN_XOR: in = inA != inB; break;
      case RGN_DIFF: in = inA && !inB; break;
      default: in = inA; break;
    }
    if (!in) continue;
    // Touching pieces are joined, so [0, 5) or [5, 9) comes out as the one interval [0, 9).
    if (!out.empty() && out.back().right == l)
      out.back().right = r;
    else
      out.push_back({l, r});
  }
  return out;
}

const Spans kNone;

}  // namespace

Region::Region(const RECT& r) : GdiObject(OBJ_REGION) { SetRect(r); }

void Region::SetRect(const RECT& r) {
  m_bands.clear();
  // An empty or reversed rectangle leaves no band at all.
  if (r.right > r.left && r.bottom > r.top) m_bands.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

// Finds the first band ending below y, then checks that it has begun. With bands [0, 5) and [8,
// 12), y = 5 finds the second and returns null. The pointer is valid until the bands change.
const Region::Band* Region::BandAt(int y) const {
  auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                             [](int v, const Band& b) { return v < b.bottom; });
  if (it == m_bands.end() || it->top > y) return nullptr;
  return &*it;
}

void Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) {
    if (this != &a) m_bands = a.m_bands;
    return;
  }
  std::vector<int> ys;
  for (const auto& band : a.m_bands) { ys.push_back(band.top); ys.push_back(band.bottom); }
  for (const auto& band : b.m_bands) { ys.push_back(band.top); ys.push_back(band.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> out;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    // No band starts or ends inside a strip, so its first row stands for all its rows.
    const Band* ba = a.BandAt(ys[i]);
    const Band* bb = b.BandAt(ys[i]);
    Spans s = CombineSpans(ba ? ba->spans : kNone, bb ? bb->spans : kNone, mode);
    if (s.empty()) continue;
    // Strips that touch and have the same intervals become one band; without this, equal areas
    // could compare as different.
    if (!out.empty() && out.back().bottom == ys[i] && out.back().spans == s)
      out.back().bottom = ys[i + 1];
    else
      out.push_back({ys[i], ys[i + 1], std::move(s)});
  }
  // Assigned last, so this region may itself be a or b.
  m_bands = std::move(out);
}

// Moving all edges by the same amount keeps the bands' order.
void Region::Offset(int dx, int dy) {
  for (auto& band : m_bands) {
    band.top += dy;
    band.bottom += dy;
    for (auto& s : band.spans) { s.left += dx; s.right += dx; }
  }
}

void Region::MapToDevice(const gdi::DeviceScale& scale) {
  if (scale.IsIdentity()) return;
  // The mapping keeps the order of edges and, at ratios of 1 and more, keeps them apart.
  for (auto& band : m_bands) {
    band.top = scale.Edge(band.top);
    band.bottom = scale.Edge(band.bottom);
    for (auto& s : band.spans) {
      s.left = scale.Edge(s.left);
      s.right = scale.Edge(s.right);
    }
  }
}

bool Region::Contains(int x, int y) const {
  const Band* b = BandAt(y);
  if (!b) return false;
  for (const auto& s : b->spans)
    if (x >= s.left && x < s.right) return true;
  return false;
}

bool Region::Equals(const Region& other) const {
  if (m_bands.size() != other.m_bands.size()) return false;
  for (size_t i = 0; i < m_bands.size(); ++i) {
    if (m_bands[i].top != other.m_bands[i].top || m_bands[i].bottom != other.m_bands[i].bottom ||
        m_bands[i].spans != other.m_bands[i].spans)
      return false;
  }
  return true;
}

RECT Region::Box() const {
  RECT r;
  if (m_bands.empty()) return r;
  r.left = INT_MAX;
  r.right = INT_MIN;
  r.top = m_bands.front().top;
  r.bottom = m_bands.back().bottom;
  for (const auto& b : m_bands) {
    // The intervals are sorted, so the first and last of each band give its extremes.
    r.left = std::min(r.left, b.spans.front().left);
    r.right = std::max(r.right, b.spans.back().right);
  }
  return r;
}

int Region::Kind() const {
  if (m_bands.empty()) return NULLREGION;
  if (m_bands.size() == 1 && m_bands[0].spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

// Corners may come in either order. Equal edges give an empty region, not null; the caller owns
// the new object.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return new Region(r);
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  if (!rgn) return FALSE;
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  rgn->SetRect(r);
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  if (!dst || !a || (mode != RGN_COPY && !b) || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  Region result;
  // For RGN_COPY, b may be null, so a stands in for it to form a valid reference.
  result.Combine(*a, mode == RGN_COPY ? *a : *b, mode);
  dst->CopyFrom(result);
  return dst->Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  if (!rgn) return RGN_ERROR;
  rgn->Offset(dx, dy);
  return rgn->Kind();
}

// An empty region returns NULLREGION, which is distinct from the RGN_ERROR of a null argument.
int GetRgnBox(HRGN rgn, RECT* box) {
  if (!rgn || !box) return RGN_ERROR;
  *box = rgn->Box();
  return rgn->Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) { return rgn && rgn->Contains(x, y) ? TRUE : FALSE; }

BOOL EqualRgn(HRGN a, HRGN b) { return a && b && a->Equals(*b) ? TRUE : FALSE; }
