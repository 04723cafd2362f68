/*
 * Quotes single fields and joins them into records; an empty field stays empty, and a record
 * without fields is a lone line feed.
 */
#include "formats/csv_writer.h"

namespace glyfrule {

std::string CsvField(std::string_view field) {
  const bool blankAtAnEnd =
      !field.empty() && (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' ||
                         field.back() == '\t');
  if (!blankAtAnEnd && field.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    // A quote goes out twice, so a"b ends up as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) record += ',';
    record += CsvField(fields[i]);
  }
  return record + "\n";
}

}  // namespace glyfrule
