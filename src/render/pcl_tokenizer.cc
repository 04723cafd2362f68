/*
 * Pulls one event per call out of the input, keeping all state in the tokenizer so that a combined
 * sequence can span several calls. After a parameter with a lower-case letter, the next call
 * resumes at the value field with the saved parameter and group characters. Binary payloads are
 * stepped over as a block, so bytes in them that look like escapes are not read as commands.
 * Events hold views into the input, not copies.
 */
#include "render/pcl_tokenizer.h"

namespace glyfrule {
namespace {

constexpr unsigned char kEsc = 27;

// This range serves twice: right after the parameter character it is the group, and after a value
// it is a letter that announces another parameter.
bool IsGroupOrContinuing(unsigned char c) { return c >= 96 && c <= 126; }
bool IsTerminating(unsigned char c) { return c >= 64 && c <= 94; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The payload counts of ...W commands and of transparent print data.
bool CarriesData(char parameterChar, char groupChar, char letter) {
  // Missing a command here would let its payload be read as text and escapes.
  return letter == 'W' || (parameterChar == '&' && groupChar == 'p' && letter == 'X');
}

bool StartsPjlLine(std::string_view rest) { return rest.substr(0, 4) == "@PJL"; }

// Reads one value field and its letter at t.pos. Returns false, with
// t.pos left at the offending byte, when no parameter letter follows.
bool ReadParameter(PclTokenizer& t, PclEvent* event) {
  const std::string_view in = t.input;
  std::size_t p = t.pos;
  if (p < in.size() && (in[p] == '+' || in[p] == '-')) {
    event->hasSign = true;
    ++p;
  }
  // Only `p` has moved so far, so t.pos still points at the sign.
  const bool negative = event->hasSign && in[t.pos] == '-';
  double value = 0;
  for (; p < in.size() && IsDigit(in[p]); ++p) {
    event->hasDigits = true;
    // Digits past the limit are consumed but no longer added. The value can overshoot to just
    // under ten times the limit before the clamp below.
    if (value < kPclValueLimit) value = value * 10 + (in[p] - '0');
  }
  if (p < in.size() && in[p] == '.') {
    ++p;
    double scale = 0.1;
    for (; p < in.size() && IsDigit(in[p]); ++p) {
      event->hasDigits = true;
      // Places beyond about the ninth are consumed without changing the value.
      if (scale > 1e-9) value += scale * (in[p] - '0');
      scale /= 10;
    }
  }
  if (value > kPclValueLimit) value = kPclValueLimit;
  event->value = negative ? -value : value;
  if (p >= in.size()) {
    t.pos = p;
    return false;
  }
  const unsigned char c = in[p];
  if (!IsTerminating(c) && !IsGroupOrContinuing(c)) {
    t.pos = p;
    return false;
  }
  // In ESC ( s 1p 10v 0s 0B, the letters p, v and s keep the sequence open and B closes it.
  t.inSequence = IsGroupOrContinuing(c);
  // Lower and upper case lie 32 apart: 'p' is 112 and becomes 80, 'P'.
  event->letter = static_cast<char>(t.inSequence ? c - 32 : c);
  t.pos = p + 1;
  return true;
}

}  // namespace

bool NextPclEvent(PclTokenizer& t, PclEvent* event) {
  const std::string_view in = t.input;
  *event = PclEvent{};
  if (t.afterUel) {
    if (StartsPjlLine(in.substr(t.pos))) {
      const std::size_t end = in.find('\n', t.pos);
      const std::size_t next = end == std::string_view::npos ? in.size() : end + 1;
      event->kind = PclEventKind::kPjl;
      event->raw = in.substr(t.pos, next - t.pos);
      t.pos = next;
      return true;
    }
    // The first bytes that are not a PJL line end this mode, so "@PJL" later in the page data is
    // plain text.
    t.afterUel = false;
  }
  if (t.pos >= in.size()) return false;

  const std::size_t start = t.pos;
  if (!t.inSequence) {
    const unsigned char c = in[t.pos];
    if (c != kEsc) {
      event->kind = c < 32 ? PclEventKind::kControl : PclEventKind::kText;
      event->byte = c;
      event->raw = in.substr(t.pos++, 1);
      return true;
    }
    if (t.pos + 1 >= in.size()) {
      event->kind = PclEventKind::kTruncated;
      event->raw = in.substr(t.pos);
      t.pos = in.size();
      return true;
    }
    const unsigned char second = in[t.pos + 1];
    if (second >= 48 && second <= 126) {
      event->kind = PclEventKind::kEscape;
      event->byte = second;
      event->raw = in.substr(t.pos, 2);
      t.pos += 2;
      return true;
    }
    if (second < 33 || second > 47) {
      // ESC before a byte that starts nothing: drop the ESC alone.
      event->kind = PclEventKind::kMalformed;
      event->raw = in.substr(t.pos++, 1);
      return true;
    }
    t.parameterChar = static_cast<char>(second);
    t.groupChar = 0;
    t.pos += 2;
    // The group is optional: in ESC %-12345X the byte after '%' is a sign, which is left for
    // ReadParameter.
    if (t.pos < in.size() && IsGroupOrContinuing(in[t.pos])) t.groupChar = in[t.pos++];
  }

  event->parameterChar = t.parameterChar;
  event->groupChar = t.groupChar;
  if (!ReadParameter(t, event)) {
    event->kind = t.pos >= in.size() ? PclEventKind::kTruncated : PclEventKind::kMalformed;
    event->raw = in.substr(start, t.pos - start);
    // Needed for progress: a bad byte right after a continuing letter gives an event with empty
    // `raw`, and the next call must take that byte as a fresh start.
    t.inSequence = false;
    return true;
  }
  event->kind = PclEventKind::kParameter;
  if (CarriesData(t.parameterChar, t.groupChar, event->letter) && event->value > 0) {
    const std::size_t want = static_cast<std::size_t>(event->value);
    // Comparing with what is left, instead of adding to t.pos, avoids overflow and cuts an
    // oversized count to the end of the input.
    const std::size_t n = want < in.size() - t.pos ? want : in.size() - t.pos;
    event->data = in.substr(t.pos, n);
    t.pos += n;
  }
  event->raw = in.substr(start, t.pos - start);
  if (t.parameterChar == '%' && event->letter == 'X' && event->value == -12345) t.afterUel = true;
  return true;
}

}  // namespace glyfrule
