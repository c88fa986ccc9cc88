// Feeds arbitrary bytes to the script readers as a file, and to the argument splitter. A
// single-frame or document script that reads must also write; what it wrote must read back and
// write again to the same bytes, and read again to the same values. What it wrote must also hold
// every value the input held, as a reading of the text of its own gives them (ScriptText.h):
// each draw line's arguments, and the header keys of a header whose keys stand in the order the
// readers take them. Header texts of 128 bytes are taken and of 129 refused (HeaderTexts.h).
// The bytes also give the values of a hand-over script: when it is written,
// its lines must be exactly the ones asked for, every key with its value or its default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <tuple>
#include <type_traits>
#include <utility>

#include <unistd.h>

#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "Script/UDOScript.h"
#include "Script/ZUFScript.h"
#include "foundation/MemoryBlock.h"
#include "platform/Codepage.h"
#include "fuzz/FieldList.h"
#include "fuzz/Refusal.h"
#include "fuzz/script/HeaderTexts.h"
#include "fuzz/script/ScriptRules.h"
#include "fuzz/script/ScriptText.h"
#include "platform/Fs.h"

ZUF_RECORD_FIELDS(UDLPictureRecord, file, frameNumber, left, top, right, bottom, rotation, placement, pictureCode);
ZUF_RECORD_FIELDS(UDLLineRecord, left, top, right, bottom, width, red, green, blue);
ZUF_RECORD_FIELDS(UDLStringsRecord, file, frameNumber, macroText, left, top, right, bottom, direction, fontName,
                  fontSize, red, green, blue);
ZUF_RECORD_FIELDS(UDLScriptEntry, type, picture, line, strings);
ZUF_RECORD_FIELDS(LayoutScriptHeader, revision, author, copyright, copyFlag, changeFlag, keyWord, title, comment,
                  direction, sound, capacity, thumbnail, paperIndex, marginIndex, rollLength, application);
ZUF_RECORD_FIELDS(DSCScriptHeader, isDSC, dscRevision, dscTitle, dscComment, classification);
ZUF_RECORD_FIELDS(ZUFPictureRecord, file, frameNumber, left, top, right, bottom, rotation, placement, pictureCode,
                  rangeLeft, rangeTop, rangeRight, rangeBottom, visible);
ZUF_RECORD_FIELDS(ZUFLineRecord, left, top, right, bottom, width, red, green, blue, visible);
ZUF_RECORD_FIELDS(ZUFStringsRecord, file, frameNumber, macroText, left, top, right, bottom, direction, fontName,
                  fontSize, red, green, blue, visible);
ZUF_RECORD_FIELDS(ZUFCharRecord, fontFace, text, left, top, right, bottom, direction, reserved, textRed, textGreen,
                  textBlue, shadowRed, shadowGreen, shadowBlue, backRed, backGreen, backBlue, transparent, shadowX,
                  shadowY, fontHeight, style, vertical, charSet, visible);
ZUF_RECORD_FIELDS(ZUFScriptEntry, type, picture, line, strings, chars);

namespace {

constexpr const char* kFileNames[] = {"/in.usd", "/first.usd", "/second.usd", "/hand.udo"};

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_script-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    static std::string native = pattern;
    std::atexit([] {
      for (const char* name : kFileNames) unlink((native + name).c_str());
      rmdir(native.c_str());
    });
    return fs::FromNativePath(pattern);
  }();
  return folder;
}

std::string WorkPath(const char* name) {
  std::string path = WorkFolder() + name;
  path[WorkFolder().size()] = '\\';
  return path;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  Check(fs::ReadFileBytes(path, &bytes));
  return bytes;
}

void SplitArguments(const std::string& bytes) {
  std::string argument;
  std::string rest = bytes;
  for (int guard = 0; guard < 64; ++guard) {
    const int next = CScript::SplitArgument(rest, &argument);
    if (next <= 0) break;
    Check(static_cast<std::size_t>(next) <= rest.size());
    rest.erase(0, static_cast<std::size_t>(next));
  }
}

// ---- what the reader kept: the written text against the input, value by value -------------

[[noreturn]] void Mismatch(const std::string& what) {
  std::fprintf(stderr, "script value lost: %s\n", what.c_str());
  std::abort();
}

