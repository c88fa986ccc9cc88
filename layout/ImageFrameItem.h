#pragma once
// The base of the two picture items. It holds the applied picture by its path, a private working
// copy of it in the temporary image folder (deleted with the item), a preview of at most
// 800 x 800 pixels with its scale and the preview in its three other quarter turns (made when
// first needed), beside it the preview a screen of ratio 1 is given when the preview was made
// for another screen and differs from that one (what a save's thumbnail is drawn from), the used part of the picture, a quarter-turn rotation (4 = chosen at each
// drawing from the shapes) and a placement: 0 the picture covers the rectangle, 1 the whole used
// part fits inside it. Subclasses set the size and aspect limits and make the working copy.
#include <cstdint>
#include <string>

#include "ImageProcessing/Image.h"
#include "layout/LayoutItem.h"
#include "layout/PreparedPicture.h"
#include "platform/FsWriteFailure.h"

class CImageFrameItem : public CLayoutItem {
  DECLARE_DYNAMIC(CImageFrameItem)

 public:
  // Results of LoadImageFile.
  enum LoadResult : int {
    kLoadOk = 0,
    kLoadTooLarge = 1,
    kLoadTooSmall = 2,
    kLoadBadAspect = 3,
    kLoadNotAvailable = 4,
    kLoadFailed = 5,
    // The picture read, but its working copy could not be made: the temporary folder's
    // failure, not the file's (see foundation/TempTrouble); GetWorkCopyFailure says what failed.
    kLoadNoWorkCopy = 6,
    // The file is there but cannot be opened for reading (no permission, above all).
    kLoadUnreadable = 7,
    // The picture could not get the memory to be read.
    kLoadNoMemory = 8,
  };
  // The preview's largest side for a screen of device pixel ratio 1.
  static constexpr int kPreviewSize = 800;
  // The ceiling of the preview's largest side at any ratio: a preview holds at most
  // 1600 x 1600 pixels (10 MB with its mask), so twenty photos stay within a few hundred MB on
  // any screen, and a screen above 200 % shows them from pixels of 200 %.
  static constexpr int kMaxPreviewSide = 2 * kPreviewSize;
  // Previews are made for the screens the page is shown on: kPreviewSize times the largest
  // device pixel ratio among them (1 until the shell says; read from the picture workers too),
  // so that photos are as sharp on a high-density screen as on a plain one, up to
  // kMaxPreviewSide.
  static void SetPreviewDevicePixelRatio(double ratio);
  static int PreviewSide();

  CImageFrameItem() = default;
  // Deletes the working copy.
  ~CImageFrameItem() override;

  // The used range in full-size picture pixels, not turned; empty = the whole picture.
  virtual RECT GetUsedRange() const { return m_usedRange; }
  // Stored normalised; a null pointer changes nothing.
  virtual void SetUsedRange(const RECT* range);
  virtual int GetRotation() const { return m_rotation; }
  virtual void SetRotation(int rotation) { m_rotation = rotation; }
  virtual int GetPlacement() const { return m_placement; }
  virtual void SetPlacement(int placement) { m_placement = placement; }
  virtual int GetPictureCode() const { return m_pictureCode; }
  // Every picture item carries code 4 whatever is asked.
  virtual void SetPictureCode(int code);
  virtual std::string GetImagePath() const { return m_imagePath; }
  // A frame that takes a picture no longer stands for one it could not read.
  virtual void SetImagePath(const std::string& path) {
    m_imagePath = path;
    if (!path.empty()) m_unreadPicture.clear();
  }
  // The picture an open named for this item but could not read (no permission at the time):
  // the item stays empty, yet the picture is still the user's, so a save must not leave it out
  // unnoticed. Empty when there is none; cleared when the item takes a picture.
  const std::string& GetUnreadPicture() const { return m_unreadPicture; }
  void SetUnreadPicture(const std::string& path) { m_unreadPicture = path; }
  virtual std::string GetWorkFilePath() const { return m_workFilePath; }
  virtual void SetWorkFilePath(const std::string& path) { m_workFilePath = path; }
  // What the picture file the working copy was decoded from held (savejournal::FrameIdentity)
  // while the working copy is that decoding, unchanged: a save may then write a file holding
  // exactly that again in place of encoding the working copy anew, which loses a little at
  // every save. Empty when the picture is no such file (only EFF pictures are), or once anything
  // rewrote the working copy. A copy of the item keeps it (its working copy is a byte copy).
  const std::string& GetPictureFileIdentity() const { return m_pictureFileIdentity; }
  // Every road that rewrites the working copy in place (a new transparency) calls this, so that
  // no save writes the picture's old bytes for it.
  void NoteWorkCopyChanged() { m_pictureFileIdentity.clear(); }
  virtual CImage* GetImage() { return &m_image; }
  virtual CImage* GetImage90() { return &m_image90; }
  virtual CImage* GetImage180() { return &m_image180; }
  virtual CImage* GetImage270() { return &m_image270; }
  SIZE GetImageSize() const { return m_imageSize; }
  double GetPreviewScale() const { return m_previewScale; }
  // The preview a screen of ratio 1 is given, kept beside the preview when that was made for
  // another screen and is not the same; empty when the preview is that one (and for a sample
  // picture). Made from the same read as the preview, so that what a save draws never depends
  // on the screen and never reads the picture again.
  CImage* GetRatioOnePreview() { return &m_ratioOne; }
  double GetRatioOneScale() const { return m_ratioOneScale; }
  // The create or write that failed for the last kLoadNoWorkCopy of this item (LoadImageFile,
  // TakePreparedPicture): kept here, with the item, for the road that tells the user.
  const fs::WriteFailure& GetWorkCopyFailure() const { return m_workCopyFailure; }

