/*
 * Feeds short PCL streams to RunPrinter and checks what it asks of a page device, which here is a
 * fake that draws nothing and writes each call down as a line of text. A test compares the whole
 * log in order, so an extra, absent or reordered call fails it as surely as a wrong position.
 * Where the log can't show something, such as skipped sequences, paper mismatches or the measured
 * font, the returned PrinterReport is checked instead. Positions in the log are in dots of 1/300
 * inch from the paper's corner, so they include the logical page's left offset and the top margin.
 */
#include "render/printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace glyfrule {
namespace {

// Every character is 10.4 dots wide (10 whole); fonts are numbered in the
// order asked for.
class FakeDevice : public PageDevice {
 public:
  // The handle is the request's index in requests, so tests can look a font up by the handle the
  // report gives. Nothing is shared between equal requests: asking twice for the same font gives
  // two handles, which is how a log shows that the printer asked again, as with f1 after a reset.
  int SelectFont(FontSlot slot, const FontRequest& r) override {
    requests.push_back(r);
    // Heights are held in quarter points, so 48 is logged as 12pt and 41 would be 10.25pt.
    log.push_back(Format("font %s %gpt t%d w%d s%d id%d", slot == FontSlot::kPrimary ? "P" : "S",
                         r.heightQuarters / 4.0, r.typeface, r.strokeWeight, r.style, r.fontId));
    return static_cast<int>(requests.size()) - 1;
  }
  // The four values must agree with one another: 10.4 exact, 10 whole, and 52 over 5, which is
  // 10.4 again.
  Escapement EscapementOf(int, unsigned char) override { return {10.4, 10, 52, 5}; }
  void DrawChar(int font, unsigned char code, double x, double y) override {
    // The %g format keeps six significant digits and drops trailing zeros, so 85.41666 is logged
    // as 85.4167 and 75.0 as 75. Expected strings must be written the same way.
    log.push_back(Format("char %c f%d @%g,%g", code, font, x, y));
  }
  void FillRect(double x, double y, double w, double h, int fill, double shade) override {
    log.push_back(Format("rect @%g,%g %gx%g fill%d %g", x, y, w, h, fill, shade));
  }
  void EndPage() override { log.push_back("page"); }

  // The arguments go straight to snprintf, so their types must match the format: a double for %g,
  // an int for %d. A line longer than 159 characters is cut, not overrun.
  template <typename... Args>
  static std::string Format(const char* f, Args... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
  }

