/*
 * Converts a LOGFONT to and from a fixed 60-byte block, independent of the machine's structure
 * layout and byte order. Both directions use the same offsets: words from 0, single bytes from 20,
 * the face from 28. The face is UTF-8 in memory and CP932 in the block, so its length has to be
 * checked again after each conversion.
 */
#include "layout/LogFontRecord.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Text.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"

namespace {

// The CP932 form of the face, cut to fit beside its NUL.
bool FaceBytes(const LOGFONT& font, std::string* out) {
  // The length is bounded by the array, so a face that fills it without a NUL is not read past its
  // end.
  std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  std::string bytes;
  while (true) {
    if (!cp932::FromUtf8(face, &bytes)) return false;
    if (bytes.size() < kLogFontFaceBytes) break;
    // Whole characters go until at most 31 bytes remain. If a two-byte character takes bytes 31
    // and 32, both go and 30 are left.
    face = DeleteLastChar(face);
  }
  *out = bytes;
  return true;
}

}  // namespace

BOOL WriteLogFont(CArchive& archive, const LOGFONT& font) {
  std::string face;
  if (!archive.IsStoring() || !FaceBytes(font, &face)) return FALSE;
  // Zero-filled, which supplies the NUL after the face and the padding behind it.
  char block[kLogFontRecordBytes] = {};
  const std::int32_t words[5] = {font.lfHeight, font.lfWidth, font.lfEscapement,
                                 font.lfOrientation, font.lfWeight};
  for (int i = 0; i < 5; ++i)
    for (int b = 0; b < 4; ++b)
      block[4 * i + b] = static_cast<char>((static_cast<std::uint32_t>(words[i]) >> (8 * b)) & 0xFF);
  const BYTE bytes[8] = {font.lfItalic,        font.lfUnderline,     font.lfStrikeOut,
                         font.lfCharSet,       font.lfOutPrecision,  font.lfClipPrecision,
                         font.lfQuality,       font.lfPitchAndFamily};
  std::memcpy(block + 20, bytes, sizeof bytes);
  std::memcpy(block + 28, face.data(), face.size());
  return archive.WriteBytes(block, sizeof block) ? TRUE : FALSE;
}

BOOL ReadLogFont(CArchive& archive, LOGFONT* out) {
  if (!out || !archive.IsLoading() || archive.BytesLeft() < kLogFontRecordBytes) return FALSE;
  unsigned char block[kLogFontRecordBytes];
  if (!archive.ReadBytes(block, sizeof block)) return FALSE;
  // Filled apart from out, which is assigned only after the face has passed its checks.
  LOGFONT font;
  std::int32_t words[5];
  for (int i = 0; i < 5; ++i) {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(block[4 * i + b]) << (8 * b);
    words[i] = static_cast<std::int32_t>(v);
  }
  font.lfHeight = words[0];
  font.lfWidth = words[1];
  font.lfEscapement = words[2];
  font.lfOrientation = words[3];
  font.lfWeight = words[4];
  font.lfItalic = block[20];
  font.lfUnderline = block[21];
  font.lfStrikeOut = block[22];
  font.lfCharSet = block[23];
  font.lfOutPrecision = block[24];
  font.lfClipPrecision = block[25];
  font.lfQuality = block[26];
  font.lfPitchAndFamily = block[27];
  // The face must end with a NUL inside its 32 bytes: a face without its end comes from no
  // writer of ours.
  const char* raw = reinterpret_cast<const char*>(block + 28);
  const std::size_t length = strnlen(raw, kLogFontFaceBytes);
  if (length == kLogFontFaceBytes) return FALSE;
  std::string face;
  if (!cp932::ToUtf8(std::string(raw, length), &face)) return FALSE;
  // UTF-8 can be longer than CP932: a half-width katakana takes one byte there and three here.
  if (face.size() >= sizeof font.lfFaceName) return FALSE;
  std::memcpy(font.lfFaceName, face.data(), face.size());
  *out = font;
  return TRUE;
}
