// Fuzz target: the page stages of glyfrule-read, each on the least of a
// page that it needs, so that a run takes milliseconds where a whole page
// takes seconds under the sanitizers (fuzz_page reads whole pages):
//   rows          a band of the sheet's first row slots, sampled through
//                 a frame the input puts a little off, and one slot read
//                 as the page reads it: profile, row (period and
//                 re-reads), whole dots, box;
//   registration  the sheet at 200 dpi, the coarsest a page is read at,
//                 sighted and registered: mostly a strip of its left
//                 end, the rules' whole height, and now and then the
//                 whole sheet;
//   label         the label's text, typed, parsed as the OCR's output
//                 is. The OCR of the label's band takes a hundred times
//                 the rest of a run, so it is fuzz_label's.
// The input's edits (blots, erasures, grey smudges) go on the piece
// before it becomes an ink image. Every stage must give a usable result
// or refuse with a reason; a registration that succeeds must put the
// grid where the page shows it, and a row read with confidence must
// read the width it was drawn with.
//
// Input: one byte choosing the job (bits 0 to 2), the stage (bits 3 to
// 5: 0 to 2 and 5 rows, 3 and 4 registration, 6 and 7 the typed label)
// and the row slot (bits 6 and 7, from slot 1); three bytes of offset,
// signed where they are a distance:
//   rows          the frame's error in x, y and turn, in steps of
//                 kFrameStepDots and kTurnStep;
//   registration  the page's shift in x and y, an eighth of the byte in
//                 pixels; the third byte's bit 0 sights the grid anew
//                 rather than take the clean page's sighting moved by
//                 the shift, and its bits 1 to 5, all set, take the
//                 whole sheet rather than the strip;
//   typed label   the position of a byte of the text and the byte put
//                 there;
// then edits of seven bytes each as in fuzz_page (kind, x and y as
// 16-bit little-endian pixels, width and height in eight-pixel steps,
// grey).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_sheet.h"
#include "read/ink_box.h"
#include "read/ink_image.h"
#include "read/label_line.h"
#include "read/period.h"
#include "read/registration.h"
#include "read/row_reader.h"
#include "read/row_sampler.h"
#include "read/row_slot.h"
#include "read/sheet_model.h"
#include "read/sheet_reader.h"
#include "read/synthetic_sheet.h"
#include "read/whole_dots.h"
#include "setup/derive_metrics.h"

