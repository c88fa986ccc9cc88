// The companion thumbnail "THUMB.USF": the page at most 160 pixels long, written as a plain JPEG
// file. Pictures are drawn from previews read afresh from their working copies as a screen of
// ratio 1 has them, never from the previews made for the screens the page is shown on: a frame
// file's bytes must not depend on the screen it was saved from.
#include <unistd.h>

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "app/ThumbnailGeometry.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/ByteBudget.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "foundation/WorkerPool.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/PreparedPicture.h"
#include "platform/Fs.h"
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

// True when the file starts as a JPEG stream does: such a working copy is read by rows, so its
// read never holds the whole picture.
bool StartsAsJpeg(const std::string& path) {
  const int fd = fs::OpenForReading(path);
  if (fd < 0) return false;
  unsigned char head[3] = {0, 0, 0};
  const bool jpeg = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                    head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  ::close(fd);
  return jpeg;
}

// The ratio-1 previews of the page's working copies, read side by side on the pool (a save of
// many photos would otherwise decode them one after another) and taken in drawing order. A
// working copy read by rows holds little; one read whole first takes its bytes from the pool's
// budget, as the open's reads do.
class PreviewReads {
 public:
  explicit PreviewReads(WorkerPool* pool) : m_pool(pool) {}
  ~PreviewReads() {
    for (auto& [file, read] : m_reads) {
      if (read.valid()) read.wait();
    }
  }
  PreviewReads(const PreviewReads&) = delete;
  PreviewReads& operator=(const PreviewReads&) = delete;

  void Add(const std::string& file, SIZE size) {
    if (!m_pool || m_reads.count(file)) return;
    const std::size_t whole = static_cast<std::size_t>(size.cx > 0 ? size.cx : 0) *
                              static_cast<std::size_t>(size.cy > 0 ? size.cy : 0) * 4;
    ByteBudget* budget = &m_pool->WholePictureBudget();
    try {
      m_reads[file] = m_pool->Submit([file, whole, budget]() {
        auto read = std::make_unique<PreparedPicture>();
        const ByteBudget::Share share(*budget, StartsAsJpeg(file) ? 0 : whole);
        read->ReadPreviewAtRatioOne(file);
        return read;
      });
    } catch (...) {
      m_reads.erase(file);  // read where it is drawn
    }
  }

  // The preview of file: the one read ahead, else read now.
  std::unique_ptr<PreparedPicture> Take(const std::string& file) {
    auto found = m_reads.find(file);
    if (found != m_reads.end() && found->second.valid()) {
      std::unique_ptr<PreparedPicture> read = found->second.get();
      m_reads.erase(found);
      if (read) return read;
    }
    auto read = std::make_unique<PreparedPicture>();
    read->ReadPreviewAtRatioOne(file);
    return read;
  }

 private:
  WorkerPool* m_pool;
  std::map<std::string, std::future<std::unique_ptr<PreparedPicture>>> m_reads;
};

// Draws a picture item: one with a picture from its working copy read at ratio 1, one without
// (the samples, which every screen shares) from its own preview.
void DrawItem(CLayoutItem* item, CImage* canvas, float scale, const POINT* at, PreviewReads& reads) {
  auto* picture = dynamic_cast<CImageFrameItem*>(item);
  if (!picture || picture->GetWorkFilePath().empty()) {
    item->Draw(canvas, scale, at, FALSE);
    return;
  }
  const std::unique_ptr<PreparedPicture> read = reads.Take(picture->GetWorkFilePath());
  Require(read->Result() == CImageFrameItem::kLoadOk);
  picture->DrawFromPreview(canvas, scale, at, FALSE, &read->Preview(), read->Scale());
}

// Draws standIn in the place of the empty frame, with the frame's geometry and picture state.
void DrawStandIn(CInsertImageFrameItem* standIn, const CInsertImageFrameItem& frame,
                 BOOL cameraFrameSet, CImage* canvas, float scale, const POINT* at,
                 PreviewReads& reads) {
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
  DrawItem(standIn, canvas, scale, at, reads);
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
    PreviewReads reads(m_bPictureWorkers ? &WorkerPool::Shared() : nullptr);
    for (int i = count - 1; i >= 0; --i) {
      CLayoutItem* item = layout->GetItemAt(i);
      auto* picture = dynamic_cast<CImageFrameItem*>(item);
      if (picture && picture->IsVisible() && drawnAsItself(item) &&
          !picture->GetWorkFilePath().empty()) {
        reads.Add(picture->GetWorkFilePath(), picture->GetImageSize());
      }
    }
    for (int i = count - 1; i >= 0; --i) {
      CLayoutItem* item = layout->GetItemAt(i);
      if (!item || !item->IsVisible()) continue;
      const RECT scaled = item->GetScaledRect(scale);
      const POINT at{scaled.left + origin.x, scaled.top + origin.y};
      auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
      if (drawnAsItself(item)) {
        DrawItem(item, &canvas, scale, &at, reads);
      } else if (emptyFrames == kGrey) {
        canvas.FillRectLTRB(at.x, at.y, at.x + scaled.right - scaled.left,
                            at.y + scaled.bottom - scaled.top, kEmptyFrameColor);
      } else {
        if (!standInChosen) chooseStandIn();
        if (standIn) DrawStandIn(standIn, *frame, camera, &canvas, scale, &at, reads);
      }
    }
    canvas.SelectClipRgn(nullptr);
    Require(canvas.SaveJPEG(path, 0, 100) == IMG_OK);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
