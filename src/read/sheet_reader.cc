// The page stage: a page image registered against its model, its row
// slots banded and sampled, and every character's row read, or the page
// refused, with its reason, where its rows are not the model's.
#include "read/sheet_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/copy_fold.h"
#include "read/row_sampler.h"
#include "read/row_slot.h"
#include "read/sheet_model.h"
#include "read/whole_dots.h"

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
/// Dots below the rules' top where every band starts: the rules' top ends
/// blur a few dots down, and what they leave there is no row's ink.
constexpr int kBandTop = 4;
/// Dots left of the left edge where every band starts, as BandSpec's own
/// default: a glyph's ink may start a bearing before its origin.
constexpr int kBandLeft = -4;
/// Lines the clean band (the residue's) holds at the least: its ink is
/// divided by its height.
constexpr int kMinCleanLines = 2;
/// Dots below the rules' foot that the last slot's band may reach: the
/// label line's text, whose baseline is 100 dots below it (kLabelLineY),
/// stays out.
constexpr int kLastBandPastRules = 40;
/// Dots between the columns a line's ink is summed along (InkAlong): the
/// lines between rows are told apart by sums over the whole width, which
/// a quarter of the columns gives as well, at a quarter of the cost.
constexpr int kAlongStep = 4;
/// A row's profile reaches this far past the ruler (ems of the type),
/// capped at kProfileOverrun dots: a character of the last unit may end
/// beyond it.
constexpr int kProfileOverrunEms = 2;
constexpr int kProfileOverrun = 200;
/// Slots past the last expected row that may show a row of copies before
/// the page is taken for another page: none. Ink there that reads as a
/// row of copies means the page holds more rows than this page of the job.
constexpr int kExtraRowsAllowed = 0;
/// Em: no printable character advances less (the narrowest, "i" and "."
/// in a condensed face, about a fifth of an em), so dust that repeats
/// more finely is no row of copies.
constexpr double kNarrowestAdvance = 0.15;
/// Em: no printable character advances more (the widest, "@" and "W",
/// about an em). What the rules leave where a blurred scan's residue
/// misses them spans the ruler's 2400 dots, where a row of copies an em
/// wide spans 1200 to 1920, so read as a row it repeats at 1.25 em or more.
constexpr double kWidestAdvance = 1.25;
/// Em: a printed row starts at x = 0, its first ink within a bearing of
/// it; a hair or a smear that starts further along is none.
constexpr double kFirstInkReach = 0.5;
/// Trailing expected rows that may show no ink at all before the page is
/// taken for a shorter page of the job (a single empty row is a character
/// that did not print, or an unlucky scan).
constexpr int kTrailingEmptyAllowed = 1;

