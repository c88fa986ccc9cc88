// The page preview picture of an A4 page (paper 3, bordered, portrait) with 30 items: 10
// background pictures of 2000 x 1500 from their working copies, 10 strings and 10 lines.
// Reports seconds per preview, the resident memory before it and the process's peak resident
// memory while previewing (the peak of building the page is reset first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/ImageFile.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"

namespace {

constexpr int kPictureWidth = 2000;
constexpr int kPictureHeight = 1500;

// The process's resident high-water mark (VmHWM) in megabytes; -1 when it cannot be read.
double PeakMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double megabytes = -1;
  while (std::fgets(line, sizeof line, status)) {
    long kilobytes = 0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) megabytes = kilobytes / 1024.0;
  }
  std::fclose(status);
  return megabytes;
}

// Lowers the high-water mark to the present resident size, so that the peak read afterwards
// is that of the work measured and not of building the page.
bool ResetPeak() {
  std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  if (!clear) return false;
  const bool ok = std::fputs("5", clear) >= 0;
  return std::fclose(clear) == 0 && ok;
}

double ResidentMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double megabytes = -1;
  while (std::fgets(line, sizeof line, status)) {
    long kilobytes = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) megabytes = kilobytes / 1024.0;
  }
  std::fclose(status);
  return megabytes;
}

std::string TempNative(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

// A photograph-like picture: smooth gradients with some texture, so the coder has work to do.
std::string WritePicture(int index) {
  std::vector<BYTE> px(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      BYTE* p = &px[(static_cast<std::size_t>(y) * kPictureWidth + x) * 4];
      p[0] = static_cast<BYTE>((x / 8 + index * 20) & 255);
      p[1] = static_cast<BYTE>((y / 6 + (x ^ y) % 17) & 255);
      p[2] = static_cast<BYTE>((x + y) / 14 + index * 7);
    }
  const std::string path = fs::FromNativePath(TempNative("bench_preview_" + std::to_string(index) + ".bmp"));
  CBMPFile file;
  if (file.SaveRaw(path, px.data(), nullptr, kPictureWidth, kPictureHeight) != IMG_OK) return "";
  return path;
}

template <typename T>
T* Add(CLayoutManager* page, RECT r) {
  auto item = std::make_unique<T>();
  item->SetRect(&r);
  T* raw = item.get();
  page->m_itemList.push_front(std::move(item));
  return raw;
}

bool BuildPage(CLayoutManager* page) {
  page->m_dimensions = CLayoutManager::LookupPaperDimensions(3, 0, 0);
  page->m_margins = CLayoutManager::LookupMargins(0, 0);
  page->SetOrientation(0);
  const RECT p = page->GetPrintableRect();
  const LONG w = p.right - p.left, h = p.bottom - p.top;
  for (int i = 0; i < 10; ++i) {
    const std::string source = WritePicture(i);
    // Overlapping pictures over the whole page, each about a quarter of it.
    const LONG x = p.left + (i % 2) * w / 2, y = p.top + (i / 2) * h / 5;
    auto* bg = Add<CBackgroundImageFrameItem>(page, RECT{x, y, x + w / 2, y + h / 4});
    if (source.empty() || bg->LoadImageFile(source) != 0) return false;
    bg->SetRotation(i % 4);
    std::remove(fs::ToNativePath(source).c_str());
  }
  LOGFONT lf;
  lf.lfHeight = -24;  // 90 dots
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  for (int i = 0; i < 10; ++i) {
    const LONG y = p.top + 100 + i * 380;
    auto* text = Add<CStringItem>(page, RECT{p.left + 100, y, p.left + 2300, y + 300});
    text->SetText("春の桜と夏の海を写した家族の思い出\r\nSpring and summer memories");
    text->SetLogFont(&lf);
    text->SetTextColor(RGB(20, 20, 120));
    text->SetShadow(i % 2);
    text->SetShadowOffset(POINT{8, 8});
    text->SetBackground(i % 3 == 0);
    text->SetBackColor(RGB(250, 240, 200));
    text->SetDirection(i % 4);
  }
  for (int i = 0; i < 10; ++i) {
    auto* line = Add<CLineItem>(page, i % 2 ? RECT{p.left + 50 + 250 * i, p.top, p.left + 50 + 250 * i, p.bottom - 20}
                                            : RECT{p.left, p.top + 400 * i, p.right - 20, p.top + 400 * i});
    line->SetWidth(5 + 5 * i);
    line->SetColor(RGB(200, 30 * i, 40));
  }
  return true;
}

void SavePreview(benchmark::State& state) {
  const std::string native = TempNative("bench_preview.eff");
  const std::string path = fs::FromNativePath(native);
  CLayoutManager page;
  if (!BuildPage(&page)) {
    state.SkipWithError("pictures could not be made");
    return;
  }
  // The page built, its own peak forgotten: the peak below is the preview's (plus what the
  // built page keeps resident).
  const bool reset = ResetPeak();
  const double baseline = ResidentMegabytes();
  double seconds = 0;
  for (auto _ : state) {
    int quality = 90;
    const auto start = std::chrono::steady_clock::now();
    const int result = page.SavePreviewImage(path, "", 0, &quality, FALSE);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != 0) state.SkipWithError("SavePreviewImage failed");
  }
  std::remove(native.c_str());
  const RECT p = page.GetPrintableRect();
  state.counters["s"] = seconds / static_cast<double>(state.iterations());
  state.counters["resident_before_MB"] = baseline;
  state.counters["peak_MB"] = reset ? PeakMegabytes() : -1;
  state.counters["canvas_plus_mask_MB"] =
      2.0 * (p.right - p.left + 1) * (p.bottom - p.top + 1) * 4 / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(SavePreview)->Unit(benchmark::kMillisecond)->MinTime(3.0);
