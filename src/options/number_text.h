// Cutting a number out of an option's argument and converting it.
#ifndef GLYFRULE_OPTIONS_NUMBER_TEXT_H_
#define GLYFRULE_OPTIONS_NUMBER_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "options/parse_result.h"

namespace glyfrule {

/// Capacity of the source text in which a number is looked for, and of
/// the number text itself.
inline constexpr std::size_t kNumberSourceCapacity = 20;

/// Cuts the number text out of `argumentText`: within its first
/// kNumberSourceCapacity bytes, what follows the first ":" or "=" (or the
/// whole when there is none), from the first digit to the last digit.
/// Stores it in `*numberText` and returns kAccepted, or returns kError
/// "<source text> Does not contain a number" when no digit is left.
ParseResult ExtractNumberText(std::string_view argumentText,
                              std::string* numberText);

/// The check inside ExtractNumberText: kError naming `sourceText` when
/// `working` is empty, else kAccepted.
ParseResult RequireDigits(std::string_view working, std::string_view sourceText);

/// Converts `text` (cut to kNumberSourceCapacity) when it is all digits
/// with a value of at most 2147483647, leading zeros allowed; stores the
/// value in `*value` and returns kAccepted. Otherwise returns kError
/// "<text> is not a proper number".
ParseResult ParseNumber(std::string_view text, int32_t* value);

}  // namespace glyfrule

#endif  // GLYFRULE_OPTIONS_NUMBER_TEXT_H_
