// How reading the command line ended.
#ifndef GLYFRULE_OPTIONS_PARSE_RESULT_H_
#define GLYFRULE_OPTIONS_PARSE_RESULT_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// The parser never ends the process itself: it says how the run must end
/// and the caller (glyfrule's run room, or another tool) carries it out.
struct ParseResult {
  enum class Kind {
    kAccepted,       ///< go on with the job
    kBannerAndHelp,  ///< no arguments, a "?" somewhere, or --help
    kVersion,        ///< --version
    kUnrecognised,   ///< `text` is the argument text to quote in the notice
    kError,          ///< `text` is the message that follows "ERROR: "
  };
  Kind kind = Kind::kAccepted;
  std::string text;

  bool ok() const { return kind == Kind::kAccepted; }
  static ParseResult Accepted() { return {}; }
  static ParseResult Error(std::string message) {
    return {Kind::kError, std::move(message)};
  }
};

/// Capacity of an error message; FailWith and ErrorLine cut to it.
inline constexpr std::size_t kMessageCapacity = 80;

/// The bytes of an error line: "ERROR: ", `message` cut to
/// kMessageCapacity, CR LF.
std::string ErrorLine(std::string_view message);

/// The bytes of the unrecognised-parameter notice for `argumentText`,
/// its empty line included.
std::string UnrecognisedNotice(std::string_view argumentText);

}  // namespace glyfrule

#endif  // GLYFRULE_OPTIONS_PARSE_RESULT_H_
