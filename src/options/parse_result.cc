/*
 * Builds the texts for a command line that was refused; the error message is cut to
 * kMessageCapacity bytes, the quoted argument is not.
 */
#include "options/parse_result.h"

namespace glyfrule {

std::string ErrorLine(std::string_view message) {
  std::string line = "ERROR: ";
  line.append(message.substr(0, kMessageCapacity));
  line.append("\r\n");
  return line;
}

std::string UnrecognisedNotice(std::string_view argumentText) {
  std::string notice = "Don't understand parameter: \"";
  notice.append(argumentText);
  notice.append("\"\r\n\r\n");
  return notice;
}

}  // namespace glyfrule
