#pragma once
// Dialog templates: what controls a dialog has before the localization file places and labels
// them. One table holds the templates by resource id (DialogTemplates.cpp).
#include <vector>

#include "platform/Types.h"

enum class ControlKind {
  Static,       // a text; with kIcon a picture (icon or bitmap) instead
  GroupBox,     // a frame with a title; it holds nothing, the controls inside are siblings
  PushButton,   // sends its id when pressed
  CheckBox,     // with kPushLike a button that stays pressed
  RadioButton,  // one of a radio group (see kGroup); with kPushLike a button that stays pressed
  Edit,         // one line of text
  ListBox,      // a list of texts, one selected
  ComboBox,     // a drop-down list of texts, one selected
  Slider,       // a horizontal track bar
  Progress,     // a progress bar
};

enum ControlFlags : unsigned {
  kGroup = 1u << 0,     // starts a group: a radio group runs to the next control with kGroup
  kTabStop = 1u << 1,   // reached with the Tab key
  kHidden = 1u << 2,    // made hidden
  kPushLike = 1u << 3,  // check box or radio button drawn as a button
  kIcon = 1u << 4,      // shows a picture rather than a text
  kDefault = 1u << 5,   // the default push button: Enter presses it
};

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  RECT rect;                 // in dialog units: left, top, right, bottom
  const char* text = "";     // UTF-8; '&' marks the mnemonic
  unsigned flags = 0;
};

struct DialogTemplate {
  int id = 0;
  int width = 0;  // client size in dialog units
  int height = 0;
  const char* caption = "";
  std::vector<ControlTemplate> controls;  // in tab and creation order
  // The font the dialog units are measured in.
  int pointSize = 9;
  const char* face = "IPAPGothic";
};

// The template of a resource id, or null.
const DialogTemplate* FindDialogTemplate(int id);
