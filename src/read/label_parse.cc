// Parsing the label line: the fixed words anchor it, and its four numbers
// stand only as plain digits the OCR was sure of that agree with each
// other, and with a second read's.
#include "read/label_parse.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "options/parse_command_line.h"
#include "setup/derive_metrics.h"

namespace glyfrule {

namespace {

/// The fixed words the label line always carries, and how many OCR edits
/// (case aside) each may show and still anchor the parse. They carry no
/// number, so a loose match cannot change what is read.
constexpr std::string_view kPointsWord = "Points,";
constexpr std::string_view kCharsWord = "chars/line.";
constexpr std::string_view kWidthsPhrase = "Characterwidthsindots(300/inch).";  // blanks removed
constexpr int kWordSlack = 2;
constexpr int kPhraseSlack = 5;
/// The label's numbers are the job's 16-bit ones: no more digits than
/// the largest has, and no larger.
constexpr size_t kMostDigits = 5;
constexpr int kLargestNumber = 65535;

/// Edit distance between `a` and `b`, case-insensitive.
int EditDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                       std::tolower(static_cast<unsigned char>(b[j - 1]));
      const int next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = row[j];
      row[j] = next;
    }
  }
  return row[b.size()];
}

bool Near(const LabelToken& t, std::string_view word, int slack) {
  return EditDistance(TextOf(t), word) <= slack;
}

/// Reads `t` as a decimal number of plain digits into `*value` (at most
/// kLargestNumber) and lowers `*least` to its least sure digit. False for
/// anything else: a digit the OCR took for a letter (O, l, S) is not
/// guessed back.
bool Number(const LabelToken& t, int* value, float* least) {
  if (t.empty() || t.size() > kMostDigits) return false;
  int v = 0;
  for (const LabelGlyph& g : t) {
    if (!std::isdigit(static_cast<unsigned char>(g.c))) return false;
    v = v * 10 + (g.c - '0');
    *least = std::min(*least, g.confidence);
  }
  if (v > kLargestNumber) return false;
  *value = v;
  return true;
}

std::string Quoted(const std::string& text) { return "the label line reads \"" + text + "\""; }

/// Reads "k/n" from `t` into `*page` and `*count`, lowering `*least` to
/// its least sure digit. False unless both sides are plain digits.
bool PageNumber(const LabelToken& t, int* page, int* count, float* least) {
  const auto slash = std::find_if(t.begin(), t.end(), [](const LabelGlyph& g) { return g.c == '/'; });
  return slash != t.end() && Number(LabelToken(t.begin(), slash), page, least) &&
         Number(LabelToken(slash + 1, t.end()), count, least);
}

/// The page number "k/n" that ends the line, `last`, into out->page and
/// out->pageCount, lowering `*least` to its least sure digit. False with
/// `*error` (`said` and why) when there is none or it is not plain digits.
bool ParsePageNumber(const LabelToken& last, const std::string& said, PageLabel* out, float* least,
                     std::string* error) {
  auto has = [&last](char c) {
    return std::find_if(last.begin(), last.end(), [c](const LabelGlyph& g) { return g.c == c; });
  };
  const auto slash = has('/');
  // "(300/inch)" ends a line cut short.
  if (slash == last.end() || has('(') != last.end() || has(')') != last.end()) {
    *error = said + ": no page number \"k/n\" at its end";
    return false;
  }
  if (!PageNumber(last, &out->page, &out->pageCount, least)) {
    *error = said + ": the page number \"" + TextOf(last) + "\" is not plain digits";
    return false;
  }
  return true;
}

/// "<P> Points, <R> chars/line. Character widths in dots (300/inch)."
/// before the page number: the last such words, since a label may say
/// anything, these words too. Sets out->pointSize and out->rowLength,
/// lowering `*least`, and `*at` to the index of "Points,". False with
/// `*error` (`said` and why) when the words are missing or a number is
/// not plain digits.
bool ParseSizeWords(const std::vector<LabelToken>& tokens, const std::string& said, PageLabel* out, int* at,
                    float* least, std::string* error) {
  *at = -1;
  for (int i = static_cast<int>(tokens.size()) - 4; i >= 1; --i) {
    if (Near(tokens[i], kPointsWord, kWordSlack) && Near(tokens[i + 2], kCharsWord, kWordSlack)) {
      *at = i;
      break;
    }
  }
  if (*at < 0) {
    *error = said + ": no \"Points,\" and \"chars/line.\" in it";
    return false;
  }
  std::string phrase;
  for (size_t i = *at + 3; i + 1 < tokens.size(); ++i) phrase += TextOf(tokens[i]);
  if (EditDistance(phrase, kWidthsPhrase) > kPhraseSlack) {
    *error = said + ": \"Character widths in dots (300/inch).\" does not follow \"chars/line.\"";
    return false;
  }
  if (!Number(tokens[*at - 1], &out->pointSize, least)) {
    *error = said + ": the point size \"" + TextOf(tokens[*at - 1]) + "\" is not plain digits";
    return false;
  }
  if (!Number(tokens[*at + 1], &out->rowLength, least)) {
    *error = said + ": the row length \"" + TextOf(tokens[*at + 1]) + "\" is not plain digits";
    return false;
  }
  return true;
}

