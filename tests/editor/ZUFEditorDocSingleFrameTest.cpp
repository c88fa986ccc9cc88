// Reading a single-frame script into the layout and writing the layout as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Script/UDLScript.h"
#include "app/ExportedPictureList.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/PaperTable.h"
#include "layout/StringItem.h"
#include "platform/Codepage.h"
#include "sdk/ZUFParser.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// Number of the message box by which a build reports that it changed or dropped something in the
// script. The tests look for it among the box numbers the fixture has recorded.
constexpr int kAdjusted = 169;

// Gives a draw line's text with the rectangle and width under test. The three trailing numbers are
// fixed, since no test here looks at them.
std::string Line(int left, int top, int right, int bottom, int width) {
  return "DrawLine(" + std::to_string(left) + "," + std::to_string(top) + "," +
         std::to_string(right) + "," + std::to_string(bottom) + "," + std::to_string(width) +
         ",10,20,30)";
}

std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(Line(100, 100 + i * 50, 2000, 100 + i * 50, 5));
  return lines;
}

// The number after the file name is the frame the text belongs to. After the rectangle and its 0
// come font name, font size and the three parts of the colour, so this text is size 0 in RGB(1, 2,
// 3). The three texts differ in colour so that a test can tell whose font a frame has taken.
const char* kFileNameText = R"(DrawStrings("",1,"%f",200,1950,900,2000,0,"ゴシック",0,1,2,3))";
const char* kExposureText = R"(DrawStrings("",1,"%E %U",200,2000,900,2050,0,"明朝",1,4,5,6))";
const char* kDateText = R"(DrawStrings("",1,"%Y.%L.%D  %H:%M:%S",200,2050,900,2100,0,"ゴシック",0,7,8,9))";
// File name, frame number, then left, top, right and bottom. Of the last three numbers the second
// is the placement and the third the picture code, the two that the loading cases vary.
const char* kFrame1 = R"(DrawPicture("",1,100,100,1300,1900,0,0,4))";

class DocSingleFrame : public PictureDocumentFixture {
 protected:
  // Reads the file and builds the layout from it: the build's result.
  int Load(const std::string& path) {
    // ASSERT macros need a function returning void, so a failed read is noted with EXPECT and the
    // build still runs.
    CUDLScript script;
    EXPECT_TRUE(script.Read(path));
    // Boxes recorded earlier are dropped here, so that Adjusted() and BoxIds() tell about this
    // build and not about a previous case.
    ForgetBoxes();
    return Doc()->BuildLayoutFromSingleFrame(&script);
  }
  bool Adjusted() const {
    for (int id : BoxIds()) {
      if (id == kAdjusted) return true;
    }
    return false;
  }
};

}  // namespace

