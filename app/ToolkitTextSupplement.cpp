/*
 * Looks a toolkit text up by context and source in a small fixed table and returns its Japanese
 * wording.
 */
#include "app/ToolkitTextSupplement.h"

#include <cstring>

namespace {

struct Text {
  const char* context;
  const char* source;
  const char* japanese;
};

// The words are those the toolkit's translation uses for the same texts in its file chooser.
constexpr Text kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "File Folder", "ファイルフォルダ"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "File", "ファイル"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Alias", "エイリアス"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
};

}  // namespace

QString ToolkitTextSupplement::translate(const char* context, const char* sourceText, const char*,
                                         int) const {
  // std::strcmp needs two valid strings, so a null pointer counts as not found.
  if (!context || !sourceText) return {};
  for (const Text& t : kTexts)
    if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
      return QString::fromUtf8(t.japanese);
  // A null string, not merely an empty one: Qt then goes on to the next installed translator.
  return {};
}
