#pragma once
// What the user typed or clicked while a long step kept the program from answering was aimed at
// a window that did not respond: once the step is done, the events waiting are delivered except
// that input, which is dropped. Keys and the shortcuts they make (a shortcut reaches its owner as
// an event of its own, not as the key), mouse buttons and moves go; the wheel, painting, timers
// and every other event are delivered.

// Delivers the events waiting now, dropping the held input among them.
void DeliverWaitingEventsDroppingInput();
