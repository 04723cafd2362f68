// The widths as a user reads them: a table, CSV, JSON, or a font-metric
// file (AFM, groff) for the tools that set text with them.
#ifndef GLYFRULE_READ_WIDTH_TABLE_H_
#define GLYFRULE_READ_WIDTH_TABLE_H_

#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/sheet_reader.h"

namespace glyfrule {

enum class TableFormat { kText, kCsv, kJson, kAfm, kGroff };

/// Parses "text", "csv", "json", "afm" or "groff". Returns false for
/// anything else.
bool ParseTableFormat(const std::string& name, TableFormat* format);

/// The whole table of `characters` in `format`, ready for standard
/// output. `settings` and `metrics` describe the job: the text heading
/// and JSON carry the point size and row length, the font-metric files
/// the point size, typeface (-F), stroke weight (-B) and posture (-I).
/// `fontName` names the font in the font-metric files (empty:
/// DefaultFontName). Never fails; a groff file wants `settings.fontNumber`,
/// which the command line makes sure of.
std::string FormatTable(const std::vector<CharacterReading>& characters, TableFormat format,
                        const JobSettings& settings, const GridMetrics& metrics,
                        const std::string& fontName);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_WIDTH_TABLE_H_
