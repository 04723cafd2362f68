// Leptonica's pixAddGaussianNoise draws from rand(), whose state one
// process shares: every test starts it afresh, so a test's scans are the
// same whether it runs alone (as ctest runs it) or after others.
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

constexpr unsigned kNoiseSeed = 1;  // rand()'s own start, as a fresh process has it

class ReseedNoise : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { std::srand(kNoiseSeed); }
};

const bool kReseeds = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ReseedNoise);
  return true;
}();

}  // namespace
