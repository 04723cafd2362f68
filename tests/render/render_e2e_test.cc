// glyfrule-render as a user runs it: exact bytes on standard output and
// standard error, the exit status, and the pages it leaves, read back
// with Leptonica. The sheets come from the glyfrule built beside it.
#include <leptonica/allheaders.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/process.h"
#include "image/pix_owner.h"
#include "glyfrule/version.h"
#include "render/render_options.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::ReadFileBytes;
using test::RunProgram;
using test::StdOut;
using test::TempDir;

const std::string kRender = RENDER_BIN;
const std::string kGlyfrule = GLYFRULE_BIN;
// Fonts named explicitly: tests never depend on fontconfig's default.
const std::string kSerif = "--font=Liberation Serif";
const std::string kSans = "--secondary-font=DejaVu Sans";


std::string Sheet(const std::vector<std::string>& args) {
  const Outcome o = RunProgram(kGlyfrule, args);
  EXPECT_EQ(o.status, 0) << o.err;
  return o.out;
}

class RenderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }

  // The files in the test's folder, sorted.
  std::vector<std::string> Files() const { return temp_.Entries(); }

  // Empties the test's folder, for the next case of a table.
  void ClearFolder() const {
    for (const std::string& f : Files()) std::filesystem::remove_all(Path(f));
  }

  Outcome Render(std::vector<std::string> args, const std::string& input,
                 long fileSizeLimit = 0) {
    return RunProgram(kRender, args, StdOut::kCapture, &input, fileSizeLimit);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  std::string Read(const std::string& name) const { return ReadFileBytes(Path(name)); }

  PixOwner Page(const std::string& name) const {
    PixOwner pix(pixRead(Path(name).c_str()));
    EXPECT_TRUE(pix) << name;
    return pix;
  }

  // The test's own folder, removed with all the test leaves in it.
  TempDir temp_{"render-e2e"};
  const std::string dir = temp_.path();
};

int Grey(PIX* pix, int x, int y) {
  l_uint32 v = 0;
  pixGetPixel(pix, x, y, &v);
  return pixGetDepth(pix) == 1 ? (v ? 0 : 255) : static_cast<int>(v);
}

// The leftmost and rightmost columns with ink (grey below 128) in rows
// y0..y1 from column x0 on, leaving out the columns in `skip`; -1, -1 when
// there is none.
std::pair<int, int> InkSpan(PIX* pix, int x0, int y0, int y1, const std::vector<int>& skip = {}) {
  int left = -1, right = -1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x < static_cast<int>(pixGetWidth(pix)); ++x)
      if (Grey(pix, x, y) < 128 && std::find(skip.begin(), skip.end(), x) == skip.end()) {
        if (left < 0 || x < left) left = x;
        right = std::max(right, x);
      }
  return {left, right};
}

// The pixel columns of the rules of the default 10-point sheet at 300 dpi.
std::vector<int> DefaultRuleColumns() {
  std::vector<int> columns = {75, 76};
  for (int u = 5; u <= 50; ++u)
    for (int i = 0; i < (u % 10 == 0 ? 6 : u % 5 == 0 ? 4 : 1); ++i) columns.push_back(75 + u * 46 + i);
  return columns;
}

// The rules of the default 10-point sheet (46 dots a unit, units 5 to 50)
// as columns at `scale` pixels a dot, checked on row `y`.
void ExpectDefaultRules(PIX* pix, int scale, int y) {
  auto expectRule = [&](int x, int width) {
    for (int i = 0; i < width * scale; ++i)
      EXPECT_EQ(Grey(pix, (75 + x) * scale + i, y), 0) << "rule at " << x;
    EXPECT_EQ(Grey(pix, (75 + x) * scale - 1, y), 255) << "left of rule at " << x;
    EXPECT_EQ(Grey(pix, (75 + x + width) * scale, y), 255) << "right of rule at " << x;
  };
  expectRule(0, 2);
  for (int u = 5; u <= 50; ++u) expectRule(u * 46, u % 10 == 0 ? 6 : u % 5 == 0 ? 4 : 1);
}

