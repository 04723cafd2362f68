// The widths as a user reads them: a table, CSV or JSON.
#ifndef GLYFRULE_READ_WIDTH_TABLE_H_
#define GLYFRULE_READ_WIDTH_TABLE_H_

#include <string>
#include <vector>

#include "read/sheet_reader.h"

namespace glyfrule {

enum class TableFormat { kText, kCsv, kJson };

/// Parses "text", "csv" or "json". Returns false for anything else.
bool ParseTableFormat(const std::string& name, TableFormat* format);

/// The whole table of `characters` in `format`, ready for standard
/// output. `rowLength` and `pointSize` describe the job (JSON and the
/// text heading carry them). Never fails.
std::string FormatTable(const std::vector<CharacterReading>& characters, TableFormat format,
                        int rowLength, int pointSize);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_WIDTH_TABLE_H_
