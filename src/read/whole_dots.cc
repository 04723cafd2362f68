// Whole-dot rounding, of one row (DecideWholeDots) and of the job's rows
// together (CheckWholeDotSteps): where the evidence places a width on one
// whole dot, on a few, or on none.
#include "read/whole_dots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "read/job_words.h"
#include "read/period_rivals.h"
#include "read/sheet_reader.h"
#include "read/space_reading.h"

namespace glyfrule {

bool ListWidths(int from, int to, std::vector<int>* candidates) {
  if (to - from >= kMostRivalCandidates) return false;
  for (int w = from; w <= to; ++w) candidates->push_back(w);
  return true;
}

namespace {

/// `confidence` lowered for a width whose period lies `off` dots off its
/// whole dot (kConfidenceLostPerDotOff a dot), never below 0.
double OffWholeDotConfidence(double confidence, double off) {
  return std::min(confidence, std::max(0.0, 1 - kConfidenceLostPerDotOff * off));
}

/// The two whole-dot widths either side of `period`, the lower first.
std::vector<int> WidthsEitherSide(double period) {
  const int below = static_cast<int>(std::floor(period));
  return {below, below + 1};
}

}  // namespace

void DecideWholeDots(PeriodReading* r) {
  if (!r->ok || !r->candidates.empty()) return;
  // No printed advance rounds to no dot: a period under one is ink read
  // as copies that are not there (a blot taken for a bar of them).
  if (r->period < kLeastWholeWidthDots) {
    char text[120];
    std::snprintf(text, sizeof text, "its copies would stand %.2f dots apart, under a whole dot", r->period);
    r->ok = false;
    r->reason = text;
    return;
  }
  // A printer rounds a half up; where the period's bounds round alike, so
  // does every period between them.
  if (r->most > 0 && r->most >= r->least) {
    const int from = static_cast<int>(std::floor(r->least + 0.5)), to = static_cast<int>(std::floor(r->most + 0.5));
    if (from == to) {
      r->confidence = OffWholeDotConfidence(r->confidence, std::abs(r->period - std::round(r->period)));
      return;
    }
    // Bounds are all the row tells: every width they span is as likely.
    // Bounds that reach under a dot, where no printed width lies, place
    // the row's end no better than a blot's, and leave it unread.
    char text[200];
    if (from >= kLeastWholeWidthDots && ListWidths(from, to, &r->candidates)) {
      std::snprintf(text, sizeof text, "its width is %d to %d dots: its end places it only between %.2f and %.2f",
                    from, to, r->least, r->most);
    } else {
      r->ok = false;
      std::snprintf(text, sizeof text, "its end places its width only between %.2f and %.2f dots", r->least,
                    r->most);
    }
    r->reason = text;
    return;
  }
  const double below = std::floor(r->period);
  const double fromHalf = std::abs(r->period - (below + 0.5));
  if (fromHalf >= kUndecidedSpread * r->uncertainty) {
    r->confidence = OffWholeDotConfidence(r->confidence, 0.5 - fromHalf);  // off the whole dot it rounds to
    return;
  }
  r->candidates = WidthsEitherSide(r->period);
  char text[160];
  std::snprintf(text, sizeof text, "its width is %d or %d dots: it reads %.3f, give or take %.3f",
                r->candidates[0], r->candidates[1], r->period, r->uncertainty);
  r->reason = text;
}

double BlurredPeriodDots(int copies, double pixelsPerDot) {
  if (copies >= kFewCopies || copies < 2 || !(pixelsPerDot > 0) || pixelsPerDot >= kFewCopiesPixelsPerDot) return 0;
  return kBlurredLagPixels / pixelsPerDot / (copies - 1);
}

std::string FewCopiesScanNote(int copies, double pixelsPerDot, bool page) {
  if (BlurredPeriodDots(copies, pixelsPerDot) == 0) return {};
  char text[200];
  std::snprintf(text, sizeof text, " (scanned at about %ld dpi, which blurs together rules %d dots apart: %s)",
                ToldDpi(pixelsPerDot), copies,
                page ? "scan it at 600 dpi or more" : "600 dpi or more may decide it");
  return text;
}

void HoldToScanBlur(PeriodReading* r, int copies, double pixelsPerDot) {
  const double reach = BlurredPeriodDots(copies, pixelsPerDot);
  if (reach == 0) return;
  const std::string note = FewCopiesScanNote(copies, pixelsPerDot, false);
  // What the row read, as an interval of periods: its period, its bounds,
  // the whole dots it left open.
  const bool read = r->ok || !r->candidates.empty();
  if (!read || !(r->period > 0 || !r->candidates.empty())) {
    r->reason += note;
    return;
  }
  double lo = r->period > 0 ? r->period : r->candidates.front(), hi = lo;
  if (r->most > 0 && r->most >= r->least) lo = std::min(lo, r->least), hi = std::max(hi, r->most);
  if (!r->candidates.empty())
    lo = std::min<double>(lo, r->candidates.front()), hi = std::max<double>(hi, r->candidates.back());
  // Every whole dot a period within the blur's reach rounds to, a half up
  // as a printer rounds it.
  const int from = static_cast<int>(std::floor(lo - reach + 0.5)), to = static_cast<int>(std::floor(hi + reach + 0.5));
  r->candidates.clear();
  // Bounds held the same way, for whatever narrows them later.
  if (r->most > 0) r->least = lo - reach, r->most = hi + reach;
  if (from == to) {
    if (!r->ok) r->period = from;  // a whole-dot lag, now the only one left
    r->ok = true;
    r->reason.clear();
    return;
  }
  char text[200];
  if (ListWidths(from, to, &r->candidates)) {
    std::snprintf(text, sizeof text, "its width is %d to %d dots: its copies place it only between %.2f and %.2f",
                  from, to, lo - reach, hi + reach);
  } else {
    r->ok = false;
    std::snprintf(text, sizeof text, "its copies place its width only between %.2f and %.2f dots", lo - reach,
                  hi + reach);
  }
  r->confidence = std::min(r->confidence, kRivalUndecidedMargin);
  r->reason = text + note;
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
  ListWidths(from, to, &c->candidates);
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
    c.candidates = WidthsEitherSide(c.estimate);
    c.confidence = std::min(c.confidence, kOffWholeDotConfidence);
    char text[200];
    std::snprintf(text, sizeof text,
                  "its width is %d or %d dots: the other rows say the printer moves by whole dots, "
                  "and this one reads %.3f",
                  c.candidates[0], c.candidates[1], c.estimate);
    c.reason = text;
  }
}

}  // namespace glyfrule
