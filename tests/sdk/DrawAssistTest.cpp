// The renderer and the SDK interface: %-code expansion, picture placement, pagination, automatic
// rotation and height, the order of the callback's calls, the release pass, and the state rules.
#include "sdk/DrawAssist.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "package/ResultCodes.h"
#include "sdk/ZUF_SDK_PACK.h"
#include "tests/sdk/ExifBuilder.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace {

using sdktest::Cp932;
using sdktest::Header;
using sdktest::Lines;
using sdktest::Path;

// Objects are numbered from 0 in this order: photo frame, line, text, fixed picture. Several tests
// depend on it, such as GetPictureFile failing for object 1 and answering for object 3. The photo
// frame and the text both belong to frame number 1, which takes the first image handed in.
const std::string kScript = Header("A4", "42,42,42,42", "HdThumbnail=\"sub\\THUMB.USF\"\r\n") +
                            Lines({"[PAGE]", "DrawPicture(\"\",1,0,0,99,199,4,0,4)", "DrawLine(0,300,100,300,2,1,2,3)",
                                   "DrawStrings(\"\",1,\"No %N\",0,400,100,450,0,\"Gothic\",0,0,0,0)",
                                   "DrawPicture(\".\\fixed.jpg\",0,0,2000,99,2099,0,1,0)"});

int Open(ZUF_SDK_PACK* sdk, const std::string& utf8, const std::string& folder = "") {
  const std::string bytes = Cp932(utf8);
  const PathBuffer f = Path(folder);
  return sdk->OpenLayoutFromMemory(&f, static_cast<int>(bytes.size()), bytes.data());
}

// Records every call as a word; can fail at a chosen call and call back into the SDK.
class Recorder : public ZUFDrawCallback {
 public:
  std::vector<std::string> calls;
  std::vector<RECT> pictureRects;
  // Zero-based position in calls; -1 matches no call.
  int failAt = -1;
  ZUF_SDK* sdk = nullptr;
  std::vector<int> busyCodes;

  // Logs the call first, so the current call has the index calls.size() - 1, which is what failAt
  // is compared with. With sdk set it also calls four SDK functions from inside the callback and
  // keeps the codes of the latest round. The 4242 returned on failure is the value PrintLayout is
  // expected to hand back.
  int Note(const std::string& what) {
    calls.push_back(what);
    if (sdk) {
      ZUFAttributes a;
      ZUFScaleRecord s;
      busyCodes = {sdk->SetPictureAttributes(0, 0, &a), sdk->SetScale(0, &s), sdk->SetDrawCallback(this),
                   sdk->CheckBusy()};
    }
    return static_cast<int>(calls.size()) - 1 == failAt ? 4242 : 0;
  }
  int PreviewPicture(const ZUFFrameImage*, void*, const ZUFPictureDraw* d, int* value) override {
    pictureRects.push_back(d->rect);
    *value = 7;
    return Note("picture");
  }
  int PreviewLine(void*, const ZUFLineDraw*) override { return Note("line"); }
  int PreviewString(void*, const ZUFStringDraw* d) override { return Note(std::string("string:") + d->text); }
  int PrintPicture(const ZUFFrameImage*, void*, const ZUFPictureDraw* d, int* value, const ZUFPageRecord*,
                   const ZUFBandRecord*, int) override {
    pictureRects.push_back(d->rect);
    // The release call is recognised by a rectangle at -1. The client value is logged and not
    // replaced, so release:9 shows that the 9 stored by the drawing call came back.
    if (d->rect.left == -1) return Note("release:" + std::to_string(*value));
    *value = 9;
    return Note("picture");
  }
  int PrintLine(void*, const ZUFLineDraw*, const ZUFPageRecord*, const ZUFBandRecord*) override { return Note("line"); }
  int PrintString(void*, const ZUFStringDraw* d, const ZUFPageRecord*, const ZUFBandRecord*) override {
    return Note(std::string("string:") + d->text);
  }
  int BeginBand(void*, const ZUFBandRecord* b) override { return Note("begin band " + std::to_string(b->bandNumber)); }
  int EndBand(void*, const ZUFBandRecord* b, int*) override {
    return Note(b->top == -1 ? "end band -1" : "end band " + std::to_string(b->bandNumber));
  }
  int BeginPage(void*, const ZUFPageRecord* p) override { return Note("begin page " + std::to_string(p->pageNumber)); }
  int EndPage(void*, const ZUFPageRecord* p, int*) override { return Note("end page " + std::to_string(p->pageNumber)); }
};

