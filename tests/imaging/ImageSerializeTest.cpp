// The clipboard form of an image: a work file in the temporary clip folder, named in the
// archive; any other file named there is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "tests/imaging/ImageFileTestSupport.h"

namespace {

// 6 x 4 with a colour per pixel and a mask of every kind of value.
void MakeImage(CImage& image) {
  ASSERT_TRUE(image.Create(6, 4));
  BYTE* bits = image.GetBits();
  for (int i = 0; i < 24; ++i) {
    bits[4 * i] = static_cast<BYTE>(i * 10);
    bits[4 * i + 1] = static_cast<BYTE>(255 - i);
    bits[4 * i + 2] = static_cast<BYTE>(i * 3);
  }
  ASSERT_TRUE(image.CreateMask());
  BYTE plane[24];
  for (int i = 0; i < 24; ++i) plane[i] = static_cast<BYTE>(i * 11);
  ASSERT_TRUE(image.SetMaskPlane(plane));
}

std::string ClipFolder() {
  std::string folder;
  EXPECT_TRUE(GetTempClipFolder(&folder, TRUE));
  return folder;
}

// Loads an image from an archive holding one line.
void LoadFrom(const std::string& line, CImage* image) {
  CArchive archive(line);
  image->Serialize(archive);
}

TEST(ImageSerializeTest, RoundTripKeepsPixelsAndMask) {
  CImage image;
  MakeImage(image);
  CArchive store;
  image.Serialize(store);
  const std::string& stored = store.GetBytes();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), '\n');
  const std::string path = stored.substr(0, stored.size() - 1);
  EXPECT_TRUE(PathEqualsNoCase(GetFolderPart(path) + "\\", ClipFolder()));

  CImage back;
  LoadFrom(stored, &back);
  ASSERT_TRUE(back.IsValid());
  ASSERT_TRUE(back.HasMask());
  EXPECT_EQ(imagetest::Take(back.GetBGRA(), 96), imagetest::Take(image.GetBGRA(), 96));
  // The work file stays for the clip folder's clean-up.
  fs::FileInfo info;
  EXPECT_TRUE(fs::GetFileInfo(path, &info));
}

TEST(ImageSerializeTest, SpellingsOfTheClipFolderAreAccepted) {
  CImage image;
  MakeImage(image);
  CArchive store;
  image.Serialize(store);
  std::string path = store.GetBytes();
  path.pop_back();
  const std::string folder = ClipFolder();
  const std::string name = GetFileNamePart(path, TRUE);
  std::string slashed = folder + ".\\" + name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  slashed[2] = '\\';
  for (const std::string& spelling : {folder + "x\\..\\" + name + "\r\n", slashed + "\n",
                                      folder + "\\" + name}) {
    CImage back;
    LoadFrom(spelling, &back);
    EXPECT_TRUE(back.IsValid()) << spelling;
  }
}

TEST(ImageSerializeTest, FilesOutsideTheClipFolderAreRefused) {
  CImage image;
  MakeImage(image);
  // A perfectly good work file, but in another folder.
  const std::string outside = fs::FromNativePath(imagetest::NativeFile("outside.bmp"));
  ASSERT_EQ(image.SaveBMP(outside), IMG_OK);
  const std::string folder = ClipFolder();
  // A link inside the clip folder that points at it.
  const std::string link = folder + "zuklink.tmp";
  ASSERT_EQ(symlink(fs::ToNativePath(outside).c_str(), fs::ToNativePath(link).c_str()), 0);
  std::string climb = folder + "..\\..\\";
  climb += GetFileNamePart(outside, TRUE);

  const std::string refused[] = {
      outside + "\n",
      link + "\n",
      climb + "\n",
      folder + "..\\" + GetFileNamePart(outside, TRUE) + "\n",
      GetFolderPart(outside) + "\\TRVXTempClip\\..\\outside.bmp\n",
      "outside.bmp\n",
      ".\\outside.bmp\n",
      folder + "\n",
      folder + "missing.tmp\n",
      "\n",
      "",
  };
  for (const std::string& line : refused) {
    CImage back;
    ASSERT_TRUE(back.Create(2, 2));
    LoadFrom(line, &back);
    EXPECT_FALSE(back.IsValid()) << line;
  }
}

TEST(ArchiveTest, StringsGoOutAsCp932AndComeBackLineByLine) {
  CArchive store;
  EXPECT_TRUE(store.IsStoring());
  EXPECT_TRUE(store.WriteString("一行目\n"));
  EXPECT_TRUE(store.WriteString("two\r\nlast"));
  EXPECT_EQ(store.GetBytes(), "\x88\xea\x8d\x73\x96\xda\ntwo\r\nlast");
  std::string text = "x";
  EXPECT_FALSE(store.ReadString(&text));

  CArchive load(store.GetBytes());
  EXPECT_TRUE(load.IsLoading());
  EXPECT_FALSE(load.WriteString("no"));
  ASSERT_TRUE(load.ReadString(&text));
  EXPECT_EQ(text, "一行目");
  ASSERT_TRUE(load.ReadString(&text));
  EXPECT_EQ(text, "two");
  ASSERT_TRUE(load.ReadString(&text));
  EXPECT_EQ(text, "last");
  EXPECT_FALSE(load.ReadString(&text));
  EXPECT_EQ(text, "");
}

TEST(ArchiveTest, BadTextIsRefused) {
  CArchive store;
  EXPECT_FALSE(store.WriteString("emoji \xF0\x9F\x98\x80"));  // no CP932 form
  EXPECT_EQ(store.GetBytes(), "");

  CArchive invalid(std::string("\x81\n", 2));  // a lead byte without its trail
  std::string text;
  EXPECT_FALSE(invalid.ReadString(&text));

  CArchive longLine(std::string(100, 'a') + "\nb");
  EXPECT_FALSE(longLine.ReadString(&text, 99));
  ASSERT_TRUE(longLine.ReadString(&text, 100));  // the failed read moved nothing
  EXPECT_EQ(text.size(), 100u);
  ASSERT_TRUE(longLine.ReadString(&text));
  EXPECT_EQ(text, "b");
}

}  // namespace
