#pragma once
// The accurate integer 8 x 8 DCT pair of the codec (Loeffler-Ligtenberg-Moschytz factorisation,
// 13-bit fixed-point constants). Both work on row-major blocks in natural order.
//
// ForwardDct and InverseDct are the plain forms; the other functions compute exactly the same
// numbers faster (vector code where the machine has it), and the tests hold them to that.
#include <cstddef>
#include <cstdint>

namespace jpegdct {

// Level-shifted samples (-128..127) to coefficients at the scale of the standard's DCT definition.
void ForwardDct(const int* samples, int* coefficients);

// Dequantised coefficients to samples limited to -128..127. Rows are transformed first, then
// columns. Computed in 64 bits so that no coefficient of a damaged stream can overflow.
void InverseDct(const std::int32_t* coefficients, std::int16_t* samples);

// Truncating division by a quantisation value 1..255 as two high-half multiplies:
// m / q == (((4 m * mul) >> 16) * post) >> 16 for every magnitude m below 2^14, with
// s = floor(log2 q), mul = ceil(2^(15 + s) / q) and post = 2^(15 - s).
struct QuantDivisors {
  alignas(16) std::uint16_t mul[64];
  alignas(16) std::uint16_t post[64];
};
void BuildQuantDivisors(const std::uint8_t quant[64], QuantDivisors& divisors);
// Magnitudes below this are divided exactly; forward DCT coefficients stay below 1100.
constexpr int kQuantExactLimit = 1 << 14;
inline int DivideMagnitude(int m, const QuantDivisors& d, int i) {
  const unsigned y = (static_cast<unsigned>(m) * 4u * d.mul[i]) >> 16;
  return static_cast<int>((y * d.post[i]) >> 16);
}

// ForwardDct of one block read from int16 rows `stride` elements apart, followed by the
// truncating division of every coefficient by its quantisation value (natural order out).
void ForwardDctQuantise(const std::int16_t* samples, std::ptrdiff_t stride,
                        const QuantDivisors& divisors, std::int16_t* quantised);
// ForwardDctQuantise of two blocks with the same divisors in one pass, the blocks at a and b
// (rows `stride` apart in both). Runs only where the processor has AVX2 (UCCpuLevel::AVX2);
// elsewhere it is the single form twice.
void ForwardDctQuantisePairAvx2(const std::int16_t* a, const std::int16_t* b,
                                std::ptrdiff_t stride, const QuantDivisors& divisors,
                                std::int16_t* quantisedA, std::int16_t* quantisedB);

// InverseDct of a block whose coefficients have absolute values summing to at most
// kFastInverseLimit: within that bound every coefficient fits 16 bits (so they are passed as
// 16-bit values), every intermediate 32 bits and every first-pass output 16 bits, so the narrow
// arithmetic gives the same samples.
constexpr std::int64_t kFastInverseLimit = 5900;
void InverseDctBounded(const std::int16_t* coefficients, std::int16_t* samples);
// InverseDctBounded of two blocks at once, each within the same bound. Runs only where the
// processor has AVX2 (UCCpuLevel::AVX2); elsewhere it is the single form twice.
void InverseDctBoundedPairAvx2(const std::int16_t* first, const std::int16_t* second,
                               std::int16_t* firstSamples, std::int16_t* secondSamples);

// InverseDct of a block whose only non-zero coefficient is the DC term.
void InverseDctDcOnly(std::int32_t dc, std::int16_t* samples);

}  // namespace jpegdct
