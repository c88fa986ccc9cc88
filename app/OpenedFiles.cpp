/*
 * Turns native paths from the command line or a drop into the program's form.
 */
#include "app/OpenedFiles.h"

#include <QMimeData>
#include <QUrl>

#include "foundation/Paths.h"
#include "platform/Fs.h"

std::string CommandLineFile(const std::vector<std::string>& arguments) {
  bool optionsEnd = false;
  for (const std::string& a : arguments) {
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
      continue;
    }
    // A lone "-" also counts as an option; after "--" a name such as "-a" is taken as a file.
    if (a.empty() || (!optionsEnd && a[0] == '-')) continue;
    std::string path = fs::FromNativePath(a);
    std::string longPath;
    // When no long form is found, the converted path is returned as it is.
    if (MakeLongPathName(&longPath, path, TRUE)) path = longPath;
    return path;
  }
  return "";
}

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.push_back(fs::FromNativePath(url.toLocalFile().toStdString()));
  }
  return files;
}