// A build has three outcomes here: 0 with the script taken as written, 0 with the adjusted box
// when something was changed or dropped, and 1 when the script is refused. Each case starts from
// an empty layout and checks the result, the items left in it and, after a success, the box.
TEST_F(DocSingleFrame, LoadingAdjustsWhatTheEditorCannotHoldAndRefusesWhatItMustNot) {
  struct Case {
    const char* why;
    std::vector<std::string> draw;
    int result;
    int items;
    bool adjusted;
  };
  // The two cases with 2000000000 aim at overflow. The square's side would be 2000000000 +
  // 2000000000 = 4000000000, more than a 32-bit signed number holds, and the line's left edge less
  // its width would fall below the smallest one. Both must be refused and not wrap round into a
  // rectangle that seems to fit.
  const Case cases[] = {
      {"a frame as written", {kFrame1}, 0, 1, false},
      {"bottom N: a square frame", {R"(DrawPicture("",1,100,3000,2000,N,0,0,4))"}, 0, 1, true},
      {"frame placement 2 becomes 0", {R"(DrawPicture("",1,100,100,1300,1900,0,2,4))"}, 0, 1, true},
      {"picture code 0 becomes 4", {R"(DrawPicture("",1,100,100,1300,1900,0,0,0))"}, 0, 1, true},
      {"a missing background is dropped",
       {R"(DrawPicture("Z:\nowhere\x.jpg",0,100,100,1300,1900,0,0,4))"}, 0, 0, true},
      {"a frame outside the printable area fails",
       {R"(DrawPicture("",1,100,100,1300,4500,0,0,4))"}, 1, 0, false},
      {"a diagonal line fails", {Line(100, 100, 500, 600, 5)}, 1, 0, false},
      {"a square beyond any page fails",
       {R"(DrawPicture("",1,-2000000000,0,2000000000,N,0,0,4))"}, 1, 0, false},
      {"a line beyond any page fails", {Line(-2000000000, 5, -2000000000, 900, 2000000000)}, 1, 0,
       false},
      {"a line of width 0 is dropped", {Line(100, 100, 2000, 100, 0)}, 0, 0, true},
      {"a line of width 1281 is dropped", {Line(100, 100, 2000, 100, 1281)}, 0, 0, true},
      {"20 lines load", Lines(20), 0, 20, false},
      {"21 lines fail, the lines read so far left for the caller", Lines(21), 1, 21, false},
      {"a text without its frame is skipped", {kDateText}, 0, 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A refused script can leave items behind, as the case of 21 lines shows, so the layout has to
    // be emptied before the next case counts its own.
    Layout()->Clear();
    const int result = Load(WriteUsd("load" + std::to_string(n++) + ".usd", c.draw));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), c.items);
    // After a refusal the box is not checked, so the last column of those cases has no effect.
    if (c.result == 0) {
      EXPECT_EQ(Adjusted(), c.adjusted);
    }
  }
}

// An N for the bottom asks for a height equal to the width: 2000 - 100 = 1900, which would end at
// 3000 + 1900 = 4900. The bottom is then pulled up to the printable edge while left, top and right
// stay, so the frame ends up wider than high. A bottom given as a number beyond that edge is
// refused instead, as the case with 4500 shows.
TEST_F(DocSingleFrame, BottomNMakesASquareCutAtThePrintableBottom) {
  ASSERT_EQ(Load(WriteUsd("square.usd", {R"(DrawPicture("",1,100,3000,2000,N,0,0,4))"})), 0);
  // Asked for after the load, because the script brings its own paper and margins, and the
  // printable area depends on them.
  const RECT printable = Layout()->GetPrintableRect();
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(0));
  ASSERT_NE(frame, nullptr);
  const RECT r = frame->GetRect(FALSE);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 3000);
  EXPECT_EQ(r.right, 2000);
  EXPECT_EQ(r.bottom, printable.bottom);  // 4900 without the cut
  EXPECT_EQ(frame->GetPlacement(), 0);
  EXPECT_TRUE(Adjusted());
}

// The loader takes a frame's texts in the order file name, exposure, date. Once the date has been
// read, an exposure or file name after it no longer finds a place and is dropped, which the
// adjusted box reports.
TEST_F(DocSingleFrame, TextsOfAFrameAreTakenInTheOrderTheWriterGivesThem) {
  struct Case {
    const char* why;
    std::vector<std::string> draw;
    bool fileName, exposure, date;
  };
  const Case cases[] = {
      {"file name, exposure, date",
       {kFrame1, kFileNameText, kExposureText, kDateText}, true, true, true},
      {"date first ends the frame's texts",
       {kFrame1, kDateText, kExposureText, kFileNameText}, false, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Layout()->Clear();
    ASSERT_EQ(Load(WriteUsd("texts" + std::to_string(n++) + ".usd", c.draw)), 0);
    CInsertImageFrameItem* frame = nullptr;
    // GetItemAt gives null past the last item, which ends the loop. The frame's position among its
    // texts is not assumed.
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      if (auto* f = dynamic_cast<CInsertImageFrameItem*>(item)) frame = f;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFileNameItem() != nullptr, c.fileName);
    EXPECT_EQ(frame->GetExposureItem() != nullptr, c.exposure);
    EXPECT_EQ(frame->GetDateItem() != nullptr, c.date);
    // A text the frame does not have is null and is passed over. For the others the link must hold
    // both ways: the frame knows its text and the text knows its frame.
    for (CMacroStringItem* text :
         {frame->GetFileNameItem(), frame->GetExposureItem(), frame->GetDateItem()}) {
      if (text) {
        EXPECT_EQ(text->GetLinkedFrame(), frame);
      }
    }
    // The frame's font is its first text's.
    EXPECT_EQ(frame->GetFontName(), "ゴシック");
    // Both possible first texts use the same font name, so the colour is what tells them apart: 1,
    // 2, 3 from the file name, or 7, 8, 9 from the date when that came first.
    EXPECT_EQ(frame->GetFontColor(), c.fileName ? RGB(1, 2, 3) : RGB(7, 8, 9));
    // "%E %U" stands for exposure time and f-number together. The ISO speed is not in the text, so
    // its switch must be off.
    if (c.exposure) {
      EXPECT_TRUE(frame->GetShowExposureTime());
      EXPECT_TRUE(frame->GetShowFNumber());
      EXPECT_FALSE(frame->GetShowIsoSpeed());
    }
    // In these two cases a missing exposure means that texts were dropped, so the column also
    // serves as the sign that the box is due.
    EXPECT_EQ(Adjusted(), !c.exposure);
  }
}

