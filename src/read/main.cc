// glyfrule-read: the width table from scans of glyfrule's sheets. The
// command line read, every image opened, the job read (job_reader), and
// the table written, with each page's overlay and what was not read.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/usage_message.h"
#include "cli/version_line.h"
#include "options/parse_result.h"
#include "progress/progress_line.h"
#include "read/groff_directory.h"
#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/job_reader.h"
#include "read/label_line.h"
#include "read/metric_files.h"
#include "read/overlay.h"
#include "read/page_sources.h"
#include "read/read_command_line.h"
#include "read/sheet_reader.h"
#include "read/width_table.h"
#include "tool/exits.h"

namespace glyfrule {
namespace {

constexpr int kExitAllRead = 0;
constexpr int kExitJobOption = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeUnread = 3;
constexpr int kExitBadInput = 4;
constexpr int kExitOutput = 74;  // EX_IOERR, as glyfrule

/// Allocations this large or larger (a page, a page's bands) are mapped
/// from the kernel and given back when freed. Left to itself, glibc raises
/// its threshold past the first page freed, and every pool thread's arena
/// then keeps a page-sized block it no longer uses.
constexpr int kDirectAllocBytes = 1 << 20;

/// Writes all of `text` to standard output, or ends the run with
/// kExitOutput when it cannot.
void Show(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    Fatal(std::string("standard output: ") + std::strerror(errno), kExitOutput);
}

/// One line of -v for a page: where it was read and how well it fitted.
std::string PageSummary(const PageReading& page) {
  char text[320];
  if (page.undecoded) return "page " + std::to_string(page.image) + ": not read: " + page.failure;
  if (!page.finding.registered) {
    std::snprintf(text, sizeof text, "page %d: not registered: %s", page.image, page.failure.c_str());
    return text;
  }
  const PageFit& fit = page.finding.fit;
  // The fit's turn is clockwise, of the image as it was read; the image
  // was turned clockwise by quarters to be read.
  double turn = fit.turnDegrees() - 90.0 * page.quarterTurns;
  if (turn < -179.995) turn += 360;  // as printed, in (-180, 180]
  // The space is read once the whole job is, against the "!" row.
  int unread = 0;
  for (const CharacterReading& c : page.characters) unread += c.code != ' ' && !c.widthGiven();
  std::snprintf(text, sizeof text,
                "page %d as page %d: turned %.2f deg, %.4f x %.4f px a dot, residual %.2f dots, "
                "%d of %d rules; %zu rows, %d not read%s%s",
                page.image, page.pageNumber, turn, fit.scaleX(), fit.scaleY(),
                fit.residualDots, fit.rulesMatched, fit.rulesExpected, page.characters.size(), unread,
                page.usable ? "" : ": ", page.usable ? "" : page.failure.c_str());
  std::string line = text;
  if (const Flattening& f = page.finding.flattening; f.applied) {
    // The frame above is of the flat page; how the photo was brought to it.
    std::snprintf(text, sizeof text,
                  "\nglyfrule-read: page %d was photographed: %d rules fit a view with keystone %.1f%% and "
                  "lens k1 %.4f to %.2f dots (an affine map is up to %.1f dots off it); read flat at %.4f px a dot "
                  "(the photo shows %.4f)",
                  page.image, f.rules, 100 * f.keystone, f.k1, f.residualDots, f.bowDots, f.pixelsPerDot,
                  f.photoPixelsPerDot);
    line += text;
  }
  return line;
}

/// The lines that say what was not read: one for a page that could not
/// be, one for a run of characters whose page was not given, one for
/// each other character.
void ListUnread(const JobReading& job) {
  for (const PageReading& page : job.sheet.pages)
    if (!page.usable) Note("page " + std::to_string(page.image) + ": not read: " + page.failure);
  const std::vector<CharacterReading>& chars = job.sheet.characters;
  for (size_t i = 0; i < chars.size(); ++i) {
    const CharacterReading& c = chars[i];
    if (c.widthGiven()) continue;
    if (c.page == 0) {  // its page was not given: one line for the run of pages
      auto run = std::find_if(job.notGiven.begin(), job.notGiven.end(), [&](const PagesNotGiven& r) {
        return r.firstCode <= c.code && c.code <= r.lastCode;
      });
      const int lastCode = run == job.notGiven.end() ? c.code : run->lastCode;
      size_t last = i;
      while (last + 1 < chars.size() && chars[last + 1].page == 0 && chars[last + 1].code <= lastCode) ++last;
      Note("characters " + std::to_string(c.code) + " to " + std::to_string(chars[last].code) +
           " not read: " + (run == job.notGiven.end() ? c.reason : run->reason));
      i = last;
      continue;
    }
    if (job.sheet.pages[c.page - 1].usable)
      Note("page " + std::to_string(c.page) + ": character " + std::to_string(c.code) +
           (c.ok ? ": " : " not read: ") + c.reason);
  }
}

/// The options of the command line `argv` into `*options`. True when
/// they ask for a run; false with `*status` the exit status once help,
/// the version or a malformed job option's line is shown. Bad usage ends
/// the process with kExitUsage.
bool OptionsToRun(int argc, char** argv, ReadOptions* options, int* status) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const ReadParse parse = ParseReadCommandLine(args, options);
  switch (parse.kind) {
    case ReadParse::Kind::kRun: return true;
    case ReadParse::Kind::kHelp: Show(ReadHelpText()); *status = kExitAllRead; return false;
    case ReadParse::Kind::kVersion: Show(VersionLine("glyfrule-read")); *status = kExitAllRead; return false;
    case ReadParse::Kind::kUsage: Fatal(WithHelpPointer(parse.message, "glyfrule-read"), kExitUsage);
    case ReadParse::Kind::kJobError: {
      const std::string line = ErrorLine(parse.message);
      std::fwrite(line.data(), 1, line.size(), stderr);
      *status = kExitJobOption;
      return false;
    }
  }
  return true;
}

/// Says why a job of `images` images gave no reading and returns
/// kExitBadInput. One image: its reason is the run's. Several: each
/// page's reason, a line each, as for characters, and then the job's
/// own, if any.
int NothingRead(const JobReading& job, size_t images) {
  if (images == 1) Fatal(job.failure, kExitBadInput);
  for (const PageReading& page : job.sheet.pages)
    if (!page.failure.empty()) Note("page " + std::to_string(page.image) + ": " + page.failure);
  if (!job.jobFailure.empty()) Note(job.jobFailure);
  return kExitBadInput;
}

/// Writes the groff font of `job` and its device's DESC under
/// options.groffDir, or ends the run with kExitOutput when it cannot.
void WriteGroffFont(const ReadOptions& options, const JobReading& job) {
  const std::string name = options.fontName.empty() ? DefaultFontName(job.settings) : options.fontName;
  std::string why;
  if (!WriteGroffDirectory(options.groffDir, name, FormatGroffFont(job.sheet.characters, job.settings, name),
                           &why))
    Fatal(why, kExitOutput);
}

int Run(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own messages mean nothing to a user
  mallopt(M_MMAP_THRESHOLD, kDirectAllocBytes);
  ReadOptions options;
  if (int status = 0; !OptionsToRun(argc, argv, &options, &status)) return status;
  // An image is read from standard input as from a file, to its end: on
  // a terminal nothing comes until the user ends it, so say what is read.
  if (std::find(options.images.begin(), options.images.end(), "-") != options.images.end() &&
      isatty(STDIN_FILENO) == 1)
    Note("reading an image from standard input, which is a terminal (end it with Ctrl-D; send an image "
         "through a pipe or with <)");
  // Every file is opened and checked before any page is read, then let
  // go: a page is decoded, read and freed by the thread that reads it, so
  // memory grows with threads, not pages. A file that cannot be used is a
  // page that fails, and the others are read.
  std::vector<PageSource> sources;
  OpenPageSources(options.images, &sources);
  ProgressLine progress(static_cast<int>(sources.size()), WantsProgress(options.quiet));
  std::mutex lock;
  PixelBudget budget(kPixelsInFlight);
  std::string overlayError;
  JobRequest request;
  request.settings = options.settings;
  request.jobGiven = options.jobGiven;
  request.imageCount = static_cast<int>(sources.size());
  request.threads = options.jobs;
  request.decode = [&](int i, std::shared_ptr<const InkImage>* out, std::string* why) {
    return DecodePageSource(sources[i], &budget, out, why);
  };
  request.label = ReadPageLabel;
  request.measureBoxes = options.format == TableFormat::kAfm;
  request.pageDone = [&](const PageReading& page, const InkImage* img, const GridMetrics& m) {
    if (img && !options.overlayPrefix.empty()) {
      const std::string path = options.overlayPrefix + "-" + std::to_string(page.image) + ".png";
      std::string why;
      if (!WriteOverlay(*img, page.finding, m, page.characters, options.overlayScale, path, &why)) {
        std::lock_guard<std::mutex> hold(lock);
        if (overlayError.empty()) overlayError = why;
      }
    }
    if (options.verbose) progress.Say("glyfrule-read: " + PageSummary(page));
    progress.PageDone();
  };
  JobReading job;
  const bool any = ReadJob(request, &job);
  progress.Finish();
  for (const std::string& note : job.notes) Note(note);
  if (!overlayError.empty()) Fatal(overlayError, kExitOutput);
  if (!any) return NothingRead(job, sources.size());
  if (!options.groffDir.empty()) WriteGroffFont(options, job);
  Show(FormatTable(job.sheet.characters, options.format, job.settings, job.metrics, options.fontName));
  if (job.sheet.unread() == 0) return kExitAllRead;
  ListUnread(job);
  return kExitSomeUnread;
}

}  // namespace
}  // namespace glyfrule

// An exception that escapes a stage (none should) is reported as an
// unusable image: the run cannot say more about it.
int main(int argc, char** argv) {
  return glyfrule::RunTool("glyfrule-read", glyfrule::kExitBadInput, glyfrule::Run, argc, argv);
}
