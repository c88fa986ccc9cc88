/*
 * Owns a section's keys in the order they were added and looks them up by position, by name or by
 * form.
 */
#include "sdk/ZUF_Section.h"

#include "sdk/SdkText.h"

ZUF_Section::ZUF_Section(std::string_view name) : m_name(sdktext::Cut(name, kMaxNameBytes)) {}

const ZUF_Key* ZUF_Section::GetKey(int index) const {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  return m_keys[static_cast<std::size_t>(index)].get();
}

const ZUF_Key* ZUF_Section::FindKey(std::string_view name, int occurrence) const {
  if (occurrence < -1) return nullptr;
  int seen = 0;
  for (const auto& key : m_keys) {
    if (key->GetName() != name) continue;
    // Only keys of this name count: among A, B, A, occurrence 1 of A is the third key.
    if (occurrence == -1 || seen == occurrence) return key.get();
    ++seen;
  }
  return nullptr;
}

const ZUF_Key* ZUF_Section::FindFunctionKey(int n) const {
  if (n < 0) return nullptr;
  int seen = 0;
  for (const auto& key : m_keys) {
    if (key->GetForm() != ZUF_Key::kFormFunction) continue;
    if (seen == n) return key.get();
    ++seen;
  }
  return nullptr;
}

void ZUF_Section::AddKey(std::unique_ptr<ZUF_Key> key) {
  // A null key is dropped here, so the lookups can dereference every entry unchecked.
  if (key) m_keys.push_back(std::move(key));
}