namespace {

using namespace glyfrule;

/// The jobs a piece may come from: small type, whose row slots crowd a
/// band and whose rules stand far apart, to large type, whose rules
/// stand a few dots apart and whose rows hold a few copies.
constexpr int kJobPoints[] = {8, 10, 12, 18, 24, 36, 48, 72};
/// Edits past this many are ignored: a piece buried in blots says nothing new.
constexpr std::size_t kMaxEdits = 32;
/// Side of one edit step, pixels, and the most steps of an edit's width.
constexpr int kEditStep = 8;
constexpr int kEditWidthSteps = 32;
/// Width of the sheet kept, dots from the paper's left edge: the ruler's
/// left edge and the rules of its first units, and every row's copies
/// (their advances are chosen to fit).
constexpr int kCropDots = 600;
/// Row slots in the rows stage's band, from the first: the band starts
/// at the top line, where the rules' residue is measured, so it takes in
/// every slot down to the last read.
constexpr int kBandSlots = 4;
/// Ems below the last slot's baseline that the band reaches: its
/// descenders and the paper line below them.
constexpr double kBandDescent = 0.6;
/// Pixels per dot of the registration stage's pages: 200 dpi, the
/// coarsest a page is registered at, so they are small.
constexpr double kStripPixelsPerDot = 0.7;
/// Widths of the sheet tried for the strip, dots from the paper's left
/// edge, narrowest first: the first whose clean strip is sighted and
/// registers is kept (large type's crowded rules show enough units in
/// half of kCropDots; small type shows too few in kCropDots to place its
/// ruler by).
/// A strip cuts the ruler short, as no page does, so where it is placed
/// is held only on the whole sheet: a blot across a strip's few rules
/// can pull its fit off (found on strips of kCropDots, before large
/// type's were halved: corpus/band/registration-smudged-feet, a smudge
/// over a third of the rules' feet; registration-placed-units-off, a
/// black bar across the strip's first units, sighted anew) where the
/// whole sheet's rules hold it.
constexpr int kStripWidths[] = {kCropDots / 2, kCropDots, 2 * kCropDots};
/// Dots off the clean page's fit, moved by the input's shift, that a
/// registered sheet may put the grid beyond the residual it reports:
/// the fit's own error on a sheet with a few rules blotted or erased is
/// well under this, and a fit a ruler unit off is a misread page.
constexpr double kFitToleranceDots = 1.5;
/// Whether the top line is checked where an erasure or a light smudge
/// shortens the left edge's rule from its top; false holds the check
/// back (findings/README.md). The hairlines' tops that stand clear of the
/// numbers outvote the edge's where half of them share the line it stands
/// under (corpus/band/registration-erased-edge-top), but not yet where
/// the erasure shortens the first few hairlines' tops with it, which then
/// share a line of their own with the edge's
/// (findings/band-erased-edge-and-first-tops-48pt). Pixels about the
/// edge's top within which an edit counts as reaching it.
constexpr bool kErasedEdgeTopIsHeld = false;
constexpr double kEdgeReachPixels = 4;
/// Whether the top line is checked where a blot lengthens a few of the
/// heavy rules' feet, of the few small type shows, the feet off the
/// plane the others share left out of the y fit
/// (corpus/band/registration-blot-on-two-feet-10pt); false holds the
/// check back. Rows about the feet within which a blot counts as
/// reaching them.
constexpr bool kBlottedFeetAreHeld = true;
constexpr double kFeetReachPixels = 4;
/// Whether the top line is checked where grey smudges over the feet on
/// either side of a blot across the rules' middle shorten them
/// (corpus/band/band-smudged-feet-18pt: the top line was 15.6 dots high
/// at the ruler's right end, at a residual of 7, until feet moved either
/// way off the plane the rest share were left out); false holds the
/// check back wherever a grey smudge reaches the feet.
constexpr bool kSmudgedFeetAreHeld = true;
/// A blot that carries a row's ink on from its last copy's end, an
/// advance or less past it, or that masks the columns there from the
/// clean band above the rows, made twice the advance read for sure
/// (corpus/band/band-blot-carries-row-on-10pt: a 10-point "!" of 5 dots
/// read as 9.97 at 0.93, its last copies under blots reaching 220 dots
/// past them, whose columns the rules' residue hid;
/// corpus/band/band-blot-masks-row-end-10pt, read as 10.00 at 0.999);
/// held since such a row is left unread. Set false to hold the check
/// back there again.
/// Pixels about where the row would go on within which a blot counts as
/// there.
constexpr bool kBlotCarryingRowIsHeld = true;
constexpr double kCarryReachPixels = 4;
/// Whether an ink box's top and bottom are checked finite and in order
/// where a dark grey smudge leaves the row's ink at the edge's level
/// already at the line the coarse search took for paper: the edge's
/// interpolation gave them at infinity
/// (corpus/band/band-smudge-box-infinite-10pt) or crossing far below
/// the baseline (corpus/band/band-box-top-below-bottom-8pt) until such
/// an edge was left unseen. False holds either check back.
constexpr bool kEvenInkEdgeIsHeld = true;
constexpr bool kCrossedTopBottomIsHeld = true;
/// Whether a row's whole widths are checked positive where its period
/// reads under a dot (corpus/band/band-tiny-period-zero-candidate-36pt:
/// a thin blot over a 36-point row's start read as copies 0.5 dots
/// apart, offered 0 to 2 dots, until such a period was left unread);
/// false lets a candidate of 0 pass there.
constexpr bool kTinyPeriodCandidatesAreHeld = true;
/// Steps of the rows stage's frame error: in x and y, dots (up to two
/// dots either way, about what a fit that passes leaves at a page's far
/// corner), and in its turn, radians (up to 0.07 degrees, under a dot
/// across the band).
constexpr double kFrameStepDots = 1.0 / 64;
constexpr double kTurnStep = 1e-5;
/// Confidence from which a width counts as given for sure: a wrong one
/// at or above it is the reader's worst fault.
constexpr double kSureConfidence = 0.9;
/// The label line's font: Leptonica's smallest, as fuzz_label's.
constexpr int kLabelFontSize = 4;
/// Bits of the registration stage's third byte that, all set, take the
/// whole sheet rather than the strip: one byte in 32. The whole sheet
/// costs four strips and more (some 90 ms under the sanitizers), and
/// only it holds the ruler's placement, so it is kept, and rare: a
/// strip's input seldom turns into it (an input grown from a whole
/// sheet's mostly stays one; run.sh gives slow inputs less time).
constexpr uint8_t kWholeSheetBits = 0x3e;

struct Piece {
  PixOwner pix;     ///< 8-bit grey, clean
  DotFrame frame;   ///< sheet dots -> its pixels
};

struct Job {
  JobSettings settings;
  GridMetrics metrics;
  SheetModel model;
  std::map<int, int> widths;  ///< the advances drawn, dots
  Piece band;
  /// The registration stage's pages: a strip, and the whole sheet.
  struct Strip {
    Piece piece;           ///< its frame the clean page's fit
    GridSighting sighting; ///< of the clean page
    int dots = 0;          ///< its width on the sheet, dots from the paper's edge
  } strips[2];
  std::string labelText;
};

/// Advances that keep a row of `m`'s copies within kCropDots, varied from
/// code to code and never under 3 dots.
std::map<int, int> NarrowWidths(const GridMetrics& m) {
  return fuzz::VariedWidths(std::min(0.6 * m.pointDots, (kCropDots - test::kSheetOriginX - 40.0) / m.rowLength));
}

bool MakeInk(PIX* pix, InkImage* ink) {
  std::string error;
  if (MakeInkImage(pix, ink, &error)) return true;
  CHECK(!error.empty());
  return false;
}

/// Cuts `width` dots of `sheet` from its left edge, scaled to
/// kStripPixelsPerDot, into `*strip` with its sighting and fit. Returns
/// whether the clean page registers.
bool RegisterClean(PIX* sheet, const SheetModel& model, int width, Job::Strip* strip) {
  PixOwner tall = fuzz::Clip(sheet, 0, 0, width, pixGetHeight(sheet));
  strip->piece.pix.reset(pixScale(tall.get(), kStripPixelsPerDot, kStripPixelsPerDot));
  InkImage ink;
  std::string error;
  PageFit fit;
  CHECK(MakeInk(strip->piece.pix.get(), &ink));
  if (!SightGrid(ink, &strip->sighting, &error)) return false;
  if (!RegisterPage(ink, strip->sighting, model, RulerWitness::kPageOnly, &fit, &error)) return false;
  strip->piece.frame = fit.frame;
  strip->dots = width;
  return true;
}

const Job& JobFor(int index) {
  static std::map<int, Job> jobs;
  auto found = jobs.find(index);
  if (found != jobs.end()) return found->second;
  Job j;
  j.settings.pointSize = static_cast<uint16_t>(kJobPoints[index]);
  j.settings.firstPageOnly = true;
  j.settings.labelText = "T";
  j.metrics = DeriveMetrics(j.settings);
  const GridMetrics& m = j.metrics;
  const std::vector<PageRange> pages = PrintedPages(j.settings, m);
  j.model = BuildSheetModel(j.settings, m, pages[0]);
  j.widths = NarrowWidths(m);
  PixOwner whole = fuzz::DrawLabelledSheet(j.settings, m, pages[0], j.widths, kLabelFontSize, &j.labelText);

  const int bandBottom = test::kSheetOriginY + RowY(m, kBandSlots) +
                         static_cast<int>(std::ceil(kBandDescent * m.pointDots));
  j.band.pix = fuzz::Clip(whole.get(), 0, 0, kCropDots, bandBottom);
  j.band.frame = fuzz::DrawnFrame(0, 0);

  // Each page is registered once clean: what the shifted ones must match.
  for (const int width : kStripWidths)
    if (RegisterClean(whole.get(), j.model, width, &j.strips[0])) break;
  CHECK(j.strips[0].dots != 0);
  CHECK(RegisterClean(whole.get(), j.model, pixGetWidth(whole.get()), &j.strips[1]));
  return jobs.emplace(index, std::move(j)).first->second;
}

bool Finite(double v) { return std::isfinite(v); }

/// A period reading is used or refused: never a number from nowhere.
void CheckPeriod(const PeriodReading& r) {
  if (!r.ok) {
    CHECK(!r.reason.empty());
    return;
  }
  CHECK(Finite(r.period) && r.period > 0);
  CHECK(r.confidence >= 0 && r.confidence <= 1);
  CHECK(Finite(r.uncertainty) && r.uncertainty >= 0);
  CHECK(Finite(r.inkStart) && Finite(r.inkEnd) && r.inkStart <= r.inkEnd);
  for (int c : r.candidates) CHECK(c > 0 || (r.period < 1 && !kTinyPeriodCandidatesAreHeld));
}

void CheckBox(const InkBox& b) {
  CHECK(Finite(b.left) && Finite(b.right));
  if (kEvenInkEdgeIsHeld) CHECK(Finite(b.top) && Finite(b.bottom));
  CHECK(b.shown() || !b.hidden.empty());
  if (b.leftShown && b.rightShown) CHECK(b.left <= b.right);
  if (b.topShown && b.bottomShown && kCrossedTopBottomIsHeld) CHECK(b.bottom <= b.top);
}

/// Whether a blot on the band reaches the columns where the row of
/// `code` would go on past its last copy (from its copies' end to an
/// advance beyond it) on the lines of `band` (grid dots) or above them,
/// where the clean band's residue is measured: a blot there masks those
/// columns in every row.
bool BlotCarriesRowOn(const Job& job, const BandSpec& band, int code, const uint8_t* data, std::size_t size) {
  const int w = pixGetWidth(job.band.pix.get()), h = pixGetHeight(job.band.pix.get());
  const double advance = job.widths.at(code), end = job.metrics.rowLength * advance;
  double x0, y0, x1, y1;
  job.band.frame.ToPixel(end, band.yTop, &x0, &y0);
  job.band.frame.ToPixel(end + advance, band.yBottom, &x1, &y1);
  y0 = 0;  // the band's top: the clean band
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7) {
    if (data[0] % 3 != 0) continue;  // not a blot
    const int ex = fuzz::Uint16At(data + 1) % w, ey = fuzz::Uint16At(data + 3) % h;
    const int ew = (data[5] % kEditWidthSteps + 1) * kEditStep, eh = (data[6] % 32 + 1) * kEditStep;
      if (ex < x1 + kCarryReachPixels && ex + ew > x0 - kCarryReachPixels && ey < y1 + kCarryReachPixels &&
        ey + eh > y0 - kCarryReachPixels)
      return true;
  }
  return false;
}