namespace {

// The four numbers of a draw line's rectangle as the SDK's parser reads the written file.
struct ParsedLine {
  std::string name;
  RECT rect;
};

// Cuts the text between the first opening and the last closing parenthesis at its commas, without
// counting commas inside quotes. Quotes stay in the pieces: DrawPicture("",1,100,...) gives ""
// with its quotes, then 1, then 100. A line without parentheses gives an empty list, which the
// caller's size check catches.
std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> out;
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return out;
  std::string current;
  bool quoted = false;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ',' && !quoted) {
      out.push_back(current);
      current.clear();
    } else {
      current += line[i];
    }
  }
  // The last argument has no comma after it, so it is added here.
  out.push_back(current);
  return out;
}

// Checks that the SDK's parser reads the written file with the script's header and the
// rectangles of its entries, in order.
void ExpectSdkReadsTheSame(const std::string& path, const CUDLScript& script) {
  ZUFParser parser(fs::ToNativePath(path).c_str());
  ASSERT_EQ(parser.ParseFile(nullptr), 0);
  // Preset to 9 so that a parser that returns 0 without storing a direction does not pass by
  // chance.
  BYTE direction = 9;
  ASSERT_EQ(parser.GetDirection(&direction), 0);
  EXPECT_EQ(direction, script.GetDirection());
  std::string paper;
  ASSERT_TRUE(parser.GetValue("HEADER", "HdPhysicalPaperSize", &paper, 64, -1, false));
  EXPECT_EQ(paper, GetPaperKeyName(script.GetPaperSize()));
  // The counts are compared before the loop, so an additional or lost line is noticed even when
  // the entries in common agree.
  ASSERT_EQ(parser.GetKeyCount("PAGE"), script.GetEntryCount());
  // GetEntry cannot be called on a const script. The entries are just read here, so the caller's
  // script stays as it was.
  CUDLScript& s = const_cast<CUDLScript&>(script);
  for (int n = 0; n < script.GetEntryCount(); ++n) {
    SCOPED_TRACE(n);
    std::string line;
    BYTE kind = 0;
    ASSERT_TRUE(parser.GetFunctionLine("PAGE", n, &line, 512, &kind));
    const std::vector<std::string> a = SplitArguments(line);
    const UDLScriptEntry* e = s.GetEntry(static_cast<WORD>(n));
    ASSERT_NE(e, nullptr);
    // Index of the rectangle's left edge among the arguments. It depends on what stands before it:
    // file and frame number for a picture (2), nothing for a line (0), file, frame number and text
    // for strings (3).
    int first = 0;
    RECT expected{};
    switch (e->type) {
      case kEntryPicture:
        first = 2;
        expected = RECT{e->picture.left, e->picture.top, e->picture.right, e->picture.bottom};
        break;
      case kEntryLine:
        first = 0;
        expected = RECT{e->line.left, e->line.top, e->line.right, e->line.bottom};
        break;
      default:
        first = 3;
        expected = RECT{e->strings.left, e->strings.top, e->strings.right, e->strings.bottom};
        break;
    }
    // Guards the four accesses below. A failed ASSERT leaves this helper but not the test that
    // called it.
    ASSERT_GE(a.size(), static_cast<std::size_t>(first + 4));
    // std::stol throws on text that does not begin with a number, so a bottom written as N would
    // fail here too. The writer has to give all four edges as figures.
    EXPECT_EQ(std::stol(a[first]), expected.left);
    EXPECT_EQ(std::stol(a[first + 1]), expected.top);
    EXPECT_EQ(std::stol(a[first + 2]), expected.right);
    EXPECT_EQ(std::stol(a[first + 3]), expected.bottom);
  }
}

