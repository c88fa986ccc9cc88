#pragma once
// What the user is told when the settings file takes no write: which file, why, and that
// changes are not kept. At the start-up, when an older file cannot be taken over; at the end,
// when the run's changes cannot be written; at the start after a run that ended at a signal,
// when that run's changes could not be written. The file named is always the settings file,
// whichever write failed (the file's, or that of the older file's kept copy beside it, which
// concerns the same folder); the cause is the failure's.
#include <string>

#include "platform/FsWriteFailure.h"

enum class SettingsWriteMoment { kTakingOver, kSavingChanges, kLastRunsChanges };

void TellSettingsNotWritten(const std::string& settingsFile, const fs::WriteFailure& failure,
                            SettingsWriteMoment moment);

// The line standard error gets when a run's changes cannot be written and nobody can be asked
// (the run ends at a signal): the file and the system's words for the error.
std::string SettingsNotWrittenLine(const std::string& settingsFile, const fs::WriteFailure& failure);
