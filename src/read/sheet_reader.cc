#include "read/sheet_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/row_sampler.h"
#include "read/row_slot.h"
#include "read/space_reading.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

// Row bands, in ems of the type (pointDots): where the line between two
// rows is looked for, and how far a row reaches above and below its
// baseline.
constexpr double kDescenderDepth = 0.34;    ///< em below the baseline a deep descender ("_") reaches
constexpr double kAccentHeight = 0.82;      ///< em above the baseline a high accent ("`") reaches
constexpr double kValleySearch = 0.12;      ///< em either side of where the line between rows is expected
/// Ink (samples of solid ink, summed along a line) within which a line is
/// as faint as the faintest between two rows: a glyph's stroke that
/// crosses a line darkens at least one of its samples through, where
/// paper lines differ by the noise of a fraction of one.
constexpr double kValleyTieInk = 0.5;
constexpr double kRowAscent = 1.0;          ///< em above the first row's baseline its band starts
constexpr double kLastRowDescent = 0.5;     ///< em below the last slot's baseline its band ends
constexpr double kCleanBandGap = 1.05;      ///< em above the first row kept free of its ink
/// A row's profile reaches this far past the ruler (dots), capped below:
/// a character of the last unit may end beyond it.
constexpr int kProfileOverrun = 200;
/// Slots past the last expected row that may show a row of copies before
/// the page is taken for another page: none. Ink there that reads as a
/// row of copies means the page holds more rows than this page of the job.
constexpr int kExtraRowsAllowed = 0;
/// Em: no printable character advances less (the narrowest, "i" and "."
/// in a condensed face, about a fifth of an em), so dust that repeats
/// more finely is no row of copies.
constexpr double kNarrowestAdvance = 0.15;
/// Em: a printed row starts at x = 0, its first ink within a bearing of
/// it; a hair or a smear that starts further along is none.
constexpr double kFirstInkReach = 0.5;
/// Trailing expected rows that may show no ink at all before the page is
/// taken for a shorter page of the job (a single empty row is a character
/// that did not print, or an unlucky scan).
constexpr int kTrailingEmptyAllowed = 1;

/// Ink along the line y = Y of the grid, every fourth dot column: the
/// rows show as humps, the lines between them as valleys.
double InkAlong(const InkImage& img, const DotFrame& f, int Y) {
  double sum = 0;
  for (int X = 3; X < kLogicalPageWidth; X += 4) {
    double px, py;
    f.ToPixel(X + 0.5, Y + 0.5, &px, &py);
    bool inside = true;
    sum += img.Sample(px, py, &inside);
  }
  return sum;
}

/// The bands of the row slots 1..slots: each reaches from the faintest
/// line between it and the row above to the faintest line between it and
/// the row below, since big glyphs of neighbouring rows nearly touch.
/// Paper lines tie to within the scan's noise (kValleyTieInk), and the
/// faintest by a hair may lie past a neighbour's accent or descender that
/// reaches into the search; `*near` gets each band parted instead at the
/// lines as faint that lie nearest its own row, from the last of them
/// above it to the first below.
std::vector<BandSpec> RowBands(const InkImage& img, const DotFrame& f, const GridMetrics& m,
                               int slots, int xTo, std::vector<BandSpec>* near) {
  const double pd = m.pointDots;
  struct Valley {
    int faintest, first, last;  // the faintest line, and the first and last as faint
  };
  auto valley = [&](int k) {  // between slot k and slot k + 1
    // Only near where a deep descender (or "_") of one row and a high
    // accent (or "`") of the next part: a lone underscore or accent must
    // stay with its own row.
    const double expected = (RowY(m, k) + kDescenderDepth * pd + RowY(m, k + 1) - kAccentHeight * pd) / 2;
    const int lo = static_cast<int>(std::floor(expected - kValleySearch * pd));
    const int hi = static_cast<int>(std::ceil(expected + kValleySearch * pd));
    std::vector<double> along;
    for (int Y = lo; Y <= hi; ++Y) along.push_back(InkAlong(img, f, Y));
    Valley v{lo, -1, -1};
    for (int Y = lo + 1; Y <= hi; ++Y)
      if (along[Y - lo] < along[v.faintest - lo]) v.faintest = Y;
    for (int Y = lo; Y <= hi; ++Y)
      if (along[Y - lo] <= along[v.faintest - lo] + kValleyTieInk) {
        if (v.first < 0) v.first = Y;
        v.last = Y;
      }
    return v;
  };
  std::vector<BandSpec> bands;
  near->clear();
  int top = RowY(m, 1) - static_cast<int>(std::ceil(kRowAscent * pd));
  int nearTop = top;
  for (int k = 1; k <= slots; ++k) {
    Valley v{0, 0, 0};
    if (k < slots) v = valley(k);
    const int bottom = k < slots ? v.faintest + 1
                                 : std::min<int>(kRuleHeight + 40, RowY(m, k) + static_cast<int>(std::ceil(kLastRowDescent * pd)));
    const int nearBottom = k < slots ? v.first + 1 : bottom;
    bands.push_back({std::max(top, 4), bottom, -4, xTo});
    near->push_back({std::max(nearTop, 4), std::max(nearBottom, std::max(nearTop, 4) + 1), -4, xTo});
    top = bottom;
    nearTop = k < slots ? v.last : bottom;
  }
  return bands;
}

