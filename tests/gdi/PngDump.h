#pragma once
// Writes a bitmap as a PNG file so that a test's picture can be looked at. Tests only.
#include <QImage>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"

namespace zuftest {

inline bool DumpPng(const Bitmap& bitmap, const std::string& path) {
  EnsureFontSystem();
  QImage out(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      COLORREF c = bitmap.GetPixel(x, y);
      out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return out.save(QString::fromStdString(path), "PNG");
}

}  // namespace zuftest
