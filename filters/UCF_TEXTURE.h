#pragma once
// Lays a gray tile, repeated over the image, on an 8-bit colour image as a brightness shift
// shaped by a contrast curve.
#include "filters/UCFilter.h"
#include "filters/UCLayerImage.h"

#include <cstdint>

class UCF_TEXTURE : public UCFilter {
 public:
  explicit UCF_TEXTURE(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int SetSecondImage(const void* pair) override;
  int Prepare() override;
  int ProcessLines(const UCStripLayout* layout) override;
  int EndProcess() override;

  // 256 entries: contrast c (percent) lowered (c < 0) or raised around the pivot x, offset by a;
  // c = 100 is a hard threshold at x - a.
  static void MakeTextureCurve(int c, int a, int x, std::uint8_t* table);

 private:
  UCLayerImage m_tile;
  std::uint8_t* m_pCurve = nullptr;
  std::int64_t m_nLevelOffset = 0;  // 127 - level
};
