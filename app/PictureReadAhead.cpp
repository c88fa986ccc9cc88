#include "app/PictureReadAhead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "ImageProcessing/ImageFile.h"
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "foundation/Folders.h"
#include "foundation/WorkerPool.h"
#include "layout/ImageFrameItem.h"

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <typename Script>
void AddScriptPictures(PictureReadAhead& ahead, Script& script, const CImageFrameItem& photo,
                       const CImageFrameItem& background) {
  const int count = script.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const auto* entry = script.GetEntry(static_cast<WORD>(i));
    if (!entry || entry->type != kEntryPicture) continue;
    const std::string file = FieldText(entry->picture.file);
    if (file.empty()) continue;
    ahead.Add(file, entry->picture.frameNumber != 0 ? photo : background);
  }
}

std::atomic<void (*)(const std::string&)> g_readHook{nullptr};

}  // namespace

// What the workers' tasks share with the read-ahead: outlives it while a task still runs.
struct PictureReadAhead::Shared {
  ImageCancel cancel;
  std::atomic<bool> stopped{false};
};

PictureReadAhead::PictureReadAhead(WorkerPool& pool)
    : m_pool(pool),
      m_shared(std::make_shared<Shared>()),
      // As many pictures being read as threads, up to a fixed few (each holds a band of rows
      // and its decoder), and one ready for the page.
      m_window(static_cast<std::size_t>(std::min(pool.Size(), kMostReadAtOnce)) + 1) {}

PictureReadAhead::~PictureReadAhead() { Stop(); }

void PictureReadAhead::SetReadHook(void (*hook)(const std::string& file)) { g_readHook = hook; }

void PictureReadAhead::Stop() {
  m_stopped = true;
  m_shared->stopped = true;
  m_shared->cancel.Request();
  for (Entry& entry : m_entries) {
    if (!entry.done.valid()) continue;
    try {
      entry.done.get();
    } catch (...) {
    }
  }
}

void PictureReadAhead::Add(const std::string& file, const CImageFrameItem& kind) {
  const WorkCopyWriter writer = kind.GetWorkCopyWriter();
  if (m_stopped || !writer || !FileExists(file)) return;
  Entry entry;
  entry.file = file;
  entry.limits = kind.GetPictureLimits();
  entry.writer = writer;
  entry.fromFile = kind.GetWorkCopyFromFile();
  entry.byRows = kind.GetWorkCopyRows();
  m_entries.push_back(std::move(entry));
  HandOut();
}

void PictureReadAhead::HandOut() {
  while (!m_stopped && m_next < m_entries.size() && m_waiting < m_window) {
    Entry& entry = m_entries[m_next++];
    if (entry.taken) continue;
    if (HandOutEntry(entry)) {
      entry.handedOut = true;
      ++m_waiting;
    }
  }
}

bool PictureReadAhead::HandOutEntry(Entry& entry) {
  // The working copy's file is made here, on the page's thread (the work folder's checks are
  // not for two threads), and belongs to the prepared picture from that moment: whatever
  // fails later deletes it with the picture.
  auto prepared = std::make_unique<PreparedPicture>();
  if (!prepared->MakeWorkFile()) return false;
  try {
    entry.done = m_pool.Submit(
        [shared = m_shared, prepared = std::move(prepared), file = entry.file,
         limits = entry.limits, writer = entry.writer, fromFile = entry.fromFile,
         byRows = entry.byRows,
         budget = &m_pool.WholePictureBudget()]() mutable -> std::unique_ptr<PreparedPicture> {
          // A local of the task: a picture not handed back is deleted, with its working copy,
          // before the future says the task has ended.
          std::unique_ptr<PreparedPicture> picture = std::move(prepared);
          // Handed out before the page stopped, begun after: nothing to read.
          if (shared->stopped) return nullptr;
          if (auto hook = g_readHook.load()) hook(file);
          const ImageCancelScope cancel(&shared->cancel);
          picture->ReadWithWorkCopy(file, limits, writer, fromFile, budget, byRows);
          return picture;
        });
  } catch (...) {
    return false;
  }
  return true;
}

void PictureReadAhead::AddPictures(CZUFScript& script, const CImageFrameItem& photo,
                                   const CImageFrameItem& background) {
  AddScriptPictures(*this, script, photo, background);
}

void PictureReadAhead::AddPictures(CUDLScript& script, const CImageFrameItem& photo,
                                   const CImageFrameItem& background) {
  AddScriptPictures(*this, script, photo, background);
}

std::unique_ptr<PreparedPicture> PictureReadAhead::Take(const std::string& file,
                                                        const CImageFrameItem& item) {
  if (m_stopped) return nullptr;
  const PictureLimits limits = item.GetPictureLimits();
  const WorkCopyWriter writer = item.GetWorkCopyWriter();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    if (entry.taken || entry.file != file || entry.writer != writer ||
        !SamePictureLimits(entry.limits, limits))
      continue;
    // The page takes its pictures in order: those it went past are not waited for, and they
    // leave the window (Stop deletes what they made).
    for (std::size_t j = 0; j <= i; ++j) {
      if (m_entries[j].taken) continue;
      m_entries[j].taken = true;
      if (m_entries[j].handedOut) --m_waiting;
    }
    std::unique_ptr<PreparedPicture> prepared;
    if (entry.handedOut) {
      try {
        prepared = entry.done.get();
      } catch (...) {
      }
    }
    HandOut();
    return prepared;
  }
  return nullptr;
}
