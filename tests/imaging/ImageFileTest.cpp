// The picture-file base: byte order, the cancel of an operation, the row converters and the buffer cuts.
#include "ImageProcessing/ImageFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "ImageProcessing/BMPFile.h"
#include "foundation/MemoryBlock.h"
#include "tests/imaging/ImageFileTestSupport.h"

using namespace imagetest;

namespace {

// A page-allocated copy of the bytes, as the converters expect their input.
std::uint8_t* PageCopy(const Bytes& b) {
  // The block has to come from the page allocator because a converter called with TRUE as its last
  // argument takes its source over. With FALSE the caller still owns it and frees it with
  // FreeVirtualMemory.
  auto* p = static_cast<std::uint8_t*>(AllocVirtualMemory(static_cast<int>(b.size())));
  std::memcpy(p, b.data(), b.size());
  return p;
}

}  // namespace

TEST(ImageFileBase, ByteOrderHelpers) {
  CImageFile f;
  EXPECT_EQ(f.SwapShort(0x1234), 0x3412);
  EXPECT_EQ(f.SwapLong(0x11223344u), 0x44332211u);
  WORD w = 0xABCD;
  f.SwapShortInPlace(&w);
  EXPECT_EQ(w, 0xCDAB);
  DWORD d = 0x01020304u;
  f.SwapLongInPlace(&d);
  EXPECT_EQ(d, 0x04030201u);
  const BYTE two[] = {0x12, 0x34};
  // TRUE reads the first byte as the high one, FALSE as the low one.
  EXPECT_EQ(CImageFile::ReadShort(two, TRUE), 0x1234);
  EXPECT_EQ(CImageFile::ReadShort(two, FALSE), 0x3412);
  const BYTE neg[] = {0x00, 0x80};
  // The bytes 00 80, low byte first, make 0x8000, and the result is signed.
  EXPECT_EQ(CImageFile::ReadShort(neg, FALSE), -32768);
  const BYTE four[] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(CImageFile::ReadLong(four, TRUE), 0x11223344);
  EXPECT_EQ(CImageFile::ReadLong(four, FALSE), 0x44332211);
}

TEST(ImageFileBase, BaseOperationsRefuseWithoutTouchingFiles) {
  CImageFile f;
  const std::string path = fs::FromNativePath(NativeFile("never.bmp"));
  // The outputs start at values no successful read would leave, so the checks below can tell that
  // the refused calls wrote nothing.
  int size[2] = {-1, -1};
  double scale = -1;
  BYTE* pixels = nullptr;
  const BYTE px[4] = {};
  EXPECT_EQ(f.Load(path, nullptr), IMG_UNSUPPORTED);
  EXPECT_EQ(f.LoadFitted(path, nullptr, 10, 10, size, &scale, 0, TRUE, nullptr), IMG_UNSUPPORTED);
  EXPECT_EQ(f.ReadRaw(path, &pixels, nullptr, size, nullptr), IMG_UNSUPPORTED);
  // The saving calls of the base report a different code from the loading ones. The file lookup
  // that follows confirms that no file was created.
  EXPECT_EQ(f.Save(path, nullptr), IMG_NO_MEMORY);
  EXPECT_EQ(f.SaveRaw(path, px, nullptr, 1, 1), IMG_NO_MEMORY);
  fs::FileInfo info;
  EXPECT_FALSE(fs::GetFileInfo(path, &info));
  EXPECT_EQ(size[0], -1);
  EXPECT_EQ(pixels, nullptr);
  f.Close();  // never opened: nothing happens
  EXPECT_FALSE(f.IsOpen());
}

