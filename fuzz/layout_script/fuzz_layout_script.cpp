// Feeds arbitrary bytes to the SDK's script parser (whole and up to the section after HEADER),
// the frame-set accessors and the layout model, then asks everything an opened layout answers and
// maps it on both targets with a scale the input draws, every mapped value against the mapping's
// formulas restated (MappingReference.h). Whether a plain script opens, and what its header record, its
// objects' records and its insert frames hold, must be what a reading of its own gives
// (SdkReading.h), field by field through each record's field list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/MappingReference.h"
#include "fuzz/Refusal.h"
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

[[noreturn]] void Mismatch(const std::string& what) {
  std::fprintf(stderr, "fuzz_layout_script: %s\n", what.c_str());
  __builtin_trap();
}

// Every section and key the parser holds, looked up as a client would, against the reading of
// the script of its own (SdkReading.h) when it has one: the sections' names in order, each one's
// keys by name and value, a key's value looked up with its quotes left out, and the "(" keys as
// the function lines of their section. A parse stopped after "HEADER" holds the sections up to
// the first of another name after it, that one empty.
void Walk(const ZUFParser& p, const sdkreading::Script& script, bool stoppedAfterHeader) {
  std::vector<sdkreading::Section> want = script.sections;
  if (stoppedAfterHeader) {
    bool seen = false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      seen = seen || want[i].name == "HEADER";
      if (seen && want[i].name != "HEADER") {
        want.resize(i + 1);
        want.back().keys.clear();
        break;
      }
    }
  }
  const bool known = script.verdict == sdkreading::Verdict::kOpens;
  if (known && p.GetSectionCount() != static_cast<int>(want.size())) {
    Mismatch("the parser holds " + std::to_string(p.GetSectionCount()) + " sections, the script " +
             std::to_string(want.size()));
  }
  for (int s = 0; s < p.GetSectionCount(); ++s) {
    const ZUF_Section* section = p.GetSection(s);
    const std::string name = section->GetName();
    const sdkreading::Section* w = known ? &want[static_cast<std::size_t>(s)] : nullptr;
    const std::string where = "section " + std::to_string(s) + " '" + name + "'";
    if (w && (w->name != name || static_cast<int>(w->keys.size()) != section->GetKeyCount())) {
      Mismatch(where + " with " + std::to_string(section->GetKeyCount()) + " keys; the script has '" + w->name +
               "' with " + std::to_string(w->keys.size()));
    }
    // Lookups see the first section of a name only.
    const bool first = p.FindSection(name) == section;
    std::vector<const sdkreading::Key*> functions;
    for (int k = 0; k < section->GetKeyCount(); ++k) {
      const ZUF_Key* key = section->GetKey(k);
      Check(key != nullptr);
      const sdkreading::Key* wk = w ? &w->keys[static_cast<std::size_t>(k)] : nullptr;
      if (wk && wk->function) functions.push_back(wk);
      if (wk && (key->GetName() != wk->name || key->GetValue() != wk->value)) {
        Mismatch(where + " key " + std::to_string(k) + " '" + key->GetName() + "' = '" + key->GetValue() +
                 "'; the script has '" + wk->name + "' = '" + wk->value + "'");
      }
      if (!first) continue;
      std::string value;
      Check(p.GetValue(name.c_str(), key->GetName().c_str(), &value, 512, -1, true));
      // The first key of the name, its quotes left out, when it is within the limit.
      const std::optional<std::string> firstValue = w ? script.Value(name, key->GetName()) : std::nullopt;
      if (firstValue && firstValue->size() < 512) {
        std::string unquoted;
        for (const char c : *firstValue) {
          if (c != '"') unquoted += c;
        }
        if (value != unquoted) Mismatch(where + " key '" + key->GetName() + "' looked up as '" + value + "', '" + unquoted + "' expected");
      }
    }
    for (int k = 0; k <= section->GetKeyCount(); ++k) {
      char line[513];
      BYTE kind = 0;
      const bool got = p.GetFunctionLine(name.c_str(), k, line, sizeof line, &kind);
      if (got) Check(kind >= 1 && kind <= 4);
      if (!w || !first) continue;
      const std::size_t n = static_cast<std::size_t>(k);
      if (got != (n < functions.size())) Mismatch(where + " function line " + std::to_string(k) + (got ? " found" : " missing"));
      const std::string whole = got ? functions[n]->name + functions[n]->value : std::string();
      if (got && whole.size() < sizeof line - 1 && whole != line) {
        Mismatch(where + " function line " + std::to_string(k) + " '" + line + "', '" + whole + "' expected");
      }
    }
  }
}