ZUFFrameImage Image(int h, int w) {
  ZUFFrameImage i;
  i.height = h;
  i.width = w;
  return i;
}

// A JPEG with a shooting date; the file's own time is something else.
std::string PhotoOf(const std::string& date) {
  exiftest::Tiff t(false);
  // Both directories are added before either is filled, because the pointer entry needs the index
  // of the second. In Exif, tag 0x9003 holds the original date and time, and 0x9209 the flash,
  // where 0 means it did not fire.
  const int d0 = t.Add({});
  const int exif = t.Add({});
  t.At(d0).entries = {t.Pointer(34665, exif)};
  t.At(exif).entries = {t.Ascii(0x9003, date), t.Short(0x9209, 0)};
  return exiftest::Jpeg(exiftest::ExifSegment(t.Bytes()));
}

TEST(DrawAssistMacros, CodesFromTheShootingDate) {
  zuftest::WriteNativeFile(sdktest::Native("p.jpg"), PhotoOf("2004:03:05 14:07:09"));
  ZUF_SDK_PACK sdk;
  DrawAssist draw(&sdk, nullptr);
  ZUFFrameImage image = Image(10, 10);
  image.path = Path(sdktest::Win("p.jpg"));
  // For month, day and number a capital code gives the padded form and a small one the bare
  // number: %L is 03 and %l is 3, %N is 007 and %n is 7. The hour differs: %h is 02 on a 12-hour
  // clock and %H is 14. An unknown code such as %q and a lone % at the end vanish.
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%Y-%L-%D %N", "2004-03-05 007"}, {"%%", "%"}, {"%\"", "\""}, {"%q.%", "."},
      {"%G %g %W %w", "March Mar Friday Fri"}, {"%h%T %H%t %M:%s", "02PM 14pm 07:9"}, {"%y/%l/%d %n", "04/3/5 7"},
      {"%f %A", "p.jpg OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    char out[sdktext::Capacity(63)];
    EXPECT_EQ(draw.ExpandMacros(out, DrawAssist::kExpandSize, c.format, &image, 7), SDKERR_OK);
    EXPECT_STREQ(out, c.expected);
  }
  char out[sdktext::Capacity(63)];
  const std::string eighty(80, 'x');
  // Too long a text is cut at 63 characters and still delivered, along with the error code.
  EXPECT_EQ(draw.ExpandMacros(out, DrawAssist::kExpandSize, eighty.c_str(), &image, 1), SDKERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::string(out), std::string(63, 'x'));
  // A size of 6 holds five characters and the terminator: ab takes two, which leaves three for the
  // start of the path that %F gives.
  EXPECT_EQ(draw.ExpandMacros(out, 6, "ab%F", &image, 1), SDKERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::string(out), "ab" + sdktest::Win("p.jpg").substr(0, 3));
}

