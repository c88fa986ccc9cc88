#pragma once
// The former name of the foundation's recording fake, kept only until its last user
// (tests/layout/InsertImageFrameItemTest.cpp) includes FakeFoundationServices.h; then delete.
#include "tests/foundation/FakeFoundationServices.h"

using FakeShellServices = FakeFoundationServices;
