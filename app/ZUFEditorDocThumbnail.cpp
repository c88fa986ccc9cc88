// The companion thumbnail "THUMB.USF": the page at most 160 pixels long, written as a plain JPEG
// file. Pictures are drawn from the previews a screen of ratio 1 has, which every picture item
// keeps (made with its preview, from the same read), never from the previews made for the
// screens the page is shown on: a frame file's bytes must not depend on the screen it was saved
// from, and a save costs writing the files, not reading the pictures again.
#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "app/ThumbnailGeometry.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/gdi/ClassLib.h"

namespace {

constexpr COLORREF kCanvasColor = 0xE5E5E5;
constexpr COLORREF kPageColor = 0xFFFFFF;
constexpr COLORREF kEmptyFrameColor = 0xA0A0A0;
// The picture an empty frame shows in the thumbnail when the default picture is chosen.
constexpr int kStandInPictureId = 520;

enum EmptyFramePicture : int {
  kDefaultPicture = 0,
  kUserPicture = 1,
  kGrey = 2,
  kNothing = 3,
};

void Require(bool condition) { BoolCheck(condition ? 1 : 0, 0, __FILE__, __LINE__); }

// What of a stand-in frame the empty frame lends it, kept to be given back: the document's
// frame template is borrowed this way and must leave as it came.
struct LentFrameState {
  explicit LentFrameState(CInsertImageFrameItem* frame)
      : frame(frame),
        rect(frame->GetRect(FALSE)),
        orientation(frame->GetOrientation()),
        number(frame->GetFrameNumber()),
        used(frame->GetUsedRange()),
        rotation(frame->GetRotation()),
        placement(frame->GetPlacement()),
        pictureCode(frame->GetPictureCode()) {}
  ~LentFrameState() {
    frame->SetRect(&rect);
    frame->SetOrientation(orientation);
    frame->SetFrameNumber(number);
    frame->SetUsedRange(&used);
    frame->SetRotation(rotation);
    frame->SetPlacement(placement);
    frame->SetPictureCode(pictureCode);
  }
  LentFrameState(const LentFrameState&) = delete;
  LentFrameState& operator=(const LentFrameState&) = delete;

  CInsertImageFrameItem* frame;
  RECT rect;
  int orientation;
  int number;
  RECT used;
  int rotation;
  int placement;
  int pictureCode;
};

// Draws an item as a screen of ratio 1 shows it: a picture item from the ratio-1 preview it
// keeps, never from a preview made for the screen nor from its working copy read again.
void DrawItem(CLayoutItem* item, CImage* canvas, float scale, const POINT* at) {
  if (auto* picture = dynamic_cast<CImageFrameItem*>(item)) {
    picture->DrawAtRatioOne(canvas, scale, at, FALSE);
    return;
  }
  item->Draw(canvas, scale, at, FALSE);
}

// Draws standIn in the place of the empty frame, with the frame's geometry and picture state.
void DrawStandIn(CInsertImageFrameItem* standIn, const CInsertImageFrameItem& frame,
                 BOOL cameraFrameSet, CImage* canvas, float scale, const POINT* at) {
  LentFrameState keep(standIn);
  const RECT rect = frame.GetRect(FALSE);
  const RECT used = frame.GetUsedRange();
  standIn->SetRect(&rect);
  standIn->SetOrientation(frame.GetOrientation());
  standIn->SetFrameNumber(frame.GetFrameNumber());
  standIn->SetUsedRange(&used);
  standIn->SetRotation(
      ResolveStandInRotation(frame.GetRotation(), frame.GetOrientation(), cameraFrameSet, rect));
  standIn->SetPlacement(frame.GetPlacement());
  standIn->SetPictureCode(frame.GetPictureCode());
  DrawItem(standIn, canvas, scale, at);
}

}  // namespace

BOOL CZUFEditorDoc::WriteThumbnailFile(const std::string& path, int /*flag*/) {
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    const PaperDimensions paper = layout->GetPaperDimensions();
    ThumbnailGeometry g;
    Require(CalcThumbnailGeometry(paper.cx, paper.cy, &g));
    const float scale = static_cast<float>(g.scale);

    CImage canvas;
    Require(canvas.Create(g.canvas.cx, g.canvas.cy));
    canvas.FillRect(0, 0, g.canvas.cx, g.canvas.cy, kCanvasColor);
    canvas.FillRectLTRB(g.page.left, g.page.top, g.page.right, g.page.bottom, kPageColor);
    // Items that reach beyond the page are cut at its edge.
    CRgn clip;
    Require(clip.CreateRectRgn(g.page.left, g.page.top, g.page.right, g.page.bottom));
    canvas.SelectClipRgn(&clip);

    CZUFEditorApp* app = GetZUFEditorApp();
    const int emptyFrames = app ? app->GetInsertFrameImage() : kDefaultPicture;
    // The stand-in of empty frames, made when the first one is met: a page whose frames all
    // hold photos decodes no sample picture.
    std::unique_ptr<CInsertImageFrameItem> sample;
    CInsertImageFrameItem* standIn = nullptr;
    bool standInChosen = false;
    auto chooseStandIn = [&] {
      standInChosen = true;
      if (emptyFrames == kDefaultPicture) {
        sample = std::make_unique<CInsertImageFrameItem>();
        sample->GetImage()->LoadBitmapResource(kStandInPictureId);
        sample->GetImage90()->Release();
        sample->GetImage180()->Release();
        sample->GetImage270()->Release();
        sample->SetVisible(TRUE);
        sample->SetHidden(FALSE);
        standIn = sample.get();
      } else if (emptyFrames == kUserPicture) {
        std::string folder;
        if (GetTempInsertFrameImageFolder(&folder, FALSE) && FolderExists(folder)) {
          standIn = GetFrameTemplate();
        }
      }
    };

    // Item rectangles are relative to the printable area.
    const PaperMargins margins = layout->GetMargins();
    POINT offset{margins.left, margins.top};
    layout->ScalePoint(&offset, scale);
    const POINT origin{g.page.left + offset.x, g.page.top + offset.y};
    const BOOL camera = IsDSCFrame();
    // A camera set's frame shows its camera sample on the page, before the save and after the
    // set is opened again; the set's thumbnail shows the same picture.
    const bool emptyFramesAsThemselves =
        camera && (emptyFrames == kDefaultPicture || emptyFrames == kUserPicture);
    auto drawnAsItself = [&](CLayoutItem* item) {
      auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
      return !frame || !frame->GetImagePath().empty() || emptyFramesAsThemselves;
    };
    const int count = layout->CountItems(-1, -1, nullptr);
    for (int i = count - 1; i >= 0; --i) {
      CLayoutItem* item = layout->GetItemAt(i);
      if (!item || !item->IsVisible()) continue;
      const RECT scaled = item->GetScaledRect(scale);
      const POINT at{scaled.left + origin.x, scaled.top + origin.y};
      auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
      if (drawnAsItself(item)) {
        DrawItem(item, &canvas, scale, &at);
      } else if (emptyFrames == kGrey) {
        canvas.FillRectLTRB(at.x, at.y, at.x + scaled.right - scaled.left,
                            at.y + scaled.bottom - scaled.top, kEmptyFrameColor);
      } else {
        if (!standInChosen) chooseStandIn();
        if (standIn) DrawStandIn(standIn, *frame, camera, &canvas, scale, &at);
      }
    }
    canvas.SelectClipRgn(nullptr);
    Require(canvas.SaveJPEG(path, 0, 100) == IMG_OK);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
