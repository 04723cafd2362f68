// The widths at work: glyfrule prints the sheets, glyfrule-render plays
// the printer, glyfrule-read writes a groff font directory, groff sets a
// justified paragraph in that font, and glyfrule-render prints it. Every
// full line must end at the right margin to the dot, as on a printer;
// with one width a dot off, they must not.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::ReadFileBytes;
using test::RunProgram;
using test::StdOut;
using test::TempDir;

// .po 1i puts the line's start 300 dots from the paper's edge; .ll 6i
// puts its end 1800 dots on.
constexpr double kLineStart = 300, kLineEnd = 300 + 1800;

std::string Paragraph(int points) {
  return ".po 1i\n.ll 6i\n.ad b\n.ft GR\n.ps " + std::to_string(points) +
         "\n.vs " + std::to_string(points + 2) +
         "p\n"
         "Sphinx of black quartz, judge my vow: the widths exist to be used by the tools "
         "that set text for the printer. When the sheets are printed and read back "
         "exactly, a paragraph set with the widths they show has every full line end at "
         "the right margin, because the printer moves each character by the very dots "
         "the ruler counted. A single letter one dot off moves the end of each line that "
         "holds it, by as many dots as it holds that letter; the quick brown fox jumps "
         "over the lazy dog, and five boxing wizards jump quickly.\n.br\n";
}

struct Line {
  double y = 0, start = 0, end = 0;
};

/// The printed lines of a placements file: where each one's first
/// character stands and where its last one's advance ends.
std::vector<Line> Lines(const std::string& csv) {
  std::vector<Line> lines;
  std::istringstream in(csv);
  std::string row;
  std::getline(in, row);  // page,code,char,x_dots,y_dots,advance_dots
  while (std::getline(in, row)) {
    // The char field is quoted where it holds a comma or a quote: the
    // numbers are read from the end.
    std::vector<double> n;
    for (size_t at = row.size(), k = 0; k < 3; ++k) {
      const size_t comma = row.rfind(',', at - 1);
      n.insert(n.begin(), std::stod(row.substr(comma + 1, at - comma - 1)));
      at = comma;
    }
    const double x = n[0], y = n[1], advance = n[2];
    if (lines.empty() || lines.back().y != y) lines.push_back({y, x, x + advance});
    else lines.back().end = x + advance;
  }
  return lines;
}

class GroffEndToEnd : public testing::Test {
 protected:
  /// The sheets of `font` at `points`, read into a groff font directory
  /// (DIR/devlj4/GR and DESC) under the temporary folder; its path.
  std::string FontDirectory(const std::string& font, int points) {
    const std::string tag = std::to_string(points);
    const Outcome job = RunProgram(GLYFRULE_BIN, {"-P=" + tag});
    EXPECT_EQ(job.status, 0);
    const Outcome pages = RunProgram(RENDER_BIN, {"--font=" + font, "-o", dir.Path("sheet" + tag), "-"},
                                     StdOut::kCapture, &job.out);
    EXPECT_EQ(pages.status, 0) << pages.err;
    const std::string fonts = dir.Path("fonts" + tag);
    std::vector<std::string> args = {"-P=" + tag, "-F=4101", "--font-name=GR", "--groff-dir=" + fonts};
    for (int page = 1; std::filesystem::exists(dir.Path("sheet" + tag + "-" + std::to_string(page) + ".png")); ++page)
      args.push_back(dir.Path("sheet" + tag + "-" + std::to_string(page) + ".png"));
    const Outcome read = RunProgram(READ_BIN, args);
    EXPECT_EQ(read.status, 0) << read.err;
    return fonts;
  }

  /// The paragraph at `points` set by groff with the fonts of `fonts` and
  /// printed in `font`: its lines.
  std::vector<Line> SetParagraph(const std::string& fonts, const std::string& font, int points) {
    const std::string roff = Paragraph(points);
    const Outcome pcl = RunProgram(GROFF_BIN, {"-Tlj4", "-P-pletter", "-F", fonts}, StdOut::kCapture, &roff);
    EXPECT_EQ(pcl.status, 0) << pcl.err;
    EXPECT_EQ(pcl.err, "");
    const std::string placed = dir.Path("placed.csv");
    const Outcome print = RunProgram(RENDER_BIN, {"--typeface=4101=" + font, "-o", dir.Path("set"),
                                                  "--placements=" + placed, "-"},
                                     StdOut::kCapture, &pcl.out);
    EXPECT_EQ(print.status, 0) << print.err;
    return Lines(ReadFileBytes(placed));
  }

  TempDir dir{"groff-e2e"};
};

TEST_F(GroffEndToEnd, EveryFullLineOfAJustifiedParagraphEndsAtTheMargin) {
  for (const std::string font : {"Liberation Serif", "DejaVu Sans"})
    for (int points : {10, 12}) {
      const std::vector<Line> lines = SetParagraph(FontDirectory(font, points), font, points);
      ASSERT_GE(lines.size(), 4u) << font << " " << points;
      for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].start, kLineStart) << font << " " << points << " line " << i + 1;
        EXPECT_EQ(lines[i].end, kLineEnd) << font << " " << points << " line " << i + 1;
      }
    }
}

TEST_F(GroffEndToEnd, OneWidthADotOffMovesTheLineEnds) {
  const std::string fonts = FontDirectory("Liberation Serif", 10);
  // "e" a dot wider: 635 units at 10 points.
  std::string font = ReadFileBytes(fonts + "/devlj4/GR");
  const size_t e = font.find("\ne\t");
  ASSERT_NE(e, std::string::npos);
  const size_t width = e + 3, tab = font.find('\t', width);
  font.replace(width, tab - width, std::to_string(std::stoi(font.substr(width, tab - width)) + 635));
  std::ofstream(fonts + "/devlj4/GR", std::ios::binary) << font;
  const std::vector<Line> lines = SetParagraph(fonts, "Liberation Serif", 10);
  ASSERT_GE(lines.size(), 4u);
  int off = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) off += lines[i].end != kLineEnd;
  EXPECT_EQ(off, static_cast<int>(lines.size()) - 1);
}

}  // namespace
}  // namespace glyfrule
