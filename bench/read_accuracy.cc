// The accuracy matrix: real fonts printed by glyfrule, rendered by
// glyfrule-render, degraded as a flatbed scanner degrades, read back and
// compared with the renderer's own escapements. Prints a Markdown table.
//
//   read_accuracy [--quick] [--fonts=serif,sans,mono] [--sizes=6,10,...]
//
// --fonts also takes liberation-serif, liberation-sans, liberation-mono,
// free-serif, free-sans, free-mono, urw-serif, urw-sans, urw-mono,
// urw-gothic, urw-schoolbook and urw-script, or any fontconfig name.
//
// Exit status 0 when every case read every character right, 1 otherwise.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/sheet_reader.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

struct Truth {
  int whole = 0;
  double exact = 0;
};

struct Scan {
  const char* name;
  test::Degradation degradation;
};

const Scan kScans[] = {
    {"none", {}},
    {"+2.0 deg, +2 %, blur, noise 8, JPEG 75", {2.0, 1.02, 1, 8, 75}},
    {"-2.0 deg, -2 %, blur, noise 5, JPEG 75", {-2.0, 0.98, 1, 5, 75}},
    {"+0.6 deg, -1 %, blur, noise 10, JPEG 75", {0.6, 0.99, 1, 10, 75}},
};

// The matrix runs the first three; the others, which the set-up also
// installs, are for a wider look at fonts the reader was not tuned on.
std::map<std::string, std::string> kFonts = {
    {"serif", "DejaVu Serif"},
    {"sans", "DejaVu Sans"},
    {"mono", "DejaVu Sans Mono"},
    {"liberation-serif", "Liberation Serif"},
    {"liberation-sans", "Liberation Sans"},
    {"liberation-mono", "Liberation Mono"},
    {"free-serif", "FreeSerif"},
    {"free-sans", "FreeSans"},
    {"free-mono", "FreeMono"},
    {"urw-serif", "Nimbus Roman"},
    {"urw-sans", "Nimbus Sans"},
    {"urw-mono", "Nimbus Mono PS"},
    {"urw-gothic", "URW Gothic"},
    {"urw-schoolbook", "C059"},
    {"urw-script", "Z003"}};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

/// The renderer's widths CSV: code,char,width_dots,advance_dots.
std::map<int, Truth> ReadTruth(const std::string& path) {
  std::map<int, Truth> truth;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t first = line.find(','), last = line.rfind(','), before = line.rfind(',', last - 1);
    if (first == std::string::npos || before == std::string::npos) continue;
    truth[std::stoi(line.substr(0, first))] = {std::stoi(line.substr(before + 1, last - before - 1)),
                                               std::stod(line.substr(last + 1))};
  }
  return truth;
}

struct Outcome {
  std::string status;  // empty when read
  int characters = 0, exact = 0, pages = 0;
  double worst = 0;    // |estimate - truth| over the characters read
  double seconds = 0;
};