// WidthBytes rounds a byte count up to the next multiple of 4, the row alignment of Windows
// bitmaps.
TEST(ImageFileBase, WidthBytesAndBitmapInfo) {
  EXPECT_EQ(CImageFile::WidthBytes(5), 8);
  EXPECT_EQ(CImageFile::WidthBytes(8), 8);
  EXPECT_EQ(CImageFile::WidthBytes(0), 0);
  EXPECT_EQ(CImageFile::WidthBytes(1), 4);
  BITMAPINFO* info = CImageFile::BuildBitmapInfo(5, -3, 24, nullptr, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biSize, 40u);
  EXPECT_EQ(info->bmiHeader.biHeight, -3);
  EXPECT_EQ(info->bmiHeader.biPlanes, 1);
  // Five pixels of 3 bytes are 15, rounded up to 16 per row. The negative height marks a top-down
  // picture and counts as 3 rows in the size.
  EXPECT_EQ(info->bmiHeader.biSizeImage, 16u * 3u);
  FreeVirtualMemory(info);
  RGBQUAD palette[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  info = CImageFile::BuildBitmapInfo(9, 2, 1, palette, 2);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 0u);  // below 8 bits the size is left to the reader
  EXPECT_EQ(info->bmiHeader.biClrUsed, 2u);
  EXPECT_EQ(info->bmiColors[0].rgbRed, 3);
  // BITMAPINFO declares a single colour entry and the rest follow it in the same block, so the
  // second one is reached through a pointer.
  EXPECT_EQ(reinterpret_cast<RGBQUAD*>(info->bmiColors)[1].rgbBlue, 4);
  FreeVirtualMemory(info);
  // A colour table holds at most 256 entries; 257 is refused and nothing is allocated.
  EXPECT_EQ(CImageFile::BuildBitmapInfo(1, 1, 8, nullptr, 257), nullptr);
}

// A scope binds a cancel object to the current thread, and both checks look at that binding.
// QueryCanContinue answers 1 or 0, while CanContinue throws IMG_CANCELLED as an int.
TEST(ImageFileCancel, ARequestStopsTheChecksOfTheBoundThreadUntilCleared) {
  ImageCancel cancel;
  // Without a bound cancel object the answer is to go on.
  EXPECT_EQ(QueryCanContinue(), 1);
  const ImageCancelScope scope(&cancel);
  EXPECT_EQ(QueryCanContinue(), 1);
  EXPECT_EQ(CanContinue(__FILE__, __LINE__), 1);
  cancel.Request();
  EXPECT_EQ(QueryCanContinue(), 0);
  try {
    CanContinue(__FILE__, __LINE__);
    ADD_FAILURE() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, IMG_CANCELLED);
  }
  {
    // A scope bound to none answers to nothing; the binding before it comes back at its end.
    const ImageCancelScope none(nullptr);
    EXPECT_EQ(QueryCanContinue(), 1);
  }
  // The request outlived the inner scope; it stands until Clear.
  EXPECT_EQ(QueryCanContinue(), 0);
  cancel.Clear();
  EXPECT_EQ(CanContinue(__FILE__, __LINE__), 1);
}

TEST(ImageFileCancel, RequestFromAnotherThreadStopsALoop) {
  ImageCancel cancel;
  std::atomic<bool> seen{false};
  std::thread worker([&] {
    const ImageCancelScope scope(&cancel);
    try {
      // The exception is the sole way out of this loop, so a request that did not reach the worker
      // would hang the test.
      for (;;) CanContinue(__FILE__, __LINE__);
    } catch (int code) {
      seen = code == IMG_CANCELLED;
    }
  });
  // This may run before the worker has bound its scope. That is fine, because the request stays
  // set and the first check after binding sees it.
  cancel.Request();
  // The join must come before seen is read, and before cancel goes out of scope while the worker
  // could still use it.
  worker.join();
  EXPECT_TRUE(seen);
}

// Two decoders at once, each with its own cancel: a request reaches only the threads bound to
// it, and an operation that starts on one thread erases nothing meant for the other.
TEST(ImageFileCancel, ARequestReachesOnlyItsOwnThreadsAndNoOperationClearsIt) {
  const int w = 64, h = 48;
  Bytes pixels(static_cast<std::size_t>(w) * h * 4, 0x40);
  const std::string path = fs::FromNativePath(NativeFile("cancel_own.bmp"));
  // The file is written while no cancel is bound to this thread, so the request made below cannot
  // affect it.
  ASSERT_EQ(CBMPFile().WriteRaw32(path, pixels.data(), w, h), IMG_OK);
  ImageCancel stopped;
  ImageCancel running;
  stopped.Request();
  // The scope is created inside the lambda, so the binding belongs to whichever thread calls it
  // and ends with the call. The reader turns the cancel into a result code instead of letting the
  // exception out.
  auto read = [&path](const ImageCancel* cancel) {
    const ImageCancelScope scope(cancel);
    BYTE* raw = nullptr;
    int size[2] = {0, 0};
    const int result = CBMPFile().ReadRaw32(path, &raw, size);
    if (raw) FreeVirtualMemory(raw);
    return result;
  };
  // Starts at -1 so that a read that never ran cannot pass for a result. The two values are looked
  // at after the join.
  int others[2] = {-1, -1};
  std::thread other([&] {
    others[0] = read(&running);
    others[1] = read(nullptr);
  });
  other.join();
  EXPECT_EQ(others[0], IMG_OK);
  EXPECT_EQ(others[1], IMG_OK);
  // The other thread's reads started after the request and left it standing.
  EXPECT_TRUE(stopped.IsRequested());
  EXPECT_EQ(read(&stopped), IMG_CANCELLED);
  // The same thread can read again at once, since the cancelled binding ended with the previous
  // call.
  EXPECT_EQ(read(&running), IMG_OK);
}

