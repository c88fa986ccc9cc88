#include "dialogs/ArtworkResources.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdint>

#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"

namespace {

// The bytes of an artwork file no larger than the provider takes; false for anything else.
bool ReadArtworkFile(const std::string& path, std::string* bytes) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info) || info.isDirectory ||
      info.size > ArtworkResourceProvider::kMaxFileBytes)
    return false;
  return fs::ReadFileBytes(path, bytes) && bytes->size() <= ArtworkResourceProvider::kMaxFileBytes;
}

// The picture in a file, as 32-bit colours with alpha; null when it is not one we take.
QImage ReadPicture(const std::string& path) {
  std::string bytes;
  if (!ReadArtworkFile(path, &bytes)) return {};
  // The size is read from the PNG header before anything is decoded, so a small file cannot
  // ask for a huge raster.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return {};
  const auto word = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t width = word(16), height = word(20);
  const auto maxSide = static_cast<std::uint32_t>(ArtworkResourceProvider::kMaxSide);
  if (width == 0 || height == 0 || width > maxSide || height > maxSide)
    return {};
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                   static_cast<int>(bytes.size()), "PNG");
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A vector source drawn at the size it names times a device pixel ratio, as 32-bit colours with
// alpha and that ratio; null when it is not one we take.
QImage RenderVector(const std::string& path, double ratio) {
  std::string bytes;
  if (!ReadArtworkFile(path, &bytes)) return {};
  QSvgRenderer renderer(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  const QSize size = renderer.defaultSize();
  if (!renderer.isValid() || size.width() <= 0 || size.height() <= 0 ||
      size.width() > ArtworkResourceProvider::kMaxSide || size.height() > ArtworkResourceProvider::kMaxSide)
    return {};
  const gdi::DeviceScale scale(ratio);
  QImage image(scale.Edge(size.width()), scale.Edge(size.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
  painter.end();
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  out.setDevicePixelRatio(scale.Ratio());
  return out;
}

// The logical size of a picture drawn for a device pixel ratio.
QSize LogicalSize(const QImage& image) {
  return QSize(qRound(image.deviceIndependentSize().width()), qRound(image.deviceIndependentSize().height()));
}

// The colour picture and the AND mask of an icon (alpha below half keeps the destination);
// false, with nothing made, for a null picture or when a bitmap cannot be made.
bool IconBitmaps(const QImage& image, Bitmap** colourOut, Bitmap** maskOut) {
  if (image.isNull()) return false;
  Bitmap* colour = Bitmap::Create(image.width(), image.height(), 32, nullptr, 0, false);
  Bitmap* mask = Bitmap::Create(image.width(), image.height(), 1, nullptr, 0, false);
  if (!colour || !mask) {
    delete colour;
    delete mask;
    return false;
  }
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const bool opaque = qAlpha(row[x]) >= 128;
      mask->SetRawPixel(x, y, opaque ? 0 : 1);
      colour->SetRawPixel(
          x, y,
          opaque ? Bitmap::ToPixel32(RGB(static_cast<BYTE>(qRed(row[x])), static_cast<BYTE>(qGreen(row[x])),
                                         static_cast<BYTE>(qBlue(row[x]))))
                 : 0);
    }
  }
  const QSize logical = LogicalSize(image);
  colour->SetDevicePixelRatio(image.devicePixelRatio(), logical.width(), logical.height());
  mask->SetDevicePixelRatio(image.devicePixelRatio(), logical.width(), logical.height());
  *colourOut = colour;
  *maskOut = mask;
  return true;
}

}  // namespace

ArtworkResourceProvider::ArtworkResourceProvider(std::string folder) : m_folder(std::move(folder)) {
  if (!m_folder.empty() && m_folder.back() != '\\') m_folder += '\\';
}

std::string ArtworkResourceProvider::DefaultFolder() {
  std::string module;
  if (!GetModuleFolder(&module)) return {};
  return module + "res\\";
}

std::string ArtworkResourceProvider::PathOf(const char* kind, int id, const char* extension) const {
  return m_folder + kind + "\\" + std::to_string(id) + extension;
}

QImage ArtworkResourceProvider::Picture(const char* kind, int id, double ratio) const {
  // The vector source where there is one, else the drawn picture.
  const std::string vector = PathOf(kind, id, ".svg");
  fs::FileInfo info;
  if (fs::GetFileInfo(vector, &info)) return RenderVector(vector, ratio);
  return ReadPicture(PathOf(kind, id, ".png"));
}

HBITMAP ArtworkResourceProvider::LoadBitmapResource(int id) { return LoadBitmapResourceAt(id, 1.0); }

HICON ArtworkResourceProvider::LoadIconResource(int id) { return LoadIconResourceAt(id, 1.0); }

HBITMAP ArtworkResourceProvider::LoadBitmapResourceAt(int id, double ratio) {
  if (m_folder.empty() || id <= 0) return nullptr;
  const QImage image = Picture("bitmaps", id, ratio);
  if (image.isNull()) return nullptr;
  Bitmap* bitmap = Bitmap::Create(image.width(), image.height(), 32, nullptr, 0, false);
  if (!bitmap) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(row[x]);
      auto over = [a](int c) { return static_cast<BYTE>((c * a + 255 * (255 - a) + 127) / 255); };
      bitmap->SetRawPixel(x, y, Bitmap::ToPixel32(RGB(over(qRed(row[x])), over(qGreen(row[x])),
                                                      over(qBlue(row[x])))));
    }
  }
  const QSize logical = LogicalSize(image);
  bitmap->SetDevicePixelRatio(image.devicePixelRatio(), logical.width(), logical.height());
  return bitmap;
}

HICON ArtworkResourceProvider::LoadIconResourceAt(int id, double ratio) {
  if (m_folder.empty() || id <= 0) return nullptr;
  Bitmap* colour = nullptr;
  Bitmap* mask = nullptr;
  if (!IconBitmaps(Picture("icons", id, ratio), &colour, &mask)) return nullptr;
  return new Icon(colour, mask);
}

HCURSOR ArtworkResourceProvider::LoadCursorResource(int id) {
  if (m_folder.empty() || id <= 0) return nullptr;
  auto found = m_cursors.find(id);
  if (found != m_cursors.end()) return found->second.get();
  const QImage image = ReadPicture(PathOf("cursors", id, ".png"));
  Bitmap* colour = nullptr;
  Bitmap* mask = nullptr;
  if (!IconBitmaps(image, &colour, &mask)) return nullptr;
  int x = 0, y = 0;
  const QStringList hot = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
  if (hot.size() == 2) {
    bool okX = false, okY = false;
    x = hot[0].trimmed().toInt(&okX);
    y = hot[1].trimmed().toInt(&okY);
    if (!okX || !okY || x < 0 || y < 0 || x >= image.width() || y >= image.height()) x = y = 0;
  }
  auto cursor = std::make_unique<Cursor>(colour, mask, x, y, id);
  HCURSOR made = cursor.get();
  m_cursors.emplace(id, std::move(cursor));
  return made;
}