// Puts a visible frame into the layout and returns it for later checks. Each added item lies in
// front of the earlier ones, so the order of the calls decides the order of the written entries.
CInsertImageFrameItem* AddFrame(CLayoutManager* layout, RECT r, int number, int rotation = 0) {
  auto frame = std::make_unique<CInsertImageFrameItem>();
  frame->SetRect(&r);
  frame->SetFrameNumber(number);
  frame->SetRotation(rotation);
  frame->SetPlacement(0);
  frame->SetHidden(FALSE);
  // Taken before release(), which empties the unique_ptr. From then on the layout owns the frame,
  // and the pointer must not be used after Layout()->Clear().
  CInsertImageFrameItem* raw = frame.get();
  EXPECT_TRUE(layout->AddItem(0, frame.release()));
  return raw;
}

}  // namespace

// On a landscape page a frame's rotation is written one step further, 0 as 1, and the loader turns
// it back. The rectangle is not turned: its four edges return as they were.
TEST_F(DocSingleFrame, LandscapeRotationIsWrittenTurnedAndReadsBack) {
  // The second argument is the orientation, 1 for landscape, which is checked again after the
  // reload.
  ASSERT_TRUE(Doc()->SetPaper(3, 1, 0, 500, FALSE));
  const RECT r{200, 100, 1800, 1300};
  AddFrame(Layout(), r, 1, 0);
  CUDLScript script;
  const std::string path = TestPath("land.usd");
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, path, nullptr, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 1);
  const UDLScriptEntry* e = script.GetEntry(0);
  EXPECT_EQ(e->picture.rotation, 1);
  EXPECT_EQ(e->picture.frameNumber, 1);
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);

  // Emptied first, so that the frame found below can come from the file alone.
  Layout()->Clear();
  ASSERT_EQ(Load(path), 0);
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(Layout()->GetItemAt(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetRotation(), 0);
  const RECT back = frame->GetRect(FALSE);
  EXPECT_EQ(back.left, r.left);
  EXPECT_EQ(back.top, r.top);
  EXPECT_EQ(back.right, r.right);
  EXPECT_EQ(back.bottom, r.bottom);
  EXPECT_EQ(Layout()->GetOrientation(), 1);
}

// The written numbers run from 1 without a gap, though the layout's do not: with frame 1
// invisible, frames 2 and 3 go out as 1 and 2. The renumbering belongs to the script, and the
// frames must still carry 1, 2 and 3 afterwards.
TEST_F(DocSingleFrame, AnInvisibleFrameLeavesNoGapInTheWrittenNumbers) {
  // Added from the highest number down, so that frame 3 lies at the back and becomes the first
  // entry.
  CInsertImageFrameItem* third = AddFrame(Layout(), RECT{100, 2100, 900, 2900}, 3);
  CInsertImageFrameItem* second = AddFrame(Layout(), RECT{100, 1100, 900, 1900}, 2);
  CInsertImageFrameItem* first = AddFrame(Layout(), RECT{100, 100, 900, 900}, 1);
  first->SetVisible(FALSE);
  CUDLScript script;
  const std::string path = TestPath("numbers.usd");
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, path, nullptr, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 2);
  // Back-most first: frame 3 was written as 2, frame 2 as 1.
  EXPECT_EQ(script.GetEntry(0)->picture.frameNumber, 2);
  EXPECT_EQ(script.GetEntry(1)->picture.frameNumber, 1);
  EXPECT_EQ(first->GetFrameNumber(), 1);
  EXPECT_EQ(second->GetFrameNumber(), 2);
  EXPECT_EQ(third->GetFrameNumber(), 3);
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);
}

