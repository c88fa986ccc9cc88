#pragma once
// The one turnable property of an item, as the undo records capture and restore it: a string
// item's text direction, a macro text's direction, a picture item's rotation.
#include "platform/Types.h"

class CLayoutItem;

// The item's direction or rotation; -1 for null and for items that have none (lines).
int GetItemDirection(const CLayoutItem* item);
// Sets what GetItemDirection reads. value -1 changes nothing and answers TRUE; null and items
// without a direction answer FALSE.
BOOL SetItemDirection(CLayoutItem* item, int value);
