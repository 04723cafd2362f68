/*
 * Forks four tasks at once, one each that returns, crashes, hangs and throws, and checks that
 * every ending lands at its own index.
 */
#include "read_accuracy/child_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace glyfrule::bench {
namespace {

TEST(RunInChildren, EachTaskEndsOnItsOwnAndIsReportedInOrder) {
  // The callback runs in the parent, so it can write this local; a child's write would stay in its
  // own copy.
  size_t last = 0;
  const std::vector<ChildEnd> ends = RunInChildren(
      4,
      [](size_t i) {
        if (i == 1) raise(SIGSEGV);
        if (i == 2) pause();  // hangs until killed
        if (i == 3) throw std::runtime_error("no pages");
        return 7;
      },
      4, 1.0, [&](size_t done) { last = done; });
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[0].status, 7);
  EXPECT_EQ(ends[0].problem, "");
  EXPECT_EQ(ends[1].problem, "ended by signal 11");
  EXPECT_EQ(ends[2].problem, "timed out after 1 s");
  EXPECT_EQ(ends[3].status, 1);
  EXPECT_EQ(last, 4u);
}

}  // namespace
}  // namespace glyfrule::bench
