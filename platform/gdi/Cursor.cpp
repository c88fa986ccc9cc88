/*
 * Builds monochrome cursors from an AND and a XOR bit plane, and passes lookups by id to one
 * process-wide provider held in an atomic pointer.
 */
#include "platform/gdi/Cursor.h"

#include <atomic>
#include <memory>

#include "platform/gdi/Bitmap.h"

namespace {
std::atomic<CursorProvider*> g_provider{nullptr};
}

HCURSOR CreateCursor(int xHotSpot, int yHotSpot, int width, int height, const BYTE* andPlane,
                     const BYTE* xorPlane) {
  if (width <= 0 || height <= 0 || !andPlane || !xorPlane) return nullptr;
  if (xHotSpot < 0 || yHotSpot < 0 || xHotSpot >= width || yHotSpot >= height) return nullptr;
  std::unique_ptr<Bitmap> mask(CreateBitmap(width, height, 1, 1, andPlane));
  std::unique_ptr<Bitmap> bits(CreateBitmap(width, height, 1, 1, xorPlane));
  // Starts uncleared, which holds only because the loop below writes every pixel before any is
  // read.
  std::unique_ptr<Bitmap> colour(Bitmap::Create(width, height, 32, nullptr, 0, false));
  if (!mask || !bits || !colour) return nullptr;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colour->SetRawPixel(x, y, bits->RawPixel(x, y) ? 0xFFFFFF : 0);
  return new Cursor(colour.release(), mask.release(), xHotSpot, yHotSpot, 0);
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (!cursor) return FALSE;
  delete cursor;
  return TRUE;
}

void SetCursorProvider(CursorProvider* provider) { g_provider.store(provider); }

CursorProvider* GetCursorProvider() { return g_provider.load(); }

HCURSOR LoadCursorById(int id) {
  // A single load serves both the null test and the call, so a concurrent
  // SetCursorProvider(nullptr) cannot make the pointer null between them.
  CursorProvider* provider = g_provider.load();
  return id != 0 && provider ? provider->LoadCursorResource(id) : nullptr;
}
