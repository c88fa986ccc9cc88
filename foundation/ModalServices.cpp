/*
 * Routes desktop requests to one process-wide object and gives fixed answers while none is
 * installed. A request loads the atomic pointer once, so the null test and the call see the same
 * object. Nothing here owns that object, so it must outlive the calls and wait cursors using it.
 */
#include "foundation/ModalServices.h"

#include <atomic>

#include "platform/AsciiCase.h"

namespace {
std::atomic<ModalServices*> g_services{nullptr};

// "D:\", "d:" and "D:/" name the same root.
bool SameRoot(const std::string& a, const std::string& b) {
  if (a.size() < 2 || b.size() < 2 || a[1] != ':' || b[1] != ':') return false;
  if (ascii::ToUpper(a[0]) != ascii::ToUpper(b[0])) return false;
  // At most one separator may follow the colon, so "D:\Photos" matches no root.
  auto rest = [](const std::string& s) { return s.size() == 2 || (s.size() == 3 && (s[2] == '\\' || s[2] == '/')); };
  return rest(a) && rest(b);
}
}  // namespace

void SetModalServices(ModalServices* services) { g_services.store(services); }

ModalServices* GetModalServices() { return g_services.load(); }

int ShowMessageBox(Window* owner, int textId, const std::string& text, const std::string& caption,
                   UINT type) {
  ModalServices* s = g_services.load();
  return s ? s->MessageBox(owner, textId, text, caption, type) : 0;
}

std::vector<DriveRoot> GetDriveRoots() {
  ModalServices* s = g_services.load();
  return s ? s->GetDriveRoots() : std::vector<DriveRoot>();
}

UINT GetDriveType(const std::string& root) {
  for (const DriveRoot& d : GetDriveRoots())
    if (SameRoot(d.root, root)) return d.type;
  return DRIVE_NO_ROOT_DIR;
}

RECT GetWorkArea() {
  ModalServices* s = g_services.load();
  return s ? s->GetWorkArea() : RECT{};
}

SIZE GetScreenResolution() {
  ModalServices* s = g_services.load();
  return s ? s->GetScreenResolution() : SIZE{96, 96};
}

// The stored pointer lets the destructor end the wait on the object that began it, even if another
// is installed meanwhile.
CWaitCursor::CWaitCursor() : m_services(g_services.load()) {
  if (m_services) m_services->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
  if (m_services) m_services->EndWaitCursor();
}