/// Ink along the line y = Y of the grid, every kAlongStep-th dot column
/// (the last of each step): the rows show as humps, the lines between
/// them as valleys.
double InkAlong(const InkImage& img, const DotFrame& f, int Y) {
  // A sample off the image adds nothing, and the line, straight, crosses
  // the image in one run of columns: only those (with a pixel to spare
  // for rounding) are sampled, which on a page cut short (a crop, a scan
  // of part of the sheet) leaves out most of the line.
  double lo = kAlongStep - 1, hi = kLogicalPageWidth - 1;
  auto clip = [&](double at0, double perDot, double size) {  // pixel at X = at0 + perDot * X
    const double from = -0.5, to = size + 0.5;
    if (!std::isfinite(at0) || !std::isfinite(perDot)) return;  // sample every column: Sample decides
    if (perDot == 0) {
      if (!(at0 >= from && at0 <= to)) hi = lo - 1;
      return;
    }
    const double a = (from - at0) / perDot, b = (to - at0) / perDot;
    lo = std::max(lo, std::floor(std::min(a, b))), hi = std::min(hi, std::ceil(std::max(a, b)));
  };
  clip(f.ox + 0.5 * f.xx + (Y + 0.5) * f.yx, f.xx, img.width);
  clip(f.oy + 0.5 * f.xy + (Y + 0.5) * f.yy, f.xy, img.height);
  double sum = 0;
  if (hi < lo) return sum;
  const int first = kAlongStep - 1 + std::max(0, static_cast<int>(lo - (kAlongStep - 1)) / kAlongStep * kAlongStep);
  for (int X = first; X < kLogicalPageWidth && X <= hi; X += kAlongStep) {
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
                                 : std::min<int>(kRuleHeight + kLastBandPastRules,
                                                 RowY(m, k) + static_cast<int>(std::ceil(kLastRowDescent * pd)));
    const int nearBottom = k < slots ? v.first + 1 : bottom;
    bands.push_back({std::max(top, kBandTop), bottom, kBandLeft, xTo});
    near->push_back({std::max(nearTop, kBandTop), std::max(nearBottom, std::max(nearTop, kBandTop) + 1), kBandLeft, xTo});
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
  const int xTo = std::min(kLogicalPageWidth + kProfileOverrunEms * m.pointDots, kLogicalPageWidth + kProfileOverrun);
  // Between the scale's numbers and the first row only the rules stand:
  // what they leave in each column is taken off every row.
  BandSpec clean{kBandTop,
                 std::max(kBandTop + kMinCleanLines,
                          RowY(m, 1) - static_cast<int>(std::ceil(kCleanBandGap * m.pointDots))),
                 kBandLeft, xTo};
  PageBands out;
  out.residue = SampleBand(img, frame, m, clean, nullptr);
  for (float& v : out.residue.ink) v /= (clean.yBottom - clean.yTop);
  out.bands = RowBands(img, frame, m, kRuleHeight / m.lineHeight - 1, xTo, &out.nearBands);
  return out;
}

void TakeReading(const PeriodReading& pr, CharacterReading* c) {
  c->ok = pr.ok;
  c->reason = pr.reason;
  c->estimate = pr.period;
  c->widthDots = static_cast<int>(std::lround(pr.period));
  c->confidence = pr.confidence;
  c->uncertainty = pr.uncertainty;
  c->candidates = pr.candidates;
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

namespace {

/// Page `model.range` as it stands before it is read: every character of
/// it unread, on the image numbered `image`.
PageReading UnreadPage(int image, const SheetModel& model) {
  PageReading page;
  page.image = image;
  page.pageNumber = model.range.pageNumber;
  page.rowLength = model.metrics.rowLength;
  for (const ModelRow& row : model.rows) {
    CharacterReading c;
    c.code = row.code;
    c.page = image;
    c.rowY = row.y;
    page.characters.push_back(c);
  }
  return page;
}

/// Pixels of the image as captured per dot of the sheet under `frame`: a
/// page brought flat from a coarser photo or scan shows no more than
/// that capture did.
double CapturedPixelsPerDot(const InkImage& img, const DotFrame& frame) {
  return std::hypot(frame.xx, frame.xy) * img.capturedPixelsPerPixel;
}

/// RegisterPage of `model` into `*fit`, and where that fails, of the page
/// as an A4 printer prints it. An A4 printer clips the ruler's last units,
/// which Letter's page holds; where those missing leave the Letter ruler
/// unplaced, the page is fitted as A4 printed it. `*clipX` becomes the
/// logical page's right edge of the fit that stands. Fails with `*why` =
/// the Letter fit's reason where neither fits.
bool RegisterModel(const InkImage& img, const GridSighting& sighting, const SheetModel& model, RulerWitness witness,
                   PageFit* fit, int* clipX, std::string* why, RuleSamples* samples) {
  *clipX = model.clipX;
  if (RegisterPage(img, sighting, model, witness, fit, why, samples)) return true;
  std::string a4Why;
  const bool a4Clips = std::any_of(model.rules.begin(), model.rules.end(), [](const ModelRule& r) {
    return !r.clipped && r.unit != 0 && r.x >= kA4LogicalPageWidth;
  });
  if (!a4Clips ||
      !RegisterPage(img, sighting, WithLogicalPageWidth(model, kA4LogicalPageWidth), witness, fit, &a4Why, samples))
    return false;
  why->clear();
  *clipX = kA4LogicalPageWidth;
  return true;
}

/// A registered page as its rows are read: the image, its frame, its
/// model and the bands of its row slots.
struct PageRows {
  const InkImage& img;
  const DotFrame& frame;
  const SheetModel& model;
  const PageBands& slots;
  const GridMetrics& m() const { return model.metrics; }
  int expected() const { return static_cast<int>(model.rows.size()); }
};

/// Why a page that shows `rows` character rows is not the model's page.
std::string WrongRowCount(int rows, const SheetModel& model) {
  return std::to_string(rows) + " character rows; page " + std::to_string(model.range.pageNumber) + " of " +
         model.jobName + " holds " + std::to_string(model.rows.size()) + " (pages missing, repeated or out of order?)";
}

/// How many slots past the page's expected rows read as a row of copies.
/// The rows are where the model puts them; ink elsewhere is noise, unless
/// it reads as a row of copies, which only another page would print.
int ExtraRows(const PageRows& r) {
  const GridMetrics& m = r.m();
  int extra = 0;
  for (int k = r.expected() + 1; k <= static_cast<int>(r.slots.bands.size()); ++k) {
    const RowProfile p = SampleInkedLines(r.img, r.frame, m, r.slots.bands[k - 1], r.slots.residue, nullptr,
                                          RowFlankLimit(m));
    if (!SlotIsPrinted(p, m.pointDots)) continue;
    const PeriodReading pr = ReadPeriod(p, m.rowLength, m.pointDots);
    extra += pr.ok && pr.period >= kNarrowestAdvance * m.pointDots && pr.period <= kWidestAdvance * m.pointDots &&
             std::abs(pr.inkStart) <= kFirstInkReach * m.pointDots;
  }
  return extra;
}

/// The profiles of the page's expected rows, and which of them are inked.
struct SlotProfiles {
  std::vector<RowProfile> profiles;  ///< row k at index k - 1
  std::vector<BandSpec> inked;       ///< the lines each profile sums (SampleInkedLines)
  int lastPrinted = 0;               ///< the last row that shows ink (0: none)
  int printed = 0;                   ///< rows that show ink
};

SlotProfiles SampleRows(const PageRows& r) {
  const GridMetrics& m = r.m();
  SlotProfiles s;
  s.profiles.resize(r.expected());
  s.inked.resize(r.expected());
  for (int k = 1; k <= r.expected(); ++k) {
    s.profiles[k - 1] = SampleInkedLines(r.img, r.frame, m, r.slots.bands[k - 1], r.slots.residue, &s.inked[k - 1],
                                         RowFlankLimit(m));
    if (SlotIsPrinted(s.profiles[k - 1], m.pointDots)) s.lastPrinted = k, ++s.printed;
  }
  return s;
}

/// The rows the space is read from, where the page holds them.
SpaceRows SampleSpaceRows(const PageRows& r, const SlotProfiles& s) {
  const GridMetrics& m = r.m();
  const std::vector<BandSpec>& bands = r.slots.bands;
  SpaceRows space;
  for (int k = 1; k <= r.expected(); ++k) {
    const uint8_t code = r.model.rows[k - 1].code;
    if (code == kSpaceEndMark) {
      space.markRow = s.profiles[k - 1], space.holdsMarkRow = true;
      space.markInFlanks = SampleInkedLines(r.img, r.frame, m, bands[k - 1], r.slots.residue, nullptr, kFlankReadLimit);
    }
    if (code != kFirstCode) continue;
    // The end mark stands alone in its row, and in small type a rule's
    // blurred flanks can cover all of it that the rule leaves: there the
    // flanks' share is taken off rather than the columns dropped.
    space.spaceRow = s.profiles[k - 1], space.holdsSpaceRow = true;
    space.spaceInFlanks = SampleInkedLines(r.img, r.frame, m, bands[k - 1], r.slots.residue, nullptr, kFlankReadLimit);
    // Its mark is the next row's glyph on the same baseline, so it inks
    // the lines that row inks, one line height up; the mark alone may
    // show too little clear of the rules to tell its lines by itself.
    if (k < r.expected() && r.model.rows[k].code == kSpaceEndMark) {
      BandSpec lines = s.inked[k];
      lines.yTop += r.model.rows[k - 1].y - r.model.rows[k].y;
      lines.yBottom += r.model.rows[k - 1].y - r.model.rows[k].y;
      space.spaceRow = SampleBand(r.img, r.frame, m, lines, &r.slots.residue);
      space.spaceInFlanks = SampleBand(r.img, r.frame, m, lines, &r.slots.residue, kFlankReadLimit);
    }
  }
  return space;
}

/// Reads row `k` of the page into `*c`: its width, or why not, and its
/// ink box where `measureBoxes` asks for it. `clipX` is the logical
/// page's right edge the page was registered with.
void ReadCharacterRow(const PageRows& r, const SlotProfiles& s, int k, int clipX, bool measureBoxes,
                      CharacterReading* c) {
  const GridMetrics& m = r.m();
  const RowProfile& p = s.profiles[k - 1];
  const BandSpec& band = r.slots.bands[k - 1];
  PeriodReading pr = ReadRow(r.img, r.frame, m, band, r.slots.nearBands[k - 1], r.slots.residue, p, c->rowY);
  // Rows of few copies on a scan that blurs their rules together are held
  // to what that blur lets them decide, and say so themselves.
  const double pixelsPerDot = CapturedPixelsPerDot(r.img, r.frame);
  const bool blurred = BlurredPeriodDots(m.rowLength, pixelsPerDot) > 0;
  if (std::string clipped = ClippedAtPageEdge(pr, clipX); !clipped.empty()) {
    c->reason = clipped + FewCopiesScanNote(m.rowLength, pixelsPerDot, false);
    return;
  }
  DecideWholeDots(&pr);
  if (blurred) HoldToScanBlur(&pr, m.rowLength, pixelsPerDot);
  // Rows a finer scan may decide: those left open, or whose copies or
  // end the coarse pixels could not show.
  else if (!pr.candidates.empty() || pr.incomparable || pr.hidden) pr.reason += CoarseScanNote(p.edgeDots);
  TakeReading(pr, c);
  c->least = pr.least, c->most = pr.most;
  if (c->ok && measureBoxes)
    c->box = MeasureInkBox(r.img, r.frame, band, s.inked[k - 1], p, c->rowY, c->estimate, m.rowLength);
}

}  // namespace

PageReading ReadPage(const InkImage& img, int image, const SheetModel& model, const GridSighting* sighting,
                     RulerWitness witness, bool measureBoxes, RuleSamples* samples) {
  PageReading page = UnreadPage(image, model);
  PageFinding& found = page.finding;
  std::string why;
  if (sighting) found.sighting = *sighting;
  if (!sighting && !SightGrid(img, &found.sighting, &why)) {
    FailPage(&page, why);
    return page;
  }
  int clipX = model.clipX;
  if (!RegisterModel(img, found.sighting, model, witness, &found.fit, &clipX, &why, samples)) {
    // Rules a few dots apart that the scan blurs together may be why.
    FailPage(&page, why + FewCopiesScanNote(model.metrics.rowLength,
                                            found.sighting.pixelsPerDotY * img.capturedPixelsPerPixel, true));
    return page;
  }
  found.frame = found.fit.frame;
  found.registered = true;
  const PageBands slots = SamplePageBands(img, found.frame, model.metrics);
  const PageRows rows{img, found.frame, model, slots};
  const int expected = rows.expected();
  if (const int extra = ExtraRows(rows); extra > kExtraRowsAllowed) {
    FailPage(&page, WrongRowCount(expected + extra, model));
    return page;
  }
  const SlotProfiles profiles = SampleRows(rows);
  // The space row shows only its end mark, and a page's last row is never
  // the space (it opens page 1), so a page whose last rows are all blank
  // is a shorter page than this one; a shorter page prints every row it
  // holds. Where rows above the last inked one are blank as well, the
  // scan lost the ink (faint, thin type), not the page its rows: each
  // blank row is not read, with its own reason.
  const bool inkLost = profiles.lastPrinted - profiles.printed > kTrailingEmptyAllowed;
  if (expected - profiles.lastPrinted > kTrailingEmptyAllowed && !inkLost) {
    FailPage(&page, WrongRowCount(profiles.lastPrinted, model));
    return page;
  }
  page.usable = true;
  // The space's mark, one glyph found against the "!" row's copies, is no
  // more placed than they are where the scan blurs their rules together:
  // it is not read from such a page, nor its "!" row used for it.
  const double pixelsPerDot = CapturedPixelsPerDot(img, found.frame);
  const std::string blurred = FewCopiesScanNote(model.metrics.rowLength, pixelsPerDot, false);
  if (blurred.empty()) page.space = SampleSpaceRows(rows, profiles);
  for (int k = 1; k <= expected; ++k) {
    CharacterReading& c = page.characters[k - 1];
    if (c.code == kFirstCode)
      c.reason = blurred.empty() ? "its end mark is read against the \"!\" row, which was not given"
                                 : "its end mark cannot be placed" + blurred;
    else
      ReadCharacterRow(rows, profiles, k, clipX, measureBoxes, &c);
  }
  return page;
}

}  // namespace glyfrule
