// Feeds arbitrary bytes to the SDK's script parser (whole and up to the section after HEADER),
// the frame-set accessors and the layout model, then asks everything an opened layout answers and
// maps it to a landscape target. What opens must be consistent with its own header, and, for a
// page whose draw lines are plain (ScriptText.h reads them; every argument a decimal number, a
// bottom "N" or a quoted text without escapes), each object must hold its draw line's values:
// a picture's frame number and rectangle, a line's ordered rectangle widened by its width, its
// width and colour, a text's frame number, text, rectangle, alignment, face, flag and colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/script/ScriptText.h"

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

[[noreturn]] void Mismatch(std::size_t object, const std::string& what) {
  std::fprintf(stderr, "fuzz_layout_script: object %zu: %s is not its draw line's\n", object, what.c_str());
  __builtin_trap();
}

// A draw line's arguments when every one is plain: numbers (a bottom may be "N") and quoted
// texts without escapes; texts come without their quotes.
struct Plain {
  std::vector<std::optional<std::int64_t>> numbers;
  std::vector<std::string> texts;
};

std::optional<Plain> PlainArguments(const scripttext::DrawLine& d) {
  Plain p;
  for (const std::string& a : d.args) {
    if (!a.empty() && a.front() == '"') {
      if (a.size() < 2 || a.back() != '"') return std::nullopt;
      const std::string t = a.substr(1, a.size() - 2);
      if (t.find_first_of("%\"") != std::string::npos) return std::nullopt;
      p.texts.push_back(t);
      p.numbers.push_back(std::nullopt);
      continue;
    }
    if (a == "N") {
      p.numbers.push_back(std::nullopt);
      continue;
    }
    if (a.empty() || a.size() > 9 || a.find_first_not_of("0123456789-") != std::string::npos || a.find('-', 1) != std::string::npos) {
      return std::nullopt;
    }
    p.numbers.push_back(std::stoll(a));
  }
  return p;
}

// A text compared as the object keeps it: printable ASCII within its field's length.
bool Comparable(const std::string& t, std::size_t most) {
  if (t.size() > most) return false;
  for (const char c : t) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  }
  return true;
}

RECT Ordered(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  return RECT{static_cast<LONG>(std::min(l, r)), static_cast<LONG>(std::min(t, b)), static_cast<LONG>(std::max(l, r)),
              static_cast<LONG>(std::max(t, b))};
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The opened layout's objects against the page's draw lines, when all of them are plain.
void CompareWithPage(const std::uint8_t* data, std::size_t size, const ZUFLayoutDetail& d) {
  const std::optional<scripttext::Text> text =
      scripttext::Read(std::string(reinterpret_cast<const char*>(data), size), "[PAGE]");
  if (!text || !text->hasPage || !text->drawLinesSplit) return;
  // Only the first section of the page's name holds the objects; a later one is no part of it.
  // Lines of other names are passed over; a name with blanks in it is read without them, which
  // this reading leaves to the parser's own tests.
  std::vector<const scripttext::DrawLine*> lines;
  std::vector<std::optional<Plain>> args;
  for (const scripttext::DrawLine& line : text->page) {
    std::string bare = line.name;
    bare.erase(std::remove_if(bare.begin(), bare.end(), [](char c) { return c == ' ' || c == '\t'; }), bare.end());
    const bool drawn = bare == "DrawPicture" || bare == "DrawLine" || bare == "DrawStrings";
    if (!drawn) continue;
    if (bare != line.name) return;
    lines.push_back(&line);
    args.push_back(PlainArguments(line));
  }
  if (static_cast<int>(lines.size()) != d.GetObjectCount()) {
    std::fprintf(stderr, "fuzz_layout_script: %d objects from %zu draw lines\n", d.GetObjectCount(), lines.size());
    __builtin_trap();
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ZUFObjectInfo info;
    Check(d.GetObjectInfo(static_cast<int>(i), &info) == SDKERR_OK);
    const std::string& name = lines[i]->name;
    if (!args[i]) continue;  // not plain: its values are the parser's own tests' to check
    const Plain& a = *args[i];
    const auto n = [&](std::size_t k) { return k < a.numbers.size() ? a.numbers[k] : std::nullopt; };
    if (name == "DrawPicture") {
      if (info.kind != 0) Mismatch(i, "the kind");
      if (!n(1) || info.picture.frameNumber != *n(1)) Mismatch(i, "a picture's frame number");
      if (n(2) && n(3) && n(4) && n(5) && !Same(info.picture.rect, Ordered(*n(2), *n(3), *n(4), *n(5)))) {
        Mismatch(i, "a picture's rectangle");
      }
    } else if (name == "DrawLine") {
      if (info.kind != 1) Mismatch(i, "the kind");
      if (!n(0) || !n(1) || !n(2) || !n(3) || !n(4) || !n(5) || !n(6) || !n(7)) Mismatch(i, "a line read without its numbers");
      RECT r = Ordered(*n(0), *n(1), *n(2), *n(3));
      const LONG width = static_cast<LONG>(*n(4));
      if (*n(1) == *n(3)) {
        r.bottom = r.top + width - 1;
      } else if (*n(0) == *n(2)) {
        r.right = r.left + width - 1;
      }
      if (!Same(info.line.rect, r)) Mismatch(i, "a line's rectangle");
      if (info.line.width != width) Mismatch(i, "a line's width");
      if (info.line.red != (*n(5) & 0xFF) || info.line.green != (*n(6) & 0xFF) || info.line.blue != (*n(7) & 0xFF)) {
        Mismatch(i, "a line's colour");
      }
    } else {
      if (info.kind != 2) Mismatch(i, "the kind");
      if (a.texts.size() != 3) Mismatch(i, "a text read without its three texts");
      if (!n(1) || info.string.frameNumber != *n(1)) Mismatch(i, "a text's frame number");
      if (Comparable(a.texts[1], 64) && a.texts[1] != info.string.format) Mismatch(i, "a text's text");
      if (n(3) && n(4) && n(5) && n(6) && !Same(info.string.rect, Ordered(*n(3), *n(4), *n(5), *n(6)))) {
        Mismatch(i, "a text's rectangle");
      }
      if (!n(7) || info.string.alignment != *n(7)) Mismatch(i, "a text's alignment");
      if (Comparable(a.texts[2], 32) && a.texts[2] != info.string.fontFace) Mismatch(i, "a text's face");
      if (!n(9) || info.string.flag != *n(9)) Mismatch(i, "a text's flag");
      if (!n(10) || !n(11) || !n(12) || info.string.red != (*n(10) & 0xFF) || info.string.green != (*n(11) & 0xFF) ||
          info.string.blue != (*n(12) & 0xFF)) {
        Mismatch(i, "a text's colour");
      }
    }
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

  PathBuffer folder;
  folder.Set("Z:\\tmp\\frames");
  ZUFDocuments docs;
  if (docs.CreateParts() != SDKERR_OK) std::abort();
  if (docs.OpenLayoutFromMemory(&folder, static_cast<int>(size), data) != SDKERR_OK) {
    Check(!docs.IsLayoutOpen() && docs.GetDetail()->GetObjectCount() == 0);
    return 0;
  }
  const ZUFLayoutDetail& d = *docs.GetDetail();
  CompareWithPage(data, size, d);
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
