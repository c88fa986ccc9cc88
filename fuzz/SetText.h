#pragma once
// A camera set file (".usm") read by the script text rules of fuzz/script/ScriptText.h and none
// of the readers' code, for the targets that compare what a reader made of a set with the file.
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/script/ScriptText.h"
#include "platform/Codepage.h"

namespace settext {

// What the set file says, by its own rules: after the first significant line "[HEADER]", the key
// lines in this order, each "name=value" (a name and value trimmed): HdRevision (a decimal),
// HdTitle and HdComment (quoted, each may be left out), HdCapability (a whole number),
// HdClassification (a decimal), HdCount (a whole number), one HdFilename (quoted) per page,
// at least one and as many as the count, then HdDSCThumbnail (quoted, may be left out).
// Anything after them is not read.
class SetText {
 public:
  enum class Verdict { kWellFormed, kMalformed, kUnsure };

  explicit SetText(std::string bytes) {
    const std::size_t eof = bytes.find('\x1a');
    if (eof != std::string::npos) bytes.resize(eof);
    std::string utf8;
    if (!cp932::ToUtf8(bytes, &utf8)) return;  // the reader's text rules alone decide
    for (std::size_t pos = 0; pos < utf8.size();) {
      std::size_t end = utf8.find('\n', pos);
      if (end == std::string::npos) end = utf8.size();
      std::string line = scripttext::Significant(utf8.substr(pos, end - pos));
      if (!line.empty()) lines_.push_back(std::move(line));
      pos = end + 1;
    }
    verdict_ = Read();
  }

  Verdict verdict() const { return verdict_; }
  int count = 0;
  std::vector<std::string> names;
  std::string title, comment;
  // The numbers of a well-formed set and its camera thumbnail, as written (quotes taken off).
  double revision = 0, classification = 0;
  int capability = 0;
  std::string dscThumbnail;

 private:
  // The value of the next line when it is the key name.
  std::optional<std::string> Key(const char* name) {
    if (next_ >= lines_.size()) return std::nullopt;
    const std::string& line = lines_[next_];
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0 || scripttext::Trimmed(line.substr(0, equals)) != name) {
      return std::nullopt;
    }
    ++next_;
    return scripttext::Trimmed(line.substr(equals + 1));
  }

  // A number the reader plainly takes (digits, a minus sign, a point when decimal), plainly
  // refuses (empty, or any other character), or may take either way (long or odd forms).
  static Verdict Number(const std::string& v, bool decimal) {
    if (v.empty() || v.find_first_not_of(decimal ? "0123456789.-" : "0123456789-+") != std::string::npos) {
      return Verdict::kMalformed;
    }
    const std::size_t sign = v[0] == '-' ? 1 : 0;
    const std::size_t point = decimal ? v.find('.', sign) : std::string::npos;
    const std::string whole = v.substr(sign, point == std::string::npos ? std::string::npos : point - sign);
    const std::string part = point == std::string::npos ? "1" : v.substr(point + 1);
    const auto digits = [](const std::string& d, std::size_t most) {
      return !d.empty() && d.size() <= most && d.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(whole, decimal ? 6 : 9) && digits(part, 6) ? Verdict::kWellFormed : Verdict::kUnsure;
  }

  static Verdict Worst(Verdict a, Verdict b) {
    if (a == Verdict::kMalformed || b == Verdict::kMalformed) return Verdict::kMalformed;
    return a == Verdict::kUnsure || b == Verdict::kUnsure ? Verdict::kUnsure : Verdict::kWellFormed;
  }

  static double Decimal(const std::string& v) {
    double d = 0;
    std::from_chars(v.data(), v.data() + v.size(), d);
    return d;
  }

  Verdict Read() {
    if (lines_.empty() || lines_[0] != "[HEADER]") return Verdict::kMalformed;
    next_ = 1;
    const std::optional<std::string> revisionText = Key("HdRevision");
    if (!revisionText) return Verdict::kMalformed;
    Verdict verdict = Number(*revisionText, true);
    revision = Decimal(*revisionText);
    for (auto [name, text] : {std::pair{"HdTitle", &title}, std::pair{"HdComment", &comment}}) {
      if (const std::optional<std::string> v = Key(name)) {
        const std::optional<std::string> unquoted = scripttext::Unquoted(*v);
        if (!unquoted) return Verdict::kMalformed;
        *text = *unquoted;
      }
    }
    const std::optional<std::string> capabilityText = Key("HdCapability");
    if (!capabilityText) return Verdict::kMalformed;
    verdict = Worst(verdict, Number(*capabilityText, false));
    std::from_chars(capabilityText->data() + (capabilityText->front() == '+'),
                    capabilityText->data() + capabilityText->size(), capability);
    const std::optional<std::string> classificationText = Key("HdClassification");
    if (!classificationText) return Verdict::kMalformed;
    verdict = Worst(verdict, Number(*classificationText, true));
    classification = Decimal(*classificationText);
    const std::optional<std::string> counted = Key("HdCount");
    if (!counted) return Verdict::kMalformed;
    const Verdict countVerdict = Number(*counted, false);
    verdict = Worst(verdict, countVerdict);
    while (const std::optional<std::string> v = Key("HdFilename")) {
      const std::optional<std::string> unquoted = scripttext::Unquoted(*v);
      if (!unquoted) return Verdict::kMalformed;
      names.push_back(*unquoted);
    }
    if (names.empty()) return Verdict::kMalformed;
    if (countVerdict == Verdict::kWellFormed) {
      count = std::stoi(*counted);
      if (count != static_cast<int>(names.size())) return Verdict::kMalformed;
    }
    if (const std::optional<std::string> v = Key("HdDSCThumbnail")) {
      const std::optional<std::string> unquoted = scripttext::Unquoted(*v);
      if (!unquoted) return Verdict::kMalformed;
      dscThumbnail = *unquoted;
    }
    return verdict;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  Verdict verdict_ = Verdict::kUnsure;
};

}  // namespace settext
