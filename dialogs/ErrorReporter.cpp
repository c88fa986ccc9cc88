/*
 * Shows one fixed localized error message, which ReportErrorID lets through for the
 * missing-resource code only.
 */
#include "dialogs/ErrorReporter.h"

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"

namespace {
constexpr int kNoResourceTextId = 24;
}

void ReportErrorID(int value) {
  if (value == EID_NO_RESOURCE) ShowErrorMessage();
}

void ShowErrorMessage() { ShowLocalizedMessage(kNoResourceTextId, MB_ICONERROR); }
