#pragma once
// The rules of one drag of a CTracker, apart from where its input comes from: the nested loop
// of CTracker::TrackHandle feeds it, and tests feed it directly.
#include "picture/Tracker.h"

class CTrackerCore {
 public:
  // Remembers the tracker's rectangle and the offset between point and the coordinates handle
  // moves. dc is where the default drag rectangle goes (may be null: nothing is drawn). Without
  // honourForce the tracker's force flag is not looked at (the plain handle drag of Track).
  CTrackerCore(CTracker* tracker, int handle, POINT point, Window* window, Window* clipWindow,
               TrackerCanvas* dc, bool honourForce = true);

  // A mouse move (buttonUp false) or the left button's release at point. FALSE when the loop
  // ends (after the release).
  bool OnMouse(POINT point, bool buttonUp);
  // The right button or Esc: erases what was drawn and restores the rectangle; the loop ends.
  void OnCancel();
  // Ends the loop: the rectangle before the drag comes back when nothing was ever drawn; the
  // erase flags are cleared. TRUE when the rectangle differs from the one before the drag.
  BOOL Finish();

  bool Ended() const { return m_ended; }
  bool Drawn() const { return m_drawn; }
  const RECT& SavedRect() const { return m_saved; }

 private:
  void Draw(const RECT* rect);

  CTracker* m_tracker;
  int m_handle;
  Window* m_window;
  Window* m_clipWindow;
  TrackerCanvas* m_dc;
  RECT m_saved;
  LONG m_width;
  LONG m_height;
  LONG* m_px = nullptr;
  LONG* m_py = nullptr;
  LONG m_offsetX = 0;
  LONG m_offsetY = 0;
  bool m_honourForce;
  bool m_drawn = false;
  bool m_ended = false;
};
