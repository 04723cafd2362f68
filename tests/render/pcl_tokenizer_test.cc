/*
 * Feeds byte streams to NextPclEvent and compares the events that come out. Events sets a
 * tokenizer's input and pulls until it returns false, and Describe turns each event into a short
 * string that the table can spell out. The second test runs pseudo-random bytes through the same
 * loop to check that the tokenizer moves on and ends exactly at the end of the input.
 */
#include "render/pcl_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace glyfrule {
namespace {

// A parameter reads as its characters, the value and the letter, so ESC*p+12.5x becomes "*p
// +12.5X". A value without digits prints as "_", which keeps it apart from a written 0, and a
// payload is added at the end.
std::string Describe(const PclEvent& e) {
  char buf[64];
  switch (e.kind) {
    case PclEventKind::kText:
      return std::string("text ") + static_cast<char>(e.byte);
    case PclEventKind::kControl:
      return "ctl " + std::to_string(e.byte);
    case PclEventKind::kEscape:
      return std::string("esc ") + static_cast<char>(e.byte);
    case PclEventKind::kParameter: {
      std::string s(1, e.parameterChar);
      if (e.groupChar) s += e.groupChar;
      // The plus sign is kept because a signed value is a relative move and an unsigned one an
      // absolute move.
      std::snprintf(buf, sizeof buf, e.hasSign ? " %+g" : " %g", e.value);
      s += (e.hasDigits ? buf : std::string(" _")) + e.letter;
      if (!e.data.empty()) s += " data=" + std::string(e.data);
      return s;
    }
    case PclEventKind::kPjl: return "pjl";
    case PclEventKind::kMalformed: return "malformed";
    case PclEventKind::kTruncated: return "truncated";
  }
  return "?";
}

std::vector<std::string> Events(const std::string& stream) {
  PclTokenizer t;
  t.input = stream;
  PclEvent e;
  std::vector<std::string> out;
  while (NextPclEvent(t, &e)) out.push_back(Describe(e));
  return out;
}

struct Case {
  const char* name;
  std::string stream;
  std::vector<std::string> events;
};

TEST(PclTokenizerTest, Streams) {
  // Literals are split after \x1b where a hex digit follows, since "\x1bE" would be read as one
  // longer hex escape. A payload's length comes from its value: in ESC*b3WABCD the 3 takes ABC,
  // and D is text again. A stream that ends after a lower-case letter has lost nothing, so it
  // yields no truncated event.
  const Case cases[] = {
      {"combined font selection, lower case continues and upper case ends",
       "\x1b(s1p10v0s0B", {"(s 1P", "(s 10V", "(s 0S", "(s 0B"}},
      {"symbol set without group character", "\x1b(10U", {"( 10U"}},
      {"font ID with no digits", "\x1b(X", {"( _X"}},
      {"cursor move then text", "\x1b*p230x0YA", {"*p 230X", "*p 0Y", "text A"}},
      {"signs and decimals", "\x1b*p+12.5x-3Y", {"*p +12.5X", "*p -3Y"}},
      {"decimal without integer part", "\x1b*c.25A", {"*c 0.25A"}},
      {"two-character escapes", "\x1b" "E\x1b" "9", {"esc E", "esc 9"}},
      {"controls", "\x0f\r\n\x0e\x0c", {"ctl 15", "ctl 13", "ctl 10", "ctl 14", "ctl 12"}},
      {"binary payload is not text", "\x1b*b3WABCD", {"*b 3W data=ABC", "text D"}},
      {"payload inside a combined sequence", "\x1b(s2wXY1P", {"(s 2W data=XY", "(s 1P"}},
      {"payload longer than the rest is cut", "\x1b*b9WAB", {"*b 9W data=AB"}},
      {"transparent print data", "\x1b&p2X\x1b" "EZ", {"&p 2X data=\x1b" "E", "text Z"}},
      {"universal exit skips PJL lines", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n@PJL X\nQ",
       {"% -12345X", "pjl", "pjl", "text Q"}},
      {"sequence cut by a control byte", "\x1b*p12\rA", {"malformed", "ctl 13", "text A"}},
      {"sequence cut by another escape", "\x1b*p1x\x1b" "E", {"*p 1X", "malformed", "esc E"}},
      {"ESC before a byte that starts nothing", "\x1b\x01" "A", {"malformed", "ctl 1", "text A"}},
      {"stream ends after ESC", "A\x1b", {"text A", "truncated"}},
      {"stream ends inside the value", "\x1b*p12", {"truncated"}},
      {"stream ends after a continuing letter", "\x1b*p0x", {"*p 0X"}},
      {"huge values saturate", "\x1b*c99999999999999999999A", {"*c 1e+09A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Events(c.stream), c.events) << c.name;
}

TEST(PclTokenizerTest, EveryByteOfAGarbageStreamIsConsumed) {
  std::string garbage;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245 + 12345;
    // The middle bits are used because the low bits of such a generator repeat after short
    // periods.
    garbage += static_cast<char>((state >> 16) & 0xff);
    // Random bytes hold an ESC about once in 256, so sequence starts are planted to reach the
    // parameter code more often.
    if (i % 97 == 0) garbage += "\x1b*";
  }
  PclTokenizer t;
  t.input = garbage;
  PclEvent e;
  size_t events = 0;
  while (NextPclEvent(t, &e)) {
    ASSERT_LE(t.pos, garbage.size());
    // A tokenizer that returned events without moving would loop forever; this bound turns that
    // into a failure.
    ASSERT_LT(++events, 2 * garbage.size()) << "no progress";
  }
  EXPECT_EQ(t.pos, garbage.size());
}

}  // namespace
}  // namespace glyfrule