using scriptrules::Arg;
using scriptrules::DrawRule;
using scriptrules::DrawRules;

std::optional<std::string> PathValue(const std::string& text) { return scriptrules::PathValue(text, WorkFolder()); }
std::optional<std::string> Value(Arg kind, const std::string& raw) { return scriptrules::Value(kind, raw, WorkFolder()); }

void CompareDrawLines(const scripttext::Text& in, const scripttext::Text& out, bool document) {
  if (!out.drawLinesSplit) Mismatch("the written page does not split into draw lines");
  if (!in.drawLinesSplit) Mismatch("a page line that is no draw line was read");
  if (in.page.size() != out.page.size())
    Mismatch("the page had " + std::to_string(in.page.size()) + " draw lines, " +
             std::to_string(out.page.size()) + " were written");
  for (std::size_t i = 0; i < in.page.size(); ++i) {
    const scripttext::DrawLine& a = in.page[i];
    const scripttext::DrawLine& b = out.page[i];
    const std::string where = "draw line " + std::to_string(i + 1) + " (" + a.name + ")";
    if (a.name != b.name) Mismatch(where + " was written as " + b.name);
    const DrawRule* rule = nullptr;
    for (const DrawRule& r : DrawRules(document))
      if (a.name == r.name) rule = &r;
    if (!rule) Mismatch(where + " is of no kind the script holds");
    if (a.args.size() < rule->least || a.args.size() > rule->args.size() ||
        b.args.size() != rule->args.size())
      Mismatch(where + ": " + std::to_string(a.args.size()) + " arguments read, " +
               std::to_string(b.args.size()) + " written");
    for (std::size_t k = 0; k < rule->args.size(); ++k) {
      const std::optional<std::string> read =
          k < a.args.size() ? Value(rule->args[k], a.args[k]) : std::optional<std::string>("1");
      const std::optional<std::string> written = Value(rule->args[k], b.args[k]);
      if (!read) {
        if (rule->args[k] == Arg::kPath) continue;  // a name the reader refuses is never kept
        Mismatch(where + " argument " + std::to_string(k + 1) + ": '" + a.args[k] +
                 "' was read though the format does not allow it");
      }
      if (!written || *written != *read)
        Mismatch(where + " argument " + std::to_string(k + 1) + ": '" +
                 (k < a.args.size() ? a.args[k] : std::string("(left out)")) + "' was written as '" +
                 b.args[k] + "'");
    }
  }
}

enum class Key { kDecimal, kText, kWord, kCount, kPath, kRoll };

struct KeyRule {
  const char* name;
  Key kind;
};

const std::vector<KeyRule>& KeyRules(const std::string& section, bool camera) {
  using K = Key;
  static const std::vector<KeyRule> full = {
      {"HdRevision", K::kDecimal},   {"HdAuthor", K::kText},     {"HdCopyright", K::kText},
      {"HdCopyFlag", K::kWord},      {"HdChangeFlag", K::kWord}, {"HdKeyWord", K::kText},
      {"HdTitle", K::kText},         {"HdComment", K::kText},    {"HdDirection", K::kWord},
      {"HdSound", K::kText},         {"HdCapacity", K::kCount},  {"HdThumbnail", K::kPath},
      {"HdPhysicalPaperSize", K::kWord}, {"HdMargines", K::kWord}, {"HdRollPaperLength", K::kRoll},
      {"HdApplication", K::kText}};
  static const std::vector<KeyRule> cameraHeader = {
      {"HdRevision", K::kDecimal}, {"HdAuthor", K::kText}, {"HdDirection", K::kWord}, {"HdThumbnail", K::kPath}};
  static const std::vector<KeyRule> cameraSection = {
      {"HdRevision", K::kDecimal}, {"HdTitle", K::kText}, {"HdComment", K::kText}, {"HdClassification", K::kDecimal}};
  static const std::vector<KeyRule> none;
  if (section == "DSC_ZUF_HEADER") return camera ? cameraSection : none;
  if (section == "HEADER") return camera ? cameraHeader : full;
  return none;
}

