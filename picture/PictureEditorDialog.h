#pragma once
// The modal entry shared by the two picture editors: DoModal with the item to edit. It refuses
// (3, nothing shown) an item that is not of the editor's kind or has no valid picture, and
// otherwise runs the dialog: 1 after the editor wrote its result into the item, 2 when the user
// cancelled, 3 when a failure ended the dialog after it was reported. DoModal without an item
// shows nothing and answers the editor's own value.
#include "dialogs/CDialog.h"
#include "foundation/Check.h"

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

 protected:
  // The editor's kind of picture item, with what it needs of it besides a valid preview.
  virtual bool AcceptsItem(CImageFrameItem* item) const = 0;
  // After the modal run, while the item is still set: what the editor keeps of the run.
  virtual void OnModalEnded() {}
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
};
