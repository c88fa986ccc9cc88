#pragma once
// What the user is told of saves a run left cut off once they are put right: one message per
// frame, naming it and saying which save it holds now, what could not be put right, a journal
// not obeyed and why, old files put back or left, or that another program is saving it.
#include <functional>
#include <vector>

#include "foundation/InterruptedSaves.h"
#include "platform/Window.h"

// Whether one of the answers says another run is saving the frame: it is then neither read
// nor saved.
bool AnotherRunIsSaving(const std::vector<InterruptedSave>& saves);
void TellInterruptedSaves(const std::vector<InterruptedSave>& saves, Window* owner);
// What the open and the save do while they wait for another run's save of the frame: the
// windows are painted (the wait cursor tells the wait), no input is taken.
std::function<void()> WhileWaitingForAnotherRun();