/// Marks every character of `page` not read, with `why`.
void FailPage(PageReading* page, const std::string& why) {
  page->usable = false;
  page->failure = why;
  for (CharacterReading& c : page->characters) {
    c.ok = false;
    c.reason = "its page was not read: " + why;
  }
}

/// Why a row's reading cannot stand because the printer may have stopped
/// printing it: its ink ends nearer the logical page's right edge at
/// `clipX` than the widest gap between its own runs of ink, so a cut there
/// and the row's own end look alike. Empty where it ends short of that
/// (or shows no ink).
std::string ClippedAtPageEdge(const PeriodReading& pr, int clipX) {
  if (!(pr.inkReach > 0) || pr.inkReach < clipX - pr.widestGap - kClipNearDots) return {};
  return "its row reaches the page's right edge at " + std::to_string(clipX) +
         " dots, where the printer stops printing: its end is not seen";
}

}  // namespace

PageBands SamplePageBands(const InkImage& img, const DotFrame& frame, const GridMetrics& m) {
  const int xTo = std::min(kLogicalPageWidth + 2 * m.pointDots, kLogicalPageWidth + kProfileOverrun);
  // Between the scale's numbers and the first row only the rules stand:
  // what they leave in each column is taken off every row.
  BandSpec clean{4, std::max(6, 2 * m.lineHeight - static_cast<int>(std::ceil(kCleanBandGap * m.pointDots))), -4,
                 xTo};
  PageBands out;
  out.residue = SampleBand(img, frame, m, clean, nullptr);
  for (float& v : out.residue.ink) v /= (clean.yBottom - clean.yTop);
  out.bands = RowBands(img, frame, m, kRuleHeight / m.lineHeight - 1, xTo, &out.nearBands);
  return out;
}

int SheetReading::unread() const {
  int n = 0;
  for (const CharacterReading& c : characters) n += !c.widthGiven();
  return n;
}

int SheetReading::usablePages() const {
  int n = 0;
  for (const PageReading& p : pages) n += p.usable;
  return n;
}

