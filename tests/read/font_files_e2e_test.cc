// The widths at work. glyfrule prints the sheets, glyfrule-render plays
// the printer, glyfrule-read writes a groff font directory, groff sets a
// justified paragraph in that font, and glyfrule-render prints it: every
// full line must end at the right margin to the dot, as on a printer, and
// with one width a dot off they must not. The AFM file reads in fontTools
// with boxes within a dot of the renderer's glyphs, and groff's afmtodit
// makes of it the widths of the groff font.
#include <filesystem>
#include <fstream>
#include <map>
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

class FontFilesEndToEnd : public testing::Test {
 protected:
  /// glyfrule-read's arguments for the sheets of `font` at `points`,
  /// rendered at `dpi` (the renderer's widths and boxes in
  /// widths-POINTS.csv): -P and the pages.
  std::vector<std::string> Sheets(const std::string& font, int points, int dpi = 300) {
    const std::string tag = std::to_string(points);
    const Outcome job = RunProgram(GLYFRULE_BIN, {"-P=" + tag});
    EXPECT_EQ(job.status, 0);
    const Outcome pages = RunProgram(RENDER_BIN, {"--font=" + font, "--dpi=" + std::to_string(dpi), "-o",
                                                  dir.Path("sheet" + tag), "--widths=" + dir.Path("widths-" + tag + ".csv"), "-"},
                                     StdOut::kCapture, &job.out);
    EXPECT_EQ(pages.status, 0) << pages.err;
    std::vector<std::string> args = {"-P=" + tag, "-F=4101", "--font-name=GR"};
    for (int page = 1; std::filesystem::exists(dir.Path("sheet" + tag + "-" + std::to_string(page) + ".png")); ++page)
      args.push_back(dir.Path("sheet" + tag + "-" + std::to_string(page) + ".png"));
    return args;
  }

