#pragma once
// Every dialog, page and bar of the program by its template and the section of the shipped
// Localize.ini that labels it, with the texts each puts into its controls at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script/LocalizeScript.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/PropertySheet.h"
#include "dialogs/SelectImageDialog.h"
#include "dialogs/SetImageInfoDialog.h"
#include "dialogs/SetShadowDialog.h"
#include "dialogs/StringItemFontDialog.h"
#include "picture/PictureRangeDialog.h"
#include "platform/Fs.h"

inline std::string ShippedLocalizeIni() {
  return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
}

// The texts a dialog puts into a control at run time, by text number (unit names, mode names,
// the ways of saving, ...), each of which must fit as well.
struct RuntimeTexts {
  int control;
  std::vector<int> captions;
  std::vector<std::string> texts;  // further texts as they stand (paper names, face names)
};

inline std::vector<std::string> PaperNames() {
  PaperSizeStringList papers;
  CLocalizeScript(ShippedLocalizeIni()).GetPaperSizeStrings(&papers);
  std::vector<std::string> names;
  for (const auto& p : papers) names.push_back(p->text);
  return names;
}

inline std::vector<std::string> FaceNames() {
  std::vector<std::string> names;
  CLocalizeScript script(ShippedLocalizeIni());
  for (const char* key : {"Courier", "Gothic", "Mincho", "Helvetica", "Roman"}) {
    std::string face;
    if (script.GetDrawStringFont(key, &face) && !face.empty()) names.push_back(face);
  }
  return names;
}

struct DialogCase {
  const DialogTemplate* dialogTemplate;
  int section;  // the localization section it is labelled from
  std::vector<RuntimeTexts> texts;
};

inline std::vector<DialogCase> AllDialogs() {
  std::vector<DialogCase> cases;
  const auto add = [&](const DialogTemplate* t, int section, std::vector<RuntimeTexts> texts = {}) {
    EXPECT_NE(t, nullptr) << section;
    if (t) cases.push_back(DialogCase{t, section, std::move(texts)});
  };
  add(FindDialogTemplate(kWizardSheetTemplateId), 100);
  add(FindDialogTemplate(131), 131);
  add(FindDialogTemplate(132), 132, {{1340, {}, PaperNames()}});
  add(FindDialogTemplate(505), 505);
  add(FindDialogTemplate(133), 133);
  add(FindDialogTemplate(127), 127);
  add(FindDialogTemplate(130), 130);
  add(FindDialogTemplate(150), 150);
  add(FindDialogTemplate(143), 143, {{1537, {104, 199, 200}, {}}, {2112, {104, 199, 200}, {}}});
  add(FindDialogTemplate(145), 145);
  add(FindDialogTemplate(147), 147, {{2111, {104, 199, 200}, {}}});
  add(FindDialogTemplate(134), 134);
  add(FindDialogTemplate(148), 148);
  // The save chooser in both of its situations, with every way of saving it can offer.
  add(FindDialogTemplate(509), 509, {{1528, {214, 215, 216, 217, 218, 219}, {}}});
  add(FindDialogTemplate(509), 519, {{1528, {214, 215, 216, 217, 218, 219}, {}}});
  add(FindDialogTemplate(510), 510, {{2002, {159}, {}}});
  add(FindDialogTemplate(140), 140, {{2002, {159}, {}}});
  add(FindDialogTemplate(138), 138);
  add(FindDialogTemplate(139), 139);
  add(FindDialogTemplate(149), 149);
  add(FindDialogTemplate(137), 137, {{2052, {5, 190}, {}}});
  add(&CSelectImageDialog::Template(), CSelectImageDialog::kTemplateId);
  add(&CSetImageInfoDialog::Template(), 146, {{1341, {}, FaceNames()}});
  add(&CSetShadowDialog::Template(), 142);
  add(&CStringItemFontDialog::Template(), 1543);
  add(&CPictureRangeDialog::Template(), 136);
  return cases;
}
