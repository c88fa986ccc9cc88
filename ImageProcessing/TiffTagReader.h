#pragma once
// Looks tags up in the TIFF-structured data of an Exif segment: the first directory and the
// directories linked after it, entering the Exif sub-directory where its pointer stands. The
// caller keeps the data in memory while the reader is used; every offset and count taken from
// the data is checked against its length, and a directory is never searched twice.
#include <vector>

#include "platform/Types.h"

class CTiffTagReader {
 public:
  // tiffHeader: the first byte of the TIFF header; length: the bytes that follow it, header
  // included, that may be read.
  CTiffTagReader(const BYTE* tiffHeader, int length);
  virtual ~CTiffTagReader();

  // TRUE when found; type, count and value (the value's first byte, inside the data) are filled.
  BOOL FindTag(WORD* type, int* count, const BYTE** value, WORD tag);
  BOOL FindTagInIfd(WORD* type, int* count, const BYTE** value, WORD tag, const BYTE* directory,
                    BOOL followNext);

  // Bytes of one value of the type.
  static int TypeSize(WORD type);
  // Numbers in the header's byte order. p must lie inside the data with 2 or 4 bytes to read.
  WORD ReadShort(const BYTE* p) const;
  DWORD ReadLong(const BYTE* p) const;

 private:
  // ended: set when an Exif pointer above 65535 ends the whole look-up.
  BOOL Search(WORD* type, int* count, const BYTE** value, WORD tag, DWORD offset,
              BOOL followNext, std::vector<DWORD>& visited, bool& ended);

  const BYTE* m_pHeader = nullptr;  // null when the header is not valid
  int m_nLength = 0;
  BOOL m_bBigEndian = FALSE;
};