// Cameras pad their names with blanks; the printed texts must not show them.
TEST(DrawAssistMacros, CameraNamesWithoutTheirPadding) {
  zuftest::WriteNativeFile(sdktest::Native("padded.jpg"),
                           exiftest::Jpeg(exiftest::ExifSegment(exiftest::PaddedNameCamera(false).Bytes())));
  ZUF_SDK_PACK sdk;
  DrawAssist draw(&sdk, nullptr);
  ZUFFrameImage image = Image(10, 10);
  image.path = Path(sdktest::Win("padded.jpg"));
  char out[sdktext::Capacity(63)];
  ASSERT_EQ(draw.ExpandMacros(out, DrawAssist::kExpandSize, "[%C]", &image, 1), SDKERR_OK);
  EXPECT_STREQ(out, "[ABC K10D]");

  // A frame's exposure text, drawn with its photo.
  const std::string script = Header("A4", "42,42,42,42", "") +
                             Lines({"[PAGE]", "DrawPicture(\"\",1,0,0,99,199,4,0,4)",
                                    "DrawStrings(\"\",1,\"%E %U %I %C %A\",0,400,1000,450,0,\"Gothic\",0,0,0,0)"});
  ASSERT_EQ(Open(&sdk, script), SDKERR_OK);
  Recorder rec;
  ASSERT_EQ(sdk.SetDrawCallback(&rec), SDKERR_OK);
  ASSERT_EQ(sdk.DrawPreview(1, &image, nullptr), SDKERR_OK);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"picture", "string:1/180s F11.0 ISO200 ABC K10D OFF"}));
}

TEST(DrawAssistMacros, WithoutShootingDataTheFileTimeOrNothing) {
  zuftest::WriteNativeFile(sdktest::Native("plain.bin"), "no picture");
  ZUF_SDK_PACK sdk;
  DrawAssist draw(&sdk, nullptr);
  ZUFFrameImage image;
  image.path = Path(sdktest::Win("plain.bin"));
  ZUFPictureDate date;
  draw.GetPictureDate(&image, &date);
  EXPECT_EQ(date.hasDate, 1);
  EXPECT_GE(date.year, 2020);
  char out[sdktext::Capacity(63)];
  image.path = Path(sdktest::Win("missing.jpg"));
  EXPECT_EQ(draw.ExpandMacros(out, DrawAssist::kExpandSize, "[%G%g%W%w] %L %Y", &image, 1), SDKERR_OK);
  EXPECT_STREQ(out, "[] 00 0000");
  // Weekdays count from Sunday as 0, so Friday, 5 March 2004, gives 5. The last day of 1899 gives
  // -1 instead of a weekday.
  EXPECT_EQ(DrawAssist::WeekdayOf(2004, 3, 5), 5);
  EXPECT_EQ(DrawAssist::WeekdayOf(1899, 12, 31), -1);
}

TEST(DrawAssistPlacement, FitsAndScalingModes) {
  ZUF_SDK_PACK sdk;
  ZUFPlacement in;
  in.pictureHeight = 100;
  in.pictureWidth = 200;
  in.scalingMode = ZUFPlacement::kAlwaysScale;
  // Edges are inclusive, so this frame is 100 by 100. The picture, 100 high and 200 wide, already
  // has the height to cover it and keeps its size. It loses 50 columns on each side because
  // alignment 4 centres it, which leaves columns 50 to 149.
  in.frame = {0, 0, 99, 99};
  in.alignment = 4;
  ZUFPlacementResult r;
  ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
  EXPECT_EQ(r.height, 100);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.source, (RECT{50, 0, 149, 99}));
  EXPECT_EQ(r.target, (RECT{0, 0, 99, 99}));

  // To fit inside, the width of 200 must become 100, so the scale is one half and the height 50.
  // The source rectangle is counted in scaled pixels, rows 0 to 49, and centring leaves 25 free
  // rows above: target rows 25 to 74.
  in.fit = ZUFPlacement::kFitInside;
  ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
  EXPECT_EQ(r.height, 50);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.source, (RECT{0, 0, 99, 49}));
  EXPECT_EQ(r.target, (RECT{0, 25, 99, 74}));

  // Covering the frame would need a tenfold enlargement, which the shrink mode does not allow, so
  // 10 by 20 stays. The case after it is the reverse: 1000 by 2000 would have to shrink and keeps
  // its size.
  in.fit = ZUFPlacement::kFitCover;
  in.pictureHeight = 10;
  in.pictureWidth = 20;
  in.scalingMode = ZUFPlacement::kOnlyShrink;
  ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
  EXPECT_EQ(r.height, 10);
  EXPECT_EQ(r.width, 20);
  in.pictureHeight = 1000;
  in.pictureWidth = 2000;
  in.scalingMode = ZUFPlacement::kOnlyEnlarge;
  ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
  EXPECT_EQ(r.height, 1000);
  EXPECT_EQ(r.width, 2000);

  // A quarter turn: the shown part comes back in the picture's stored orientation.
  in.scalingMode = ZUFPlacement::kAlwaysScale;
  // Turned by a quarter, 200 high and 100 wide becomes 100 high and 200 wide, which covers the
  // frame unscaled. The crop of 50 to 149 runs along the turned width and so is reported as rows.
  in.pictureHeight = 200;
  in.pictureWidth = 100;
  in.rotation = 1;
  ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
  EXPECT_EQ(r.height, 200);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.source, (RECT{0, 50, 99, 149}));

  // Each lambda in the table runs at once on its own copy of the last accepted placement and
  // spoils one field, so the rejection can have just one cause.
  struct Bad {
    const char* why;
    ZUFPlacement p;
  } bad[] = {{"zero height", [&] { ZUFPlacement p = in; p.pictureHeight = 0; return p; }()},
             {"mode 4", [&] { ZUFPlacement p = in; p.scalingMode = 4; return p; }()},
             {"inverted", [&] { ZUFPlacement p = in; p.frame = {10, 0, 9, 5}; return p; }()},
             {"rotation 4", [&] { ZUFPlacement p = in; p.rotation = 4; return p; }()},
             {"alignment 9", [&] { ZUFPlacement p = in; p.alignment = 9; return p; }()}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    EXPECT_EQ(sdk.CalcPicturePlacement(&b.p, &r), SDKERR_INVALID_ARGUMENT);
  }
}