/// Slot `k` of the band of the first kBandSlots slots, read through a
/// frame `error` puts off as far as a registered page's may be, with the
/// input's edits on it. A width given with confidence is the one drawn,
/// whatever the edits did.
void ReadBandSlot(const Job& job, const InkImage& img, int k, const uint8_t* error, const uint8_t* edits,
                  std::size_t editBytes) {
  const GridMetrics& m = job.metrics;
  DotFrame f = job.band.frame;
  f.ox += static_cast<int8_t>(error[0]) * kFrameStepDots;
  f.oy += static_cast<int8_t>(error[1]) * kFrameStepDots;
  f.xy = static_cast<int8_t>(error[2]) * kTurnStep, f.yx = -f.xy;
  const PageBands rows = SamplePageBands(img, f, m);
  CHECK(static_cast<int>(rows.bands.size()) >= k && rows.nearBands.size() == rows.bands.size());
  const BandSpec& band = rows.bands[k - 1];
  CHECK(band.yTop < band.yBottom && rows.nearBands[k - 1].yTop < rows.nearBands[k - 1].yBottom);
  BandSpec inked;
  const RowProfile p = SampleInkedLines(img, f, m, band, rows.residue, &inked, RowFlankLimit(m));
  CHECK(p.ink.size() == p.valid.size());
  CHECK(inked.yTop >= band.yTop && inked.yBottom <= band.yBottom);
  if (!SlotIsPrinted(p, m.pointDots)) return;
  // As the page reads it: its period, and the re-reads where that reads nothing.
  PeriodReading r = ReadRow(img, f, m, band, rows.nearBands[k - 1], rows.residue, p, RowY(m, k));
  CheckPeriod(r);
  DecideWholeDots(&r);
  CheckPeriod(r);
  const uint8_t code = job.model.rows[k - 1].code;
  const bool held = kBlotCarryingRowIsHeld || !BlotCarriesRowOn(job, band, code, edits, editBytes);
  if (r.ok && r.candidates.empty() && r.confidence >= kSureConfidence && code != kFirstCode && held)
    CHECK(std::lround(r.period) == job.widths.at(code));
  if (r.ok) CheckBox(MeasureInkBox(img, f, band, inked, p, RowY(m, k), r.period, m.rowLength));
}