TEST_F(RenderTest, DefaultSheetLandsOnThePrintersDots) {
  const std::string times = Sheet({"Times"});
  const Outcome o = Render({kSerif, kSans, "-o", Path("times"), "--widths=" + Path("w.csv")}, times);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"times-1.png", "times-2.png", "w.csv"}));

  PixOwner p1 = Page("times-1.png");
  ASSERT_TRUE(p1);
  EXPECT_EQ(pixGetWidth(p1.get()), 2550);
  EXPECT_EQ(pixGetHeight(p1.get()), 3300);
  EXPECT_EQ(pixGetDepth(p1.get()), 8);
  EXPECT_EQ(pixGetXRes(p1.get()), 300);
  // Below the last row and above the label only the rules are drawn; they
  // run from the top margin (150) for 2900 dots.
  ExpectDefaultRules(p1.get(), 1, 3040);
  EXPECT_EQ(Grey(p1.get(), 75, 3049), 0);
  EXPECT_EQ(Grey(p1.get(), 75, 3050), 255);
  // Nothing left of the logical page.
  EXPECT_EQ(InkSpan(p1.get(), 0, 0, 3299).first, 75);

  // Page 2 begins with "Q" at 150 + 112; the "W" row (code 87, the 7th)
  // ends on the rule of unit 39, at 75 + 46 x 39 whole dots, not at
  // 46 x 39.327.
  PixOwner p2 = Page("times-2.png");
  ASSERT_TRUE(p2);
  ExpectDefaultRules(p2.get(), 1, 3040);
  const auto w = InkSpan(p2.get(), 0, 150 + 448 - 25, 150 + 448, DefaultRuleColumns());
  EXPECT_GE(w.first, 75);
  EXPECT_LE(w.first, 79);
  EXPECT_GE(w.second, 75 + 46 * 39 - 4);
  EXPECT_LT(w.second, 75 + 46 * 39);
  // The label line at 3000 prints on both pages.
  const auto label = InkSpan(p2.get(), 0, 3120, 3155);
  EXPECT_GE(label.first, 74);
  EXPECT_LE(label.first, 78);

  const std::string csv = Read("w.csv");
  // The boxes are the outlines' at 10 points: "W" dips below the baseline.
  EXPECT_EQ(csv.substr(0, csv.find('\n', 120) + 1),
            "code,char,width_dots,advance_dots,ink_left_dots,ink_bottom_dots,ink_right_dots,ink_top_dots\n"
            "32,\" \",10,10.4167,,,,\n33,!,14,13.8753,4.45,-0.59,9.38,27.28\n");
  EXPECT_NE(csv.find("\n65,A,30,30.0903,0.41,0.00,29.78,27.52\n"), std::string::npos);
  EXPECT_NE(csv.find("\n87,W,39,39.3270,0.05,-0.62,39.25,27.28\n"), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 96);
}

TEST_F(RenderTest, RowOfSpacesEndsAtItsWholeWidth) {
  // 46 spaces of 10 whole dots (10.42 exactly) put the "!" at 75 + 460.
  const Outcome o = Render({kSerif, "-o", Path("s")},
                           "\x1b(s1p10v0s0B\x1b*p0x500Y" + std::string(46, ' ') + "!");
  EXPECT_EQ(o.status, 0);
  PixOwner p = Page("s-1.png");
  ASSERT_TRUE(p);
  const auto bang = InkSpan(p.get(), 0, 0, 3299);
  EXPECT_GE(bang.first, 535);
  EXPECT_LT(bang.second, 535 + 14);
}

