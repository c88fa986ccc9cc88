/*
 * Declares the overrides through which layout code reaches the document, the view, the tool box
 * and the dialogs by way of the LayoutServices interface. The class has no data members, so its
 * answers depend on which document and main window exist at the time of the call.
 */
#pragma once
// The layout's services in the running program: the active document's answers, the main
// window's view, its tool box, and the item dialogs and picture editors.
#include "layout/LayoutServices.h"

class AppLayoutServices : public LayoutServices {
 public:
  BOOL IsDSCFrame() override;
  int GetPrintAreaMode() override;
  // Without an active document the answer is FALSE and out is not written.
  BOOL GetCurrentPrintAreaEntry(PrintAreaEntry* out) override;
  BOOL GetPrintAreaRect(int mode, RECT* out) override;
  CLayoutManager* GetLayoutManager() override;
  std::uint64_t GetSavedFileSize(const std::string& path) override;
  BOOL HasMainWindow() override;

  // May be null although HasMainWindow answers TRUE, because the frame can exist without an active
  // view.
  Window* GetActiveView() override;
  CImage* GetViewScreenImage() override;
  POINT GetViewScrollPosition() override;
  void SetViewCapture() override;
  void RepaintView() override;
  void SetViewCursor(HCURSOR cursor) override;
  BOOL IsKeyDown(int virtualKey) override;
  BOOL GetViewCursorPos(POINT* client) override;
  BOOL IsViewFitWidth() override;
  BOOL IsViewFitPage() override;
  UINT TrackViewPopupMenu(Menu* menu, int x, int y) override;

  BOOL SetItemListCurrentItem(CLayoutItem* item) override;
  // FALSE means that there is no list or that out is null.
  BOOL GetItemListFirstSelectedItem(CLayoutItem** out) override;
  void SetToolBoxTool(int toolCode) override;

  void ShowLocalizedMessage(int textId, UINT boxFlags) override;
  void ShowFormattedMessage(int textId, const std::vector<FormatArg>& args, UINT boxFlags) override;
  int RunStringFontDialog(StringFontDialogFields* fields) override;
  // A null imagePath answers IDCANCEL without showing the dialog.
  int RunSelectImageDialog(int kind, std::string* imagePath, const PictureTake& take) override;
  int RunSetImageInfoDialog(ImageInfoDialogFields* fields) override;
  BOOL ChooseColor(COLORREF initial, COLORREF* chosen) override;

  int RunPictureTransparencyDialog(CLayoutItem* item) override;
  int RunPictureRangeDialog(CLayoutItem* item) override;
};
