#pragma once
// The editor does not print itself: File > Print hands the layout to the sibling
// photo-printing program. Here are the rule that enables the command, the start of that program
// and the emptying of the event queue while the wait box is up.
#include <string>

#include "platform/Types.h"

class CZUFEditorDoc;

// The program takes version 3.2 and later.
constexpr float kLeastPrintingVersion = 3.2f;

// TRUE when the layout has something to print (a single frame: a visible item; a camera set: a
// print-area mode of 2 or more and a visible photo frame) and the program can take it: its path
// is registered and not empty, it is not running and its version is at least 3.2. FALSE
// without a document.
BOOL IsPrintAvailable(CZUFEditorDoc* doc);

// Starts the program (program path in Windows form) with the two arguments "-f" and the native
// path of the hand-over script: no shell, so the path arrives whole whatever it holds. The
// editor does not wait for it. FALSE when it could not be started.
BOOL StartPrintingProgram(const std::string& program, const std::string& udoPath);

// Delivers the events waiting now, except keys and mouse buttons and moves, which are dropped:
// what the user typed or clicked while the wait box was up does nothing. Shortcuts are dropped
// with the keys; the wheel and every other event are delivered.
void DispatchPendingDroppingInput();
