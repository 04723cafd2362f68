// glyfrule-read: the width table from scans of glyfrule's sheets.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options/parse_result.h"
#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/overlay.h"
#include "read/read_command_line.h"
#include "read/sheet_reader.h"
#include "read/width_table.h"
#include "setup/derive_metrics.h"
#include "tool/exits.h"

namespace glyfrule {
namespace {

constexpr int kExitAllRead = 0;
constexpr int kExitJobOption = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSomeUnread = 3;
constexpr int kExitBadInput = 4;
constexpr int kExitOutput = 74;  // EX_IOERR, as glyfrule

/// Writes all of `text` to standard output, or ends the run with
/// kExitOutput when it cannot.
void Show(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    Fatal(std::string("standard output: ") + std::strerror(errno), kExitOutput);
}

int Run(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own messages mean nothing to a user
  std::vector<std::string_view> args(argv + 1, argv + argc);
  ReadOptions options;
  const ReadParse parse = ParseReadCommandLine(args, &options);
  switch (parse.kind) {
    case ReadParse::Kind::kRun: break;
    case ReadParse::Kind::kHelp: Show(ReadHelpText()); return kExitAllRead;
    case ReadParse::Kind::kUsage: Fatal(parse.message + " (see glyfrule-read --help)", kExitUsage);
    case ReadParse::Kind::kJobError: {
      const std::string line = ErrorLine(parse.message);
      std::fwrite(line.data(), 1, line.size(), stderr);
      return kExitJobOption;
    }
  }
  const GridMetrics metrics = DeriveMetrics(options.settings);
  std::vector<PixOwner> pix;
  std::string error;
  for (const std::string& path : options.images)
    if (!LoadImagePages(path, &pix, &error)) Fatal(error, kExitBadInput);
  std::vector<InkImage> pages(pix.size());
  std::vector<const InkImage*> pointers;
  for (size_t i = 0; i < pix.size(); ++i) {
    if (!MakeInkImage(pix[i].get(), &pages[i], &error))
      Fatal("page " + std::to_string(i + 1) + ": " + error, kExitBadInput);
    pix[i].reset();  // the grey copy is all that is needed from here on
    pointers.push_back(&pages[i]);
  }
  SheetReading reading;
  if (!ReadSheet(pointers, options.settings, metrics, &reading, &error))
    Fatal(error, kExitBadInput);
  Show(FormatTable(reading.characters, options.format, metrics.rowLength,
                   options.settings.pointSize));
  if (!options.overlayPrefix.empty())
    for (size_t i = 0; i < pages.size(); ++i) {
      std::vector<CharacterReading> rows;
      for (const CharacterReading& c : reading.characters)
        if (c.page == static_cast<int>(i + 1)) rows.push_back(c);
      const std::string path = options.overlayPrefix + "-" + std::to_string(i + 1) + ".png";
      if (!WriteOverlay(pages[i], reading.pages[i], metrics, rows, path, &error))
        Fatal(error, kExitOutput);
    }
  if (const int unread = reading.unread()) {
    for (const CharacterReading& c : reading.characters)
      if (!c.ok)
        Note("page " + std::to_string(c.page) + ": character " + std::to_string(c.code) +
             " not read: " + c.reason);
    return kExitSomeUnread;
  }
  return kExitAllRead;
}

}  // namespace
}  // namespace glyfrule

// An exception that escapes a stage (none should) is reported as an
// unusable image: the run cannot say more about it.
int main(int argc, char** argv) {
  return glyfrule::RunTool("glyfrule-read", glyfrule::kExitBadInput, glyfrule::Run, argc, argv);
}
