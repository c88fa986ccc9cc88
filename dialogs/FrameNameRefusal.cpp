#include "dialogs/FrameNameRefusal.h"

#include <vector>

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"

void ShowFrameNameRefusal(int code, const std::string& name, Window* owner) {
  if (code == 0) return;
  if (code == -2) {
    // The text comes from the localization file: it is filled by the literal-safe formatter.
    const std::vector<FormatArg> args{name.size() >= 8 ? name.substr(7, 1) : std::string()};
    LocalizedMessageBox(207, MB_OK | MB_ICONERROR, &args, owner);
    return;
  }
  LocalizedMessageBox(code > 0 ? 13 : 244, MB_OK | MB_ICONERROR, nullptr, owner);
}