// With a request pending, converters that build a new buffer return null and those that work in
// place return 0. Passing TRUE does not cost the caller the source on that path, so it must still
// be freed here.
TEST(ImageFileCancel, ConvertersGiveNullAndKeepTheirSource) {
  Bytes src(4 * 6, 7);
  std::uint8_t* p = PageCopy(src);
  const DWORD palette[256] = {};
  ImageCancel cancel;
  cancel.Request();
  // Held by pointer so the binding can be ended before the end of the test.
  auto scope = std::make_unique<ImageCancelScope>(&cancel);
  EXPECT_EQ(CImageFile::BGRXToBGR(p, 8, 3, TRUE), nullptr);
  EXPECT_EQ(CImageFile::ExpandPalette8(p, palette, 4, 2, TRUE), nullptr);
  EXPECT_EQ(CImageFile::SwapRedBlue32(p, 8, 3), 0);
  EXPECT_EQ(CImageFile::SwapRedBlueRows(p, 6, 2), 0);
  EXPECT_EQ(CImageFile::FlipRows(p, 8, 3), 0);
  EXPECT_EQ(CImageFile::ExtractAlphaPlane(p, 8, 3), nullptr);
  EXPECT_EQ(CImageFile::CMYKToBGR(p, p, 8), 0);
  // The source is still ours and unchanged.
  EXPECT_EQ(Bytes(p, p + src.size()), src);
  scope.reset();
  // A non-zero result shows the block was still allocated, so no cancelled converter had released
  // it.
  EXPECT_NE(FreeVirtualMemory(p), 0);
}

// AlignRows pads rows to a multiple of 4 bytes with zeros: 5 bytes become 8. UnalignRows takes
// that padding out again.
TEST(ImageFileRows, AlignUnalignAndPack) {
  const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes aligned = Take(CImageFile::AlignRows(PageCopy(rows), 5, 2, TRUE), 16);
  EXPECT_EQ(aligned, (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0}));
  std::uint8_t* padded = PageCopy(aligned);
  EXPECT_EQ(Take(CImageFile::UnalignRows(padded, 5, 2, FALSE), 10), rows);
  // Takes the first 3 bytes of each 8-byte row, so bytes 4 and 5 are dropped along with the
  // padding.
  EXPECT_EQ(Take(CImageFile::PackRows(padded, 3, 8, 2, FALSE), 6), (Bytes{1, 2, 3, 6, 7, 8}));
  FreeVirtualMemory(padded);
  const Bytes four = {1, 2, 3, 4, 5, 6, 7, 8};
  // Rows of 4 bytes are already aligned and come out unchanged.
  EXPECT_EQ(Take(CImageFile::AlignRows(PageCopy(four), 4, 2, TRUE), 8), four);
  EXPECT_EQ(CImageFile::AlignRows(nullptr, 4, 2, FALSE), nullptr);
}

TEST(ImageFileRows, ColourOrderConverters) {
  const Bytes bgrx = Concat({Pixel(1, 2, 3, 4), Pixel(5, 6, 7, 8)});
  std::uint8_t* src = PageCopy(bgrx);
  // The row size is given in bytes, so 8 means two 4-byte pixels. The fourth byte is dropped and
  // the colour order reversed.
  EXPECT_EQ(Take(CImageFile::BGRXToRGB(src, 8, 1, FALSE), 6), (Bytes{3, 2, 1, 7, 6, 5}));
  EXPECT_EQ(Take(CImageFile::BGRXToRGBDwords(reinterpret_cast<DWORD*>(src), 8, 1, FALSE), 6),
            (Bytes{3, 2, 1, 7, 6, 5}));
  EXPECT_EQ(Take(CImageFile::BGRXToBGR(src, 8, 1, FALSE), 6), (Bytes{1, 2, 3, 5, 6, 7}));
  FreeVirtualMemory(src);
  const Bytes three = {1, 2, 3, 4, 5, 6};
  src = PageCopy(three);
  EXPECT_EQ(Take(CImageFile::RGBToBGRX(src, 6, 1, FALSE), 8), Concat({Pixel(3, 2, 1), Pixel(6, 5, 4)}));
  // Here the same six bytes are two rows of one pixel, with no padding between them.
  EXPECT_EQ(Take(CImageFile::BGRToBGRX(src, 3, 2, FALSE), 8), Concat({Pixel(1, 2, 3), Pixel(4, 5, 6)}));
  FreeVirtualMemory(src);
  // 24-bit rows of width 1 are padded to 4 bytes.
  const Bytes padded = {1, 2, 3, 99, 4, 5, 6, 99};
  EXPECT_EQ(Take(CImageFile::BGRPaddedToBGRX(PageCopy(padded), 1, 2, TRUE), 8),
            Concat({Pixel(1, 2, 3), Pixel(4, 5, 6)}));
}

