// The pictures the program shows side by side (tool and order buttons, the editors' tools,
// the wizard's choices, the item list's marks), drawn from the program's own artwork: every one
// is drawn, and no two shown together look alike. With ZUF_SCREENSHOT_DIR set to a folder,
// each group is also written there as one picture for people to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ArtworkResources.h"
#include "picture/IconImage.h"
#include "platform/Fs.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"

namespace {

std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

struct Picture {
  int id;
  QImage image;  // over white
};

QImage OverWhite(const QImage& image) {
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

QImage Draw(ArtworkResourceProvider& art, int id, bool icon) {
  if (icon) {
    std::unique_ptr<Icon> made(art.LoadIconResource(id));
    if (!made) return {};
    // As a button shows it: its ground shows through around the picture.
    const QImage shown = IconToImage(made.get());
    int clear = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) clear += qAlpha(shown.pixel(x, y)) == 0;
    EXPECT_GT(clear, 0) << "icon " << id << " covers its button";
    return OverWhite(shown);
  }
  std::unique_ptr<Bitmap> made(art.LoadBitmapResource(id));
  if (!made) return {};
  QImage out(made->Width(), made->Height(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const COLORREF c = made->GetPixel(x, y);
      out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return out;
}

// The share of pixels in which two pictures of one size clearly differ in colour.
double Difference(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d > 48) ++differing;
    }
  return static_cast<double>(differing) / (a.width() * a.height());
}

// The share of pixels that are not the picture's ground (its most common colour).
double Drawn(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  int ground = 0;
  for (const auto& [colour, n] : counts) ground = std::max(ground, n);
  return 1.0 - static_cast<double>(ground) / (image.width() * image.height());
}

// The share of pixels that are drawn (off the ground) in one picture and not in the other: how
// far apart two shapes are, whatever their colours.
double ShapeDifference(const QImage& a, const QImage& b) {
  const auto ground = [](const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
      if (n > most) most = n, best = colour;
    return best;
  };
  const auto drawn = [](QRgb p, QRgb ground) {
    return std::max({std::abs(qRed(p) - qRed(ground)), std::abs(qGreen(p) - qGreen(ground)),
                     std::abs(qBlue(p) - qBlue(ground))}) > 24;
  };
  const QRgb ga = ground(a), gb = ground(b);
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (drawn(a.pixel(x, y), ga) != drawn(b.pixel(x, y), gb)) ++differing;
  return static_cast<double>(differing) / (a.width() * a.height());
}

void WriteSheet(const char* name, const std::vector<Picture>& pictures) {
  const char* folder = std::getenv("ZUF_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  int width = 8, height = 0;
  for (const Picture& p : pictures) {
    width += p.image.width() * 2 + 8;
    height = std::max(height, p.image.height() * 2 + 16);
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(QColor(0xD0, 0xD0, 0xD0));
  QPainter painter(&sheet);
  int x = 8;
  for (const Picture& p : pictures) {
    painter.drawImage(QRect(x, 8, p.image.width() * 2, p.image.height() * 2), p.image);
    x += p.image.width() * 2 + 8;
  }
  painter.end();
  QDir().mkpath(folder);
  sheet.save(QString(folder) + "/pictures-" + name + ".png");
}

struct Group {
  const char* name;
  bool icons;
  std::vector<int> ids;
};

// What is shown together: one mode of the transparency editor, the tool box in one state, ...
const Group kGroups[] = {
    {"toolbox-tools", false, {428, 429, 430, 431, 432}},
    {"toolbox-tools-checked", false, {433, 434, 435, 436, 437}},
    {"toolbox-tools-disabled", false, {513, 514, 515, 516, 517}},
    {"toolbox-order", false, {438, 439, 440, 441, 442}},
    {"toolbox-order-pressed", false, {443, 444, 445, 446, 447}},
    {"toolbox-order-disabled", false, {448, 449, 450, 451, 452}},
    {"transparency-set", true, {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213,
                                240, 241, 242, 243, 244}},
    {"transparency-cancel", true, {220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 210, 211, 212,
                                   213, 240, 241, 242, 243, 245}},
    {"range-editor", true, {246, 240, 241}},
    {"item-list", true, {247, 248, 249}},
    {"wizard-choices", true, {250, 257, 251}},
    {"wizard-orientation", true, {252, 253, 256, 255, 254}},
    {"wizard-margins", false, {414, 415, 416}},
    {"dialog-icons", true, {260, 261, 262}},
    {"shadow-sample", false, {426, 427}},  // the shadow dialog's text and its shadow
};

TEST(ToolPicturesTest, EveryPictureIsDrawnAndNoTwoShownTogetherLookAlike) {
  ArtworkResourceProvider art(SourceRes());
  for (const Group& group : kGroups) {
    SCOPED_TRACE(group.name);
    std::vector<Picture> pictures;
    for (int id : group.ids) {
      Picture p{id, Draw(art, id, group.icons)};
      ASSERT_FALSE(p.image.isNull()) << id;
      // Something is drawn on the ground, not a bare ground.
      EXPECT_GT(Drawn(p.image), 0.05) << id;
      pictures.push_back(p);
    }
    WriteSheet(group.name, pictures);
    for (std::size_t i = 0; i < pictures.size(); ++i)
      for (std::size_t j = i + 1; j < pictures.size(); ++j) {
        const Picture& a = pictures[i];
        const Picture& b = pictures[j];
        ASSERT_EQ(a.image.size(), b.image.size()) << a.id << " and " << b.id;
        EXPECT_GT(Difference(a.image, b.image), 0.03) << a.id << " and " << b.id << " look alike";
      }
  }
}

TEST(ToolPicturesTest, ACheckedOrDisabledToolShowsTheSameToolAsItsNormalFace) {
  // The states of one button differ in their ground and colours, but they show the same tool:
  // each state's shape is nearer to its own tool's normal face than to any other tool's.
  ArtworkResourceProvider art(SourceRes());
  const std::vector<int> normal = {428, 429, 430, 431, 432};
  const std::vector<int> checked = {433, 434, 435, 436, 437};
  const std::vector<int> disabled = {516, 517, 514, 515, 513};  // in the order of the normal faces
  for (const auto* state : {&checked, &disabled}) {
    for (std::size_t i = 0; i < normal.size(); ++i) {
      const QImage face = Draw(art, (*state)[i], false);
      ASSERT_FALSE(face.isNull());
      const double own = ShapeDifference(face, Draw(art, normal[i], false));
      for (std::size_t j = 0; j < normal.size(); ++j) {
        if (j == i) continue;
        EXPECT_LT(own, ShapeDifference(face, Draw(art, normal[j], false)))
            << (*state)[i] << " is nearer to " << normal[j] << " than to " << normal[i];
      }
    }
  }
}

}  // namespace
