#include "read/sheet_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "read/period.h"
#include "read/row_sampler.h"
#include "read/row_slot.h"
#include "read/sheet_model.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

/// Ink along the line y = Y of the grid, every fourth dot column: the
/// rows show as humps, the lines between them as valleys.
double InkAlong(const InkImage& img, const DotFrame& f, int Y) {
  double sum = 0;
  for (int X = 3; X < 2400; X += 4) {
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
std::vector<BandSpec> RowBands(const InkImage& img, const DotFrame& f, const GridMetrics& m,
                               int slots, int xTo) {
  const double pd = m.pointDots;
  auto valley = [&](int k) {  // between slot k and slot k + 1
    // Only near where a deep descender (or "_") of one row and a high
    // accent (or "`") of the next part: a lone underscore or accent must
    // stay with its own row.
    const double expected = (RowY(m, k) + 0.34 * pd + RowY(m, k + 1) - 0.82 * pd) / 2;
    const int lo = static_cast<int>(std::floor(expected - 0.12 * pd));
    const int hi = static_cast<int>(std::ceil(expected + 0.12 * pd));
    int best = lo;
    double least = InkAlong(img, f, lo);
    for (int Y = lo + 1; Y <= hi; ++Y)
      if (const double v = InkAlong(img, f, Y); v < least) best = Y, least = v;
    return best;
  };
  std::vector<BandSpec> bands;
  int top = RowY(m, 1) - static_cast<int>(std::ceil(1.0 * pd));
  for (int k = 1; k <= slots; ++k) {
    const int bottom = k < slots ? valley(k) + 1
                                 : std::min<int>(kRuleHeight + 40, RowY(m, k) + static_cast<int>(std::ceil(0.5 * pd)));
    bands.push_back({std::max(top, 4), bottom, -4, xTo});
    top = bottom;
  }
  return bands;
}

struct PageRows {
  std::vector<RowProfile> rows;  ///< slot k at index k - 1
  int inked = 0;                 ///< the last slot with ink
};

}  // namespace

int SheetReading::unread() const {
  int n = 0;
  for (const CharacterReading& c : characters) n += !c.ok;
  return n;
}

bool ReadSheet(const std::vector<const InkImage*>& images, const JobSettings& settings,
               const GridMetrics& m, SheetReading* out, std::string* error) {
  const std::vector<PageRange> printed = PrintedPages(settings, m);
  const std::string job = JobName(settings) + (settings.firstPageOnly ? " -D" : "");
  if (images.size() != printed.size()) {
    *error = std::to_string(images.size()) + (images.size() == 1 ? " page" : " pages") +
             " given; " + job + " prints " + std::to_string(printed.size());
    return false;
  }
  const int R = m.rowLength;
  std::map<int, RowProfile> profiles;  // code -> its row, for the space row
  RowProfile spaceInFlanks;            // the space row, read into the rules' flanks
  for (size_t i = 0; i < images.size(); ++i) {
    const InkImage& img = *images[i];
    const std::string where = "page " + std::to_string(i + 1) + ": ";
    PageFinding page;
    std::string why;
    const SheetModel model = BuildSheetModel(settings, m, printed[i]);
    if (!SightGrid(img, &page.sighting, &why) ||
        !RegisterPage(img, page.sighting, model, &page.fit, &why)) {
      *error = where + why;
      return false;
    }
    page.frame = page.fit.frame;
    const int xTo = std::min(2400 + 2 * m.pointDots, 2400 + 200);
    // Between the scale's numbers and the first row only the rules stand:
    // what they leave in each column is taken off every row.
    BandSpec clean{4, std::max(6, 2 * m.lineHeight - static_cast<int>(std::ceil(1.05 * m.pointDots))), -4,
                   xTo};
    RowProfile residue = SampleBand(img, page.frame, m, clean, nullptr);
    for (float& v : residue.ink) v /= (clean.yBottom - clean.yTop);
    PageRows rows;
    const int slots = kRuleHeight / m.lineHeight - 1;
    const std::vector<BandSpec> bands = RowBands(img, page.frame, m, slots, xTo);
    for (int k = 1; k <= slots; ++k) {
      rows.rows.push_back(SampleInkedLines(img, page.frame, m, bands[k - 1], residue, nullptr));
      if (SlotIsPrinted(rows.rows.back(), m.pointDots)) rows.inked = k;
    }
    const PageRange& range = printed[i];
    const int expected = range.lastChar - range.firstChar + 1;
    if (rows.inked != expected) {
      *error = where + std::to_string(rows.inked) + " character rows; page " +
               std::to_string(range.pageNumber) + " of " + job + " holds " +
               std::to_string(expected) + " (pages missing, repeated or out of order?)";
      return false;
    }
    for (int k = 1; k <= expected; ++k) {
      CharacterReading c;
      c.code = static_cast<uint8_t>(range.firstChar + k - 1);
      c.page = static_cast<int>(i + 1);
      c.rowY = RowY(m, k);
      const RowProfile& p = rows.rows[k - 1];
      if (c.code != kFirstCode) {
        PeriodReading pr = ReadPeriod(p, R, m.pointDots);
        // The line between two rows of big glyphs can cut off a lone "_"
        // or "`": read such a row again in the plain band of its size.
        // No band shows an end the rules hide.
        for (int retry = 0; retry < 2 && !pr.ok && !pr.hidden; ++retry) {
          BandSpec plain = bands[k - 1];
          if (retry == 0) plain.yBottom = std::max(plain.yBottom, c.rowY + static_cast<int>(std::ceil(0.4 * m.pointDots)));
          else plain.yTop = std::min(plain.yTop, c.rowY - static_cast<int>(0.8 * m.pointDots));
          const PeriodReading again = ReadPeriod(SampleInkedLines(img, page.frame, m, plain, residue, nullptr), R, m.pointDots);
          if (again.ok) pr = again;
        }
        c.ok = pr.ok;
        c.reason = pr.reason;
        c.estimate = pr.period;
        c.widthDots = static_cast<int>(std::lround(pr.period));
        c.confidence = pr.confidence;
      }
      profiles[c.code] = p;
      // The end mark stands alone in its row, and in small type a rule's
      // blurred flanks can cover all of it that the rule leaves: there the
      // flanks' share is taken off rather than the columns dropped.
      if (c.code == kFirstCode)
        spaceInFlanks = SampleInkedLines(img, page.frame, m, bands[k - 1], residue, nullptr, 0.4f);
      out->characters.push_back(c);
    }
    out->pages.push_back(page);
  }
  // The space row shows only its end mark: where that "!" stands, against
  // the first "!" of the next row, is rowLength spaces.
  for (CharacterReading& c : out->characters) {
    if (c.code != kFirstCode) continue;
    auto mark = std::find_if(out->characters.begin(), out->characters.end(),
                             [](const CharacterReading& x) { return x.code == kSpaceEndMark; });
    if (mark == out->characters.end() || !mark->ok) {
      c.reason = "its end mark is read against the \"!\" row, which was not read";
      break;
    }
    // Every copy of the "!" row adds to the template: rules hide different
    // parts of each.
    const int len = std::max(2, static_cast<int>(std::floor(mark->estimate)));
    const RowProfile tmpl = FoldCopies(profiles[kSpaceEndMark], mark->estimate, R, len);
    double shift = 0, score = 0;
    if (!LocateEndMark(tmpl, profiles[kFirstCode], spaceInFlanks, &shift, &score)) {
      c.reason = "its end mark is missing or hidden under a rule";
      break;
    }
    c.ok = true;
    c.estimate = shift / R;
    c.widthDots = static_cast<int>(std::lround(c.estimate));
    c.confidence = std::clamp(score, 0.0, 1.0);
  }
  return true;
}

}  // namespace glyfrule
