/*
 * Supplies the run-time class information that identifies a z-order record.
 */
#include "layout/ChangeOrderUndoInfo.h"

IMPLEMENT_DYNAMIC(CChangeOrderUndoInfo, CUndoInfo)
