// The width table a reading is written as: text, CSV or JSON, one row a
// character with its width, estimate, confidence and page, or why it was
// not read (AFM and groff files come from metric_files).
#include "read/width_table.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "formats/csv_writer.h"
#include "read/metric_files.h"

namespace glyfrule {

namespace {

// Decimals the tables give: estimates and their uncertainty to a
// thousandth of a dot, well under what they are good to; confidences to
// a hundredth.
constexpr int kDotDecimals = 3;
constexpr int kConfidenceDecimals = 2;

// snprintf stops at the buffer's end, so a result longer than 63 characters is cut, not overrun.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

/// A number with `decimals` decimals, kept a JSON number, as the CSV and
/// the text show it.
nlohmann::ordered_json Rounded(double v, int decimals) {
  // Going through text fixes the digits: 7.12345 at 3 decimals becomes the number 7.123. The value
  // must be finite, since "nan" or "inf" is not JSON and parse would throw.
  return nlohmann::ordered_json::parse(Fixed(v, decimals));
}

/// The whole-dot widths a reading leaves open, blank-separated.
std::string CandidateText(const CharacterReading& c) {
  std::string out;
  // The blank goes before every width but the first, so 41 and 42 give "41 42" and an empty list
  // gives an empty string.
  for (int w : c.candidates) out += (out.empty() ? "" : " ") + std::to_string(w);
  return out;
}

std::string Csv(const std::vector<CharacterReading>& chars) {
  std::string out = CsvRecord({"code", "char", "width_dots", "estimate_dots", "confidence", "reason",
                               "uncertainty_dots", "candidates"});
  for (const CharacterReading& c : chars)
    out += c.ok ? CsvRecord({std::to_string(c.code), std::string(1, static_cast<char>(c.code)),
                             c.widthGiven() ? std::to_string(c.widthDots) : "", Fixed(c.estimate, kDotDecimals),
                             Fixed(c.confidence, kConfidenceDecimals), c.widthGiven() ? "" : c.reason,
                             Fixed(c.uncertainty, kDotDecimals), CandidateText(c)})
                : CsvRecord({std::to_string(c.code), std::string(1, static_cast<char>(c.code)), "",
                             "", "0.00", c.reason, "", CandidateText(c)});
  return out;
}

std::string Json(const std::vector<CharacterReading>& chars, int unread, int rowLength,
                 int pointSize) {
  nlohmann::ordered_json table;
  table["point_size"] = pointSize;
  table["row_length"] = rowLength;
  table["read"] = static_cast<int>(chars.size()) - unread;
  table["unread"] = unread;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const CharacterReading& c : chars) {
    nlohmann::ordered_json row;
    row["code"] = c.code;
    row["char"] = std::string(1, static_cast<char>(c.code));
    row["page"] = c.page;
    if (c.ok) {
      row["width_dots"] = c.widthGiven() ? nlohmann::ordered_json(c.widthDots) : nullptr;
      row["estimate_dots"] = Rounded(c.estimate, kDotDecimals);
      row["uncertainty_dots"] = Rounded(c.uncertainty, kDotDecimals);
      row["confidence"] = Rounded(c.confidence, kConfidenceDecimals);
      row["reason"] = c.widthGiven() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(c.reason);
    } else {
      row["width_dots"] = nullptr;
      row["estimate_dots"] = nullptr;
      row["uncertainty_dots"] = nullptr;
      row["confidence"] = 0;
      row["reason"] = c.reason;
    }
    row["candidates"] = c.candidates;
    rows.push_back(std::move(row));
  }
  table["characters"] = std::move(rows);
  // A character never holds invalid UTF-8 (codes 32..126), but a reason
  // is free text: replace what could not be written rather than throw.
  return table.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string Text(const std::vector<CharacterReading>& chars, int unread, int rowLength,
                 int pointSize) {
  std::string out = "Character widths in dots (300/inch), " + std::to_string(pointSize) +
                    " points, " + std::to_string(rowLength) + " chars/line\n\n";
  out += "code char  width  estimate  confidence  page\n";
  for (const CharacterReading& c : chars) {
    // The reason is of any length, so it is kept out of this fixed buffer and appended to the
    // string afterwards.
    char line[200];
    if (c.widthGiven())
      std::snprintf(line, sizeof line, "%4d  '%c'  %5d  %8.3f  %10.2f  %4d\n", c.code, c.code,
                    c.widthDots, c.estimate, c.confidence, c.page);
    else if (c.ok)
      std::snprintf(line, sizeof line, "%4d  '%c'      ?  %8.3f  %10.2f  %4d  ", c.code, c.code,
                    c.estimate, c.confidence, c.page);
    else
      std::snprintf(line, sizeof line, "%4d  '%c'      -         -           -  %4d  not read: ",
                    c.code, c.code, c.page);
    out += line;
    // Only the format for a given width ends in a newline; the other two end where the reason
    // starts, and the reason brings the newline.
    if (!c.widthGiven()) out += c.reason + "\n";
  }
  out += "\n" + std::to_string(chars.size() - unread) + " of " + std::to_string(chars.size()) +
         " characters read\n";
  return out;
}

}  // namespace

// The comparison is exact, so "CSV" is refused. On failure the format is left as the caller had
// it.
bool ParseTableFormat(const std::string& name, TableFormat* format) {
  if (name == "text") *format = TableFormat::kText;
  else if (name == "csv") *format = TableFormat::kCsv;
  else if (name == "json") *format = TableFormat::kJson;
  else if (name == "afm") *format = TableFormat::kAfm;
  else if (name == "groff") *format = TableFormat::kGroff;
  else return false;
  return true;
}

std::string FormatTable(const std::vector<CharacterReading>& chars, TableFormat format,
                        const JobSettings& settings, const GridMetrics& metrics,
                        const std::string& fontName) {
  int unread = 0;
  // The bool adds 0 or 1. The test is widthGiven(), so a row with open candidates counts here even
  // when ok is true.
  for (const CharacterReading& c : chars) unread += !c.widthGiven();
  const std::string name = fontName.empty() ? DefaultFontName(settings) : fontName;
  switch (format) {
    case TableFormat::kCsv: return Csv(chars);
    case TableFormat::kJson: return Json(chars, unread, metrics.rowLength, settings.pointSize);
    case TableFormat::kAfm: return FormatAfm(chars, settings, name);
    case TableFormat::kGroff: return FormatGroffFont(chars, settings, name);
    // Text leaves the switch for the return below, which also gives the function a result after
    // the last case.
    case TableFormat::kText: break;
  }
  return Text(chars, unread, metrics.rowLength, settings.pointSize);
}

}  // namespace glyfrule
