#pragma once
// Regions as horizontal bands of disjoint, sorted pixel intervals (right and bottom exclusive).
#include <vector>

#include "platform/gdi/DeviceScale.h"
#include "platform/gdi/GdiObject.h"

class Region : public GdiObject {
 public:
  struct Interval {
    int left;
    int right;
    friend bool operator==(const Interval&, const Interval&) = default;
  };
  struct Band {
    int top;
    int bottom;
    std::vector<Interval> spans;
  };

  Region() : GdiObject(OBJ_REGION) {}
  explicit Region(const RECT& r);

  void SetRect(const RECT& r);
  void CopyFrom(const Region& other) { m_bands = other.m_bands; }
  void Combine(const Region& a, const Region& b, int mode);
  void Offset(int dx, int dy);
  // Moves every edge to its device edge (a clip or a fill on a surface of that scale).
  void MapToDevice(const gdi::DeviceScale& scale);
  bool IsEmpty() const { return m_bands.empty(); }
  bool Contains(int x, int y) const;
  bool Equals(const Region& other) const;
  RECT Box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  // The band holding row y, or null.
  const Band* BandAt(int y) const;
  const std::vector<Band>& Bands() const { return m_bands; }

 private:
  std::vector<Band> m_bands;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dst := a op b (b unused for RGN_COPY); the kind of the result, RGN_ERROR for null arguments.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);
