/*
 * Keeps up to two troubles, keyed told and unsaved, as lines of one small text file. Every change
 * goes the same way: Read parses the file into a Note, one entry is replaced, and Write puts both
 * back, so the other entry survives. Error 0 marks an empty entry throughout. The object holds
 * nothing but the path, so each call sees the file as it then is.
 */
#include "platform/SettingsTroubleNote.h"

#include <charconv>
#include <cstdlib>

#include "platform/Fs.h"
#include "platform/Settings.h"

namespace settings {

namespace {

std::string NativeStateHome() { return NativeUserFolder("XDG_STATE_HOME", ".local/state"); }

// One line of the note: "<key> <error> <file>".
void ReadEntry(const std::string& line, const std::string& key, int* error, std::string* file) {
  // The space is part of the match, so a longer key that begins with the same letters is not taken
  // for this one.
  const std::string prefix = key + ' ';
  if (line.compare(0, prefix.size(), prefix) != 0) return;
  const char* begin = line.data() + prefix.size();
  const char* end = line.data() + line.size();
  int value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // ptr is compared with end before it is read. From "told 13 a b.ini" come 13 and "a b.ini",
  // since only the first space after the number separates. A rejected line leaves the entry as it
  // was.
  if (ec != std::errc() || ptr == end || *ptr != ' ' || value <= 0) return;
  *error = value;
  *file = std::string(ptr + 1, end);
}

std::string EntryLine(const std::string& key, int error, const std::string& file) {
  return key + ' ' + std::to_string(error) + ' ' + file + '\n';
}

}  // namespace

TroubleNote::TroubleNote(const std::string& company, const std::string& appTitle)
    : m_path(fs::FromNativePath(NativeStateHome() + "/" + SafeFileName(company) + "/" + SafeFileName(appTitle) +
                                ".note")) {}

TroubleNote::Note TroubleNote::Read() const {
  Note note;
  std::string bytes;
  if (!fs::ReadFileBytes(m_path, &bytes)) return note;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    // A last line without a line break still counts.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(pos, end - pos);
    ReadEntry(line, "told", &note.told.error, &note.told.file);
    ReadEntry(line, "unsaved", &note.unsaved.error, &note.unsaved.file);
    pos = end + 1;
  }
  return note;
}

bool TroubleNote::Write(const Note& note) const {
  std::string bytes;
  for (const auto& [key, entry] : {std::pair{"told", &note.told}, std::pair{"unsaved", &note.unsaved}}) {
    // A name with a line break would read back as another line.
    if (entry->error > 0 && entry->file.find('\n') == std::string::npos)
      bytes += EntryLine(key, entry->error, entry->file);
  }
  // With nothing to keep the file is removed, and a file GetFileInfo does not find counts as
  // success.
  if (bytes.empty()) {
    fs::FileInfo info;
    return !fs::GetFileInfo(m_path, &info) || fs::DeleteFile(m_path);
  }
  const std::string native = fs::ToNativePath(m_path);
  // The folder has to be there before the file can be written into it.
  return EnsurePrivateNativeFolder(native.substr(0, native.rfind('/'))) && fs::WriteFileBytes(m_path, bytes);
}

bool TroubleNote::WasTold(const std::string& file, int error) const {
  const Note note = Read();
  return note.told.error == error && note.told.file == file;
}

bool TroubleNote::SetTold(const std::string& file, int error) {
  Note note = Read();
  note.told = Entry{error, file};
  return Write(note);
}

void TroubleNote::ForgetTold() {
  Note note = Read();
  // Without a told entry the file is not touched.
  if (note.told.error == 0) return;
  note.told = Entry{};
  Write(note);
}

bool TroubleNote::SetUnsaved(const fs::WriteFailure& failure) {
  Note note = Read();
  note.unsaved = Entry{failure.error, failure.path};
  return Write(note);
}

fs::WriteFailure TroubleNote::TakeUnsaved() {
  Note note = Read();
  if (note.unsaved.error == 0) return fs::WriteFailure{};
  // Copied out first, because the entry is cleared before the note is written back.
  const fs::WriteFailure failure{note.unsaved.error, note.unsaved.file};
  note.unsaved = Entry{};
  Write(note);
  return failure;
}

}  // namespace settings