// A frame is written before its texts, and each text names the frame by its number. The entry
// types would not reveal texts in a wrong order, but the reload does: the loader would drop some,
// leaving fewer than 4 items and showing the adjusted box.
TEST_F(DocSingleFrame, TextsWrittenAndReadBackKeepTheirFrame) {
  ASSERT_EQ(Load(WriteUsd("texts.usd", {kFrame1, kFileNameText, kExposureText, kDateText})), 0);
  CUDLScript script;
  const std::string path = TestPath("texts-out.usd");
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, path, nullptr, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 4);
  EXPECT_EQ(script.GetEntry(0)->type, kEntryPicture);
  for (WORD i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(script.GetEntry(i)->type, kEntryStrings);
    EXPECT_EQ(script.GetEntry(i)->strings.frameNumber, 1);
  }
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);
  Layout()->Clear();
  ASSERT_EQ(Load(path), 0);
  EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 4);
  EXPECT_FALSE(Adjusted());
}

// Here lines do not become draw lines of their own. The two lines are drawn together into one
// picture, so three items give two entries: the camera frame with number 1, then the composite
// with number 0, which is not a place for a photo.
TEST_F(DocSingleFrame, ACameraPageIsWrittenAsItsFrameAndOneComposite) {
  ASSERT_TRUE(Doc()->NewDSCFrame(0));
  auto line = std::make_unique<CLineItem>();
  // A line's rectangle is flat: equal top and bottom make it horizontal, equal left and right
  // vertical. The thickness is set apart from it.
  const RECT lr{50, 50, 600, 50};
  line->SetRect(&lr);
  line->SetWidth(5);
  line->SetHidden(FALSE);
  ASSERT_TRUE(Layout()->AddItem(0, line.release()));
  auto second = std::make_unique<CLineItem>();
  const RECT sr{60, 50, 60, 900};
  second->SetRect(&sr);
  second->SetWidth(5);
  second->SetHidden(FALSE);
  ASSERT_TRUE(Layout()->AddItem(0, second.release()));
  // The two lines and the frame that NewDSCFrame made.
  ASSERT_EQ(Layout()->CountItems(-1, 1, nullptr), 3);

  CUDLScript script;
  const std::string path = TestPath("camera.usd");
  ASSERT_TRUE(Doc()->FillCameraFrameScript(&script, path, nullptr, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 2);
  const UDLScriptEntry* frame = script.GetEntry(0);
  const UDLScriptEntry* composite = script.GetEntry(1);
  EXPECT_EQ(frame->picture.frameNumber, 1);
  EXPECT_STREQ(frame->picture.file, "");
  EXPECT_EQ(composite->picture.frameNumber, 0);
  EXPECT_EQ(composite->picture.pictureCode, 4);
  EXPECT_EQ(script.GetPaperSize(), 17);
  EXPECT_EQ(script.GetMarginType(), 2);
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);
}

