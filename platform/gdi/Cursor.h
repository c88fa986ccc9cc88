#pragma once
// Mouse cursors: an icon (AND mask plus colour picture) with a hot spot. Cursors are loaded by
// numeric resource id from the provider the program installs; the provider keeps them, so a
// loaded cursor is shared and never destroyed by the caller.
#include "platform/gdi/Icon.h"

class Cursor : public Icon {
 public:
  Cursor(HBITMAP colour, HBITMAP mask, int xHotSpot, int yHotSpot, int resourceId)
      : Icon(colour, mask), m_hotSpot{xHotSpot, yHotSpot}, m_resourceId(resourceId) {}

  POINT HotSpot() const { return m_hotSpot; }
  // The id it was made for (0 for a cursor made by CreateCursor).
  int ResourceId() const { return m_resourceId; }
  void SetResourceId(int id) { m_resourceId = id; }

 private:
  POINT m_hotSpot;
  int m_resourceId;
};

using HCURSOR = Cursor*;

// A monochrome cursor from two 1-bit planes, rows top first, each padded to 2 bytes. Per pixel:
// AND 0 / XOR 0 black, AND 0 / XOR 1 white, AND 1 / XOR 0 transparent, AND 1 / XOR 1 inverted.
// Null for a non-positive size, a hot spot outside the picture or a missing plane.
HCURSOR CreateCursor(int xHotSpot, int yHotSpot, int width, int height, const BYTE* andPlane,
                     const BYTE* xorPlane);
// For cursors made by CreateCursor; FALSE for null.
BOOL DestroyCursor(HCURSOR cursor);

class CursorProvider {
 public:
  virtual ~CursorProvider() = default;
  // The cursor of the id, owned by the provider and valid for its lifetime; null when it has none.
  virtual HCURSOR LoadCursorResource(int id) = 0;
};

// The process-wide provider (not owned); null removes it.
void SetCursorProvider(CursorProvider* provider);
CursorProvider* GetCursorProvider();
// The installed provider's cursor for the id; null for id 0, without a provider, or when the
// provider has none.
HCURSOR LoadCursorById(int id);