  // Loads a picture file under the item's limits: a LoadResult. An empty path clears the
  // picture (path, used range and previews; the working copy stays). On any failure the item is
  // as it was: preview, size, scale, paths and working copy. On success the new working copy
  // replaces (and deletes) the old one.
  virtual int LoadImageFile(const std::string& path);
  // The limits LoadImageFile checks a picture against.
  PictureLimits GetPictureLimits() const { return PictureLimits{m_minSize, m_maxSize, m_maxAspect}; }
  // The writer of this kind's working copy for pictures prepared ahead; null: none is made
  // ahead and CreateWorkFile makes it when the picture is taken.
  virtual WorkCopyWriter GetWorkCopyWriter() const { return nullptr; }
  // Which sources the writer copies as they are (their pixels are then never held whole);
  // null: it needs the pixels of every source.
  virtual WorkCopyFromFile GetWorkCopyFromFile() const { return nullptr; }
  // The writer's working copy made from a picture's rows as they are decoded (the picture is
  // then never held whole); null: it needs the whole picture.
  virtual WorkCopyRowsMaker GetWorkCopyRows() const { return nullptr; }
  // LoadImageFile's result and item state for a picture read by PreparedPicture under this
  // item's limits: its working copy when one was made ahead (the prepared picture gives it up),
  // else one through CreateWorkFile. On failure the item is as it was.
  int TakePreparedPicture(PreparedPicture& prepared);
  // Builds the preview turned by quarters (1..3) quarter turns clockwise, with its mask; with
  // maskOnly only the mask of an existing turned preview. FALSE when a step failed; TRUE (doing
  // nothing) for any other count.
  virtual BOOL PrepareRotatedImage(int quarters, BOOL maskOnly);
  // Rotation 0..3 one quarter on (forward) or back; 4 and other values stay.
  virtual void Rotate90(BOOL forward);
  // Makes the working copy of a picture just read (32-bit bottom-up pixels whose fourth byte is
  // the transparency) and stores its path; on failure the path is left empty, no file stays and
  // the failure is kept (GetWorkCopyFailure).
  virtual BOOL CreateWorkFile(const std::string& source, const BYTE* pixels, int width,
                              int height) = 0;

  // The effective rotation 0..3 of a drawing (4 resolved from the shapes); -1 for none.
  int EffectiveRotation() const;

