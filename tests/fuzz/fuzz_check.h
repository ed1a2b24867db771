// A failed property in a fuzz target: the message on standard error, then
// abort(), which libFuzzer (and the replay driver's caller) sees as a crash
// and keeps the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tabulon::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

}  // namespace tabulon::fuzz
