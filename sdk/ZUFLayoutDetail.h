#pragma once
// The opened layout: its header record, its draw objects in script order, the numbering of its
// insert frames and the queries run on it. Coordinates are printer dots at 360 per inch.
//
// Insert frames are the pictures with a frame number other than 0. Their insert indexes count
// them from 0 in the order of their frame numbers, ties in script order (frame numbers 2, 2, 1
// give 1, 2, 0); a negative frame number gets none. Client values and client attributes live with
// the objects and are lost at the next open.
//
// Every operation answers 0 or an SDK code; 5000 for anything unexpected. Nothing is shown.
#include <memory>
#include <string>
#include <vector>

#include "package/PathBuffer.h"
#include "sdk/SdkText.h"
#include "sdk/ZUFAttributes.h"
#include "sdk/ZUFDrawObject.h"
#include "sdk/ZUFLayoutHeader.h"
#include "sdk/ZUFObjectInfo.h"

class ZUFParser;
class ZUFPictureObject;

// The "HdThumbnail" and "HdSound" values as written, quotes left out, not resolved.
struct ZUFRawFiles {
  static constexpr int kMaxBytes = 255;
  char thumbnail[sdktext::Capacity(kMaxBytes)] = {};
  char sound[sdktext::Capacity(kMaxBytes)] = {};
};

class ZUFLayoutDetail {
 public:
  // Targets of SetPictureAttributes.
  static constexpr int kEveryPicture = 0;
  static constexpr int kOneFrame = 1;
  static constexpr int kFramesOfNumber = 2;

  ZUFLayoutDetail();
  virtual ~ZUFLayoutDetail();
  ZUFLayoutDetail(const ZUFLayoutDetail&) = delete;
  ZUFLayoutDetail& operator=(const ZUFLayoutDetail&) = delete;

  // Opens the script file: the layout folder becomes the file's folder, the whole file is parsed,
  // the draw objects and the header are built. 6105 or 6002 for the file, 6001 for a draw line
  // or header it cannot accept or an unknown paper, 6000 for a revision other than 2. On any
  // failure the detail is left empty (no objects, empty header, no path).
  int LoadFile(const PathBuffer* path);
  // The same for a script held in memory (CP932, length bytes); relative names are resolved
  // against folder (null or empty leaves them relative). The detail then has no path.
  int LoadMemory(const PathBuffer* folder, int length, const void* block);
  // Empties the header, the objects, the key parser and the raw values.
  void Clear();

  const PathBuffer& GetPath() const { return m_path; }
  void GetHeader(ZUFLayoutHeader* header) const;
  const ZUFLayoutHeader& Header() const { return m_header; }
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  // The object at index, or null.
  const ZUFDrawObject* GetObject(int index) const;

  // The kind and the kind's record of object index; 6102 when there is none.
  int GetObjectInfo(int index, ZUFObjectInfo* info) const;
  // Rectangle, frame number and insert index of insert frame i; 6101 when there is none.
  int GetInsertFrame(int insertIndex, ZUFInsertFrame* frame) const;
  ZUFPictureObject* FindInsertFrame(int insertIndex);
  const ZUFPictureObject* FindInsertFrame(int insertIndex) const;
  // The picture at object index, null for another kind or no object.
  ZUFPictureObject* GetPictureObject(int index);
  const ZUFPictureObject* GetPictureObject(int index) const;
  // 6102 unless object index is an insert frame.
  int GetInsertIndex(int index, int* insertIndex) const;

  // The client value of insert frame i (6101 without it) or of the picture at object index
  // (6102 for another kind).
  int SetFrameValue(int insertIndex, int value);
  int SetObjectValue(int index, int value);
  int GetObjectValue(int index, int* value) const;

  // The script's and the client's attributes of insert frame i; 6101 without it.
  int GetScriptAttributes(int insertIndex, ZUFAttributes* attributes) const;
  int GetClientAttributes(int insertIndex, ZUFAttributes* attributes) const;
  // Sets client attributes: kEveryPicture on every picture (fixed ones too), kOneFrame on insert
  // frame i, kFramesOfNumber on every insert frame sharing insert frame i's frame number (6101
  // without insert frame i for these two); 6100 for another target. The caller checks the
  // attribute values.
  int SetPictureAttributes(int targetKind, int insertIndex, const ZUFAttributes* attributes);

  // The picture name of object index as written in the script, into a buffer of
  // ZUFPictureObject::kNameCapacity bytes; 6102 unless the object is a picture.
  int GetPictureFile(int index, char* name) const;
  void GetRawFiles(ZUFRawFiles* files) const;

  // A value of the layout's file: with a key name its index-th occurrence in the first section
  // of that name (-1 the first), quotes kept; without one the index-th draw line of that section.
  // Written into buffer of size bytes (never inside a character). 0 when found, 6100 when not, the
  // parse code when the file cannot be parsed (6105 for a layout opened from memory). The file is
  // parsed on first use and kept until the next open or Clear.
  int GetKeyValue(const char* section, const char* key, int index, char* buffer, int size);

 private:
  int Load(const ZUFParser& parser);
  int BuildObjects(const ZUFParser& parser);
  int BuildHeader(const ZUFParser& parser);
  int ReadHeaderKeys(const ZUFParser& parser);
  void CountObjects();
  void NumberInsertFrames();

  PathBuffer m_path;
  ZUFLayoutHeader m_header;
  std::vector<std::unique_ptr<ZUFDrawObject>> m_objects;
  std::unique_ptr<ZUFParser> m_keyParser;
  ZUFRawFiles m_rawFiles;
};
