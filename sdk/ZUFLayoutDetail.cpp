/*
 * Loads a layout script into draw objects and a header, then answers queries by object index
 * (script order) or by insert index (frame number order). LoadFile and LoadMemory parse with a
 * local parser, and Load builds the objects, then the header that counts them, then the insert
 * indexes. The client's values and attributes live in the picture objects, so a new load discards
 * them. GetKeyValue works apart from this, on a second parser that it fills from m_path at first
 * use and that lasts until Clear.
 */
#include "sdk/ZUFLayoutDetail.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "package/PathUtil.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "sdk/LayoutFolder.h"
#include "sdk/SdkPaperTable.h"
#include "sdk/ZUFLineObject.h"
#include "sdk/ZUFParser.h"
#include "sdk/ZUFPictureObject.h"
#include "sdk/ZUFStringObject.h"

namespace {

constexpr char kHeader[] = "HEADER";
constexpr char kPage[] = "PAGE";
constexpr int kMaxDrawLineBytes = 512;
constexpr double kLayoutResolution = 360.0;

// Runs body, turning a thrown code into the result and anything else into 5000.
template <typename Body>
int Guarded(Body&& body) {
  try {
    return body();
  } catch (int code) {
    return code;
  } catch (...) {
    return SDKERR_GENERAL;
  }
}

// The result of GetValue is dropped, so a missing key is no error here. Keys that must be present
// are tested in ReadHeaderKeys itself.
std::string HeaderText(const ZUFParser& parser, const char* key, int maxBytes, bool strip) {
  std::string v;
  parser.GetValue(kHeader, key, &v, maxBytes, -1, strip);
  return v;
}

// "Possible" gives 1; any other text or a missing key 0.
BYTE PossibleFlag(const ZUFParser& parser, const char* key) {
  std::string v;
  return parser.GetValue(kHeader, key, &v, ZUFLayoutHeader::kMaxTextBytes, -1, false) && v == "Possible" ? 1 : 0;
}

// Works with the current layout folder, so SetLayoutFolder has to run before Load. The output is
// cleared again on failure, so no partly written path remains.
void ResolveInto(const std::string& name, PathBuffer* out) {
  out->Clear();
  if (!name.empty() && ResolvePath(name.c_str(), GetLayoutFolder().path, out) != SDKERR_OK) out->Clear();
}

}  // namespace

ZUFLayoutDetail::ZUFLayoutDetail() = default;
ZUFLayoutDetail::~ZUFLayoutDetail() = default;

int ZUFLayoutDetail::LoadFile(const PathBuffer* path) {
  const int code = Guarded([&] {
    // The returns of a lambda without a declared result type must agree, so the constant is cast
    // to the int that the other returns have.
    if (!path) return static_cast<int>(SDKERR_INVALID_ARGUMENT);
    m_path = *path;
    // A copy, because GetFolderOfPath works in place and m_path must keep the full file name for
    // GetKeyValue.
    PathBuffer folder = *path;
    const int folderCode = GetFolderOfPath(folder.path);
    if (folderCode != SDKERR_OK) return folderCode;
    SetLayoutFolder(folder);
    Clear();
    ZUFParser parser(m_path.path);
    const int parsed = parser.ParseFile(nullptr);
    if (parsed != SDKERR_OK) return parsed;
    return Load(parser);
  });
  // Also covers the returns taken before the Clear above, so an earlier layout never survives a
  // failed load. Clear leaves m_path alone, hence the separate call; otherwise GetKeyValue would
  // go on reading the file that failed.
  if (code != SDKERR_OK) {
    Clear();
    m_path.Clear();
  }
  return code;
}

int ZUFLayoutDetail::LoadMemory(const PathBuffer* folder, int length, const void* block) {
  const int code = Guarded([&] {
    // The path of an earlier file goes first, so that GetKeyValue cannot answer from that file for
    // a script that came from memory.
    m_path.Clear();
    SetLayoutFolder(folder ? *folder : PathBuffer());
    Clear();
    // A negative length must be refused before the cast below, which would turn -1 into the
    // largest size_t. A null block is accepted with length 0 only.
    if (length < 0 || (!block && length > 0)) return static_cast<int>(SDKERR_INVALID_ARGUMENT);
    ZUFParser parser;
    const int parsed = parser.ParseMemory(block, static_cast<std::size_t>(length), nullptr);
    if (parsed != SDKERR_OK) return parsed;
    return Load(parser);
  });
  if (code != SDKERR_OK) Clear();
  return code;
}

