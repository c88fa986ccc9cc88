#include "foundation/SaveTarget.h"

#include <vector>

#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace {

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without the extension of its name (the companion folder of a frame file).
std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool Exists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false);
}

// The name is not its own stored form: a frame file holds it as a look-alike (〜 as ～).
bool StoredOtherwise(const std::string& name) { return cp932::NameForm(name) != name; }

}  // namespace

std::string IndistinctTwinOf(const std::string& path) {
  const std::string companion = WithoutExtension(path);
  // A script names the folder in its stored form; where that is the folder's own spelling the
  // exact name always wins.
  if (!StoredOtherwise(NamePart(companion))) return "";
  const std::vector<std::string> folders = fs::TwinsOf(companion);
  if (!folders.empty()) return folders.front();
  // A twin frame beside it names a folder of the stored form as its own, now or once it saves.
  const std::vector<std::string> frames = fs::TwinsOf(path);
  return frames.empty() ? std::string() : frames.front();
}

SaveTarget FindSaveTarget(const std::string& path, bool companion) {
  SaveTarget target;
  target.path = path;
  // A name the frame files hold as itself is a new file of its own beside any twin (PHOTO.zuk
  // beside Photo.zuk). One they hold as a look-alike could not be told from a twin there: the
  // save goes to that twin, once asked, or to none when there are several.
  if (!Exists(path) && StoredOtherwise(NamePart(path))) {
    const std::vector<std::string> twins = fs::TwinsOf(path);
    if (twins.size() > 1) {
      target.indistinctTwin = twins.front();
      return target;
    }
    if (twins.size() == 1) {
      target.path = twins.front();
      target.replacesUnasked = true;
    }
  }
  if (companion) target.indistinctTwin = IndistinctTwinOf(target.path);
  return target;
}
