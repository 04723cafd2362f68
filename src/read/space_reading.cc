// The space's width: its row shows one "!", at the end of the row of
// spaces; where that stands, against the first "!" of the next row's
// copies, is the row length's worth of spaces.
#include "read/space_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/copy_fold.h"
#include "read/sheet_model.h"
#include "read/whole_dots.h"

namespace glyfrule {

namespace {

/// Dots a mark's template spans at the least: fewer have no shape to be
/// placed by.
constexpr int kMinTemplateDots = 2;

/// Sum of squares of a profile's valid ink: the higher, the sharper.
double Sharpness(const RowProfile& p) {
  double sum = 0;
  for (size_t i = 0; i < p.ink.size(); ++i)
    if (p.valid[i]) sum += double(p.ink[i]) * p.ink[i];
  return sum;
}

/// The glyph of `row`'s copies `period` dots apart as it stands alone,
/// which `fold` (the copies folded, one period long) is where the glyph
/// keeps within its advance. Where its ink runs on past the advance (a
/// slanted script "!"), every copy but the first has the one before it
/// reaching into the start of its cell, and the fold holds that overhang
/// there and misses the copy's own past the cell's end, while a lone mark
/// has it past its end only. The last copy shows its overhang alone, past
/// the row's end: where that carries kOverhangShare of a copy's ink, the
/// glyph is taken apart. Its cell is the first copy, which has none
/// before it, pooled with the later copies less the overhang; past the
/// cell comes the overhang.
RowProfile LoneCopy(const RowProfile& row, const RowProfile& fold, double period, int copies) {
  const int len = static_cast<int>(fold.ink.size());
  std::vector<double> tail(len, -1);
  double tailInk = 0, foldInk = 0;
  int reach = -1;  // the overhang's last inked column
  for (int x = 0; x < len; ++x) {
    if (InkAt(row, copies * period + x, &tail[x])) {  // else -1: hidden
      tailInk += tail[x];
      if (tail[x] > 0) reach = x;
    }
    if (fold.valid[x]) foldInk += fold.ink[x];
  }
  if (reach < 0 || tailInk < kOverhangShare * foldInk) return fold;
  // A rule that hides the columns right after the last ink seen may hide
  // more of the overhang.
  while (reach + 1 < len && tail[reach + 1] < 0) ++reach;
  RowProfile lone;
  lone.ink.assign(len + reach + 1, 0.f);
  lone.valid.assign(len + reach + 1, 0);
  for (int x = 0; x < len; ++x) {
    double sum = 0, v = 0;
    int count = 0;
    if (InkAt(row, x, &v)) sum += v, ++count;
    // Past the overhang's reach the copy before leaves nothing.
    const double before = x > reach ? 0 : tail[x];
    if (before >= 0)
      for (int k = 1; k < copies; ++k)
        if (InkAt(row, x + k * period, &v)) sum += std::max(0.0, v - before), ++count;
    if (count > 0) lone.ink[x] = static_cast<float>(sum / count), lone.valid[x] = 1;
  }
  for (int x = 0; x <= reach; ++x)
    if (tail[x] >= 0) lone.ink[len + x] = static_cast<float>(tail[x]), lone.valid[len + x] = 1;
  return lone;
}

}  // namespace

RowProfile MarkTemplate(const RowProfile& markRow, double estimate, double uncertainty, int rowLength,
                        const RowProfile* markInFlanks) {
  const int len = std::max(kMinTemplateDots, static_cast<int>(std::floor(estimate)));
  auto fold = [&](double period) {
    RowProfile f = FoldCopies(markRow, period, rowLength, len);
    if (markInFlanks && !markInFlanks->ink.empty()) {
      const RowProfile flanks = FoldCopies(*markInFlanks, period, rowLength, len);
      for (int x = 0; x < len; ++x)
        if (!f.valid[x] && flanks.valid[x]) f.ink[x] = flanks.ink[x], f.valid[x] = 1;
    }
    return f;
  };
  RowProfile fine = fold(estimate);
  const double whole = std::round(estimate);
  // A whole dot further from the estimate than a whole-dot job's row may
  // read off it (see CheckWholeDotSteps) is not what the row moved by:
  // each fold sums the columns it shows, which differ between the two, so
  // the wrong one can come out the sharper, and its copies, a fraction of
  // a dot off each, place the mark a dot or more off over the row.
  if (whole >= 1 && whole != estimate && std::abs(whole - estimate) <= kOffWholeDot + kUndecidedSpread * uncertainty) {
    RowProfile stepped = fold(whole);
    if (Sharpness(stepped) > Sharpness(fine)) return LoneCopy(markRow, stepped, whole, rowLength);
  }
  return LoneCopy(markRow, fine, estimate, rowLength);
}

void ReadSpace(const std::vector<PageReading>& pages, std::vector<CharacterReading>* characters) {
  auto space = std::find_if(characters->begin(), characters->end(),
                            [](const CharacterReading& x) { return x.code == kFirstCode; });
  auto mark = std::find_if(characters->begin(), characters->end(),
                           [](const CharacterReading& x) { return x.code == kSpaceEndMark; });
  if (space == characters->end()) return;
  const PageReading* spacePage = nullptr;
  const SpaceRows* markRows = nullptr;  // of the page that holds the "!" row
  for (const PageReading& p : pages) {
    if (p.usable && p.space.holdsSpaceRow) spacePage = &p;
    if (p.usable && p.space.holdsMarkRow) markRows = &p.space;
  }
  if (!spacePage) return;  // its page's reason stands
  if (mark == characters->end() || !mark->ok || !markRows) {
    space->reason = "its end mark is read against the \"!\" row, which was not read";
    return;
  }
  // The space row shows only its end mark: where that "!" stands, against
  // the first "!" of the next row, is rowLength spaces. Every copy of the
  // "!" row adds to the template: rules hide different parts of each.
  const int R = spacePage->rowLength;
  const SpaceRows& row = spacePage->space;
  const RowProfile tmpl = MarkTemplate(markRows->markRow, mark->estimate, mark->uncertainty, R, &markRows->markInFlanks);
  double shift = 0, score = 0;
  if (!LocateEndMark(tmpl, row.spaceRow, row.spaceInFlanks, &shift, &score)) {
    space->ok = false;
    space->reason = "its end mark is missing or hidden under a rule";
    return;
  }
  if (shift / R < kLeastWholeWidthDots) {
    // No space is under a dot wide: the mark found is not the row's end.
    char text[120];
    std::snprintf(text, sizeof text,
                  "its end mark stands %.1f dots from the row's start: what was found is not the mark", shift);
    space->ok = false;
    space->reason = text;
    return;
  }
  PeriodReading pr;
  pr.ok = true;
  pr.period = shift / R;
  pr.uncertainty = std::max(kSpaceMarkDots, row.spaceRow.edgeDots) / R;  // a coarse scan places it no finer
  pr.confidence = std::clamp(score, 0.0, kSpaceConfidence);
  DecideWholeDots(&pr);
  if (!pr.candidates.empty()) pr.reason += CoarseScanNote(row.spaceRow.edgeDots);
  TakeReading(pr, &*space);
}

}  // namespace glyfrule
