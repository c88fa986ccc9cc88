#pragma once
// The toolkit texts its own Japanese translation lacks: the file chooser names the kind of a
// folder, a drive or a link under a context the translation does not carry, so "Folder" would
// stand in English in the chooser's type column. Installed beside that translation.
#include <QTranslator>

class ToolkitTextSupplement : public QTranslator {
  Q_OBJECT

 public:
  using QTranslator::QTranslator;

  // The Japanese text of a missing string; an empty string for every other one, so that the
  // toolkit's own translation answers those.
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
};
