/*
 * Builds small pixel buffers and drives a filter host over them, so that tests can compare what a
 * filter writes when it gets the picture in different ways. An Image owns the bytes and lends them
 * to the host through a descriptor. The picture then travels whole in memory, as output bands, as
 * source pieces handed over on request, or as strips pushed by the caller. In the two
 * callback-driven runs a Recorder sits between host and test: it logs events and lets a lambda
 * supply buffers or collect finished bands. ScriptedFilter replaces a real filter and answers from
 * a shared Script that must be set beforehand.
 */
#include "FilterTestSupport.h"

#include <algorithm>

namespace filtertest {

Image::Image(int w, int h, int fmt, std::uint8_t fill, int extraStride)
    : width(w), height(h), format(fmt) {
  // Rows are packed without alignment: 3 pixels of 3 bytes give a stride of 9. extraStride adds
  // padding bytes to every row.
  stride = w * BytesPerPixel() + extraStride;
  bytes.assign(static_cast<std::size_t>(stride) * h, fill);
}

int Image::BytesPerPixel() const {
  int spp = 0, bps = 0;
  DecodePixelFormat(format, &spp, &bps);
  return spp * bps;
}

// The descriptor borrows the bytes, so the image must outlive it and its vector must not be
// reallocated meanwhile. The sub-rectangle ends at the full size.
UCImageDesc Image::Desc() {
  UCImageDesc d;
  d.fullWidth = d.width = width;
  d.fullHeight = d.height = height;
  d.stride = stride;
  d.pixels = bytes.data();
  d.format = format;
  d.subRight = width;
  d.subBottom = height;
  return d;
}

std::vector<std::string> Image::Text() const {
  std::vector<std::string> rows;
  // The length is passed explicitly, so padding is left out and a zero pixel does not end the
  // string.
  for (int y = 0; y < height; ++y) rows.emplace_back(reinterpret_cast<const char*>(Row(y)), width);
  return rows;
}

Image GrayFromText(const std::vector<std::string>& rows) {
  // The first row fixes the width, so there must be at least one row and no later one may be
  // shorter.
  Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), UCPF_GRAY8);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) *image.Pixel(x, y) = static_cast<std::uint8_t>(rows[y][x]);
  return image;
}

void FillNoise(Image& image, unsigned seed) {
  unsigned v = seed * 2654435761u + 1;
  // Runs over the raw buffer, so padding and unused fourth bytes get noise too. Bits 16 to 23 are
  // taken because the low bits of such a generator repeat quickly.
  for (auto& b : image.bytes) {
    v = v * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(v >> 16);
  }
}

RgbPixel GetRgb(const Image& image, int x, int y) {
  int r = 0, g = 0, b = 0, u = 0;
  PixelSampleIndexes(image.format, &r, &g, &b, &u);
  // The sample indexes serve as byte offsets, which fits formats with one byte per sample.
  const std::uint8_t* p = image.Row(y) + x * image.BytesPerPixel();
  return {p[r], p[g], p[b]};
}

void SetRgb(Image& image, int x, int y, RgbPixel c) {
  int r = 0, g = 0, b = 0, u = 0;
  PixelSampleIndexes(image.format, &r, &g, &b, &u);
  std::uint8_t* p = image.Pixel(x, y);
  p[r] = static_cast<std::uint8_t>(c.r);
  p[g] = static_cast<std::uint8_t>(c.g);
  p[b] = static_cast<std::uint8_t>(c.b);
}

int ExecuteFilter(Image& src, Image* dst, const FilterCall& call, unsigned mode, int bandLines) {
  UCImageDesc s = src.Desc(), d;
  if (dst) d = dst->Desc();
  UtilFilter host(&s, dst ? &d : nullptr, call.filterId, call.parameterLength, call.parameters);
  // A constructor cannot return a code, so its failure is read here and Execute is not reached.
  if (host.GetLastError()) return host.GetLastError();
  return host.Execute(nullptr, mode, bandLines);
}

RoadOutput RunBandOutput(const Image& picture, Image& bandBuffer, const FilterCall& call,
                         int bandLines) {
  // The picture is const and Desc() needs a writable image, so the run works on a copy.
  Image copy = picture;
  UCImageDesc s = copy.Desc();
  RoadOutput output;
  Recorder recorder;
  recorder.answer = [&](int event, UtilFilter* host) {
    UCImageDesc* d = host->GetWorkingDestination();
    // The host was built without a destination; its memory arrives here, and bandBuffer must be
    // large enough for one band.
    if (event == UCFE_NEED_DESTINATION) d->pixels = bandBuffer.bytes.data();
    if (event == UCFE_OUTPUT_READY)
      output.bytes.insert(output.bytes.end(), d->pixels, d->pixels + d->height * d->stride);
    return 0;
  };
  UtilFilter host(&s, nullptr, call.filterId, call.parameterLength, call.parameters);
  host.SetUserData(&recorder);
  output.result = host.Execute(Recorder::Callback, UCM_BOTH | UCM_BAND_OUTPUT, bandLines);
  return output;
}

