#pragma once
// The image CImage::SetFromBGRA makes of a whole picture reduced into a target size (fitSize
// set), built from the picture's rows as a reader decodes them: the same pixels, the same scale
// and the same mask, while only one band of source rows is held (a picture that fits the target
// already is small and is held whole). The rows' fourth bytes are the transparency, as
// SetFromBGRA takes them: once a row has any, their plane is kept (a byte a pixel, the rows
// before it zero) for the mask's stretch at the end; an opaque picture keeps none.
#include <functional>
#include <memory>

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "ImageProcessing/StretchTiles.h"

class CImage;

class FittedImageRows : public ImageRowSink {
 public:
  FittedImageRows(CImage* image, int targetWidth, int targetHeight, COLORREF background);
  ~FittedImageRows() override;
  FittedImageRows(const FittedImageRows&) = delete;
  FittedImageRows& operator=(const FittedImageRows&) = delete;

  bool Begin(int width, int height) noexcept override;
  BYTE* Row(int y) noexcept override;
  bool RowDone(int y) noexcept override;

  // Called with each band of rows once its last row is in, before the band's memory takes the
  // next rows: rows top..top + count - 1 (0 the top row), which come in that order, given
  // bottom-up one after another (row top + count - 1 first), as a bottom-up 32-bit file holds
  // them. A picture held whole is one band, given with its last row.
  using BandDone = std::function<void(int top, int count, const BYTE* rows)>;
  void OnBandDone(BandDone done) { m_bandDone = std::move(done); }

  // After the last row: SetFromBGRA's result, the scale into scaleOut; a failure releases the
  // image.
  int Finish(double* scaleOut);

 private:
  bool Fail(int code) noexcept;
  // Row y's fourth bytes into the plane, which is made when the first of them is not 0.
  bool KeepTransparency(int y, const BYTE* row) noexcept;

  CImage* m_image;
  int m_targetWidth, m_targetHeight;
  COLORREF m_background;
  int m_width = 0, m_height = 0;
  int m_result = IMG_FAILED;  // IMG_OK while every step so far succeeded
  int m_rowsDone = 0;
  double m_scale = 1.0;
  // Whole: the small picture's bottom-up rows. Reduced: the current band, its row of tiles.
  bool m_whole = false;
  pixelconvert::PageBuffer m_rows;
  std::unique_ptr<StretchTiles> m_tiles;
  BITMAPINFO* m_header = nullptr;
  int m_band = -1;
  int m_bandTop = 0;  // the first row of the current band
  int m_lines = 0;
  BandDone m_bandDone;
  // Bottom-up, rows padded to 4 bytes, as the grey stretch reads them; null while opaque.
  pixelconvert::PageBuffer m_plane;
};