std::optional<double> Decimal(const std::string& text) {
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsRollPaperKey(const std::string& key) {
  return key == "R89" || key == "R100" || key == "RA4" || key == "RA3N" || key == "R5IN";
}

// A header's keys are compared when they are keys alone, each once, in the order the readers
// take them: then none is passed over. The readers take the first section, and a camera
// document's header after it; any other section before the page is passed over.
void CompareHeader(const scripttext::Text& in, const scripttext::Text& out, bool camera) {
  const std::size_t taken = std::min<std::size_t>(in.sections.size(), camera ? 2 : 1);
  for (std::size_t at = 0; at < taken; ++at) {
    const scripttext::Section& a = in.sections[at];
    const std::vector<KeyRule>& rules = KeyRules(a.name, camera);
    if (rules.empty() || !a.onlyKeys) continue;
    std::size_t next = 0;
    std::vector<const KeyRule*> matched;
    for (const auto& [name, value] : a.keys) {
      while (next < rules.size() && name != rules[next].name) ++next;
      if (next == rules.size()) break;
      matched.push_back(&rules[next++]);
    }
    if (matched.size() != a.keys.size()) continue;
    if (at >= out.sections.size() || out.sections[at].name != a.name)
      Mismatch("section " + a.name + " was not written in its place");
    const scripttext::Section* b = &out.sections[at];
    std::string paper;
    for (const auto& [name, value] : a.keys)
      if (name == "HdPhysicalPaperSize") paper = value;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
      const std::string& name = a.keys[i].first;
      const std::string& read = a.keys[i].second;
      const Key kind = matched[i]->kind;
      if (kind == Key::kRoll && !IsRollPaperKey(paper)) continue;  // only roll papers have one
      const std::string* written = nullptr;
      for (const auto& [key, value] : b->keys)
        if (key == name) written = &value;
      if (!written) Mismatch(a.name + " " + name + "=" + read + " was not written");
      bool same = false;
      switch (kind) {
        case Key::kDecimal: {
          const std::optional<double> x = Decimal(read), y = Decimal(*written);
          // Written with two decimals. A text of digits and points that is no one decimal
          // ("0..2.10") has no value the format fixes: only that it was written as one is asked.
          same = y && (!x || std::fabs(*x - *y) <= 0.005 + 1e-9 * std::fabs(*x));
          break;
        }
        case Key::kText: same = scripttext::Unquoted(read) == scripttext::Unquoted(*written); break;
        case Key::kPath: {
          const std::optional<std::string> x = scripttext::Unquoted(read);
          const std::optional<std::string> y = scripttext::Unquoted(*written);
          same = x && y && PathValue(*x) == *y;
          break;
        }
        case Key::kCount:
        case Key::kRoll:
          same = scripttext::Number(read.empty() ? "0" : read) == scripttext::Number(*written);
          break;
        case Key::kWord: same = read == *written; break;
      }
      if (!same) Mismatch(a.name + " " + name + "=" + read + " was written as " + *written);
    }
  }
}

// The input, and the file written back from what was read of it.
void CompareValues(const std::string& input, const std::string& written, bool document) {
  const std::string raw = FileBytes(input);
  bool camera = false;
  if (document) {
    const std::optional<scripttext::Text> first = scripttext::Read(raw, "[PAGE]");
    camera = first && !first->sections.empty() && first->sections.front().name == "DSC_ZUF_HEADER";
  }
  const char* page = camera ? "[BASE_PAPER_INFO]" : "[PAGE]";
  const std::optional<scripttext::Text> in = scripttext::Read(raw, page);
  if (!in) return;  // a comment that is not code page 932: the reader left it out
  const std::optional<scripttext::Text> out = scripttext::Read(FileBytes(written), page);
  if (!out || !out->hasPage) Mismatch("the written file does not read as text");
  if (!in->hasPage) Mismatch("a script without a page was read");
  CompareHeader(*in, *out, camera);
  CompareDrawLines(*in, *out, document);
}

// One draw line's argument values (Value's forms) into the record's fields in order; false when
// a text does not fit its field.
template <std::size_t N>
bool Put(char (&field)[N], const std::string& value) {
  if (value.size() >= N) return false;
  std::memcpy(field, value.data(), value.size());
  return true;
}
template <typename T>
  requires std::is_integral_v<T>
