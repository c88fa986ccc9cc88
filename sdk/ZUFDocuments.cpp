/*
 * Creates the SDK's working objects and keeps the coordinate mapper in step with the opened
 * layout. CreateParts has to succeed before an open can; both open calls then load the detail and
 * pass its code to AfterOpen, which alone makes a mapper.
 */
#include "sdk/ZUFDocuments.h"

#include "package/ResultCodes.h"
#include "sdk/LocationChange.h"
#include "sdk/ZUFLayoutDetail.h"
#include "sdk/ZUFLayoutSearch.h"

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
ZUFDocuments::ZUFDocuments() = default;
ZUFDocuments::~ZUFDocuments() = default;

int ZUFDocuments::CreateParts() {
  try {
    m_search = std::make_unique<ZUFLayoutSearch>();
    m_detail = std::make_unique<ZUFLayoutDetail>();
    return SDKERR_OK;
  } catch (...) {
    DeleteParts();
    return SDKERR_GENERAL;
  }
}

void ZUFDocuments::DeleteParts() {
  m_search.reset();
  m_detail.reset();
  m_location.reset();
}

int ZUFDocuments::OpenLayout(const PathBuffer* path) {
  if (!m_detail) return SDKERR_GENERAL;
  return AfterOpen(m_detail->LoadFile(path));
}

int ZUFDocuments::OpenLayoutFromMemory(const PathBuffer* folder, int length, const void* block) {
  if (!m_detail) return SDKERR_GENERAL;
  return AfterOpen(m_detail->LoadMemory(folder, length, block));
}

int ZUFDocuments::AfterOpen(int code) {
  // The old mapper goes whatever the code is, since it was made from the previous layout's header.
  m_location.reset();
  if (code != SDKERR_OK) return code;
  try {
    m_location = std::make_unique<LocationChange>(m_detail->Header());
    return SDKERR_OK;
  } catch (...) {
    // Without a mapper the layout counts as closed, so the loaded detail is emptied to match.
    m_detail->Clear();
    return SDKERR_GENERAL;
  }
}
