#pragma once
// The modal entry shared by the two picture editors: DoModal with the item to edit. It refuses
// (3, nothing shown) an item that is not of the editor's kind or has no valid picture, and
// otherwise runs the dialog: 1 after the editor wrote its result into the item, 2 when the user
// cancelled, 3 when a failure ended the dialog after it was reported. DoModal without an item
// shows nothing and answers the editor's own value.
#include <QPoint>

#include "dialogs/CDialog.h"
#include "foundation/Check.h"
#include "platform/Types.h"

class CLayoutItem;
class CImageFrameItem;

class CPictureEditorDialog : public CDialog {
  Q_OBJECT

 public:
  // The failure result of the editors.
  static constexpr int kFailed = 3;

  CPictureEditorDialog(const DialogTemplate* dialogTemplate, int noItemResult, QWidget* parent);
  ~CPictureEditorDialog() override;

  int DoModal(CLayoutItem* item);
  int DoModal() override;

  CImageFrameItem* GetItem() const { return m_pItem; }
  // True from the end of the editor's initialisation to the end of its run.
  bool IsInitialized() const { return m_bInitialized; }

 protected:
  // The editor's kind of picture item, with what it needs of it besides a valid preview.
  virtual bool AcceptsItem(CImageFrameItem* item) const = 0;
  // After the modal run, while the item is still set: what the editor keeps of the run.
  virtual void OnModalEnded() {}
  // The editor's own setting of its window rectangle: read before the window is placed, written
  // on every move and resize once initialised (never while minimised or maximised).
  virtual RECT GetStoredWindowRect() const = 0;
  virtual void StoreWindowRect(const RECT& rect) = 0;
  // Places the controls in the client area; runs on every resize.
  virtual void LayoutControls() = 0;
  // Notes where the template puts OK, Cancel and the drawing area, as the margins resizing
  // keeps; throws EID_FAILED when one of them is missing.
  void MeasureControlMargins(int drawAreaId);
  QPoint DrawAreaPos() const { return m_drawAreaPos; }
  // OK and Cancel at their margins from the bottom right, the view filling the width between
  // the drawing area's side margins and the height down to 8 pixels above the buttons; nothing
  // without the buttons or the view.
  void PlaceButtonsAndView(QWidget* view);
  // Places the window at its stored outer rectangle, frame included, kept inside the work area
  // (and no smaller than the window's minimum with its frame), when one was stored. The frame's
  // size is known only once the window manager has framed the shown window, so it is placed
  // again then, and the outer rectangle it stands at is stored.
  void PlaceAtStoredRect();
  void SetInitialized() { m_bInitialized = true; }

  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Reports a caught failure code and ends the dialog with 3.
  void Fail(int code);
  // Runs a handler, turning a thrown enumErrorID (or plain int code) into Fail.
  template <typename F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (enumErrorID code) {
      Fail(code);
    } catch (int code) {
      Fail(code);
    }
  }

 private:
  int m_noItemResult;
  CImageFrameItem* m_pItem = nullptr;
  bool m_bInitialized = false;
  bool m_bPlacePending = false;
  bool m_bFramePending = false;
  RECT m_rcSaved{};
  int m_nCancelRight = 0;
  int m_nCancelBottom = 0;
  int m_nButtonGap = 0;
  QPoint m_drawAreaPos;

  RECT PlacementOfSaved() const;
  void StoreCurrentWindowRect();
  void OnFramed();
};
