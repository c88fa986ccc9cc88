#pragma once
// Shifts hue, saturation and value of the 8-bit colour pixels whose colour lies in a chosen hue,
// saturation and value range, with soft edges around the range. Also a colour stage that other
// filters call on packed red, green, blue pixels.
#include "filters/UCFilter.h"

#include <cstdint>

class UCF_NEWMEMC : public UCFilter {
 public:
  // Membership table: 361 hue entries (degrees), then 101 saturation and 101 value entries
  // (percent), each 0..255.
  static constexpr int kHueEntries = 361;
  static constexpr int kPercentEntries = 101;
  static constexpr int kTableBytes = kHueEntries + 2 * kPercentEntries;  // 563

  explicit UCF_NEWMEMC(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  void CorrectPixels(std::uint8_t* rgb, int count) override;
  int Prepare() override;
  int ProcessLines(const UCStripLayout* layout) override;

  // Hue membership for the range from..to in degrees (wrapping past 360 when from > to), with
  // 50-degree ramps on either side.
  static void MakeHueTable(int from, int to, std::uint8_t* table);
  // Saturation or value membership for from..to percent, with 20-percent ramps.
  static void MakePercentTable(int from, int to, std::uint8_t* table);
  const std::uint8_t* GetTable() const { return m_table; }

 private:
  void CorrectPixel(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;

  std::uint8_t m_table[kTableBytes] = {};
  int m_nHueShift = 0;     // degrees
  int m_nSatChange = 0;    // percent
  int m_nValueChange = 0;  // percent
  bool m_bPrepared = false;
};
