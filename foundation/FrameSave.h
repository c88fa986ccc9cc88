#pragma once
// A save of a frame file and the files that go with it (its companion folder's pictures, a
// camera set's pages and folder) with one commit: the frame file's replace. Up to it the old
// save stands, after it the new one, whenever the run ends, a power cut included:
//   Begin    writes down that the save begins (the per-user list of saves under way, then the
//            journal beside the frame) and makes the staging folder beside the frame;
//            the caller stages the new frame file (StagedFrame) and its files in Staging, and
//            plans where they go (MakeFolder, AsideFolderIn, SetAside, MoveIn);
//   Apply    flushes every staged file and folder, writes the plan down, then carries it out:
//            the old files set aside, the new ones moved in, each folder flushed;
//   Commit   replaces the frame file with the staged one and removes the helpers.
// A step that fails, and destruction before Commit, take every step back, and nothing of the
// save stays. A run that ends on the way leaves the journal, which the next start or the next
// open of the frame reads (InterruptedSaves.h). Moves stay within one folder's file system: a
// companion folder's old files are set aside in a folder inside it.
//
// A frame inside the temporary root is a working copy: the same steps, unwritten and unflushed.
#include <string>
#include <vector>

#include "foundation/SaveJournal.h"
#include "platform/Fs.h"
#include "platform/FsRecordFile.h"

class FrameSave {
 public:
  // frame: the frame file's path, Windows form.
  explicit FrameSave(const std::string& frame);
  ~FrameSave();
  FrameSave(const FrameSave&) = delete;
  FrameSave& operator=(const FrameSave&) = delete;

  // Throws fs::WriteFailure: the journal or the staging folder could not be made beside the
  // frame (the frame's folder is named), or another run is saving the frame (EALREADY, the
  // frame named). A save of the frame this run claimed (FrameSaveClaim) is taken over: its
  // journal and list entry are this save's, and the claim's listing was the test for another
  // run's save.
  void Begin();
  // The staging folder (Windows form) and the staged frame file in it (SaveJournal.h: a name
  // no frame pattern matches).
  const std::string& Staging() const { return m_staging; }
  std::string StagedFrame() const;
  // The frame as the staged files name it, in the staging folder under the frame's own name:
  // its companion folder there and the names relative to it are those of the real ones. No file
  // is written under it.
  std::string StagedAs() const;

  // The plan. Paths lie in the frame's folder or below it.
  // A folder the save makes, when it is missing.
  void MakeFolder(const std::string& live);
  // A new folder inside folder for the old files, made by Apply; its path.
  std::string AsideFolderIn(const std::string& folder);
  // The file or folder live goes into aside (an AsideFolderIn answer) under its own name.
  void SetAside(const std::string& live, const std::string& aside);
  // The staged file or folder takes live's place (after every SetAside).
  void MoveIn(const std::string& staged, const std::string& live);

  // Throws fs::WriteFailure naming what refused (a folder it could not make or a file it could
  // not move), once every step is taken back.
  void Apply();
  // Throws fs::WriteFailure naming the frame file when it could not be replaced, once every
  // step is taken back. After it, only the helpers' removal can fail, and it does so quietly:
  // the next open of the frame finishes it.
  void Commit();

 private:
  friend class FrameSaveClaim;
  std::string Relative(const std::string& path) const;
  // The list entry, then the journal: the save written down as begun.
  void WriteDownBegun();
  // Whether this run's claim of the frame, still as it was then, became this save's.
  bool TakeOverClaim();
  void MakeStaging();
  // Whether another run holds a journal of a save of this frame.
  bool AnotherSaveUnderWay() const;
  void TakeBackAndThrow(const std::string& path);
  void TakeBack();
  void Finish(bool takenBack);
  void CopyOverLinkedFrame();

  std::string m_frame;
  std::string m_folder;  // the frame's folder
  std::string m_name;    // the frame's file name
  std::string m_id;
  std::string m_staging;
  std::string m_old;  // what the frame file was when the save began
  bool m_durable = true;
  bool m_linked = false;  // the frame file is a link: it is replaced where it points
  bool m_begun = false;
  bool m_applied = false;
  bool m_committed = false;
  savejournal::Journal m_plan;
  std::vector<bool> m_settingAside;  // per move: an old file set aside, else a new one moved in
  fs::RecordFile m_journal;
  fs::RecordFile m_listed;
  // The save this run claimed ahead of its steps, until a save takes it over.
  static FrameSave* s_claimed;
};
