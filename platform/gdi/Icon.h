#pragma once
// Icons: a colour bitmap with an AND mask (1 = keep the destination, 0 = draw the colour pixel).
#include <memory>

#include "platform/gdi/GdiObject.h"

class Icon : public GdiObject {
 public:
  // Takes both bitmaps (either may be null).
  Icon(HBITMAP colour, HBITMAP mask);
  ~Icon() override;
  HBITMAP Colour() const { return m_colour.get(); }
  HBITMAP Mask() const { return m_mask.get(); }
  // In pixels; an icon made for a screen has its bitmaps' device pixel ratio.
  int Width() const;
  int Height() const;
  int LogicalWidth() const;
  int LogicalHeight() const;

 private:
  std::unique_ptr<Bitmap> m_colour;
  std::unique_ptr<Bitmap> m_mask;
};

// andBits: rows of ceil(width / 8) bytes, top row first, padded to 2 bytes; colourBits: top row
// first, each row padded to 2 bytes at the given depth (24 or 32).
HICON CreateIcon(int width, int height, BYTE planes, BYTE bitsPerPixel, const BYTE* andBits,
                 const BYTE* colourBits);
BOOL DestroyIcon(HICON icon);
// Copies of the icon's colour and mask bitmaps; the caller deletes them.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Draws at x, y; width or height 0 takes the icon's own size.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
HICON CopyIcon(HICON icon);

// Resources by numeric id come from a provider the program installs (none: nothing found).
class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;
  // New objects owned by the caller, or null.
  virtual HBITMAP LoadBitmapResource(int id) = 0;
  virtual HICON LoadIconResource(int id) = 0;
  // The same pictures for a screen of a device pixel ratio: a provider with vector sources
  // draws them at that ratio (bitmaps of that ratio and the same logical size); others give the
  // plain ones.
  virtual HBITMAP LoadBitmapResourceAt(int id, double ratio) {
    (void)ratio;
    return LoadBitmapResource(id);
  }
  virtual HICON LoadIconResourceAt(int id, double ratio) {
    (void)ratio;
    return LoadIconResource(id);
  }
};
void SetResourceProvider(ResourceProvider* provider);
// The installed provider (not owned), or null.
ResourceProvider* GetResourceProvider();
HBITMAP LoadBitmapById(int id);
HICON LoadIconById(int id);
// For a screen of a device pixel ratio (ratio 1: the calls above).
HBITMAP LoadBitmapById(int id, double ratio);
HICON LoadIconById(int id, double ratio);