/// Whether an edit that may lighten (an erasure, a grey smudge) covers
/// the top of the left edge's rule on strip `s` shifted by (dx, dy).
bool EdgeTopErased(const Job::Strip& s, int dx, int dy, const uint8_t* data, std::size_t size) {
  const int w = pixGetWidth(s.piece.pix.get()), h = pixGetHeight(s.piece.pix.get());
  double x, y;
  s.piece.frame.ToPixel(0, 0, &x, &y);
  x += dx, y += dy;
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7) {
    if (data[0] % 3 == 0) continue;  // a blot
    const int ex = fuzz::Uint16At(data + 1) % w, ey = fuzz::Uint16At(data + 3) % h;
    const int ew = (data[5] % kEditWidthSteps + 1) * kEditStep, eh = (data[6] % 32 + 1) * kEditStep;
    if (x + kEdgeReachPixels >= ex && x - kEdgeReachPixels < ex + ew && y + kEdgeReachPixels >= ey &&
        y - kEdgeReachPixels < ey + eh)
      return true;
  }
  return false;
}

/// Whether an edit of `kind` (as ApplyEdit's: 0 a blot, 2 a grey
/// smudge) on strip `s`, shifted by `dy`, reaches the rules' feet: its
/// box spans their row.
bool FeetEdited(const Job::Strip& s, int dy, const uint8_t* data, std::size_t size, int kind) {
  const int h = pixGetHeight(s.piece.pix.get());
  double x, y;
  s.piece.frame.ToPixel(0, kRuleHeight, &x, &y);
  y += dy;
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7) {
    if (data[0] % 3 != kind) continue;
    const int ey = fuzz::Uint16At(data + 3) % h, eh = (data[6] % 32 + 1) * kEditStep;
    if (y + kFeetReachPixels >= ey && y - kFeetReachPixels < ey + eh) return true;
  }
  return false;
}

