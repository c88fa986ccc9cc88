#pragma once
// The program's resources by id, as the running program installs them: the photo frames'
// sample pictures (res\pictures), the layout page's own cursors, and the artwork files of
// res\bitmaps, res\icons and res\cursors. Each id is answered by the first source that has it,
// in that order, so the sample pictures and the layout's cursors win over any artwork file of
// the same id.
#include <string>

#include "dialogs/ArtworkResources.h"
#include "layout/LayoutCursors.h"
#include "layout/SamplePictures.h"
#include "platform/gdi/Cursor.h"
#include "platform/gdi/Icon.h"

class ProgramResources : public ResourceProvider, public CursorProvider {
 public:
  // folder: the resource folder (Windows form, with or without its trailing backslash).
  explicit ProgramResources(const std::string& folder);
  // The "res" folder beside the executable ("" when the executable's folder is unknown).
  static std::string DefaultFolder();

  HBITMAP LoadBitmapResource(int id) override;
  HICON LoadIconResource(int id) override;
  HBITMAP LoadBitmapResourceAt(int id, double ratio) override;
  HICON LoadIconResourceAt(int id, double ratio) override;
  HCURSOR LoadCursorResource(int id) override;

  // The resource folder, with its trailing backslash ("" when unknown).
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
  SamplePictureProvider m_samples;
  LayoutCursorProvider m_layoutCursors;
  ArtworkResourceProvider m_artwork;
};
