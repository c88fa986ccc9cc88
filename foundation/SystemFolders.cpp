/*
 * Answers what the colour depth is, which system family the platform reports and where shared and
 * personal folders lie. The version test steers two of the folder getters: a newer system is asked
 * for its special folders, while an older one gets a path on the Windows directory's drive or the
 * answer of GetModuleFolder. The common files path is built from that drive on every system.
 */
#include "foundation/SystemFolders.h"

#include <QGuiApplication>
#include <QScreen>

#include "foundation/Paths.h"
#include "foundation/ScreenServices.h"
#include "platform/FsSystem.h"

int GetScreenColorDepth() {
  if (ScreenServices* services = GetScreenServices()) return services->GetScreenColorDepth();
  // Without an application object there is no screen to ask (primaryScreen needs one).
  if (!QGuiApplication::instance()) return 0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 0;
}

BOOL IsWin9x() { return fs::GetVersionInfo().platformId != fs::VER_PLATFORM_WIN32_NT; }

BOOL IsWin2000OrLater() {
  const fs::OsVersionInfo v = fs::GetVersionInfo();
  // Only the major number is compared, so 5.0 passes and 4.0 does not.
  return v.platformId == fs::VER_PLATFORM_WIN32_NT && v.majorVersion > 4;
}

BOOL IsNTFSVolume(const std::string& path) {
  // Folders here are protected by their owner and mode bits, never by access lists.
  (void)path;
  return FALSE;
}

BOOL GetCommonFilesFolder(std::string* out) {
  if (!out) return FALSE;
  std::string windows;
  // The size test comes before the index, so a one-character or empty answer fails cleanly;
  // "C:\WINDOWS" gives "C:\Program Files\Common Files".
  if (!fs::GetWindowsDirectory(&windows) || windows.size() < 2 || windows[1] != ':') return FALSE;
  *out = windows.substr(0, 2) + "\\Program Files\\Common Files";
  return TRUE;
}

BOOL GetUDLDataFolder(std::string* out) {
  if (!out) return FALSE;
  if (IsWin2000OrLater()) {
    std::string data;
    if (!fs::GetSpecialFolderPath(fs::CSIDL_COMMON_APPDATA, &data)) return FALSE;
    *out = JoinPath(data, "UDL");
    return TRUE;
  }
  std::string windows;
  if (!fs::GetWindowsDirectory(&windows) || windows.size() < 2 || windows[1] != ':') return FALSE;
  *out = windows.substr(0, 2) + "\\Documents and Settings\\All Users\\Application Data\\UDL";
  return TRUE;
}

BOOL GetMyDocumentsFolder(std::string* out) {
  if (!out) return FALSE;
  if (!IsWin2000OrLater()) return GetModuleFolder(out);
  std::string documents;
  if (!fs::GetSpecialFolderPath(fs::CSIDL_PERSONAL, &documents)) return FALSE;
  if (documents.back() != '\\') documents += '\\';
  *out = std::move(documents);
  return TRUE;
}