// Rows of 20 and of 40 copies of every printable character under units
// of 1/300, 1/600 and 1/1200 inch: each copy moves by its exact advance
// rounded to a whole unit (at 300 the whole dots of the widths file), so
// each row ends at the copies' count times that.
TEST_F(RenderTest, RowsOfCopiesEndWhereTheUnitOfMeasurePutsThem) {
  for (int units : {300, 600, 1200}) {
    std::string job = "\x1b" "E\x1b(10U\x1b(s1p10v0s0b4099T\x1b&u" + std::to_string(units) + "D";
    for (int code = 33; code <= 126; ++code)
      for (int copies : {20, 40}) job += "\r\n" + std::string(copies, static_cast<char>(code));
    const std::string tag = "u" + std::to_string(units);
    const Outcome o = Render({kSerif, "-o", Path(tag), "--widths=" + Path(tag + ".csv"),
                              "--placements=" + Path(tag + "-placed.csv")}, job);
    ASSERT_EQ(o.status, 0) << o.err;
    std::map<int, std::pair<int, double>> widths;  // code: whole dots, exact advance
    std::istringstream w(Read(tag + ".csv"));
    std::string line;
    std::getline(w, line);
    while (std::getline(w, line)) {
      // code,char,width_dots,advance_dots,...: the char may be quoted.
      const size_t charEnd = line[line.find(',') + 1] == '"' ? line.find("\",", line.find(',') + 2) + 1
                                                             : line.find(',', line.find(',') + 1);
      const size_t widthEnd = line.find(',', charEnd + 1);
      widths[std::stoi(line)] = {std::stoi(line.substr(charEnd + 1)), std::stod(line.substr(widthEnd + 1))};
    }
    struct Row { int code = 0, count = 0; double start = 0, end = 0; };
    std::vector<Row> rows;
    std::istringstream placed(Read(tag + "-placed.csv"));
    std::getline(placed, line);  // page,code,char,x_dots,y_dots,advance_dots
    double lastY = -1;
    while (std::getline(placed, line)) {
      const int code = std::stoi(line.substr(line.find(',') + 1));
      std::vector<double> n;  // x, y, advance: the last three fields
      for (size_t at = line.size(), k = 0; k < 3; ++k) {
        const size_t comma = line.rfind(',', at - 1);
        n.insert(n.begin(), std::stod(line.substr(comma + 1, at - comma - 1)));
        at = comma;
      }
      if (rows.empty() || n[1] != lastY) rows.push_back({code, 0, n[0], n[0]});
      lastY = n[1];
      Row& row = rows.back();
      ++row.count;
      row.end = n[0] + n[2];
      // The advance is a whole number of units, the nearest to the exact one.
      const double inUnits = n[2] * units / 300;
      EXPECT_NEAR(inUnits, std::round(inUnits), 1e-9) << units << " code " << code;
      EXPECT_LE(std::abs(n[2] - widths[code].second), 150.0 / units + 1e-4) << units << " code " << code;
      if (units == 300) {
        EXPECT_EQ(n[2], widths[code].first) << code;
      }
    }
    ASSERT_EQ(rows.size(), 2u * 94) << units;
    for (const Row& row : rows) {
      const double step = (row.end - row.start) / row.count;
      EXPECT_NEAR(step * units / 300, std::round(step * units / 300), 1e-6) << units << " code " << row.code;
      EXPECT_NEAR(row.end - row.start, row.count * std::round(widths[row.code].second * units / 300) * 300 / units,
                  1e-6) << units << " code " << row.code;
    }
  }
}

TEST_F(RenderTest, FractionalAdvanceMovesByExactWidths) {
  const Outcome o = Render({kSerif, kSans, "--fractional-advance", "-o", Path("f")}, Sheet({"Times"}));
  EXPECT_EQ(o.status, 0);
  PixOwner p2 = Page("f-2.png");
  ASSERT_TRUE(p2);
  const auto w = InkSpan(p2.get(), 0, 150 + 448 - 25, 150 + 448, DefaultRuleColumns());
  // The whole-dot row ends before 1869; this one reaches on past 1878.
  EXPECT_GE(w.second, 75 + 46 * 39.327 - 6);
  EXPECT_LT(w.second, 75 + 46 * 39.327);
}

TEST_F(RenderTest, SixHundredDotsScaleThePositions) {
  const Outcome o = Render({kSerif, kSans, "--dpi=600", "--mono", "-o", Path("hi")}, Sheet({"Times"}));
  EXPECT_EQ(o.status, 0) << o.err;
  PixOwner p1 = Page("hi-1.png");
  ASSERT_TRUE(p1);
  EXPECT_EQ(pixGetWidth(p1.get()), 5100);
  EXPECT_EQ(pixGetHeight(p1.get()), 6600);
  EXPECT_EQ(pixGetDepth(p1.get()), 1);
  EXPECT_EQ(pixGetXRes(p1.get()), 600);
  ExpectDefaultRules(p1.get(), 2, 6080);
}

