/*
 * Formats the measured widths as CSV or JSON and writes them to a file whose name picks the form.
 * Both forms take their fractions from the same rounding helpers, so they agree on the digits.
 */
#include "render/widths_out.h"

#include <strings.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "files/atomic_file.h"
#include "formats/csv_writer.h"

namespace glyfrule {
namespace {

// Rounds as printf does: 41.66667 with 4 decimals gives "41.6667".
std::string Decimals(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string Decimals4(double v) { return Decimals(v, 4); }

/// The box's sides as they are written: 2 decimals, a hundredth of a dot.
std::vector<std::string> BoxFields(const std::optional<GlyphBox>& box) {
  // Four empty fields keep a CSV row as long as its header.
  if (!box) return {"", "", "", ""};
  return {Decimals(box->left, 2), Decimals(box->bottom, 2), Decimals(box->right, 2),
          Decimals(box->top, 2)};
}

}  // namespace

std::string FormatWidths(const std::vector<WidthRow>& rows, bool json) {
  if (json) {
    // ordered_json writes keys in the order they are added; plain json would sort them.
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const WidthRow& r : rows) {
      nlohmann::ordered_json row;
      row["code"] = r.code;
      // The code must be below 128: a lone higher byte is not valid UTF-8, and dump would throw.
      row["char"] = std::string(1, static_cast<char>(r.code));
      row["width_dots"] = r.escapement.wholeDots;
      // Four decimals, as in the CSV, kept as a JSON number.
      row["advance_dots"] = nlohmann::ordered_json::parse(Decimals4(r.escapement.exactDots));
      nlohmann::ordered_json box = nullptr;
      if (r.box) {
        box = nlohmann::ordered_json::array();
        // Parsing the rounded text yields a number, so "12.50" is written as 12.5.
        for (const std::string& side : BoxFields(r.box)) box.push_back(nlohmann::ordered_json::parse(side));
      }
      row["ink_box"] = std::move(box);
      table.push_back(std::move(row));
    }
    return table.dump(1) + "\n";
  }
  // The last four names follow the side order of BoxFields.
  std::string text = CsvRecord({"code", "char", "width_dots", "advance_dots", "ink_left_dots",
                                "ink_bottom_dots", "ink_right_dots", "ink_top_dots"});
  for (const WidthRow& r : rows) {
    std::vector<std::string> fields = {std::to_string(r.code), std::string(1, static_cast<char>(r.code)),
                                       std::to_string(r.escapement.wholeDots),
                                       Decimals4(r.escapement.exactDots)};
    for (std::string& side : BoxFields(r.box)) fields.push_back(std::move(side));
    text += CsvRecord(fields);
  }
  return text;
}

bool WantsJson(const std::string& path) {
  // The size test keeps the pointer from starting before the text.
  return path.size() >= 5 && strcasecmp(path.c_str() + path.size() - 5, ".json") == 0;
}

// The table is complete in memory before the file is written.
bool WriteWidths(const std::string& path, const std::vector<WidthRow>& rows, std::string* error) {
  const std::string text = FormatWidths(rows, WantsJson(path));
  return WriteFileAtomically(path, text, error);
}

}  // namespace glyfrule
