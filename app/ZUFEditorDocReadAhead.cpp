// Reading an opened frame's pictures ahead, and taking them into their items.
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/PictureReadAhead.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/WorkerPool.h"
#include "layout/BackgroundImageFrameItem.h"

namespace {

template <typename Script>
std::unique_ptr<PictureReadAhead> StartReading(Script& script, const CImageFrameItem& photo) {
  auto ahead = std::make_unique<PictureReadAhead>(WorkerPool::Shared());
  const CBackgroundImageFrameItem background;
  ahead->AddPictures(script, photo, background);
  return ahead;
}

}  // namespace

CZUFEditorDoc::PictureReadAheadScope::PictureReadAheadScope(CZUFEditorDoc* doc,
                                                            CZUFScript& script)
    : m_doc(doc) {
  if (!doc->m_bPictureWorkers || doc->m_pReadAhead) return;
  m_ahead = StartReading(script, doc->m_frameTemplate);
  doc->m_pReadAhead = m_ahead.get();
}

CZUFEditorDoc::PictureReadAheadScope::PictureReadAheadScope(CZUFEditorDoc* doc,
                                                            CUDLScript& script)
    : m_doc(doc) {
  if (!doc->m_bPictureWorkers || doc->m_pReadAhead) return;
  m_ahead = StartReading(script, doc->m_frameTemplate);
  doc->m_pReadAhead = m_ahead.get();
}

CZUFEditorDoc::PictureReadAheadScope::~PictureReadAheadScope() {
  if (m_ahead && m_doc->m_pReadAhead == m_ahead.get()) m_doc->m_pReadAhead = nullptr;
}

int CZUFEditorDoc::LoadItemPicture(CImageFrameItem* item, const std::string& file) {
  if (m_pReadAhead && !file.empty()) {
    if (std::unique_ptr<PreparedPicture> prepared = m_pReadAhead->Take(file, *item)) {
      return item->TakePreparedPicture(*prepared);
    }
  }
  return item->LoadImageFile(file);
}
