#pragma once
// The gray second image of the blend filters, handed in through UtilFilter::SetSecondImage as a
// descriptor length and a descriptor. The descriptor is copied; the pixels stay the caller's and
// must live for the run.
#include "filters/UCImageDesc.h"

#include <cstdint>

class UCLayerImage {
 public:
  // The descriptor's length as 22 four-byte words.
  static constexpr int kDocumentedDescLength = 88;

  // pair: a UCSecondImage. 2006 for a missing pair or a length other than 88 or the descriptor's
  // real size,
  // 2112 for a null descriptor, 2102 for a format other than 8-bit gray (the copy is kept, not
  // marked present), 2006 for a descriptor without pixels or rows; 0 when present.
  int Set(const void* pair);
  bool IsPresent() const { return m_bPresent; }
  const UCImageDesc& Desc() const { return m_desc; }
  // True when the image holds width columns of lines rows.
  bool Covers(int width, int lines) const;
  // Row y of the image; y must lie within its lines.
  const std::uint8_t* Row(int y) const {
    return m_desc.pixels + static_cast<std::ptrdiff_t>(m_desc.stride) * y;
  }

 private:
  UCImageDesc m_desc;
  bool m_bPresent = false;
};
