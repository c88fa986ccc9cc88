// The opened layout: its header, its draw objects with their argument grammars, the numbering of
// insert frames, the client attributes and values, and what a failed open leaves.
#include "sdk/ZUFLayoutDetail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/ResultCodes.h"
#include "sdk/LayoutFolder.h"
#include "sdk/LocationChange.h"
#include "sdk/ZUFDocuments.h"
#include "sdk/ZUFPictureObject.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace {

using sdktest::Cp932;
using sdktest::Header;
using sdktest::Lines;
using sdktest::Path;
using sdktest::Win;

// The page holds seven draw lines but six objects: Unknown(1,2) makes no object, and Note=1 is not
// a draw line at all. By object index they are a fixed picture (0), insert frames numbered 2, 2
// and 1 (1, 3, 4), a line (2) and a string (5). The tests below rely on these positions, so
// inserting or moving a line shifts their expected indexes.
const std::string kFullScript = Lines({
    "[HEADER]",
    "HdRevision=02.10",
    "HdTitle=\"Title; with\"   ; comment",
    "HdAuthor=\"Au\"",
    "HdCopyright=\"(c)\"",
    "HdCopyFlag=Possible",
    "HdChangeFlag=possible",
    "HdKeyWord=\"k1\",\"k2\"",
    "HdComment=\"写真\"",
    "HdDirection=Horizontal",
    "HdMargines=42,42,42,42",
    "HdPhysicalPaperSize=R89",
    "HdThumbnail=\".\\THUMB.USF\"",
    "HdSound=\"snd\\a.wav\"",
    "HdCapacity=1234",
    "HdRollPaperLength=5000",
    "HdApplication=\"App\"",
    "[PAGE]",
    "DrawPicture(\".\\Image000.eff\",0,110,20,10,220,0,1,4)",
    "DrawPicture(\"\",2,0,0,100,100,1,0,0)",
    "Note=1",
    "DrawLine(100,50,10,50,5,255,0,128)",
    "DrawPicture(\"\",2,200,0,300,100,0,0,0)",
    "DrawPicture(\"\",1,0,300,100,200,4,2,8)",
    "Unknown(1,2)",
    "DrawStrings(\".\\src.txt\",0,\"%Y-%L %\"q%\"\",10,20,5,1,3,\"ＭＳ ゴシック\",1,255,255,0)",
});

// Opens a script from memory and hands back the result code. The length passed is that of the
// CP932 bytes, which differs from the UTF-8 length once the text holds Japanese characters. With
// the default empty folder, relative names in the script stay relative.
int LoadText(ZUFLayoutDetail* d, const std::string& utf8, const std::string& folder = "") {
  const std::string bytes = Cp932(utf8);
  const PathBuffer f = Path(folder);
  return d->LoadMemory(&f, static_cast<int>(bytes.size()), bytes.data());
}