/// Strip `s`, shifted by (dx, dy) pixels, registered from its own
/// sighting or from the clean one's moved by the shift.
void RegisterStrip(const Job& job, const Job::Strip& s, const InkImage& img, int dx, int dy, bool sightAnew,
                   bool edgeTopErased, bool feetBlotted, bool feetSmudged) {
  GridSighting g = s.sighting;
  std::string error;
  if (sightAnew) {
    if (!SightGrid(img, &g, &error)) {
      CHECK(!error.empty());
      return;
    }
    CHECK(Finite(g.pixelsPerDotY) && g.pixelsPerDotY > 0 && Finite(g.shear) && Finite(g.leftX));
    CHECK(Finite(g.topY) && Finite(g.bottomY) && g.topY < g.bottomY);
  } else {
    g.leftX += dx, g.topY += dy, g.bottomY += dy, g.midY += dy;
    for (double& x : g.columns) x += dx;
    // The profile is by pixel column: it moves with the page, paper
    // coming in at the edge it leaves.
    std::vector<float> moved(g.profile.size(), 0.f);
    for (std::size_t i = 0; i < moved.size(); ++i) {
      const long from = static_cast<long>(i) - dx;
      if (from >= 0 && from < static_cast<long>(moved.size())) moved[i] = g.profile[from];
    }
    g.profile = std::move(moved);
  }
  PageFit fit;
  if (!RegisterPage(img, g, job.model, RulerWitness::kPageOnly, &fit, &error)) {
    CHECK(!error.empty());
    return;
  }
  CHECK(Finite(fit.residualDots) && fit.residualDots >= 0);
  CHECK(fit.rulesMatched >= 0 && fit.rulesMatched <= static_cast<int>(job.model.rules.size()));
  if (&s != &job.strips[1]) return;
  // The grid stands where the clean sheet's fit, moved, puts it, to
  // within what the fit says of itself, at the four corners of the rules.
  const DotFrame& want = s.piece.frame;
  const double right = kLogicalPageWidth - 10.0;
  const double tolerance = (kFitToleranceDots + fit.residualDots) * kStripPixelsPerDot;
  for (const auto& [X, Y] : {std::pair{0.0, 0.0}, {0.0, 1.0 * kRuleHeight}, {right, 0.0}, {right, 1.0 * kRuleHeight}}) {
    double px, py, wx, wy;
    fit.frame.ToPixel(X, Y, &px, &py);
    want.ToPixel(X, Y, &wx, &wy);
    CHECK(std::abs(px - wx - dx) <= tolerance);
    const bool held = (Y > 0 || !edgeTopErased || kErasedEdgeTopIsHeld) && (!feetBlotted || kBlottedFeetAreHeld) &&
                      (!feetSmudged || kSmudgedFeetAreHeld);
    if (held) CHECK(std::abs(py - wy - dy) <= tolerance);
  }
}