TEST_F(RenderTest, PageCountsFollowThePerforationSkip) {
  struct Case {
    std::vector<std::string> sheet;
    int pages;
  } cases[] = {{{"/P=72", "X"}, 14}, {{"/P=17", "X"}, 3}, {{"/P=3", "X"}, 1}, {{"/P=10", "/D"}, 1}};
  for (const Case& c : cases) {
    const Outcome o = Render({kSerif, kSans, "--mono", "-v", "-o", Path("p")}, Sheet(c.sheet));
    EXPECT_EQ(o.status, 0);
    const std::string last = std::to_string(c.pages) + (c.pages == 1 ? " page\n" : " pages\n");
    EXPECT_EQ(o.err.substr(o.err.size() - last.size() - 17), "glyfrule-render: " + last)
        << c.sheet[0];
    EXPECT_EQ(Files().size(), static_cast<size_t>(c.pages)) << c.sheet[0];
    ClearFolder();
  }
}

TEST_F(RenderTest, VerboseNamesFontsPagesAndSkippedSequences) {
  const Outcome o = Render({"--font=FreeSans", "-v", "-o", Path("v")}, "A\x1b&l1O\t\x1b&l2O\x1b*p");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "glyfrule-render: font FreeSans Regular 12 pt "
            "(/usr/share/fonts/truetype/freefont/FreeSans.ttf)\n"
            "glyfrule-render: wrote " + Path("v-1.png") + "\n"
            "glyfrule-render: skipped ESC&l#O x2\n"
            "glyfrule-render: skipped HT x1\n"
            "glyfrule-render: skipped truncated sequence x1\n"
            "glyfrule-render: 1 page\n");
}

