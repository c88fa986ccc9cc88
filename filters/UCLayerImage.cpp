#include "filters/UCLayerImage.h"

#include "filters/UCFilter.h"
#include "filters/UCResult.h"

int UCLayerImage::Set(const void* pair) {
  if (!pair) return UCR_BAD_ARGUMENT;
  const auto* second = static_cast<const UCSecondImage*>(pair);
  // Callers give the record's documented length of 22 words or its real size here, which is
  // larger since it holds a pointer; both name the same record.
  if (second->length != kDocumentedDescLength && second->length != static_cast<int>(sizeof(UCImageDesc)))
    return UCR_BAD_ARGUMENT;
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
