#include "options/parse_command_line.h"

#include <strings.h>

#include <cstdint>
#include <string>

#include "options/number_text.h"

namespace glyfrule {

namespace {

constexpr int32_t kMaxStrokeWeight = 7;
constexpr int32_t kMax16 = 65535;

char OptionLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

/// Extracts and converts the number of an option argument; on success
/// `*numberText` and `*value` hold it.
ParseResult ReadNumber(std::string_view argText, std::string* numberText,
                       int32_t* value) {
  if (ParseResult r = ExtractNumberText(argText, numberText); !r.ok()) return r;
  return ParseNumber(*numberText, value);
}

/// Reads the number of /C, /N or /P, which must fit an unsigned 16-bit field.
ParseResult ReadField16(std::string_view argText, uint16_t* field) {
  std::string numberText;
  int32_t value = 0;
  if (ParseResult r = ReadNumber(argText, &numberText, &value); !r.ok()) return r;
  if (value > kMax16)
    return ParseResult::Error(numberText + " is out of range.  Must be 0..65535.");
  *field = static_cast<uint16_t>(value);
  return ParseResult::Accepted();
}

ParseResult ReadStrokeWeight(std::string_view argText, JobSettings* settings) {
  if (argText.size() == 2) {  // a plain /B asks for standard bold
    settings->strokeWeight = 3;
    return ParseResult::Accepted();
  }
  std::string numberText;
  int32_t value = 0;
  if (ParseResult r = ReadNumber(argText, &numberText, &value); !r.ok()) return r;
  if (value > kMaxStrokeWeight)
    return ParseResult::Error(numberText + " is out of range.  Must be -7..7.");
  settings->strokeWeight = static_cast<uint8_t>(value);
  return ParseResult::Accepted();
}

ParseResult ReadFontNumber(std::string_view argText, JobSettings* settings) {
  std::string numberText;
  int32_t value = 0;
  // The value only proves the text is a number; the text is what is sent.
  if (ParseResult r = ReadNumber(argText, &numberText, &value); !r.ok()) return r;
  settings->fontNumber = numberText.substr(0, kFontNumberCapacity);
  return ParseResult::Accepted();
}

ParseResult ReadOption(std::string_view argText, JobSettings* settings) {
  if (argText.size() < 2)  // "-" or "/" alone names no letter
    return {ParseResult::Kind::kUnrecognised, std::string(argText)};
  switch (OptionLetter(argText[1])) {
    case 'B': return ReadStrokeWeight(argText, settings);
    case 'C':
    case 'N': return ReadField16(argText, &settings->rowLength);
    case 'P': return ReadField16(argText, &settings->pointSize);
    case 'F': return ReadFontNumber(argText, settings);
    case 'D': settings->firstPageOnly = true; return ParseResult::Accepted();
    case 'I': settings->italic = true; return ParseResult::Accepted();
    case 'S': settings->softFont = true; return ParseResult::Accepted();
    default: return {ParseResult::Kind::kUnrecognised, std::string(argText)};
  }
}

// The words after "--"; no option of the sheet's own begins so, since its
// letter would be "-".
constexpr std::string_view kHelpWord = "--help";
constexpr std::string_view kVersionWord = "--version";
constexpr std::string_view kPaperWord = "--paper=";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/// --help, --version and --paper=letter|a4 (the paper in either case, as
/// glyfrule-render takes it). Any other word is unrecognised, as "--"
/// always was.
ParseResult ReadLongOption(std::string_view argText, JobSettings* settings) {
  if (argText == kHelpWord) return {ParseResult::Kind::kBannerAndHelp, {}};
  if (argText == kVersionWord) return {ParseResult::Kind::kVersion, {}};
  if (argText.starts_with(kPaperWord)) {
    const std::string_view paper = argText.substr(kPaperWord.size());
    if (SameIgnoringCase(paper, "a4") || SameIgnoringCase(paper, "letter")) {
      settings->a4Paper = SameIgnoringCase(paper, "a4");
      return ParseResult::Accepted();
    }
  }
  return {ParseResult::Kind::kUnrecognised, std::string(argText)};
}

}  // namespace

ParseResult ParseArgument(std::string_view arg, JobSettings* settings) {
  const std::string_view argText = arg.substr(0, kArgumentCapacity);
  if (argText.find('?') != argText.npos) return {ParseResult::Kind::kBannerAndHelp, {}};
  if (argText.starts_with("--")) return ReadLongOption(argText, settings);
  if (!argText.empty() && (argText[0] == '-' || argText[0] == '/'))
    return ReadOption(argText, settings);
  settings->labelText.assign(argText);  // the last label wins
  return ParseResult::Accepted();
}

ParseResult CheckSettings(const JobSettings& settings) {
  if (settings.pointSize < kMinPointSize || settings.pointSize > kMaxPointSize)
    return ParseResult::Error("Point size " + std::to_string(settings.pointSize) +
                              " is out of range.  Must be 1..218.");
  return ParseResult::Accepted();
}

ParseResult ParseCommandLine(const std::vector<std::string_view>& args,
                             JobSettings* settings) {
  *settings = JobSettings();
  if (args.empty()) return {ParseResult::Kind::kBannerAndHelp, {}};
  for (std::string_view arg : args)
    if (ParseResult r = ParseArgument(arg, settings); !r.ok()) return r;
  return CheckSettings(*settings);
}

}  // namespace glyfrule