// The first failing step ends the load and may leave objects or header fields half filled; both
// callers clear them when the code is not 0.
int ZUFLayoutDetail::Load(const ZUFParser& parser) {
  int code = BuildObjects(parser);
  if (code == SDKERR_OK) code = BuildHeader(parser);
  if (code == SDKERR_OK) NumberInsertFrames();
  return code;
}

// The key parser goes too, as it holds the previous file's text. m_path is kept because LoadFile
// sets it before calling this.
void ZUFLayoutDetail::Clear() {
  m_header = ZUFLayoutHeader();
  m_objects.clear();
  m_keyParser.reset();
  m_rawFiles = ZUFRawFiles();
}

int ZUFLayoutDetail::BuildObjects(const ZUFParser& parser) {
  const ZUF_Section* page = parser.FindSection(kPage);
  // A script without a page section is valid and gives a layout with no objects.
  if (!page) return SDKERR_OK;
  // Walks the section once; the n-th draw line of GetFunctionLine in order.
  for (int i = 0; i < page->GetKeyCount(); ++i) {
    const ZUF_Key* key = page->GetKey(i);
    if (key->GetForm() != ZUF_Key::kFormFunction) continue;
    std::unique_ptr<ZUFDrawObject> object;
    switch (key->GetDrawKind()) {
      case ZUF_Key::kDrawPicture: object = std::make_unique<ZUFPictureObject>(); break;
      case ZUF_Key::kDrawStrings: object = std::make_unique<ZUFStringObject>(); break;
      case ZUF_Key::kDrawLine: object = std::make_unique<ZUFLineObject>(); break;
      // This continue belongs to the loop: a draw line of another kind makes no object and takes
      // no object index.
      default: continue;
    }
    // The limit counts CP932 bytes but the size passed to Parse counts UTF-8 bytes, so it can
    // exceed 512: 256 two-byte characters of three UTF-8 bytes each make 768.
    const std::string line = key->GetFunctionText(kMaxDrawLineBytes);
    const int code = object->Parse(line.data(), static_cast<int>(line.size()));
    // One line that cannot be parsed fails the whole load.
    if (code != SDKERR_OK) return code;
    m_objects.push_back(std::move(object));
  }
  return SDKERR_OK;
}

int ZUFLayoutDetail::BuildHeader(const ZUFParser& parser) {
  const int code = ReadHeaderKeys(parser);
  if (code != SDKERR_OK) return code;
  CountObjects();
  return SDKERR_OK;
}

