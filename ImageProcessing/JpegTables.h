#pragma once
// Fixed tables of the baseline JPEG codec: the typical quantisation and Huffman tables of the
// standard's annex K, the zig-zag order, and the quality scaling of the quantisation tables.
#include <cstdint>

namespace jpegtables {

// Natural (row by row) index of each zig-zag position.
extern const std::uint8_t kZigZagToNatural[64];

// Luminance and chrominance base quantisation tables, natural order.
extern const std::uint8_t kLuminanceQuant[64];
extern const std::uint8_t kChrominanceQuant[64];
// A table of ones, used for the transparency mask.
extern const std::uint8_t kUnitQuant[64];

// A Huffman table as stored in a DHT segment: code counts per length 1..16, then the symbols.
struct DhtHuffmanTable {
  std::uint8_t counts[16];
  const std::uint8_t* symbols;
  int symbolCount;
};
extern const DhtHuffmanTable kLuminanceDc;
extern const DhtHuffmanTable kChrominanceDc;
extern const DhtHuffmanTable kLuminanceAc;
extern const DhtHuffmanTable kChrominanceAc;

// Scales a base table by quality 1..100 (natural order in, natural order out, values 1..255).
void ScaleQuantTable(const std::uint8_t base[64], int quality, std::uint8_t out[64]);

// Code generation of the standard (code lengths, then codes counting up within each length).
// codes[i] and lengths[i] belong to huff.symbols[i]. Returns false for a table whose codes do not
// fit their lengths or that holds more than 256 symbols.
bool GenerateHuffmanCodes(const std::uint8_t counts[16], int symbolCount, std::uint16_t* codes,
                          std::uint8_t* lengths);

}  // namespace jpegtables
