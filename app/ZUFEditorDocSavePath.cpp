// The checks before a frame is written: names the receiving devices accept, folders a format
// may go to, frames a sibling program or a camera on the card still uses, files in the way.
#include <cctype>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "Script/LocalizeScript.h"
#include "app/DialogService.h"
#include "app/FrameFolders.h"
#include "app/MainFrameLink.h"
#include "app/MultibyteText.h"
#include "app/SiblingApps.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/FrameFolderChecks.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/Paths.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/Profile.h"

namespace {

constexpr int kAllowedCharactersText = 149;
constexpr std::size_t kFrameNameBytes = 8;
constexpr std::string_view kReservedPrefix = "MRVA00";
// Page suffixes of a camera set, in the order they are tested.
constexpr const char* kPageSuffixes[] = {"00", "01", "30", "31", "20", "21", "10", "11"};
constexpr const char* kCardFrameFolder = "MVUDL";
// Longest paths, in CP932 bytes: any path given, and the file that is written.
constexpr std::size_t kMaxGivenPathBytes = 260;
constexpr std::size_t kMaxFullPathBytes = 243;
constexpr DWORD kCardReferenceBytes = 129;

enum : int {
  kTextNoObject = 10,
  kTextFolderInTheWayNamed = 383,
  kTextFileInTheWayNamed = 384,
  kTextStringTooLarge = 8,
  kTextBadName = 21,
  kTextTooManyPerRow = 165,
  kTextFolderNotAllowed = 167,
  kTextReadOnlyNamed = 354,
  kTextBadCharacters = 181,
  kTextSiblingBusy = 194,
  kTextReadOnlySetNamed = 355,
  kTextCameraPattern = 207,
  kTextBadLength = 243,
  kTextReservedPrefix = 244,
  kTextUsedByCamera = 263,
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The single-byte characters of text 149, read afresh; none when the file cannot be read.
std::string AllowedCharacters() {
  std::string text;
  std::string bytes;
  CLocalizeScript localize;
  if (!localize.GetCaption(kAllowedCharactersText, &text) || !cp932::FromUtf8(text, &bytes)) return "";
  std::string allowed;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(c)) ++i;  // its trail byte is no character of its own
    else allowed += bytes[i];
  }
  return allowed;
}

bool IsAllowedByte(const std::string& allowed, char c) {
  return !IsLeadByte(static_cast<unsigned char>(c)) && allowed.find(c) != std::string::npos;
}

bool IsCameraPattern(const std::string& name) {
  return name.size() == kFrameNameBytes && name[6] == '_' &&
         std::isalnum(static_cast<unsigned char>(name[7])) != 0;
}

bool HasReservedPrefix(const std::string& name) {
  return name.size() == kFrameNameBytes && MbsEqualNoCase(name.substr(0, 6), kReservedPrefix);
}

// Bytes of the CP932 form; the UTF-8 length, never smaller for the characters CP932 lacks, when
// there is none.
std::size_t Cp932Length(const std::string& text) {
  std::string bytes;
  return cp932::FromUtf8(text, &bytes) ? bytes.size() : text.size();
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && MbsEqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// A read-only file in the way, by name, as the file manager shows it.
void ShowNamed(int textId, const std::string& file) {
  const std::vector<FormatArg> args{fs::ToNativePath(file)};
  MainFrameLink* frame = GetMainFrameLink();
  LocalizedMessageBox(textId, MB_ICONHAND, &args, frame ? frame->GetActiveViewWindow() : nullptr);
}

bool PathExists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false);
}

}  // namespace

int CZUFEditorDoc::CheckSingleFrameName(const char* name) {
  const std::string text = name ? name : "";
  if (text.empty()) return 1;
  std::string bytes;
  // A character without a CP932 form can be in no name a device reads.
  if (!cp932::FromUtf8(text, &bytes)) return 3;
  if (bytes.size() > kFrameNameBytes) return 2;
  const std::string allowed = AllowedCharacters();
  for (char c : bytes) {
    if (!IsAllowedByte(allowed, c)) return 3;
  }
  if (IsCameraPattern(bytes)) return -2;
  if (HasReservedPrefix(bytes)) return -1;
  return 0;
}

