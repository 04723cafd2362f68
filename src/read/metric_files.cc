// The font-metric files a reading is written as: AFM (widths in 1/1000
// em, with the ink boxes the rows show), and groff's lj4 font and DESC.
#include "read/metric_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "glyfrule/version.h"

namespace glyfrule {
namespace {

/// The sheets' resolution, dots an inch, and the AFM unit: 1/1000 em.
constexpr int kDotsPerInch = 300;
constexpr int kPointsPerInch = 72;
constexpr int kAfmUnitsPerEm = 1000;
/// The lj4 device of FormatGroffDesc: a unit a dot ("res 300"), widths
/// for a size of 25400 scaled points ("unitwidth"), a quarter point each
/// ("sizescale 4"). The system's DESC has res 1200 and unitwidth 6350,
/// the same widths in inches for its fonts.
constexpr int kGroffUnitsPerInch = 300;
constexpr int kGroffUnitWidth = 25400;
constexpr int kGroffSizeScale = 4;
/// The symbol set glyfrule's sheets select, PC-8 (10U = 10 × 32 + 'U' −
/// 64); grolj4 takes a character's symbol set from its code divided by 256.
constexpr int kSheetSymbolSet = 10 * 32 + ('U' - 64);

/// A character's names: PostScript's for AFM, groff's for its device
/// fonts, and the one ASCII name groff also reads it by (empty: none).
struct GlyphNames {
  // The AFM name, also used in both formats' "Not read" comments.
  const char* postscript;
  // Empty for the space alone, which gets no charset line of its own.
  const char* groff;
  const char* groffAlias;
};

/// Codes 32..126 as the sheets' symbol set prints them: code 39 is the
/// straight apostrophe and 96 the grave, 94 and 126 the ASCII circumflex
/// and tilde.
const GlyphNames kNames[95] = {
    {"space", "", ""}, {"exclam", "!", ""}, {"quotedbl", "dq", "\""},
    {"numbersign", "sh", "#"}, {"dollar", "Do", "$"}, {"percent", "%", ""},
    {"ampersand", "&", ""}, {"quotesingle", "aq", "'"}, {"parenleft", "(", ""},
    {"parenright", ")", ""}, {"asterisk", "*", ""}, {"plus", "+", ""},
    {"comma", ",", ""}, {"hyphen", "hy", "-"}, {"period", ".", ""},
    {"slash", "sl", "/"}, {"zero", "0", ""}, {"one", "1", ""},
    {"two", "2", ""}, {"three", "3", ""}, {"four", "4", ""},
    {"five", "5", ""}, {"six", "6", ""}, {"seven", "7", ""},
    {"eight", "8", ""}, {"nine", "9", ""}, {"colon", ":", ""},
    {"semicolon", ";", ""}, {"less", "<", ""}, {"equal", "=", ""},
    {"greater", ">", ""}, {"question", "?", ""}, {"at", "at", "@"},
    {"A", "A", ""}, {"B", "B", ""}, {"C", "C", ""}, {"D", "D", ""}, {"E", "E", ""},
    {"F", "F", ""}, {"G", "G", ""}, {"H", "H", ""}, {"I", "I", ""}, {"J", "J", ""},
    {"K", "K", ""}, {"L", "L", ""}, {"M", "M", ""}, {"N", "N", ""}, {"O", "O", ""},
    {"P", "P", ""}, {"Q", "Q", ""}, {"R", "R", ""}, {"S", "S", ""}, {"T", "T", ""},
    {"U", "U", ""}, {"V", "V", ""}, {"W", "W", ""}, {"X", "X", ""}, {"Y", "Y", ""},
    {"Z", "Z", ""}, {"bracketleft", "lB", "["}, {"backslash", "rs", "\\"},
    {"bracketright", "rB", "]"}, {"asciicircum", "ha", "^"}, {"underscore", "_", ""},
    {"grave", "ga", "`"},
    {"a", "a", ""}, {"b", "b", ""}, {"c", "c", ""}, {"d", "d", ""}, {"e", "e", ""},
    {"f", "f", ""}, {"g", "g", ""}, {"h", "h", ""}, {"i", "i", ""}, {"j", "j", ""},
    {"k", "k", ""}, {"l", "l", ""}, {"m", "m", ""}, {"n", "n", ""}, {"o", "o", ""},
    {"p", "p", ""}, {"q", "q", ""}, {"r", "r", ""}, {"s", "s", ""}, {"t", "t", ""},
    {"u", "u", ""}, {"v", "v", ""}, {"w", "w", ""}, {"x", "x", ""}, {"y", "y", ""},
    {"z", "z", ""}, {"braceleft", "lC", "{"}, {"bar", "ba", "|"},
    {"braceright", "rC", "}"}, {"asciitilde", "ti", "~"},
};

// The table is indexed by code - 32, so its 95 entries must stay in code order: 'A' (65) is entry
// 33. Codes outside 32..126 give null, and both formatters then skip the reading without a comment
// line.
const GlyphNames* NamesOf(int code) {
  return code >= 32 && code <= 126 ? &kNames[code - 32] : nullptr;
}

/// `numerator` / `denominator` rounded half up, both positive.
long long RoundedQuotient(long long numerator, long long denominator) {
  // Adding half the denominator before a truncating division, with both sides doubled so that an
  // odd denominator loses nothing: 5/2 gives 12/4 = 3, 7/3 gives 17/6 = 2.
  return (2 * numerator + denominator) / (2 * denominator);
}

/// A reason on one line: a comment must not end early.
std::string OneLine(std::string text) {
  // Each break becomes one blank, so "\r\n" leaves two.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string Fixed3(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

/// What the job asked the printer for, in words, for the files' heading.
std::string JobWords(const JobSettings& s) {
  std::string words = std::to_string(s.pointSize) + " points";
  if (!s.fontNumber.empty()) words += ", typeface " + s.fontNumber;
  words += ", stroke weight " + std::to_string(s.strokeWeight);
  words += s.italic ? ", italic" : ", upright";
  return words;
}

/// PCL's stroke weights 0..7 (-B) in AFM's words.
const char* WeightName(int strokeWeight) {
  static const char* const kWeights[] = {"Medium", "Semibold", "Demibold", "Bold",
                                         "Extrabold", "Black", "Extrablack", "Ultrablack"};
  return kWeights[std::clamp(strokeWeight, 0, 7)];
}

/// `dots` at `pointSize` points in 1/1000 em, to the nearest unit (half
/// away from zero: a box's sides lie either side of the origin).
int AfmCoordinate(double dots, int pointSize) {
  return static_cast<int>(std::lround(dots * kPointsPerInch * kAfmUnitsPerEm / (kDotsPerInch * pointSize)));
}

struct AfmBox {
  int left = 0, bottom = 0, right = 0, top = 0;
};

AfmBox AfmBoxOf(const InkBox& b, int pointSize) {
  return {AfmCoordinate(b.left, pointSize), AfmCoordinate(b.bottom, pointSize),
          AfmCoordinate(b.right, pointSize), AfmCoordinate(b.top, pointSize)};
}

std::string BoxText(const AfmBox& b) {
  return std::to_string(b.left) + " " + std::to_string(b.bottom) + " " + std::to_string(b.right) + " " +
         std::to_string(b.top);
}

// True when at least one width was read and those read are all equal. Unread characters are passed
// over, so true does not mean the set is complete; with none read the width stays -1 and the
// answer is false.
bool AllReadAlike(const std::vector<CharacterReading>& characters) {
  int width = -1;
  for (const CharacterReading& c : characters) {
    if (!c.widthGiven()) continue;
    if (width >= 0 && c.widthDots != width) return false;
    width = c.widthDots;
  }
  return width >= 0;
}

/// What an AFM file says of its characters: the comments for those not
/// read and for the boxes not measured, the metrics lines, the box of
/// all boxes measured, and the heights from the letters that show them.
struct AfmCharacters {
  std::string notRead, hidden, metrics;
  std::optional<AfmBox> all;
  std::optional<int> capHeight, xHeight, ascender, descender;
  int read = 0;  ///< characters with a width
};

/// The AFM lines of `characters` at `pointSize` points. Cannot fail.
AfmCharacters AfmCharactersOf(const std::vector<CharacterReading>& characters, int pointSize) {
  AfmCharacters out;
  for (const CharacterReading& c : characters) {
    const GlyphNames* names = NamesOf(c.code);
    if (!names) continue;
    if (!c.widthGiven()) {
      out.notRead += "Comment Not read: " + std::to_string(c.code) + " (" + names->postscript +
                     "): " + OneLine(c.reason) + "\n";
      continue;
    }
    ++out.read;
    AfmBox box;
    const AfmBox sides = AfmBoxOf(c.box, pointSize);
    // The heights need only their own side.
    if (c.code == 'H' && c.box.topShown) out.capHeight = sides.top;
    if (c.code == 'x' && c.box.topShown) out.xHeight = sides.top;
    if (c.code == 'd' && c.box.topShown) out.ascender = sides.top;
    if (c.code == 'p' && c.box.bottomShown) out.descender = sides.bottom;
    if (c.box.shown()) {
      box = sides;
      std::optional<AfmBox>& all = out.all;
      if (!all) all = box;
      all->left = std::min(all->left, box.left), all->bottom = std::min(all->bottom, box.bottom);
      all->right = std::max(all->right, box.right), all->top = std::max(all->top, box.top);
    } else if (c.code != ' ') {
      out.hidden += "Comment Box not measured: " + std::to_string(c.code) + " (" + names->postscript +
                    "): " + OneLine(c.box.hidden.empty() ? "not read" : c.box.hidden + " hidden") + "\n";
    }
    out.metrics += "C " + std::to_string(c.code) + " ; WX " + std::to_string(AfmUnits(c.widthDots, pointSize)) +
                   " ; N " + names->postscript + " ; B " + BoxText(box) + " ;\n";
  }
  return out;
}

}  // namespace

// ASCII ranges are spelled out, so the answer does not depend on the locale. Blanks, line breaks
// and slashes are refused, as are an empty name and one longer than kMaxFontNameLength.
bool IsFontName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFontNameLength) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '_' || c == '-'))
      return false;
  return true;
}

