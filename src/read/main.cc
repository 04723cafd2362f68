// glyfrule-read: the width table from scans of glyfrule's sheets.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "cli/usage_message.h"
#include "cli/version_line.h"
#include "options/parse_result.h"
#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/job_reader.h"
#include "read/overlay.h"
#include "read/read_command_line.h"
#include "read/sheet_reader.h"
#include "read/width_table.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

constexpr int kExitAllRead = 0;
constexpr int kExitJobOption = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeUnread = 3;
constexpr int kExitBadInput = 4;
constexpr int kExitOutput = 74;  // EX_IOERR, as glyfrule

void Diagnose(const std::string& line) {
  const std::string text = "glyfrule-read: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

/// Writes all of `text` to standard output; false (with a diagnostic)
/// when it cannot.
bool Show(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    Diagnose(std::string("standard output: ") + std::strerror(errno));
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own messages mean nothing to a user
  std::vector<std::string_view> args(argv + 1, argv + argc);
  ReadOptions options;
  const ReadParse parse = ParseReadCommandLine(args, &options);
  switch (parse.kind) {
    case ReadParse::Kind::kRun: break;
    case ReadParse::Kind::kHelp: return Show(ReadHelpText()) ? kExitAllRead : kExitOutput;
    case ReadParse::Kind::kVersion:
      return Show(VersionLine("glyfrule-read")) ? kExitAllRead : kExitOutput;
    case ReadParse::Kind::kUsage:
      Diagnose(WithHelpPointer(parse.message, "glyfrule-read"));
      return kExitUsage;
    case ReadParse::Kind::kJobError: {
      const std::string line = ErrorLine(parse.message);
      std::fwrite(line.data(), 1, line.size(), stderr);
      return kExitJobOption;
    }
  }
  std::vector<PixOwner> pix;
  std::string error;
  for (const std::string& path : options.images)
    if (!LoadImagePages(path, &pix, &error)) {
      Diagnose(error);
      return kExitBadInput;
    }
  std::mutex overlayLock;
  std::string overlayError;
  JobRequest request;
  request.settings = options.settings;
  request.jobGiven = true;  // until the label lines can be read
  request.imageCount = static_cast<int>(pix.size());
  request.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  request.decode = [&](int i, std::shared_ptr<const InkImage>* out, std::string* why) {
    auto img = std::make_shared<InkImage>();
    PixOwner page;
    {
      std::lock_guard<std::mutex> hold(overlayLock);
      page = std::move(pix[i]);
    }
    if (!page || !MakeInkImage(page.get(), img.get(), why)) {
      if (!page) *why = "decoded twice";
      return false;
    }
    *out = std::move(img);
    return true;
  };
  if (!options.overlayPrefix.empty())
    request.pageDone = [&](const PageReading& page, const InkImage& img, const GridMetrics& m) {
      const std::string path = options.overlayPrefix + "-" + std::to_string(page.image) + ".png";
      std::string why;
      if (!WriteOverlay(img, page.finding, m, page.characters, path, &why)) {
        std::lock_guard<std::mutex> hold(overlayLock);
        if (overlayError.empty()) overlayError = why;
      }
    };
  JobReading job;
  const bool any = ReadJob(request, &job);
  for (const std::string& note : job.notes) Diagnose(note);
  if (!overlayError.empty()) {
    Diagnose(overlayError);
    return kExitOutput;
  }
  if (!any) {
    Diagnose(job.failure);
    return kExitBadInput;
  }
  if (!Show(FormatTable(job.sheet.characters, options.format, job.settings, job.metrics,
                        options.fontName)))
    return kExitOutput;
  if (job.sheet.unread() == 0) return kExitAllRead;
  // A page that was not read is one line, not one line a character.
  for (const PageReading& page : job.sheet.pages)
    if (!page.usable) Diagnose("page " + std::to_string(page.image) + ": not read: " + page.failure);
  int missingFrom = -1;
  for (size_t i = 0; i <= job.sheet.characters.size(); ++i) {
    const CharacterReading* c = i < job.sheet.characters.size() ? &job.sheet.characters[i] : nullptr;
    const bool missing = c && !c->ok && c->page == 0;
    if (missing && missingFrom < 0) missingFrom = static_cast<int>(i);
    if (!missing && missingFrom >= 0) {
      const CharacterReading& first = job.sheet.characters[missingFrom];
      Diagnose("characters " + std::to_string(first.code) + " to " +
               std::to_string(job.sheet.characters[i - 1].code) + " not read: " + first.reason);
      missingFrom = -1;
    }
  }
  for (const CharacterReading& c : job.sheet.characters) {
    if (c.widthGiven() || c.page == 0) continue;
    const PageReading& page = job.sheet.pages[c.page - 1];
    if (page.usable)
      Diagnose("page " + std::to_string(c.page) + ": character " + std::to_string(c.code) +
               (c.ok ? ": " : " not read: ") + c.reason);
  }
  return kExitSomeUnread;
}

}  // namespace
}  // namespace glyfrule

int main(int argc, char** argv) {
  try {
    return glyfrule::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    glyfrule::Diagnose("out of memory");
  } catch (const std::exception& e) {
    glyfrule::Diagnose(e.what());
  }
  return glyfrule::kExitBadInput;
}
