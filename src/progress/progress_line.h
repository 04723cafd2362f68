// One line on standard error that says how far a long run has come:
// "page 3 of 14, 3.2 s". It is drawn only on a terminal, redrawn in place
// and erased at the end, so nothing of it reaches a pipe or a file.
#ifndef GLYFRULE_PROGRESS_PROGRESS_LINE_H_
#define GLYFRULE_PROGRESS_PROGRESS_LINE_H_

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace glyfrule {

/// Whether descriptor `fd` is a terminal. The tools ask through this
/// type so a test can stand in for isatty(3).
using TerminalTest = bool (*)(int fd);

/// isatty(3) as a TerminalTest.
bool IsTerminal(int fd);

/// Whether a tool shows the progress line: not with --quiet (`quiet`),
/// and only when standard error is a terminal as `isTerminal` says.
bool WantsProgress(bool quiet, TerminalTest isTerminal = IsTerminal);

/// The text of the line after `done` pages of `total` (0: the total is
/// not known) in `seconds`: "page 3 of 14, 3.2 s" or "page 3, 3.2 s".
std::string ProgressText(int done, int total, double seconds);

/// Shortest time between two redraws; the last page is always drawn.
inline constexpr double kRedrawIntervalSeconds = 0.1;

class ProgressLine {
 public:
  /// Where the bytes go (standard error in the tools) and the seconds
  /// since some fixed start (a steady clock in the tools).
  using Sink = std::function<void(std::string_view)>;
  using Clock = std::function<double()>;

  /// A line for a run of `total` pages (0 when not known in advance),
  /// drawn only when `shown`. The default sink writes to standard error
  /// and ignores failures there: progress is never worth ending a run.
  explicit ProgressLine(int total, bool shown, Sink sink = {}, Clock clock = {});
  /// Erases the line, as Finish does.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// One more page is done, in whatever order pages finish; redraws the
  /// line unless it was drawn less than kRedrawIntervalSeconds ago.
  /// Safe to call from several threads at once.
  void PageDone();

  /// Writes `line` (LF added) on standard error, above the progress line
  /// when it is shown, so messages and the line never run together. Safe
  /// to call from several threads at once.
  void Say(std::string_view line);

  /// Erases the line; later calls draw nothing. Thread-safe; idempotent.
  void Finish();

 private:
  void DrawLocked(double now);
  void EraseLocked();

  const int total_;
  bool shown_;
  Sink sink_;
  Clock clock_;
  std::mutex mutex_;
  int done_ = 0;
  double start_ = 0;
  double lastDraw_ = -1;
  size_t drawnWidth_ = 0;  ///< characters on the terminal now, 0 when erased
};

}  // namespace glyfrule

#endif  // GLYFRULE_PROGRESS_PROGRESS_LINE_H_