Outcome ReadCase(const std::vector<PixOwner>& rendered, const Scan& scan, const JobSettings& settings,
                 const GridMetrics& metrics, const std::map<int, Truth>& truth, bool fractional,
                 unsigned seed) {
  Outcome o;
  // The scanner's noise comes from rand(): seeded per case, a case reads
  // the same alone as in the whole matrix.
  std::srand(seed);
  const auto start = std::chrono::steady_clock::now();
  std::vector<InkImage> images(rendered.size());
  std::vector<const InkImage*> pointers;
  std::string error;
  for (size_t i = 0; i < rendered.size(); ++i) {
    PixOwner scanned = test::Degrade(rendered[i].get(), scan.degradation);
    if (!MakeInkImage(scanned.get(), &images[i], &error)) {
      o.status = error;
      return o;
    }
    pointers.push_back(&images[i]);
  }
  SheetReading reading;
  if (!ReadSheet(pointers, settings, metrics, &reading, &error)) {
    o.status = error;
    return o;
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.pages = static_cast<int>(rendered.size());
  const double tolerance = 1.0 / metrics.rowLength + 0.05;
  for (const CharacterReading& c : reading.characters) {
    ++o.characters;
    const Truth& t = truth.at(c.code);
    std::string miss;
    if (!c.ok) {
      miss = "code " + std::to_string(c.code) + ": " + c.reason;
    } else {
      const double error = std::abs(c.estimate - (fractional ? t.exact : t.whole));
      o.worst = std::max(o.worst, error);
      const bool right = fractional ? error <= tolerance : c.widthDots == t.whole;
      o.exact += right;
      if (!right)
        miss = "code " + std::to_string(c.code) + " read " + Fixed(c.estimate) + ", true " +
               (fractional ? Fixed(t.exact) : std::to_string(t.whole));
    }
    // Every miss, so that one run tells all that is left to mend.
    if (!miss.empty()) o.status += (o.status.empty() ? "" : "; ") + miss;
  }
  return o;
}

int Main(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);
  std::vector<std::string> fonts = {"serif", "sans", "mono"};
  std::vector<int> sizes = {6, 10, 12, 24, 48, 72};
  std::vector<int> dpis = {300, 600};
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") quick = true;
    else if (arg.rfind("--fonts=", 0) == 0) fonts = Split(arg.substr(8));
    else if (arg.rfind("--sizes=", 0) == 0) {
      sizes.clear();
      for (const std::string& s : Split(arg.substr(8))) sizes.push_back(std::stoi(s));
    } else if (arg.rfind("--dpi=", 0) == 0) {
      dpis.clear();
      for (const std::string& s : Split(arg.substr(6))) dpis.push_back(std::stoi(s));
    } else {
      std::fprintf(stderr, "usage: read_accuracy [--quick] [--fonts=serif,sans,mono] [--sizes=6,10] [--dpi=300,600]\n");
      return 2;
    }
  }
  char dirTemplate[] = "/tmp/read_accuracy.XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  const std::string d = dir;
  std::printf("| font | points | dpi | advance | scan | pages | right | worst estimate error (dots) | result |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  bool allRight = true;
  for (const std::string& font : fonts)
    for (int points : sizes)
      for (int dpi : dpis)
        for (int fractional = 0; fractional <= 1; ++fractional) {
          JobSettings settings;
          settings.pointSize = static_cast<uint16_t>(points);
          const GridMetrics metrics = DeriveMetrics(settings);
          const std::string job = d + "/job.pcl", prefix = d + "/page", widths = d + "/widths.csv";
          std::string cmd = Quote(GLYFRULE_BIN) + " -P=" + std::to_string(points) + " > " + Quote(job) +
                            " && " + Quote(RENDER_BIN) + " --font=" + Quote(kFonts.count(font) ? kFonts[font] : font) +
                            " --dpi=" + std::to_string(dpi) + (fractional ? " --fractional-advance" : "") +
                            " --widths=" + Quote(widths) + " -o " + Quote(prefix) + " " + Quote(job);
          if (std::system(("rm -f " + Quote(prefix) + "-*.png; " + cmd).c_str()) != 0) {
            std::printf("| %s | %d | %d | %s | - | - | - | - | render failed |\n", font.c_str(), points,
                        dpi, fractional ? "fractional" : "whole");
            allRight = false;
            continue;
          }
          const std::map<int, Truth> truth = ReadTruth(widths);
          std::vector<PixOwner> pages;
          std::string error;
          for (int p = 1; p <= metrics.pageCount; ++p) {
            ImageFile file;
            PixOwner grey;
            if (!OpenImageFile(prefix + "-" + std::to_string(p) + ".png", &file, &error) ||
                !file.DecodeGrey(0, &grey, &error))
              break;
            pages.push_back(std::move(grey));
          }
          for (const Scan& scan : kScans) {
            if (quick && &scan != &kScans[1]) continue;
            const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(
                font + "/" + std::to_string(points) + "/" + std::to_string(dpi) + "/" +
                std::to_string(fractional) + "/" + scan.name));
            const Outcome o = ReadCase(pages, scan, settings, metrics, truth, fractional, seed);
            const bool right = o.status.empty() && o.exact == 95;
            allRight &= right;
            std::printf("| %s | %d | %d | %s | %s | %d | %d/95 | %.3f | %s |\n", font.c_str(), points, dpi,
                        fractional ? "fractional" : "whole", scan.name, o.pages, o.exact, o.worst,
                        right ? "all right" : o.status.c_str());
            std::fflush(stdout);
          }
        }
  std::system(("rm -rf " + Quote(d)).c_str());
  return allRight ? 0 : 1;
}

}  // namespace
}  // namespace glyfrule

int main(int argc, char** argv) { return glyfrule::Main(argc, argv); }