// Saving pictures takes two steps that must come in this order. The export writes each picture to
// a file and lists it; filling the script then moves the listed files into the companion folder
// and enters their new names. The folder has to exist by then.
TEST_F(DocSingleFrame, PicturesGoIntoTheCompanionFolderBackMostFirst) {
  const std::string path = TestPath("page.usd");
  const std::string companion = Doc()->GetCompanionFolder(path);
  ASSERT_TRUE(CreateFolderPath(companion));
  auto background = std::make_unique<CBackgroundImageFrameItem>();
  const RECT br{100, 100, 1700, 1300};
  background->SetRect(&br);
  ASSERT_EQ(background->LoadImageFile(WriteGradientJpeg("bg.jpg", 320, 240)), 0);
  background->SetHidden(FALSE);
  // Kept to see, after the fill, which file the item refers to. The layout owns the item from the
  // next line on.
  CBackgroundImageFrameItem* b = background.get();
  ASSERT_TRUE(Layout()->AddItem(0, background.release()));
  auto text = std::make_unique<CStringItem>();
  const RECT tr{200, 1500, 1200, 1800};
  text->SetRect(&tr);
  text->SetText("写真");
  text->SetHidden(FALSE);
  ASSERT_TRUE(Layout()->AddItem(0, text.release()));

  ExportedPictureList list;
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&list, FALSE));
  ASSERT_EQ(list.GetSize(), 2);
  CUDLScript script;
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, path, &list, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 2);
  const UDLPictureRecord& back = script.GetEntry(0)->picture;
  const UDLPictureRecord& front = script.GetEntry(1)->picture;
  // The name is relative to the script's own folder, and the companion folder is called after the
  // script: page.usd gives page. The numbers follow the order of the list, starting with the
  // back-most item.
  EXPECT_STREQ(back.file, ".\\page\\Image000.eff");
  EXPECT_STREQ(front.file, ".\\page\\Image001.eff");
  EXPECT_EQ(front.pictureCode, 4);
  EXPECT_EQ(front.rotation, 0);
  EXPECT_TRUE(FileExists(companion + "\\Image000.eff"));
  EXPECT_TRUE(FileExists(companion + "\\Image001.eff"));
  // The exported files are gone from their first place, so they were moved and not copied.
  EXPECT_FALSE(FileExists(list.GetAt(0)));
  EXPECT_FALSE(FileExists(list.GetAt(1)));
  // The layout's background follows its picture to the new place, so the open document shows the
  // same file that the script names.
  EXPECT_EQ(b->GetImagePath(), companion + "\\Image000.eff");
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);

  // Read back, the text is a background picture.
  Layout()->Clear();
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(Layout()->CountItems(-1, -1, nullptr), 2);
  EXPECT_NE(dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(0)), nullptr);
  EXPECT_NE(dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(1)), nullptr);
}

// With the printing flag set, a text is tied to its photo by naming the same file, not by a frame
// number. Both entries therefore carry number 0 and Image000.jpg, and the export lists that
// picture once.
TEST_F(DocSingleFrame, ForPrintingTheFramesPhotoAndItsTextShareOnePicture) {
  const std::string path = TestPath("print.usd");
  const std::string companion = Doc()->GetCompanionFolder(path);
  ASSERT_TRUE(CreateFolderPath(companion));
  ASSERT_EQ(Load(WriteUsd("with-date.usd", {kFrame1, kDateText,
                                            R"(DrawPicture("",2,1400,100,2600,1900,0,0,4))"})),
            0);
  // Frame 1 is looked up by its number, because the layout holds two frames and a text and just
  // this frame is to get a photo.
  CInsertImageFrameItem* withPhoto = nullptr;
  for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
    if (frame && frame->GetFrameNumber() == 1) withPhoto = frame;
  }
  ASSERT_NE(withPhoto, nullptr);
  ASSERT_EQ(withPhoto->LoadImageFile(WriteGradientJpeg("photo.jpg", 400, 600)), 0);

  ExportedPictureList list;
  ASSERT_TRUE(Doc()->ExportSingleFramePictures(&list, TRUE));
  ASSERT_EQ(list.GetSize(), 1);
  CUDLScript script;
  // The printing flag is the same as for the export, since the list has to match the entries made
  // from it.
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, path, &list, TRUE));
  // Frame 2 has no photo and is left out.
  ASSERT_EQ(script.GetEntryCount(), 2);
  const UDLScriptEntry* frame = script.GetEntry(0);
  const UDLScriptEntry* date = script.GetEntry(1);
  EXPECT_EQ(frame->type, kEntryPicture);
  EXPECT_STREQ(frame->picture.file, ".\\print\\Image000.jpg");
  EXPECT_EQ(frame->picture.frameNumber, 0);
  EXPECT_EQ(date->type, kEntryStrings);
  EXPECT_STREQ(date->strings.file, ".\\print\\Image000.jpg");
  EXPECT_EQ(date->strings.frameNumber, 0);
  EXPECT_STREQ(date->strings.fontName, "ゴシック");
  EXPECT_TRUE(FileExists(companion + "\\Image000.jpg"));
  // The 0 is written to the script alone; the frame in the layout keeps its number.
  EXPECT_EQ(withPhoto->GetFrameNumber(), 1);
  ASSERT_TRUE(script.Write(path));
  ExpectSdkReadsTheSame(path, script);
}

