#pragma once
// A whole JPEG stream in memory decoded by libjpeg, as the reference the picture readers'
// targets compare with. Only a stream libjpeg reads without a warning is given: a damaged one
// is filled in by each decoder in its own way.
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <jpeglib.h>

#include "fuzz/PixelCompare.h"

namespace fuzzlibjpeg {

// How the samples are turned into colours.
enum class Colours {
  // libjpeg's own choice, into red, green, blue; three channels (a grey picture too).
  kLibrary,
  // The choice the program's streaming decoder documents (ImageProcessing/JpegDecoder.h): an
  // Adobe segment's transform (0 the samples as stored, else YCbCr or YCCK), and without one
  // YCbCr or YCCK. Three components come as red, green, blue; four as libjpeg's CMYK output
  // (the inks: 255 minus red, green and blue of a YCCK stream, the stored samples of an
  // untransformed one) and the fourth sample. A stream with an APP0 segment other than JFIF
  // is not given: whether that decoder then keeps its samples as stored depends on the layout.
  kStreamDecoder,
};

namespace detail {

struct Errors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

inline void Jump(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }

inline void Count(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

inline void Quiet(j_common_ptr) {}

// An error manager that jumps back on an error, counts warnings and prints nothing.
inline jpeg_error_mgr* Quietly(Errors* errors) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors->pub);
  manager->error_exit = Jump;
  manager->emit_message = Count;
  manager->output_message = Quiet;
  return manager;
}

inline bool HasForeignApp0(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 && !(m->data_length >= 5 && std::memcmp(m->data, "JFIF", 5) == 0)) return true;
  }
  return false;
}

// Every block's inverse transform, taken exactly (in double precision), stays within the range
// libjpeg limits by table, 384 either side of mid grey with a margin for its rounding: past it
// libjpeg's samples wrap where another decoder's saturate.
inline bool CoefficientsStayInRange(j_decompress_ptr info) {
  constexpr double kMost = 380;
  double basis[8][8];  // basis[x][u] = C(u) / 2 * cos((2x + 1) u pi / 16)
  for (int x = 0; x < 8; ++x) {
    for (int u = 0; u < 8; ++u) basis[x][u] = (u == 0 ? 0.70710678118654752 : 1.0) / 2 * std::cos((2 * x + 1) * u * M_PI / 16);
  }
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(info);
  for (int c = 0; c < info->num_components; ++c) {
    const jpeg_component_info& component = info->comp_info[c];
    const JQUANT_TBL* quant = component.quant_table;
    if (!quant) return false;
    for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
      JBLOCKARRAY blocks =
          (*info->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(info), arrays[c], row, 1, FALSE);
      for (JDIMENSION col = 0; col < component.width_in_blocks; ++col) {
        // Coefficients and steps are in natural order: row v = k / 8, column u = k % 8.
        double rows[8][8];  // rows[v][x]: each coefficient row transformed along x
        for (int v = 0; v < 8; ++v) {
          for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int u = 0; u < 8; ++u) sum += basis[x][u] * blocks[0][col][v * 8 + u] * quant->quantval[v * 8 + u];
            rows[v][x] = sum;
          }
        }
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            double sample = 0;
            for (int v = 0; v < 8; ++v) sample += basis[y][v] * rows[v][x];
            if (std::fabs(sample) > kMost) return false;
          }
        }
      }
    }
  }
  return true;
}

// Huffman tables of only the symbols the format defines: differences of at most 11 bits, and
// coefficients of at most 10 bits after a run, where size 0 is only the block's end or a run
// of sixteen zeros. Decoders take the others each in their own way.
inline bool TablesAreDefined(j_decompress_ptr info) {
  const auto defined = [](const JHUFF_TBL* table, bool ac) {
    if (!table) return true;
    int count = 0;
    for (int length = 1; length <= 16; ++length) count += table->bits[length];
    for (int i = 0; i < count && i < 256; ++i) {
      const int symbol = table->huffval[i];
      if (!ac && symbol > 11) return false;
      if (ac && ((symbol & 15) > 10 || ((symbol & 15) == 0 && symbol != 0x00 && symbol != 0xF0))) return false;
    }
    return true;
  };
  for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
    if (!defined(info->dc_huff_tbl_ptrs[i], false) || !defined(info->ac_huff_tbl_ptrs[i], true)) return false;
  }
  return true;
}

}  // namespace detail

