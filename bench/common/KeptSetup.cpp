/*
 * Holds the one list of kept setups and empties it from the back.
 */
#include "bench/common/KeptSetup.h"

namespace benchkept {

std::vector<std::shared_ptr<void>>& All() {
  static std::vector<std::shared_ptr<void>> kept;
  return kept;
}

void Release() {
  auto& kept = All();
  while (!kept.empty()) kept.pop_back();
}

}  // namespace benchkept