PageReading ReadPage(const InkImage& img, int image, const SheetModel& model, const GridSighting* sighting,
                     RulerWitness witness, bool measureBoxes, RuleSamples* samples) {
  const GridMetrics& m = model.metrics;
  PageReading page;
  page.image = image;
  page.pageNumber = model.range.pageNumber;
  page.rowLength = m.rowLength;
  for (const ModelRow& row : model.rows) {
    CharacterReading c;
    c.code = row.code;
    c.page = image;
    c.rowY = row.y;
    page.characters.push_back(c);
  }
  std::string why;
  if (sighting) page.finding.sighting = *sighting;
  if (!sighting && !SightGrid(img, &page.finding.sighting, &why)) {
    FailPage(&page, why);
    return page;
  }
  if (m.rowLength < kFewCopies && page.finding.sighting.pixelsPerDotY < kFewCopiesPixelsPerDot) {
    const long dpi = 25 * std::lround(12 * page.finding.sighting.pixelsPerDotY);
    FailPage(&page, "its rows of " + std::to_string(m.rowLength) + " copies stand over rules " +
                        std::to_string(m.rowLength) + " dots apart, which a scan of about " + std::to_string(dpi) +
                        " dpi blurs together: scan it at 600 dpi or more");
    return page;
  }
  // An A4 printer clips the ruler's last units, which Letter's page
  // holds; where those missing leave the Letter ruler unplaced, the page
  // is fitted as A4 printed it. The Letter reason stands if neither fits.
  int clipX = model.clipX;
  if (!RegisterPage(img, page.finding.sighting, model, witness, &page.finding.fit, &why, samples)) {
    std::string a4Why;
    const bool a4Clips = std::any_of(model.rules.begin(), model.rules.end(), [](const ModelRule& r) {
      return !r.clipped && r.unit != 0 && r.x >= kA4LogicalPageWidth;
    });
    if (a4Clips && RegisterPage(img, page.finding.sighting,
                                WithLogicalPageWidth(model, kA4LogicalPageWidth), witness, &page.finding.fit,
                                &a4Why, samples)) {
      why.clear();
      clipX = kA4LogicalPageWidth;
    } else {
      FailPage(&page, why);
      return page;
    }
  }
  page.finding.frame = page.finding.fit.frame;
  page.finding.registered = true;
  const DotFrame& frame = page.finding.frame;
  const PageBands rows = SamplePageBands(img, frame, m);
  const RowProfile& residue = rows.residue;
  const std::vector<BandSpec>& bands = rows.bands;
  const int slots = static_cast<int>(bands.size());
  const int expected = static_cast<int>(model.rows.size());
  // The rows are where the model puts them; ink elsewhere is noise, unless
  // it reads as a row of copies, which only another page would print.
  int extra = 0;
  for (int k = expected + 1; k <= slots; ++k) {
    const RowProfile p = SampleInkedLines(img, frame, m, bands[k - 1], residue, nullptr, RowFlankLimit(m));
    if (!SlotIsPrinted(p, m.pointDots)) continue;
    const PeriodReading r = ReadPeriod(p, m.rowLength, m.pointDots);
    extra += r.ok && r.period >= kNarrowestAdvance * m.pointDots &&
             std::abs(r.inkStart) <= kFirstInkReach * m.pointDots;
  }
  if (extra > kExtraRowsAllowed) {
    FailPage(&page, std::to_string(expected + extra) + " character rows; page " +
                        std::to_string(model.range.pageNumber) + " of " + model.jobName + " holds " +
                        std::to_string(expected) + " (pages missing, repeated or out of order?)");
    return page;
  }
  int lastPrinted = 0, printed = 0;
  std::vector<RowProfile> profiles(expected);
  std::vector<BandSpec> inked(expected);
  for (int k = 1; k <= expected; ++k) {
    profiles[k - 1] = SampleInkedLines(img, frame, m, bands[k - 1], residue, &inked[k - 1], RowFlankLimit(m));
    if (SlotIsPrinted(profiles[k - 1], m.pointDots)) lastPrinted = k, ++printed;
  }
  // The space row shows only its end mark, and a page's last row is never
  // the space (it opens page 1), so a page whose last rows are all blank
  // is a shorter page than this one; a shorter page prints every row it
  // holds. Where rows above the last inked one are blank as well, the
  // scan lost the ink (faint, thin type), not the page its rows: each
  // blank row is not read, with its own reason.
  const bool inkLost = lastPrinted - printed > kTrailingEmptyAllowed;
  if (expected - lastPrinted > kTrailingEmptyAllowed && !inkLost) {
    FailPage(&page, std::to_string(lastPrinted) + " character rows; page " +
                        std::to_string(model.range.pageNumber) + " of " + model.jobName + " holds " +
                        std::to_string(expected) + " (pages missing, repeated or out of order?)");
    return page;
  }
  page.usable = true;
  for (int k = 1; k <= expected; ++k) {
    CharacterReading& c = page.characters[k - 1];
    const RowProfile& p = profiles[k - 1];
    if (c.code == kSpaceEndMark) {
      page.space.markRow = p, page.space.holdsMarkRow = true;
      page.space.markInFlanks = SampleInkedLines(img, frame, m, bands[k - 1], residue, nullptr, kFlankReadLimit);
    }
    if (c.code == kFirstCode) {
      // The end mark stands alone in its row, and in small type a rule's
      // blurred flanks can cover all of it that the rule leaves: there the
      // flanks' share is taken off rather than the columns dropped.
      page.space.spaceRow = p, page.space.holdsSpaceRow = true;
      page.space.spaceInFlanks = SampleInkedLines(img, frame, m, bands[k - 1], residue, nullptr, kFlankReadLimit);
      // Its mark is the next row's glyph on the same baseline, so it inks
      // the lines that row inks, one line height up; the mark alone may
      // show too little clear of the rules to tell its lines by itself.
      if (k < expected && model.rows[k].code == kSpaceEndMark) {
        BandSpec lines = inked[k];
        lines.yTop += RowY(m, k) - RowY(m, k + 1);
        lines.yBottom += RowY(m, k) - RowY(m, k + 1);
        page.space.spaceRow = SampleBand(img, frame, m, lines, &residue);
        page.space.spaceInFlanks = SampleBand(img, frame, m, lines, &residue, kFlankReadLimit);
      }
      c.reason = "its end mark is read against the \"!\" row, which was not given";
      continue;
    }
    PeriodReading pr = ReadRow(img, frame, m, bands[k - 1], rows.nearBands[k - 1], residue, p, c.rowY);
    if (std::string clipped = ClippedAtPageEdge(pr, clipX); !clipped.empty()) {
      c.reason = clipped;
      continue;
    }
    DecideWholeDots(&pr);
    // Rows a finer scan may decide: those left open, or whose copies or
    // end the coarse pixels could not show.
    if (!pr.candidates.empty() || pr.incomparable || pr.hidden) pr.reason += CoarseScanNote(p.edgeDots);
    c.ok = pr.ok;
    c.reason = pr.reason;
    c.estimate = pr.period;
    c.widthDots = static_cast<int>(std::lround(pr.period));
    c.confidence = pr.confidence;
    c.uncertainty = pr.uncertainty;
    c.candidates = pr.candidates;
    c.least = pr.least, c.most = pr.most;
    if (c.ok && measureBoxes) c.box = MeasureInkBox(img, frame, bands[k - 1], inked[k - 1], p, c.rowY, c.estimate, m.rowLength);
  }
  return page;
}

