/*
 * Turns a plan and its results into the Markdown report, and counts the headline figures. The two
 * lists run in parallel: results[i] belongs to plan.cases[i], whose source index leads to the
 * font, size and job, so both must have the same length and order. AccuracyReport counts the
 * results through Summarise, then joins the sections, each built as a string by its own function.
 * A case that was not measured has a problem text, a refused one has its refused flag set, and the
 * sections treat the two differently.
 */
#include "read_accuracy/report.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "read_accuracy/scan_fault.h"

namespace glyfrule::bench {

namespace {

// Confidence bins of the table of confidence against error, lower ends.
constexpr double kBinStarts[] = {0.0, 0.5, 0.7, 0.8, 0.9, 0.95, 1.0};

// Formats one double; the format must hold exactly one floating-point conversion, and text beyond
// 63 characters is cut.
std::string Printf(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// One character that is undecided or not read is enough to fail the case, not just a wrong one.
// With no problem, no refusal and no characters scored, the case counts as right.
bool CaseRight(const CaseResult& r) {
  if (!r.problem.empty() || r.score.refused) return false;
  for (const CharScore& s : r.score.chars)
    if (s.verdict != Verdict::kRight) return false;
  return true;
}

int Count(const CaseResult& r, Verdict v) {
  int n = 0;
  for (const CharScore& s : r.score.chars) n += s.verdict == v;
  return n;
}

// A backtick needs a double fence with blanks inside to show in a Markdown code span, and a lone
// space would not be visible, so both have their own form.
std::string CharName(int code) {
  if (code == ' ') return "space";
  if (code == '`') return "`` ` ``";
  if (code == '|') return "`\\|`";
  return "`" + std::string(1, static_cast<char>(code)) + "`";
}

/// A table cell's text, free of the bars that would end the cell.
std::string Cell(std::string text) {
  // The step of 2 passes the inserted backslash and the bar behind it; a smaller step would find
  // the same bar again without end. "a|b" has its bar at 1, becomes "a\|b", and the search goes on
  // at 3.
  for (size_t i = 0; (i = text.find('|', i)) != std::string::npos; i += 2) text.insert(i, "\\");
  return text;
}

std::string CaseTitle(const Source& s, const Case& c) {
  return CaseName(s, c) + " · seed " + std::to_string(c.seed);
}

// Mixes two units: cases, right and refused count cases, while wrong and notRead count characters,
// so wrong can exceed cases.
struct Tally {
  int cases = 0, right = 0, wrong = 0, refused = 0, notRead = 0;
  void Add(const CaseResult& r) {
    ++cases;
    right += CaseRight(r);
    wrong += Count(r, Verdict::kWrong);
    // Cases that were not measured are counted as refused here, unlike in Headline, which keeps
    // them apart.
    refused += r.score.refused || !r.problem.empty();
    notRead += r.score.refused ? 0 : Count(r, Verdict::kNotRead);
  }
  // Four cases, three of them right and one with two wrong characters, give "3/4 **2 wrong**".
  // With no cases the cell stays blank rather than showing 0/0.
  std::string Text() const {
    if (!cases) return "";
    std::string t = std::to_string(right) + "/" + std::to_string(cases);
    if (wrong) t += " **" + std::to_string(wrong) + " wrong**";
    if (refused) t += " " + std::to_string(refused) + " refused";
    return t;
  }
};

std::string Measured(const Plan& plan, const RunFacts& f) {
  std::string o = "## How it was measured\n\n";
  o += "Every case runs the real programs as processes: `glyfrule` prints the job, `glyfrule-render` "
       "plays the printer and writes its widths (`--widths=FILE.json`), the benchmark scans the "
       "pages (Leptonica) into a temporary folder, and `glyfrule-read --format=json` reads them.\n\n";
  o += "- **Fonts:** ";
  for (const std::string& family : f.fonts) {
    // The calibration pages have a bullet of their own below, and their faces are job names that
    // FamilyFaces does not know.
    if (family == kCalibrationFamily) continue;
    o += family + " (";
    const std::vector<std::string> faces = FamilyFaces(family);
    for (size_t i = 0; i < faces.size(); ++i) o += (i ? ", " : "") + faces[i];
    o += "); ";
  }
  o += "the face turns with the size and the dpi, so each face meets every size band.\n";
  std::string sizes;
  for (int p : f.sizes) sizes += (sizes.empty() ? "" : ", ") + std::to_string(p);
  std::string dpis;
  for (int d : f.dpis) dpis += (dpis.empty() ? "" : " and ") + std::to_string(d);
  o += "- **Jobs:** the first page (`/D`) at " + sizes + " points, rendered at " + dpis +
       " dpi with whole-dot and `--fractional-advance` escapements; " + WholeJobRule() + ".\n";
  // The bullet depends on the fonts asked for, but the names come from the plan, so a calibration
  // job that BuildPlan left out is not listed.
  if (std::find(f.fonts.begin(), f.fonts.end(), kCalibrationFamily) != f.fonts.end()) {
    o += "- **Calibration:** the pages of an independent printer (`../shared/calibration`): ";
    bool first = true;
    for (const Source& s : plan.sources)
      if (s.family == kCalibrationFamily) {
        o += (first ? "" : ", ") + s.face;
        first = false;
      }
    o += "; truth: that printer's measured escapements, whole dots.\n";
  }
  o += "- **Reads:** " + ReadRule() + ".\n";
  o += "- **Seeds:** the run's seed is " + std::to_string(f.seed) + " (`--seed`); each case draws from " +
       "the FNV-1a hash of its name and that seed, so a case scans the same alone as in the sweep.\n\n";
  o += "| scan | what it does |\n|---|---|\n";
  // Walking the fault table rather than f.scans gives the rows the table's order, whatever order
  // the run was given.
  for (const ScanFault& s : ScanFaults())
    if (std::find(f.scans.begin(), f.scans.end(), s.name) != f.scans.end())
      o += "| " + s.name + " | " + s.description + " |\n";
  // The rule is fixed text, not derived from the scoring code, so a change to the scoring has to
  // be repeated here. For a row of 40 characters the tolerance comes to 0.025 + 0.05 = 0.075 dot.
  o += "\n**Scoring.** A character is *right* when its whole-dot width equals the renderer's `width_dots` "
       "(or the calibration's width); for fractional renders also when its estimate lies within "
       "1/rowLength + 0.05 dot of `advance_dots`. It is *undecided* when the reader gives no width but "
       "candidates that hold the truth, *not read* when it gives neither (or refuses the job), and "
       "**WRONG** when it gives a width, or candidates, that miss the truth, or a width for a "
       "character the pages do not hold. A case is right when every character is.\n\n";
  return o;
}

std::string Summary(const Plan& plan, const std::vector<CaseResult>& results, const RunFacts& f) {
  std::string o = "## Cases read exactly, by family × size band × scan\n\n";
  o += "With the job options on the reader's command line. Each cell: cases right / cases, then "
       "wrong characters and refused (or unmeasured) cases where there are any.\n\n";
  // A row's key already holds " | " between family and size band, so printing it fills the table's
  // first two columns.
  std::map<std::string, std::map<std::string, Tally>> cells;  // row → fault → tally
  std::map<std::string, Tally> noOptions;
  std::vector<std::string> rows;
  for (size_t i = 0; i < plan.cases.size(); ++i) {
    const Case& c = plan.cases[i];
    const Source& s = plan.sources[c.source];
    const std::string row = s.family == kCalibrationFamily ? std::string(kCalibrationFamily) + " | " + s.face
                                                           : s.family + " | " + SizeBand(s.points);
    // The maps sort their keys as text, which would misplace the size bands; this list keeps the
    // order in which rows first appear in the plan. Both maps are checked because a row's first
    // case may go into either.
    if (!cells.count(row) && !noOptions.count(row)) rows.push_back(row);
    if (c.withOptions) cells[row][c.fault].Add(results[i]);
    else noOptions[row].Add(results[i]);
  }
  o += "| family | points |";
  for (const std::string& fault : f.scans) o += " " + fault + " |";
  o += "\n|---|---|";
  for (size_t k = 0; k < f.scans.size(); ++k) o += "---|";
  o += "\n";
  for (const std::string& row : rows) {
    o += "| " + row + " |";
    // Indexing creates an empty tally where a row never met a fault, which prints as a blank cell
    // and keeps the columns aligned.
    for (const std::string& fault : f.scans) o += " " + cells[row][fault].Text() + " |";
    o += "\n";
  }
  std::map<std::string, Tally> kinds;
  const char* kKinds[] = {"first pages", "whole jobs", "calibration jobs", "later pages alone"};
  for (size_t i = 0; i < plan.cases.size(); ++i) {
    const Source& s = plan.sources[plan.cases[i].source];
    // The order of the tests decides: calibration comes first, whatever the extent of the job, and
    // onePage comes before wholeJob so that a page read alone is not counted as a whole job.
    const char* kind = s.family == kCalibrationFamily ? kKinds[2]
                       : s.onePage                    ? kKinds[3]
                       : s.wholeJob                   ? kKinds[1]
                                                      : kKinds[0];
    kinds[std::string(kind) + (plan.cases[i].withOptions ? " | with" : " | without")].Add(results[i]);
  }
  o += "\nBy kind of job:\n\n| jobs | job options | cases right |\n|---|---|---|\n";
  // Going through kKinds keeps the rows in a fixed order, and the count test leaves out
  // combinations the plan does not hold.
  for (const char* kind : kKinds)
    for (const char* with : {" | with", " | without"})
      if (kinds.count(std::string(kind) + with))
        o += std::string("| ") + kind + with + " | " + kinds[std::string(kind) + with].Text() + " |\n";
  o += "\nWithout job options (the job must come from the label line):\n\n| family | points | cases right |\n|---|---|---|\n";
  for (const std::string& row : rows)
    if (noOptions.count(row)) o += "| " + row + " | " + noOptions[row].Text() + " |\n";
  return o + "\n";
}

// Judges the confidence the reader states by sorting the widths it gave into bins, right against
// wrong. Characters without a width, such as those with candidates alone, are left out even when
// their verdict is wrong.
std::string ConfidenceTable(const std::vector<CaseResult>& results) {
  const size_t bins = std::size(kBinStarts);
  std::vector<int> right(bins), wrong(bins);
  for (const CaseResult& r : results)
    for (const CharScore& s : r.score.chars) {
      if (!s.hasWidth) continue;
      // Climbs while the confidence reaches the next bin's lower end, with 1e-9 of slack for
      // rounding. 0.93 passes 0.5, 0.7, 0.8 and 0.9 but not 0.95, so it lands in bin 4, shown as
      // "0.90 to 0.95".
      size_t b = 0;
      while (b + 1 < bins && s.confidence >= kBinStarts[b + 1] - 1e-9) ++b;
      (s.verdict == Verdict::kWrong ? wrong : right)[b]++;
    }
  std::string o = "## Confidence against error\n\nEvery whole-dot width given, by the confidence it carried. "
                  "No wrong width may carry a confidence of " + Printf("%.1f", kConfidentAt) + " or more.\n\n"
                  "| confidence | right | wrong |\n|---|---|---|\n";
  for (size_t b = 0; b < bins; ++b) {
    // The last bin has no upper end, so it shows its start alone.
    const std::string range = b + 1 < bins ? Printf("%.2f", kBinStarts[b]) + " to " + Printf("%.2f", kBinStarts[b + 1])
                                           : Printf("%.2f", kBinStarts[b]);
    // Bold marks wrong widths in bins that start at kConfidentAt or above. Keep that constant
    // equal to a bin start, or the bin it falls inside will hold confident errors without the
    // mark.
    o += "| " + range + " | " + std::to_string(right[b]) + " | " +
         (wrong[b] && kBinStarts[b] >= kConfidentAt ? "**" + std::to_string(wrong[b]) + "**" : std::to_string(wrong[b])) +
         " |\n";
  }
  return o + "\n";
}

std::string Refusals(const Plan& plan, const std::vector<CaseResult>& results) {
  struct Cause {
    int with = 0, without = 0;
    std::string example;
  };
  std::map<std::string, Cause> causes;
  for (size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    // Cases that were not measured say nothing about why the reader refuses, so they are left to
    // the list of misses.
    if (!r.problem.empty() || !r.score.refused) continue;
    // CauseOf maps a refusal to the key it is grouped under; the full refusal text survives just
    // in the example, taken from the first case of the group.
    Cause& c = causes[CauseOf(r.score.refusal)];
    (plan.cases[i].withOptions ? c.with : c.without)++;
    if (c.example.empty()) c.example = r.score.refusal + " (" + plan.sources[plan.cases[i].source].Name() + ", " + plan.cases[i].fault + ")";
  }
  std::string o = "## Jobs refused whole, by cause\n\nA whole job refused is the worst fault after a wrong width: "
                  "the pages that could be read give nothing.\n\n";
  if (causes.empty()) return o + "None.\n\n";
  o += "| cause | with options | without | first example |\n|---|---|---|---|\n";
  for (const auto& [cause, c] : causes)
    o += "| " + Cell(cause) + " | " + std::to_string(c.with) + " | " + std::to_string(c.without) + " | " + Cell(c.example) + " |\n";
  return o + "\n";
}

std::string Misses(const Plan& plan, const std::vector<CaseResult>& results) {
  std::string o = "## Every miss\n\nEach case that is not read exactly, with its seed; its characters that "
                  "are not right, with the reason or what was read against the truth.\n\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    // A case read exactly is still listed when it carries a status note, so that the note is not
    // lost.
    if (CaseRight(r) && r.score.statusNote.empty()) continue;
    o += "- **" + CaseTitle(plan.sources[plan.cases[i].source], plan.cases[i]) + "**";
    // A negative status is left out of the line.
    if (r.status >= 0) o += " (status " + std::to_string(r.status) + ")";
    o += "\n";
    if (!r.problem.empty()) {
      o += "  - not measured: " + r.problem + "\n";
      continue;
    }
    if (r.score.refused) {
      // A refused job gets its number of characters and the reason once, instead of the same line
      // for each character.
      o += "  - refused, " + std::to_string(r.score.chars.size()) + " characters not read: " + r.score.refusal + "\n";
    } else {
      for (const CharScore& s : r.score.chars)
        if (s.verdict != Verdict::kRight)
          o += "  - " + CharName(s.code) + " (" + std::to_string(s.code) + "): " + VerdictName(s.verdict) + ", " +
               s.detail + (s.hasWidth ? ", confidence " + Printf("%.2f", s.confidence) : "") + "\n";
    }
    if (!r.score.statusNote.empty()) o += "  - " + r.score.statusNote + "\n";
  }
  return o;
}

}  // namespace

// Unmeasured and refused are kept disjoint: a case with a problem counts as unmeasured even if its
// score is also marked refused. Characters are counted from whatever the score lists, including
// those of refused jobs.
Headline Summarise(const std::vector<CaseResult>& results) {
  Headline h;
  for (const CaseResult& r : results) {
    ++h.cases;
    h.casesRight += CaseRight(r);
    h.unmeasured += !r.problem.empty();
    h.refused += r.problem.empty() && r.score.refused;
    for (const CharScore& s : r.score.chars) {
      ++h.chars;
      h.right += s.verdict == Verdict::kRight;
      h.undecided += s.verdict == Verdict::kUndecided;
      h.notRead += s.verdict == Verdict::kNotRead;
      h.wrong += s.verdict == Verdict::kWrong;
      // A wrong verdict can come from candidates that miss the truth; without a width it adds to
      // wrong but not here.
      h.wrongConfident += s.verdict == Verdict::kWrong && s.hasWidth && s.confidence >= kConfidentAt;
    }
  }
  return h;
}

// The 0.9 is written into the text here, as it is in a row label of AccuracyReport; both have to
// follow kConfidentAt when it changes.
std::string HeadlineText(const Headline& h) {
  return std::to_string(h.casesRight) + " of " + std::to_string(h.cases) + " cases read exactly; " +
         std::to_string(h.chars) + " characters: " + std::to_string(h.right) + " right, " +
         std::to_string(h.undecided) + " undecided, " + std::to_string(h.notRead) + " not read, " +
         std::to_string(h.wrong) + " WRONG (" + std::to_string(h.wrongConfident) + " at confidence >= 0.9); " +
         std::to_string(h.refused) + " jobs refused whole; " + std::to_string(h.unmeasured) + " cases not measured\n";
}

std::string AccuracyReport(const Plan& plan, const std::vector<CaseResult>& results, const RunFacts& f) {
  std::vector<CaseResult> with, without;
  // The two copies no longer line up with plan.cases, so they serve Summarise alone, which needs
  // no plan; the sections below take the full results.
  for (size_t i = 0; i < results.size(); ++i) (plan.cases[i].withOptions ? with : without).push_back(results[i]);
  const Headline all = Summarise(results), h1 = Summarise(with), h2 = Summarise(without);
  std::string o = "# glyfrule-read: accuracy\n\n";
  o += "Written by `read_accuracy` on " + f.date + ", after " + Printf("%.0f", f.seconds) + " s on " +
       std::to_string(f.jobs) + " parallel processes (a machine of " + std::to_string(f.cores) +
       " cores, load average " + Printf("%.1f", f.load) + " as it began), measuring `" + f.reader +
       "`. Run as:\n\n```sh\n" +
       f.commandLine + "\n```\n\n";
  o += "Speed, as a whole process against decoding alone: [speed.md](speed.md) (`read_process`).\n\n";
  o += "## Figures\n\n| | all cases | with job options | without |\n|---|---|---|---|\n";
  // The pointer to member reads the same field from all three headlines, so the columns of a row
  // cannot show different figures.
  auto line = [&](const char* name, int Headline::*field) {
    o += std::string("| ") + name + " | " + std::to_string(all.*field) + " | " + std::to_string(h1.*field) +
         " | " + std::to_string(h2.*field) + " |\n";
  };
  line("cases", &Headline::cases);
  line("cases read exactly", &Headline::casesRight);
  line("characters scored", &Headline::chars);
  line("right", &Headline::right);
  line("undecided (candidates holding the truth)", &Headline::undecided);
  line("not read (refused jobs included)", &Headline::notRead);
  line("**WRONG**", &Headline::wrong);
  line("**wrong at confidence ≥ 0.9**", &Headline::wrongConfident);
  line("jobs refused whole", &Headline::refused);
  line("cases not measured (scan failed, crash, timeout)", &Headline::unmeasured);
  o += "\n";
  return o + Measured(plan, f) + Summary(plan, results, f) + ConfidenceTable(results) + Refusals(plan, results) +
         Misses(plan, results);
}

}  // namespace glyfrule::bench
