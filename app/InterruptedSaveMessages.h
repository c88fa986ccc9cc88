#pragma once
// What the user is told of saves a run left cut off once they are put right: one message per
// frame, naming it and saying which save it holds now, or what could not be put right.
#include <vector>

#include "foundation/InterruptedSaves.h"
#include "platform/Window.h"

void TellInterruptedSaves(const std::vector<InterruptedSave>& saves, Window* owner);
