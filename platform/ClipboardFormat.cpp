/*
 * Hands out ids by position in one growing list under a lock. Names are only appended, so an id
 * stays valid for the life of the process.
 */
#include "platform/ClipboardFormat.h"

#include <mutex>
#include <vector>

#include "platform/Fs.h"

namespace {

constexpr UINT kFirstId = 0xC000;
constexpr UINT kLastId = 0xFFFF;

std::mutex g_lock;
std::vector<std::string> g_names;  // g_names[i] has id kFirstId + i

}  // namespace

UINT RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  for (size_t i = 0; i < g_names.size(); ++i)
    if (fs::EqualsNoCase(g_names[i], name)) return kFirstId + static_cast<UINT>(i);
  // 0xFFFF - 0xC000 is 16383, so the 16384th name still gets 0xFFFF and the next is refused.
  if (g_names.size() > kLastId - kFirstId) return 0;
  g_names.push_back(name);
  return kFirstId + static_cast<UINT>(g_names.size() - 1);
}

std::string GetClipboardFormatName(UINT id) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (id < kFirstId || id - kFirstId >= g_names.size()) return {};
  return g_names[id - kFirstId];
}
