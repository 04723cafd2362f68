/*
 * Runs numbered tasks in forked children, at most jobs at a time (one if jobs is lower), and
 * records how each ended. One loop fills free slots, reaps a finished child if there is one, and
 * otherwise kills those past the time limit and sleeps briefly.
 */
#include "read_accuracy/child_pool.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace glyfrule::bench {

namespace {

// How often the parent looks for children that ended, and for those
// that ran out of time.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

using Clock = std::chrono::steady_clock;

struct Running {
  size_t task;
  Clock::time_point start;
  bool killed = false;
};

}  // namespace

std::vector<ChildEnd> RunInChildren(size_t count, const std::function<int(size_t)>& task, int jobs,
                                    double timeoutSeconds, const std::function<void(size_t)>& progress) {
  std::vector<ChildEnd> ends(count);
  std::map<pid_t, Running> running;
  size_t next = 0, done = 0;
  std::fflush(nullptr);  // no buffered output may be written twice
  while (done < count) {
    while (next < count && static_cast<int>(running.size()) < std::max(jobs, 1)) {
      const pid_t pid = fork();
      if (pid < 0) throw std::runtime_error("fork failed");
      if (pid == 0) {
        // A process group of its own lets the time-out kill reach programs the task has started,
        // not just the child.
        setpgid(0, 0);
        int status = 1;
        try {
          status = task(next);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "task %zu: %s\n", next, e.what());
        }
        // _exit skips the exit handlers copied from the parent and also stdio's flush, which is
        // therefore done by hand.
        std::fflush(nullptr);
        _exit(status);
      }
      setpgid(pid, pid);  // as the child does: whichever runs first
      running[pid] = {next++, Clock::now()};
    }
    int wstatus = 0;
    const pid_t pid = waitpid(-1, &wstatus, WNOHANG);
    if (pid > 0 && running.count(pid)) {
      const Running r = running[pid];
      running.erase(pid);
      ChildEnd& end = ends[r.task];
      // Checked first, as a child killed for its time also shows as ended by signal 9.
      if (r.killed) end.problem = "timed out after " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
      else if (WIFEXITED(wstatus)) end.status = WEXITSTATUS(wstatus);
      else if (WIFSIGNALED(wstatus)) end.problem = "ended by signal " + std::to_string(WTERMSIG(wstatus));
      ++done;
      if (progress) progress(done);
      // Back to the top without sleeping, so the freed slot is refilled at once.
      continue;
    }
    const auto now = Clock::now();
    for (auto& [child, r] : running)
      if (!r.killed && std::chrono::duration<double>(now - r.start).count() > timeoutSeconds) {
        kill(-child, SIGKILL);
        r.killed = true;
      }
    std::this_thread::sleep_for(kPollInterval);
  }
  return ends;
}

}  // namespace glyfrule::bench