TEST(DrawAssistPrint, Paginate) {
  // The first number is the length to divide, the second the longest page and the third the
  // shortest. 1000 with 400 and 300 gives 400, 300, 300, because a second page of 400 would leave
  // 200, under the minimum. 1000 with 600 and 550 is refused: one page is too short and two need
  // at least 1100.
  struct Case {
    int L, P, Q, code;
    std::vector<int> pages;
  } cases[] = {
      {1000, 400, 300, SDKERR_OK, {400, 300, 300}}, {1000, 600, 450, SDKERR_OK, {500, 500}},
      {250, 400, 300, SDKERR_INVALID_ARGUMENT, {}}, {1000, 0, 300, SDKERR_OK, {1000}},
      {1000, 400, 100, SDKERR_OK, {400, 400, 200}}, {1000, 1000, 0, SDKERR_OK, {1000}},
      {2000, 450, 400, SDKERR_OK, {400, 400, 400, 400, 400}}, {1000, 600, 550, SDKERR_INVALID_ARGUMENT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.L) + "/" + std::to_string(c.P) + "/" + std::to_string(c.Q));
    ZUFPagination p;
    ASSERT_EQ(DrawAssist::Paginate(c.L, c.P, c.Q, &p), c.code);
    if (c.code != SDKERR_OK) continue;
    std::vector<int> pages;
    for (int i = 0; i < p.pageCount; ++i) pages.push_back(p.LengthOf(i));
    EXPECT_EQ(pages, c.pages);
    // A longest page of 0 switches paging off: one page of the whole length, with paginated 0. A
    // single page of 1000 that just fits still counts as paginated.
    EXPECT_EQ(p.paginated, c.P > 0 ? 1 : 0);
  }
}