  /// The sheets of `font` at `points`, read into a groff font directory
  /// (DIR/devlj4/GR and DESC) under the temporary folder; its path.
  std::string FontDirectory(const std::string& font, int points) {
    const std::string fonts = dir.Path("fonts" + std::to_string(points));
    std::vector<std::string> args = Sheets(font, points);
    args.push_back("--groff-dir=" + fonts);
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

TEST_F(FontFilesEndToEnd, EveryFullLineOfAJustifiedParagraphEndsAtTheMargin) {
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

TEST_F(FontFilesEndToEnd, OneWidthADotOffMovesTheLineEnds) {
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

TEST_F(FontFilesEndToEnd, AFolderOfAnotherDevicesFontsIsLeftAsItIs) {
  const std::string fonts = FontDirectory("Liberation Serif", 10);
  const std::string desc = fonts + "/devlj4/DESC", system = "res 1200\nunitwidth 6350\n";
  std::ofstream(desc, std::ios::binary) << system;
  std::vector<std::string> args = Sheets("Liberation Serif", 10);
  args.push_back("--groff-dir=" + fonts);
  args.push_back("--font-name=GB");
  const Outcome o = RunProgram(READ_BIN, args);
  EXPECT_EQ(o.status, 74);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "glyfrule-read: " + desc +
                       " describes another device; glyfrule-read's fonts need its own DESC at 300 units an "
                       "inch: give another folder\n");
  EXPECT_EQ(ReadFileBytes(desc), system);
  EXPECT_FALSE(std::filesystem::exists(fonts + "/devlj4/GB"));
}

/// A renderer's widths file: code to its glyph box [left, bottom, right,
/// top] in dots, for the glyphs with ink.
std::map<int, std::vector<double>> RendererBoxes(const std::string& csv) {
  std::map<int, std::vector<double>> boxes;
  std::istringstream in(csv);
  std::string row;
  std::getline(in, row);
  while (std::getline(in, row)) {
    if (row.back() == ',') continue;  // no ink: the box's fields are empty
    std::vector<double> box;
    size_t at = row.size();
    for (int k = 0; k < 4; ++k) {
      const size_t comma = row.rfind(',', at - 1);
      box.insert(box.begin(), std::stod(row.substr(comma + 1, at - comma - 1)));
      at = comma;
    }
    boxes[std::stoi(row)] = box;
  }
  return boxes;
}

/// What fontTools' afmLib reads of an AFM file: the font's fields a line
/// each ("FontBBox -10 -216 864 720"), then "C code width l b r t".
std::string ParsedAfm(const std::string& path) {
  const Outcome parsed = RunProgram(
      DEBIAN_PYTHON,
      {"-c",
       "import sys\n"
       "from fontTools import afmLib\n"
       "f = afmLib.AFM(sys.argv[1])\n"
       "for k in ('FullName', 'FamilyName', 'Weight', 'ItalicAngle', 'CapHeight', 'XHeight',\n"
       "          'Ascender', 'Descender'):\n"
       "    print(k, getattr(f, k))\n"
       "print('FontBBox', *f.FontBBox)\n"
       "for name in f.chars():\n"
       "    print('C', f[name][0], f[name][1], *f[name][2])\n",
       path});
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  return parsed.out;
}

TEST_F(FontFilesEndToEnd, AfmBoxesFromA600DpiScanAreTheRenderersGlyphsToADot) {
  for (const auto& [font, points] : {std::pair<std::string, int>{"Liberation Serif", 10}, {"FreeSerif", 24}}) {
    std::vector<std::string> args = Sheets(font, points, 600);
    args.push_back("--format=afm");
    const Outcome afm = RunProgram(READ_BIN, args);
    ASSERT_EQ(afm.status, 0) << afm.err;
    const std::string path = dir.Path("GR.afm");
    std::ofstream(path, std::ios::binary) << afm.out;
    const std::map<int, std::vector<double>> truth =
        RendererBoxes(ReadFileBytes(dir.Path("widths-" + std::to_string(points) + ".csv")));
    std::istringstream lines(ParsedAfm(path));
    const double unitsPerDot = 72000.0 / (300 * points);
    std::map<std::string, std::string> fields;
    std::map<int, std::vector<double>> boxes;
    std::string key;
    while (lines >> key) {
      std::string rest;
      std::getline(lines, rest);
      if (key != "C") {
        fields[key] = rest.substr(1);
        continue;
      }
      std::istringstream c(rest);
      int code = 0, width = 0;
      std::vector<double> box(4);
      c >> code >> width >> box[0] >> box[1] >> box[2] >> box[3];
      // A box the rules hide is 0 0 0 0 and named in a comment.
      if (box == std::vector<double>(4, 0.0)) {
        if (code != ' ') {
          EXPECT_NE(afm.out.find("Comment Box not measured: " + std::to_string(code) + " ("), std::string::npos)
              << code;
        }
        continue;
      }
      for (double& side : box) side /= unitsPerDot;
      boxes[code] = box;
    }
    EXPECT_GE(boxes.size(), 60u) << font << " " << points << ": most rows show their glyph's box";
    for (const auto& [code, box] : boxes)
      for (int side = 0; side < 4; ++side)
        EXPECT_NEAR(box[side], truth.at(code)[side], 1.0) << font << " " << points << " code " << code << " side " << side;
    EXPECT_EQ(fields["FullName"], "GR");
    EXPECT_EQ(fields["Weight"], "Medium");
    EXPECT_EQ(fields["ItalicAngle"], "0");
    // The heights are those of H, x, d and p.
    EXPECT_NEAR(std::stod(fields["CapHeight"]) / unitsPerDot, truth.at('H')[3], 1.0);
    EXPECT_NEAR(std::stod(fields["XHeight"]) / unitsPerDot, truth.at('x')[3], 1.0);
    EXPECT_NEAR(std::stod(fields["Ascender"]) / unitsPerDot, truth.at('d')[3], 1.0);
    EXPECT_NEAR(std::stod(fields["Descender"]) / unitsPerDot, truth.at('p')[1], 1.0);
  }
}

/// A groff font's charset: name to width, aliases ('"') included.
std::map<std::string, int> GroffWidths(const std::string& font) {
  std::map<std::string, int> widths;
  std::istringstream in(font.substr(font.find("\ncharset\n") + 9));
  std::string line, last;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    const std::string name = line.substr(0, tab), metrics = line.substr(tab + 1);
    if (metrics.rfind("\"", 0) == 0) {
      widths[name] = widths[last];
      continue;
    }
    widths[name] = std::stoi(metrics);  // the width, before any height
    last = name;
  }
  return widths;
}

TEST_F(FontFilesEndToEnd, AfmtoditMakesTheGroffFontsWidthsOfTheAfm) {
  const std::string fonts = FontDirectory("Liberation Serif", 10);
  std::vector<std::string> args = Sheets("Liberation Serif", 10);
  args.push_back("--format=afm");
  const Outcome afm = RunProgram(READ_BIN, args);
  ASSERT_EQ(afm.status, 0) << afm.err;
  std::ofstream(dir.Path("GR.afm"), std::ios::binary) << afm.out;
  const std::string devps = "/usr/share/groff/current/font/devps";
  const Outcome made = RunProgram(AFMTODIT_BIN, {"-d", fonts + "/devlj4/DESC", "-e", devps + "/text.enc",
                                                 dir.Path("GR.afm"), devps + "/generate/textmap", dir.Path("GR.dit")});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string theirs = ReadFileBytes(dir.Path("GR.dit")), ours = ReadFileBytes(fonts + "/devlj4/GR");
  const std::map<std::string, int> theirWidths = GroffWidths(theirs), ourWidths = GroffWidths(ours);
  int compared = 0;
  for (const auto& [name, width] : ourWidths) {
    const auto found = theirWidths.find(name);
    if (found == theirWidths.end()) continue;  // a name afmtodit's map gives another glyph
    EXPECT_EQ(found->second, width) << name;
    ++compared;
  }
  EXPECT_GE(compared, 90);
  const auto space = [](const std::string& font) {
    const size_t at = font.find("\nspacewidth ");
    return font.substr(at, font.find('\n', at + 1) - at);
  };
  EXPECT_EQ(space(theirs), space(ours));
}

}  // namespace
}  // namespace glyfrule
