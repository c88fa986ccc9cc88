#pragma once
// A picture file read for a picture item, away from the item: the item's size and aspect checks,
// the preview and, when asked for, the working copy. Making one touches no item and no shared
// state, so it may run on a worker thread; CImageFrameItem::TakePreparedPicture puts it into an
// item on the page's thread, with the same result as LoadImageFile.
#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "platform/FsWriteFailure.h"
#include "platform/Types.h"

// The size and aspect limits a picture item puts on its pictures (-1: none).
struct PictureLimits {
  SIZE minSize{-1, -1};
  SIZE maxSize{-1, -1};
  double maxAspect = -1.0;
};

bool SamePictureLimits(const PictureLimits& a, const PictureLimits& b);

// Writes the working copy of a picture just read (32-bit bottom-up pixels, the fourth byte the
// transparency) into target, an existing file; FALSE when any step fails.
using WorkCopyWriter = BOOL (*)(const std::string& source, const BYTE* pixels, int width,
                                int height, const std::string& target);
// True when the working copy of source is the file itself, which the writer copies without
// looking at the pixels (it is then given none).
using WorkCopyFromFile = bool (*)(const std::string& source);

// The working copy WorkCopyWriter makes of a whole picture, written from its rows as a reader
// decodes them instead: Begin with the picture's size, Put for every run of rows (32-bit, the
// fourth byte the transparency; rows top..top + count - 1, the runs top first, each bottom-up
// one row after another), then Finish; each FALSE when a step failed (errno then says why).
class WorkCopyRows {
 public:
  virtual ~WorkCopyRows() = default;
  virtual BOOL Begin(int width, int height) = 0;
  virtual BOOL Put(int top, int count, const BYTE* rows) = 0;
  virtual BOOL Finish() = 0;
};
// The row writer of source's working copy into target, an existing file.
using WorkCopyRowsMaker = std::unique_ptr<WorkCopyRows> (*)(const std::string& source,
                                                            const std::string& target);

class ByteBudget;

class PreparedPicture {
 public:
  PreparedPicture() = default;
  // Frees the pixels and deletes a working copy nobody took.
  ~PreparedPicture();
  PreparedPicture(const PreparedPicture&) = delete;
  PreparedPicture& operator=(const PreparedPicture&) = delete;

  // Reads path under limits and builds the preview: LoadImageFile's steps before the working
  // copy, in its order. The pixels stay for the working copy.
  void Read(const std::string& path, const PictureLimits& limits);
  // The preview a screen of ratio 1 is given of a picture file, whatever its name (the reader
  // is chosen by the file's content: working copies are named .tmp), with no size checks and no
  // working copy; nothing else stays. What a save writes is drawn from these, so that the frame
  // files never depend on the screens the page is shown on.
  void ReadPreviewAtRatioOne(const std::string& path);
  // Makes the empty file of the working copy in the temporary image folder, owned by this object
  // from that moment (deleted unless taken); FALSE when none could be made (WorkCopyFailure then
  // says why).
  BOOL MakeWorkFile();
  // Read, then the working copy through writer into the file MakeWorkFile made (deleted on
  // failure, which gives kLoadNoWorkCopy and keeps the failure); no pixels stay. When the file
  // can be read by rows and either fromFile says the working copy is the file itself or byRows
  // writes it from the rows, the preview (and that working copy) is built from the rows as they
  // are decoded and the whole picture is never in memory. Otherwise it is read whole, after
  // taking its bytes from wholePictures (when given), which bounds how many whole pictures
  // exist at once.
  void ReadWithWorkCopy(const std::string& path, const PictureLimits& limits,
                        WorkCopyWriter writer, WorkCopyFromFile fromFile,
                        ByteBudget* wholePictures, WorkCopyRowsMaker byRows = nullptr);

  const std::string& Path() const { return m_path; }
  const PictureLimits& Limits() const { return m_limits; }
  WorkCopyWriter Writer() const { return m_writer; }
  // A CImageFrameItem::LoadResult.
  int Result() const { return m_result; }
  const BYTE* Pixels() const { return m_pixels; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  CImage& Preview() { return m_preview; }
  double Scale() const { return m_scale; }
  // The preview a screen of ratio 1 is given, made from the same read as Preview when that is
  // made for another screen and differs from it (the picture is larger than a ratio-1 preview);
  // empty when Preview is that one. Its scale as Scale's.
  CImage& RatioOnePreview() { return m_ratioOne; }
  double RatioOneScale() const { return m_ratioOneScale; }
  bool HasWorkFile() const { return !m_workFile.empty(); }
  const std::string& WorkFile() const { return m_workFile; }
  // The working copy made ahead, given up by this object.
  std::string TakeWorkFile();
  // What failed in the temporary folder for kLoadNoWorkCopy, or for MakeWorkFile.
  const fs::WriteFailure& WorkCopyFailure() const { return m_workCopyFailure; }
  // For an EFF picture read whole and well (Read, ReadWithWorkCopy): what the file held (its
  // size and a check of its bytes), the same before and after the read, so the pixels are that
  // file's; empty for any other picture, a failed read or a file that changed meanwhile.
  const std::string& FileIdentity() const { return m_fileIdentity; }

 private:
  void FreePixels();
  // Read without FileIdentity's checks.
  void ReadPicture(const std::string& path, const PictureLimits& limits);
  // The working-copy read of ReadWithWorkCopy, without FileIdentity's checks.
  void ReadPictureWithWorkCopy(const std::string& path, const PictureLimits& limits,
                               WorkCopyWriter writer, WorkCopyFromFile fromFile,
                               ByteBudget* wholePictures, WorkCopyRowsMaker byRows);
  // Runs read, then keeps path's identity in m_fileIdentity when path is an EFF picture that
  // read well and held the same bytes before and after.
  template <typename ReadStep>
  void ReadKeepingIdentity(const std::string& path, ReadStep&& read);
  // Read's work for a preview of side pixels at most; byContent: the reader is chosen by the
  // file's first bytes, not by its name.
  void ReadWhole(const std::string& path, const PictureLimits& limits, int side, bool byContent);
  // Read by rows into a preview of side pixels at most (byContent as for ReadWhole), the
  // working copy too when byRows is given; false, with nothing changed, when the file is only
  // read whole.
  bool ReadByRows(const std::string& path, const PictureLimits& limits, int side, bool byContent,
                  WorkCopyRowsMaker byRows);

  std::string m_path;
  PictureLimits m_limits;
  WorkCopyWriter m_writer = nullptr;
  int m_result = 5;
  BYTE* m_pixels = nullptr;
  int m_width = 0;
  int m_height = 0;
  CImage m_preview;
  double m_scale = 1.0;
  CImage m_ratioOne;
  double m_ratioOneScale = 1.0;
  std::string m_workFile;
  fs::WriteFailure m_workCopyFailure;
  std::string m_fileIdentity;
};