TEST_F(RenderTest, FontsFollowTheRequests) {
  // /B /I asks for stroke weight 3 and italic; typeface 4101 (the label's)
  // is mapped to FreeSans, in the secondary slot too.
  const Outcome o = Render({kSerif, "--typeface=4101=FreeSans", "--mono", "-v", "-o", Path("b")},
                           Sheet({"/B", "/I", "/D", "X"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err.substr(0, o.err.find("wrote")),
            "glyfrule-render: font FreeSans Regular 10 pt "
            "(/usr/share/fonts/truetype/freefont/FreeSans.ttf)\n"
            "glyfrule-render: font Liberation Serif Bold Italic 10 pt "
            "(/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf)\n"
            "glyfrule-render: ");
}

TEST_F(RenderTest, WidthsOfTheMeasuredFontAsJson) {
  // FreeSerif's "+" is exactly 23.5 dots at 10 points: half up gives 24,
  // and its row of 46 copies is 46 x 24 dots long.
  const Outcome o = Render({"--font=FreeSerif", kSans, "-o", Path("fs"), "--widths=" + Path("w.json")},
                           Sheet({"X"}));
  EXPECT_EQ(o.status, 0) << o.err;
  const auto table = nlohmann::json::parse(Read("w.json"));
  ASSERT_EQ(table.size(), 95u);
  EXPECT_EQ(table[43 - 32]["char"], "+");
  EXPECT_EQ(table[43 - 32]["width_dots"], 24);
  EXPECT_DOUBLE_EQ(table[43 - 32]["advance_dots"].get<double>(), 23.5);
  // Secondary text (the scale) does not count: 12 points primary is not asked.
  const Outcome big = Render({kSerif, kSans, "-o", Path("b"), "--widths=" + Path("b.csv")},
                             Sheet({"/P=12", "X"}));
  EXPECT_EQ(big.status, 0);
  EXPECT_NE(Read("b.csv").find("\n65,A,36,36.1084,"), std::string::npos);
}

TEST_F(RenderTest, A4PageAndOffset) {
  const Outcome o = Render({kSerif, kSans, "--paper=a4", "-o", Path("a4")},
                           "\x1b*p0x0Y\x1b*c2a100b0P\x1b*p2337x0Y\x1b*c10a100b0P");
  EXPECT_EQ(o.status, 0);
  PixOwner p = Page("a4-1.png");
  ASSERT_TRUE(p);
  EXPECT_EQ(pixGetWidth(p.get()), 2480);
  EXPECT_EQ(pixGetHeight(p.get()), 3508);
  // The logical page runs from 71 to 71 + 2338: the second rule keeps 1 column.
  EXPECT_EQ(InkSpan(p.get(), 0, 150, 249), std::make_pair(71, 71 + 2337));
  EXPECT_EQ(Grey(p.get(), 71 + 2336, 200), 255);
}

// An A4 job on A4 paper: separate pages, each the Letter page's content
// where the logical pages overlap (71 and 75 dots from the paper's left
// edge, the same 150 dots down; A4's is 62 dots narrower).
TEST_F(RenderTest, A4JobPrintsTheLetterPagesOnA4) {
  const Outcome a4 = Render({kSerif, kSans, "--paper=a4", "-o", Path("a4")},
                            Sheet({"Times", "--paper=a4"}));
  EXPECT_EQ(a4.status, 0);
  EXPECT_EQ(a4.err, "");
  const Outcome letter = Render({kSerif, kSans, "-o", Path("lt")}, Sheet({"Times"}));
  EXPECT_EQ(letter.status, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a4-1.png", "a4-2.png", "lt-1.png", "lt-2.png"}));
  for (const char* page : {"-1.png", "-2.png"}) {
    SCOPED_TRACE(page);
    PixOwner a = Page(std::string("a4") + page);
    PixOwner l = Page(std::string("lt") + page);
    ASSERT_TRUE(a && l);
    BOX* inA4 = boxCreate(71, 0, 2338, 3300);
    BOX* inLetter = boxCreate(75, 0, 2338, 3300);
    PixOwner a4Part(pixClipRectangle(a.get(), inA4, nullptr));
    PixOwner letterPart(pixClipRectangle(l.get(), inLetter, nullptr));
    boxDestroy(&inA4);
    boxDestroy(&inLetter);
    l_int32 same = 0;
    ASSERT_EQ(pixEqual(a4Part.get(), letterPart.get(), &same), 0);
    EXPECT_TRUE(same);
    // Nothing of the next page below the label line.
    EXPECT_EQ(InkSpan(a.get(), 0, 3300, 3507), std::make_pair(-1, -1));
  }
}

TEST_F(RenderTest, PaperThatDoesNotFitTheJobIsNamedOnce) {
  const std::string ranTogether =
      "glyfrule-render: the pages run into each other on A4: the job ends its pages where "
      "Letter paper ends (render it with --paper=letter, or make it with glyfrule "
      "--paper=a4)\n";
  const std::string a4OnLetter =
      "glyfrule-render: the job asks for A4 paper but is rendered on Letter (--paper=a4 "
      "renders it as asked)\n";
  const struct {
    const char* name;
    std::vector<std::string> sheet;
    std::vector<std::string> render;
    std::string err;
    std::size_t pages;
  } cases[] = {
      {"Letter job on A4", {"Times"}, {"--paper=a4"}, ranTogether, 1},
      {"Letter job of 3 pages on A4", {"/P=17"}, {"--paper=a4"}, ranTogether, 1},
      {"one Letter page on A4", {"Times", "/D"}, {"--paper=a4"}, "", 1},
      // The Letter printer ends each page below the label line, then the
      // form feed ends a blank one.
      {"A4 job on Letter", {"Times", "--paper=a4"}, {}, a4OnLetter, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {kSerif, kSans, "--mono", "-o", Path("p")};
    args.insert(args.end(), c.render.begin(), c.render.end());
    const Outcome o = Render(args, Sheet(c.sheet));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(Files().size(), c.pages);
    TearDown();
    SetUp();
  }
}

TEST_F(RenderTest, StandardInputOnATerminalGetsAHint) {
  const Outcome waiting = test::RunWithTerminalInput(kRender, {kSerif, "-o", Path("t")});
  EXPECT_EQ(waiting.signal, 0) << "it waited for the terminal";
  EXPECT_EQ(waiting.err,
            "glyfrule-render: no job to render: name a FILE, or send one through a pipe, e.g. "
            "glyfrule Times | glyfrule-render -o times (--help tells more)\n");
  EXPECT_EQ(waiting.out, "");
  EXPECT_EQ(waiting.status, 2);
  EXPECT_TRUE(Files().empty());

  // A file named is read, whatever standard input is.
  {
    std::ofstream(Path("j.pcl"), std::ios::binary) << "A";
  }
  const Outcome named = test::RunWithTerminalInput(kRender, {kSerif, "-o", Path("t"), Path("j.pcl")});
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"j.pcl", "t-1.png"}));
}

TEST_F(RenderTest, RulesBeyondTheLogicalPageAreClipped) {
  const Outcome o = Render({kSerif, "-o", Path("c")},
                           "\x1b*p2400x0Y\x1b*c6a2900b0P\x1b*p2396x0Y\x1b*c6a10b0P");
  EXPECT_EQ(o.status, 0);
  PixOwner p = Page("c-1.png");
  ASSERT_TRUE(p);
  EXPECT_EQ(InkSpan(p.get(), 0, 0, 3299), std::make_pair(75 + 2396, 75 + 2399));
}

TEST_F(RenderTest, GarbageTruncatedAndHostileStreams) {
  std::string garbage;
  unsigned state = 4711;
  for (int i = 0; i < 6000; ++i) {
    state = state * 1103515245 + 12345;
    const char c = static_cast<char>((state >> 16) & 0xff);
    garbage += c == '\f' ? 'f' : c;  // a form feed per 256 bytes would only add blank pages
    if (i % 50 == 0) garbage += "\x1b(s";
  }
  const std::string times = Sheet({"Times"});
  std::vector<std::string> streams = {
      garbage,
      "\x1b*c32767a32767b0P\x1b*c-5a0P\x1b*c99999999999999999999999a1b0P",
      "\x1b(s999.75V\x1b*p0x2000YW\x1b(s0.25VW\x1b(s-3V\x1b(s1e5V",
      "\x1b*b999999999W",
      "\x1b%-12345X@PJL ENTER LANGUAGE = PCL\r\n\x1b" "E" + times.substr(0, 2000),
      std::string("\0\0\x1b\0\x1b", 5),
  };
  for (size_t cut = 1; cut < times.size(); cut += 1301) streams.push_back(times.substr(0, cut));
  for (const std::string& s : streams) {
    const Outcome o = Render({kSerif, kSans, "--mono", "-o", Path("g")}, s);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    ClearFolder();
  }
}

TEST_F(RenderTest, AFloodOfPagesStopsAtTheLimit) {
  const std::string flood = "A" + std::string(5, '\f');
  const Outcome o = Render({kSerif, "--mono", "--max-pages=3", "-o", Path("f")}, flood);
  EXPECT_EQ(o.err,
            "glyfrule-render: the stream holds more than 3 pages; stopped there (see --max-pages)\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"f-1.png", "f-2.png", "f-3.png"}));
  ClearFolder();
  // Exactly as many pages as allowed is no fault.
  const Outcome exact = Render({kSerif, "--mono", "--max-pages=3", "-o", Path("f")}, "A\f\fB");
  EXPECT_EQ(exact.err, "");
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(RenderTest, EmptyStreamGivesNoPage) {
  const Outcome o = Render({kSerif, "-o", Path("e")}, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(Files().empty());
}

TEST_F(RenderTest, DefaultPrefixIsTheInputsName) {
  std::ofstream(Path("sheet.pcl"), std::ios::binary) << "A";
  // The pages land in the current folder, named after the input.
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const Outcome o = Render({kSerif, "sheet.pcl"}, "");
  const Outcome in = Render({kSerif}, "B");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-1.png", "sheet-1.png", "sheet.pcl"}));
}

TEST_F(RenderTest, Failures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
    int status;
  } cases[] = {
      {"unknown option", {"--bogus"},
       "glyfrule-render: unknown option '--bogus' (see glyfrule-render --help)\n", 2},
      {"bad resolution", {"--dpi=72"},
       "glyfrule-render: --dpi must be 300, 600 or 1200, not '72' (see glyfrule-render --help)\n", 2},
      {"bad page limit", {"--max-pages=-1"},
       "glyfrule-render: --max-pages must be a number from 0 to 1000000, not '-1' (see "
       "glyfrule-render --help)\n",
       2},
      {"missing value", {"a.pcl", "--widths"},
       "glyfrule-render: option --widths needs a value (see glyfrule-render --help)\n", 2},
      {"two inputs", {"a", "b"},
       "glyfrule-render: more than one input file (see glyfrule-render --help)\n", 2},
      {"missing input", {"/nonexistent/in.pcl"},
       "glyfrule-render: cannot read /nonexistent/in.pcl: No such file or directory\n", 1},
      {"input is a folder", {"/"}, "glyfrule-render: cannot read /: Is a directory\n", 1},
      {"unknown family", {"--font=No Such Family"}, "glyfrule-render: no font matches 'No Such Family'\n", 1},
      {"unknown typeface font", {kSerif, "--typeface=4101=Nope Sans"},
       "glyfrule-render: no font matches 'Nope Sans'\n", 1},
      {"unreadable font file", {"--secondary-font=/nonexistent/f.ttf"},
       "glyfrule-render: cannot read font file /nonexistent/f.ttf\n", 1},
  };
  for (const Case& c : cases) {
    const Outcome o = Render(c.args, "A");
    EXPECT_EQ(o.err, c.err) << c.name;
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.out, "") << c.name;
  }
}

TEST_F(RenderTest, OutputThatCannotBeWrittenLeavesNoFile) {
  const Outcome missing = Render({kSerif, "-o", Path("no/such/p")}, "A");
  EXPECT_EQ(missing.err, "glyfrule-render: cannot write " + Path("no/such/p-1.png") +
                             ": No such file or directory\n");
  EXPECT_EQ(missing.status, 1);

  // A disk that fills while the page is written: no half page, no temporary.
  const Outcome full = Render({kSerif, "-o", Path("p")}, "A", 4096);
  EXPECT_EQ(full.err, "glyfrule-render: cannot write " + Path("p-1.png") + ": File too large\n");
  EXPECT_EQ(full.status, 1);
  const Outcome widths = Render({kSerif, "-o", Path("p"), "--widths=" + Path("no/w.csv")}, "A");
  EXPECT_EQ(widths.err, "glyfrule-render: cannot write " + Path("no/w.csv") +
                            ": No such file or directory\n");
  EXPECT_EQ(widths.status, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"p-1.png"}));
}

