#include "read/width_table.h"

#include <cstdio>

namespace glyfrule {

namespace {

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

/// The character as the renderer's widths file writes it: quoted when
/// it is a blank, a comma or a quote.
std::string CsvChar(char c) {
  if (c == '"') return "\"\"\"\"";
  if (c == ',' || c == ' ') return std::string("\"") + c + "\"";
  return std::string(1, c);
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool ParseTableFormat(const std::string& name, TableFormat* format) {
  if (name == "text") *format = TableFormat::kText;
  else if (name == "csv") *format = TableFormat::kCsv;
  else if (name == "json") *format = TableFormat::kJson;
  else return false;
  return true;
}

std::string FormatTable(const std::vector<CharacterReading>& chars, TableFormat format,
                        int rowLength, int pointSize) {
  std::string out;
  int unread = 0;
  for (const CharacterReading& c : chars) unread += !c.widthGiven();
  switch (format) {
    case TableFormat::kCsv:
      out = "code,char,width_dots,estimate_dots,confidence\n";
      for (const CharacterReading& c : chars) {
        out += std::to_string(c.code) + "," + CsvChar(static_cast<char>(c.code)) + ",";
        out += c.ok ? (c.widthGiven() ? std::to_string(c.widthDots) : "") + "," + Fixed(c.estimate, 3) + "," +
                          Fixed(c.confidence, 2)
                    : ",,0.00";
        out += "\n";
      }
      break;
    case TableFormat::kJson:
      out = "{\"point_size\": " + std::to_string(pointSize) +
            ", \"row_length\": " + std::to_string(rowLength) +
            ", \"read\": " + std::to_string(chars.size() - unread) +
            ", \"unread\": " + std::to_string(unread) + ", \"characters\": [\n";
      for (size_t i = 0; i < chars.size(); ++i) {
        const CharacterReading& c = chars[i];
        out += "  {\"code\": " + std::to_string(c.code) + ", \"char\": " +
               JsonString(std::string(1, static_cast<char>(c.code))) + ", \"page\": " +
               std::to_string(c.page) + ", ";
        std::string open;
        for (int w : c.candidates) open += (open.empty() ? "" : ", ") + std::to_string(w);
        if (!open.empty()) open = ", \"candidates\": [" + open + "], \"reason\": " + JsonString(c.reason);
        out += c.ok ? "\"width_dots\": " + (c.widthGiven() ? std::to_string(c.widthDots) : "null") +
                          ", \"estimate_dots\": " + Fixed(c.estimate, 3) + ", \"confidence\": " +
                          Fixed(c.confidence, 2) + open + "}"
                    : "\"width_dots\": null, \"estimate_dots\": null, \"confidence\": 0" +
                          (open.empty() ? ", \"reason\": " + JsonString(c.reason) : open) + "}";
        out += i + 1 < chars.size() ? ",\n" : "\n";
      }
      out += "]}\n";
      break;
    case TableFormat::kText:
      out = "Character widths in dots (300/inch), " + std::to_string(pointSize) + " points, " +
            std::to_string(rowLength) + " chars/line\n\n";
      out += "code char  width  estimate  confidence  page\n";
      for (const CharacterReading& c : chars) {
        char line[200];
        if (c.widthGiven())
          std::snprintf(line, sizeof line, "%4d  '%c'  %5d  %8.3f  %10.2f  %4d\n", c.code, c.code,
                        c.widthDots, c.estimate, c.confidence, c.page);
        else if (c.ok)
          std::snprintf(line, sizeof line, "%4d  '%c'      ?  %8.3f  %10.2f  %4d  %s\n", c.code, c.code,
                        c.estimate, c.confidence, c.page, c.reason.c_str());
        else
          std::snprintf(line, sizeof line, "%4d  '%c'      -         -           -  %4d  not read: %s\n",
                        c.code, c.code, c.page, c.reason.c_str());
        out += line;
      }
      out += "\n" + std::to_string(chars.size() - unread) + " of " + std::to_string(chars.size()) +
             " characters read\n";
      break;
  }
  return out;
}

}  // namespace glyfrule
