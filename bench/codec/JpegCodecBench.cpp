// Our baseline encoder and streaming decoder beside libjpeg-turbo on one 4000 x 3000 photo-like
// picture at quality 90, sampling 0 (1x1) and 2 (2x2), and the two decoders on a real photo (the
// centre of a wallpaper photo of the system's, which scripts/bench installs) coded by
// libjpeg-turbo at quality 90 with the accurate DCT in both samplings; ours both as the picture
// files call it and with the whole stream at once. Each case reports megapixels per second, its
// processor time beside the real.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <jpeglib.h>

#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegEncoder.h"
#include "bench/common/BenchRatio.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Both the made picture and the crop of the real photo have this size, so one decoded picture
// takes 4000 * 3000 * 3 = 36,000,000 bytes and each iteration counts as 12 megapixels.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

// Built on the first call and kept for the life of the process. The noise starts from a fixed
// seed, so each run codes the same pixels. The encode cases call this once before their loop to
// keep the building out of the measured time.
const Bytes& Picture() {
  static const Bytes rgb = [] {
    Bytes p(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double fx = static_cast<double>(x) / kWidth, fy = static_cast<double>(y) / kHeight;
        double r = 120 + 90 * std::sin(fx * 5.0 + fy * 2.0) + 20 * std::sin(x * 0.07) * std::cos(y * 0.05);
        double g = 110 + 80 * std::cos(fy * 4.0 - fx * 1.5) + 15 * std::sin((x + y) * 0.03);
        double b = 100 + 70 * std::sin((fx + fy) * 3.0);
        // Flat tiles of 370 x 290 put hard edges among the smooth waves. The tile at x 0, y 0 has
        // the sum 0 and is flat; along the top row the next one begins at x = 1850, where 1850 /
        // 370 = 5.
        if ((x / 370 + y / 290) % 5 == 0) {
          r = 210;
          g = 180;
          b = 80;
        }
        // The unsigned state wraps at 32 bits. Its top byte modulo 5, less 2, gives noise from -2
        // to 2, and the same n goes to all three channels, so it changes brightness and hardly the
        // colour.
        state = state * 1664525u + 1013904223u;
        const int n = static_cast<int>((state >> 24) % 5) - 2;
        std::uint8_t* px = &p[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        px[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(r) + n, 0, 255));
        px[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(g) + n, 0, 255));
        px[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b) + n, 0, 255));
      }
    }
    return p;
  }();
  return rgb;
}

// As the picture files write: header, then bands of 32 rows through a 400000-byte block.
Bytes EncodeOurs(int sampling) {
  const Bytes& rgb = Picture();
  JpegEncodeParams p;
  p.width = kWidth;
  p.height = kHeight;
  p.sampling = sampling;
  p.quality = kQuality;
  Bytes block(400000), stream;
  // The reserve keeps the growth of the stream, and its copying, out of the measured time up to 8
  // MiB.
  stream.reserve(8u << 20);
  int len = 0;
  // A failure ends the process, since a time for a broken stream would mean nothing. The header
  // comes before any rows, and the same p goes through all the calls.
  if (EncodeJpegHeader(&p, block.data(), 400000, &len) != kJpegEncodeOk) std::abort();
  stream.insert(stream.end(), block.begin(), block.begin() + len);
  for (int row = 0; row < kHeight; row += 32) {
    const int a = EncodeJpegRows(&p, rgb.data() + static_cast<std::size_t>(row) * kWidth * 3,
                                 block.data(), 400000, &len, 32);
    // Both results leave coded bytes in the block, so the finishing call's bytes are appended too.
    // The loop ends by the row count: 3000 rows make 94 calls, the last one starting at row 2976.
    if (a != kJpegEncodeOk && a != kJpegEncodeFinished) std::abort();
    stream.insert(stream.end(), block.begin(), block.begin() + len);
  }
  return stream;
}

