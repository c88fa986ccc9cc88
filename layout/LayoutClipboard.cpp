/*
 * Backs the layout's copy and paste with Qt's clipboard and lets another implementation take its
 * place. Writing and reading use one MIME type, and both they and the queries reach Qt through the
 * same private accessors, which bring up the application object first. Callers get the current
 * implementation from a getter that prefers the installed pointer and falls back to a
 * function-local static.
 */
#include "layout/LayoutClipboard.h"

#include <atomic>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "layout/LayoutClipboardStream.h"
#include "platform/gdi/Font.h"

namespace {

class SystemLayoutClipboard : public LayoutClipboard {
 public:
  BOOL SetData(const std::string& bytes) override {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return FALSE;
    auto* data = new QMimeData;
    data->setData(kLayoutClipboardMimeType,
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(data);  // the clipboard owns it now
    std::string back;
    // The read-back turns a clipboard that did not take the data into FALSE.
    return GetData(&back) && back == bytes ? TRUE : FALSE;
  }

  BOOL GetData(std::string* out) override {
    if (!out) return FALSE;
    out->clear();
    const QMimeData* data = MimeData();
    if (!data || !data->hasFormat(kLayoutClipboardMimeType)) return FALSE;
    const QByteArray bytes = data->data(kLayoutClipboardMimeType);
    // The explicit length keeps zero bytes inside the record.
    out->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return TRUE;
  }

  BOOL IsDataAvailable() override {
    const QMimeData* data = MimeData();
    return data && data->hasFormat(kLayoutClipboardMimeType) ? TRUE : FALSE;
  }

  int CountFormats() override {
    const QMimeData* data = MimeData();
    return data ? static_cast<int>(data->formats().size()) : 0;
  }

 private:
  static QClipboard* Clipboard() {
    EnsureFontSystem();  // the clipboard needs the application object
    return QGuiApplication::clipboard();
  }
  static const QMimeData* MimeData() {
    const QClipboard* clipboard = Clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
  }
};

std::atomic<LayoutClipboard*> g_installed{nullptr};

}  // namespace

LayoutClipboard* GetLayoutClipboard() {
  static SystemLayoutClipboard system;
  LayoutClipboard* installed = g_installed.load();
  return installed ? installed : &system;
}

// Only the raw pointer is kept, so install null or another clipboard before destroying this one.
void SetLayoutClipboard(LayoutClipboard* clipboard) { g_installed.store(clipboard); }