// Revision, direction, margins and a known paper size are required and end the load when they
// fail; the other keys are optional.
int ZUFLayoutDetail::ReadHeaderKeys(const ZUFParser& parser) {
  ZUFLayoutHeader& h = m_header;
  int code = parser.GetRevisionMajor(&h.revisionMajor);
  if (code == SDKERR_OK) code = parser.GetRevisionMinor(&h.revisionMinor);
  if (code != SDKERR_OK) return code;
  // Tested before the other keys are read. The minor number does not matter: 2.0 and 2.5 pass, 1.9
  // and 3.0 are refused.
  if (h.revisionMajor != 2) return SDKERR_REVISION;

  if ((code = parser.GetDirection(&h.direction)) != SDKERR_OK) return code;
  if ((code = parser.GetMargins(h.margins)) != SDKERR_OK) return code;
  std::string paper;
  if (!parser.GetValue(kHeader, "HdPhysicalPaperSize", &paper, ZUFLayoutHeader::kMaxPaperNameBytes, -1, false)) {
    return SDKERR_SYNTAX;
  }
  sdktext::CopyTo(paper, ZUFLayoutHeader::kMaxPaperNameBytes, h.paperName);

  constexpr int kText = ZUFLayoutHeader::kMaxTextBytes;
  sdktext::CopyTo(HeaderText(parser, "HdAuthor", kText, true), kText, h.author);
  sdktext::CopyTo(HeaderText(parser, "HdCopyright", kText, true), kText, h.copyright);
  h.copyFlag = PossibleFlag(parser, "HdCopyFlag");
  h.changeFlag = PossibleFlag(parser, "HdChangeFlag");
  sdktext::CopyTo(HeaderText(parser, "HdKeyWord", kText, false), kText, h.keyword);
  sdktext::CopyTo(HeaderText(parser, "HdTitle", kText, true), kText, h.title);
  sdktext::CopyTo(HeaderText(parser, "HdComment", kText, true), kText, h.comment);

  const std::string thumbnail = HeaderText(parser, "HdThumbnail", ZUFRawFiles::kMaxBytes, true);
  const std::string sound = HeaderText(parser, "HdSound", ZUFRawFiles::kMaxBytes, true);
  // The names are kept twice: as written in m_rawFiles, and as resolved paths in the header, where
  // a name that cannot be resolved becomes an empty path without failing the load.
  sdktext::CopyTo(thumbnail, ZUFRawFiles::kMaxBytes, m_rawFiles.thumbnail);
  sdktext::CopyTo(sound, ZUFRawFiles::kMaxBytes, m_rawFiles.sound);
  ResolveInto(thumbnail, &h.thumbnail);
  ResolveInto(sound, &h.sound);

  std::string number;
  // When the key is missing, the field keeps the default that Clear gave it.
  if (parser.GetValue(kHeader, "HdCapacity", &number, kText, -1, false)) h.capacity = sdktext::DecimalValue(number);
  if (parser.GetValue(kHeader, "HdRollPaperLength", &number, kText, -1, false)) {
    h.rollPaperLength = sdktext::DecimalValue(number);
  }

  h.resolution = kLayoutResolution;
  // Looks up the name as stored in the header, so paperName must be filled before this; a name
  // without a known size counts as a syntax error.
  if (!GetPaperSize(h.paperName, &h.paperHeight, &h.paperWidth)) return SDKERR_SYNTAX;
  constexpr int kApp = ZUFLayoutHeader::kMaxApplicationBytes;
  sdktext::CopyTo(HeaderText(parser, "HdApplication", kApp, true), kApp, h.application);
  return SDKERR_OK;
}

// Adds to the counters instead of setting them, so it relies on the fresh header from Clear and
// must run once per load. Insert frames numbered 1, 2, 2 give insertFrameCount 3, frameNumberCount
// 2 and sharedFrameNumber 1.
void ZUFLayoutDetail::CountObjects() {
  ZUFLayoutHeader& h = m_header;
  h.objectCount = GetObjectCount();
  std::set<int> numbers;
  for (const auto& object : m_objects) {
    switch (object->GetKind()) {
      case ZUFDrawObject::kPicture: {
        const auto* p = static_cast<const ZUFPictureObject*>(object.get());
        if (p->IsFixed()) {
          ++h.fixedPictureCount;
        } else {
          ++h.insertFrameCount;
          // The insert reports false for a number already in the set, which means two frames share
          // it.
          if (!numbers.insert(p->GetFrameNumber()).second) h.sharedFrameNumber = 1;
        }
        if (p->IsFrameImage()) h.hasFrameImage = 1;
        if (p->HasAutoHeight()) h.hasAutoHeight = 1;
        break;
      }
      case ZUFDrawObject::kLine: ++h.lineCount; break;
      case ZUFDrawObject::kString: ++h.stringCount; break;
      default: break;
    }
  }
  h.frameNumberCount = static_cast<int>(numbers.size());
}

// Pictures with frame numbers 2, 0, 1, 2 in script order get the insert indexes 1, -1, 0, 2. A
// plain sort could swap the two frames of number 2.
void ZUFLayoutDetail::NumberInsertFrames() {
  // Frame numbers 1, 2, ... in turn, each in script order: a stable sort by frame number.
  std::vector<ZUFPictureObject*> frames;
  for (const auto& object : m_objects) {
    if (object->GetKind() != ZUFDrawObject::kPicture) continue;
    auto* p = static_cast<ZUFPictureObject*>(object.get());
    p->SetInsertIndex(-1);
    if (p->GetFrameNumber() > 0) frames.push_back(p);
  }
  std::stable_sort(frames.begin(), frames.end(), [](const ZUFPictureObject* a, const ZUFPictureObject* b) {
    return a->GetFrameNumber() < b->GetFrameNumber();
  });
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i]->SetInsertIndex(static_cast<int>(i));
}

