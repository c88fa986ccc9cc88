// The pictures a save writes before its script is filled: every picture the script will name,
// each in a new temporary file of the save-image folder, listed front to back.
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "app/ExportedPictureList.h"
#include "app/IndependentWrites.h"
#include "app/PrintCut.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/SaveJournal.h"
#include "foundation/TempFolders.h"
#include "foundation/TempTrouble.h"
#include "foundation/WorkerPool.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "platform/FsWriteFailure.h"

namespace {

using pixelconvert::PageBuffer;

// A new file of the save-image folder; what the folder could not take goes to the save's
// boundary.
std::string NewExportFile() {
  std::string path;
  fs::WriteFailure failure;
  if (!CreateTempSaveImageFile(&path, TRUE, &failure)) throw failure;
  return path;
}

// A picture written into target by write that failed: when the save-image folder explains it,
// its failure goes to the save's boundary; else (a working copy that does not read, a cut too
// large) the export fails as any step does.
[[noreturn]] void FailExport(fs::WriteFailure failure) {
  if (FindTempTrouble(failure) != TempTrouble::kNone) throw failure;
  throw 0;
}

template <typename Write>
void RequireExported(const std::string& target, Write&& write) {
  errno = 0;
  if (!write()) FailExport(fs::FailureOf(target));
}

// A written file becomes writable for whoever copies and deletes it, then joins the list.
void Publish(const std::string& path, ExportedPictureList* list) {
  BoolCheck(fs::SetReadOnly(path, false), 0, __FILE__, __LINE__);
  if (list) list->Add(path);
}

// The background's working copy (32-bit, the fourth byte its transparency) as an EFF picture
// in target.
bool WriteBackgroundExport(const std::string& workFile, const std::string& target) {
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  CBMPFile bmp;
  const int read = bmp.ReadRaw32(workFile, &raw, size);
  PageBuffer pixels(raw);
  if (read != IMG_OK || !pixels || size[0] <= 0 || size[1] <= 0) return false;
  PageBuffer alpha(CImageFile::ExtractAlphaPlane(pixels.get(), 4 * size[0], size[1]));
  if (!alpha.get()) return false;
  CEFFFile eff;
  return eff.SaveRaw(target, pixels.get(), alpha.get(), size[0], size[1]) == IMG_OK;
}

// What WriteBackgroundExport holds at once: the working copy's pixels and their plane.
std::size_t BackgroundExportBytes(const std::string& workFile) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(workFile, &info)) return 0;
  return static_cast<std::size_t>(info.size + info.size / 4);
}

// What a background's export needs, taken from the item on the page's thread.
struct BackgroundSource {
  std::string workFile;
  // The EFF file the unchanged working copy was decoded from, and what it held then (empty:
  // none, or the working copy changed since).
  std::string pictureFile;
  std::string pictureIdentity;
};

BackgroundSource SourceOf(const CBackgroundImageFrameItem& item) {
  return {item.GetWorkFilePath(), item.GetImagePath(), item.GetPictureFileIdentity()};
}

// The background as an EFF picture in target: an unchanged picture read from an EFF file is
// that file's bytes, as a photo is its file's (encoding it again would lose a little at every
// save); only a copy that holds exactly what the picture was read from is kept, else (the file
// changed or went since, the working copy changed) it is encoded from the working copy.
bool WriteBackground(const BackgroundSource& source, const std::string& target) {
  if (!source.pictureIdentity.empty() && fs::CopyFile(source.pictureFile, target, false) &&
      savejournal::FrameIdentity(target) == source.pictureIdentity)
    return true;
  return WriteBackgroundExport(source.workFile, target);
}

void ExportBackground(const CBackgroundImageFrameItem& item, ExportedPictureList* list) {
  const std::string t = NewExportFile();
  const BackgroundSource source = SourceOf(item);
  RequireExported(t, [&] { return WriteBackground(source, t); });
  Publish(t, list);
}

}  // namespace

BOOL CZUFEditorDoc::ExportDocumentPictures(ExportedPictureList* list) {
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    // Each picture is written from its own working copy into its own file: on the worker pool,
    // listed in item order once all are written.
    std::vector<std::string> targets;
    std::vector<IndependentWrite> writes;
    // Each write keeps its own failure, taken on the thread that wrote.
    std::vector<fs::WriteFailure> failures;
    const auto job = [&](const std::string& t, std::function<bool()> write, std::size_t bytes) {
      targets.push_back(t);
      failures.emplace_back();
      const std::size_t slot = failures.size() - 1;
      writes.push_back({[write = std::move(write), t, slot, &failures] {
                          errno = 0;
                          if (write()) return true;
                          failures[slot] = fs::FailureOf(t);
                          return false;
                        },
                        bytes});
    };
    const int n = layout->CountItems(-1, -1, nullptr);
    for (int i = 0; i < n; ++i) {
      CLayoutItem* item = layout->GetItemAt(i);
      auto* picture = dynamic_cast<CImageFrameItem*>(item);
      if (!picture || picture->GetImagePath().empty()) continue;
      const std::string source = picture->GetWorkFilePath();
      if (dynamic_cast<CInsertImageFrameItem*>(item)) {
        // The frame's working copy (a JPEG file) copied as it is.
        const std::string t = NewExportFile();
        job(t, [source, t] { return fs::CopyFile(source, t, false); }, 0);
      } else if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item)) {
        const std::string t = NewExportFile();
        job(t, [from = SourceOf(*background), t] { return WriteBackground(from, t); },
            BackgroundExportBytes(source));
      }
    }
    // The pictures written before the first that failed are listed, as one after another.
    const std::size_t written =
        RunIndependentWrites(writes, m_bPictureWorkers ? &WorkerPool::Shared() : nullptr);
    for (std::size_t i = 0; i < written; ++i) Publish(targets[i], list);
    if (written < targets.size() && failures[written].Failed()) FailExport(failures[written]);
    BoolCheck(written == targets.size(), 0, __FILE__, __LINE__);
    return TRUE;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (...) {
    return FALSE;
  }
}

BOOL CZUFEditorDoc::ExportSingleFramePictures(ExportedPictureList* list, BOOL forPrint) {
  try {
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    // A camera page's decoration goes out as one composite picture made by its writer.
    const BOOL camera = IsDSCFrame();
    const int n = layout->CountItems(-1, -1, nullptr);
    for (int i = 0; i < n; ++i) {
      CLayoutItem* item = layout->GetItemAt(i);
      if (!item || !item->IsVisible()) continue;
      if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
        // Without printing the script names a frame without its photo.
        if (!forPrint || frame->GetImagePath().empty()) continue;
        const std::string t = NewExportFile();
        RequireExported(
            t, [&] { return WritePrintCut(frame->GetWorkFilePath(), t, frame->GetUsedRange()); });
        Publish(t, list);
      } else if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item)) {
        if (!camera && !background->GetImagePath().empty()) ExportBackground(*background, list);
      } else if (auto* text = dynamic_cast<CStringItem*>(item)) {
        if (camera) continue;
        const std::string t = NewExportFile();
        RequireExported(t, [&] { return text->ExportImage(t) != FALSE; });
        Publish(t, list);
      }
    }
    return TRUE;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (...) {
    return FALSE;
  }
}
