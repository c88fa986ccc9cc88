#pragma once
// Registered clipboard formats: a process-wide table that gives each format name one id in
// 0xC000..0xFFFF. The same name (compared without regard to case) always gets the same id; the
// clipboard layer carries the name with the data, so the id stays inside the process.
#include <string>

#include "platform/Types.h"

// The name's id; 0 for an empty name or when the table is full.
UINT RegisterClipboardFormat(const std::string& name);
// The name registered for id, "" for an id that was never given out.
std::string GetClipboardFormatName(UINT id);
