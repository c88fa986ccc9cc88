/*
 * Fetches the clipboard's text through Qt and turns it into UTF-8 bytes, with an empty string when
 * there is no clipboard, no data or no text in it.
 */
#include "foundation/ClipboardText.h"

#include <cstring>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/gdi/Font.h"

std::string GetClipboardText() {
  EnsureFontSystem();  // the clipboard needs the application object
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return {};
  const QMimeData* data = clipboard->mimeData();
  if (!data || !data->hasText()) return {};
  const QByteArray utf8 = data->text().toUtf8();
  // Text may carry a NUL inside, where C strings end: "ab", NUL, "cd" gives "ab". The array's size
  // bounds the search.
  return std::string(utf8.constData(), strnlen(utf8.constData(), static_cast<size_t>(utf8.size())));
}
