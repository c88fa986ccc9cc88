// What the previews of a page of 20 photos hold on screens of device pixel ratio 1, 2 and 3
// (range(0)): each 3000 x 2000 photo gets its preview as a picture read for the page does
// (fitted into CImageFrameItem::PreviewSide() for the ratio), every second one is shown turned
// by a quarter (which makes and keeps its turned preview), and the page is drawn once on a back
// image of the ratio. "preview_MB" counts the pixels and masks of every preview the items then
// hold, "back_MB" the back image; "side" is the preview's largest side. The figure is a count,
// not a time: the case runs once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"

namespace {

constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;
constexpr int kPhotos = 20;
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;

std::int64_t BytesOf(const CImage& image) {
  if (!image.IsValid()) return 0;
  std::int64_t bytes = static_cast<std::int64_t>(image.GetWidthBytes()) * image.GetHeight();
  if (image.HasMask()) bytes += BytesOf(*image.GetMask());
  return bytes;
}

std::int64_t PreviewBytes(CInsertImageFrameItem& item) {
  return BytesOf(*item.GetImage()) + BytesOf(*item.GetImage90()) + BytesOf(*item.GetImage180()) +
         BytesOf(*item.GetImage270());
}

void BM_PreviewMemoryAtRatio(benchmark::State& state) {
  const double ratio = static_cast<double>(state.range(0));
  CImageFrameItem::SetPreviewDevicePixelRatio(ratio);
  std::vector<BYTE> photo(static_cast<size_t>(kPhotoWidth) * kPhotoHeight * 4);
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<BYTE>(i * 31 / 7);
  const int target[2] = {CImageFrameItem::PreviewSide(), CImageFrameItem::PreviewSide()};
  double previewMB = 0, backMB = 0;
  for (auto _ : state) {
    CLayoutManager page;
    page.SetupPaper(3, 0, 0, 0, FALSE);
    std::vector<CInsertImageFrameItem*> photos;
    for (int i = 0; i < kPhotos; ++i) {
      auto* item = new CInsertImageFrameItem;
      const RECT r{80 + (i % 4) * 700, 100 + (i / 4) * 800, 730 + (i % 4) * 700, 820 + (i / 4) * 800};
      item->SetRect(&r);
      item->SetFrameNumber(i + 1);
      item->SetRotation(i % 2);
      double scale = 1.0;
      if (item->GetImage()->SetFromBGRA(photo.data(), kPhotoWidth, kPhotoHeight, target, &scale,
                                        RGB(255, 255, 255), TRUE) != IMG_OK) {
        state.SkipWithError("no preview");
        return;
      }
      item->SetHidden(FALSE);
      page.AddItem(0, item);
      photos.push_back(item);
    }
    const SIZE area{kViewWidth, kViewHeight};
    page.ZoomToFit(&area, FALSE);
    CImage back;
    if (!back.CreateAtRatio(kViewWidth, kViewHeight, ratio)) {
      state.SkipWithError("no back image");
      return;
    }
    const POINT origin{0, 0};
    page.DrawAtZoom(&back, &origin);
    std::int64_t bytes = 0;
    for (CInsertImageFrameItem* item : photos) bytes += PreviewBytes(*item);
    previewMB = static_cast<double>(bytes) / 1e6;
    backMB = static_cast<double>(BytesOf(back)) / 1e6;
  }
  CImageFrameItem::SetPreviewDevicePixelRatio(1.0);
  state.counters["preview_MB"] = previewMB;
  state.counters["back_MB"] = backMB;
  state.counters["side"] = target[0];
}

}  // namespace

BENCHMARK(BM_PreviewMemoryAtRatio)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
