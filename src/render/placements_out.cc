/*
 * Turns placed characters into CSV text, one record each in the order given, and writes it to a
 * file. The whole text is built in memory first, then handed over in a single atomic write whose
 * result is passed on.
 */
#include "render/placements_out.h"

#include <cstdio>

#include "files/atomic_file.h"
#include "formats/csv_writer.h"

namespace glyfrule {
namespace {

// Pads to four places: 18.5 gives "18.5000".
std::string Decimals4(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

}  // namespace

std::string FormatPlacements(const std::vector<PlacedCharacter>& placed) {
  std::string text = CsvRecord({"page", "code", "char", "x_dots", "y_dots", "advance_dots"});
  for (const PlacedCharacter& p : placed) {
    // Control codes and PC-8's upper half are no text a CSV reader expects.
    const bool printable = p.code >= 32 && p.code <= 126;
    // Code 200 keeps its number but has an empty char.
    text += CsvRecord({std::to_string(p.page), std::to_string(p.code),
                       printable ? std::string(1, static_cast<char>(p.code)) : "", Decimals4(p.x),
                       Decimals4(p.y), Decimals4(p.advance)});
  }
  return text;
}

bool WritePlacements(const std::string& path, const std::vector<PlacedCharacter>& placed,
                     std::string* error) {
  return WriteFileAtomically(path, FormatPlacements(placed), error);
}

}  // namespace glyfrule
