#pragma once
// The one way a failure is raised inside the image library: the failure code is thrown as a
// plain int and travels to the entry point's boundary (imagefile::RunOperation and its kin),
// which turns it into the result. Code 0 keeps the result the entry point preset.
namespace imagefile {

[[noreturn]] inline void Fail(int code) { throw code; }

inline void Require(bool ok, int code) {
  if (!ok) Fail(code);
}

}  // namespace imagefile
