/*
 * Loads the toolkit's Japanese translation and its supplement into the application and takes both
 * out again; two static pointers remember what is installed.
 */
#include "app/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "app/ToolkitTextSupplement.h"

namespace {

// The toolkit's base module carries the texts of every dialog the program shows.
constexpr const char* kTranslationName = "qtbase_ja";

// Parented to the application object, so that they go with it.
QPointer<QTranslator>& Installed() {
  // A QPointer turns null when its translator is destroyed, so a removal after the application
  // object has gone finds nothing to do.
  static QPointer<QTranslator> installed;
  return installed;
}
QPointer<QTranslator>& InstalledSupplement() {
  static QPointer<QTranslator> installed;
  return installed;
}

}  // namespace

bool InstallToolkitTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (Installed()) return true;
  auto* translator = new QTranslator(app);
  if (!translator->load(QString::fromLatin1(kTranslationName),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  Installed() = translator;
  // Qt asks the translator installed last first, so the supplement is consulted before the base
  // translation.
  auto* supplement = new ToolkitTextSupplement(app);
  QCoreApplication::installTranslator(supplement);
  InstalledSupplement() = supplement;
  return true;
}

void RemoveToolkitTranslation() {
  for (QPointer<QTranslator>* installed : {&InstalledSupplement(), &Installed()}) {
    if (!*installed) continue;
    QCoreApplication::removeTranslator(*installed);
    // Deleting also clears the QPointer, so a later install starts afresh.
    delete installed->data();
  }
}
