#pragma once
// Frames to pack, made in the test's folder: layout scripts with their thumbnails, sounds and
// pictures, frame sets, hand-made packages, and a snapshot of a folder tree to tell what an
// operation left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package/PZUFPackage.h"
#include "package/PathBuffer.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace pkgfix {

using sdktest::Lines;
using sdktest::Native;
using sdktest::Path;
using sdktest::Win;

inline void Put(const std::string& relative, const std::string& bytes) {
  zuftest::WriteNativeFile(Native(relative), bytes);
}
inline std::string Get(const std::string& relative) { return zuftest::ReadNativeFile(Native(relative)); }
inline bool Exists(const std::string& relative) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(Native(relative), ec));
}

// Bytes that differ from file to file.
inline std::string Content(const std::string& tag, std::size_t n = 300) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 31 + tag.size() * 7 + tag[0]) & 0xFF));
  return tag + ":" + s;
}

struct LayoutPlan {
  std::string thumbnail;              // "HdThumbnail" value, empty for none
  std::string sound;                  // "HdSound" value
  std::vector<std::string> pictures;  // fixed pictures, in script order
  std::vector<std::string> frames;    // insert frames (frame number 1, 2, ...) with these names
};

// A revision-2 layout script as the program writes it (UTF-8 here, CP932 on disk).
inline std::string LayoutText(const LayoutPlan& plan) {
  std::string extra;
  if (!plan.thumbnail.empty()) extra += "HdThumbnail=\"" + plan.thumbnail + "\"\r\n";
  if (!plan.sound.empty()) extra += "HdSound=\"" + plan.sound + "\"\r\n";
  std::string text = sdktest::Header("A4", "42,42,42,42", extra) + Lines({"[PAGE]"});
  int top = 0;
  for (const std::string& p : plan.pictures) {
    text += "DrawPicture(\"" + p + "\",0,0," + std::to_string(top) + ",100," + std::to_string(top + 99) + ",0,0,0)\r\n";
    top += 100;
  }
  int number = 1;
  for (const std::string& f : plan.frames) {
    text += "DrawPicture(\"" + f + "\"," + std::to_string(number++) + ",0,0,100,100,0,0,0)\r\n";
  }
  text += "DrawLine(0,0,100,0,2,0,0,0)\r\n";
  return text;
}

inline void PutLayout(const std::string& relative, const LayoutPlan& plan) {
  sdktest::WriteScript(relative, LayoutText(plan));
}

// A frame set file naming the pages; extra lines go into its header.
inline std::string SetText(const std::vector<std::string>& pages, const std::string& revision,
                           const std::string& classification, const std::string& dscThumbnail) {
  std::string text = "[HEADER]\r\n";
  if (!revision.empty()) text += "HdRevision=" + revision + "\r\n";
  text += "HdTitle=\"Set title\"\r\nHdComment=\"Set comment\"\r\nHdCapability=245000\r\n";
  if (!classification.empty()) text += "HdClassification=" + classification + "\r\n";
  text += "HdCount=" + std::to_string(pages.size()) + "\r\n";
  for (const std::string& p : pages) text += "HdFilename=\"" + p + "\"\r\n";
  if (!dscThumbnail.empty()) text += "HdDSCThumbnail=\"" + dscThumbnail + "\"\r\n";
  return text;
}

// A camera frame set as the camera set save lays it out: ABCDEF_0.usm, 8 pages beside it, and
// the companion folder ABCDEF_0 with the camera thumbnail, the frame picture and the page
// thumbnail that every page shares. Answers the set file's relative path.
inline std::string PutCameraSet(const std::string& folder) {
  const char* pages[] = {"00", "01", "11", "10", "21", "20", "31", "30"};
  std::vector<std::string> names;
  for (const char* p : pages) {
    const std::string name = std::string("ABCDEF") + p + ".usd";
    names.push_back(name);
    PutLayout(folder + "/" + name, {".\\ABCDEF_0\\THUMB.USF", "", {".\\ABCDEF_0\\ABCDEF_0.eff"}, {""}});
  }
  Put(folder + "/ABCDEF_0/ABCDEF_0.ctf", Content("ctf", 5000));
  Put(folder + "/ABCDEF_0/ABCDEF_0.eff", Content("eff", 20000));
  Put(folder + "/ABCDEF_0/THUMB.USF", Content("usf", 3000));
  sdktest::WriteScript(folder + "/ABCDEF_0.usm", SetText(names, "01.00", "00.01", ".\\ABCDEF_0\\ABCDEF_0.ctf"));
  return folder + "/ABCDEF_0.usm";
}

// A package written straight from files, bypassing the analysis, so that its scripts may say
// anything. Each source is (group, file name, bytes); the files are made in folder "src/<tag>".
struct Source {
  int group;
  std::string name;
  std::string bytes;
};
inline std::string PutRawPackage(const std::string& relative, const std::string& tag,
                                 const std::vector<Source>& sources) {
  std::vector<PathBuffer> groups[5];
  for (const Source& s : sources) {
    const std::string file = "src/" + tag + "/" + s.name;
    Put(file, s.bytes);
    groups[s.group].push_back(Path(Win(file)));
  }
  PZUFPackage writer;
  const auto n = [&](int g) { return static_cast<int>(groups[g].size()); };
  EXPECT_EQ(writer.Write(Path(Win(relative)), n(0), groups[0].data(), n(1), groups[1].data(), n(2), groups[2].data(),
                         n(3), groups[3].data(), n(4), groups[4].data()),
            0);
  return Get(relative);
}

// A file's bytes in a form short enough to show in a failure.
inline std::string Describe(const std::string& bytes) {
  return "file of " + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry below a native folder (links not followed): relative path -> kind and bytes.
inline std::map<std::string, std::string> Tree(const std::string& nativeFolder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!std::filesystem::exists(nativeFolder, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(nativeFolder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = std::filesystem::relative(it->path(), nativeFolder).string();
    if (it->is_symlink()) {
      out[rel] = "link -> " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel] = "folder";
    } else {
      out[rel] = Describe(zuftest::ReadNativeFile(it->path().string()));
    }
  }
  return out;
}

}  // namespace pkgfix
