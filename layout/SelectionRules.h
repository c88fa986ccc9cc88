#pragma once
// The rules the editing commands share about which items move with the selection.
//
// An in-front text is a shooting-data text whose frame keeps its texts in front: such texts
// stand at the head of the list and no order command moves them. Any other shooting-data text
// moves with its frame: it counts as moving only when its frame is selected.
#include "platform/Types.h"

class CLayoutItem;

// A macro text whose linked frame keeps its texts in front; FALSE for null.
BOOL IsInFrontMacroText(const CLayoutItem* item);
// Selected, and for a macro text also its linked frame selected; FALSE for null.
BOOL MovesWithSelection(const CLayoutItem* item);
