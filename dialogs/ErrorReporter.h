#pragma once
// The end of the enumErrorID channel: what a view, dialog or picture editor shows for a caught
// failure code.
#include "foundation/Check.h"

// EID_NO_RESOURCE (1) shows the error message; any other value shows nothing.
void ReportErrorID(int value);
// Text 24 under caption 161 with the error icon; shown whether or not a view is active.
void ShowErrorMessage();