bool Put(T& field, const std::string& value) {
  field = static_cast<T>(std::stoll(value));
  return true;
}

// The entry a draw line of a single-frame script makes, by its arguments alone (the record's
// fields are the line's arguments in order); nothing when a value has no place in it.
std::optional<UDLScriptEntry> EntryOf(const scripttext::DrawLine& line) {
  const DrawRule* rule = nullptr;
  for (const DrawRule& r : DrawRules(false))
    if (line.name == r.name) rule = &r;
  if (!rule) return std::nullopt;
  std::vector<std::string> v;
  for (std::size_t k = 0; k < rule->args.size(); ++k) {
    const std::optional<std::string> value = k < line.args.size() ? Value(rule->args[k], line.args[k]) : "1";
    if (!value) return std::nullopt;
    v.push_back(*value);
  }
  UDLScriptEntry e{};
  bool fits = true;
  const auto fill = [&](auto& record) {
    std::size_t k = 0;
    std::apply([&](auto&... f) { ((fits = fits && k < v.size() && Put(f, v[k]), ++k), ...); },
               fieldlist::Of<std::remove_cvref_t<decltype(record)>>::Tie(record));
    fits = fits && k == v.size();
  };
  if (line.name == "DrawPicture") {
    e.type = kEntryPicture;
    fill(e.picture);
  } else if (line.name == "DrawLine") {
    e.type = kEntryLine;
    fill(e.line);
  } else {
    e.type = kEntryStrings;
    fill(e.strings);
  }
  if (!fits) return std::nullopt;
  return e;
}

// A script whose header the reader's own header read takes and whose page fits is one the
// reader reads. (The header has no reading of acceptance here: its keys' rules are the
// reader's ReadHeader, but for the texts' limit, CheckHeaderTexts.)
void CheckRefusal(const std::string& input, bool headerRead, bool document, const char* reader) {
  if (headerRead && scriptrules::ScriptPageFits(FileBytes(input), document, WorkFolder())) {
    fuzzrefusal::Refused("fuzz_script", reader, "Read gave FALSE");
  }
}

// The header texts of 128 bytes or fewer are taken, longer ones refused (HeaderTexts.h): a
// header read holds none longer, and a header refused stays refused with those texts emptied.
template <typename Script>
void CheckHeaderTexts(const std::string& input, bool headerRead, const Script& header) {
  if (headerRead) {
    const LayoutScriptHeader& h = header.GetHeader();
    std::vector<const char*> texts = {h.author, h.copyright, h.keyWord, h.title, h.comment};
    if constexpr (std::is_same_v<Script, CZUFScript>) {
      texts.push_back(header.GetDSCHeader().dscTitle);
      texts.push_back(header.GetDSCHeader().dscComment);
    }
    for (const char* text : texts) {
      if (headertexts::TooLong(text)) Mismatch(std::string("a header text of more than 128 bytes was taken: ") + text);
    }
    return;
  }
  const std::optional<std::string> emptied = headertexts::WithShortTextsEmptied(FileBytes(input));
  if (!emptied) return;
  const std::string path = WorkPath("/first.usd");
  Check(fs::WriteFileBytes(path, *emptied));
  Script again;
  if (again.ReadHeader(path)) fuzzrefusal::Refused("fuzz_script", "the header reader", "a text of at most 128 bytes refused");
}

// Each entry read against its draw line, every field of the entry.
void CompareEntries(const std::string& input, CUDLScript& script) {
  const std::optional<scripttext::Text> in = scripttext::Read(FileBytes(input), "[PAGE]");
  if (!in || !in->drawLinesSplit || static_cast<int>(in->page.size()) != script.GetEntryCount()) return;
  for (int i = 0; i < script.GetEntryCount(); ++i) {
    const std::optional<UDLScriptEntry> want = EntryOf(in->page[static_cast<std::size_t>(i)]);
    if (!want) continue;
    const std::string what = "entry " + std::to_string(i + 1);
    fieldlist::Compare("fuzz_script", what.c_str(), *script.GetEntry(static_cast<WORD>(i)), *want);
  }
}

