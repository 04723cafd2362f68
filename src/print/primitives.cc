/*
 * Builds PCL sequences as text and hands each to the port in a single Write. DrawRule gives up
 * after a failed move, so a rule is not sent for the wrong position.
 */
#include "print/primitives.h"

#include <algorithm>

#include "setup/grid_layout.h"

namespace glyfrule {

std::string NumberText(uint32_t value, uint32_t width) {
  std::string digits = std::to_string(value);
  const std::size_t field = std::min(width, kNumberTextCapacity);
  // The test keeps the unsigned subtraction from wrapping when the number is wider than its field:
  // 1234 in width 2 stays whole, while 7 in width 3 gets two blanks.
  if (digits.size() < field) digits.insert(0, field - digits.size(), ' ');
  return digits;
}

std::string RuleCommand(uint16_t width) {
  std::string text{kEsc};
  text += "*c" + NumberText(width, 1) + "a" + NumberText(kRuleHeight, 1) + "b0P";
  return text;
}

bool MoveTo(PrinterPort& port, uint16_t x, uint16_t y) {
  std::string text{kEsc};
  text += "*p" + NumberText(x, 1) + "x" + NumberText(y, 1) + "Y";
  return port.Write(text);
}

bool DrawRule(PrinterPort& port, uint16_t x, uint16_t width) {
  return MoveTo(port, x, 0) && SendLine(port, RuleCommand(width));
}

bool SendShiftLine(PrinterPort& port, char control) {
  return SendLine(port, std::string_view(&control, 1));
}

bool SendLine(PrinterPort& port, std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  return port.Write(line);
}

}  // namespace glyfrule
