#include "filters/UCLayerImage.h"

#include "filters/UCFilter.h"
#include "filters/UCResult.h"

int UCLayerImage::Set(const void* pair) {
  if (!pair) return UCR_BAD_ARGUMENT;
  const auto* second = static_cast<const UCSecondImage*>(pair);
  // The length is the descriptor's real size: it holds a pointer.
  if (second->length != static_cast<int>(sizeof(UCImageDesc))) return UCR_BAD_ARGUMENT;
  if (!second->data) return UCR_NULL_DESCRIPTOR;
  m_bPresent = false;
  m_desc = *static_cast<const UCImageDesc*>(second->data);
  if (m_desc.format != UCPF_GRAY8) return UCR_UNSUPPORTED;
  if (!IsUsableImageDesc(m_desc)) return UCR_BAD_ARGUMENT;
  m_bPresent = true;
  return UCR_SUCCESS;
}

bool UCLayerImage::Covers(int width, int lines) const {
  return m_bPresent && m_desc.width >= width && m_desc.height >= lines;
}