// The picture, or nothing when libjpeg refuses or warns, the stream has no 1, 3 or 4
// components the way colours asks, or it is larger than maxPixels. The streaming decoder's
// reference also leaves out streams with symbols the format does not define (TablesAreDefined)
// or coefficients that leave libjpeg's range (CoefficientsStayInRange), and upsamples chroma by
// repeating samples, as that decoder does.
inline std::optional<fuzzpixels::Picture> Decode(const std::uint8_t* data, std::size_t size, Colours colours,
                                                 long maxPixels = 4096L * 4096L) {
  if (size == 0) return std::nullopt;
  jpeg_decompress_struct info;
  detail::Errors errors;
  info.err = detail::Quietly(&errors);
  // Filled only before any jump back, so kept in memory the jump does not restore.
  static thread_local fuzzpixels::Picture picture;
  picture = fuzzpixels::Picture();
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  if (colours == Colours::kStreamDecoder) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool inRange = static_cast<long>(info.image_width) * info.image_height <= maxPixels &&
                         detail::TablesAreDefined(&info) && detail::CoefficientsStayInRange(&info) &&
                         errors.pub.num_warnings == 0;
    jpeg_abort_decompress(&info);
    if (!inRange) {
      jpeg_destroy_decompress(&info);
      return std::nullopt;
    }
  }
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&info, JPEG_APP0, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  const int components = info.num_components;
  bool ok = static_cast<long>(info.image_width) * info.image_height <= maxPixels;
  if (colours == Colours::kLibrary) {
    ok = ok && (components == 1 || components == 3);
    info.out_color_space = JCS_RGB;
  } else {
    ok = ok && (components == 3 || components == 4) && !detail::HasForeignApp0(&info);
    const bool asStored = info.saw_Adobe_marker && info.Adobe_transform == 0;
    if (components == 3) {
      info.jpeg_color_space = asStored ? JCS_RGB : JCS_YCbCr;
      info.out_color_space = JCS_RGB;
    } else {
      info.jpeg_color_space = asStored ? JCS_CMYK : JCS_YCCK;
      info.out_color_space = JCS_CMYK;
    }
    info.do_fancy_upsampling = FALSE;
  }
  if (!ok) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_start_decompress(&info);
  picture = fuzzpixels::Picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &picture.At(0, static_cast<int>(info.output_scanline), 0);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const bool clean = errors.pub.num_warnings == 0;
  jpeg_destroy_decompress(&info);
  if (!clean) return std::nullopt;
  return picture;
}

// The head of a stream as libjpeg reads it: per component its id, sampling factors (horizontal
// times 16 plus vertical, as the frame header holds them) and quantisation table, the tables in
// natural order, and the restart interval. Nothing when libjpeg refuses the head.
struct StreamHead {
  int components = 0;
  int ids[4] = {};
  int factors[4] = {};
  int tableOf[4] = {};
  bool defined[NUM_QUANT_TBLS] = {};
  std::uint16_t tables[NUM_QUANT_TBLS][DCTSIZE2] = {};
  unsigned restartInterval = 0;
};

inline std::optional<StreamHead> HeadOf(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  jpeg_decompress_struct info;
  detail::Errors errors;
  info.err = detail::Quietly(&errors);
  static thread_local StreamHead head;
  head = StreamHead();
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  head.components = info.num_components;
  for (int c = 0; c < info.num_components && c < 4; ++c) {
    head.ids[c] = info.comp_info[c].component_id;
    head.factors[c] = info.comp_info[c].h_samp_factor * 16 + info.comp_info[c].v_samp_factor;
    head.tableOf[c] = info.comp_info[c].quant_tbl_no;
  }
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (!info.quant_tbl_ptrs[t]) continue;
    head.defined[t] = true;
    std::memcpy(head.tables[t], info.quant_tbl_ptrs[t]->quantval, sizeof head.tables[t]);
  }
  head.restartInterval = info.restart_interval;
  jpeg_destroy_decompress(&info);
  return head;
}

// The luminance and chrominance tables of the standard's annex K scaled to a quality, in natural
// order, as libjpeg builds them for a baseline stream.
struct QualityTables {
  std::uint16_t luminance[DCTSIZE2] = {};
  std::uint16_t chrominance[DCTSIZE2] = {};
};

inline QualityTables TablesAt(int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  QualityTables out;
  std::memcpy(out.luminance, info.quant_tbl_ptrs[0]->quantval, sizeof out.luminance);
  std::memcpy(out.chrominance, info.quant_tbl_ptrs[1]->quantval, sizeof out.chrominance);
  jpeg_destroy_compress(&info);
  return out;
}

}  // namespace fuzzlibjpeg
