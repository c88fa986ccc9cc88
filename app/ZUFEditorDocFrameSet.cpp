// The camera frame set's side of the document: its one photo frame, what its writers read of
// the layout, and the bytes a saved set takes.
#include <vector>

#include "Script/DSCUSMFile.h"
#include "Script/LocalizeScript.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/MacroStringItem.h"

namespace {

// Adds a photo frame filling the printable area, condenses the page's items into a few plain
// facts, and adds up file lengths on disk. Creation and reading meet in the layout manager's item
// list, where an item's index also tells whether it lies in front. The paper must be set up before
// the frame is added, since the frame takes its rectangle from it.
constexpr int kCameraFrameNameText = 54;

// 0 for 4:3 and 3:4, 1 for 2:3 and 3:2, 2 free.
int AspectClass(int aspectCode) {
  switch (aspectCode) {
    case 2:
    case 3:
      return 0;
    case 0:
    case 1:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

BOOL CZUFEditorDoc::AddDefaultInsertFrame() {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return FALSE;
  auto frame = std::make_unique<CInsertImageFrameItem>();
  frame->SetFrameNumber(1);
  std::string name;
  CLocalizeScript localize;
  if (!localize.GetCaption(kCameraFrameNameText, &name)) name.clear();
  frame->m_name = name;
  const RECT printable = layout->GetPrintableRect();
  frame->SetRect(&printable);
  frame->SetPictureCode(4);
  frame->SetPlacement(0);
  frame->SetRotation(0);
  // The quarter turn starts from the rotation of 0 set just above, so it has to follow that call.
  if (layout->GetOrientation() == 0) frame->Rotate90(TRUE);
  const RECT empty{0, 0, 0, 0};
  frame->SetUsedRange(&empty);
  frame->SetHidden(FALSE);
  // Inserting at the current count puts the frame behind all items already there. If the layout
  // refuses it, the unique_ptr still owns the frame and frees it.
  if (!layout->AddItem(layout->CountItems(-1, -1, nullptr), frame.get())) return FALSE;
  frame.release();  // the page owns it now
  return TRUE;
}

std::uint64_t CZUFEditorDoc::GetSavedFileSize(const std::string& path) {
  std::uint64_t total = GetFileLength(path);
  const std::string folder = GetFolderPart(path);
  CDSCUSMFile set;
  // A set that cannot be read adds no pages; the file itself and its companion folder still count.
  if (set.Init(this, path, path)) {
    std::vector<std::string> pages;
    set.GetPageFileNames(&pages);
    for (const std::string& page : pages) {
      const std::string pagePath = JoinPath(folder, page);
      if (FileExists(pagePath)) total += GetFileLength(pagePath);
    }
  }
  return total + GetFolderFilesSize(GetCompanionFolder(path));
}

CameraLayoutFacts CZUFEditorDoc::GetCameraLayout() {
  CameraLayoutFacts facts;
  CLayoutManager* layout = GetLayoutManager();
  const RECT printable = layout->GetPrintableRect();
  facts.page = SIZE{printable.right - printable.left, printable.bottom - printable.top};
  const int count = layout->CountItems(-1, -1, nullptr);
  for (int i = 0; i < count; ++i) {
    CLayoutItem* item = layout->GetItemAt(i);
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
    // Only the first frame found is described, hidden or not; with none, the frame fields keep
    // their defaults.
    if (frame && !facts.hasFrame) {
      facts.hasFrame = TRUE;
      facts.frameRect = frame->GetRect(FALSE);
      facts.frameRotation = frame->GetRotation();
      facts.framePlacement = frame->GetPlacement();
      facts.frameAspectClass = AspectClass(frame->GetAspectRatio());
      facts.frameInFront = i == 0 ? TRUE : FALSE;
    }
    // Hidden items, macro strings and further photo frames do not count as decoration.
    if (!frame && item->IsVisible() && !dynamic_cast<CMacroStringItem*>(item)) facts.hasDecoration = TRUE;
  }
  return facts;
}

int CZUFEditorDoc::SavePreviewImage(const std::string& effPath, const std::string& sizeCheckPath,
                                    int sampling, int* quality, BOOL limitSize) {
  return GetLayoutManager()->SavePreviewImage(effPath, sizeCheckPath, sampling, quality, limitSize);
}