// A combination that is not offered still loads with result 0 and is reported once by box 240. The
// second margin is the bottom one: 4x6 passes with 198 there and is reported with 42.
TEST_F(DocSingleFrame, APaperAndMarginTheEditorDoesNotOfferIsReported) {
  struct Case {
    const char* why;
    std::string paper, margins;
    bool reported;
  };
  const Case cases[] = {
      {"A4 with a border", "A4", "42,42,42,42", false},
      {"4x6 with its wide bottom border", "4x6", "42,198,42,42", false},
      {"4x6 with the even border", "4x6", "42,42,42,42", true},
      {"A6 borderless", "A6", "-42,-72,-36,-36", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Layout()->Clear();
    ASSERT_EQ(Load(WriteUsd("paper" + std::to_string(n++) + ".usd", {}, c.paper, c.margins)), 0);
    const std::vector<int> ids = BoxIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 240), c.reported ? 1 : 0);
    if (c.reported) {
      // The mask 0xF0 keeps the bits of the box type that select the icon and leaves out those for
      // the buttons.
      EXPECT_EQ(modal_.boxes.back().type & 0xF0, MB_ICONINFORMATION);
    }
  }
}

// The photo-information dialog hands the frame a face as its font name; every format writes the
// font as its key of the localization file's list, so the texts open again with that face. A
// file of an earlier build that names the face itself still opens with its texts.
TEST_F(DocSingleFrame, PhotoInformationTextsKeepTheirFontInEveryFormat) {
  // Gives the first photo frame, or null if there is none. It must be called again after each
  // Clear() and reload, because the earlier frame no longer exists then.
  const auto frameOf = [&]() -> CInsertImageFrameItem* {
    for (int i = 0; CLayoutItem* item = Layout()->GetItemAt(i); ++i) {
      if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) return frame;
    }
    return nullptr;
  };
  for (const char* name : {"FACE.usd", "face.zuk", "FACE.fdp"}) {
    SCOPED_TRACE(name);
    Layout()->Clear();
    ASSERT_EQ(Load(WriteUsd("texts.usd", {kFrame1, kFileNameText, kDateText})), 0);
    CInsertImageFrameItem* frame = frameOf();
    ASSERT_NE(frame, nullptr);
    frame->SelectFont("IPAPGothic");  // as the dialog's choice of the second face
    const std::string path = TestPath(name);
    // Forgotten so that a failed save prints the boxes of the save itself.
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnOpenDocument(path));
    EXPECT_TRUE(BoxIds().empty()) << testing::PrintToString(BoxIds());
    // The frame, its file name and its date. A font that could not be found again would show here
    // as a missing text or above as a box.
    EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 3);
    frame = frameOf();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetFileNameItem(), nullptr);
    EXPECT_NE(frame->GetDateItem(), nullptr);
    // Key and face are separate: SelectFont was given the face IPAPGothic, while the file holds
    // the key Gothic, from which the same face is found again.
    EXPECT_EQ(frame->GetFontName(), "Gothic");
    EXPECT_EQ(frame->GetFontFace(), "IPAPGothic");
  }

  Layout()->Clear();
  // Here the script has a face where a key is expected. The 1 after it is the font size, and 1, 2,
  // 3 is the colour.
  const std::string earlier =
      R"(DrawStrings("",1,"%f",200,1950,900,2000,0,"IPAMincho",1,1,2,3))";
  ASSERT_EQ(Load(WriteUsd("earlier.usd", {kFrame1, earlier})), 0);
  // Accepting a face for a key does not count as an adjustment, so the user sees no box for such a
  // file.
  EXPECT_FALSE(Adjusted());
  CInsertImageFrameItem* frame = frameOf();
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->GetFileNameItem(), nullptr);
  EXPECT_EQ(frame->GetFontFace(), "IPAMincho");
  EXPECT_EQ(frame->GetFontSize(), 1);
  CUDLScript script;
  ASSERT_TRUE(Doc()->FillSingleFrameScript(&script, TestPath("earlier-out.usd"), nullptr, FALSE));
  ASSERT_EQ(script.GetEntryCount(), 2);
  EXPECT_STREQ(script.GetEntry(1)->strings.fontName, "Roman");  // the offered key of that face
}