// A layout of one header and the given PAGE lines.
std::string Page(std::initializer_list<std::string> lines, const std::string& paper = "A4") {
  // The header is valid and its margins are fixed, so the result of the open depends on the given
  // lines and the paper.
  std::string text = Header(paper, "42,42,42,42") + "[PAGE]\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Lets a rectangle stand inside EXPECT_EQ: the commas of a bare RECT{...} would split the macro's
// arguments, while those within parentheses do not.
RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

TEST(ZUFLayoutDetail, OpensAFileWithHeaderAndObjects) {
  sdktest::WriteScript("lay/full.usd", kFullScript);
  ZUFLayoutDetail d;
  const PathBuffer path = Path(Win("lay/full.usd"));
  ASSERT_EQ(d.LoadFile(&path), SDKERR_OK);
  // Opening a file also sets the shared layout folder to the folder the file lies in; the picture,
  // sound and text paths checked below are built on it.
  EXPECT_STREQ(GetLayoutFolder().path, Win("lay").c_str());

  const ZUFLayoutHeader& h = d.Header();
  EXPECT_EQ(h.objectCount, 6);
  EXPECT_EQ(d.GetObjectCount(), 6);
  EXPECT_EQ(h.insertFrameCount, 3);
  // Three frames carry two different numbers, 1 and 2; number 2 stands on two of them, and
  // sharedFrameNumber is 1.
  EXPECT_EQ(h.frameNumberCount, 2);
  EXPECT_EQ(h.sharedFrameNumber, 1);
  EXPECT_EQ(h.fixedPictureCount, 1);
  EXPECT_EQ(h.lineCount, 1);
  EXPECT_EQ(h.stringCount, 1);
  EXPECT_EQ(h.hasFrameImage, 1);
  EXPECT_EQ(h.hasAutoHeight, 0);
  EXPECT_EQ(h.revisionMajor, 2);
  EXPECT_EQ(h.revisionMinor, 10);
  // The semicolon inside the quotes belongs to the title, the one after them starts a comment.
  // Only the quotes are taken off, so the three spaces before the comment stay.
  EXPECT_STREQ(h.title, "Title; with   ");
  EXPECT_STREQ(h.author, "Au");
  EXPECT_STREQ(h.copyright, "(c)");
  EXPECT_EQ(h.copyFlag, 1);
  EXPECT_EQ(h.changeFlag, 0);  // only "Possible" exactly
  // A list of quoted words keeps its quotes, unlike the title or the author.
  EXPECT_STREQ(h.keyword, "\"k1\",\"k2\"");
  EXPECT_STREQ(h.comment, "写真");
  EXPECT_EQ(h.direction, 1);
  EXPECT_STREQ(h.paperName, "R89");
  EXPECT_EQ(h.paperHeight, 0);
  EXPECT_EQ(h.paperWidth, 1261);
  EXPECT_EQ(h.resolution, 360.0);
  EXPECT_EQ(std::vector<int>(h.margins, h.margins + 4), (std::vector<int>{42, 42, 42, 42}));
  EXPECT_EQ(h.capacity, 1234);
  EXPECT_EQ(h.rollPaperLength, 5000);
  EXPECT_STREQ(h.thumbnail.path, Win("lay/THUMB.USF").c_str());
  EXPECT_STREQ(h.sound.path, Win("lay/snd/a.wav").c_str());
  EXPECT_STREQ(h.application, "App");
  ZUFRawFiles raw;
  // The raw names are kept as the script spells them, beside the full paths in the header.
  d.GetRawFiles(&raw);
  EXPECT_STREQ(raw.thumbnail, ".\\THUMB.USF");
  EXPECT_STREQ(raw.sound, "snd\\a.wav");

  ZUFObjectInfo info;
  ASSERT_EQ(d.GetObjectInfo(0, &info), SDKERR_OK);
  EXPECT_EQ(info.kind, ZUFDrawObject::kPicture);
  // The script gives the corners as 110,20 and 10,220; the rectangle is put in order, so left is
  // 10 and right is 110.
  EXPECT_EQ(info.picture.rect, R(10, 20, 110, 220));
  EXPECT_STREQ(info.picture.picturePath.path, Win("lay/Image000.eff").c_str());
  EXPECT_EQ(info.picture.attributes, (ZUFAttributes{0, 1, 4}));
  ASSERT_EQ(d.GetObjectInfo(2, &info), SDKERR_OK);
  EXPECT_EQ(info.kind, ZUFDrawObject::kLine);
  // The ends come reversed here as well, and the width of 5 is added downwards: rows 50 to 54,
  // since the bottom edge is 50 + 5 - 1.
  EXPECT_EQ(info.line.rect, R(10, 50, 100, 54));
  EXPECT_EQ(info.line.width, 5);
  EXPECT_EQ(info.line.red, 255);
  EXPECT_EQ(info.line.blue, 128);
  ASSERT_EQ(d.GetObjectInfo(5, &info), SDKERR_OK);
  EXPECT_EQ(info.kind, ZUFDrawObject::kString);
  EXPECT_STREQ(info.string.sourcePath.path, Win("lay/src.txt").c_str());
  // In a format, a percent sign before a quote keeps that quote from closing the text. Both
  // characters stay in the result, and only the last quote ends it.
  EXPECT_STREQ(info.string.format, "%Y-%L %\"q%\"");
  EXPECT_EQ(info.string.rect, R(5, 1, 10, 20));
  EXPECT_EQ(info.string.alignment, 3);
  EXPECT_STREQ(info.string.fontFace, "ＭＳ ゴシック");
  EXPECT_EQ(info.string.flag, 1);
  EXPECT_EQ(info.string.green, 255);
  EXPECT_EQ(info.string.blue, 0);
  EXPECT_EQ(d.GetObjectInfo(6, &info), SDKERR_OBJECT_INDEX);
  EXPECT_EQ(d.GetObjectInfo(-1, &info), SDKERR_OBJECT_INDEX);

  char buf[600];
  // Key values are returned as they stand in the file, quotes included, while the header's title
  // has lost them. The comment is gone from both.
  EXPECT_EQ(d.GetKeyValue("HEADER", "HdTitle", -1, buf, sizeof buf), SDKERR_OK);
  EXPECT_STREQ(buf, "\"Title; with\"   ");
  EXPECT_EQ(d.GetKeyValue("PAGE", nullptr, 2, buf, sizeof buf), SDKERR_OK);
  EXPECT_STREQ(buf, "DrawLine(100,50,10,50,5,255,0,128)");
  EXPECT_EQ(d.GetKeyValue("PAGE", nullptr, 5, buf, sizeof buf), SDKERR_OK);
  EXPECT_STREQ(buf, "Unknown(1,2)");  // every draw line counts, known or not
  EXPECT_EQ(d.GetKeyValue("PAGE", nullptr, 7, buf, sizeof buf), SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(d.GetKeyValue("HEADER", "HdNone", -1, buf, sizeof buf), SDKERR_INVALID_ARGUMENT);
  // A buffer that is too small is no error: 4 bytes take three characters and the terminating
  // zero.
  EXPECT_EQ(d.GetKeyValue("HEADER", "HdTitle", -1, buf, 4), SDKERR_OK);
  EXPECT_STREQ(buf, "\"Ti");
}

TEST(ZUFLayoutDetail, InsertFramesAndClientState) {
  ZUFLayoutDetail d;
  ASSERT_EQ(LoadText(&d, kFullScript, Win("lay")), SDKERR_OK);
  // Frame numbers 2, 2, 1 in script order (objects 1, 3, 4) get insert indexes 1, 2, 0.
  struct Expect {
    int object, insertIndex;
  };
  // Insert indexes follow the frame number first and script order second: object 4 with number 1
  // comes first, then objects 1 and 3, which share number 2.
  for (const Expect& e : {Expect{1, 1}, Expect{3, 2}, Expect{4, 0}}) {
    int index = -5;
    EXPECT_EQ(d.GetInsertIndex(e.object, &index), SDKERR_OK);
    EXPECT_EQ(index, e.insertIndex) << "object " << e.object;
  }
  int index = -5;
  EXPECT_EQ(d.GetInsertIndex(0, &index), SDKERR_OBJECT_INDEX);  // fixed picture
  EXPECT_EQ(d.GetInsertIndex(2, &index), SDKERR_OBJECT_INDEX);  // line
  ZUFInsertFrame f;
  // Insert index 0 is object 4. Its corners 0,300 and 100,200 are put in order, so the top is 200.
  ASSERT_EQ(d.GetInsertFrame(0, &f), SDKERR_OK);
  EXPECT_EQ(f.rect, R(0, 200, 100, 300));
  EXPECT_EQ(f.frameNumber, 1);
  EXPECT_EQ(f.insertIndex, 0);
  EXPECT_EQ(d.GetInsertFrame(3, &f), SDKERR_FRAME_INDEX);
  EXPECT_EQ(d.GetInsertFrame(-1, &f), SDKERR_FRAME_INDEX);
  ZUFObjectInfo info;
  ASSERT_EQ(d.GetObjectInfo(1, &info), SDKERR_OK);
  // An empty picture name stays empty; it does not become the path of the layout folder.
  EXPECT_TRUE(info.picture.picturePath.IsEmpty());

  // Values can be reached by insert index or by object index. Insert index 2 is object 3, so what
  // is set here is read back through the object below.
  EXPECT_EQ(d.SetFrameValue(2, 77), SDKERR_OK);
  int value = 0;
  EXPECT_EQ(d.GetObjectValue(3, &value), SDKERR_OK);
  EXPECT_EQ(value, 77);
  // A fixed picture has no insert index but does hold a value, reached by its object index. Lines
  // and strings hold none and are refused with the object code.
  EXPECT_EQ(d.SetObjectValue(0, 5), SDKERR_OK);
  EXPECT_EQ(d.GetObjectValue(0, &value), SDKERR_OK);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(d.SetObjectValue(2, 1), SDKERR_OBJECT_INDEX);
  EXPECT_EQ(d.GetObjectValue(5, &value), SDKERR_OBJECT_INDEX);
  EXPECT_EQ(d.SetFrameValue(3, 1), SDKERR_FRAME_INDEX);

  // Reads by object index, so that the setters, which address frames, are checked by another way
  // in.
  auto client = [&](int object) { return d.GetPictureObject(object)->GetClientAttributes(); };
  const ZUFAttributes a{3, 1, 5}, b{2, 2, 7}, c{1, 0, 0};
  // The 1 is an index and not the frame number 1: the call changes objects 1 and 3, which carry
  // number 2, and leaves object 4, which carries number 1. The fixed picture is left alone too.
  EXPECT_EQ(d.SetPictureAttributes(ZUFLayoutDetail::kFramesOfNumber, 1, &a), SDKERR_OK);
  EXPECT_EQ(client(1), a);
  EXPECT_EQ(client(3), a);
  EXPECT_EQ(client(4), (ZUFAttributes{4, 2, 8}));
  EXPECT_EQ(client(0), (ZUFAttributes{0, 1, 4}));
  EXPECT_EQ(d.SetPictureAttributes(ZUFLayoutDetail::kOneFrame, 0, &b), SDKERR_OK);
  EXPECT_EQ(client(4), b);
  EXPECT_EQ(client(1), a);
  ZUFAttributes got;
  EXPECT_EQ(d.GetClientAttributes(0, &got), SDKERR_OK);
  EXPECT_EQ(got, b);
  // Setting client attributes does not touch those read from the script, so the values of the
  // DrawPicture line can still be had: 4, 2, 8 for object 4.
  EXPECT_EQ(d.GetScriptAttributes(0, &got), SDKERR_OK);
  EXPECT_EQ(got, (ZUFAttributes{4, 2, 8}));
  // This mode takes in the fixed picture as well and accepts an index of -1, which the two frame
  // modes have no use for.
  EXPECT_EQ(d.SetPictureAttributes(ZUFLayoutDetail::kEveryPicture, -1, &c), SDKERR_OK);
  for (int object : {0, 1, 3, 4}) EXPECT_EQ(client(object), c) << object;
  // 3 is none of the modes and gives the argument code; a known mode with a frame index of 3 gives
  // the frame code.
  EXPECT_EQ(d.SetPictureAttributes(3, 0, &c), SDKERR_INVALID_ARGUMENT);
  EXPECT_EQ(d.SetPictureAttributes(ZUFLayoutDetail::kOneFrame, 3, &c), SDKERR_FRAME_INDEX);
  EXPECT_EQ(d.SetPictureAttributes(ZUFLayoutDetail::kFramesOfNumber, 3, &c), SDKERR_FRAME_INDEX);
  EXPECT_EQ(d.GetScriptAttributes(3, &got), SDKERR_FRAME_INDEX);

  // Picture files are asked for by object index and come back as written in the script, not as
  // full paths.
  char name[ZUFPictureObject::kNameCapacity];
  EXPECT_EQ(d.GetPictureFile(0, name), SDKERR_OK);
  EXPECT_STREQ(name, ".\\Image000.eff");
  EXPECT_EQ(d.GetPictureFile(1, name), SDKERR_OK);
  EXPECT_STREQ(name, "");
  // The marker shows that a refused call leaves the caller's buffer as it was.
  std::strcpy(name, "kept");
  EXPECT_EQ(d.GetPictureFile(2, name), SDKERR_OBJECT_INDEX);
  EXPECT_STREQ(name, "kept");

  // Opened from memory there is no file to read keys from.
  char buf[64];
  EXPECT_EQ(d.GetKeyValue("HEADER", "HdTitle", -1, buf, sizeof buf), SDKERR_FILE_NOT_FOUND);
}

TEST(ZUFLayoutDetail, DrawLineGrammar) {
  struct Case {
    const char* why;
    std::string line;
    int code;
    RECT rect;
  };
  // A line's width is added only when it is horizontal or vertical, and the far edge is start +
  // width - 1: x = 5 with width 3 ends at 7, y = 0 with width 1280 at 1279. Widths run from 1 to
  // 1280, both included. The overflow row needs a horizontal line at 2147483647, where width 2
  // gives an edge one past the largest 32-bit value. The 129 zeros would still read as 0, so it is
  // their length that is refused.
  const Case cases[] = {
      {"horizontal, reversed", "DrawLine(100,50,10,50,5,0,0,0)", SDKERR_OK, R(10, 50, 100, 54)},
      {"vertical widens to the right", "DrawLine(5,10,5,2,3,0,0,0)", SDKERR_OK, R(5, 2, 7, 10)},
      {"diagonal is not widened", "DrawLine(0,0,9,9,4,0,0,0)", SDKERR_OK, R(0, 0, 9, 9)},
      {"spaces are dropped", "DrawLine( 1 , 2 , 3 , 2 , 1 , 0 , 0 , 0 )", SDKERR_OK, R(1, 2, 3, 2)},
      {"width 1280", "DrawLine(0,0,10,0,1280,0,0,0)", SDKERR_OK, R(0, 0, 10, 1279)},
      {"width 0", "DrawLine(0,0,10,0,0,0,0,0)", SDKERR_SYNTAX, {}},
      {"width 1281", "DrawLine(0,0,10,0,1281,0,0,0)", SDKERR_SYNTAX, {}},
      {"seven values", "DrawLine(0,0,10,0,1,0,0)", SDKERR_SYNTAX, {}},
      {"nine values", "DrawLine(0,0,10,0,1,0,0,0,0)", SDKERR_SYNTAX, {}},
      {"no closing parenthesis", "DrawLine(0,0,10,0,1,0,0,0", SDKERR_SYNTAX, {}},
      {"a word", "DrawLine(0,a,10,0,1,0,0,0)", SDKERR_SYNTAX, {}},
      {"an empty value", "DrawLine(0,,10,0,1,0,0,0)", SDKERR_SYNTAX, {}},
      {"beyond 32 bits", "DrawLine(0,0,10,0,1,0,0,99999999999)", SDKERR_SYNTAX, {}},
      {"widened beyond 32 bits", "DrawLine(0,2147483647,10,2147483647,2,0,0,0)", SDKERR_SYNTAX, {}},
      {"value over 128 bytes", "DrawLine(0,0,10,0,1,0,0," + std::string(129, '0') + ")", SDKERR_SYNTAX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZUFLayoutDetail d;
    ASSERT_EQ(LoadText(&d, Page({c.line})), c.code);
    // A failed open has no object to ask for, so the rectangles of those rows are left empty.
    if (c.code != SDKERR_OK) continue;
    ZUFObjectInfo info;
    ASSERT_EQ(d.GetObjectInfo(0, &info), SDKERR_OK);
    EXPECT_EQ(info.line.rect, c.rect);
  }
  ZUFLayoutDetail d;
  // 256 becomes 0, 257 becomes 1 and -1 becomes 255: a colour out of range is cut to its low byte,
  // while a number beyond 32 bits fails the open.
  ASSERT_EQ(LoadText(&d, Page({"DrawLine(1,2,3,2,5,256,257,-1)"})), SDKERR_OK);
  ZUFObjectInfo info;
  ASSERT_EQ(d.GetObjectInfo(0, &info), SDKERR_OK);
  EXPECT_EQ(info.line.red, 0);  // colours keep their low byte
  EXPECT_EQ(info.line.green, 1);
  EXPECT_EQ(info.line.blue, 255);
}

TEST(ZUFLayoutDetail, DrawPictureAndDrawStringsGrammar) {
  struct Case {
    const char* why;
    std::string line;
    int code;
  };
  // One byte more than the 128 a name may have.
  const std::string longName(129, 'n');
  // N is accepted as the last corner value for an insert frame only, so it fails with frame number
  // 0. Rotation 260 has the low byte 4, which is a valid rotation, so the range must be tested
  // before the value is narrowed. A DrawPicture may lack its closing parenthesis, which DrawLine
  // does not allow. In the row with "f%" the percent sign keeps the quote from closing, and no
  // other quote follows to end the format.
  const Case cases[] = {
      {"N on a fixed picture", "DrawPicture(\"a.jpg\",0,0,0,10,N,0,0,0)", SDKERR_SYNTAX},
      {"rotation 5", "DrawPicture(\"\",1,0,0,10,10,5,0,0)", SDKERR_SYNTAX},
      {"fit 3", "DrawPicture(\"\",1,0,0,10,10,0,3,0)", SDKERR_SYNTAX},
      {"alignment 9", "DrawPicture(\"\",1,0,0,10,10,0,0,9)", SDKERR_SYNTAX},
      {"rotation 260 is not taken as its low byte", "DrawPicture(\"\",1,0,0,10,10,260,0,0)", SDKERR_SYNTAX},
      {"seven values", "DrawPicture(\"\",1,0,0,10,10,0,0)", SDKERR_SYNTAX},
      {"nine values", "DrawPicture(\"\",1,0,0,10,10,0,0,0,0)", SDKERR_SYNTAX},
      {"no closing quote", "DrawPicture(\"a.jpg,0,0,0,10,10,0,0,0)", SDKERR_SYNTAX},
      {"no quote", "DrawPicture(a.jpg,0,0,0,10,10,0,0,0)", SDKERR_SYNTAX},
      {"name over 128 bytes", "DrawPicture(\"" + longName + "\",0,0,0,10,10,0,0,0)", SDKERR_SYNTAX},
      {"eight values at the end of the text", "DrawPicture(\"a.jpg\",0,0,0,10,10,0,0,0", SDKERR_OK},
      {"string alignment 5", "DrawStrings(\"\",0,\"f\",0,0,10,10,5,\"F\",0,0,0,0)", SDKERR_SYNTAX},
      {"string flag 2", "DrawStrings(\"\",0,\"f\",0,0,10,10,0,\"F\",2,0,0,0)", SDKERR_SYNTAX},
      {"five tail values", "DrawStrings(\"\",0,\"f\",0,0,10,10,0,\"F\",0,0,0,0,0)", SDKERR_SYNTAX},
      {"three tail values", "DrawStrings(\"\",0,\"f\",0,0,10,10,0,\"F\",0,0,0)", SDKERR_SYNTAX},
      {"four rect values", "DrawStrings(\"\",0,\"f\",0,0,10,10,\"F\",0,0,0,0)", SDKERR_SYNTAX},
      {"font face without closing quote", "DrawStrings(\"\",0,\"f\",0,0,10,10,0,\"F,0,0,0,0)", SDKERR_SYNTAX},
      {"format without closing quote", "DrawStrings(\"\",0,\"f%\",0,0,10,10,0,F,0,0,0,0)", SDKERR_SYNTAX},
      {"no comma after the frame number", "DrawStrings(\"\"", SDKERR_SYNTAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZUFLayoutDetail d;
    EXPECT_EQ(LoadText(&d, Page({c.line})), c.code);
  }

  ZUFLayoutDetail d;
  ASSERT_EQ(LoadText(&d, Page({"DrawPicture(\"\",3,0,40,10,N,0,0,0)", "DrawPicture(\"a\\B.Eff\",0,0,0,1,1,0,0,0)",
                               "DrawStrings(\"s.txt\",4,\"" + std::string(70, 'f') + "\",0,0,1,1,0,\"" +
                                   std::string(40, 'F') + "\",0,1,2,3)"}),
                     Win("base")),
            SDKERR_OK);
  ZUFObjectInfo info;
  ASSERT_EQ(d.GetObjectInfo(0, &info), SDKERR_OK);
  // With N for the lower edge the height is not known yet: the bottom is set to the top, 40, and
  // autoHeight tells such a frame from one that is really flat.
  EXPECT_EQ(info.picture.rect, R(0, 40, 10, 40));
  EXPECT_EQ(info.picture.autoHeight, 1);
  EXPECT_TRUE(d.GetPictureObject(0)->HasAutoHeight());
  EXPECT_EQ(d.Header().hasAutoHeight, 1);
  EXPECT_EQ(d.Header().hasFrameImage, 1);  // ".Eff" in any case
  ASSERT_EQ(d.GetObjectInfo(1, &info), SDKERR_OK);
  // The subfolder is joined to the given folder and the letter case of the name is kept.
  EXPECT_STREQ(info.picture.picturePath.path, Win("base/a/B.Eff").c_str());
  ASSERT_EQ(d.GetObjectInfo(2, &info), SDKERR_OK);
  // The script does name s.txt, but with a frame number other than 0 no source path is set.
  EXPECT_TRUE(info.string.sourcePath.IsEmpty());  // frame number 4
  EXPECT_EQ(info.string.frameNumber, 4);
  // Formats and font faces that are too long are cut, 70 to 64 and 40 to 32 characters, whereas a
  // picture name that is too long fails the open.
  EXPECT_EQ(std::string(info.string.format), std::string(64, 'f'));
  EXPECT_EQ(std::string(info.string.fontFace), std::string(32, 'F'));
}

TEST(ZUFLayoutDetail, HeaderRulesAndFailedOpens) {
  struct Case {
    const char* why;
    std::string text;
    int code;
  };
  // The first two rows fix the order of the checks: a revision 1 script with good objects gives
  // the revision code, but with a bad DrawLine it gives the syntax code. Changing that order
  // changes what callers are told. Paper names are case-sensitive, so "a4" is unknown.
  const Case cases[] = {
      {"revision 1 after good objects", Lines({"[HEADER]", "HdRevision=1.00", "HdDirection=Vertical",
                                               "HdMargines=0,0,0,0", "HdPhysicalPaperSize=A4", "[PAGE]",
                                               "DrawLine(0,0,10,0,1,0,0,0)"}),
       SDKERR_REVISION},
      {"objects are read before the revision", Lines({"[HEADER]", "HdRevision=1.00", "[PAGE]", "DrawLine(0)"}),
       SDKERR_SYNTAX},
      {"no revision", Lines({"[HEADER]", "HdDirection=Vertical"}), SDKERR_SYNTAX},
      {"no header", Lines({"[PAGE]"}), SDKERR_SYNTAX},
      {"unknown paper", Header("a4", "0,0,0,0"), SDKERR_SYNTAX},
      {"no paper", Lines({"[HEADER]", "HdRevision=2.00", "HdDirection=Vertical", "HdMargines=0,0,0,0"}),
       SDKERR_SYNTAX},
      {"bad margins", Header("A4", "0,0,x"), SDKERR_SYNTAX},
      {"broken section", Header("A4", "0,0,0,0") + "[PAGE\r\n", SDKERR_SYNTAX},
      {"paper 10x12", Header("10x12", "0,0,0,0"), SDKERR_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZUFLayoutDetail d;
    // Each row first opens a good script in the same object, so that anything left over from it
    // would show after the failure.
    ASSERT_EQ(LoadText(&d, kFullScript), SDKERR_OK);
    EXPECT_EQ(LoadText(&d, c.text), c.code);
    if (c.code == SDKERR_OK) continue;
    // A failed open leaves nothing of this layout or of the one before.
    EXPECT_EQ(d.GetObjectCount(), 0);
    EXPECT_EQ(d.Header().revisionMajor, 0);
    EXPECT_EQ(d.Header().objectCount, 0);
    EXPECT_STREQ(d.Header().paperName, "");
  }
  // The last entry sets the other flag to the value that would count, to show that it does not
  // spill over into copyFlag.
  for (const char* flag : {"HdCopyFlag=Impossible", "HdCopyFlag=possible", "HdChangeFlag=Possible"}) {
    ZUFLayoutDetail d;
    ASSERT_EQ(LoadText(&d, Header("A4", "0,0,0,0", std::string(flag) + "\r\n")), SDKERR_OK);
    EXPECT_EQ(d.Header().copyFlag, 0) << flag;
  }

  // From memory with an empty folder, relative names stay relative; a rooted one cannot be had.
  ZUFLayoutDetail d;
  // The "." step is dropped from the thumbnail's path. The sound is written without quotes and
  // begins with a backslash, so its resolved path is empty, yet the raw name below still has it.
  ASSERT_EQ(LoadText(&d, Header("A4", "0,0,0,0", "HdThumbnail=\"sub\\.\\t.usf\"\r\nHdSound=\\s.wav\r\n")), SDKERR_OK);
  EXPECT_STREQ(d.Header().thumbnail.path, "sub\\t.usf");
  EXPECT_TRUE(d.Header().sound.IsEmpty());
  ZUFRawFiles raw;
  d.GetRawFiles(&raw);
  EXPECT_STREQ(raw.sound, "\\s.wav");

  const PathBuffer missing = Path(Win("none.usd"));
  // A file that is missing also closes what was open before, path included.
  EXPECT_EQ(d.LoadFile(&missing), SDKERR_FILE_NOT_FOUND);
  EXPECT_EQ(d.GetObjectCount(), 0);
  EXPECT_TRUE(d.GetPath().IsEmpty());
}

TEST(ZUFDocuments, FailedReopenClosesTheLayout) {
  sdktest::WriteScript("good.usd", kFullScript);
  sdktest::WriteScript("old.usd", Lines({"[HEADER]", "HdRevision=1.00"}));
  ZUFDocuments docs;
  // The parts must exist before a layout can be opened; after DeleteParts an open gives the
  // general error instead.
  ASSERT_EQ(docs.CreateParts(), SDKERR_OK);
  ASSERT_NE(docs.GetSearch(), nullptr);
  EXPECT_FALSE(docs.IsLayoutOpen());
  const PathBuffer good = Path(Win("good.usd")), old = Path(Win("old.usd")), none = Path(Win("none.usd"));
  ASSERT_EQ(docs.OpenLayout(&good), SDKERR_OK);
  ASSERT_TRUE(docs.IsLayoutOpen());
  EXPECT_FALSE(docs.GetLocation()->IsRollLayout());  // R89 without automatic height
  EXPECT_EQ(docs.GetDetail()->Header().objectCount, 6);

  // After a failed open the location part is gone, while the detail part stays and reports an
  // empty header. Callers must therefore expect a null GetLocation whenever no layout is open.
  EXPECT_EQ(docs.OpenLayout(&old), SDKERR_REVISION);
  EXPECT_FALSE(docs.IsLayoutOpen());
  EXPECT_EQ(docs.GetLocation(), nullptr);
  EXPECT_EQ(docs.GetDetail()->Header().objectCount, 0);

  ASSERT_EQ(docs.OpenLayout(&good), SDKERR_OK);
  EXPECT_EQ(docs.OpenLayout(&none), SDKERR_FILE_NOT_FOUND);
  EXPECT_FALSE(docs.IsLayoutOpen());

  // R100 with a frame of automatic height makes a roll layout; R89 without one, above, did not.
  const std::string bytes = Cp932(Page({"DrawPicture(\"\",1,0,0,10,N,0,0,0)"}, "R100"));
  ASSERT_EQ(docs.OpenLayoutFromMemory(nullptr, static_cast<int>(bytes.size()), bytes.data()), SDKERR_OK);
  ASSERT_TRUE(docs.IsLayoutOpen());
  EXPECT_TRUE(docs.GetLocation()->IsRollLayout());
  // Even a call refused for its arguments closes the layout that was open.
  EXPECT_EQ(docs.OpenLayoutFromMemory(nullptr, -1, bytes.data()), SDKERR_INVALID_ARGUMENT);
  EXPECT_FALSE(docs.IsLayoutOpen());

  docs.DeleteParts();
  EXPECT_EQ(docs.GetDetail(), nullptr);
  EXPECT_EQ(docs.OpenLayout(&good), SDKERR_GENERAL);
}

// Every prefix of a full script opens or fails with a syntax or revision code, and what opens is
// consistent.
TEST(ZUFLayoutDetailHostile, EveryCutOfAScript) {
  const std::string bytes = Cp932(kFullScript);
  // The upper bound is included, so the whole script is tried too. Cuts also fall between the two
  // bytes of a Japanese character.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "cut at " << n);
    ZUFLayoutDetail d;
    const PathBuffer folder = Path(Win("lay"));
    const int code = d.LoadMemory(&folder, static_cast<int>(n), bytes.data());
    ASSERT_TRUE(code == SDKERR_OK || code == SDKERR_SYNTAX || code == SDKERR_REVISION) << code;
    if (code == SDKERR_OK) {
      EXPECT_EQ(d.Header().objectCount, d.GetObjectCount());
      // Every object is of exactly one of these four kinds, so the counts add up to the total; for
      // the whole script that is 3 + 1 + 1 + 1 = 6.
      EXPECT_EQ(d.Header().insertFrameCount + d.Header().fixedPictureCount + d.Header().lineCount +
                    d.Header().stringCount,
                d.GetObjectCount());
    } else {
      EXPECT_EQ(d.GetObjectCount(), 0);
    }
  }
}

}  // namespace
