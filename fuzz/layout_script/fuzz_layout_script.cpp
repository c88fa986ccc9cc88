// Feeds arbitrary bytes to the SDK's script parser (whole and up to the section after HEADER),
// the frame-set accessors and the layout model, then asks everything an opened layout answers and
// maps it to a landscape target. Whether a plain script opens, and what its header record, its
// objects' records and its insert frames hold, must be what a reading of its own gives
// (SdkReading.h), field by field through each record's field list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/SdkReading.h"

#include "package/ResultCodes.h"
#include "sdk/LocationChange.h"
#include "sdk/USMParser.h"
#include "sdk/ZUFDocuments.h"
#include "sdk/ZUFLayoutDetail.h"
#include "sdk/ZUFParser.h"
#include "sdk/ZUFPictureObject.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Walk(const ZUFParser& p) {
  for (int s = 0; s < p.GetSectionCount(); ++s) {
    const ZUF_Section* section = p.GetSection(s);
    const std::string name = section->GetName();
    for (int k = 0; k <= section->GetKeyCount(); ++k) {
      char line[513];
      BYTE kind = 0;
      if (p.GetFunctionLine(name.c_str(), k, line, sizeof line, &kind)) Check(kind >= 1 && kind <= 4);
      // Lookups see the first section of a name only.
      const ZUF_Key* key = p.FindSection(name) == section ? section->GetKey(k) : nullptr;
      if (key) {
        std::string value;
        Check(p.GetValue(name.c_str(), key->GetName().c_str(), &value, 512, -1, true));
      }
    }
  }
  BYTE b = 0;
  int m[4];
  p.GetRevisionMajor(&b);
  p.GetRevisionMinor(&b);
  p.GetDirection(&b);
  p.GetMargins(m);
}

// The opened layout against the reading of its own (SdkReading.h): whether it opens, and
// when it does, the header record, every object's record and picture name, and the insert
// frames, field by field.
void CompareWithReading(const std::uint8_t* data, std::size_t size, const char* folder, bool opened,
                        const ZUFLayoutDetail& d) {
  const sdkreading::Layout want =
      sdkreading::ReadLayout(std::string_view(reinterpret_cast<const char*>(data), size), folder);
  if (want.verdict == sdkreading::Verdict::kUnsure) return;
  if (opened != (want.verdict == sdkreading::Verdict::kOpens)) {
    std::fprintf(stderr, "fuzz_layout_script: the layout %s, the reading says it %s\n", opened ? "opened" : "did not open",
                 opened ? "does not" : "does");
    __builtin_trap();
  }
  if (!opened) return;
  fieldlist::Compare("fuzz_layout_script", "the header", d.Header(), want.header, want.headerSkip);
  if (d.GetObjectCount() != static_cast<int>(want.objects.size())) {
    std::fprintf(stderr, "fuzz_layout_script: %d objects from %zu draw lines\n", d.GetObjectCount(), want.objects.size());
    __builtin_trap();
  }
  for (std::size_t i = 0; i < want.objects.size(); ++i) {
    const sdkreading::Object& o = want.objects[i];
    const std::string what = "object " + std::to_string(i);
    ZUFObjectInfo info;
    Check(d.GetObjectInfo(static_cast<int>(i), &info) == SDKERR_OK);
    fieldlist::Compare("fuzz_layout_script", what.c_str(), info, o.info, o.skip);
    char name[ZUFPictureObject::kNameCapacity];
    const int rc = d.GetPictureFile(static_cast<int>(i), name);
    if (o.info.kind == 0 && (rc != SDKERR_OK || o.pictureName != name)) {
      std::fprintf(stderr, "fuzz_layout_script: %s: picture name '%s', the line names '%s'\n", what.c_str(), name,
                   o.pictureName.c_str());
      __builtin_trap();
    }
    Check(o.info.kind == 0 || rc != SDKERR_OK);
  }
  for (std::size_t i = 0; i <= want.insertFrames.size(); ++i) {
    ZUFInsertFrame frame;
    const int rc = d.GetInsertFrame(static_cast<int>(i), &frame);
    if (i == want.insertFrames.size()) {
      Check(rc != SDKERR_OK);
      break;
    }
    Check(rc == SDKERR_OK);
    fieldlist::Compare("fuzz_layout_script", ("insert frame " + std::to_string(i)).c_str(), frame, want.insertFrames[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  USMParser set;
  if (set.ParseMemory(data, size, nullptr) == SDKERR_OK) {
    Walk(set);
    BYTE b = 0;
    int n = 0;
    char name[USMParser::kFileNameCapacity];
    set.GetClassificationMajor(&b);
    set.GetCount(&n);
    set.GetCapability(&n);
    for (int i = 0; i < 4; ++i) set.GetFileName(i, name);
  }
  ZUFParser header;
  if (header.ParseMemory(data, size, "HEADER") == SDKERR_OK) Walk(header);

  static constexpr char kFolder[] = "Z:\\tmp\\frames";
  PathBuffer folder;
  folder.Set(kFolder);
  ZUFDocuments docs;
  if (docs.CreateParts() != SDKERR_OK) std::abort();
  const bool opened = docs.OpenLayoutFromMemory(&folder, static_cast<int>(size), data) == SDKERR_OK;
  CompareWithReading(data, size, kFolder, opened, *docs.GetDetail());
  if (!opened) {
    Check(!docs.IsLayoutOpen() && docs.GetDetail()->GetObjectCount() == 0);
    return 0;
  }
  const ZUFLayoutDetail& d = *docs.GetDetail();
  const ZUFLayoutHeader& h = d.Header();
  Check(h.objectCount == d.GetObjectCount());
  Check(h.insertFrameCount + h.fixedPictureCount + h.lineCount + h.stringCount == h.objectCount);
  Check(h.frameNumberCount <= h.insertFrameCount);

  LocationChange& map = *docs.GetLocation();
  ZUFScaleRecord scale;
  scale.mode = ZUFScaleRecord::kFitSize;
  scale.landscape = 1;
  scale.height = 1000;
  scale.width = 700;
  map.SetScale(1, &scale);
  for (int i = 0; i < d.GetObjectCount(); ++i) {
    ZUFObjectInfo info;
    Check(d.GetObjectInfo(i, &info) == SDKERR_OK);
    RECT out;
    int width = 0;
    switch (info.kind) {
      case 0: {
        map.MapRect(1, &info.picture.rect, &out);
        ZUFAttributes turned, back;
        map.TurnAttributes(1, &info.picture.attributes, &turned);
        map.UnturnAttributes(1, &turned, &back);
        Check(back == info.picture.attributes);
        char name[ZUFPictureObject::kNameCapacity];
        Check(d.GetPictureFile(i, name) == SDKERR_OK);
        break;
      }
      case 1:
        Check(info.line.width >= 1 && info.line.width <= 1280);
        map.MapRect(1, &info.line.rect, &out);
        map.MapWidth(1, info.line.width, &width);
        Check(width >= 1);
        break;
      case 2:
        Check(info.string.alignment <= 4 && (info.string.flag == 0 || info.string.flag == 1));
        map.MapRect(0, &info.string.rect, &out);
        break;
      default:
        Check(false);
    }
  }
  for (int i = 0; i < h.insertFrameCount; ++i) {
    ZUFInsertFrame frame;
    if (d.GetInsertFrame(i, &frame) == SDKERR_OK) Check(frame.insertIndex == i && frame.frameNumber > 0);
  }
  return 0;
}