int CZUFEditorDoc::CheckDSCFrameName(const char* name) {
  const std::string text = name ? name : "";
  if (text.empty()) return 1;
  std::string bytes;
  if (!cp932::FromUtf8(text, &bytes)) return 3;
  if (bytes.size() != kFrameNameBytes) return 2;
  if (HasReservedPrefix(bytes)) return -1;
  if (!IsCameraPattern(bytes)) return 3;
  const std::string allowed = AllowedCharacters();
  for (std::size_t i = 0; i < 6; ++i) {
    if (!IsAllowedByte(allowed, bytes[i])) return 3;
  }
  return 0;
}

void CZUFEditorDoc::GetMemoryCardFrameNames(const char* driveRoot, std::list<std::string>& out) {
  std::string root = driveRoot ? driveRoot : "";
  if (root.empty() || root.back() != '\\') root += '\\';
  fs::FindFile folders;
  for (bool more = folders.First(root + "DCIM\\*.*"); more; more = folders.Next()) {
    const fs::FindData& folder = folders.Data();
    if (!folder.isDirectory || folder.isLink) continue;
    fs::FindFile references;
    const std::string dir = root + "DCIM\\" + folder.name;
    for (bool ref = references.First(dir + "\\*.ust"); ref; ref = references.Next()) {
      const fs::FindData& file = references.Data();
      if (file.isDirectory) continue;
      const std::string path = dir + "\\" + file.name;
      const std::string value =
          GetPrivateProfileText("HEADER", "Hdusm", "", path.c_str(), kCardReferenceBytes);
      out.push_back(MbsLower(root + kCardFrameFolder + "\\" + value));
    }
  }
}

BOOL CZUFEditorDoc::CheckBeforeSave(int /*kind*/) {
  CLayoutManager* layout = GetLayoutManager();
  if (!layout) return FALSE;
  if (IsDSCFrame()) {
    if (layout->CountItems(-1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) <= 0) {
      ShowMessage(kTextNoObject);
      return FALSE;
    }
  } else {
    if (!layout->CheckItemsPerRow()) {
      ShowMessage(kTextTooManyPerRow);
      return FALSE;
    }
    if (!layout->CheckStringItemSizes()) {
      ShowMessage(kTextStringTooLarge);
      return FALSE;
    }
  }
  if (GetLayoutTitle().empty()) {
    MainFrameLink* frame = GetMainFrameLink();
    if (Dialogs().RunHeaderInfo(frame ? frame->GetMainWindow() : nullptr) == IDCANCEL) return FALSE;
  }
  return TRUE;
}

