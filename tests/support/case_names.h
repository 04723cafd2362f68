// Names for the cases of parameterised tests, so that a test's name says
// its case (ctest lists it so, the same on every build).
#ifndef GLYFRULE_TESTS_SUPPORT_CASE_NAMES_H_
#define GLYFRULE_TESTS_SUPPORT_CASE_NAMES_H_

#include <string>

#include <gtest/gtest.h>

namespace glyfrule::test {

/// The name generator for INSTANTIATE_TEST_SUITE_P over a case struct
/// with a `name` field (letters, digits and underscores, unique in the
/// suite, as gtest requires): the case's own name.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_SUPPORT_CASE_NAMES_H_
