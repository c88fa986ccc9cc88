#pragma once
// Pixel copies that leave the unused byte of 32-bit pixels alone, chosen once per run so that the
// loops copy with fixed-size moves.
#include "filters/UCImageDesc.h"

#include <cstdint>
#include <cstring>

struct UCCopyGray8 {
  static constexpr int kBytes = 1;
  static void Copy(std::uint8_t* d, const std::uint8_t* s) { d[0] = s[0]; }
};
struct UCCopy24 {
  static constexpr int kBytes = 3;
  static void Copy(std::uint8_t* d, const std::uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
};
// Unused byte last (BGRX) or first (XRGB).
struct UCCopyBGRX {
  static constexpr int kBytes = 4;
  static void Copy(std::uint8_t* d, const std::uint8_t* s) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
};
struct UCCopyXRGB {
  static constexpr int kBytes = 4;
  static void Copy(std::uint8_t* d, const std::uint8_t* s) {
    d[1] = s[1];
    d[2] = s[2];
    d[3] = s[3];
  }
};
// 16-bit formats have no unused sample: the whole pixel moves.
template <int N>
struct UCCopyBytes {
  static constexpr int kBytes = N;
  static void Copy(std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, N); }
};

// Calls f with the copy type of the format; false for an unknown format.
template <class F>
bool WithPixelCopy(int format, F&& f) {
  switch (format) {
    case UCPF_GRAY8: f(UCCopyGray8{}); return true;
    case UCPF_RGB24:
    case UCPF_BGR24: f(UCCopy24{}); return true;
    case UCPF_BGRX32: f(UCCopyBGRX{}); return true;
    case UCPF_XRGB32: f(UCCopyXRGB{}); return true;
    case UCPF_GRAY16: f(UCCopyBytes<2>{}); return true;
    case UCPF_RGB48: f(UCCopyBytes<6>{}); return true;
    default: return false;
  }
}
