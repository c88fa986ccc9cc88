/*
 * Pins down which save choices BuildSaveChoices returns for a given document state, and which
 * description number belongs to each choice. Small helpers build the facts and a table pairs them
 * with the expected ids. One test walks the table comparing whole vectors, so the order of the ids
 * counts as much as their presence; a second checks the description lookup on its own.
 */
#include "dialogs/SaveChoices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ListCase {
  const char* why;
  SaveChoiceFacts facts;
  std::vector<int> expected;
};

// Card drives on, unless a case says otherwise.
SaveChoiceFacts Facts(int mode, const char* path, int items, bool frame, bool camera, int bits,
                      bool legacy = false) {
  SaveChoiceFacts f;
  f.cardDrives = true;
  f.mode = mode;
  f.path = path;
  f.visibleItems = items;
  f.hasInsertFrame = frame;
  f.cameraSet = camera;
  // In the table bit 1 goes with choice 217, bit 2 with 219 and bit 4 with 218. A set bit is not
  // enough by itself: with 7 and nothing to save the rows still expect 215 alone.
  f.enableRegisterTo = bits;
  f.inLegacySharedFolder = legacy;
  return f;
}

// Takes the facts by value, so a row can wrap a Facts call and change just this switch.
SaveChoiceFacts WithoutCardDrives(SaveChoiceFacts f) {
  f.cardDrives = false;
  return f;
}

// 216 and the register choices need visible items or, for a camera set, a photo frame even when it
// is hidden: 0 items with frame, camera and bits 7 gives 216, 218, 217, 219 after 214 and 215.
// Note that 218 comes before 217.
const ListCase kLists[] = {
    {"new document, mode 0", Facts(0, "", 0, false, false, 7), {215}},
    {"new document, mode 1", Facts(1, "", 0, false, false, 7), {215}},
    {"packaged file with items, registering off", Facts(1, "Z:\\a\\x.fdp", 3, false, false, 0),
     {214, 215, 216}},
    {"packaged file with items, mode 0 has no current name",
     Facts(0, "Z:\\a\\x.fdp", 3, false, false, 0), {215, 216}},
    {"upper-case single frame is not offered its name", Facts(1, "Z:\\a\\X.USD", 2, false, false, 7),
     {215, 216, 217, 219}},
    {"single frame without visible items", Facts(1, "Z:\\a\\x.usd", 0, false, false, 7), {215}},
    {"document script without items", Facts(1, "Z:\\a\\x.zuk", 0, false, false, 7), {214, 215}},
    {"document script in the legacy folder", Facts(1, "Z:\\a\\x.zuk", 0, false, false, 7, true),
     {215}},
    {"camera set with one frame and only bit 4", Facts(0, "", 1, true, true, 4), {215, 216, 218}},
    {"camera set whose frame is hidden, every bit", Facts(1, "Z:\\a\\s_0.usm", 0, true, true, 7),
     {214, 215, 216, 218, 217, 219}},
    {"camera set without a frame", Facts(1, "Z:\\a\\s_0.usm", 0, false, true, 7), {215}},
    {"single frame with a photo frame but nothing visible", Facts(1, "", 0, true, false, 7), {215}},
    {"card only", Facts(0, "", 1, false, false, 2), {215, 216, 219}},
    {"camera bit on a single frame", Facts(0, "", 1, true, false, 4), {215, 216}},
    {"a path shorter than an extension", Facts(1, "usd", 1, false, false, 0), {215, 216}},
    // With card drives off the registration onto a card could save nothing: neither card choice
    // is offered, whatever the register bits say; the frame folder stays.
    {"no card drives, single frame, every bit", WithoutCardDrives(Facts(0, "", 2, false, false, 7)),
     {215, 216, 217}},
    {"no card drives, single frame, card bit only", WithoutCardDrives(Facts(0, "", 2, false, false, 2)),
     {215, 216}},
    {"no card drives, camera set, every bit, question before closing",
     WithoutCardDrives(Facts(1, "Z:\\a\\s_0.usm", 2, true, true, 7)), {214, 215, 216, 217}},
    {"no card drives, camera set, camera bit only", WithoutCardDrives(Facts(0, "", 1, true, true, 4)),
     {215, 216}},
};

TEST(SaveChoices, TheListFollowsTheDocumentAndTheRegisterBits) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(BuildSaveChoices(c.facts), c.expected);
  }
}

TEST(SaveChoices, DescriptionsTakeTheCameraColumnForACameraSet) {
  const struct {
    // Only 216, 217 and 219 differ between the columns, as 216 does with 222 and 248.
    int choice;
    int single;
    int camera;
  } rows[] = {{214, 220, 220}, {215, 221, 221}, {216, 222, 248},
              {217, 223, 249}, {218, 224, 224}, {219, 225, 251}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.choice);
    EXPECT_EQ(SaveChoiceDescription(r.choice, false), r.single);
    EXPECT_EQ(SaveChoiceDescription(r.choice, true), r.camera);
  }
  // The ids just outside 214 to 219 have no description and yield 0.
  EXPECT_EQ(SaveChoiceDescription(213, false), 0);
  EXPECT_EQ(SaveChoiceDescription(220, true), 0);
}

}  // namespace
