#include "render/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glyfrule {
namespace {

constexpr double kEpsilon = 1e-6;

struct Run {
  const PrinterSetup& setup;
  PageDevice& device;
  PrinterState s;
  PrinterReport report;
  bool measured = false;
};

void Skip(Run& run, std::string name) { ++run.report.skipped[std::move(name)]; }

std::string SequenceName(const PclEvent& e) {
  std::string name = "ESC";
  name += e.parameterChar;
  if (e.groupChar) name += e.groupChar;
  name += '#';
  name += e.letter;
  return name;
}

std::string ControlName(unsigned char c) {
  if (c == 9) return "HT";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
  return buf;
}

void EnsureFont(Run& run, int slot) {
  if (!run.s.fontDirty[slot]) return;
  run.s.font[slot] = run.device.SelectFont(static_cast<FontSlot>(slot), run.s.request[slot]);
  run.s.fontDirty[slot] = false;
}

// Ends the page under way: always for FF and the perforation skip, only a
// marked one for a reset and the end of the stream.
void EndPage(Run& run, bool always) {
  if (!always && !run.s.marked) return;
  if (run.setup.maxPages > 0 && run.report.pages >= run.setup.maxPages) {
    run.report.stoppedAtPageLimit = true;
    return;
  }
  run.device.EndPage();
  ++run.report.pages;
  run.s.marked = false;
}

double FirstLine(const PrinterState& s) { return 0.75 * s.vmi; }

double PageBottom(const Run& run) { return run.setup.page.paperHeight - run.s.topMargin; }

void NewPage(Run& run) {
  EndPage(run, true);
  run.s.y = FirstLine(run.s);
  run.s.letterBreakY = -1;
}

// Where a Letter printer's perforation skip would end the page, in the
// same state: an explicit text length holds on any paper.
double LetterTextBottom(const PrinterState& s) {
  if (s.textLengthSet) return s.textBottom;
  return DefaultTextLines(GeometryOf(Paper::kLetter), s.topMargin, s.vmi) * s.vmi;
}

// Every mark goes through here: it marks the page, and tells a Letter job's
// next page drawn over this one on longer paper.
void Mark(Run& run) {
  run.s.marked = true;
  if (run.s.letterBreakY >= 0 && run.s.y < run.s.letterBreakY - kEpsilon)
    run.report.pagesRanTogether = true;
}

void Reset(Run& run) {
  EndPage(run, false);
  run.s = ResetState(run.setup.page);
}

void LineFeed(Run& run, double step) {
  if (step <= 0) return;  // a VMI of 0 stops line feeds
  run.s.y += step;
  const double bottom = run.s.perforationSkip ? run.s.textBottom : PageBottom(run);
  if (run.s.y > bottom + kEpsilon) return NewPage(run);
  if (run.setup.page.paper != Paper::kLetter && !run.s.pageSizeSet && run.s.perforationSkip &&
      run.s.letterBreakY < 0 && run.s.y > LetterTextBottom(run.s) + kEpsilon)
    run.s.letterBreakY = run.s.y;
}

void MoveX(Run& run, const PclEvent& e, double dots) {
  const double x = e.hasSign ? run.s.x + dots : dots;
  run.s.x = std::clamp(x, 0.0, static_cast<double>(run.setup.page.logicalWidth));
}

void MoveY(Run& run, const PclEvent& e, double dots) {
  const double y = e.hasSign ? run.s.y + dots : dots;
  run.s.y = std::clamp(y, -run.s.topMargin, PageBottom(run));
}

void PrintChar(Run& run, unsigned char code) {
  const int slot = run.s.shiftedOut ? 1 : 0;
  EnsureFont(run, slot);
  const int font = run.s.font[slot];
  if (font < 0) {
    Skip(run, "character without a font");
    return;
  }
  if (slot == 0 && !run.measured) {
    run.measured = true;
    run.report.measuredFont = font;
    run.report.measuredRequest = run.s.request[0];
  }
  // End-of-line wrap is off: a character at the right edge is dropped.
  if (run.s.x >= run.setup.page.logicalWidth) return;
  const Escapement e = run.device.EscapementOf(font, code);
  const double x = run.setup.page.logicalLeft + run.s.x, y = run.s.topMargin + run.s.y;
  run.device.DrawChar(font, code, x, y);
  Mark(run);
  // A PCL 5 printer moves by the advance rounded to the unit of measure in
  // force: under ESC&u1200D a 18.5-dot "e" moves 18.5 dots, at 300 units 19.
  const double step =
      run.setup.fractionalAdvance ? e.exactDots : UnitAdvanceDots(e, run.s.unitsPerInch);
  run.s.x += step;
  run.s.lastEscapement = step;
  if (run.setup.placements) run.setup.placements->push_back({run.report.pages + 1, code, x, y, step});
}

void Control(Run& run, unsigned char c) {
  switch (c) {
    case 13: run.s.x = 0; break;
    case 10: LineFeed(run, run.s.vmi); break;
    case 12:
      NewPage(run);
      break;
    case 14: run.s.shiftedOut = true; break;
    case 15: run.s.shiftedOut = false; break;
    case 8: run.s.x = std::max(0.0, run.s.x - run.s.lastEscapement); break;
    default: Skip(run, ControlName(c));
  }
}

// ESC ( and ESC ): symbol set or font ID, no group character.
void FontDesignation(Run& run, int slot, const PclEvent& e) {
  FontRequest& r = run.s.request[slot];
  if (e.letter == 'X') {
    r.fontId = static_cast<int>(std::max(0.0, e.value));
  } else if (e.letter >= 'A' && e.letter <= 'Z' && e.letter != 'X') {
    // Symbol-set values run 0..2047, so the encoded number fits 16 bits.
    r.symbolSet = static_cast<int>(std::clamp(e.value, 0.0, 2047.0)) * 32 + (e.letter - 64);
    r.fontId = -1;
  } else {
    Skip(run, SequenceName(e));
    return;
  }
  run.s.fontDirty[slot] = true;
}

// ESC ( s and ESC ) s: the font's characteristics.
void FontCharacteristic(Run& run, int slot, const PclEvent& e) {
  FontRequest& r = run.s.request[slot];
  const double v = e.value;
  switch (e.letter) {
    case 'P': r.spacing = v != 0 ? 1 : 0; break;
    case 'H':
      if (v > 0) r.pitch = v;
      break;
    case 'V':
      if (v > 0 && v <= 999.75) r.heightQuarters = QuarterPoints(v);
      break;
    case 'S': r.style = static_cast<int>(std::clamp(v, 0.0, 32767.0)); break;
    case 'B': r.strokeWeight = static_cast<int>(std::clamp(v, -7.0, 7.0)); break;
    case 'T': r.typeface = static_cast<int>(std::clamp(v, 0.0, 65535.0)); break;
    default: Skip(run, SequenceName(e)); return;
  }
  r.fontId = -1;
  run.s.fontDirty[slot] = true;
}

void Rectangle(Run& run, const PclEvent& e) {
  const double v = e.value;
  const bool inRange = v >= 0 && v <= 32767;
  switch (e.letter) {
    case 'A': if (inRange) run.s.rectWidth = v * run.s.unit; break;
    case 'B': if (inRange) run.s.rectHeight = v * run.s.unit; break;
    // Decipoints round up to the next whole dot.
    case 'H': if (inRange) run.s.rectWidth = std::ceil(v * 300 / 720 - kEpsilon); break;
    case 'V': if (inRange) run.s.rectHeight = std::ceil(v * 300 / 720 - kEpsilon); break;
    case 'G': if (inRange) run.s.pattern = v; break;
    case 'P': {
      const int fill = static_cast<int>(v);
      if (fill != 0 && fill != 1 && fill != 2) {
        Skip(run, SequenceName(e) + " fill " + std::to_string(fill));
        break;
      }
      if (run.s.rectWidth > 0 && run.s.rectHeight > 0) {
        run.device.FillRect(run.setup.page.logicalLeft + run.s.x, run.s.topMargin + run.s.y,
                            run.s.rectWidth, run.s.rectHeight, fill,
                            std::clamp(run.s.pattern, 0.0, 100.0));
        Mark(run);
      }
      break;
    }
    default: Skip(run, SequenceName(e));
  }
}

// ESC&l#A. The paper is the one loaded (--paper); a size the stream asks
// for that is not loaded is noted, and the pages go on that paper, as a
// printer without the asked paper prints them. Either way the command does
// what it does on a printer: a marked page ends, and the margins, the text
// length and the cursor return to the page's defaults.
void PageSize(Run& run, const PclEvent& e) {
  Paper asked;
  if (!PaperOfPageSize(e.value, &asked)) return Skip(run, SequenceName(e));
  if (asked != run.setup.page.paper && !run.report.otherPaperAsked)
    run.report.otherPaperAsked = asked;
  EndPage(run, false);
  PrinterState& s = run.s;
  s.topMargin = run.setup.page.defaultTopMargin;
  s.textBottom = DefaultTextLines(run.setup.page, s.topMargin, s.vmi) * s.vmi;
  s.textLengthSet = false;
  s.x = 0;
  s.y = FirstLine(s);
  s.pageSizeSet = true;
  s.letterBreakY = -1;
}

void PageControl(Run& run, const PclEvent& e) {
  const double v = e.value;
  PrinterState& s = run.s;
  switch (e.letter) {
    case 'D': {
      static constexpr int kLpi[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};
      const int lpi = static_cast<int>(v);
      if (v == lpi && std::find(std::begin(kLpi), std::end(kLpi), lpi) != std::end(kLpi))
        s.vmi = 300.0 / lpi;
      else if (v == 0)
        s.vmi = 0;
      else
        Skip(run, SequenceName(e));
      break;
    }
    case 'C':
      if (v >= 0 && v <= 336) s.vmi = v * 300 / 48;
      break;
    case 'E':
      if (s.vmi > 0 && v >= 0 && v * s.vmi <= run.setup.page.paperHeight) {
        // The cursor stays where it is on the paper.
        s.y += s.topMargin - v * s.vmi;
        s.topMargin = v * s.vmi;
        s.textBottom = DefaultTextLines(run.setup.page, s.topMargin, s.vmi) * s.vmi;
        s.textLengthSet = false;
      }
      break;
    case 'F':
      if (v >= 1 && s.vmi > 0 && s.topMargin + v * s.vmi <= run.setup.page.paperHeight) {
        s.textBottom = std::floor(v) * s.vmi;
        s.textLengthSet = true;
      }
      break;
    case 'A': return PageSize(run, e);
    case 'L':
      if (v == 0 || v == 1) s.perforationSkip = v == 1;
      break;
    default: Skip(run, SequenceName(e));
  }
}

void Parameter(Run& run, const PclEvent& e) {
  const char p = e.parameterChar, g = e.groupChar, l = e.letter;
  if ((p == '(' || p == ')') && g == 0) return FontDesignation(run, p == '(' ? 0 : 1, e);
  if ((p == '(' || p == ')') && g == 's') return FontCharacteristic(run, p == '(' ? 0 : 1, e);
  if (p == '*' && g == 'p' && l == 'X') return MoveX(run, e, e.value * run.s.unit);
  if (p == '*' && g == 'p' && l == 'Y') return MoveY(run, e, e.value * run.s.unit);
  if (p == '&' && g == 'u' && l == 'D') {
    // Unit of measure: PCL units per inch for the cursor, rectangles and
    // characters' advances. Its values are whole numbers.
    if (e.value >= 96 && e.value <= 7200) {
      run.s.unitsPerInch = static_cast<int>(std::lround(e.value));
      run.s.unit = 300.0 / run.s.unitsPerInch;
    }
    return;
  }
  if (p == '&' && g == 'a' && l == 'H') return MoveX(run, e, e.value * 300 / 720);
  if (p == '&' && g == 'a' && l == 'V') return MoveY(run, e, e.value * 300 / 720);
  if (p == '*' && g == 'c') return Rectangle(run, e);
  if (p == '&' && g == 'l') return PageControl(run, e);
  if (p == '%' && g == 0 && l == 'X' && e.value == -12345) return Reset(run);
  Skip(run, SequenceName(e));
}

void Event(Run& run, const PclEvent& e) {
  switch (e.kind) {
    case PclEventKind::kText: return PrintChar(run, e.byte);
    case PclEventKind::kControl: return Control(run, e.byte);
    case PclEventKind::kEscape:
      if (e.byte == 'E') return Reset(run);
      if (e.byte == '=') return LineFeed(run, run.s.vmi / 2);
      return Skip(run, std::string("ESC") + static_cast<char>(e.byte));
    case PclEventKind::kParameter: return Parameter(run, e);
    case PclEventKind::kPjl: return Skip(run, "PJL line");
    case PclEventKind::kMalformed: return Skip(run, "malformed sequence");
    case PclEventKind::kTruncated: return Skip(run, "truncated sequence");
  }
}

}  // namespace

PrinterState ResetState(const PageGeometry& page) {
  PrinterState s;
  s.topMargin = page.defaultTopMargin;
  s.textBottom = DefaultTextLines(page, s.topMargin, s.vmi) * s.vmi;
  s.y = FirstLine(s);
  return s;
}

PrinterReport RunPrinter(std::string_view stream, const PrinterSetup& setup, PageDevice& device) {
  Run run{setup, device, ResetState(setup.page), {}};
  PclTokenizer t;
  t.input = stream;
  PclEvent e;
  while (!run.report.stoppedAtPageLimit && NextPclEvent(t, &e)) Event(run, e);
  if (!run.measured) {
    EnsureFont(run, 0);
    run.report.measuredFont = run.s.font[0];
    run.report.measuredRequest = run.s.request[0];
  }
  EndPage(run, false);
  return run.report;
}

}  // namespace glyfrule