// Codes packed RGB, three bytes a pixel without row padding, into memory. With the standard error
// manager a libjpeg error prints its message and exits the process, so no call here is checked.
Bytes EncodeLib(const Bytes& rgb, int width, int height, int sampling) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQuality, TRUE);
  // Must follow jpeg_set_defaults, which sets the factors itself. The chroma components keep 1x1,
  // so the luma factors alone choose the sampling: 0 gives 1x1 (4:4:4), 2 gives 2x2 (4:2:0), and
  // another value would give 2x1 (4:2:2).
  info.comp_info[0].h_samp_factor = sampling == 0 ? 1 : 2;
  info.comp_info[0].v_samp_factor = sampling == 2 ? 2 : 1;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg only reads the row, but its row type is not const. Each write moves next_scanline
    // on, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(width) * 3 *
                                                         info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // mem and size hold their final values only after jpeg_finish_compress. The library allocated
  // the buffer, and jpeg_destroy_compress does not release it, so it is freed here after the copy.
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// As the picture files read: 5000-byte chunks, a 307200-byte output block copied into the picture.
void DecodeOurs(const Bytes& stream, Bytes& picture) {
  static Bytes out(307200);
  // The decoder carries its state from call to call, so each stream has to begin with a reset.
  ResetJpegDecoder();
  std::size_t offset = 0, len = std::min<std::size_t>(5000, stream.size()), filled = 0;
  for (;;) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    const int a = DecodeJpegStream(stream.data() + offset, static_cast<int>(len), out.data(), 307200,
                                   &produced, &w, &h, &rw, &rc, 0);
    if (a == kJpegDecodeFailed) std::abort();
    // Rows can come with any result but the request for input, the finishing one included, so they
    // are copied before the loop is left. The picture must already have room for the whole image:
    // filled only counts the bytes and nothing here grows it.
    if (a != kJpegDecodeNeedInput) {
      std::copy(out.begin(), out.begin() + produced, picture.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += static_cast<std::size_t>(produced);
    }
    if (a == kJpegDecodeFinished) break;
    // Only these two results move on to the next chunk; after another one the same chunk is passed
    // again. A stream of 12000 bytes goes in as 5000, 5000 and 2000.
    if (a == kJpegDecodeRows || a == kJpegDecodeNeedInput) {
      offset += len;
      len = std::min<std::size_t>(5000, stream.size() - offset);
    }
  }
}

// The whole stream in one call, straight into the picture.
void DecodeOursWhole(const Bytes& stream, Bytes& picture) {
  ResetJpegDecoder();
  int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
  // The picture's size is the room the decoder is given, so it must hold the whole image. There is
  // no second call, so anything but a finished stream ends the process.
  const int a = DecodeJpegStream(stream.data(), static_cast<int>(stream.size()), picture.data(),
                                 static_cast<int>(picture.size()), &produced, &w, &h, &rw, &rc, 0);
  if (a != kJpegDecodeFinished) std::abort();
}

void DecodeLib(const Bytes& stream, Bytes& picture) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&info, TRUE);
  // Set after jpeg_read_header, which fills in the defaults, and before jpeg_start_decompress,
  // which acts on them.
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    // The library may deliver fewer than 16 rows a call; output_scanline tells how far it got.
    // Near the end the pointers stop at the last row: from scanline 2992 of 3000, the last eight
    // all point to row 2999 and none leaves the picture.
    for (int i = 0; i < 16; ++i)
      rows[i] = picture.data() + stride * std::min<JDIMENSION>(info.output_scanline + i, info.output_height - 1);
    jpeg_read_scanlines(&info, rows, 16);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// The real photo: the centre 4000 x 3000 of the largest Elephants wallpaper of the system's
// (which scripts/bench installs), decoded by libjpeg; empty when it is not there.
struct Photo {
  Bytes rgb;
  int width = 0;
  int height = 0;
};

// Read and decoded once. A file that can't be opened and a picture smaller than 4000 x 3000 both
// leave rgb empty, which DecodePhoto takes as no photo.
const Photo& RealPhoto() {
  static const Photo photo = [] {
    Photo p;
    std::FILE* f = std::fopen("/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg", "rb");
    if (!f) return p;
    Bytes stream;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
      stream.insert(stream.end(), chunk, chunk + n);
    std::fclose(f);
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    if (width >= kWidth && height >= kHeight) {
      // For a picture of 5640 x 3172 this gives left = 820 and top = 86.
      const int left = (width - kWidth) / 2, top = (height - kHeight) / 2;
      p.width = kWidth;
      p.height = kHeight;
      p.rgb.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
      Bytes row(static_cast<std::size_t>(width) * 3);
      while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&info, &r, 1);
        // Scanlines come strictly in order, so the rows above and below the crop are decoded too
        // and then dropped.
        if (y < top || y >= top + kHeight) continue;
        std::copy_n(row.begin() + left * 3, kWidth * 3,
                    p.rgb.begin() + static_cast<std::ptrdiff_t>(y - top) * kWidth * 3);
      }
    }
    // Abort rather than finish: for a picture that is too small no scanline was read, and
    // jpeg_finish_decompress treats unread scanlines as an error.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return p;
  }();
  return photo;
}

// The photo coded by libjpeg-turbo at quality 90 with the accurate DCT, 4:4:4 (sampling 0) or
// 4:2:0 (sampling 2); made once for each.
const Bytes& PhotoStream(const Photo& photo, int sampling) {
  // The key is the sampling alone, which is enough while there is a single photo. Adding an entry
  // to a map leaves the others in place, so the references returned earlier stay valid.
  static std::map<int, Bytes> streams;
  auto found = streams.find(sampling);
  if (found == streams.end())
    found = streams.emplace(sampling, EncodeLib(photo.rgb, photo.width, photo.height, sampling)).first;
  return found->second;
}