  // The used part, turned and placed, stretched from the preview into the scaled rectangle.
  BOOL Draw(CImage* target, float scale, const POINT* origin, BOOL force) override;
  // Draw with preview, another preview of the item's picture at previewScale (picture pixels to
  // preview pixels), in place of the item's own; those are as they were afterwards. preview
  // gets its pixels back.
  BOOL DrawFromPreview(CImage* target, float scale, const POINT* origin, BOOL force,
                       CImage* preview, double previewScale);
  // Draw as on a screen of ratio 1: from the ratio-1 preview kept beside the preview, else from
  // the preview, which is that one.
  BOOL DrawAtRatioOne(CImage* target, float scale, const POINT* origin, BOOL force);

  // CLayoutItem's record; used range, rotation, placement, picture code; the image path line;
  // with a picture: the line of a copy of the working copy in the clip folder, the line of the
  // preview saved there, full width and height, the preview scale (IEEE double). Storing fails,
  // writing nothing, when a copy cannot be made. Loading accepts only files directly in the clip
  // folder and changes nothing unless the whole record and both files read. A file the
  // temporary folder could not take (the clip copies, the new working copy) throws its
  // fs::WriteFailure, for the copy's or paste's boundary to tell.
  BOOL Serialize(CArchive& archive) override;

  // CLayoutItem's part, used range, rotation, placement, image path, a new working copy of the
  // other's (replacing this item's own), the four previews, size and scale (not the limits).
  // Null, with this item unchanged, when the other's working copy cannot be copied.
  CImageFrameItem* CopyFrom(const CImageFrameItem& other);

 protected:
  // The preview of a quarter count 0..3.
  CImage* PreviewOf(int quarters);
  void ReleaseTurnedPreviews();
  // Deletes the working-copy file (when there is one) and empties its path.
  void DeleteWorkFile();
  // Copies source into a new temporary file of the image folder (clip folder with toClip) with
  // its read-only state cleared; FALSE with no file left behind when any step fails, what failed
  // in failure when given.
  static BOOL CopyToNewTempFile(const std::string& source, BOOL toClip, std::string* out,
                                fs::WriteFailure* failure = nullptr);
  // Put in place when a record without picture is read (the photo frame's sample pictures).
  virtual void ResetToDefaultPicture() {}
  // A preview with a mask is blended through it (background pictures); else copied opaque.
  virtual BOOL BlendsThroughMask() const { return FALSE; }

  // The record of a picture item as read from an archive, applied only once every part read.
  // A working copy made while reading is deleted with the record unless it was applied.
  struct PictureFields {
    PictureFields() = default;
    PictureFields(const PictureFields&) = delete;
    PictureFields& operator=(const PictureFields&) = delete;
    ~PictureFields();
    LayoutItemFields layout;
    RECT usedRange{0, 0, 0, 0};
    std::int32_t rotation = 0;
    std::int32_t placement = 1;
    std::int32_t pictureCode = 4;
    std::string imagePath;
    std::string workFile;
    CImage preview;
    SIZE imageSize{0, 0};
    double previewScale = 1.0;
    // The ratio-1 preview, when preview is not that one.
    CImage ratioOne;
    double ratioOneScale = 1.0;
  };
  // The base record; FALSE with nothing written when a text fails, a copy's fs::WriteFailure
  // thrown when a copy fails (nothing written either).
  BOOL WritePictureFields(CArchive& archive);
  // Reads the base record and makes the new working copy; FALSE with nothing kept on failure,
  // the working copy's fs::WriteFailure thrown when that is what failed.
  static BOOL ReadPictureFields(CArchive& archive, PictureFields* fields);
  // Takes the record's working copy and preview, deleting the old working copy.
  void ApplyPictureFields(PictureFields& fields);

  RECT m_usedRange{0, 0, 0, 0};
  int m_rotation = 0;
  int m_placement = 1;
  int m_pictureCode = 4;
  std::string m_imagePath;
  std::string m_unreadPicture;
  std::string m_workFilePath;
  std::string m_pictureFileIdentity;
  CImage m_image;
  CImage m_image90;
  CImage m_image180;
  CImage m_image270;
  SIZE m_imageSize{0, 0};
  double m_previewScale = 1.0;
  CImage m_ratioOne;
  double m_ratioOneScale = 1.0;
  SIZE m_minSize{-1, -1};
  SIZE m_maxSize{-1, -1};
  double m_maxAspect = -1.0;
  fs::WriteFailure m_workCopyFailure;
};
