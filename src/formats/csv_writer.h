// CSV as RFC 4180 writes it, for every table the tools write.
#ifndef GLYFRULE_FORMATS_CSV_WRITER_H_
#define GLYFRULE_FORMATS_CSV_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

namespace glyfrule {

/// `field` as one CSV field: as it is, or in double quotes with its
/// quotes doubled when it holds a comma, a quote, a line break, or starts
/// or ends with a blank (which many readers would trim). Never fails.
std::string CsvField(std::string_view field);

/// One CSV record: the fields quoted as CsvField says, joined by commas,
/// ended by LF. Never fails.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace glyfrule

#endif  // GLYFRULE_FORMATS_CSV_WRITER_H_
