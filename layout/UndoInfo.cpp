/*
 * Supplies the run-time class data behind the undo records' kind test.
 */
#include "layout/UndoInfo.h"

IMPLEMENT_DYNAMIC(CUndoInfo, CObject)
