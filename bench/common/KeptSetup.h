#pragma once
// What a bench's cases share from one run to the next (a view and its picture, a document) is
// made on first use and kept here until main ends the runs with benchkept::Release(), the last
// kept going first. A function-local static would go after main returns, when the
// QApplication its widgets need is gone already.
#include <memory>
#include <utility>
#include <vector>

namespace benchkept {

std::vector<std::shared_ptr<void>>& All();

template <class T>
T& Keep(T value) {
  auto kept = std::make_shared<T>(std::move(value));
  All().push_back(kept);
  return *kept;
}

void Release();

}  // namespace benchkept