void ZUFLayoutDetail::GetHeader(ZUFLayoutHeader* header) const {
  if (header) *header = m_header;
}

const ZUFDrawObject* ZUFLayoutDetail::GetObject(int index) const {
  if (index < 0 || index >= GetObjectCount()) return nullptr;
  return m_objects[static_cast<std::size_t>(index)].get();
}

// A bad index is reported before a null info. The record is reset first, so only the part that
// matches kind is filled and the others hold their defaults.
int ZUFLayoutDetail::GetObjectInfo(int index, ZUFObjectInfo* info) const {
  const ZUFDrawObject* object = GetObject(index);
  if (!object) return SDKERR_OBJECT_INDEX;
  if (!info) return SDKERR_INVALID_ARGUMENT;
  *info = ZUFObjectInfo();
  info->kind = object->GetKind();
  switch (info->kind) {
    case ZUFDrawObject::kPicture: info->picture = static_cast<const ZUFPictureObject*>(object)->GetInfo(); break;
    case ZUFDrawObject::kLine: info->line = static_cast<const ZUFLineObject*>(object)->GetInfo(); break;
    case ZUFDrawObject::kString: info->string = static_cast<const ZUFStringObject*>(object)->GetInfo(); break;
    default: break;
  }
  return SDKERR_OK;
}

const ZUFPictureObject* ZUFLayoutDetail::FindInsertFrame(int insertIndex) const {
  // Pictures that are not numbered carry -1, so without this test a search for -1 would return one
  // of them.
  if (insertIndex < 0) return nullptr;
  for (const auto& object : m_objects) {
    if (object->GetKind() != ZUFDrawObject::kPicture) continue;
    const auto* p = static_cast<const ZUFPictureObject*>(object.get());
    if (p->GetInsertIndex() == insertIndex) return p;
  }
  return nullptr;
}

ZUFPictureObject* ZUFLayoutDetail::FindInsertFrame(int insertIndex) {
  // as_const selects the const overload; without it this method would call itself forever. Casting
  // const away is valid because the objects are owned as non-const. The pointer lasts until the
  // next Clear.
  return const_cast<ZUFPictureObject*>(std::as_const(*this).FindInsertFrame(insertIndex));
}

// Null stands for both an index out of range and an object of another kind, so callers answer
// SDKERR_OBJECT_INDEX for either.
const ZUFPictureObject* ZUFLayoutDetail::GetPictureObject(int index) const {
  const ZUFDrawObject* object = GetObject(index);
  return object && object->GetKind() == ZUFDrawObject::kPicture ? static_cast<const ZUFPictureObject*>(object)
                                                                 : nullptr;
}

ZUFPictureObject* ZUFLayoutDetail::GetPictureObject(int index) {
  return const_cast<ZUFPictureObject*>(std::as_const(*this).GetPictureObject(index));
}

int ZUFLayoutDetail::GetInsertFrame(int insertIndex, ZUFInsertFrame* frame) const {
  const ZUFPictureObject* p = FindInsertFrame(insertIndex);
  if (!p) return SDKERR_FRAME_INDEX;
  if (frame) {
    frame->rect = p->GetInfo().rect;
    frame->frameNumber = p->GetFrameNumber();
    frame->insertIndex = p->GetInsertIndex();
  }
  return SDKERR_OK;
}

int ZUFLayoutDetail::GetInsertIndex(int index, int* insertIndex) const {
  const ZUFPictureObject* p = GetPictureObject(index);
  // A picture without an insert index gets the same code as an object that is no picture.
  if (!p || p->GetInsertIndex() < 0) return SDKERR_OBJECT_INDEX;
  if (insertIndex) *insertIndex = p->GetInsertIndex();
  return SDKERR_OK;
}

int ZUFLayoutDetail::SetFrameValue(int insertIndex, int value) {
  ZUFPictureObject* p = FindInsertFrame(insertIndex);
  if (!p) return SDKERR_FRAME_INDEX;
  p->SetClientValue(value);
  return SDKERR_OK;
}

// Writes the same client value as SetFrameValue, but by object index, so it also reaches pictures
// that have no insert index.
int ZUFLayoutDetail::SetObjectValue(int index, int value) {
  ZUFPictureObject* p = GetPictureObject(index);
  if (!p) return SDKERR_OBJECT_INDEX;
  p->SetClientValue(value);
  return SDKERR_OK;
}

