#pragma once
// Blends a base value with a layer value through a table built once for a mode and an opacity,
// for whole pixel lines or single pixels. Mode, opacity and colour are fixed after construction.
#include "filters/UCBlendTables.h"

#include <cstdint>
#include <memory>

class UCFilterMerge {
 public:
  // colour: red, green, blue (mode 11 only), or null for black. Failure leaves GetTable() null.
  UCFilterMerge(int mode, int opacity, const std::uint8_t* colour = nullptr);
  virtual ~UCFilterMerge();
  UCFilterMerge(const UCFilterMerge&) = delete;
  UCFilterMerge& operator=(const UCFilterMerge&) = delete;

  // Clamps the mode to 0..11 and the opacity to 0..100 and rebuilds the tables.
  int SetMode(int mode, int opacity);
  // 0, or 2105 when a buffer cannot be had (the table pointer is then null).
  int BuildTables();
  void FreeTables();

  // Blends count pixels: the channel arguments are byte offsets inside a pixel, the steps the
  // bytes from one pixel to the next, the layer one byte per pixel. Other bytes of a destination
  // pixel are not written; without a table nothing is.
  void MergeLine(const std::uint8_t* src, int srcRed, int srcGreen, int srcBlue, int srcStep,
                 const std::uint8_t* layer, std::uint8_t* dst, int dstRed, int dstGreen,
                 int dstBlue, int dstStep, int count) const;
  // Blends one pixel in place with a layer value per channel (low byte).
  void MergePixel(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, int layerRed,
                  int layerGreen, int layerBlue) const;

  const std::uint8_t* GetTable() const { return m_pTable.get(); }
  const std::int16_t* GetWeights() const { return m_pWeights.get(); }
  int GetMode() const { return m_nMode; }
  int GetOpacity() const { return m_nOpacity; }

 private:
  // Mode 11: one channel of value in under layer value v, with the channel's product.
  std::uint8_t ColourChannel(std::uint8_t in, int v, int channel) const;

  std::unique_ptr<std::uint8_t[]> m_pTable;
  std::unique_ptr<std::int16_t[]> m_pWeights;
  int m_nMode = 0;
  std::uint8_t m_colour[3] = {0, 0, 0};
  int m_nOpacity = 0;
};