RoadOutput RunStripFed(const Image& picture, Image& bandBuffer, const FilterCall& call,
                       int bandLines) {
  Image copy = picture;
  UCImageDesc s = copy.Desc();
  // Without source pixels the host has to ask for each piece through the callback.
  s.pixels = nullptr;
  UCImageDesc b = bandBuffer.Desc();
  RoadOutput output;
  Recorder recorder;
  recorder.answer = [&](int event, UtilFilter* host) {
    if (event == UCFE_NEED_SOURCE) {
      UCImageDesc* ws = host->GetWorkingSource();
      // stripFirstLine says which source row the requested piece starts at, so the pointer moves
      // with each request while the copy stays whole.
      ws->pixels = copy.Row(ws->stripFirstLine);
      ws->stride = copy.stride;
    }
    if (event == UCFE_OUTPUT_READY) {
      const UCImageDesc* d = host->GetWorkingDestination();
      // Copied at once, since the same band buffer is used again. Whole strides are taken, padding
      // included.
      output.bytes.insert(output.bytes.end(), d->pixels, d->pixels + d->height * d->stride);
    }
    return 0;
  };
  UtilFilter host(&s, &b, call.filterId, call.parameterLength, call.parameters);
  host.SetUserData(&recorder);
  output.result = host.ExecuteStreaming(Recorder::Callback, UCM_BOTH, bandLines);
  return output;
}

PushedRun RunPushedStrips(const Image& picture, Image& out, const FilterCall& call,
                          int bandLines) {
  Image copy = picture;
  UCImageDesc s = copy.Desc();
  UtilFilter host(&s, nullptr, call.filterId, call.parameterLength, call.parameters);
  PushedRun run;
  int left = 0;
  run.begin = host.BeginProcess(&run.overlap, &left);
  if (run.begin != UCR_SUCCESS) return run;
  const int height = picture.height;
  int sourceLine = 0;
  // Steps through output lines, while sourceLine runs ahead by the overlap; bandLines must be
  // above zero. With height 10, bands of 4 and overlap 2, the pushes hold 6, 4 and 0 source lines
  // for 4, 4 and 2 output lines.
  for (int line = 0; line < height; line += bandLines) {
    const int lines = std::min(line == 0 ? bandLines + run.overlap : bandLines, height - sourceLine);
    UCImageDesc strip = copy.Desc();
    strip.pixels = copy.Row(sourceLine);
    strip.height = lines;
    UCImageDesc dst = out.Desc();
    dst.pixels = out.Row(line);
    dst.height = std::min(bandLines, height - line);
    // Once the source is used up a null strip is pushed, which lets the filter deliver its
    // remaining output lines.
    run.strips.push_back(host.ProcessStrip(lines > 0 ? &strip : nullptr, &dst, &left));
    // Leaving here keeps run.end at -1, which shows that EndProcess was not called.
    if (run.strips.back() != UCR_SUCCESS) return run;
    sourceLine += lines;
  }
  run.end = host.EndProcess();
  return run;
}

int Recorder::Callback(void* user, int event, UtilFilter* host) {
  auto* self = static_cast<Recorder*>(user);
  // Logged before the rule answers, so an event that stops the run is counted as well.
  self->events.push_back(event);
  if (event == UCFE_PROGRESS) self->percents.push_back(host->GetPercent());
  if (event == UCFE_OUTPUT_READY) self->destinations.push_back(*host->GetWorkingDestination());
  return self->answer ? self->answer(event, host) : 0;
}

int Recorder::Count(int event) const {
  int n = 0;
  for (int e : events) n += e == event;
  return n;
}

// The filter is created from the host alone, so its script can only reach it through this static.
// It must point to a live Script before GetInfo or Command runs.
Script* ScriptedFilter::s_script = nullptr;

int ScriptedFilter::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  FillInfo(info, "Scripted", 3, 3, s_script->formatMask, s_script->overlap, 0);
  return UCR_SUCCESS;
}

int ScriptedFilter::Command(int code, std::intptr_t argument) {
  s_script->commands.push_back(code);
  if (code == UCC_PROCESS_STRIP) {
    s_script->strips.push_back(*m_pSource);
    s_script->outputs.push_back(*m_pDestination);
    if (s_script->pullBands) {
      std::uint8_t* band = nullptr;
      // UC_NO_BAND_LIMIT is an answer and not a size, so it ends the loop just as zero or a
      // negative number does.
      for (int n = m_pHost->NextOutputBand(&band); n > 0 && n != UC_NO_BAND_LIMIT;
           n = m_pHost->NextOutputBand(&band)) {
        s_script->bands.push_back(n);
        if (OutputBandReady(n) <= 0) break;
      }
    }
  }
  // Only attach runs for real: the scripted filter leaves the pixels alone.
  const int base = code == UCC_ATTACH ? UCFilter::Command(code, argument) : UCR_SUCCESS;
  // The overlap answer has its own field and wins over an entry for the same command in results.
  if (code == UCC_OVERLAP_LINES) return s_script->overlapAnswer;
  // A scripted result also replaces the answer of a real attach, which has already run by then.
  auto it = s_script->results.find(code);
  if (it != s_script->results.end()) return it->second;
  return base;
}

UCFilterEntry ScriptedEntry(unsigned flags) {
  return UCFilterEntry{100, flags, CreateFilter<ScriptedFilter>, "SCRIPTED"};
}

}  // namespace filtertest
