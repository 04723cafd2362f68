// The model stage: what each page of the job must show, in the sheet's
// dots, built from the layout code that prints it.
#include "read/sheet_model.h"

#include "setup/derive_metrics.h"

namespace glyfrule {

const ModelRule* SheetModel::RuleOf(int unit) const {
  for (const ModelRule& r : rules)
    if (r.unit == unit) return &r;
  return nullptr;
}

std::string JobName(const JobSettings& settings) {
  return settings.rowLength ? "-C=" + std::to_string(settings.rowLength)
                            : "-P=" + std::to_string(settings.pointSize);
}

bool SameGrid(const JobSettings& a, const JobSettings& b) {
  const GridMetrics ma = DeriveMetrics(a), mb = DeriveMetrics(b);
  // Compares the derived row lengths, not the settings' own, which are 0 where none was given.
  return a.pointSize == b.pointSize && ma.rowLength == mb.rowLength;
}

SheetModel BuildSheetModel(const JobSettings& settings, const GridMetrics& m,
                           const PageRange& range) {
  SheetModel model;
  model.metrics = m;
  model.range = range;
  model.pageCount = m.pageCount;
  model.clipX = kLogicalPageWidth;
  // The left edge must go in first: CentresHeldToEdge takes rules.front() for it.
  model.rules.push_back({0, 0, kLeftEdgeWidth, false});
  for (int u = FirstUnit(m); u <= m.rulerTop; ++u) {
    const int x = u * m.rowLength;
    // Clipped rules stay in the list, only flagged. With 12-dot units, unit 199 starts at 2388 and
    // prints, while unit 200 starts at 2400 and is clipped.
    model.rules.push_back({u, x, UnitRuleWidth(static_cast<uint16_t>(u)), x >= model.clipX});
  }
  // The counter is wider than a byte, so the loop still ends where lastChar is 255.
  for (unsigned c = range.firstChar, k = 1; c <= range.lastChar; ++c, ++k)
    model.rows.push_back({static_cast<uint8_t>(c), static_cast<int>(k), RowY(m, k)});
  model.jobName = JobName(settings);
  model.labelText = LabelLineText(settings, m, range.pageNumber);
  return model;
}

SheetModel WithLogicalPageWidth(const SheetModel& model, int width) {
  SheetModel clipped = model;
  clipped.clipX = width;
  // Set afresh from x, so an earlier width's flags don't linger; at 2338 a rule at 2388 becomes
  // clipped.
  for (ModelRule& r : clipped.rules) r.clipped = r.unit != 0 && r.x >= width;
  return clipped;
}

}  // namespace glyfrule