// Without a typeface number this is plain "PCL".
std::string DefaultFontName(const JobSettings& settings) { return "PCL" + settings.fontNumber; }

// Dots to thousandths of an em: 25 dots at 10 points are 25 * 72 * 1000 / (300 * 10) = 600. The
// point size must be positive, since it is part of the divisor.
int AfmUnits(int widthDots, int pointSize) {
  return static_cast<int>(
      RoundedQuotient(static_cast<long long>(widthDots) * kPointsPerInch * kAfmUnitsPerEm,
                      static_cast<long long>(kDotsPerInch) * pointSize));
}

int GroffUnits(int widthDots, int pointSize) {
  return static_cast<int>(RoundedQuotient(
      static_cast<long long>(widthDots) * kGroffUnitsPerInch * kGroffUnitWidth,
      static_cast<long long>(kDotsPerInch) * pointSize * kGroffSizeScale));
}

std::string FormatGroffDesc() {
  // Debian's devlj4/DESC line for line but res and unitwidth; its fonts
  // and sizes stay as they are, so the system's lj4 fonts set as before.
  return "# groff's lj4 device at 300 units an inch, written by glyfrule-read " + std::string(kVersion) +
         ":\n"
         "# a PCL 5 printer moves each character by its advance rounded to the unit\n"
         "# of measure, and at 300 units that is the whole dots the sheets measure\n"
         "res " + std::to_string(kGroffUnitsPerInch) + "\n"
         "unitwidth " + std::to_string(kGroffUnitWidth) + "\n"
         "hor 1\n"
         "vert 1\n"
         "sizescale " + std::to_string(kGroffSizeScale) + "\n"
         "sizes 1-3999 0\n"
         "styles R I B BI\n"
         "fonts 6 0 0 0 0 0 S\n"
         "family T\n"
         "tcommand\n"
         "postpro grolj4\n"
         "papersize /etc/papersize a4\n"
         "print lpr\n";
}

