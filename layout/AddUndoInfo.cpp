/*
 * Defines the run-time type data that marks CAddUndoInfo as a CUndoInfo.
 */
#include "layout/AddUndoInfo.h"

IMPLEMENT_DYNAMIC(CAddUndoInfo, CUndoInfo)
