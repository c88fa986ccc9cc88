/*
 * Holds one process-wide document pointer in an atomic, so threads can exchange it without
 * locking.
 */
#include "app/ActiveDocument.h"

#include <atomic>

namespace {

std::atomic<CZUFEditorDoc*> g_document{nullptr};

}  // namespace

void SetActiveDocument(CZUFEditorDoc* document) { g_document.store(document); }

CZUFEditorDoc* GetActiveDocument() { return g_document.load(); }
