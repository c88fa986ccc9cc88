#pragma once
// What the new-layout wizard is opened for.
enum enumWizardMode : int {
  WIZARD_START = 0,          // at start-up: every way in
  WIZARD_NEW_FRAME = 1,      // a new single frame
  WIZARD_NEW_DSC_FRAME = 2,  // a new camera frame set
  WIZARD_OPEN_FRAME = 3,     // an existing frame
};