void SingleFrame(const std::string& input, const std::string& first, const std::string& second) {
  CUDLScript header;
  const bool headerRead = header.ReadHeader(input);
  CheckHeaderTexts(input, headerRead, header);

  CUDLScript script;
  if (!script.Read(input)) {
    CheckRefusal(input, headerRead, false, "the single-frame reader");
    return;
  }
  // A script that reads whole reads its header alone too, to the same record.
  Check(headerRead);
  fieldlist::Compare("fuzz_script", "the header read alone", header.GetHeader(), script.GetHeader());
  CompareEntries(input, script);
  if (!script.Write(first)) return;  // texts the writer refuses to put on a line
  CompareValues(input, first, false);
  CUDLScript back;
  Check(back.Read(first));
  Check(back.Write(second));
  Check(FileBytes(first) == FileBytes(second));
}

// Two readings of the same document: every field of the headers and the entries.
void CompareDocuments(CZUFScript& a, CZUFScript& b) {
  fieldlist::Compare("fuzz_script", "the document's header read back", a.GetHeader(), b.GetHeader());
  fieldlist::Compare("fuzz_script", "the camera header read back", a.GetDSCHeader(), b.GetDSCHeader());
  Check(a.GetEntryCount() == b.GetEntryCount());
  for (int i = 0; i < a.GetEntryCount(); ++i) {
    const WORD index = static_cast<WORD>(i);
    fieldlist::Compare("fuzz_script", ("document entry " + std::to_string(i) + " read back").c_str(), *a.GetEntry(index),
                       *b.GetEntry(index));
    // The bytes past a text's end too: entries are zeroed blocks and stay so.
    Check(!std::memcmp(a.GetEntry(index), b.GetEntry(index), sizeof(ZUFScriptEntry)));
  }
}

void Document(const std::string& input, const std::string& first, const std::string& second) {
  CZUFScript header;
  const bool headerRead = header.ReadHeader(input);
  CheckHeaderTexts(input, headerRead, header);

  CZUFScript script;
  if (!script.Read(input)) {
    CheckRefusal(input, headerRead, true, "the document reader");
    return;
  }
  // A document that reads whole reads its headers alone too, to the same records (a camera
  // document its entries as well).
  Check(headerRead);
  fieldlist::Compare("fuzz_script", "the document's header read alone", header.GetHeader(), script.GetHeader());
  fieldlist::Compare("fuzz_script", "the camera header read alone", header.GetDSCHeader(), script.GetDSCHeader());
  if (script.GetDSCHeader().isDSC) {
    Check(header.GetEntryCount() == script.GetEntryCount());
    for (int i = 0; i < script.GetEntryCount(); ++i) {
      const WORD index = static_cast<WORD>(i);
      fieldlist::Compare("fuzz_script", ("camera entry " + std::to_string(i) + " read with the headers").c_str(),
                         *header.GetEntry(index), *script.GetEntry(index));
    }
  }
  if (!script.Write(first)) return;
  CompareValues(input, first, true);
  CZUFScript back;
  Check(back.Read(first));
  Check(back.Write(second));
  Check(FileBytes(first) == FileBytes(second));
  CZUFScript again;
  Check(again.Read(second));
  CompareDocuments(back, again);
}

// The hand-over script's switches and values, each member by the key it writes (the source
// files and their count together give the [SelectSource] lines): a switch added to the script
// and not here stops the build, and one listed here and not written stops the run.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct UDOFields : CUDOScript {
  using Probe = UDOFields;
  // The values only the script's own defaults set: the five switches, the print mode, the
  // active panel, the photo count.
  void SetTheRest(const BOOL switches[5], int printMode, int activePanel, int photoCount) {
    m_bOpening = switches[0];
    m_bSelectSource = switches[1];
    m_bReadingPhoto = switches[2];
    m_bSelectPhoto = switches[3];
    m_bSelectLayout = switches[4];
    m_nPrintMode = printMode;
    m_nActivePanel = activePanel;
    m_nPhotoCount = photoCount;
  }
  static constexpr auto Fields() {
    using fieldlist::kInRecord;
    return std::tuple{ZUF_FIELD(m_dVersion, kInRecord),     ZUF_FIELD(m_strTarget, kInRecord),
                      ZUF_FIELD(m_strCaller, kInRecord),    ZUF_FIELD(m_bOpening, kInRecord),
                      ZUF_FIELD(m_bSelectSource, kInRecord), ZUF_FIELD(m_bReadingPhoto, kInRecord),
                      ZUF_FIELD(m_bSelectPhoto, kInRecord), ZUF_FIELD(m_bSelectLayout, kInRecord),
                      ZUF_FIELD(m_nPrintMode, kInRecord),   ZUF_FIELD(m_nActivePanel, kInRecord),
                      ZUF_FIELD(m_nPhotoCount, kInRecord),  ZUF_FIELD(m_strLayoutID, kInRecord),
                      ZUF_FIELD(m_pSourceFiles, kInRecord), ZUF_FIELD(m_nSourceFileCount, kInRecord),
                      ZUF_FIELD(m_bAppClose, kInRecord)};
  }
};
#pragma GCC diagnostic pop
static_assert(fieldlist::CoversOwnMembers(UDOFields::Fields(), fieldlist::DataEnd<CScript>(),
                                          fieldlist::DataEnd<CUDOScript>()),
              "a member of CUDOScript is missing from its field list");

