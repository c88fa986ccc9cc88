#pragma once
// The base of the layout's undo records. The manager keeps at most one record; each kind of
// change has its own record class (one file pair each) and the manager's Undo tells them apart
// with the kind test. Records are plain data: applying them is the manager's work.
//
// Records point to items of the manager's list that they do not own. The rule that keeps those
// pointers sound: every change of the list that can free an item (deletion, cut, the undo of an
// addition, removing a text, emptying the page, a page setup) first discards the record, or
// replaces it by the record the change itself makes; a record never outlives an item it points
// to. Undo still looks every pointed-to item up in the list before it touches it, and a record
// of which nothing is found any more is discarded without a change.
//
// A command that changes nothing leaves the record as it was, so Undo still undoes the last real
// change.
#include "platform/Object.h"

class CUndoInfo : public CObject {
  DECLARE_DYNAMIC(CUndoInfo)

 public:
  CUndoInfo() = default;
  ~CUndoInfo() override = default;
};
