#pragma once
// A text of a layout: "DrawStrings("source", frame, "format", left, top, right, bottom,
// alignment, "font face", flag, red, green, blue)". The format may hold "%" codes, expanded when
// the text is drawn; "%" takes the next character with it, so "%\"" stays in the format.
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUFObjectInfo.h"

class ZUFStringObject : public ZUFDrawObject {
 public:
  static constexpr int kMaxSourceBytes = 128;  // a longer source name is refused

  BYTE GetKind() const override { return kString; }
  // The source name is resolved against the layout folder; a frame number other than 0 empties
  // it. The format keeps its first 64 and the font face its first 32 CP932 bytes. 6001 for a
  // missing quote or comma, a value that is not a whole number, an alignment outside 0..4, a flag
  // other than 0 or 1, or other than four values after the font face.
  int Parse(const char* text, int length) override;

  const ZUFStringInfo& GetInfo() const { return m_info; }

 private:
  void ParseSourceFile(std::string_view text, std::size_t* pos);
  void ParseFrameNumber(std::string_view text, std::size_t* pos);
  void ParseFormat(std::string_view text, std::size_t* pos);
  void ParseRect(std::string_view text, std::size_t* pos);
  void ParseFontFace(std::string_view text, std::size_t* pos);
  void ParseTail(std::string_view text, std::size_t pos);

  ZUFStringInfo m_info;
};
