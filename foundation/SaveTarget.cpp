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

// The path as the disk spells the entry it reaches (case included); path when there is none.
std::string AsOnDisk(const std::string& path) {
  const std::string native = fs::ToNativePath(path);
  if (native.empty() || !Exists(path)) return path;
  return fs::FromNativePath(native);
}

}  // namespace

std::string IndistinctTwinOf(const std::string& path) {
  const std::string companion = WithoutExtension(path);
  const std::string name = NamePart(companion);
  // A script names the folder in its stored form; where that is the folder's own spelling the
  // exact name always wins.
  if (fs::EqualsNoCase(cp932::NameForm(name), name)) return "";
  const std::vector<std::string> folders = fs::StoredFormTwins(companion);
  if (!folders.empty()) return folders.front();
  // A twin frame beside it names a folder of the stored form as its own, now or once it saves.
  const std::vector<std::string> frames = fs::StoredFormTwins(path);
  return frames.empty() ? std::string() : frames.front();
}

SaveTarget FindSaveTarget(const std::string& path, bool companion) {
  SaveTarget target;
  target.path = path;
  if (Exists(path)) {
    target.path = AsOnDisk(path);
    target.replacesUnasked = NamePart(target.path) != NamePart(path);
  } else {
    const std::vector<std::string> twins = fs::StoredFormTwins(path);
    if (twins.size() > 1) {
      // Several look-alikes, each of which the typed name could mean: none is taken for it.
      target.indistinctTwin = twins.front();
      return target;
    }
    if (twins.size() == 1) {
      target.path = twins.front();
      target.replacesUnasked = true;
    }
  }
  if (!companion) return target;
  target.indistinctTwin = IndistinctTwinOf(target.path);
  // A companion folder there without its frame file is written over too.
  if (!Exists(target.path)) {
    const std::string folder = WithoutExtension(target.path);
    if (Exists(folder)) target.replacesUnasked = true;
  }
  return target;
}
