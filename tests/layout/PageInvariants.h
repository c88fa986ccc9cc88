#pragma once
// The page checks of PageCheck.h as a test assertion.
#include <gtest/gtest.h>

#include <string>

#include "tests/layout/PageCheck.h"

namespace pagetest {

inline ::testing::AssertionResult PageIsSound(const CLayoutManager& manager) {
  const std::string fault = PageFault(manager);
  if (!fault.empty()) return ::testing::AssertionFailure() << fault;
  return ::testing::AssertionSuccess();
}

}  // namespace pagetest