std::string FormatAfm(const std::vector<CharacterReading>& characters,
                      const JobSettings& settings, const std::string& fontName) {
  const double unitsPerDot =
      static_cast<double>(kPointsPerInch) * kAfmUnitsPerEm / (kDotsPerInch * settings.pointSize);
  std::string head = "StartFontMetrics 4.1\n";
  head += std::string("Comment Widths read by glyfrule-read ") + kVersion +
          " from measuring sheets printed at 300 dpi: " + JobWords(settings) + "\n";
  head += "Comment Each width is the ruler's whole-dot reading, the dots the printer moves by;\n";
  head += "Comment one dot is " + Fixed3(unitsPerDot) + " units of 1/1000 em at " +
          std::to_string(settings.pointSize) + " points\n";
  head += "Comment Each box is the ink the rows show, to about a dot; a box the rules hide is\n";
  head += "Comment given as 0 0 0 0 and named below\n";
  const AfmCharacters chars = AfmCharactersOf(characters, settings.pointSize);
  head += chars.notRead + chars.hidden;
  std::string fullName = fontName;
  if (settings.strokeWeight != 0) fullName += std::string(" ") + WeightName(settings.strokeWeight);
  if (settings.italic) fullName += " Italic";
  head += "FontName " + fontName + "\n";
  head += "FullName " + fullName + "\n";
  head += "FamilyName " + fontName + "\n";
  head += std::string("Weight ") + WeightName(settings.strokeWeight) + "\n";
  // The job says whether the font is italic, not by how much it leans.
  if (settings.italic) head += "Comment The sheets do not measure the italic angle\n";
  else head += "ItalicAngle 0\n";
  head += "EncodingScheme FontSpecific\n";
  head += std::string("IsFixedPitch ") + (AllReadAlike(characters) ? "true" : "false") + "\n";
  head += "FontBBox " + BoxText(chars.all.value_or(AfmBox{})) + "\n";
  if (chars.capHeight) head += "CapHeight " + std::to_string(*chars.capHeight) + "\n";
  if (chars.xHeight) head += "XHeight " + std::to_string(*chars.xHeight) + "\n";
  if (chars.ascender) head += "Ascender " + std::to_string(*chars.ascender) + "\n";
  if (chars.descender) head += "Descender " + std::to_string(*chars.descender) + "\n";
  return head + "StartCharMetrics " + std::to_string(chars.read) + "\n" + chars.metrics +
         "EndCharMetrics\nEndFontMetrics\n";
}