// Each listed member and the key of the line it writes ("File" for the numbered source lines).
constexpr std::pair<const char*, const char*> kUDOKeys[] = {
    {"m_dVersion", "Version"},         {"m_strTarget", "Target"},         {"m_strCaller", "Caller"},
    {"m_bOpening", "Opening"},         {"m_bSelectSource", "SelectSource"}, {"m_bReadingPhoto", "ReadingPhoto"},
    {"m_bSelectPhoto", "SelectPhoto"}, {"m_bSelectLayout", "SelectLayout"}, {"m_nPrintMode", "Print"},
    {"m_nActivePanel", "ActivePanel"}, {"m_nPhotoCount", "PhotoCount"},   {"m_strLayoutID", "LayoutID"},
    {"m_pSourceFiles", "File"},        {"m_nSourceFileCount", "File"},    {"m_bAppClose", "AppClose"}};
static_assert(std::size(kUDOKeys) == std::tuple_size_v<decltype(UDOFields::Fields())>,
              "every field of the hand-over script has its key");

// Every listed member's key is among the lines written.
void CheckEveryFieldWritten(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (([&] {
           if (std::string(f.name) != kUDOKeys[i].first) Mismatch(std::string("the key table is out of order at ") + f.name);
           const std::string key = kUDOKeys[i++].second;
           bool written = false;
           for (const std::string& line : lines) written = written || line.rfind(key, 0) == 0;
           // Without sources the source lines are none; the close flag only when set.
           if (!written && key != "File" && key != "AppClose") Mismatch("no line holds the hand-over's " + key);
         }()),
         ...);
      },
      UDOFields::Fields());
}

// A written hand-over script's lines must be exactly these, in this order, compared in CP932
// (which has no trail byte equal to CR or LF).
// The values the defaults give to the members without a setter.
struct HandOverRest {
  BOOL switches[5] = {FALSE, FALSE, FALSE, FALSE, FALSE};
  int printMode = 0, activePanel = 5, photoCount = 1;
};

