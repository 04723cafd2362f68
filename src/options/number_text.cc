/*
 * Finds the number inside an option's argument and converts it in two steps. ExtractNumberText
 * trims the text to its outermost digits, and ParseNumber then rejects whatever is not purely
 * digits or does not fit. Outputs are written only on success.
 */
#include "options/number_text.h"

#include <charconv>
#include <limits>

namespace glyfrule {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ParseResult RequireDigits(std::string_view working, std::string_view sourceText) {
  if (!working.empty()) return ParseResult::Accepted();
  return ParseResult::Error(std::string(sourceText) + " Does not contain a number");
}

// For example, "/P:12pt" becomes "12pt" after the separator and then "12". Only the ends are
// trimmed, so "1b2" passes here and is left for ParseNumber to refuse.
ParseResult ExtractNumberText(std::string_view argumentText,
                              std::string* numberText) {
  const std::string_view source = argumentText.substr(0, kNumberSourceCapacity);
  std::string_view working = source;
  if (std::size_t sep = working.find_first_of(":="); sep != working.npos)
    working.remove_prefix(sep + 1);
  if (ParseResult r = RequireDigits(working, source); !r.ok()) return r;
  while (!working.empty() && !IsDigit(working.front())) working.remove_prefix(1);
  // Past this check the front is a digit, so the backward loop below must stop.
  if (ParseResult r = RequireDigits(working, source); !r.ok()) return r;
  while (!IsDigit(working.back())) working.remove_suffix(1);
  numberText->assign(working);
  return ParseResult::Accepted();
}

ParseResult ParseNumber(std::string_view text, int32_t* value) {
  text = text.substr(0, kNumberSourceCapacity);
  bool allDigits = !text.empty();
  for (char c : text) allDigits = allDigits && IsDigit(c);
  int32_t parsed = 0;
  // from_chars refuses values beyond int32_t, which is the range we allow.
  if (allDigits) {
    // from_chars alone would accept a minus sign, hence the digit check first; 2147483648 fails
    // here as out of range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec == std::errc() && end == text.data() + text.size()) {
      *value = parsed;
      return ParseResult::Accepted();
    }
  }
  return ParseResult::Error(std::string(text) + " is not a proper number");
}

}  // namespace glyfrule
