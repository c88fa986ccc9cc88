#pragma once
// The accurate integer 8 x 8 DCT pair of the codec (Loeffler-Ligtenberg-Moschytz factorisation,
// 13-bit fixed-point constants). Both work on row-major blocks in natural order.
#include <cstdint>

namespace jpegdct {

// Level-shifted samples (-128..127) to coefficients at the scale of the standard's DCT definition.
void ForwardDct(const int* samples, int* coefficients);

// Dequantised coefficients to samples limited to -128..127. Rows are transformed first, then
// columns. Computed in 64 bits so that no coefficient of a damaged stream can overflow.
void InverseDct(const std::int32_t* coefficients, std::int16_t* samples);

}  // namespace jpegdct