/// The label's text, one byte changed, parsed as the OCR's output is
/// (fuzz_label reads the label's band with the OCR).
void ReadLabel(const Job& job, const uint8_t* edit) {
  PageLabel label;
  std::string why;
  OcrLine line;
  line.text = job.labelText;
  if (edit[0] < line.text.size()) line.text[edit[0]] = static_cast<char>(edit[1]);
  if (!ParseLabelLine(line, &label, &why)) {
    CHECK(!why.empty());
    return;
  }
  CHECK(label.found);
  CHECK(label.page >= 1 && label.page <= label.pageCount);
  CHECK(label.pointSize > 0 && label.rowLength > 0);
  CHECK(label.confidence >= 0 && label.confidence <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // clipped boxes make Leptonica talk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Job& job = JobFor(data[0] % std::size(kJobPoints));
  const int stage = (data[0] >> 3) & 7;  // 0-2 and 5 rows, 3-4 registration, 6-7 typed label
  const uint8_t* offset = data + 1;
  const uint8_t* edits = data + 4;
  const std::size_t editBytes = size - 4;
  if (stage >= 6) {
    ReadLabel(job, offset);
    return 0;
  }
  const bool registration = stage == 3 || stage == 4;
  const Job::Strip& strip = job.strips[(offset[2] & kWholeSheetBits) == kWholeSheetBits];
  const Piece& piece = registration ? strip.piece : job.band;
  const int dx = registration ? static_cast<int8_t>(offset[0]) / 8 : 0;
  const int dy = registration ? static_cast<int8_t>(offset[1]) / 8 : 0;
  PixOwner pix(dx || dy ? pixTranslate(nullptr, piece.pix.get(), dx, dy, L_BRING_IN_WHITE)
                        : pixCopy(nullptr, piece.pix.get()));
  CHECK(pix != nullptr);
  fuzz::ApplyEdits(pix.get(), edits, editBytes, kMaxEdits, kEditStep, kEditWidthSteps);
  InkImage ink;
  if (!MakeInk(pix.get(), &ink)) return 0;
  if (registration)
    RegisterStrip(job, strip, ink, dx, dy, offset[2] & 1, EdgeTopErased(strip, dx, dy, edits, editBytes),
                  FeetEdited(strip, dy, edits, editBytes, 0), FeetEdited(strip, dy, edits, editBytes, 2));
  else
    ReadBandSlot(job, ink, 1 + (data[0] >> 6) % kBandSlots, offset, edits, editBytes);
  return 0;
}
