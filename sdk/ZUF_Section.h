#pragma once
// One "[name]" section of a layout script with its keys in text order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/ZUF_Key.h"

class ZUF_Section {
 public:
  static constexpr int kMaxNameBytes = 64;  // CP932 bytes; longer names are cut

  explicit ZUF_Section(std::string_view name);
  virtual ~ZUF_Section() = default;

  const std::string& GetName() const { return m_name; }
  int GetKeyCount() const { return static_cast<int>(m_keys.size()); }
  // The key at index, or null outside 0 to GetKeyCount() - 1.
  const ZUF_Key* GetKey(int index) const;
  // The occurrence-th key (from 0) of that name, the first with -1; null when there is none.
  const ZUF_Key* FindKey(std::string_view name, int occurrence) const;
  // The n-th key of the "(" form (from 0); null when there is none.
  const ZUF_Key* FindFunctionKey(int n) const;

  void AddKey(std::unique_ptr<ZUF_Key> key);

 private:
  std::string m_name;
  std::vector<std::unique_ptr<ZUF_Key>> m_keys;
};
