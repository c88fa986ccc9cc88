#pragma once
// Helpers shared by the codec tests: synthetic pictures, driving our encoder and decoder, and
// libjpeg as the outside reference (decoding our streams, making streams for our decoder).
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegEncoder.h"

namespace jpegtest {

using Bytes = std::vector<std::uint8_t>;

// A deterministic picture with smooth gradients, soft texture and a few hard edges, R, G, B rows.
inline Bytes PhotoLike(int w, int h, unsigned seed = 1) {
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t state = seed * 2654435761u + 12345u;
  auto noise = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 24) % 5) - 2;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
      double r = 120 + 90 * std::sin(fx * 5.0 + fy * 2.0);
      double g = 110 + 80 * std::cos(fy * 4.0 - fx * 1.5);
      double b = 100 + 70 * std::sin((fx + fy) * 3.0);
      if ((x / 37 + y / 29) % 5 == 0) {  // a few flat patches with hard edges
        r = 210;
        g = 180;
        b = 80;
      }
      const int n = noise();
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(r) + n, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(g) + n, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b) + n, 0, 255));
    }
  }
  return rgb;
}

// A mask with opaque and transparent areas and a soft edge between them.
inline Bytes MaskPlane(int w, int h) {
  Bytes m(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, y - h / 2.0) - std::min(w, h) / 3.0;
      m[static_cast<std::size_t>(y) * w + x] =
          static_cast<std::uint8_t>(std::clamp(static_cast<int>(128 + d * 20), 0, 255));
    }
  }
  return m;
}

inline JpegEncodeParams Params(int w, int h, int sampling, int quality) {
  JpegEncodeParams p;
  p.reserved = 0;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = 24;
  p.tableMode = 1;
  p.sampling = sampling;
  p.quality = quality;
  return p;
}

// Encodes a whole picture the way the picture files do: header, then 32-row bands.
// mask null: a three-component JPEG stream. Fails the test on an unexpected answer.
inline Bytes Encode(const JpegEncodeParams& p, const Bytes& rgb, const Bytes* mask,
                    int dstSize = 400000) {
  Bytes dst(static_cast<std::size_t>(dstSize));
  Bytes stream;
  int len = 0;
  const int head = mask ? EncodeEffHeader(&p, dst.data(), static_cast<unsigned>(dstSize), &len)
                        : EncodeJpegHeader(&p, dst.data(), static_cast<unsigned>(dstSize), &len);
  EXPECT_EQ(head, kJpegEncodeOk);
  if (head != kJpegEncodeOk) return {};
  stream.insert(stream.end(), dst.begin(), dst.begin() + len);
  for (int row = 0; row < p.height; row += 32) {
    const std::uint8_t* rows = rgb.data() + static_cast<std::size_t>(row) * p.width * 3;
    const int answer =
        mask ? EncodeEffRows(&p, rows, mask->data() + static_cast<std::size_t>(row) * p.width,
                             dst.data(), dstSize, &len, 32)
             : EncodeJpegRows(&p, rows, dst.data(), dstSize, &len, 32);
    stream.insert(stream.end(), dst.begin(), dst.begin() + len);
    const bool lastBand = row + 32 >= p.height;
    EXPECT_EQ(answer, lastBand ? kJpegEncodeFinished : kJpegEncodeOk) << "band at row " << row;
    if (answer != kJpegEncodeOk) break;
  }
  return stream;
}

struct Decoded {
  int width = 0;
  int height = 0;
  int components = 0;
  Bytes pixels;
  bool ok = false;
};

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

inline void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}
inline void Quiet(j_common_ptr, int) {}

// libjpeg's decode of a stream: three components as RGB, four as raw component values.
// Smoothing (fancy upsampling) is off so chroma is replicated as our decoder does.
inline Decoded LibDecode(const Bytes& stream) {
  Decoded d;
  jpeg_decompress_struct info;
  ErrorJump err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JumpOnError;
  err.mgr.emit_message = Quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    d.ok = false;
    return d;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&info, TRUE);
  if (info.num_components == 4) {
    info.jpeg_color_space = JCS_CMYK;
    info.out_color_space = JCS_CMYK;
  } else {
    info.out_color_space = JCS_RGB;
  }
  info.do_fancy_upsampling = FALSE;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  d.width = static_cast<int>(info.output_width);
  d.height = static_cast<int>(info.output_height);
  d.components = info.output_components;
  const std::size_t stride = static_cast<std::size_t>(d.width) * d.components;
  d.pixels.resize(stride * d.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = d.pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  d.ok = true;
  return d;
}

