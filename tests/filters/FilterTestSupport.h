#pragma once
// Small helpers shared by the filter engine tests: pixel buffers with descriptors, a recording
// callback and a scripted filter for the host protocol.
#include "filters/UCFilter.h"
#include "filters/UtilFilter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace filtertest {

// A pixel buffer and the descriptor a caller would fill for it.
struct Image {
  int width = 0;
  int height = 0;
  int format = UCPF_GRAY8;
  int stride = 0;
  std::vector<std::uint8_t> bytes;

  Image() = default;
  Image(int w, int h, int fmt, std::uint8_t fill = 0, int extraStride = 0);
  int BytesPerPixel() const;
  std::uint8_t* Row(int y) { return bytes.data() + static_cast<std::size_t>(stride) * y; }
  const std::uint8_t* Row(int y) const {
    return bytes.data() + static_cast<std::size_t>(stride) * y;
  }
  std::uint8_t* Pixel(int x, int y) { return Row(y) + x * BytesPerPixel(); }
  UCImageDesc Desc();
  // Rows of a gray image as text, one character per pixel.
  std::vector<std::string> Text() const;
};

Image GrayFromText(const std::vector<std::string>& rows);
// Deterministic pseudo-random bytes.
void FillNoise(Image& image, unsigned seed);

// The red, green and blue samples of a colour pixel.
struct RgbPixel {
  int r, g, b;
};
RgbPixel GetRgb(const Image& image, int x, int y);
void SetRgb(Image& image, int x, int y, RgbPixel c);

// A filter as the host makes it: registry id and parameter block.
struct FilterCall {
  int filterId = 0;
  int parameterLength = 0;
  const void* parameters = nullptr;
};

// Runs the filter over src in memory (into dst when given); the construction's failure when
// there is one, else Execute's answer.
int ExecuteFilter(Image& src, Image* dst, const FilterCall& call, unsigned mode, int bandLines);

// What a run along one of the host's banded roads answered and handed out on event 32, band
// after band (rows with the band buffer's stride).
struct RoadOutput {
  int result = 0;
  std::vector<std::uint8_t> bytes;
};

// Band output over a copy of picture (analysis and processing): the host is given bandBuffer on
// event 6.
RoadOutput RunBandOutput(const Image& picture, Image& bandBuffer, const FilterCall& call,
                         int bandLines);
// Strip-fed over a copy of picture (analysis and processing): every source piece is handed over
// on event 16 and the bands are written into bandBuffer, the destination.
RoadOutput RunStripFed(const Image& picture, Image& bandBuffer, const FilterCall& call,
                       int bandLines);

// Pushed strips over a copy of picture into out, bandLines output lines each: the first strip
// holds the band and the overlap, the last ones may hold no source lines. Stops at the first
// failing call; strips holds ProcessStrip's answers, band by band.
struct PushedRun {
  int begin = -1;
  int overlap = 0;
  std::vector<int> strips;
  int end = -1;
};
PushedRun RunPushedStrips(const Image& picture, Image& out, const FilterCall& call,
                          int bandLines);

// Records every event and answers through an optional rule.
struct Recorder {
  std::vector<int> events;
  std::vector<int> percents;
  std::vector<UCImageDesc> destinations;  // the working destination at every event 32
  std::function<int(int event, UtilFilter* host)> answer;

  static int Callback(void* user, int event, UtilFilter* host);
  int Count(int event) const;
};

// A filter whose every command is logged and answered from a script.
struct Script {
  std::vector<int> commands;
  std::map<int, int> results;           // command -> result (0 when absent)
  std::vector<UCImageDesc> strips;      // working source at every command 10
  std::vector<UCImageDesc> outputs;     // working destination at every command 10
  int overlap = 0;
  int formatMask = UCPF_MASK_ALL;
  int overlapAnswer = -1;               // answer to command 7
  bool pullBands = false;               // command 10 asks for output bands until none are left
  std::vector<int> bands;               // their sizes
};

class ScriptedFilter : public UCFilter {
 public:
  explicit ScriptedFilter(UtilFilter* host) : UCFilter(host) {}
  static Script* s_script;
  int GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) override;
  int Command(int code, std::intptr_t argument) override;
};

// A registry row for the scripted filter with the given capability flags.
UCFilterEntry ScriptedEntry(unsigned flags);

}  // namespace filtertest
