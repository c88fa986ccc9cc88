#pragma once
// Maps layout coordinates (dots at 360 per inch from the top-left corner of the printable area)
// into the device coordinates of the two output targets (0, and 1 for any other number), scales
// line widths and turns rotation and alignment codes for a target printed in landscape. One is
// made from the header after every successful open and lives until the next one.
//
// Mapped values that would not fit 32 bits are held at the nearest 32-bit value.
#include "platform/Types.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFScaleRecord.h"

class LocationChange {
 public:
  static constexpr double kLayoutResolution = 360.0;

  // Both targets start portrait, one to one, at the paper's size. The layout is a roll layout
  // when its paper name begins with "R" and some picture has automatic height.
  explicit LocationChange(const ZUFLayoutHeader& header);
  virtual ~LocationChange() = default;

  // Stores offsets, orientation and mode, then by mode: 0 takes the resolution, 1 the factor,
  // 2 the size (factor from the height, from the width on roll paper), 3 one to one; the sizes of
  // modes 0 and 1 are the paper's times the factor. Another mode stores only the first three.
  // The caller checks the record. Always 0.
  virtual int SetScale(int target, const ZUFScaleRecord* record);
  virtual void GetScale(int target, ZUFScaleRecord* record) const;
  // Landscape targets turn the page a quarter: (x, y) becomes (y, W - m2 - m3 - x). Mode 2 scales
  // each axis to the target's size (except on roll paper), the other modes by the factor; then the
  // offsets are added.
  virtual void MapPoint(int target, const POINT* in, POINT* out) const;
  // Maps both corners and orders the result.
  virtual void MapRect(int target, const RECT* in, RECT* out) const;
  // Rotation and alignment as a landscape target sees them (a portrait target copies them):
  // rotation (r + 3) mod 4 for 0..3, alignment by a quarter turn of the 3 x 3 grid.
  virtual void TurnAttributes(int target, const ZUFAttributes* in, ZUFAttributes* out) const;
  // The inverse of TurnAttributes.
  virtual void UnturnAttributes(int target, const ZUFAttributes* in, ZUFAttributes* out) const;
  // width x factor rounded, halves up; never below 1.
  virtual void MapWidth(int target, int width, int* out) const;
  virtual double GetFactor(int target) const;
  virtual int TargetIndex(int target) const;

  bool IsRollLayout() const { return m_roll != 0; }

 private:
  // Whether mode 2 takes one factor from the width: on a roll layout, and on any paper without a
  // height, where a factor from the height would divide by zero.
  bool ScalesByWidth() const;

  int m_paperHeight = 0;
  int m_paperWidth = 0;
  int m_margins[4] = {};
  double m_resolution = kLayoutResolution;
  ZUFScaleRecord m_scales[2];
  BYTE m_roll = 0;
};