/// Whether `label`'s four numbers agree with one another (a size glyfrule
/// prints, a row length, the page count that size prints, a page within
/// it) and `least`, the OCR's confidence in its least sure digit, passes
/// kMinDigitConfidence. False with `*error` (`said` and why) when not.
bool NumbersCohere(const PageLabel& label, float least, const std::string& said, std::string* error) {
  char buf[160];
  if (label.pointSize < static_cast<int>(kMinPointSize) ||
      label.pointSize > static_cast<int>(kMaxPointSize)) {
    std::snprintf(buf, sizeof buf, ": %d points is not a size glyfrule prints", label.pointSize);
    *error = said + buf;
    return false;
  }
  if (label.rowLength < 1) {
    *error = said + ": a row length of 0";
    return false;
  }
  JobSettings job;
  job.pointSize = static_cast<uint16_t>(label.pointSize);
  const int pages = DeriveMetrics(job).pageCount;
  if (label.pageCount != pages) {
    std::snprintf(buf, sizeof buf, ": %d pages, but a %d-point job prints %d", label.pageCount,
                  label.pointSize, pages);
    *error = said + buf;
    return false;
  }
  if (label.page < 1 || label.page > label.pageCount) {
    std::snprintf(buf, sizeof buf, ": page %d of %d", label.page, label.pageCount);
    *error = said + buf;
    return false;
  }
  if (least < kMinDigitConfidence) {
    std::snprintf(buf, sizeof buf, ": the OCR is unsure of a digit (confidence %.2f)", least);
    *error = said + buf;
    return false;
  }
  return true;
}

}  // namespace

std::string TextOf(const LabelToken& t) {
  std::string s;
  for (const LabelGlyph& g : t) s += g.c;
  return s;
}

std::vector<LabelToken> Tokenise(const OcrLine& line) {
  std::vector<LabelGlyph> glyphs;
  for (size_t i = 0; i < line.text.size(); ++i) {
    const char c = line.text[i];
    // A byte without a confidence, in a line that has them, is unsure.
    const float conf = line.confidence.empty() ? 1.f : i < line.confidence.size() ? line.confidence[i] : 0.f;
    const OcrSpan word = i < line.words.size() ? line.words[i] : OcrSpan{};
    const bool blank = std::isspace(static_cast<unsigned char>(c));
    if (blank && (glyphs.empty() || glyphs.back().c == ' ' || glyphs.back().c == '/')) continue;
    if (c == '/' && !glyphs.empty() && glyphs.back().c == ' ') glyphs.pop_back();
    glyphs.push_back({blank ? ' ' : c, conf, word});
  }
  while (!glyphs.empty() && !std::isalnum(static_cast<unsigned char>(glyphs.back().c)) &&
         glyphs.back().c != ')')
    glyphs.pop_back();
  std::vector<LabelToken> tokens(1);
  for (const LabelGlyph& g : glyphs) {
    if (g.c == ' ') tokens.emplace_back();
    else tokens.back().push_back(g);
  }
  if (tokens.back().empty()) tokens.pop_back();
  return tokens;
}

bool ParseLabelLine(const OcrLine& line, PageLabel* out, std::string* error) {
  NumberTokens at;
  return ParseTokens(Tokenise(line), out, &at, error);
}

bool ParseTokens(const std::vector<LabelToken>& tokens, PageLabel* out, NumberTokens* where, std::string* error) {
  *out = PageLabel{};
  for (size_t i = 0; i < tokens.size(); ++i) out->text += (i ? " " : "") + TextOf(tokens[i]);
  if (tokens.empty()) {
    *error = "the label line shows no text";
    return false;
  }
  const std::string said = Quoted(out->text);
  float least = 1.f;
  int at = -1;
  if (!ParsePageNumber(tokens.back(), said, out, &least, error) ||
      !ParseSizeWords(tokens, said, out, &at, &least, error))
    return false;
  for (int i = 0; i + 1 < at; ++i) out->label += (i ? " " : "") + TextOf(tokens[i]);
  out->confidence = least;
  where->pointSize = at - 1, where->pageNumber = static_cast<int>(tokens.size()) - 1;
  if (!NumbersCohere(*out, least, said, error)) return false;
  out->found = true;
  return true;
}

bool NumbersAgree(const OcrLine& line, const PageLabel& first, PageLabel* again) {
  *again = PageLabel{};
  const std::vector<LabelToken> tokens = Tokenise(line);
  for (size_t i = 0; i < tokens.size(); ++i) again->text += (i ? " " : "") + TextOf(tokens[i]);
  std::vector<LabelToken> runs;
  std::vector<char> after;  // the glyph after each run, or 0 at the end
  for (const LabelToken& t : tokens) {
    bool inRun = false;  // a blank ends a run
    for (const LabelGlyph& g : t) {
      const bool digit = std::isdigit(static_cast<unsigned char>(g.c));
      if (digit && !inRun) runs.emplace_back(), after.push_back(0);
      if (digit) runs.back().push_back(g);
      else if (inRun) after.back() = g.c;
      inRun = digit;
    }
  }
  float least = 1.f;
  int values[4] = {};
  if (runs.size() != 4 || after[2] != '/') return false;
  for (int i = 0; i < 4; ++i)
    if (!Number(runs[i], &values[i], &least)) return false;
  again->pointSize = values[0], again->rowLength = values[1], again->page = values[2],
  again->pageCount = values[3];
  return least >= kMinDigitConfidence && again->page == first.page && again->pageCount == first.pageCount &&
         again->pointSize == first.pointSize && again->rowLength == first.rowLength;
}

}  // namespace glyfrule
