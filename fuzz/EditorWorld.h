#pragma once
// The editor below its windows for the fuzz targets that open and save frames through the
// document: a private folder below TMPDIR with the user's store, the temporary folder, the
// frames read and the frames saved; the program's localization file and artwork; an
// application with default settings; and the pictures the seeds name beside the frames: a
// photo ("photo.jpg") and a background picture ("back.bmp"). The message boxes shown are
// recorded.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ArtworkResources.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

namespace editorworld {

struct World {
  explicit World(const char* name);

  std::string root;    // native
  std::string frames;  // Windows form, the input's folder
  std::string saved;   // Windows form, where the page is saved
  std::unique_ptr<FakeFoundationServices> shell;
  std::unique_ptr<FakeModalServices> modal;
  std::unique_ptr<CZUFEditorApp> app;
  std::unique_ptr<ArtworkResourceProvider> artwork;
};

inline World::World(const char* name) {
  root = fuzzscratch::Folder(name);
  for (const char* sub : {"/tmp", "/config", "/runtime", "/data", "/frames", "/saved"})
    fs::CreateDirectory(fs::FromNativePath(root + sub), 0700);
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  new QApplication(argc, argv);  // lives as long as the process

  frames = fs::FromNativePath(root + "/frames");
  saved = fs::FromNativePath(root + "/saved");
  shell = std::make_unique<FakeFoundationServices>(
      fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini"));
  modal = std::make_unique<FakeModalServices>();
  app = std::make_unique<CZUFEditorApp>();
  SetZUFEditorApp(app.get());
  artwork = std::make_unique<ArtworkResourceProvider>(fs::FromNativePath(ZUF_SOURCE_ROOT "/res"));
  SetResourceProvider(artwork.get());

  // The smallest pictures a frame takes are 160 x 160.
  std::vector<BYTE> pixels(240 * 200 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 + i / 960);
  CJpegFile photo;
  if (photo.SaveRaw(frames + "\\photo.jpg", pixels.data(), nullptr, 240, 180) != IMG_OK) std::abort();
  CBMPFile back;
  if (back.SaveRaw(frames + "\\back.bmp", pixels.data(), nullptr, 180, 240) != IMG_OK) std::abort();
}

// Made on the first call (name starts the folder's name); lives as long as the process.
inline World& TheWorld(const char* name) {
  static World* world = new World(name);
  return *world;
}

// The ids of the boxes shown since the last clear of the world's recorder.
inline std::vector<int> BoxIds(const World& world) {
  std::vector<int> ids;
  for (const RecordedBox& box : world.modal->boxes) ids.push_back(box.textId);
  return ids;
}

inline bool Shown(const std::vector<int>& ids, int id) {
  for (int shown : ids)
    if (shown == id) return true;
  return false;
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

inline std::string Ids(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += " " + std::to_string(id);
  return text.empty() ? " none" : text;
}

}  // namespace editorworld