TEST(DrawAssistPrint, RotationAndAutoHeight) {
  ZUF_SDK_PACK sdk;
  ASSERT_EQ(Open(&sdk, kScript), SDKERR_OK);
  DrawAssist draw(&sdk, nullptr);
  int size[2];
  ASSERT_EQ(draw.CalcDrawSize(size, 1, 0, nullptr), SDKERR_OK);  // fetches target 1 (portrait)
  const RECT tall{0, 0, 99, 199};
  // A picture 30 high and 40 wide lies across the tall frame and is turned by 90; 40 by 30 already
  // matches it. With true as the first argument it is not turned, and code 3 gives 270.
  EXPECT_EQ(draw.PictureRotation(false, 4, tall, 30, 40), 90);
  EXPECT_EQ(draw.PictureRotation(false, 4, tall, 40, 30), 0);
  EXPECT_EQ(draw.PictureRotation(true, 4, tall, 30, 40), 0);
  EXPECT_EQ(draw.PictureRotation(false, 3, tall, 30, 40), 270);
  ZUFScaleRecord landscape;
  landscape.landscape = 1;
  ASSERT_EQ(sdk.SetScale(1, &landscape), SDKERR_OK);
  // Called again after SetScale so that draw picks up the landscape setting; the same picture then
  // turns by 270 instead of 90.
  ASSERT_EQ(draw.CalcDrawSize(size, 1, 0, nullptr), SDKERR_OK);
  EXPECT_EQ(draw.PictureRotation(false, 4, tall, 30, 40), 270);

  RECT r{10, 20, 109, 20};
  // The box is 100 wide. At 300 high and 200 wide the picture needs 100 * 300 / 200 = 150 rows, so
  // bottom becomes 20 - 1 + 150 = 169. Turned by 90 the sides swap: 100 * 200 / 300 is cut to 66,
  // and bottom is 85.
  DrawAssist::FitAutoHeight(&r, 0, 300, 200, false);
  EXPECT_EQ(r.bottom, 20 - 1 + 150);
  r = {10, 20, 109, 20};
  DrawAssist::FitAutoHeight(&r, 90, 300, 200, false);
  EXPECT_EQ(r.bottom, 20 - 1 + 66);
}

TEST(DrawAssistPrint, CallbackOrderAndBusyDuringDrawing) {
  ZUF_SDK_PACK sdk;
  ASSERT_EQ(Open(&sdk, kScript), SDKERR_OK);
  Recorder rec;
  rec.sdk = &sdk;
  ASSERT_EQ(sdk.SetDrawCallback(&rec), SDKERR_OK);
  const ZUFFrameImage images[] = {Image(300, 400)};
  // The A4 page less its margins in pages of at most 3000 and bands of 2000; the fixed picture
  // spans the first two bands and is handed to both.
  ZUFPageLimits limits{2000, 3000, 2000};
  ASSERT_EQ(sdk.PrintLayout(1, images, nullptr, &limits), SDKERR_OK);
  const std::vector<std::string> expected = {
      "begin page 1", "begin band 1", "picture", "line", "string:No 001", "picture", "end band 1",
      "begin band 2", "picture", "end band 2", "end page 1"};
  ASSERT_GE(rec.calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(rec.calls.begin(), rec.calls.begin() + 11), expected);
  // These codes stem from the last callback, so the SDK still counted as busy then; the check
  // after it shows that the state is released once PrintLayout returns.
  EXPECT_EQ(rec.busyCodes, (std::vector<int>{SDKERR_BUSY, SDKERR_BUSY, SDKERR_BUSY, SDKERR_BUSY}));
  EXPECT_EQ(sdk.CheckBusy(), SDKERR_OK);
  // The picture's client value set by the callback stays with the object.
  ZUFAttributes a;
  EXPECT_EQ(sdk.SetPictureAttributes(0, 0, &a), SDKERR_OK);
}

TEST(DrawAssistPrint, FailureRunsTheReleasePass) {
  ZUF_SDK_PACK sdk;
  ASSERT_EQ(Open(&sdk, kScript), SDKERR_OK);
  Recorder rec;
  ASSERT_EQ(sdk.SetDrawCallback(&rec), SDKERR_OK);
  const ZUFFrameImage images[] = {Image(300, 400)};
  rec.failAt = 3;  // the line, after the picture took a client value
  ZUFPageLimits limits{2000, 3000, 2000};
  ZUFScaleRecord before, after;
  ASSERT_EQ(sdk.GetScale(0, &before), SDKERR_OK);
  EXPECT_EQ(sdk.PrintLayout(1, images, nullptr, &limits), 4242);
  // After the failed line, the picture drawn before it gets a release call with its value, then
  // the band is closed with a top of -1. The fixed picture was not drawn yet and gets no release,
  // and no page end follows.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin page 1", "begin band 1", "picture", "line", "release:9",
                                                 "end band -1"}));
  EXPECT_EQ(rec.pictureRects.back(), (RECT{-1, -1, -1, -1}));
  EXPECT_EQ(sdk.CheckDrawing(0), SDKERR_OK);
  ASSERT_EQ(sdk.GetScale(0, &after), SDKERR_OK);
  EXPECT_EQ(after.yOffset, before.yOffset);
}

