/*
 * Holds the process-wide dialog service in an atomic pointer; Dialogs() puts a cancelling one in
 * place of null, so its callers need no test, while GetDialogService() hands out the null itself.
 */
#include "app/DialogService.h"

#include <atomic>

namespace {

std::atomic<DialogService*> g_service{nullptr};

// A run without dialogs: everything is cancelled and nothing changes.
class CancellingDialogService : public DialogService {
 public:
  int RunNewWizard(QWidget*, int) override { return IDCANCEL; }
  int RunSelectSave(QWidget*, int) override { return IDCANCEL; }
  int RunHeaderInfo(QWidget*) override { return IDCANCEL; }
  int RunSetEnv(QWidget*) override { return IDCANCEL; }
  int RunSetGrid(QWidget*, GridDialogValues*) override { return IDCANCEL; }
  int RunSetLine(QWidget*, int*) override { return IDCANCEL; }
  int RunSetRollPaper(QWidget*, RollPaperDialogValues*) override { return IDCANCEL; }
};

}  // namespace

void SetDialogService(DialogService* service) { g_service.store(service); }

DialogService* GetDialogService() { return g_service.load(); }

DialogService& Dialogs() {
  // Made on the first call and kept until the program exits, so the returned reference does not
  // dangle.
  static CancellingDialogService cancelling;
  DialogService* service = g_service.load();
  return service ? *service : cancelling;
}
