// Fuzz target: any set of readings the reader can make must come out of
// every table writer whole: CSV with one record of five fields per
// character, JSON that parses back to the same readings, text with one
// line per character between its heading and its count, and the two
// font-metric files with one metrics line per character read, in order,
// and one comment line per character not read.
//
// Input: two bytes of row length, one of point size, then readings of
// eight bytes each (code, flags, width as 16 bits, estimate in
// thousandths as 16 bits, confidence in 255ths, reason length) with
// `reason length` bytes of reason after each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "read/metric_files.h"
#include "read/width_table.h"
#include "setup/grid_layout.h"

namespace {

using namespace glyfrule;

/// The reader's reasons are a line of under a hundred printable bytes.
constexpr std::size_t kReasonCapacity = 120;

std::vector<CharacterReading> Readings(const uint8_t* data, std::size_t size) {
  std::vector<CharacterReading> out;
  while (size >= 8) {
    CharacterReading c;
    c.code = static_cast<uint8_t>(kFirstCode + data[0] % (kLastCode - kFirstCode + 1));
    c.ok = data[1] & 1;
    c.page = 1 + (data[1] >> 1);
    c.widthDots = data[2] | (data[3] << 8);
    c.estimate = (data[4] | (data[5] << 8)) / 1000.0;
    c.confidence = data[6] / 255.0;
    std::size_t n = std::min<std::size_t>(data[7] % (kReasonCapacity + 1), size - 8);
    data += 8, size -= 8;
    for (std::size_t i = 0; i < n; ++i) c.reason += static_cast<char>(' ' + data[i] % 95);
    if (!c.ok && c.reason.empty()) c.reason = "x";
    data += n, size -= n;
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  if (text.empty() || text.back() != '\n') std::abort();  // every line ends
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The fields of one CSV record, quotes undone; aborts on a stray quote.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') fields.back() += c;
      else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
      else quoted = false;
    } else if (c == '"') {
      if (!fields.back().empty()) std::abort();
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) std::abort();
  return fields;
}

void CheckCsv(const std::vector<CharacterReading>& chars, const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.size() != chars.size() + 1) std::abort();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::vector<std::string> f = CsvFields(lines[i + 1]);
    if (f.size() != 8 || f[0] != std::to_string(chars[i].code) ||
        f[1] != std::string(1, static_cast<char>(chars[i].code)))
      std::abort();
    if (chars[i].ok && f[2] != std::to_string(chars[i].widthDots)) std::abort();
    if (!chars[i].ok && !f[2].empty()) std::abort();
  }
}

void CheckJson(const std::vector<CharacterReading>& chars, const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j["characters"].is_array() || j["characters"].size() != chars.size())
    std::abort();
  if (j["read"].get<std::size_t>() + j["unread"].get<std::size_t>() != chars.size()) std::abort();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const nlohmann::json& c = j["characters"][i];
    if (c["code"] != chars[i].code || c["char"] != std::string(1, static_cast<char>(chars[i].code)) ||
        c["page"] != chars[i].page)
      std::abort();
    if (chars[i].ok ? c["width_dots"] != chars[i].widthDots
                    : !c["width_dots"].is_null() || c["reason"] != chars[i].reason)
      std::abort();
  }
}

void CheckText(const std::vector<CharacterReading>& chars, const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.size() != chars.size() + 5) std::abort();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::string& line = lines[i + 3];
    if (std::stoi(line.substr(0, 4)) != chars[i].code) std::abort();
    if (!chars[i].ok && !line.ends_with("not read: " + chars[i].reason)) std::abort();
  }
}

/// Every line of a metric file is printable ASCII (groff's fields are
/// split by tabs), so no reason can start a line of its own.
void CheckPrintable(const std::vector<std::string>& lines, bool tabs) {
  for (const std::string& line : lines)
    for (const char c : line)
      if ((c < ' ' || c > '~') && !(tabs && c == '\t')) std::abort();
}

void CheckAfm(const std::vector<CharacterReading>& chars, int pointSize, const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  CheckPrintable(lines, false);
  if (lines.front() != "StartFontMetrics 4.1" || lines.back() != "EndFontMetrics") std::abort();
  std::size_t next = 0;
  for (const CharacterReading& c : chars) {
    const std::string code = std::to_string(c.code);
    const std::string want = c.widthGiven()
                                 ? "C " + code + " ; WX " + std::to_string(AfmUnits(c.widthDots, pointSize)) + " ; N "
                                 : "Comment Not read: " + code + " (";
    // Comments come in the heading, the metrics after it in the readings' order.
    std::size_t i = c.widthGiven() ? next : 0;
    while (i < lines.size() && !lines[i].starts_with(want)) ++i;
    if (i == lines.size()) std::abort();
    if (c.widthGiven()) next = i + 1;
  }
}

void CheckGroff(const std::vector<CharacterReading>& chars, int pointSize, const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  CheckPrintable(lines, true);
  const auto charset = std::find(lines.begin(), lines.end(), "charset");
  if (charset == lines.end()) std::abort();
  for (const CharacterReading& c : chars) {
    if (!c.widthGiven()) {
      const std::string want = "# Not read: " + std::to_string(c.code) + " (";
      if (std::none_of(lines.begin(), charset, [&](const std::string& l) { return l.starts_with(want); }))
        std::abort();
    } else if (c.code != ' ') {
      const std::string want = "\t" + std::to_string(GroffUnits(c.widthDots, pointSize)) + "\t0\t";
      if (std::none_of(charset, lines.end(), [&](const std::string& l) { return l.find(want) != l.npos; }))
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int rowLength = data[0] | (data[1] << 8);
  const int pointSize = data[2];
  const std::vector<CharacterReading> chars = Readings(data + 3, size - 3);
  JobSettings settings;
  settings.pointSize = static_cast<uint16_t>(pointSize);
  GridMetrics metrics;
  metrics.rowLength = static_cast<uint16_t>(rowLength);
  CheckCsv(chars, FormatTable(chars, TableFormat::kCsv, settings, metrics, ""));
  CheckJson(chars, FormatTable(chars, TableFormat::kJson, settings, metrics, ""));
  CheckText(chars, FormatTable(chars, TableFormat::kText, settings, metrics, ""));
  // The metric files scale by the point size, which a job never leaves at 0.
  if (pointSize == 0) return 0;
  settings.fontNumber = "4101";
  CheckAfm(chars, pointSize, FormatAfm(chars, settings, DefaultFontName(settings)));
  CheckGroff(chars, pointSize, FormatGroffFont(chars, settings, DefaultFontName(settings)));
  return 0;
}
