#pragma once
// The boundary of every public script operation: failures inside are the integer 0 thrown
// through the check helpers, and anything else that escapes (an allocation failure, a file
// error) ends the operation the same way, with a 0 answer and the file closed.
#include <cstddef>
#include <string>

#include "Script/Script.h"
#include "Script/ScriptField.h"
#include "foundation/Check.h"

#define SCRIPT_REQUIRE(condition) BoolCheck((condition) ? 1 : 0, 0, __FILE__, __LINE__)

template <typename Body>
BOOL ScriptGuarded(Body body) {
  try {
    return body();
  } catch (...) {
    return FALSE;
  }
}

// Closes the script when a read or write leaves early; a write that leaves early is abandoned,
// so the file it was replacing stays as it was.
class CScriptCloseGuard {
 public:
  explicit CScriptCloseGuard(CScript* script) : m_script(script) {}
  CScriptCloseGuard(const CScriptCloseGuard&) = delete;
  CScriptCloseGuard& operator=(const CScriptCloseGuard&) = delete;
  ~CScriptCloseGuard() {
    if (m_script) m_script->Abandon();
  }
  BOOL Close() {
    CScript* script = m_script;
    m_script = nullptr;
    return script->Close();
  }

 private:
  CScript* m_script;
};

// Copies the text into the fixed field, or fails the operation when it does not fit.
template <std::size_t N>
void StoreScriptField(char (&field)[N], int maxBytes, const std::string& text) {
  SCRIPT_REQUIRE(SetScriptField(field, maxBytes, text));
}
