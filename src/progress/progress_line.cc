/*
 * Keeps one terminal line with the pages done and the time taken, redrawn through the sink.
 * PageDone, Say and Finish take mutex_ and then call DrawLocked or EraseLocked, which rely on it
 * being held. They share drawnWidth_, which tells both whether a line is visible and how many
 * characters to blank.
 */
#include "progress/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace glyfrule {
namespace {

void WriteToStandardError(std::string_view bytes) {
  // Unbuffered, in one call where the system allows: a redraw must not
  // mix with another thread's message.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(2, bytes.data() + done, bytes.size() - done);
    // Zero ends the loop as well, since done would not advance and the loop could spin.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool WantsProgress(bool quiet, TerminalTest isTerminal) { return !quiet && isTerminal(2); }

std::string ProgressText(int done, int total, double seconds) {
  char text[96];
  if (total > 0)
    std::snprintf(text, sizeof text, "page %d of %d, %.1f s", done, total, seconds);
  else
    std::snprintf(text, sizeof text, "page %d, %.1f s", done, seconds);
  return text;
}

ProgressLine::ProgressLine(int total, bool shown, Sink sink, Clock clock)
    : total_(total),
      shown_(shown),
      sink_(sink ? std::move(sink) : Sink(WriteToStandardError)),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)) {
  start_ = clock_();
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::PageDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  if (!shown_) return;
  const double now = clock_();
  const bool last = total_ > 0 && done_ >= total_;
  // lastDraw_ starts at -1, so the first page draws at once. Pages finishing at 1.00, 1.05 and
  // 1.12 s then redraw at 1.00 and 1.12, unless the second is the last.
  if (last || lastDraw_ < 0 || now - lastDraw_ >= kRedrawIntervalSeconds) DrawLocked(now);
}

void ProgressLine::Say(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Remembered here because EraseLocked sets drawnWidth_ to 0, and the line must come back only if
  // it was visible.
  const size_t width = drawnWidth_;
  if (width) EraseLocked();
  sink_(std::string(line) + "\n");
  if (width) DrawLocked(clock_());
}

void ProgressLine::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drawnWidth_) EraseLocked();
  // From here PageDone still counts but does not draw, and Say finds no width to restore.
  shown_ = false;
}

void ProgressLine::DrawLocked(double now) {
  const std::string text = ProgressText(done_, total_, now - start_);
  std::string bytes = "\r" + text;
  // Blanks over what a longer line before it left.
  if (drawnWidth_ > text.size()) bytes += std::string(drawnWidth_ - text.size(), ' ');
  sink_(bytes);
  drawnWidth_ = text.size();
  lastDraw_ = now;
}

void ProgressLine::EraseLocked() {
  sink_("\r" + std::string(drawnWidth_, ' ') + "\r");
  drawnWidth_ = 0;
}

}  // namespace glyfrule