// A set file's getters against the reading of its own of the set's header (SdkReading.h): each
// refuses exactly when its key is missing, and gives what the reading takes.
void CompareSetGetters(const USMParser& set, const sdkreading::Script& script, const std::uint8_t* data,
                       std::size_t size) {
  const sdkreading::SetReading want = sdkreading::ReadSet(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto open = [&](const char* field) { return std::find(want.skip.begin(), want.skip.end(), field) != want.skip.end(); };
  const auto has = [&](const char* key) { return script.Value("HEADER", key).has_value(); };
  const auto judge = [&](const char* what, int rc, bool takes) {
    if (script.verdict != sdkreading::Verdict::kOpens) return;
    if (rc != SDKERR_OK && takes) fuzzrefusal::Refused("fuzz_layout_script", what, std::to_string(rc));
    if (rc == SDKERR_OK && !takes) Mismatch(std::string(what) + " gives a key the set does not have");
  };
  const sdkreading::Section* header = script.Find("HEADER");
  const auto names = header ? std::count_if(header->keys.begin(), header->keys.end(),
                                            [](const sdkreading::Key& k) { return k.name == "HdFilename"; })
                            : 0;
  BYTE major = 0, minor = 0;
  int count = 0, capability = 0;
  char name[USMParser::kFileNameCapacity];
  for (int i = 0; i < 4; ++i) judge("GetFileName", set.GetFileName(i, name), i < names);
  judge("GetClassificationMajor", set.GetClassificationMajor(&major), has("HdClassification"));
  judge("GetClassificationMinor", set.GetClassificationMinor(&minor), has("HdClassification"));
  judge("GetCount", set.GetCount(&count), has("HdCount"));
  judge("GetCapability", set.GetCapability(&capability), has("HdCapability"));
  if (want.verdict != sdkreading::Verdict::kOpens) return;
  if (major != want.info.classificationMajor) Mismatch("the classification's major number");
  if (minor != want.info.classificationMinor) Mismatch("the classification's minor number");
  if (!open("info.count") && count != want.info.count) Mismatch("the set's count");
  if (!open("info.capability") && static_cast<DWORD>(capability) != want.info.capability) Mismatch("the set's capability");
}

// The header section's getters against the script's header as its reading finds it
// (SdkReading.h): a getter refuses exactly when the reading finds no value it can take, and
// gives what the reading takes; an opened layout's header record holds the same.
void CompareHeaderGetters(const ZUFParser& p, const sdkreading::Script& script, const ZUFLayoutHeader* h) {
  if (script.verdict != sdkreading::Verdict::kOpens) return;
  const auto value = [&](const char* key) { return script.Value("HEADER", key); };
  const auto judge = [](const char* what, int rc, bool takes) {
    if (rc != SDKERR_OK && takes) fuzzrefusal::Refused("fuzz_layout_script", what, std::to_string(rc));
    if (rc == SDKERR_OK && !takes) Mismatch(std::string(what) + " takes what the reading refuses");
  };
  BYTE major = 0, minor = 0, wantMajor = 0, wantMinor = 0, direction = 0;
  const std::optional<std::string> revision = value("HdRevision");
  const bool fits = revision && sdkreading::Version(sdkreading::RevisionText(*revision), &wantMajor, &wantMinor);
  judge("GetRevisionMajor", p.GetRevisionMajor(&major), revision.has_value());
  judge("GetRevisionMinor", p.GetRevisionMinor(&minor), revision.has_value());
  if (fits && (major != wantMajor || minor != wantMinor)) {
    Mismatch("revision " + *revision + " read as " + std::to_string(major) + "." + std::to_string(minor) + ", " +
             std::to_string(wantMajor) + "." + std::to_string(wantMinor) + " expected");
  }
  const std::optional<std::string> d = value("HdDirection");
  const bool named = d && (*d == "Vertical" || *d == "Horizontal");
  judge("GetDirection", p.GetDirection(&direction), named);
  if (named && direction != (*d == "Horizontal" ? 1 : 0)) Mismatch("the direction");
  int m[4] = {}, want[4] = {};
  const std::optional<std::string> margins = value("HdMargines");
  const sdkreading::Verdict v = margins ? sdkreading::Margins(*margins, want) : sdkreading::Verdict::kFails;
  const int rc = p.GetMargins(m);
  if (v != sdkreading::Verdict::kUnsure) judge("GetMargins", rc, v == sdkreading::Verdict::kOpens);
  if (v == sdkreading::Verdict::kOpens && !std::equal(m, m + 4, want)) Mismatch("the margins '" + *margins + "'");
  if (!h) return;
  if (major != h->revisionMajor || minor != h->revisionMinor) Mismatch("the revision");
  if (direction != h->direction) Mismatch("the direction");
  if (!std::equal(m, m + 4, h->margins)) Mismatch("the margins");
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

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The mapper made for the layout against the formulas restated (MappingReference.h): a scale
// drawn from the input's last bytes set on a target the input picks, then every object's
// rectangle, line width and picture attributes mapped on both targets, and the scale records.
void CompareMapping(LocationChange& map, const ZUFLayoutDetail& d, const std::uint8_t* data, std::size_t size) {
  std::uint8_t tail[17] = {};
  std::memcpy(tail, data + size - std::min<std::size_t>(size, 17), std::min<std::size_t>(size, 17));
  fuzzmapping::Mapping want(d.Header());
  if (map.IsRollLayout() != want.Roll()) Mismatch(std::string("roll layout ") + (want.Roll() ? "not " : "") + "seen");
  const int targets[3] = {0, 1, 2 + tail[16]};
  const int target = targets[tail[16] % 3];
  const ZUFScaleRecord scale = fuzzmapping::DrawScale(tail);
  Check(map.SetScale(target, &scale) == 0);
  want.SetScale(target, scale);
  for (const int t : {0, 1, target}) {
    ZUFScaleRecord got;
    map.GetScale(t, &got);
    fieldlist::Compare("fuzz_layout_script", ("the scale of target " + std::to_string(t)).c_str(), got, want.Scale(t));
    if (map.TargetIndex(t) != (t == 0 ? 0 : 1)) Mismatch("target " + std::to_string(t) + " takes another record");
    if (fieldlist::Exact(map.GetFactor(t)) != fieldlist::Exact(want.Scale(t).factor)) {
      Mismatch("the factor of target " + std::to_string(t));
    }
  }
  const auto rect = [&](const char* what, int i, int t, const RECT& in) {
    RECT out;
    map.MapRect(t, &in, &out);
    const RECT expected = want.MapRect(t, in);
    if (fieldlist::Flattened(out) != fieldlist::Flattened(expected)) {
      Mismatch(std::string(what) + " " + std::to_string(i) + " " + Text(in) + " on target " + std::to_string(t) +
                      " goes to " + Text(out) + ", " + Text(expected) + " expected");
    }
  };
  for (int i = 0; i < d.GetObjectCount(); ++i) {
    ZUFObjectInfo info;
    Check(d.GetObjectInfo(i, &info) == SDKERR_OK);
    for (const int t : {0, target}) {
      switch (info.kind) {
        case 0: {
          rect("picture", i, t, info.picture.rect);
          ZUFAttributes turned, back;
          map.TurnAttributes(t, &info.picture.attributes, &turned);
          fieldlist::Compare("fuzz_layout_script", "the attributes turned", turned,
                             want.Turn(t, info.picture.attributes, false));
          map.UnturnAttributes(t, &info.picture.attributes, &back);
          fieldlist::Compare("fuzz_layout_script", "the attributes turned back", back,
                             want.Turn(t, info.picture.attributes, true));
          map.UnturnAttributes(t, &turned, &back);
          fieldlist::Compare("fuzz_layout_script", "the attributes turned and back", back, info.picture.attributes);
          break;
        }
        case 1: {
          Check(info.line.width >= 1 && info.line.width <= 1280);
          rect("line", i, t, info.line.rect);
          int width = 0;
          map.MapWidth(t, info.line.width, &width);
          if (width != want.MapWidth(t, info.line.width)) {
            Mismatch("line width " + std::to_string(info.line.width) + " becomes " + std::to_string(width) + ", " +
                            std::to_string(want.MapWidth(t, info.line.width)) + " expected");
          }
          break;
        }
        case 2:
          Check(info.string.alignment <= 4 && (info.string.flag == 0 || info.string.flag == 1));
          rect("text", i, t, info.string.rect);
          break;
        default:
          Check(false);
      }
    }
  }
  // Points at the edges of what 32 bits hold, and every attribute code there is.
  const LONG edges[] = {INT_MIN, -1, 0, 1, 4209, INT_MAX};
  for (const LONG x : edges) {
    for (const LONG y : edges) rect("point", 0, target, RECT{x, y, x, y});
  }
  for (BYTE r = 0; r <= 5; ++r) {
    for (BYTE a = 0; a <= 9; ++a) {
      const ZUFAttributes in{r, static_cast<BYTE>(a % 3), a};
      ZUFAttributes turned;
      map.TurnAttributes(target, &in, &turned);
      fieldlist::Compare("fuzz_layout_script", "the attributes turned", turned, want.Turn(target, in, false));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sdkreading::Script script = sdkreading::ReadScript(std::string_view(reinterpret_cast<const char*>(data), size));
  USMParser set;
  if (set.ParseMemory(data, size, nullptr) == SDKERR_OK) {
    Walk(set, script, false);
    CompareSetGetters(set, script, data, size);
  }
  ZUFParser header;
  const bool headerParsed = header.ParseMemory(data, size, "HEADER") == SDKERR_OK;
  if (headerParsed) Walk(header, script, true);

  static constexpr char kFolder[] = "Z:\\tmp\\frames";
  PathBuffer folder;
  folder.Set(kFolder);
  ZUFDocuments docs;
  if (docs.CreateParts() != SDKERR_OK) std::abort();
  const bool opened = docs.OpenLayoutFromMemory(&folder, static_cast<int>(size), data) == SDKERR_OK;
  CompareWithReading(data, size, kFolder, opened, *docs.GetDetail());
  if (headerParsed) CompareHeaderGetters(header, script, opened ? &docs.GetDetail()->Header() : nullptr);
  if (!opened) {
    Check(!docs.IsLayoutOpen() && docs.GetDetail()->GetObjectCount() == 0);
    return 0;
  }
  const ZUFLayoutDetail& d = *docs.GetDetail();
  const ZUFLayoutHeader& h = d.Header();
  Check(h.objectCount == d.GetObjectCount());
  Check(h.insertFrameCount + h.fixedPictureCount + h.lineCount + h.stringCount == h.objectCount);
  Check(h.frameNumberCount <= h.insertFrameCount);

  CompareMapping(*docs.GetLocation(), d, data, size);
  for (int i = 0; i < h.insertFrameCount; ++i) {
    ZUFInsertFrame frame;
    if (d.GetInsertFrame(i, &frame) == SDKERR_OK) Check(frame.insertIndex == i && frame.frameNumber > 0);
  }
  return 0;
}