namespace {

/// Leaves `c`, whose bounds left its width open or too wide to read, only
/// the whole dots between its bounds: a printer that moves by whole dots
/// moves by one of them. Gives the width where that is one, leaves them
/// open where they are a few (kMostRivalCandidates), and changes nothing
/// where they are more, or none.
void NarrowToWholeDots(CharacterReading* c) {
  // Bounds computed from whole-dot ends, to within a rounding's error.
  constexpr double kBoundSlack = 1e-6;  // dots
  const int from = static_cast<int>(std::ceil(c->least - kBoundSlack));
  const int to = static_cast<int>(std::floor(c->most + kBoundSlack));
  if (from > to || to - from >= kMostRivalCandidates) return;
  c->ok = true;
  c->candidates.clear();
  char text[200];
  if (from == to) {
    c->widthDots = from;
    c->reason.clear();
    return;
  }
  for (int w = from; w <= to; ++w) c->candidates.push_back(w);
  std::snprintf(text, sizeof text,
                "its width is %d to %d dots: the other rows say the printer moves by whole dots, "
                "and this one's end places it only between %.2f and %.2f",
                from, to, c->least, c->most);
  c->reason = text;
}

}  // namespace

void CheckWholeDotSteps(std::vector<CharacterReading>* characters) {
  std::vector<double> off, spreads;  // dots, and the rows' own uncertainties, off a whole dot
  for (const CharacterReading& c : *characters)
    if (c.widthGiven() && c.confidence > kOffWholeDotConfidence && c.code != kFirstCode) {
      off.push_back(std::abs(c.estimate - std::round(c.estimate)));
      if (c.uncertainty > 0) spreads.push_back(off.back() / c.uncertainty);
    }
  if (static_cast<int>(off.size()) < kWholeDotJobRows) return;
  std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
  if (off[off.size() / 2] >= kWholeDotJobSpread) return;
  // A monospaced font's rows that all read 10.03 are near whole dots by
  // far less than kWholeDotJobSpread, yet each is off by many of its own
  // uncertainties: their printer moves by fractions, and so does the
  // space's mark. It is held to a whole-dot place only where the rows,
  // by their own evidence, stand on theirs.
  std::nth_element(spreads.begin(), spreads.begin() + spreads.size() / 2, spreads.end());
  const bool rowsOnWholeDots = !spreads.empty() && spreads[spreads.size() / 2] < kUndecidedSpread;
  for (CharacterReading& c : *characters) {
    if (rowsOnWholeDots && !c.widthGiven() && c.most > 0) NarrowToWholeDots(&c);
    if (!c.widthGiven()) continue;
    const double d = std::abs(c.estimate - std::round(c.estimate));
    // The space rests on one mark, whose place a whole-dot printer sets
    // to a multiple of the row length: one found further off than the
    // mark is placed (kSpaceMarkSlackDots, and kUndecidedSpread of its
    // placing) is not the mark, and its nearest widths are no candidates.
    // At a few copies a row that bound is past half a dot, and the rule
    // below holds it.
    if (c.code == kFirstCode && c.uncertainty > 0 && rowsOnWholeDots) {
      const double dotsOff = d * kSpaceMarkDots / c.uncertainty;  // the uncertainty is kSpaceMarkDots a row
      if (dotsOff > kSpaceMarkSlackDots + kUndecidedSpread * kSpaceMarkDots) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "its end mark stands %.1f dots from where a printer that moves by whole dots puts it, "
                      "as the other rows say this one does: what was found is not the mark",
                      dotsOff);
        c.ok = false;
        c.reason = text;
        continue;
      }
    }
    if (c.confidence <= kOffWholeDotConfidence) continue;
    if (d > kDoubtfulOffWholeDot) c.confidence = std::min(c.confidence, kDoubtfulConfidence);
    if (d <= kOffWholeDot + kUndecidedSpread * c.uncertainty) continue;
    const int below = static_cast<int>(std::floor(c.estimate));
    c.candidates = {below, below + 1};
    c.confidence = std::min(c.confidence, kOffWholeDotConfidence);
    char text[200];
    std::snprintf(text, sizeof text,
                  "its width is %d or %d dots: the other rows say the printer moves by whole dots, "
                  "and this one reads %.3f",
                  below, below + 1, c.estimate);
    c.reason = text;
  }
}

}  // namespace glyfrule