// Each colour byte is p3 * (255 - pi) / 255, written in reverse order with a fourth byte of 0.
TEST(ImageFileRows, FourChannelRule) {
  // p3 = 255, pi = 0 gives white; p3 = 0 gives black; p3 = 1, pi = 0 truncates to 0.
  const Bytes src = {0, 0, 0, 255, 200, 100, 50, 0, 0, 0, 0, 1, 10, 20, 30, 128};
  std::uint8_t* p = PageCopy(src);
  const Bytes out = Take(CImageFile::CMYKToBGRX(p, 16, 1, FALSE), 16);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{255, 255, 255, 0}));
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 12), (Bytes{0, 0, 0, 0}));
  // 128 x (255 - pi) / 255 up to the truncation, colour order reversed.
  for (int i = 0; i < 3; ++i) {
    // For i = 0 the source byte is 30, giving 128 * 225 / 255 = 112. The tolerance of 1 leaves
    // room for the converter's own rounding.
    const int expected = 128 * (255 - src[12 + 2 - i]) / 255;
    EXPECT_NEAR(out[12 + i], expected, 1) << i;
  }
  Bytes three(12, 0xEE);
  // This form writes into the caller's buffer: 16 input bytes make four pixels of 3 bytes, exactly
  // the 12 provided.
  EXPECT_EQ(CImageFile::CMYKToBGR(p, three.data(), 16), 1);
  EXPECT_EQ(Bytes(three.begin(), three.begin() + 3), (Bytes{255, 255, 255}));
  EXPECT_EQ(three[9], out[12]);
  EXPECT_EQ(CImageFile::CMYKToBGR(nullptr, nullptr, 3), 1);  // no whole pixel
  FreeVirtualMemory(p);
}

TEST(ImageFileRows, PaletteExpanders) {
  DWORD palette[256] = {};
  // Every entry is different, and its top byte holds the index, so a wrong index or a lost fourth
  // byte shows up.
  for (int i = 0; i < 256; ++i) palette[i] = 0x01000000u * i + 0x10101u * (255 - i);
  // Width 10 at 4 bits: 5 data bytes padded to 8 per row.
  Bytes four = {0x01, 0x23, 0x45, 0x67, 0x89, 0xEE, 0xEE, 0xEE, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0, 0, 0};
  // The high nibble comes first. Row 0 counts 0 to 9 and row 1 counts 15 down to 6, and the 0xEE
  // padding must not turn into pixels.
  Bytes out = Take(CImageFile::ExpandPalette4(PageCopy(four), palette, 10, 2, TRUE), 80);
  ASSERT_EQ(out.size(), 80u);
  const auto* px = reinterpret_cast<const DWORD*>(out.data());
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(px[x], palette[x]);
    EXPECT_EQ(px[10 + x], palette[15 - x]);
  }
  // Width 33 at 1 bit: rows of 8 bytes, most significant bit first.
  Bytes one(16, 0);
  // The set bits are pixels 0 and 32 of the first row and pixel 1 of the second. With 33 pixels
  // per row, that last one lands at output index 34.
  one[0] = 0x80;
  one[4] = 0x80;  // pixel 32
  one[8 + 0] = 0x40;
  out = Take(CImageFile::ExpandPalette1(PageCopy(one), palette, 33, 2, TRUE), 33 * 2 * 4);
  px = reinterpret_cast<const DWORD*>(out.data());
  EXPECT_EQ(px[0], palette[1]);
  EXPECT_EQ(px[1], palette[0]);
  EXPECT_EQ(px[32], palette[1]);
  EXPECT_EQ(px[33], palette[0]);
  EXPECT_EQ(px[34], palette[1]);
  // Rows of 3 pixels take 4 bytes. If the 0xAA pad were not skipped, output pixel 3 would be entry
  // 0xAA instead of entry 3.
  Bytes eight = {0, 255, 7, 0xAA, 3, 4, 5, 0xAA};
  out = Take(CImageFile::ExpandPalette8(PageCopy(eight), palette, 3, 2, TRUE), 24);
  px = reinterpret_cast<const DWORD*>(out.data());
  EXPECT_EQ(px[1], palette[255]);
  EXPECT_EQ(px[3], palette[3]);
}