int CZUFEditorDoc::ValidateSavePath(const char* extArg, const char* pathArg, BOOL genericMessage) {
  const std::string ext = extArg ? extArg : "";
  const std::string path = pathArg ? pathArg : "";
  const bool zuk = MbsEqualNoCase(ext, ".zuk");
  const bool usd = MbsEqualNoCase(ext, ".usd");
  const bool fdp = MbsEqualNoCase(ext, ".fdp");
  const bool usm = MbsEqualNoCase(ext, ".usm");

  if ((usd || usm) && IsInCurrentUDLFolder(path)) {
    std::string program;
    if ((GetVellomaticPath(program) && !program.empty() && IsVellomaticRunning()) ||
        IsDorrimelRunning()) {
      ShowMessage(kTextSiblingBusy);
      return kSavePathSiblingBusy;
    }
  }

  if (usm) {
    // The card's frame folder: a removable medium's letter followed by ":\MVUDL".
    const std::string folder = GetFolderPart(path);
    if (folder.size() == 8 && folder[1] == ':' && MbsEqualNoCase(folder.substr(2), "\\MVUDL")) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
      bool card = false;
      for (const fs::DriveMapping& drive : fs::GetRemovableDrives()) card = card || drive.letter == letter;
      if (card) {
        std::list<std::string> names;
        GetMemoryCardFrameNames(std::string{letter, ':', '\\'}.c_str(), names);
        const std::string lower = MbsLower(path);
        for (const std::string& n : names) {
          if (n == lower) {
            ShowMessage(kTextUsedByCamera);
            return kSavePathUsedByCamera;
          }
        }
      }
    }
  }

  if (Cp932Length(path) >= kMaxGivenPathBytes && !EndsWithNoCase(path, ext)) {
    ShowMessage(kTextBadName);
    return kSavePathBadName;
  }

  std::string base = EndsWithNoCase(path, ext) ? path.substr(0, path.size() - ext.size()) : path;
  if (zuk) {
    while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
  }
  const std::size_t slash = base.find_last_of('\\');
  const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);

  // A single frame's name problem, as text 21 or the specific text.
  auto reportSingleName = [&](int result) {
    int textId = kTextBadName;
    std::vector<FormatArg> args;
    if (!genericMessage) {
      if (result > 0) {
        textId = kTextBadCharacters;
      } else if (result == -1) {
        textId = kTextReservedPrefix;
      } else {
        textId = kTextCameraPattern;
        std::string bytes;
        cp932::FromUtf8(name, &bytes);
        args.emplace_back(std::string(1, bytes.size() >= kFrameNameBytes ? bytes[7] : ' '));
      }
    }
    MainFrameLink* frame = GetMainFrameLink();
    LocalizedMessageBox(textId, MB_ICONHAND, args.empty() ? nullptr : &args,
                        frame ? frame->GetActiveViewWindow() : nullptr);
    return kSavePathBadName;
  };

  if (zuk) {
    if (name.empty() || name[0] == '.') {
      ShowMessage(kTextBadName);
      return kSavePathBadName;
    }
    const int result = CheckSingleFrameName(name.c_str());
    if (result < 0) return reportSingleName(result);
  } else if (IsDSCFrame()) {
    const int result = CheckDSCFrameName(name.c_str());
    if (result != 0) {
      ShowMessage(genericMessage ? kTextBadName
                                 : (result == 1 || result == 2 ? kTextBadLength : kTextBadCharacters));
      return kSavePathBadName;
    }
  } else {
    const int result = CheckSingleFrameName(name.c_str());
    if (result != 0) return reportSingleName(result);
  }

  const std::string full = base + ext;
  const std::string folder = GetFolderPart(full);
  std::vector<std::string> pages;
  if (usm) {
    for (const char* suffix : kPageSuffixes) pages.push_back(folder + "\\" + name.substr(0, 6) + suffix + ".usd");
  }

  if (!PathExists(full) && (zuk || usd || usm)) {
    // The entry in the way is named, so the user knows what to move or rename.
    std::string inTheWay = PathExists(GetCompanionFolder(full)) ? GetCompanionFolder(full) : std::string();
    for (const std::string& page : pages) {
      if (inTheWay.empty() && PathExists(page)) inTheWay = page;
    }
    if (!inTheWay.empty()) {
      fs::FileInfo info;
      const bool folderInTheWay = fs::GetFileInfo(inTheWay, &info, false) && info.isDirectory;
      ShowNamed(folderInTheWay ? kTextFolderInTheWayNamed : kTextFileInTheWayNamed, inTheWay);
      return kSavePathNamesInTheWay;
    }
  }

  if ((zuk || fdp) &&
      (IsInSiblingFrameFolder(full) || IsInCurrentUDLFolder(full) || IsInLegacyUDLFolder(full))) {
    ShowMessage(kTextFolderNotAllowed);
    return kSavePathFolderNotAllowed;
  }

  if (Cp932Length(full) >= kMaxFullPathBytes) {
    ShowMessage(kTextBadName);
    return kSavePathBadName;
  }

  // A file of the companion folder that cannot be read has no write bit either when its mode
  // is 0: the save names it as unreadable, which is what the user must mend. The helpers of a
  // save, cut off or another user's, are none of the frame's files.
  const std::string companion = GetCompanionFolder(full);
  std::string readOnly;
  if (IsReadOnlyFile(full)) {
    readOnly = full;
  } else if (zuk && FindReadOnlyFrameFile(companion, &readOnly) && !FindUnreadableFrameFiles(companion).empty()) {
    readOnly.clear();
  }
  if (!readOnly.empty()) {
    ShowNamed(kTextReadOnlyNamed, readOnly);
    return kSavePathReadOnly;
  }
  for (const std::string& page : pages) {
    if (IsReadOnlyFile(page)) {
      ShowNamed(kTextReadOnlySetNamed, page);
      return kSavePathReadOnly;
    }
  }
  return kSavePathOk;
}
