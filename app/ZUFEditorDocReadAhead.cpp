// Reading an opened frame's pictures ahead, and taking them into their items.
#include <algorithm>
#include <new>

#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/PictureOpenFailure.h"
#include "app/PictureReadAhead.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/WorkerPool.h"
#include "layout/BackgroundImageFrameItem.h"

namespace {

// Serves both script kinds, since only AddPictures touches the script. The background item is a
// default-constructed local that lives just until this returns.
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
  // With workers off, or a read-ahead already registered by an outer scope, m_ahead stays null and
  // the pictures go through whatever the document already has.
  if (!doc->m_bPictureWorkers || doc->m_pReadAhead) return;
  m_ahead = StartReading(script, doc->m_frameTemplate);
  // The document only borrows this pointer; the scope owns the object and must outlive the loads
  // that use it.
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
  // Only the scope that registered the read-ahead clears it. This runs before m_ahead is
  // destroyed, so the document is not left with a dangling pointer.
  if (m_ahead && m_doc->m_pReadAhead == m_ahead.get()) m_doc->m_pReadAhead = nullptr;
}

int CZUFEditorDoc::LoadItemPicture(CImageFrameItem* item, const std::string& file) {
  int loaded = CImageFrameItem::kLoadNoMemory;
  try {
    std::unique_ptr<PreparedPicture> prepared;
    // An empty name skips the read-ahead; a null result means the file is loaded here instead.
    if (m_pReadAhead && !file.empty()) prepared = m_pReadAhead->Take(file, *item);
    loaded = prepared ? item->TakePreparedPicture(*prepared) : item->LoadImageFile(file);
  } catch (const std::bad_alloc&) {
    // An allocation failure gets the same code as a load that reports no memory, so both end in
    // the throw below.
    loaded = CImageFrameItem::kLoadNoMemory;
  }
  // Dropped for want of memory, the picture would be lost at the next save: the open ends.
  if (loaded == CImageFrameItem::kLoadNoMemory) throw PictureOpenFailure{loaded, file};
  if (loaded == CImageFrameItem::kLoadUnreadable) item->SetUnreadPicture(file);
  // Each file is listed once, compared by exact spelling: "A.jpg" and "a.jpg" would make two
  // entries.
  if (loaded == CImageFrameItem::kLoadUnreadable &&
      std::find(m_unreadablePictures.begin(), m_unreadablePictures.end(), file) ==
          m_unreadablePictures.end())
    m_unreadablePictures.push_back(file);
  return loaded;
}

// Adds to what earlier scripts left; for a repeated path the first entry stays.
void CZUFEditorDoc::NoteIndistinctNames(const CLayoutScript& script) {
  for (const fs::IndistinctName& name : script.GetIndistinctNames()) {
    const auto same = [&name](const fs::IndistinctName& n) { return n.path == name.path; };
    if (std::none_of(m_indistinctNames.begin(), m_indistinctNames.end(), same)) m_indistinctNames.push_back(name);
  }
}

// Needs the same spelling that LoadItemPicture was given, as the comparison is case-sensitive.
bool CZUFEditorDoc::WasUnreadable(const std::string& file) const {
  return std::find(m_unreadablePictures.begin(), m_unreadablePictures.end(), file) !=
         m_unreadablePictures.end();
}