// The steps share one buffer, and each expected value builds on the change made before it.
TEST(ImageFileRows, SwapsFlipsAndAlphaPlanes) {
  Bytes rows = Concat({Pixel(1, 2, 3, 10), Pixel(4, 5, 6, 20), Pixel(7, 8, 9, 30)});
  std::uint8_t* p = PageCopy(rows);
  EXPECT_EQ(Take(CImageFile::ExtractAlphaPlane(p, 4, 3), 3), (Bytes{10, 20, 30}));
  EXPECT_EQ(CImageFile::FlipRows(p, 4, 3), 1);
  EXPECT_EQ(Bytes(p, p + 12), Concat({Pixel(7, 8, 9, 30), Pixel(4, 5, 6, 20), Pixel(1, 2, 3, 10)}));
  EXPECT_EQ(CImageFile::SwapRedBlue32(p, 12, 1), 1);
  EXPECT_EQ(Bytes(p, p + 4), Pixel(9, 8, 7, 30));
  BYTE* plane = nullptr;
  // Takes the fourth bytes into a new plane and also swaps red and blue in place, which undoes the
  // swap just made.
  EXPECT_EQ(CImageFile::SplitAlpha(p, 12, 1, &plane), 1);
  EXPECT_EQ(Take(plane, 3), (Bytes{30, 20, 10}));
  EXPECT_EQ(Bytes(p, p + 4), Pixel(7, 8, 9, 30));
  // The same memory is now read as 3-byte pixels, so the first six bytes 7 8 9 30 4 5 become 9 8 7
  // 5 4 30.
  EXPECT_EQ(CImageFile::SwapRedBlueRows(p, 6, 2), 1);  // 3-byte pixels
  EXPECT_EQ(Bytes(p, p + 6), (Bytes{9, 8, 7, 5, 4, 30}));
  FreeVirtualMemory(p);
}

TEST(ImageFileRows, CropRect) {
  // 3 x 2 bottom-up: memory row 0 is the bottom row.
  Bytes pixels;
  // Pixel i holds i in all four bytes and the plane holds i at the same place, so both crops can
  // be checked against the same indices.
  for (int i = 0; i < 6; ++i) pixels = Concat({pixels, Pixel(i, i, i, i)});
  const Bytes plane = {0, 1, 2, 3, 4, 5};
  std::uint8_t* src = PageCopy(pixels);
  std::uint8_t* srcPlane = PageCopy(plane);
  // An odd marker address that is compared but not read through; a refused crop must leave it in
  // place.
  BYTE* out = reinterpret_cast<BYTE*>(0x1);
  BYTE* outPlane = nullptr;
  // The rectangle is left, top, right, bottom with exclusive ends, so 1 to 1 is empty.
  EXPECT_EQ(CImageFile::CropRect(&out, &outPlane, 1, 0, 1, 2, src, srcPlane, 3, 2, FALSE), 0);
  EXPECT_EQ(out, reinterpret_cast<BYTE*>(0x1));
  // The right edge 4 lies beyond the width of 3. The rectangle is refused rather than clipped.
  EXPECT_EQ(CImageFile::CropRect(&out, &outPlane, 0, 0, 4, 2, src, srcPlane, 3, 2, FALSE), 0);
  // Asking for a plane without supplying a source plane fails as well.
  EXPECT_EQ(CImageFile::CropRect(&out, &outPlane, 0, 0, 1, 1, src, nullptr, 3, 2, FALSE), 0);
  // The top row (memory row 1), columns 1 and 2.
  ASSERT_EQ(CImageFile::CropRect(&out, &outPlane, 1, 0, 3, 1, src, srcPlane, 3, 2, TRUE), 1);
  EXPECT_EQ(Take(out, 8), Concat({Pixel(4, 4, 4, 4), Pixel(5, 5, 5, 5)}));
  EXPECT_EQ(Take(outPlane, 2), (Bytes{4, 5}));
}
