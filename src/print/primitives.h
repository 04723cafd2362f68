// The few PCL forms the sheet is drawn with.
#ifndef GLYFRULE_PRINT_PRIMITIVES_H_
#define GLYFRULE_PRINT_PRIMITIVES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "glyfrule/printer_port.h"

namespace glyfrule {

inline constexpr char kEsc = 27;
inline constexpr char kShiftOut = 14;  // SO: secondary font
inline constexpr char kShiftIn = 15;   // SI: primary font
inline constexpr std::string_view kLineEnd = "\r\n";

/// Capacity of a NumberText result.
inline constexpr uint32_t kNumberTextCapacity = 80;

/// Decimal digits of `value`, right-aligned in a field of `width`
/// characters (at most kNumberTextCapacity) with leading blanks. Widths 0
/// and 1 both give the bare digits.
std::string NumberText(uint32_t value, uint32_t width);

/// The rule sequence for a solid black rule `width` dots wide and 2900
/// dots tall: ESC "*c" width "a2900b0P".
std::string RuleCommand(uint16_t width);

/// Sends ESC "*p" x "x" y "Y" as one write. Returns false on a failed write.
bool MoveTo(PrinterPort& port, uint16_t x, uint16_t y);

/// Moves to (x, 0) and sends the rule sequence with a line end: two
/// writes. Returns false on a failed write.
bool DrawRule(PrinterPort& port, uint16_t x, uint16_t width);

/// Sends `control` (SO or SI) and a line end as one write.
bool SendShiftLine(PrinterPort& port, char control);

/// Sends `text` followed by a line end as one write.
bool SendLine(PrinterPort& port, std::string_view text);

}  // namespace glyfrule

#endif  // GLYFRULE_PRINT_PRIMITIVES_H_
