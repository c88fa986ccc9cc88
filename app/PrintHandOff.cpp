/*
 * Decides whether the layout can be handed to the separate printing program, and launches that
 * program with the script's path. The check looks at the document first and at the installed
 * program second, and it changes neither.
 */
#include "app/PrintHandOff.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "app/SiblingApps.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/HeldInput.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

BOOL IsPrintAvailable(CZUFEditorDoc* doc) {
  CLayoutManager* lm = doc ? doc->GetLayoutManager() : nullptr;
  if (!lm) return FALSE;
  if (doc->IsDSCFrame()) {
    if (doc->GetPrintAreaMode() < CZUFEditorDoc::kFirstPrintArea) return FALSE;
    // In a camera set only photo frames count, so a page holding just other items does not enable
    // printing.
    if (lm->CountItems(-1, 1, RUNTIME_CLASS(CInsertImageFrameItem)) <= 0) return FALSE;
  } else if (lm->CountItems(-1, 1, nullptr) <= 0) {
    return FALSE;
  }
  std::string program;
  if (!GetVellomaticPath(program) || program.empty()) return FALSE;
  if (IsVellomaticRunning()) return FALSE;
  return GetVellomaticVersion() >= kLeastPrintingVersion ? TRUE : FALSE;
}

BOOL StartPrintingProgram(const std::string& program, const std::string& udoPath) {
  if (program.empty() || udoPath.empty()) return FALSE;
  const QString exe = QString::fromStdString(fs::ToNativePath(program));
  const QStringList arguments{QStringLiteral("-f"), QString::fromStdString(fs::ToNativePath(udoPath))};
  // TRUE says that the process began, not that anything was printed; no result comes back from it.
  return QProcess::startDetached(exe, arguments) ? TRUE : FALSE;
}

void DispatchPendingDroppingInput() { DeliverWaitingEventsDroppingInput(); }
