#pragma once
// The program's pictures by resource id: our own artwork in the resource folder beside the
// program, vector sources drawn at their own size ("res\bitmaps\<id>.svg", "res\icons\<id>.svg")
// or PNG files ("res\bitmaps\<id>.png", "res\icons\<id>.png", "res\cursors\<id>.png").
// The shell installs one at start-up (SetResourceProvider, SetCursorProvider).
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "platform/gdi/Cursor.h"
#include "platform/gdi/Icon.h"

class ArtworkResourceProvider : public ResourceProvider, public CursorProvider {
 public:
  // folder: Windows form, with or without its trailing backslash.
  explicit ArtworkResourceProvider(std::string folder);
  // The "res" folder beside the executable ("" when the executable's folder is unknown).
  static std::string DefaultFolder();

  // A 32-bit bitmap (transparent pixels over white), or null when the file is missing, larger
  // than kMaxFileBytes, not a picture, or larger than kMaxSide on a side.
  HBITMAP LoadBitmapResource(int id) override;
  // An icon whose mask keeps the destination where the picture is transparent (alpha below
  // half), or null as above.
  HICON LoadIconResource(int id) override;
  // The same for a screen of a device pixel ratio: vector sources drawn at it (the bitmaps carry
  // it, their logical size the source's); PNG files as they are.
  HBITMAP LoadBitmapResourceAt(int id, double ratio) override;
  HICON LoadIconResourceAt(int id, double ratio) override;
  // A cursor (made once, kept by the provider) whose hot spot is the picture's "HotSpot" text
  // "x,y" (0,0 when missing or outside the picture); null as above.
  HCURSOR LoadCursorResource(int id) override;

  static constexpr std::size_t kMaxFileBytes = 4u << 20;
  static constexpr int kMaxSide = 2048;

 private:
  std::string PathOf(const char* kind, int id, const char* extension) const;
  // The picture of an id: its vector source drawn when there is one, else its PNG file.
  QImage Picture(const char* kind, int id, double ratio) const;

  std::string m_folder;
  std::map<int, std::unique_ptr<Cursor>> m_cursors;
};