TEST(DrawAssistPrint, PreviewDrawsEverythingOnTarget1) {
  ZUF_SDK_PACK sdk;
  ASSERT_EQ(Open(&sdk, kScript), SDKERR_OK);
  Recorder rec;
  const ZUFFrameImage images[] = {Image(300, 400)};
  EXPECT_EQ(sdk.DrawPreview(1, images, nullptr), SDKERR_BUSY);  // no callback yet
  ASSERT_EQ(sdk.SetDrawCallback(&rec), SDKERR_OK);
  ASSERT_EQ(sdk.DrawPreview(1, images, nullptr), SDKERR_OK);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"picture", "line", "string:No 001", "picture"}));
  // Frame images beyond the count leave their frames and texts out.
  rec.calls.clear();
  ASSERT_EQ(sdk.DrawPreview(0, nullptr, nullptr), SDKERR_OK);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"line", "picture"}));
  ZUFFrameImage bad = Image(0, 5);
  EXPECT_EQ(sdk.DrawPreview(1, &bad, nullptr), SDKERR_INVALID_ARGUMENT);
}

TEST(ZUF_SDK, StateRulesAndArgumentChecks) {
  ZUF_SDK_PACK sdk;
  ZUFLayoutHeader header;
  ZUFScaleRecord scale;
  EXPECT_EQ(sdk.GetLayoutHeader(&header), SDKERR_BUSY);
  // With no layout open, a target out of range is still reported as an argument error, so the
  // argument is checked before the state.
  EXPECT_EQ(sdk.SetScale(2, &scale), SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(sdk.SetScale(0, &scale), SDKERR_BUSY);
  // Starts at 5 to show that the refused call resets the count to 0.
  int count = 5;
  EXPECT_EQ(sdk.GetSearchResultCount(&count), SDKERR_BUSY);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sdk.OpenSearchResult(0), SDKERR_BUSY);
  EXPECT_EQ(Open(&sdk, "[HEADER]\r\nHdRevision=01.00\r\n"), SDKERR_REVISION);
  EXPECT_EQ(sdk.GetLayoutHeader(&header), SDKERR_BUSY);

  ASSERT_EQ(Open(&sdk, kScript), SDKERR_OK);
  ASSERT_EQ(sdk.GetLayoutHeader(&header), SDKERR_OK);
  ZUFObjectInfo info;
  EXPECT_EQ(sdk.GetObjectInfo(header.objectCount, &info), SDKERR_OBJECT_INDEX);
  EXPECT_EQ(sdk.GetObjectInfo(header.objectCount - 1, &info), SDKERR_OK);
  ZUFInsertFrame frame;
  EXPECT_EQ(sdk.GetInsertFrameRect(header.insertFrameCount, &frame), SDKERR_FRAME_INDEX);
  ZUFAttributes a;
  a.alignment = 9;
  EXPECT_EQ(sdk.SetPictureAttributes(1, 0, &a), SDKERR_INVALID_ARGUMENT);
  a.alignment = 0;
  EXPECT_EQ(sdk.SetPictureAttributes(2, 5, &a), SDKERR_FRAME_INDEX);
  ZUFPageLimits limits{10, 100, 5};
  EXPECT_EQ(sdk.PrintLayout(0, nullptr, nullptr, &limits), SDKERR_INVALID_ARGUMENT);
  limits.maxPageLength = 0;
  EXPECT_EQ(sdk.PrintLayout(0, nullptr, nullptr, &limits), SDKERR_BUSY);  // no callback
  scale.mode = ZUFScaleRecord::kFitSize;
  EXPECT_EQ(sdk.SetScale(0, &scale), SDKERR_INVALID_ARGUMENT);

  // The marker text shows that a failed call does not write to the buffer. Object 1 is the line,
  // which has no picture file.
  char name[ZUF_SDK_PACK::kNameCapacity] = "untouched";
  EXPECT_EQ(sdk.GetPictureFile(1, name), SDKERR_OBJECT_INDEX);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(sdk.GetPictureFile(3, name), SDKERR_OK);
  EXPECT_STREQ(name, ".\\fixed.jpg");
  sdk.GetThumbnailFile(name);
  EXPECT_STREQ(name, "sub\\THUMB.USF");
  EXPECT_STREQ(header.thumbnail.path, "sub\\THUMB.USF");  // opened with an empty folder
}

}  // namespace

