// Splits a PCL 5 byte stream into events: text bytes, control codes,
// two-character escapes and the parameters of parameterized sequences.
// Pure: no fonts, no raster, so the printer and a fuzz target can drive it.
#ifndef GLYFRULE_RENDER_PCL_TOKENIZER_H_
#define GLYFRULE_RENDER_PCL_TOKENIZER_H_

#include <cstddef>
#include <string_view>

namespace glyfrule {

enum class PclEventKind {
  kText,       ///< a printable byte (32..255 but ESC): `byte`
  kControl,    ///< a byte below 32 other than ESC: `byte`
  kEscape,     ///< ESC and one byte 48..126 (ESC E, ESC 9...): `byte`
  kParameter,  ///< one parameter of a parameterized sequence
  kPjl,        ///< one "@PJL" line after a universal exit: `raw`
  kMalformed,  ///< a sequence cut by a byte that cannot continue it: `raw`
  kTruncated,  ///< a sequence cut by the end of the stream: `raw`
};

/// One event. For kParameter: ESC `parameterChar` [`groupChar`] value
/// `letter`, with `letter` upper-cased; combined sequences such as
/// ESC ( s 1p 10v 0s 0B give one event per parameter, all with the same
/// `parameterChar` and `groupChar`.
struct PclEvent {
  PclEventKind kind = PclEventKind::kText;
  unsigned char byte = 0;
  char parameterChar = 0;  ///< 33..47: '(' ')' '*' '&' '%'...
  char groupChar = 0;      ///< 96..126 ('s', 'p', 'c'...) or 0 when absent
  char letter = 0;         ///< the parameter letter, upper case
  bool hasDigits = false;  ///< the value field held at least one digit
  bool hasSign = false;    ///< the value began with '+' or '-' (a relative move)
  double value = 0;        ///< signed value; 0 when the field is empty
  std::string_view data;   ///< the binary payload of a ...W (and &p...X) parameter
  std::string_view raw;    ///< the bytes this event came from, for --verbose
};

/// Position of a tokenizer in its input, with the sequence under way.
/// The input must outlive the events, whose views point into it.
struct PclTokenizer {
  std::string_view input;
  std::size_t pos = 0;
  bool inSequence = false;  ///< the last parameter continued (lower-case letter)
  char parameterChar = 0;
  char groupChar = 0;
  bool afterUel = false;    ///< PJL lines may follow a universal exit
};

/// Values above this magnitude saturate; no PCL command takes more.
inline constexpr double kPclValueLimit = 1e9;

/// Reads the next event from `t` into `*event`. Returns false at the end
/// of the input (nothing stored). Never fails: a byte that cannot continue
/// a sequence ends it as kMalformed and is read again as the start of the
/// next event; a stream that ends inside a sequence gives kTruncated;
/// a payload longer than what is left is cut to the rest of the input.
bool NextPclEvent(PclTokenizer& t, PclEvent* event);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PCL_TOKENIZER_H_