std::string FormatGroffFont(const std::vector<CharacterReading>& characters,
                            const JobSettings& settings, const std::string& fontName) {
  std::string text = std::string("# Widths read by glyfrule-read ") + kVersion +
                     " from measuring sheets printed at 300 dpi: " + JobWords(settings) + "\n";
  text += "# Each width is the ruler's whole-dot reading at " + std::to_string(settings.pointSize) +
          " points, in units of 1/" + std::to_string(kGroffUnitsPerInch) + " inch at " +
          std::to_string(kGroffUnitWidth) + " quarter points; the sheets measure no heights\n";
  text += "# They hold for jobs at 300 units an inch: use the DESC of res " +
          std::to_string(kGroffUnitsPerInch) + " that glyfrule-read --groff-dir writes beside it\n";
  std::string charset;
  std::string spaceWidth;
  for (const CharacterReading& c : characters) {
    const GlyphNames* names = NamesOf(c.code);
    if (!names) continue;
    if (!c.widthGiven()) {
      text += "# Not read: " + std::to_string(c.code) + " (" + names->postscript +
              "): " + OneLine(c.reason) + "\n";
      continue;
    }
    const std::string units = std::to_string(GroffUnits(c.widthDots, settings.pointSize));
    if (c.code == ' ') {
      spaceWidth = units;
      continue;
    }
    charset += std::string(names->groff) + "\t" + units + "\t0\t" +
               std::to_string(kSheetSymbolSet * 256 + c.code) + "\n";
    if (*names->groffAlias) charset += std::string(names->groffAlias) + "\t\"\n";
  }
  text += "name " + fontName + "\n";
  if (!spaceWidth.empty()) text += "spacewidth " + spaceWidth + "\n";
  // What the sheets' font selection asked for, so grolj4 selects the same
  // font: PC-8 (by the codes below), proportional, weight, posture, typeface.
  text += "pcltypeface " + settings.fontNumber + "\n";
  text += "pclproportional 1\n";
  text += "pclweight " + std::to_string(settings.strokeWeight) + "\n";
  text += std::string("pclstyle ") + (settings.italic ? "1" : "0") + "\n";
  return text + "charset\n" + charset;
}

}  // namespace glyfrule