void CompareHandOverLines(const std::string& text, const std::string& version, bool close,
                          const std::vector<std::string>& sources, const std::string& layoutId,
                          const HandOverRest& rest = {}) {
  static const char* const kPrintModes[] = {"EasyPrint", "PrintOnly", "FALSE"};
  static const char* const kPanels[] = {"Opening", "SelectSource", "ReadingPhoto", "SelectPhoto", "SelectLayer", "Print"};
  const auto on = [&](int i) { return std::string(rest.switches[i] ? "TRUE" : "FALSE"); };
  std::vector<std::string> expected = {"[General]",
                                       "Version=" + version,
                                       "Target=Vellomatic",
                                       "Caller=TORVANEX",
                                       "[AvailablePanel]",
                                       "Opening=" + on(0),
                                       "SelectSource=" + on(1),
                                       "ReadingPhoto=" + on(2),
                                       "SelectPhoto=" + on(3),
                                       "SelectLayout=" + on(4),
                                       std::string("Print=") + kPrintModes[rest.printMode],
                                       "[StartPanel]",
                                       std::string("ActivePanel=") + kPanels[rest.activePanel]};
  if (close) expected.push_back("AppClose=TRUE");
  expected.push_back("[SelectSource]");
  for (std::size_t i = 0; i < sources.size(); ++i) {
    expected.push_back("File" + std::to_string(i + 1) + "=" + sources[i]);
  }
  for (const std::string& line : {std::string("[SelectPhoto]"), "PhotoCount=" + std::to_string(rest.photoCount),
                                  std::string("[LayoutSelect]")}) {
    expected.push_back(line);
  }
  expected.push_back("LayoutID=" + layoutId);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) Mismatch("the hand-over script's last line has no line end");
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  CheckEveryFieldWritten(expected);
  if (lines.size() != expected.size()) {
    Mismatch("the hand-over script has " + std::to_string(lines.size()) + " lines, " +
             std::to_string(expected.size()) + " expected");
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A value that would end its line, or the file for some readers, is never written.
    if (lines[i].find_first_of(std::string("\r\n\0\x1a", 4)) != std::string::npos) {
      Mismatch("hand-over line " + std::to_string(i + 1) + " holds a line or file end");
    }
    std::string want;
    Check(cp932::FromUtf8(expected[i], &want));
    if (lines[i] != want) Mismatch("hand-over line " + std::to_string(i + 1) + " is '" + lines[i] + "', '" + want + "' expected");
  }
}

// The input cut at 0xFF bytes (never part of UTF-8): the layout id, then up to eight source
// paths; the first byte picks the version and the close flag, the last and the middle one the
// switches, the print mode, the active panel and the photo count.
void HandOver(const std::string& bytes, const std::string& path) {
  if (bytes.empty()) return;
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (parts.size() < 9) {
    const std::size_t end = bytes.find('\xff', start);
    parts.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const unsigned char first = static_cast<unsigned char>(bytes[0]);

  UDOFields script;
  // The last byte and the middle one give the members without a setter.
  const unsigned char last = static_cast<unsigned char>(bytes.back());
  const unsigned char middle = static_cast<unsigned char>(bytes[bytes.size() / 2]);
  HandOverRest rest;
  for (int i = 0; i < 5; ++i) rest.switches[i] = last >> i & 1;
  rest.printMode = (last >> 5) % 3;
  rest.activePanel = middle % 6;
  rest.photoCount = middle / 6;
  script.SetTheRest(rest.switches, rest.printMode, rest.activePanel, rest.photoCount);
  script.SetVersion((first & 0x7F) / 10.0);
  script.SetAppClose(first & 0x80);
  if (!script.SetLayoutID(parts[0])) return;
  const int count = static_cast<int>(parts.size()) - 1;
  std::vector<std::string> sources;  // as the fields hold them
  if (count > 0) {
    auto* files = static_cast<UDOSourceFile*>(
        HeapAllocZero(count * static_cast<int>(sizeof(UDOSourceFile)), nullptr));
    Check(files != nullptr);
    for (int i = 0; i < count; ++i) {
      const std::string& p = parts[static_cast<std::size_t>(i) + 1];
      std::memcpy(files[i], p.data(), p.size() < sizeof(UDOSourceFile) ? p.size() : sizeof(UDOSourceFile) - 1);
      sources.emplace_back(files[i], strnlen(files[i], sizeof(UDOSourceFile)));
    }
    script.SetSourceFiles(files, count);
  }
  if (!script.Write(path)) return;
  // The version as the format prints it ("%#04.2f"), every key without a setter at its default.
  char version[400];
  std::snprintf(version, sizeof version, "%#04.2f", (first & 0x7F) / 10.0);
  CompareHandOverLines(FileBytes(path), version, (first & 0x80) != 0, sources, parts[0], rest);
  // Clear gives back every default but the close flag.
  script.Clear();
  Check(script.Write(path));
  CompareHandOverLines(FileBytes(path), "1.10", (first & 0x80) != 0, {}, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SplitArguments(bytes);

  const std::string input = WorkPath(kFileNames[0]);
  const std::string first = WorkPath(kFileNames[1]);
  const std::string second = WorkPath(kFileNames[2]);
  Check(fs::WriteFileBytes(input, bytes));
  SingleFrame(input, first, second);
  Document(input, first, second);
  HandOver(bytes, WorkPath(kFileNames[3]));
  return 0;
}