void SetRate(benchmark::State& state) {
  // The library divides a rate counter by the run's time: 10 iterations in 0.5 seconds give 120 /
  // 0.5 = 240 MP/s.
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void BM_EncodeOurs(benchmark::State& state) {
  Picture();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeOurs(static_cast<int>(state.range(0))));
  SetRate(state);
}
void BM_EncodeLibjpegTurbo(benchmark::State& state) {
  Picture();
  for (auto _ : state)
    benchmark::DoNotOptimize(EncodeLib(Picture(), kWidth, kHeight, static_cast<int>(state.range(0))));
  SetRate(state);
}
void BM_DecodeOurs(benchmark::State& state) {
  // The stream and the output picture are made before the loop, so only decoding is measured.
  const Bytes stream = EncodeOurs(static_cast<int>(state.range(0)));
  Bytes picture(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    DecodeOurs(stream, picture);
    benchmark::DoNotOptimize(picture.data());
  }
  SetRate(state);
}
// libjpeg-turbo decodes the same stream (ours) with its default settings.
void BM_DecodeLibjpegTurbo(benchmark::State& state) {
  const Bytes stream = EncodeOurs(static_cast<int>(state.range(0)));
  Bytes picture(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    DecodeLib(stream, picture);
    benchmark::DoNotOptimize(picture.data());
  }
  SetRate(state);
}

// The common body of the photo cases; they differ only in the decoder passed in, and for one
// sampling they all get the same stream.
void DecodePhoto(benchmark::State& state, void (*decode)(const Bytes&, Bytes&)) {
  const Photo& photo = RealPhoto();
  if (photo.rgb.empty()) {
    // A skipped case leaves no time behind, so its pair is missing from the ratio table as well.
    state.SkipWithError("no wallpaper photo installed (scripts/bench installs mate-backgrounds)");
    return;
  }
  const Bytes& stream = PhotoStream(photo, static_cast<int>(state.range(0)));
  Bytes picture(photo.rgb.size());
  for (auto _ : state) {
    decode(stream, picture);
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * photo.width * photo.height / 1e6,
      benchmark::Counter::kIsRate);
}
// As the picture files read (5000-byte chunks, the output block copied out), and whole.
void BM_DecodePhotoOurs(benchmark::State& state) { DecodePhoto(state, &DecodeOurs); }
void BM_DecodePhotoOursWhole(benchmark::State& state) { DecodePhoto(state, &DecodeOursWhole); }
void BM_DecodePhotoLibjpegTurbo(benchmark::State& state) { DecodePhoto(state, &DecodeLib); }

}  // namespace

// ArgName makes the case names end in "/sampling:0" and "/sampling:2". The pairs in main look the
// cases up by these exact names, so a change here has to be made there too.
BENCHMARK(BM_DecodePhotoOurs)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePhotoOursWhole)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePhotoLibjpegTurbo)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibjpegTurbo)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibjpegTurbo)->ArgName("sampling")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The last number of each pair is the goal for the reference's time divided by ours: 1.0 asks
  // for at least equal speed, 0.95 lets ours take about 5 percent longer.
  return benchratio::Main(
      argc, argv,
      {
          {"encode 1x1 vs libjpeg-turbo", "BM_EncodeOurs/sampling:0", "BM_EncodeLibjpegTurbo/sampling:0", 1.0},
          {"encode 2x2 vs libjpeg-turbo", "BM_EncodeOurs/sampling:2", "BM_EncodeLibjpegTurbo/sampling:2", 1.0},
          {"decode 1x1 vs libjpeg-turbo", "BM_DecodeOurs/sampling:0", "BM_DecodeLibjpegTurbo/sampling:0", 1.0},
          {"decode 2x2 vs libjpeg-turbo", "BM_DecodeOurs/sampling:2", "BM_DecodeLibjpegTurbo/sampling:2", 1.0},
          {"photo chunks 4:4:4 vs libjpeg-turbo", "BM_DecodePhotoOurs/sampling:0", "BM_DecodePhotoLibjpegTurbo/sampling:0", 0.95},
          {"photo chunks 4:2:0 vs libjpeg-turbo", "BM_DecodePhotoOurs/sampling:2", "BM_DecodePhotoLibjpegTurbo/sampling:2", 0.95},
          {"photo whole 4:4:4 vs libjpeg-turbo", "BM_DecodePhotoOursWhole/sampling:0", "BM_DecodePhotoLibjpegTurbo/sampling:0", 0.95},
          {"photo whole 4:2:0 vs libjpeg-turbo", "BM_DecodePhotoOursWhole/sampling:2", "BM_DecodePhotoLibjpegTurbo/sampling:2", 0.95},
      });
}
