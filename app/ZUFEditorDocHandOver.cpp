// The files the photo-printing program is started with: the layout as a temporary single frame,
// a plain white photo to print, and the hand-over script naming both.
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/ScriptField.h"
#include "Script/UDOScript.h"
#include "app/SiblingApps.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "platform/FsWriteFailure.h"

namespace {

constexpr int kPhotoSide = 601;
constexpr int kPhotoQuality = 100;
constexpr float kVersionWithAppClose = 3.4f;
constexpr double kHandOverVersion = 1.2;

// The script keeps the source list it is given; the list is taken back before the script goes,
// so the script never frees what it does not own.
class SourceListLoan {
 public:
  SourceListLoan(CUDOScript* script, UDOSourceFile* files, int count) : m_script(script) {
    m_script->SetSourceFiles(files, count);
  }
  ~SourceListLoan() { m_script->SetSourceFiles(nullptr, 0); }
  SourceListLoan(const SourceListLoan&) = delete;
  SourceListLoan& operator=(const SourceListLoan&) = delete;

 private:
  CUDOScript* m_script;
};

}  // namespace

BOOL CZUFEditorDoc::PrepareHandOver(std::string& udoPath) {
  try {
    std::string folder;
    // Only the private temporary folder: the fixed names must not be open to other users.
    if (!GetTempFolder(&folder) || folder.empty()) throw 1;
    const std::string usd = folder + "\\zuftemp.usd";
    const std::string jpg = folder + "\\zuftemp.jpg";
    const std::string udo = folder + "\\zuftemp.udo";

    if (SaveSingleFrameFile(usd, TRUE) != 0) throw 2;
    if (FileExists(udo) && !DeleteFileForce(udo)) throw 3;

    CUDOScript script;
    if (!script.SetLayoutID(usd)) throw 4;

    CImage photo;
    if (!photo.Create(kPhotoSide, kPhotoSide)) throw 5;
    photo.FillRect(0, 0, kPhotoSide, kPhotoSide, RGB(255, 255, 255));
    if (photo.SaveJPEG(jpg, 0, kPhotoQuality) != IMG_OK) throw 6;

    std::vector<UDOSourceFile> sources(1);  // zero-filled
    if (!SetScriptField(sources[0], kScriptPathBytes, jpg)) throw 7;
    SourceListLoan loan(&script, sources.data(), static_cast<int>(sources.size()));

    if (GetVellomaticVersion() >= kVersionWithAppClose) {
      script.SetVersion(kHandOverVersion);
      script.SetAppClose(TRUE);
    }
    if (!script.Write(udo)) throw 8;
    udoPath = udo;
    return TRUE;
  } catch (int) {
    return FALSE;
  } catch (const fs::WriteFailure&) {
    // The frame's save into the temporary folder failed on the way.
    return FALSE;
  }
}
