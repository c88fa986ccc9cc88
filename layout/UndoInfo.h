#pragma once
// The base of the layout's undo records. The manager keeps at most one record; each kind of
// change has its own record class (one file pair each) and the manager's Undo tells them apart
// with the kind test. Records are plain data: applying them is the manager's work.
#include "platform/object.h"

class CUndoInfo : public CObject {
  DECLARE_DYNAMIC(CUndoInfo)

 public:
  CUndoInfo() = default;
  ~CUndoInfo() override = default;
};