// A frame wider or higher than 32-bit coordinates count is refused; frames at the edge of the
// range are placed in every rotation, fit and scaling mode, a covered part of a scaled
// picture inside the frame.
TEST(DrawAssistPlacement, FramesAtTheEdgesOfTheCoordinateRange) {
  ZUF_SDK_PACK sdk;
  ZUFPlacementResult r;
  // Inclusive edges make 0 to INT_MAX a width of INT_MAX + 1, one more than an int holds; -1 to
  // INT_MAX - 1 is the same width, shifted by one.
  const RECT beyond[] = {{0, 0, INT_MAX, 0}, {INT_MIN, 0, 0, 0}, {0, INT_MIN, 0, INT_MAX}, {-1, 0, INT_MAX - 1, 5}};
  for (const RECT& frame : beyond) {
    for (BYTE rotation = 0; rotation < 4; ++rotation) {
      ZUFPlacement in;
      in.pictureHeight = in.pictureWidth = 1;
      in.scalingMode = ZUFPlacement::kOnlyEnlarge;
      in.frame = frame;
      in.rotation = rotation;
      EXPECT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_INVALID_ARGUMENT)
          << frame.left << "," << frame.top << "," << frame.right << "," << frame.bottom;
    }
  }
  // The largest sizes that still count: 0 to INT_MAX - 1 and INT_MIN to -2 are both exactly
  // INT_MAX wide. The third frame is a single pixel at the far corner.
  const RECT edges[] = {{0, 0, INT_MAX - 1, 0}, {INT_MIN, INT_MIN, -2, -2}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                        {INT_MIN, 0, -2, INT_MAX - 1}};
  // Paired with each other and with these frames, the sizes force extreme ratios; the loops make 4
  // * 9 * 4 * 3 * 4 * 3 = 5184 placements.
  const int sizes[] = {1, 3, INT_MAX};
  for (const RECT& frame : edges) {
    for (int h : sizes) {
      for (int w : sizes) {
        for (BYTE mode = 0; mode < 4; ++mode) {
          for (BYTE fit = 0; fit < 3; ++fit) {
            for (BYTE rotation = 0; rotation < 4; ++rotation) {
              for (BYTE alignment : {BYTE{0}, BYTE{4}, BYTE{8}}) {
                ZUFPlacement in;
                in.pictureHeight = h;
                in.pictureWidth = w;
                in.scalingMode = mode;
                in.frame = frame;
                in.fit = fit;
                in.rotation = rotation;
                in.alignment = alignment;
                ASSERT_EQ(sdk.CalcPicturePlacement(&in, &r), SDKERR_OK);
                // Unscaled pictures may cover more than the frame by the placement's own rule;
                // an empty covered part may stand just past the frame.
                if (mode == ZUFPlacement::kNeverScale) continue;
                if (r.target.right < r.target.left || r.target.bottom < r.target.top) continue;
                EXPECT_TRUE(r.target.left >= frame.left && r.target.right <= frame.right &&
                            r.target.top >= frame.top && r.target.bottom <= frame.bottom)
                    << h << "x" << w << " mode " << int(mode) << " fit " << int(fit) << " rotation "
                    << int(rotation);
              }
            }
          }
        }
      }
    }
  }
}
