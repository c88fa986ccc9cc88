#pragma once
// What the user is told when the settings file takes no write: which file, why, and that the
// changes of this run are not kept. At the start-up, when an older file cannot be taken over;
// at the end, when the run's changes cannot be written.
#include "platform/FsWriteFailure.h"

enum class SettingsWriteMoment { kTakingOver, kSavingChanges };

void TellSettingsNotWritten(const fs::WriteFailure& failure, SettingsWriteMoment moment);
