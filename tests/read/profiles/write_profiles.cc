// Writes the row profiles in this folder again, from the programs built
// beside it:
//
//   build/bin/write_read_profiles tests/read/profiles
//
// Each profile is a real row: glyfrule prints the job, glyfrule-render
// renders it with the font, the pages are degraded as the accuracy
// benchmark degrades them (its scans and its seeds, so a case here is the
// benchmark's case), read, and the row is sampled as the reader samples
// it. The page pass below follows ReadSheet's (src/read/sheet_reader.cc);
// when that changes how it cuts a page into rows, change this with it and
// write the profiles again.
//
// Exit status 0 when every file was written, 1 otherwise (with the reason
// on standard error).
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/copy_fold.h"
#include "read/period.h"
#include "read/row_sampler.h"
#include "read/job_reader.h"
#include "read/sheet_reader.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

/// The mark-reading limit of the space row, as ReadSheet reads it: into
/// the rules' flanks.
constexpr float kSpaceFlankLimit = 0.4f;

// A named way to degrade pages. The name goes letter for letter into the text that Write hashes
// for its random seed, so even a changed space in it gives other noise and no longer the
// benchmark's case.
struct Scan {
  const char* name;  ///< the benchmark's, which its seeds are made from
  test::Degradation degradation;
};

// The positional values follow the order of the name: degrees, scale, blur, noise, JPEG quality.
// "+2 %" is thus the scale 1.02, and "-1 %" in kScanC is 0.99.
const Scan kScanA = {"+2.0 deg, +2 %, blur, noise 8, JPEG 75", {2.0, 1.02, 1, 8, 75}};
const Scan kScanB = {"-2.0 deg, -2 %, blur, noise 5, JPEG 75", {-2.0, 0.98, 1, 5, 75}};
const Scan kScanC = {"+0.6 deg, -1 %, blur, noise 10, JPEG 75", {0.6, 0.99, 1, 10, 75}};
// The empty braces leave every setting at its default. The pages still go through test::Degrade
// like those of the other scans, so Write needs no separate path for clean pages.
const Scan kClean = {"clean", {}};
// The two directions scale apart here: 0.997 is the second value, where the other scans have their
// one scale, and 0.993 is the sixth, which they leave out.
const Scan kStretch = {"x 0.997, y 0.993", {0, 0.997, 0, 0, 0, 0.993}};

// One file to write. The entries of kFiles fill it by position, so a new member belongs at the end
// with a default, as maxPages has; anywhere else it would shift the values of every entry.
struct ProfileFile {
  const char* file;
  const char* header;     ///< its "#" lines
  // Used only in the seed, while fontName goes only to the renderer. The two can differ: "dejavu"
  // is the key of both DejaVu Sans Mono and DejaVu Serif, whose entries get different seeds
  // through their points and scan.
  const char* fontKey;    ///< the font as named to the benchmark (--fonts=), part of its seed
  const char* fontName;   ///< the font as fontconfig knows it
  int points, dpi;
  bool fractional;
  const Scan* scan;
  uint8_t code;  ///< the row; the space row adds the "!" template and the flanks' reading
  // Inclusive: with 900 the line for x = 900 is still written. In a file of sections the same
  // limit cuts each of them.
  int lastX;     ///< dots; the row is written up to here
  int maxPages = 0;  ///< the job's pages rendered and read, up to the row's; 0 all
};

