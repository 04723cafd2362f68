// The label line's text parsed: the OCR's characters as blank-parted
// tokens, and the four numbers taken from them only where they read as
// plain digits the OCR was sure of and agree with each other.
#ifndef GLYFRULE_READ_LABEL_PARSE_H_
#define GLYFRULE_READ_LABEL_PARSE_H_

#include <string>
#include <vector>

#include "read/label_line.h"

namespace glyfrule {

/// One character of the normalised OCR text with its confidence and
/// the columns of the word the OCR read it in (empty when unknown).
struct LabelGlyph {
  char c;
  float confidence;
  OcrSpan word;
};
/// A word of the line: its glyphs, blanks dropped.
using LabelToken = std::vector<LabelGlyph>;

/// The text of `t`. Cannot fail.
std::string TextOf(const LabelToken& t);

/// The text split at blanks, with the blanks round a "/" dropped (the
/// OCR sets "1 / 3" apart at times) and any punctuation after the last
/// digit (a speck read as "." or "'").
std::vector<LabelToken> Tokenise(const OcrLine& line);

/// Which tokens of a parsed line carry its numbers: the point size
/// (followed by "Points," and the row length) and the page number.
struct NumberTokens {
  int pointSize = -1;
  int pageNumber = -1;
};

/// ParseLabelLine on the line's tokens; `*at` says where its numbers
/// stood once they are found.
bool ParseTokens(const std::vector<LabelToken>& tokens, PageLabel* out, NumberTokens* at, std::string* error);

/// Whether the second read, "<P> Points, <R>" and "<k>/<n>", gives
/// `first`'s four numbers, each digit read with at least
/// kMinDigitConfidence; `*again` gets the text and what was read. The
/// numbers are the line's four runs of digits, k's followed by "/": a
/// crop read without the rest of the line loses blanks ("Points,19").
bool NumbersAgree(const OcrLine& line, const PageLabel& first, PageLabel* again);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_LABEL_PARSE_H_
