// The label line under every page's grid, read by OCR: which page of
// which job a scan shows.
//
// Every page ends with "<label> <P> Points, <R> chars/line.  Character
// widths in dots (300/inch). <k>/<n>" at y = kLabelLineY in the printer's
// secondary font (LabelLineText). The fixed words anchor the parse; the
// four numbers are taken only when they read as plain digits, agree with
// each other (n is the page count a P-point job prints, k is 1..n), the
// OCR was sure of every digit, and a second read of the line, resampled
// at another resolution, gives the same four. Anything less is "not
// read", with the reason: a misread digit must never order or name a
// page. (Tesseract is as sure of a misread digit as of a right one: on
// blurred 200-dpi scans it read a row length of 8 as 6 with no doubt,
// and only the second read, which saw the 8, refused it.) The second
// read sees only the words that carry the numbers, "<P> Points, <R>" and
// "<k>/<n>", cut from the line at the blanks between the first read's
// words: the OCR's time goes with the length of the line it reads, and
// the label's other words are not checked. Where the blanks do not part
// the words plainly (a "1" stands as far from its neighbour as a blank),
// or the words alone read otherwise (the OCR reads a lone word with less
// help from the line), the second read is of the whole line again.
//
// The line is found on the scan by itself, from a rough frame: its start
// is the lowest run of text rows at the left end, and it is followed
// along x, so a frame some 50 dots off in y, or one that does not turn
// its x axis with a turned page, still finds it. The first read costs
// some 30 to 50 ms of one core, at 300 or 600 dpi, a second read of the
// numbers' words a fifth of that (bench/read_speed); about one page in
// eight needs the whole line read again.
//
// Known limits: a label of some 45 characters or more pushes the page
// number past the printer's right edge, which cuts it off, so such pages
// cannot be named by their label; the label text itself is as read (its
// blanks and stops are not sure), only the four numbers are checked.
//
// Threads: ReadPageLabel may be called from any number of threads at
// once. Each thread starts its own Tesseract engine on its first call
// (about 60 ms and some 15 MB) and keeps it for the thread's life, so a
// pool of reader threads pays that once per thread, not per page. That
// first call also makes OpenMP's parallel regions serial in the calling
// thread (Tesseract would spin a team of threads per line, slower and at
// three times the CPU); the reader uses OpenMP nowhere else.
#ifndef GLYFRULE_READ_LABEL_LINE_H_
#define GLYFRULE_READ_LABEL_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"

namespace glyfrule {

/// Where Debian's tesseract-ocr-eng puts the language data.
inline constexpr const char* kTessdataDir = "/usr/share/tesseract-ocr/5/tessdata";
inline constexpr const char* kTessLanguage = "eng";

/// What a page's label line says.
struct PageLabel {
  bool found = false;     ///< the numbers below were read with certainty
  int page = 0;           ///< k, from 1
  int pageCount = 0;      ///< n, pages of the complete job
  int pointSize = 0;      ///< P
  int rowLength = 0;      ///< R: copies per row, dots per ruler unit
  std::string label;      ///< the text before the point size, as read (style suffixes included)
  std::string text;       ///< the whole line as the OCR read it
  double confidence = 0;  ///< 0..1: the OCR's confidence in its least sure digit
};

/// Where a word lies along an OCR'd line: pixel columns [from, to) of
/// the image the OCR read.
struct OcrSpan {
  int from = 0, to = 0;
};

/// One line of OCR output: its text and, per byte of it, the OCR's
/// confidence (0..1) in the character that byte belongs to and the
/// columns of the word it belongs to. An empty `confidence` stands for
/// certainty everywhere (typed text, tests); a byte past the end of a
/// shorter one counts as unsure. `words` may be empty (typed text), or
/// hold an empty span for a byte the OCR placed nowhere (a blank).
struct OcrLine {
  std::string text;
  std::vector<float> confidence;
  std::vector<OcrSpan> words;
};

/// Least confidence (0..1) the OCR may have in a digit of the four
/// numbers; below it the label is not read. Tesseract gives clean print
/// 0.9 and more; a digit it hesitates over (3 or 8, 1 or 7) falls well
/// below.
inline constexpr double kMinDigitConfidence = 0.60;

/// Parses `line` into `*out` (text, label, numbers) and checks that the
/// numbers agree. The fixed words may be misread by a letter or two; the
/// numbers may not. Returns true with out->found set when they do; false
/// with `*error` one line saying why not (no page number at the end, a
/// fixed word missing, a number with a letter in it, page 4 of 3, a page
/// count the point size does not print, a digit the OCR was unsure of).
/// out->text is set either way.
bool ParseLabelLine(const OcrLine& line, PageLabel* out, std::string* error);

/// Reads the label line of `img`: crops the band under the grid along
/// the sheet's axes through `frame` (sheet dots -> pixels; a rough frame,
/// good to a few dots down the page, does), resamples it upright and
/// reads it with Tesseract, then parses it as ParseLabelLine does.
/// Returns false with `*error` one line when the OCR cannot start (its
/// language data missing: "cannot read the label line: no OCR language
/// data ..."), the band holds no text, or the text does not parse with
/// certainty (a line cut short by the printer's right edge, as a label
/// of some 45 characters or more makes it, says so); out->text holds
/// what was read, if anything.
/// Prints nothing. Safe from several threads at once (see above).
bool ReadPageLabel(const InkImage& img, const DotFrame& frame, PageLabel* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_LABEL_LINE_H_
