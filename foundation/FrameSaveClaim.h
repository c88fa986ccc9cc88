#pragma once
// A save of a frame claimed ahead of the steps that write it, so that one listing of the frame's
// folder both puts right the frame's cut-off saves and tells whether another run is saving it:
// the claim writes the save down as begun (the list entry and the journal, as FrameSave::Begin
// does), then the caller lists the folder once, after it (RecoverFrameSaves with Id()). Two runs
// that claim one frame at once each find the other's claim, and neither saves over the other.
// While the claim is held, the next FrameSave of the same frame in this run takes it over at its
// Begin and lists nothing; a claim no save took over is taken back when it goes.
#include <memory>
#include <string>

class FrameSave;

class FrameSaveClaim {
 public:
  // frame: the frame file's path, Windows form. Nothing is claimed (Id() "") for a working copy
  // in the temporary root, a frame whose folder is missing, or a save that cannot be written
  // down: the save's own Begin then lists the folder and tells what refused.
  explicit FrameSaveClaim(const std::string& frame);
  ~FrameSaveClaim();
  FrameSaveClaim(const FrameSaveClaim&) = delete;
  FrameSaveClaim& operator=(const FrameSaveClaim&) = delete;

  // The claimed save's id; "" when nothing is claimed, or once a save took it over or it went.
  std::string Id() const;
  // Takes the claim back now, unless a save took it over.
  void Drop();

 private:
  std::unique_ptr<FrameSave> m_save;
};