// libjpeg's encode of rows of samples (components bytes a pixel) in the given colour space;
// configure sets the quality, sampling and coding after libjpeg's defaults.
template <typename Configure>
Bytes LibEncodeSamples(const Bytes& samples, int w, int h, J_COLOR_SPACE space, int components,
                       Configure configure) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(w) * components *
                                                             info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// libjpeg's encode of R, G, B rows with the given luma sampling and restart rows.
inline Bytes LibEncode(const Bytes& rgb, int w, int h, int quality, int hs, int vs,
                       int restartRows, int restartMcus = 0, bool progressive = false) {
  return LibEncodeSamples(rgb, w, h, JCS_RGB, 3, [&](jpeg_compress_struct& info) {
    jpeg_set_quality(&info, quality, TRUE);
    info.comp_info[0].h_samp_factor = hs;
    info.comp_info[0].v_samp_factor = vs;
    info.restart_in_rows = restartRows;
    info.restart_interval = static_cast<unsigned>(restartMcus);
    info.dct_method = JDCT_ISLOW;
    if (progressive) jpeg_simple_progression(&info);
  });
}

struct OurDecode {
  Decoded picture;
  std::vector<int> answers;
  int lastAnswer = -1;
};

// Drives our decoder as the picture files do: chunks of chunkSize (the last one shorter), the
// same out buffer for every call, a zero-length call once the stream has no more bytes.
inline OurDecode Decode(const Bytes& stream, std::size_t chunkSize, int outSize = 307200) {
  OurDecode r;
  ResetJpegDecoder();
  Bytes out(static_cast<std::size_t>(outSize));
  std::size_t offset = 0;
  std::size_t len = std::min(chunkSize, stream.size());
  int comps = 0;
  for (int calls = 0; calls < 10000000; ++calls) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    const int answer = DecodeJpegStream(len ? stream.data() + offset : nullptr,
                                        static_cast<int>(len), out.data(), outSize, &produced, &w,
                                        &h, &rw, &rc, 0);
    r.answers.push_back(answer);
    r.lastAnswer = answer;
    if (w > 0 && r.picture.width == 0) {
      r.picture.width = w;
      r.picture.height = h;
    }
    if (rc > 0) comps = produced / (rc * rw);
    if (answer == kJpegDecodeRows || answer == kJpegDecodeOutputFull ||
        answer == kJpegDecodeFinished) {
      r.picture.pixels.insert(r.picture.pixels.end(), out.begin(), out.begin() + produced);
    }
    if (answer == kJpegDecodeFinished) {
      r.picture.ok = true;
      break;
    }
    if (answer == kJpegDecodeFailed) break;
    if (answer == kJpegDecodeRows || answer == kJpegDecodeNeedInput) {
      offset += len;
      len = std::min(chunkSize, stream.size() - offset);
    }
  }
  r.picture.components = comps;
  if (r.picture.ok && comps == 0 && r.picture.width > 0)
    r.picture.components =
        static_cast<int>(r.picture.pixels.size() / (r.picture.width * r.picture.height));
  return r;
}

inline double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, int stepA = 1,
                   int stepB = 1, int channels = 1) {
  double se = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double d = static_cast<double>(a[i * stepA + c]) - b[i * stepB + c];
      se += d * d;
      ++count;
    }
  }
  if (se == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (se / count));
}

// Positions of the two-byte markers (FF xx with xx not 00) in a stream.
inline std::vector<std::pair<std::size_t, int>> Markers(const Bytes& s, std::size_t from) {
  std::vector<std::pair<std::size_t, int>> m;
  for (std::size_t i = from; i + 1 < s.size(); ++i) {
    if (s[i] == 0xFF && s[i + 1] != 0x00) {
      m.emplace_back(i, s[i + 1]);
      ++i;
    } else if (s[i] == 0xFF) {
      ++i;
    }
  }
  return m;
}

// Offset of the first byte after the SOS segment.
inline std::size_t ScanStart(const Bytes& s) {
  std::size_t i = 2;
  while (i + 4 <= s.size()) {
    const int marker = s[i + 1];
    const std::size_t len = (static_cast<std::size_t>(s[i + 2]) << 8) | s[i + 3];
    if (marker == 0xDA) return i + 2 + len;
    i += 2 + len;
  }
  return s.size();
}

// Offset of the first segment with the given marker (from after SOI), or npos.
inline std::size_t FindSegment(const Bytes& s, int marker) {
  std::size_t i = 2;
  while (i + 4 <= s.size()) {
    if (s[i + 1] == marker) return i;
    if (s[i + 1] == 0xDA) break;
    i += 2 + ((static_cast<std::size_t>(s[i + 2]) << 8) | s[i + 3]);
  }
  return std::string::npos;
}

}  // namespace jpegtest