TEST_F(RenderTest, Help) {
  const Outcome o = Render({"--help"}, "");
  EXPECT_EQ(o.out, RenderUsage());
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
}

TEST_F(RenderTest, VersionIsTheSuitesOne) {
  const Outcome o = Render({"--version"}, "");
  EXPECT_EQ(o.out, std::string("glyfrule-render ") + kVersion + "\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
}

TEST_F(RenderTest, ProgressShowsOnATerminalOnlyAndIsErased) {
  const std::string sheet = Sheet({"Times"});
  const std::vector<std::string> args = {kSerif, kSans, "--mono", "-o", Path("p"), "-"};
  const Outcome shown = test::RunWithTerminalStdErr(kRender, args, &sheet);
  EXPECT_EQ(shown.status, 0);
  // One line redrawn in place (the second page may come too soon to be
  // drawn), then blanked: nothing stays on the terminal.
  EXPECT_EQ(shown.err.rfind("\rpage 1, ", 0), 0u) << shown.err;
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
  const size_t erase = shown.err.rfind("\r", shown.err.size() - 2);
  ASSERT_NE(erase, std::string::npos);
  EXPECT_EQ(shown.err.substr(erase), "\r" + std::string(shown.err.size() - erase - 2, ' ') + "\r");

  std::vector<std::string> quiet = args;
  quiet.push_back("--quiet");
  EXPECT_EQ(test::RunWithTerminalStdErr(kRender, quiet, &sheet).err, "");
  // -v lists the pages itself.
  std::vector<std::string> verbose = args;
  verbose.push_back("-v");
  const Outcome listed = test::RunWithTerminalStdErr(kRender, verbose, &sheet);
  EXPECT_EQ(listed.err.find('\r'), std::string::npos) << listed.err;
}

TEST_F(RenderTest, OptionsMayFollowTheFile) {
  std::ofstream(Path("in.pcl"), std::ios::binary) << "A";
  const Outcome o = Render({Path("in.pcl"), "-o", Path("x"), kSerif, "--quiet"}, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.pcl", "x-1.png"}));
}

}  // namespace
}  // namespace glyfrule