// Entries don't depend on each other: Write removes the old pages and seeds the random numbers
// anew for each, so entries can be added, dropped or reordered without changing what the others
// write.
const ProfileFile kFiles[] = {
    {"c059_space_6pt_hidden.txt",
     "# The space row of a C059 6-point sheet at 300 dpi, fractional advance\n"
     "# (space 6.95 dots), degraded: +0.6 degrees, -1 %, blur, noise 10, JPEG 75.\n"
     "# Its \"!\" end mark stands at 528 dots, under the rule of unit 7 and its\n"
     "# flanks; the clear columns show only specks. Sections: the \"!\" template,\n"
     "# the row without the rules' flanks, and the row with them.\n",
     "C059", "C059", 6, 300, true, &kScanC, kFirstCode, 2449},
    {"c059_space_6pt_in_flanks.txt",
     "# The space row of a C059 6-point sheet at 300 dpi, fractional advance\n"
     "# (space 6.95 dots), degraded: -2 degrees, -2 %, blur, noise 5, JPEG 75.\n"
     "# Its \"!\" end mark stands at 528 dots, under the flanks of the rule of\n"
     "# unit 7. Sections: the \"!\" template, the row without the rules' flanks,\n"
     "# and the row with them.\n",
     "C059", "C059", 6, 300, true, &kScanB, kFirstCode, 2449},
    {"free_sans_b_72pt.txt",
     "# The \"b\" row of a FreeSans 72-point sheet, advance 167.7 dots, rendered\n"
     "# at 600 dpi and degraded: +2 degrees, +2 %, blur, noise 8, JPEG 75.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "free-sans", "FreeSans", 72, 600, true, &kScanA, 'b', 1199},
    {"z003_space_72pt.txt",
     "# The space row of a Z003 (script) 72-point sheet at 300 dpi, whole-dot\n"
     "# advance (space 66 dots), degraded: +2 degrees, +2 %, blur, noise 8,\n"
     "# JPEG 75; the rows cut at x = 900. Its \"!\" end mark stands at 396 dots;\n"
     "# the rules' flanks, rough beside a mark this wide, put it 7 dots on.\n"
     "# Sections: the \"!\" template, the row without the rules' flanks, and the\n"
     "# row with them.\n",
     "Z003", "Z003", 72, 300, false, &kScanA, kFirstCode, 900},
    {"c059_italic_underscore_72pt.txt",
     "# The \"_\" row of a C059 Italic 72-point sheet at 300 dpi, whole-dot\n"
     "# advance (150 dots), as rendered. The glyph's ink runs from 8 dots left\n"
     "# of its cell to 8 dots short of its advance; the printer clips the\n"
     "# first copy at x = 0, so the six copies make one bar from 0 to 892\n"
     "# dots, in the open, and the row read 148.667 dots (148 or 149).\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "C059:italic", "C059:italic", 72, 300, false, &kClean, '_', 1000},
    {"urw_gothic_oblique_j_72pt.txt",
     "# The \"j\" row of a URW Gothic Book Oblique 72-point sheet at 300 dpi,\n"
     "# fractional advance (60.9 dots), as rendered. Each copy's tail hooks\n"
     "# back under the copy before it, so the copies run together, and every\n"
     "# stem's right edge (at 59, 120, 181, ... dots) lies under one of the\n"
     "# heavy rules 60 dots apart: the comb's top is broad, and the row read\n"
     "# 60.24 dots (width 60) at a confidence of 0.65.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "URW Gothic:oblique", "URW Gothic:oblique", 72, 300, true, &kClean, 'j', 420},
    {"free_sans_oblique_2_72pt.txt",
     "# The \"2\" row of a FreeSans Oblique 72-point sheet at 300 dpi,\n"
     "# whole-dot advance (167 dots), as rendered. A slanted \"2\" has no\n"
     "# upright stroke, so its column profile is all ramps: the comb's top\n"
     "# is level within a thousandth from 166.5 to 168.25 dots, and the row\n"
     "# read 168.007 dots (width 168) at a confidence of 0.93.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "FreeSans:oblique", "FreeSans:oblique", 72, 300, false, &kClean, '2', 1100},
    {"dejavu_bold_oblique_j_72pt_fractional.txt",
     "# The \"J\" row of a DejaVu Sans Bold Oblique 72-point sheet at 300 dpi,\n"
     "# fractional advance (111.621 dots), clean. The slanted J's tail runs\n"
     "# into the next copy, so the copies join in long ramps and the comb's\n"
     "# top is nearly flat over a dot either way of its peak.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "DejaVu Sans:bold:oblique", "DejaVu Sans:bold:oblique", 72, 300, true, &kClean, 'J', 720},
    {"urw_gothic_oblique_slash_48pt.txt",
     "# The \"/\" row of a URW Gothic Book Oblique 48-point sheet at 300 dpi,\n"
     "# whole-dot advance (87 dots), as rendered. Each slash leans into the\n"
     "# next, so the copies fill every column alike and the row is read from\n"
     "# its ends; its ink climbs to the bar's level over the first copy and\n"
     "# ends as far past the last advance, so read from x = 0 it reads 88.44.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "URW Gothic:oblique", "URW Gothic:oblique", 48, 300, false, &kClean, '/', 840},
    {"dejavu_mono_exclam_112pt.txt",
     "# The \"!\" row of a DejaVu Sans Mono 112-point sheet at 300 dpi,\n"
     "# whole-dot advance (281 dots), as rendered: four copies over rules 4\n"
     "# dots apart, which leave three columns in four. The comb matches the\n"
     "# copies perfectly at 281.00 and at 282.00, with a dip of six ten-\n"
     "# thousandths between, and the row read 282.015 dots at 0.98.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "dejavu", "DejaVu Sans Mono", 112, 300, false, &kClean, '!', 1200},
    {"dejavu_serif_exclam_110pt_stretch.txt",
     "# The \"!\" row of a DejaVu Serif 110-point sheet at 300 dpi, whole-dot\n"
     "# advance (184 dots), scanned 0.3 % narrow and 0.7 % short: four copies\n"
     "# over rules 4 dots apart that no longer stand on whole pixels, so that\n"
     "# their masks leave few columns beside each other.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "dejavu", "DejaVu Serif", 110, 300, false, &kStretch, '!', 900},
    {"liberation_serif_quote_130pt.txt",
     "# The '\"' row of a Liberation Serif 130-point sheet at 600 dpi, whole-dot\n"
     "# advance (221 dots), as rendered: three copies over rules 3 dots apart,\n"
     "# which leave two columns in three between the fifth and tenth units'\n"
     "# wide rules. Each copy is two ticks a quarter of its advance wide.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "liberation", "Liberation Serif", 130, 600, false, &kClean, '"', 800, 1},
    {"liberation_sans_hash_180pt.txt",
     "# The \"#\" row of a Liberation Sans 180-point sheet at 600 dpi, whole-dot\n"
     "# advance (417 dots), as rendered: two copies over rules 2 dots apart,\n"
     "# which leave one column in four, each alone between two masks, so that\n"
     "# at an odd lag each copy shows the columns the other hides.\n"
     "# One sample per dot: x, 1 where no rule hides it, ink.\n",
     "liberation", "Liberation Sans", 180, 600, false, &kClean, '#', 1000, 4},
};

// Keeps the shell from splitting names such as "DejaVu Sans Mono" or acting on characters in them.
// A single quote inside `s` would end the quoting early, so `s` must not hold one.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

/// The profiles of one page's rows, as ReadSheet samples them.
struct PageProfiles {
  std::vector<RowProfile> rows;  ///< slot k at index k - 1
  RowProfile spaceInFlanks;      ///< slot 1 read into the flanks
};

// Finds the bands once and samples each in order, so a slot's row sits one below its number. The
// image, the frame and the metrics must belong to the same page of the same job.
PageProfiles SamplePage(const InkImage& img, const DotFrame& frame, const GridMetrics& m) {
  const PageBands page = SamplePageBands(img, frame, m);
  PageProfiles out;
  for (const BandSpec& band : page.bands)
    out.rows.push_back(SampleInkedLines(img, frame, m, band, page.residue, nullptr, RowFlankLimit(m)));
  // The first band is read a second time, with the other flank limit, on every page, so a page
  // needs at least one band. Write uses the result only for the space row.
  out.spaceInFlanks = SampleInkedLines(img, frame, m, page.bands[0], page.residue, nullptr, kSpaceFlankLimit);
  return out;
}

// Appends one line per sample in the form LoadProfile reads back. `valid` must be as long as
// `ink`, since both are read at the same index.
void WriteSection(const RowProfile& p, int lastX, std::string* text) {
  char line[64];
  for (size_t i = 0; i < p.ink.size(); ++i) {
    // Index 0 stands at -origin. With an origin of 3 the first line has x = -3, from which
    // LoadProfile sets its origin to 3 again, so positions left of the zero dot survive the round
    // trip.
    const int x = static_cast<int>(i) - p.origin;
    if (x > lastX) break;
    // Ink is rounded to two decimals, so a test that loads the file sees values up to 0.005 away
    // from those sampled here.
    std::snprintf(line, sizeof line, "%d %d %.2f\n", x, p.valid[i] ? 1 : 0, p.ink[i]);
    *text += line;
  }
}

/// Prints, renders, degrades and reads `f`'s job and writes its file into
/// `folder`. Returns "" or what failed.
std::string Write(const ProfileFile& f, const std::string& folder, const std::string& work) {
  // These settings must describe the job that the command below prints, because the metrics,
  // ReadSheet and PrintedPages all work from them. Both sides are given the point size and nothing
  // else; an option added to one has to be added to the other.
  JobSettings settings;
  settings.pointSize = static_cast<uint16_t>(f.points);
  const GridMetrics m = DeriveMetrics(settings);
  const std::string job = work + "/job.pcl", prefix = work + "/page";
  // Stopped at --max-pages, the renderer says so by its status: the last
  // page written is what tells.
  const std::string render = Quote(RENDER_BIN) + " --font=" + Quote(f.fontName) + " --dpi=" +
                             std::to_string(f.dpi) + (f.fractional ? " --fractional-advance" : "") + " -o " +
                             Quote(prefix) + " " + Quote(job);
  // The page names are the same for every entry, so the old pages go first; a leftover one could
  // be read as this job's or pass the `test -f`. The braces make the limited render one link of
  // the && chain: the semicolon drops the renderer's status, and the presence of page maxPages
  // decides instead.
  const std::string cmd =
      "rm -f " + Quote(prefix) + "-*.png && " + Quote(GLYFRULE_BIN) + " -P=" + std::to_string(f.points) + " > " +
      Quote(job) + " && " +
      (f.maxPages ? "{ " + render + " --max-pages=" + std::to_string(f.maxPages) + " 2>/dev/null; test -f " +
                        Quote(prefix + "-" + std::to_string(f.maxPages) + ".png") + "; }"
                  : render);
  // The status is zero only when the whole chain succeeded, so a failed removal, print or render
  // ends up here before any page is decoded.
  if (std::system(cmd.c_str()) != 0) return "printing or rendering failed";
  std::vector<PixOwner> rendered;
  std::string error;
  // Page files are numbered from 1, while the vectors below count from 0: page p of the job is
  // expected at index p - 1.
  const int pages = f.maxPages ? std::min<int>(f.maxPages, m.pageCount) : m.pageCount;
  for (int p = 1; p <= pages; ++p)
    if (!DecodeImagePages("page", test::ReadFileBytes(prefix + "-" + std::to_string(p) + ".png"), &rendered,
                          &error))
      return error;

  // The benchmark's seed for this case, and its pages degraded in order.
  std::srand(static_cast<unsigned>(std::hash<std::string>{}(
      std::string(f.fontKey) + "/" + std::to_string(f.points) + "/" + std::to_string(f.dpi) + "/" +
      std::to_string(f.fractional ? 1 : 0) + "/" + f.scan->name)));
  // Sized in full before any address is taken. Growing it inside the loop could move the images
  // and leave `pointers` dangling.
  std::vector<InkImage> images(rendered.size());
  std::vector<const InkImage*> pointers;
  for (size_t i = 0; i < rendered.size(); ++i) {
    // The seed is set once for the job, not for each page, so the random numbers a page gets
    // depend on the pages before it. Skipping or reordering pages would change the noise; leaving
    // off later ones does not change the earlier ones, which is why maxPages can cut the job
    // short.
    PixOwner scanned = test::Degrade(rendered[i].get(), f.scan->degradation);
    if (!MakeInkImage(scanned.get(), &images[i], &error)) return error;
    pointers.push_back(&images[i]);
  }
  // Two results are used further down: each page's frame, which places the dots for sampling, and
  // the estimate of the "!" row, which sets the period for the template.
  SheetReading reading;
  if (!ReadSheet(pointers, settings, &reading, &error)) return error;

  // The page and slot of the row, and of the "!" row for the template.
  auto where = [&](uint8_t code, size_t* page, int* slot) {
    // Nothing is set when no range holds the code, and the slot minus one then serves as an index.
    // Each code in kFiles must therefore be one the job prints, on a page within maxPages where
    // that is set.
    for (const PageRange& r : PrintedPages(settings, m))
      if (code >= r.firstChar && code <= r.lastChar) {
        *page = r.pageNumber - 1u;
        *slot = code - r.firstChar + 1;
      }
  };
  size_t page = 0;
  int slot = 0;
  where(f.code, &page, &slot);
  const PageProfiles rows = SamplePage(images[page], reading.pages[page].finding.frame, m);
  std::string text = f.header;
  // An ordinary row is written without a section heading, so LoadProfile finds it when called with
  // the file name alone. The space row needs three headed sections, and loading such a file
  // without naming one gives an empty profile.
  if (f.code != kFirstCode) {
    WriteSection(rows.rows[slot - 1], f.lastX, &text);
  } else {
    // The template is folded at the period read for the "!" row, so without a good reading of that
    // row there is nothing to fold by and the file is not written.
    const auto mark = std::find_if(reading.characters.begin(), reading.characters.end(),
                                   [](const CharacterReading& c) { return c.code == kSpaceEndMark; });
    if (mark == reading.characters.end() || !mark->ok) return "the \"!\" row was not read";
    size_t markPage = 0;
    int markSlot = 0;
    where(kSpaceEndMark, &markPage, &markSlot);
    // The "!" row can stand on the page already sampled, and its profiles are then reused.
    // Otherwise its own page is sampled with that page's own frame, since each scan was placed
    // separately.
    const PageProfiles markRows =
        markPage == page ? rows : SamplePage(images[markPage], reading.pages[markPage].finding.frame, m);
    // Rounded down so that the template stays within one copy: an estimate of 111.6 dots gives 111
    // columns, and a 112th would reach into the next copy. At least two columns are kept however
    // small the estimate.
    const int length = std::max(2, static_cast<int>(std::floor(mark->estimate)));
    const RowProfile tmpl = FoldCopies(markRows.rows[markSlot - 1], mark->estimate, m.rowLength, length);
    // LoadProfile compares the text after "## " exactly. A section renamed here but not in the
    // tests would load as an empty profile, without an error.
    text += "## template\n";
    WriteSection(tmpl, f.lastX, &text);
    text += "## clear\n";
    WriteSection(rows.rows[slot - 1], f.lastX, &text);
    text += "## flanks\n";
    WriteSection(rows.spaceInFlanks, f.lastX, &text);
  }
  // Opened only once the whole text is ready, so any failure before this point leaves the existing
  // profile as it was.
  std::FILE* out = std::fopen((folder + "/" + f.file).c_str(), "wb");
  if (!out) return "cannot write " + folder + "/" + f.file;
  // The result is kept rather than returned at once, so that the file is closed in either case.
  // Closing is checked too, because buffered bytes may reach the disk only then, and a full disk
  // can show up there first.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) return "cannot write " + folder + "/" + f.file;
  return "";
}

// A failed entry is reported and the loop goes on, so one missing font does not keep the other
// files from being written. The status stays 1 after any failure, even if later entries succeed.
int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_read_profiles FOLDER\n");
    return 1;
  }
  // Silences Leptonica's own messages, so that its warnings don't mix with the reasons printed
  // here.
  setMsgSeverity(L_SEVERITY_NONE);
  // One working folder serves all entries in turn. It is declared outside the loop because every
  // call of Write puts its job and pages there.
  test::TempDir work("profiles");
  if (work.path().empty()) {
    std::fprintf(stderr, "write_read_profiles: cannot make a folder under /tmp\n");
    return 1;
  }
  int status = 0;
  for (const ProfileFile& f : kFiles) {
    const std::string error = Write(f, argv[1], work.path());
    if (!error.empty()) {
      std::fprintf(stderr, "write_read_profiles: %s: %s\n", f.file, error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace glyfrule

int main(int argc, char** argv) { return glyfrule::Main(argc, argv); }
