#include "app/PictureReadAhead.h"

#include <cstring>
#include <utility>

#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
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

}  // namespace

PictureReadAhead::PictureReadAhead(WorkerPool& pool) : m_pool(pool) {}

PictureReadAhead::~PictureReadAhead() {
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
  if (!writer || !FileExists(file)) return;
  // The working copy's file is made here: the work folder's checks are not for two threads.
  std::string workFile;
  if (!CreateTempImageFile(&workFile, TRUE)) return;
  Entry entry;
  entry.file = file;
  entry.limits = kind.GetPictureLimits();
  entry.writer = writer;
  try {
    entry.done = m_pool.Submit([file, limits = entry.limits, writer, workFile] {
      auto prepared = std::make_unique<PreparedPicture>();
      prepared->ReadWithWorkCopy(file, limits, writer, workFile);
      return prepared;
    });
  } catch (...) {
    DeleteFileForce(workFile);
    return;
  }
  m_entries.push_back(std::move(entry));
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
  const PictureLimits limits = item.GetPictureLimits();
  const WorkCopyWriter writer = item.GetWorkCopyWriter();
  for (Entry& entry : m_entries) {
    if (!entry.done.valid() || entry.file != file || entry.writer != writer ||
        !SamePictureLimits(entry.limits, limits))
      continue;
    try {
      return entry.done.get();
    } catch (...) {
      return nullptr;
    }
  }
  return nullptr;
}
