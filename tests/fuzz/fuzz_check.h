// A fuzz target's checks: each failure says which check and where.
#ifndef GLYFRULE_TESTS_FUZZ_FUZZ_CHECK_H_
#define GLYFRULE_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

namespace glyfrule::fuzz {

/// Ends the run, naming the check `what` of `file`:`line`, when `ok` is
/// false: the fuzzer keeps the input, and the log says what it broke.
inline void Check(bool ok, const char* what, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace glyfrule::fuzz

#define CHECK(ok) ::glyfrule::fuzz::Check((ok), #ok, __FILE__, __LINE__)

#endif  // GLYFRULE_TESTS_FUZZ_FUZZ_CHECK_H_
