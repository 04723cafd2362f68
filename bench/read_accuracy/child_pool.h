// Many tasks, each in a forked child process, a few at a time: a task
// that crashes or hangs ends alone, and the sweep goes on.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_CHILD_POOL_H_
#define GLYFRULE_BENCH_READ_ACCURACY_CHILD_POOL_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace glyfrule::bench {

/// How one task's child ended.
struct ChildEnd {
  int status = -1;       ///< the task's return value; -1 when it did not return
  std::string problem;   ///< empty when it returned; else a signal or the timeout
};

/// Runs task(0) .. task(count - 1), each in its own forked child and
/// process group, at most `jobs` at once. A child still running after
/// `timeoutSeconds` is killed with its whole group. `progress(done)`
/// runs in the parent after each child ends. The task's return value is
/// its child's exit status; an exception ending a task is reported on
/// standard error and gives status 1. Returns how each ended, in task
/// order. Throws std::runtime_error when fork fails.
std::vector<ChildEnd> RunInChildren(size_t count, const std::function<int(size_t)>& task, int jobs,
                                    double timeoutSeconds, const std::function<void(size_t)>& progress);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_CHILD_POOL_H_
