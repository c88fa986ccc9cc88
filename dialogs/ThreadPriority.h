#pragma once
// The thumbnail workers run a little below the user-interface thread, so that making
// thumbnails never slows the dialog down.
void LowerCurrentThreadPriority();
