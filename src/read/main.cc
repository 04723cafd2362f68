// glyfrule-read: the width table from scans of glyfrule's sheets.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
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
    case ReadParse::Kind::kUsage:
      Diagnose(parse.message + " (see glyfrule-read --help)");
      return kExitUsage;
    case ReadParse::Kind::kJobError: {
      const std::string line = ErrorLine(parse.message);
      std::fwrite(line.data(), 1, line.size(), stderr);
      return kExitJobOption;
    }
  }
  const GridMetrics metrics = DeriveMetrics(options.settings);
  // A file's bytes are let go once its pages are decoded.
  std::string error;
  std::vector<InkImage> pages;
  for (const std::string& path : options.images) {
    ImageFile file;
    if (!OpenImageFile(path, &file, &error)) {
      Diagnose(error);
      return kExitBadInput;
    }
    for (int i = 0; i < file.pageCount(); ++i) {
      PixOwner grey;
      InkImage page;
      if (!file.DecodeGrey(i, &grey, &error)) {
        Diagnose(error);
        return kExitBadInput;
      }
      if (!MakeInkImage(std::move(grey), &page, &error)) {
        Diagnose("page " + std::to_string(pages.size() + 1) + ": " + error);
        return kExitBadInput;
      }
      pages.push_back(std::move(page));
    }
  }
  std::vector<const InkImage*> pointers;
  for (const InkImage& page : pages) pointers.push_back(&page);
  SheetReading reading;
  if (!ReadSheet(pointers, options.settings, metrics, &reading, &error)) {
    Diagnose(error);
    return kExitBadInput;
  }
  if (!Show(FormatTable(reading.characters, options.format, metrics.rowLength,
                        options.settings.pointSize)))
    return kExitOutput;
  if (!options.overlayPrefix.empty())
    for (size_t i = 0; i < pages.size(); ++i) {
      std::vector<CharacterReading> rows;
      for (const CharacterReading& c : reading.characters)
        if (c.page == static_cast<int>(i + 1)) rows.push_back(c);
      const std::string path = options.overlayPrefix + "-" + std::to_string(i + 1) + ".png";
      if (!WriteOverlay(pages[i], reading.pages[i], metrics, rows, kDefaultOverlayScale, path,
                        &error)) {
        Diagnose(error);
        return kExitOutput;
      }
    }
  if (const int unread = reading.unread()) {
    for (const CharacterReading& c : reading.characters)
      if (!c.ok)
        Diagnose("page " + std::to_string(c.page) + ": character " + std::to_string(c.code) +
                 " not read: " + c.reason);
    return kExitSomeUnread;
  }
  return kExitAllRead;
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
