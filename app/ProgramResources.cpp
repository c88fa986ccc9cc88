/*
 * Answers resource requests by asking its providers in turn and returning the first handle that is
 * not null. Icons have a single source, the artwork.
 */
#include "app/ProgramResources.h"

namespace {

std::string WithBackslash(std::string folder) {
  // An empty folder stays empty; a lone backslash would name the root of a drive.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

// The other members are built from m_folder, so it must stay declared ahead of them in the class.
ProgramResources::ProgramResources(const std::string& folder)
    : m_folder(WithBackslash(folder)),
      m_samples(m_folder.empty() ? std::string() : m_folder + "pictures"),
      m_artwork(m_folder) {}

std::string ProgramResources::DefaultFolder() { return ArtworkResourceProvider::DefaultFolder(); }

HBITMAP ProgramResources::LoadBitmapResource(int id) {
  if (HBITMAP sample = m_samples.LoadBitmapResource(id)) return sample;
  return m_artwork.LoadBitmapResource(id);
}

HICON ProgramResources::LoadIconResource(int id) { return m_artwork.LoadIconResource(id); }

HBITMAP ProgramResources::LoadBitmapResourceAt(int id, double ratio) {
  // Sample pictures are asked for without the ratio, so only artwork is chosen by it.
  if (HBITMAP sample = m_samples.LoadBitmapResource(id)) return sample;
  return m_artwork.LoadBitmapResourceAt(id, ratio);
}

HICON ProgramResources::LoadIconResourceAt(int id, double ratio) {
  return m_artwork.LoadIconResourceAt(id, ratio);
}

HCURSOR ProgramResources::LoadCursorResource(int id) {
  if (HCURSOR cursor = m_layoutCursors.LoadCursorResource(id)) return cursor;
  return m_artwork.LoadCursorResource(id);
}
