/*
 * Turns the reader's JSON text into rows, leniently: text that is no table of characters fails as
 * a whole, while an entry without an integer code is skipped and a field of an unexpected type is
 * left at its default.
 */
#include "read_accuracy/reader_output.h"

#include <nlohmann/json.hpp>
#include <regex>

namespace glyfrule::bench {

namespace {

std::vector<double> Candidates(const nlohmann::json& field) {
  std::vector<double> out;
  if (field.is_array()) {
    for (const nlohmann::json& c : field)
      if (c.is_number()) out.push_back(c.get<double>());
  } else if (field.is_string()) {
    const std::string text = field.get<std::string>();
    // Finds runs of digits whatever separates them, so "167/168" gives 167 and 168; signs and
    // exponents are not understood.
    static const std::regex kNumber("[0-9]+([.][0-9]+)?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kNumber); it != std::sregex_iterator(); ++it)
      out.push_back(std::stod(it->str()));
  }
  return out;
}

}  // namespace

bool ParseReaderTable(const std::string& text, std::vector<ReaderRow>* rows, std::string* error) {
  // With exceptions off, bad JSON gives a discarded value, which is no object and so fails the
  // test below. The rows are cleared only after that test, so a failure leaves the caller's rows
  // as they were.
  const nlohmann::json table = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!table.is_object() || !table.contains("characters") || !table["characters"].is_array()) {
    *error = text.empty() ? "no table" : "not a JSON table of characters";
    return false;
  }
  rows->clear();
  for (const nlohmann::json& c : table["characters"]) {
    if (!c.is_object() || !c.contains("code") || !c["code"].is_number_integer()) continue;
    ReaderRow row;
    row.code = c["code"].get<int>();
    if (c.contains("width_dots") && c["width_dots"].is_number()) row.width = c["width_dots"].get<double>();
    if (c.contains("estimate_dots") && c["estimate_dots"].is_number()) row.estimate = c["estimate_dots"].get<double>();
    if (c.contains("confidence") && c["confidence"].is_number()) row.confidence = c["confidence"].get<double>();
    if (c.contains("candidates")) row.candidates = Candidates(c["candidates"]);
    if (c.contains("reason") && c["reason"].is_string()) row.reason = c["reason"].get<std::string>();
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace glyfrule::bench
