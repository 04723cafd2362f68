// A fuzz target's own folder for the files it writes.
#ifndef GLYFRULE_TESTS_FUZZ_FUZZ_SCRATCH_H_
#define GLYFRULE_TESTS_FUZZ_FUZZ_SCRATCH_H_

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace glyfrule::fuzz {

/// A new folder for the target `name`'s files, under $TMPDIR or /tmp, so
/// that targets run side by side never meet. Aborts when none can be made:
/// a target that cannot write its files tests nothing.
inline std::string MakeScratchDir(std::string_view name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(name) + ".XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

}  // namespace glyfrule::fuzz

#endif  // GLYFRULE_TESTS_FUZZ_FUZZ_SCRATCH_H_