int ZUFLayoutDetail::GetObjectValue(int index, int* value) const {
  const ZUFPictureObject* p = GetPictureObject(index);
  if (!p) return SDKERR_OBJECT_INDEX;
  if (value) *value = p->GetClientValue();
  return SDKERR_OK;
}

int ZUFLayoutDetail::GetScriptAttributes(int insertIndex, ZUFAttributes* attributes) const {
  const ZUFPictureObject* p = FindInsertFrame(insertIndex);
  if (!p) return SDKERR_FRAME_INDEX;
  if (attributes) *attributes = p->GetScriptAttributes();
  return SDKERR_OK;
}

int ZUFLayoutDetail::GetClientAttributes(int insertIndex, ZUFAttributes* attributes) const {
  const ZUFPictureObject* p = FindInsertFrame(insertIndex);
  if (!p) return SDKERR_FRAME_INDEX;
  if (attributes) *attributes = p->GetClientAttributes();
  return SDKERR_OK;
}

// kEveryPicture ignores insertIndex and includes pictures without one. For kFramesOfNumber the
// index only names a sample frame: if insert indexes 1 and 2 both have frame number 2, passing
// either changes both.
int ZUFLayoutDetail::SetPictureAttributes(int targetKind, int insertIndex, const ZUFAttributes* attributes) {
  if (!attributes) return SDKERR_INVALID_ARGUMENT;
  if (targetKind == kEveryPicture) {
    for (const auto& object : m_objects) {
      if (object->GetKind() == ZUFDrawObject::kPicture) {
        static_cast<ZUFPictureObject*>(object.get())->SetClientAttributes(*attributes);
      }
    }
    return SDKERR_OK;
  }
  if (targetKind != kOneFrame && targetKind != kFramesOfNumber) return SDKERR_INVALID_ARGUMENT;
  ZUFPictureObject* frame = FindInsertFrame(insertIndex);
  if (!frame) return SDKERR_FRAME_INDEX;
  if (targetKind == kOneFrame) {
    frame->SetClientAttributes(*attributes);
    return SDKERR_OK;
  }
  const int number = frame->GetFrameNumber();
  for (const auto& object : m_objects) {
    if (object->GetKind() != ZUFDrawObject::kPicture) continue;
    auto* p = static_cast<ZUFPictureObject*>(object.get());
    if (p->IsInsertFrame() && p->GetFrameNumber() == number) p->SetClientAttributes(*attributes);
  }
  return SDKERR_OK;
}

int ZUFLayoutDetail::GetPictureFile(int index, char* name) const {
  const ZUFPictureObject* p = GetPictureObject(index);
  if (!p) return SDKERR_OBJECT_INDEX;
  if (!name) return SDKERR_INVALID_ARGUMENT;
  // The caller's buffer must have room for kNameCapacity bytes, since its real size is not passed
  // in.
  sdktext::CopyToBuffer(p->GetPictureName(), name, static_cast<int>(ZUFPictureObject::kNameCapacity));
  return SDKERR_OK;
}

void ZUFLayoutDetail::GetRawFiles(ZUFRawFiles* files) const {
  if (files) *files = m_rawFiles;
}

int ZUFLayoutDetail::GetKeyValue(const char* section, const char* key, int index, char* buffer, int size) {
  return Guarded([&] {
    if (!section || !buffer || size <= 0) return static_cast<int>(SDKERR_INVALID_ARGUMENT);
    // Emptied before the file is parsed, so a parse failure leaves an empty string.
    buffer[0] = '\0';
    if (!m_keyParser) {
      auto parser = std::make_unique<ZUFParser>(m_path.path);
      const int parsed = parser->ParseFile(nullptr);
      if (parsed != SDKERR_OK) return parsed;
      // Stored only after a successful parse, so a failed one is tried again at the next call.
      m_keyParser = std::move(parser);
    }
    // A null key asks for the index-th draw line of the section instead of a key's value. A miss
    // gives the same code as bad arguments.
    const bool found = key ? m_keyParser->GetValue(section, key, buffer, size, index, false)
                           : m_keyParser->GetFunctionLine(section, index, buffer, size, nullptr);
    return found ? static_cast<int>(SDKERR_OK) : static_cast<int>(SDKERR_INVALID_ARGUMENT);
  });
}