  std::vector<FontRequest> requests;
  std::vector<std::string> log;
};

// The log is the full list of calls expected, in order. A page count is compared only by tests
// that ask Print for it.
struct Case {
  const char* name;
  std::string stream;
  std::vector<std::string> log;
  int pages;
};

// Each call gets a new device, so font handles start again at f0 and no state passes from one case
// to the next. The page count is stored only when a pointer is given.
std::vector<std::string> Print(const std::string& stream, int* pages = nullptr,
                             PrinterSetup setup = {}) {
  FakeDevice device;
  const PrinterReport report = RunPrinter(stream, setup, device);
  if (pages) *pages = report.pages;
  return device.log;
}

// The line logged when text prints in the primary font with nothing designated: the printer's
// default request.
const std::string kFont = "font P 12pt t4099 w0 s0 id-1";

// Absolute moves add 75 across and the 150-dot top margin down, so 230x112 lands at 305,262. With
// 600 units an inch, 460x224 halves to the same place. A line feed is 50 dots at 6 lines per inch
// and 37.5 at 8, hence 187.5 to 225. Decipoints are 1/720 inch: 720 across is 300 dots, and a
// rectangle 7.3 wide is 3.04 dots, rounded up to 4.
TEST(PrinterTest, CursorAndPages) {
  // Some literals are split, as in "\x0c" "A" and "\x1b" "E", because a hex escape takes in every
  // hex digit after it. Joined, "\x0cA" would be one character out of range instead of a form feed
  // and a letter.
  const Case cases[] = {
      {"first line is 3/4 of a line below the top margin, 75 dots in",
       "A", {kFont, "char A f0 @75,187.5", "page"}, 1},
      {"whole-dot escapement; CR LF goes to x 0 one line down",
       "AB\r\nC", {kFont, "char A f0 @75,187.5", "char B f0 @85,187.5", "char C f0 @75,237.5", "page"}, 1},
      {"LF keeps x", "A\nB", {kFont, "char A f0 @75,187.5", "char B f0 @85,237.5", "page"}, 1},
      {"absolute moves from the PCL origin", "\x1b*p230x112YQ", {kFont, "char Q f0 @305,262", "page"}, 1},
      {"relative moves", "\x1b*p100x50Y\x1b*p+20x-10YQ", {kFont, "char Q f0 @195,190", "page"}, 1},
      {"units of 1/600 inch for moves and rectangles", "\x1b&u600D\x1b*p460x224Y\x1b*c8a10bPQ",
       {"rect @305,262 4x5 fill0 0", kFont, "char Q f0 @305,262", "page"}, 1},
      {"decipoint moves", "\x1b&a720h72VQ", {kFont, "char Q f0 @375,180", "page"}, 1},
      {"moves stop at the logical page", "\x1b*p-50x-999YQ\x1b*p99999x99999Y",
       {kFont, "char Q f0 @75,0", "page"}, 1},
      {"a character at the right edge is dropped", "\x1b*p2400XQ", {kFont}, 0},
      {"BS steps back by the last escapement", "A\bB", {kFont, "char A f0 @75,187.5", "char B f0 @75,187.5", "page"}, 1},
      {"the line at 3000 is the last of the text area", "\x1b*p0x2950Y\nQ",
       {kFont, "char Q f0 @75,3150", "page"}, 1},
      {"perforation skip: LF below the text area starts a page", "\x1b*p0x3000YA\r\nB",
       {kFont, "char A f0 @75,3150", "page", "char B f0 @75,187.5", "page"}, 2},
      {"perforation skip off: LF runs on to the paper's end", "\x1b&l0L\x1b*p0x3000YA\r\nB",
       {kFont, "char A f0 @75,3150", "char B f0 @75,3200", "page"}, 1},
      {"FF ends a page even when blank", "\x0c\x0c" "A",
       {"page", "page", kFont, "char A f0 @75,187.5", "page"}, 3},
      {"a blank page under way at the end is not written", "A\x0c\r\n", {kFont, "char A f0 @75,187.5", "page"}, 1},
      {"ESC E ends a marked page and resets", "\x1b*p9x9YA\x1b" "E\x1b" "EB",
       {kFont, "char A f0 @84,159", "page", kFont, "char B f1 @75,187.5", "page"}, 2},
      {"8 lines per inch; a new top margin leaves the cursor where it is", "\x1b&l8D\x1b&l0EA\nB",
       {kFont, "char A f0 @75,187.5", "char B f0 @85,225", "page"}, 1},
      {"a VMI of 0 stops line feeds", "\x1b&l0C\n\n\nA", {kFont, "char A f0 @75,187.5", "page"}, 1},
      {"rectangle at the cursor, which does not move", "\x1b*p230x0Y\x1b*c4a2900b0PA",
       {"rect @305,150 4x2900 fill0 0", kFont, "char A f0 @305,150", "page"}, 1},
      {"white and shaded fills; decipoint sizes round up", "\x1b*c7.3h1v1P\x1b*c25g2P",
       {"rect @75,187.5 4x1 fill1 0", "rect @75,187.5 4x1 fill2 25", kFont, "page"}, 1},
      {"no rectangle of size 0 or with an unknown fill", "\x1b*c0a10b0P\x1b*c5a5b3P", {kFont}, 0},
  };
  for (const Case& c : cases) {
    int pages = -1;
    EXPECT_EQ(Print(c.stream, &pages), c.log) << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
  }
}

// The log shows both what is asked and when. In the SO/SI case the secondary font becomes f0
// because it prints first, and the primary is asked for only when B needs it. A height of 10.1 is
// 40.4 quarter points, which rounds to 40, or 10pt; the 0 after it leaves that height alone.
TEST(PrinterTest, FontSelection) {
  const Case cases[] = {
      {"characteristics of the primary font", "\x1b(10U\x1b(s1p10v1s3b4148TA",
       {"font P 10pt t4148 w3 s1 id-1", "char A f0 @75,187.5", "page"}, 1},
      {"SO prints in the secondary font, SI in the primary",
       "\x1b)s1p10v0s0b4101T\x0e" "A\x0f" "B",
       {"font S 10pt t4101 w0 s0 id-1", "char A f0 @75,187.5", kFont, "char B f1 @85,187.5", "page"}, 1},
      {"selection by ID keeps the height", "\x1b(s8V\x1b(5XA", {"font P 8pt t4099 w0 s0 id5", "char A f0 @75,187.5", "page"}, 1},
      {"heights round to quarter points; bad heights are ignored", "\x1b(s10.1v0VA",
       {"font P 10pt t4099 w0 s0 id-1", "char A f0 @75,187.5", "page"}, 1},
      {"a font is loaded when it prints, not when it is designated", "\x1b(s20V\x1b(s30VA",
       {"font P 30pt t4099 w0 s0 id-1", "char A f0 @75,187.5", "page"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Print(c.stream), c.log) << c.name;
}

TEST(PrinterTest, OutOfRangeSymbolSetsAreClamped) {
  // A value far beyond any symbol set once overflowed the encoded number.
  FakeDevice device;
  // Both designations go to the primary font, but only the second is in force when A prints, so
  // one request arrives. Its -5 is held at 0, giving 0 * 32 + 21; unclamped it would be -139.
  RunPrinter("\x1b(999999999U\x1b(-5UA", PrinterSetup{}, device);
  ASSERT_EQ(device.requests.size(), 1u);
  EXPECT_EQ(device.requests[0].symbolSet, 0 * 32 + ('U' - 64));
}

// Nothing is rounded here: B stands at 75 + 10.4 and C at 75 + 20.8, where the default mode would
// give 85 and 95.
TEST(PrinterTest, FractionalAdvanceAddsExactWidths) {
  PrinterSetup setup;
  setup.fractionalAdvance = true;
  EXPECT_EQ(Print("ABC", nullptr, setup),
            (std::vector<std::string>{kFont, "char A f0 @75,187.5", "char B f0 @85.4,187.5",
                                      "char C f0 @95.8,187.5", "page"}));
}

// At 600 units an inch, 10.4 dots are 20.8 units, rounded to 21, or 10.5 dots. At 96 they are
// 3.328 units, rounded to 3, or 9.375 dots. The settings 50 and 7201 are ignored and the unit
// before them stays: 50 units would have moved 12 dots, yet the row still steps by 10.
TEST(PrinterTest, AdvancesRoundToTheUnitOfMeasure) {
  // The 10.4-dot character moves by 10.4 rounded half up to a whole unit.
  const struct {
    const char* units;
    std::vector<std::string> log;
  } cases[] = {
      {"", {kFont, "char A f0 @75,187.5", "char B f0 @85,187.5", "char C f0 @95,187.5", "page"}},
      {"\x1b&u600D", {kFont, "char A f0 @75,187.5", "char B f0 @85.5,187.5", "char C f0 @96,187.5", "page"}},
      {"\x1b&u1200D", {kFont, "char A f0 @75,187.5", "char B f0 @85.5,187.5", "char C f0 @96,187.5", "page"}},
      {"\x1b&u7200D", {kFont, "char A f0 @75,187.5", "char B f0 @85.4167,187.5", "char C f0 @95.8333,187.5", "page"}},
      {"\x1b&u96D", {kFont, "char A f0 @75,187.5", "char B f0 @84.375,187.5", "char C f0 @93.75,187.5", "page"}},
      {"\x1b&u50D", {kFont, "char A f0 @75,187.5", "char B f0 @85,187.5", "char C f0 @95,187.5", "page"}},
      {"\x1b&u1200D\x1b&u7201D", {kFont, "char A f0 @75,187.5", "char B f0 @85.5,187.5", "char C f0 @96,187.5", "page"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Print(std::string(c.units) + "ABC"), c.log) << c.units + 1;
  // A reset brings back 300 units.
  EXPECT_EQ(Print("\x1b&u1200D\x1b" "EAB"), (std::vector<std::string>{kFont, "char A f0 @75,187.5", "char B f0 @85,187.5", "page"}));
}

// A4's logical page starts at 71 instead of 75. Its 64 lines of 50 dots end at 3200, and a
// baseline exactly there still prints: B at 150 + 3200. C would stand at 3250, so it goes to a new
// page, keeping its x because a line feed doesn't move across.
TEST(PrinterTest, A4LogicalPageAndTextLength) {
  PrinterSetup setup;
  setup.page = GeometryOf(Paper::kA4);
  int pages = 0;
  // 64 lines: the line at 3150 still fits, the next starts a page.
  EXPECT_EQ(Print("\x1b*p0x3150YA\nB\nC", &pages, setup),
            (std::vector<std::string>{kFont, "char A f0 @71,3300", "char B f0 @81,3350", "page",
                                      "char C f0 @91,187.5", "page"}));
  EXPECT_EQ(pages, 2);
}

// With the top margin at 0, the move to y 9 lands at 9 and not at 159. B still prints in f0 with
// no second font line: a page size, unlike ESC E, keeps the loaded font.
TEST(PrinterTest, PageSizeEndsAMarkedPageAndResetsMarginsAndCursor) {
  int pages = 0;
  // A new top margin, a mark, then two page sizes: one page ends, no blank
  // one follows, and B stands on the first line below the default margin.
  EXPECT_EQ(Print("\x1b&l0E\x1b*p9x9YA\x1b&l2A\x1b&l2AB", &pages),
            (std::vector<std::string>{kFont, "char A f0 @84,9", "page", "char B f0 @75,187.5",
                                      "page"}));
  EXPECT_EQ(pages, 2);
}

// A sheet's page break: the label line at 3000, then CR LF, then the next
// page's first mark at the top.
const std::string kLabelLine = "\x1b*p0x3000YL\r\n";
// The move back up to 0 is what tells a new page from text running on. On Letter the line feed
// after the label has already ended the page; on A4 the cursor is at 3050, still within the 3200
// dots of text, so N falls on the same page.
const std::string kNextPage = "\x1b*p0x0YN";

// The two findings are kept apart: a job that asks for Letter on A4 also prints its second page
// over the first, but only the paper it asked for is reported.
TEST(PrinterTest, JobsAndPaperThatDoNotAgreeAreReported) {
  const struct {
    const char* name;
    Paper paper;
    std::string stream;
    int pages;
    // Empty when the job names no paper or names the one it is rendered on.
    std::optional<Paper> otherPaperAsked;
    // Set only when a mark follows the jump back up, so a one-page job that merely ends with the
    // break leaves it false.
    bool pagesRanTogether;
  } cases[] = {
      {"Letter job on Letter: the perforation skip parts the pages", Paper::kLetter,
       kLabelLine + kNextPage, 2, {}, false},
      {"Letter job on A4: the next page is drawn over this one", Paper::kA4,
       kLabelLine + kNextPage, 1, {}, true},
      {"Letter job of one page on A4: nothing follows the break", Paper::kA4, kLabelLine, 1, {},
       false},
      {"text that runs on down an A4 page is no page over another", Paper::kA4,
       kLabelLine + "N\r\nN", 1, {}, false},
      {"an explicit text length holds on any paper", Paper::kA4,
       "\x1b&l60F" + kLabelLine + kNextPage, 2, {}, false},
      {"A4 job on A4: its form feeds part the pages", Paper::kA4,
       "\x1b&l26A" + kLabelLine + "\f" + kNextPage + "\r\n\f", 2, {}, false},
      {"A4 job on Letter: a blank page after each sheet", Paper::kLetter,
       "\x1b&l26A" + kLabelLine + "\f" + kNextPage, 3, Paper::kA4, false},
      {"Letter asked on A4", Paper::kA4, "\x1b&l2A" + kLabelLine + kNextPage, 1, Paper::kLetter,
       false},
      {"the first other size asked is the one reported", Paper::kLetter,
       "\x1b&l26A\x1b&l2A\x1b&l26A", 0, Paper::kA4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSetup setup;
    setup.page = GeometryOf(c.paper);
    FakeDevice device;
    const PrinterReport r = RunPrinter(c.stream, setup, device);
    EXPECT_EQ(r.pages, c.pages);
    EXPECT_EQ(r.otherPaperAsked, c.otherPaperAsked);
    EXPECT_EQ(r.pagesRanTogether, c.pagesRanTogether);
  }
}

// Heights are in quarter points: 10 points are 40, and the second job's 9 points are 36.
TEST(PrinterTest, MeasuredFontIsThePrimaryOfTheFirstRow) {
  FakeDevice device;
  // The scale prints in the secondary font first; the rows in 10 points;
  // a later 24-point primary does not count.
  const PrinterReport r = RunPrinter(
      "\x1b(s10V\x0e" "5\x0f" "AA\x1b(s24VB", PrinterSetup{}, device);
  // An assertion that stops the test, because the handle is used as an index on the next line.
  ASSERT_GE(r.measuredFont, 0);
  EXPECT_EQ(device.requests[r.measuredFont].heightQuarters, 40);
  EXPECT_EQ(r.measuredRequest.heightQuarters, 40);

  // This job prints nothing in the primary font, yet the report still names a measured font: the
  // primary as designated, asked of the device though no character used it.
  FakeDevice quiet;
  const PrinterReport none = RunPrinter("\x1b(s9V\x0e" "5", PrinterSetup{}, quiet);
  ASSERT_GE(none.measuredFont, 0);
  EXPECT_EQ(quiet.requests[none.measuredFont].heightQuarters, 36);
}

TEST(PrinterTest, SkippedSequencesAreCounted) {
  FakeDevice device;
  const PrinterReport r = RunPrinter(
      "\x1b&l1O\x1b&l1O\x1b&l3A\t\x1b*p1\r\x1b*b2Wxx\x1b(s3Q\x07\x1b%-12345X@PJL JOB\n\x1b*p5",
      PrinterSetup{}, device);
  // Numbers in a sequence are replaced by #, so repeats add up under one key. The whole map is
  // compared, so the ESC%-12345X before the PJL line must not be counted.
  const std::map<std::string, int> want = {
      {"ESC&l#O", 2}, {"ESC&l#A", 1}, {"HT", 1}, {"malformed sequence", 1}, {"ESC*b#W", 1}, {"ESC(s#Q", 1},
      {"byte 0x07", 1}, {"PJL line", 1}, {"truncated sequence", 1}};
  EXPECT_EQ(r.skipped, want);
  // No page also shows that the two data bytes after ESC*b2W were passed over; printed as text,
  // they would have marked one.
  EXPECT_EQ(r.pages, 0);
}

}  // namespace
}  // namespace glyfrule
