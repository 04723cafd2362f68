// Fuzz target: any row profile, as the row sampler hands them on, must
// read as a period or be refused with a reason, and what is read must be
// usable: a finite, positive period inside the row's ink with a
// confidence between 0 and 1, whose copies fold into a template that
// locates in the row. This is the reader's per-row stage, which a whole
// page reaches only a few times a second under the sanitizers.
//
// Input: one byte of copies (2..100), one of the font's size (4..1024
// dots), one of origin (0..8), then one byte a sample: the high bit marks
// a rule's column, the rest is the ink (0..127 of half the font's size).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "read/copy_fold.h"
#include "read/period.h"

namespace {

using namespace glyfrule;

/// How far a copy may start past the row's last ink, dots: the last copy's
/// ink begins at its bearing, which can be negative.
constexpr double kEndTolerance = 2;
/// Checks that can be held back while ReadPeriod does not hold to them
/// (see where they are used).
constexpr bool kCopiesFitTheInk = true;

bool Finite(double v) { return std::isfinite(v); }

bool Usable(const RowProfile& p) {
  for (float v : p.ink)
    if (!std::isfinite(v)) return false;
  return p.ink.size() == p.valid.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int copies = 2 + data[0] % 99;
  const int pointDots = 4 + data[1] * 4;
  RowProfile row;
  row.origin = data[2] % 9;
  const float inkStep = pointDots * 0.5f / 127;
  for (std::size_t i = 3; i < size; ++i) {
    row.ink.push_back((data[i] & 0x7f) * inkStep);
    row.valid.push_back(!(data[i] & 0x80));
  }
  const PeriodReading r = ReadPeriod(row, copies, pointDots);
  if (!r.ok) {
    if (r.reason.empty()) std::abort();
    return 0;
  }
  // A reading's period is above 0 (corpus/rows/negative-period*,
  // zero-period: rows whose ink ends at or left of x = 0 read as 0 once).
  if (!Finite(r.period) || r.period <= 0 ||
      !(r.confidence >= 0 && r.confidence <= 1) || !Finite(r.inkStart) || !Finite(r.inkEnd) ||
      r.inkStart > r.inkEnd)
    std::abort();
  // Every copy starts inside the row's ink, or under a rule inside the
  // profile (corpus/rows/period-past-ink, specks-as-copies: a row cut
  // short, and a few specks, read as all the copies at a fraction of the
  // period once). Where rules hide the first copy, the ink that shows
  // starts a period late.
  auto hidden = [&](double x) {
    const int j = static_cast<int>(std::floor(x)) + row.origin;
    return j >= 0 && j < static_cast<int>(row.valid.size()) && !row.valid[j];
  };
  double firstInk = r.inkStart;
  while (firstInk - r.period >= -r.period / 2 && hidden(firstInk - r.period)) firstInk -= r.period;
  const double last = firstInk + r.period * (copies - 1);
  bool underRule = false;
  for (double x = last - kEndTolerance; x <= last + kEndTolerance; x += 1) underRule = underRule || hidden(x);
  if (kCopiesFitTheInk && last > r.inkEnd + kEndTolerance && !underRule) std::abort();

  // The space row's end mark is found this way: fold the copies, find the
  // template again, alone and in the rules' flanks.
  const int length = std::max(2, static_cast<int>(std::floor(r.period)));
  const RowProfile tmpl = FoldCopies(row, r.period, copies, length);
  if (static_cast<int>(tmpl.ink.size()) < length || !Usable(tmpl)) std::abort();
  double shift = 0, score = 0;
  if (LocateTemplate(tmpl, row, &shift, &score) &&
      (!Finite(shift) || !(score >= 0 && score <= 1)))
    std::abort();
  RowProfile flanks = row;
  for (unsigned char& v : flanks.valid) v = 1;
  shift = score = 0;
  if (LocateEndMark(tmpl, row, flanks, &shift, &score) &&
      (!Finite(shift) || !(score >= 0 && score <= 1)))
    std::abort();
  return 0;
}
