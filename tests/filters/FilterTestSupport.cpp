#include "FilterTestSupport.h"

namespace filtertest {

Image::Image(int w, int h, int fmt, std::uint8_t fill, int extraStride)
    : width(w), height(h), format(fmt) {
  stride = w * BytesPerPixel() + extraStride;
  bytes.assign(static_cast<std::size_t>(stride) * h, fill);
}

int Image::BytesPerPixel() const {
  int spp = 0, bps = 0;
  DecodePixelFormat(format, &spp, &bps);
  return spp * bps;
}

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
  for (int y = 0; y < height; ++y) rows.emplace_back(reinterpret_cast<const char*>(Row(y)), width);
  return rows;
}

Image GrayFromText(const std::vector<std::string>& rows) {
  Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), UCPF_GRAY8);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) *image.Pixel(x, y) = static_cast<std::uint8_t>(rows[y][x]);
  return image;
}

void FillNoise(Image& image, unsigned seed) {
  unsigned v = seed * 2654435761u + 1;
  for (auto& b : image.bytes) {
    v = v * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(v >> 16);
  }
}

int Recorder::Callback(void* user, int event, UtilFilter* host) {
  auto* self = static_cast<Recorder*>(user);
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
      for (int n = m_pHost->NextOutputBand(&band); n > 0 && n != UC_NO_BAND_LIMIT;
           n = m_pHost->NextOutputBand(&band)) {
        s_script->bands.push_back(n);
        if (OutputBandReady(n) <= 0) break;
      }
    }
  }
  // Only attach runs for real: the scripted filter leaves the pixels alone.
  const int base = code == UCC_ATTACH ? UCFilter::Command(code, argument) : UCR_SUCCESS;
  if (code == UCC_OVERLAP_LINES) return s_script->overlapAnswer;
  auto it = s_script->results.find(code);
  if (it != s_script->results.end()) return it->second;
  return base;
}

UCFilterEntry ScriptedEntry(unsigned flags) {
  return UCFilterEntry{100, flags, CreateFilter<ScriptedFilter>, "SCRIPTED"};
}

}  // namespace filtertest
