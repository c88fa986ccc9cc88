#pragma once
// How a save of the document ended, as a value: what stood in the way (found by the checks
// before anything is written) or what failed on the way, with what the user must know of it.
// Each kind has one message, given by one table (ShowSaveOutcome).
#include <string>
#include <vector>

#include "platform/FsWriteFailure.h"

class CImageFrameItem;
class CZUFEditorDoc;

struct SaveOutcome {
  enum Kind {
    kSaved,
    kReadOnly,          // file: a read-only file in the way of a document or package save
    kReadOnlyPrint,     // file: the same for a single frame or a camera set
    kSetTooLarge,       // the camera set does not fit its size limit
    kPictureLost,       // picture: an item whose working copy is gone
    kPictureDamaged,    // picture: an item whose working copy does not read as its picture
    kIndistinctName,    // file: the twin the frame files cannot tell the name from
    kIndistinctChosenName,  // file: the same for a name chosen in the Save As chooser, which opens again
    kUnreadable,        // files: pictures this user may not read
    kWriteFailed,       // failure: a write that failed, with its cause
    kFailed,            // any other failure
  };
  Kind kind = kSaved;
  std::string file;
  std::vector<std::string> files;
  const CImageFrameItem* picture = nullptr;
  fs::WriteFailure failure;

  static SaveOutcome Of(Kind kind, std::string file = {}) {
    SaveOutcome o;
    o.kind = kind;
    o.file = std::move(file);
    return o;
  }
};

// The checks before a save of doc at path writes anything, in the order a user mends them:
// a name the frame files cannot tell from a twin, read-only files in the way (the frame file,
// its companion folder's, a camera set's pages), pictures that cannot be read (every one of
// them), pictures whose working copy is gone or damaged. kSaved when nothing stands in the way.
SaveOutcome CheckBeforeSaving(CZUFEditorDoc* doc, const std::string& path);

// The message of a save of path that did not end kSaved; companion is the frame's companion
// folder, which a failure in it names.
void ShowSaveOutcome(const std::string& path, const std::string& companion, const SaveOutcome& outcome);
