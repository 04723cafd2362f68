// The label line: found under the grid and followed along it, read by
// the OCR twice at two resolutions, and parsed (label_parse) into the
// four numbers that name the page, which stand only when both reads agree.
#include "read/label_line.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "read/label_parse.h"
#include "read/sheet_model.h"

namespace glyfrule {

namespace {

// --- The band: where the label line lies, in sheet dots ---

/// The secondary font is 10 points (42 dots): capitals and parentheses
/// reach about 31 dots above the baseline and 9 below it. The window
/// cropped from, once the line is found and levelled, is wider than that
/// by what the line's fitted centre may be off.
constexpr int kSearchAbove = 70;  ///< dots above the baseline
constexpr int kSearchBelow = 45;  ///< dots below the baseline
/// The line found is handed to the OCR with this much paper round it,
/// which Tesseract wants to see the letters' edges.
constexpr int kPaperMargin = 8;   ///< dots
/// The line begins at x = 0; a rough frame may have taken a rule a few
/// units in for the left edge, so the band starts well left of it.
constexpr int kLeftReach = 150;   ///< dots
/// The printer clips at the logical page's width; a rough frame's x
/// scale (taken equal to its y scale) may be off by a percent.
constexpr int kRightEnd = 2460;   ///< dots
/// Ink this close to the logical page's right edge means the line ran
/// into it (the frame's x scale may be a percent off).
constexpr int kEdgeNear = 40;     ///< dots
/// The line is read twice, resampled at two resolutions, and its numbers
/// stand only when both reads agree (the second read sees only the words
/// that hold them). Tesseract is as sure of a misread
/// digit as of a right one (0.88 for a 9 it read for a 1), so its
/// confidence cannot catch one; two samplings seldom err alike. The first
/// is at the printer's own resolution, where the 10-point letters are 20
/// to 30 px tall and Tesseract reads best.
constexpr double kDotsPerInch = 300;  ///< the printer's
constexpr double kReadPixelsPerDot = 1.0;
constexpr double kCheckPixelsPerDot = 0.8;
/// The blanks that part the label's words are at least this many times
/// as wide as any gap between two letters of a word: a blank is about a
/// quarter of an em (10 dots or more), a stop or comma before it takes
/// a few of them, and letters stand a few dots apart, 7 at most in the
/// lines seen.
constexpr double kWordBlankRatio = 1.5;
/// The second read's two crops are set this far apart, more than a
/// blank of the label's font, so that the OCR sees two words.
constexpr int kWordBreak = 40;  ///< dots
/// Looking for the line samples one column in this many.
constexpr int kCoarseStep = 2;    ///< dots
/// A pixel row or column holds text when its summed ink (in solid-pixel
/// units) passes this: a hairline of toner, not the paper's noise.
constexpr double kLineInk = 1.5;    ///< solid pixels per row
constexpr double kColumnInk = 0.6;  ///< solid pixels per column
/// The line is followed along x in chunks, since a frame may be right
/// at the grid's origin and still tilt against the page: one that holds
/// only the rules' shear puts the end of a label on a page turned 3
/// degrees some 70 dots off. Each chunk looks this far above and below
/// where the chunks before it put the line, and counts when it holds a
/// couple of letters' ink (a speck does not).
constexpr int kChunk = 100;          ///< dots along the line
constexpr int kTrack = 30;           ///< dots above and below
constexpr double kChunkInk = 25;     ///< solid pixels
/// The line's start is looked for from x = -kLeftReach to kFirstLook,
/// this far above and below where the frame puts it (a sighting's rough
/// frame has been seen 50 dots off), and must hold this much ink.
constexpr int kFirstLook = 350;        ///< dots
constexpr int kFirstReach = 100;       ///< dots above and below
constexpr double kFirstLineInk = 150;  ///< solid pixels
/// The label's rows from the parentheses' tops to their feet, with room
/// for a turned page's tilt over the first look.
constexpr int kMaxLineHeight = 80;     ///< dots
/// Where the ink of a line of the secondary font centres, above its
/// baseline: lower-case bodies, capitals and the parentheses together.
constexpr int kInkCentre = 12;       ///< dots
/// Rows of text closer than this belong to one line (the gap between a
/// letter's body and a separated accent or dot).
constexpr int kLineGap = 6;       ///< dots

// --- The OCR engine, one per thread ---

/// A Tesseract engine set up for one line of the label's print.
class LabelOcr {
 public:
  /// Starts the engine on the first call; the outcome stands for the
  /// thread's life. False with `*error` when it cannot start.
  bool Ready(std::string* error) {
    if (!tried_) {
      tried_ = true;
      ok_ = Start(&startError_);
    }
    if (!ok_) *error = startError_;
    return ok_;
  }

  /// Reads the 8-bit grey image `pix`, `pixelsPerDot` pixels per sheet
  /// dot, as one line of text.
  OcrLine Read(PIX* pix, double pixelsPerDot) {
    OcrLine line;
    api_.SetImage(pix);
    api_.SetSourceResolution(static_cast<int>(std::lround(kDotsPerInch * pixelsPerDot)));
    std::unique_ptr<tesseract::ResultIterator> it(api_.Recognize(nullptr) == 0 ? api_.GetIterator()
                                                                                : nullptr);
    if (!it) {
      api_.Clear();
      return line;
    }
    const auto level = tesseract::RIL_SYMBOL;
    do {
      std::unique_ptr<char[]> symbol(it->GetUTF8Text(level));
      if (!symbol) continue;
      if (it->IsAtBeginningOf(tesseract::RIL_WORD) && !line.text.empty()) {
        line.text += ' ';
        line.confidence.push_back(1.f);
        line.words.push_back({});
      }
      const float conf = it->Confidence(level) / 100.f;
      int left = 0, top = 0, right = 0, bottom = 0;
      const OcrSpan word = it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)
                               ? OcrSpan{left, right}
                               : OcrSpan{};
      for (const char* p = symbol.get(); *p; ++p) {
        line.text += *p;
        line.confidence.push_back(conf);
        line.words.push_back(word);
      }
    } while (it->Next(level));
    api_.Clear();
    return line;
  }

 private:
  bool Start(std::string* error) {
    const std::string data = std::string(kTessdataDir) + "/" + kTessLanguage + ".traineddata";
    if (access(data.c_str(), R_OK) != 0) {
      *error = "cannot read the label line: no OCR language data " + data +
               " (Debian's tesseract-ocr-eng installs it)";
      return false;
    }
    // Tesseract talks on standard error unless its debug file says
    // otherwise. It is set before the start too, which talks when the
    // language data is bad.
    api_.SetVariable("debug_file", "/dev/null");
    // No word lists: the label names a font, not English, and the lists
    // take time to load.
    const std::vector<std::string> names = {"debug_file", "load_system_dawg", "load_freq_dawg"};
    const std::vector<std::string> values = {"/dev/null", "0", "0"};
    if (api_.Init(kTessdataDir, kTessLanguage, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                  false) != 0) {
      *error = "cannot read the label line: the OCR does not start with " + data;
      return false;
    }
    // Tesseract's network splits each line over a team of OpenMP
    // threads; for one short line the team costs three times the CPU and
    // is slower than one thread, and a pool of page threads would each
    // bring a team. OpenMP's nesting limit holds per thread, so each
    // thread that reads labels makes its own parallel regions serial;
    // nothing else in the reader uses OpenMP.
    omp_set_max_active_levels(0);
    // The band is cropped to the one line already: Tesseract need not
    // look for lines in it (a fifth of a read's time).
    api_.SetPageSegMode(tesseract::PSM_RAW_LINE);
    // The print is black on white; trying it inverted costs time.
    api_.SetVariable("tessedit_do_invert", "0");
    return true;
  }

  tesseract::TessBaseAPI api_;
  bool tried_ = false;
  bool ok_ = false;
  std::string startError_;
};

struct Span {
  int from = 0, to = 0;  ///< [from, to)
};

/// The band [x0, x0 + width) x [y0, y0 + height), sheet dots, as an
/// upright 8-bit grey image at `pixelsPerDot`: paper white, solid ink
/// black, from the page's own ink levels. Each output pixel is the mean
/// of enough samples to cover its area on the scan, so a 600-dpi scan's
/// thin strokes are not lost between samples.
PixOwner SampleUpright(const InkImage& img, const DotFrame& f, double x0, double y0, double width,
                      double height, double pixelsPerDot) {
  const int w = static_cast<int>(std::lround(width * pixelsPerDot));
  const int h = static_cast<int>(std::lround(height * pixelsPerDot));
  const double scale = std::max(std::hypot(f.xx, f.xy), std::hypot(f.yx, f.yy));
  const int n = std::max(1, static_cast<int>(std::ceil(scale / pixelsPerDot)));
  const double step = 1.0 / (n * pixelsPerDot);  // dots between samples
  PixOwner pix(pixCreate(w, h, 8));
  if (!pix) return pix;
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  std::vector<float> sum(w);
  for (int v = 0; v < h; ++v) {
    std::fill(sum.begin(), sum.end(), 0.f);
    for (int j = 0; j < n; ++j) {
      double px, py;
      f.ToPixel(x0 + step / 2, y0 + (v * n + j + 0.5) * step, &px, &py);
      const double dx = f.xx * step, dy = f.xy * step;
      for (int u = 0; u < w; ++u)
        for (int i = 0; i < n; ++i, px += dx, py += dy) {
          bool inside = true;
          sum[u] += img.Sample(px, py, &inside);
        }
    }
    l_uint32* line = data + static_cast<size_t>(v) * wpl;
    for (int u = 0; u < w; ++u) {
      const float ink = std::clamp(sum[u] / (n * n), 0.f, 1.f);
      SET_DATA_BYTE(line, u, 255 - static_cast<int>(255.f * ink + 0.5f));
    }
  }
  return pix;
}

/// The label line's band once found: the frame that levels it, the
/// window's corner (x0, y0) in sheet dots, and its rows of text [from,
/// to) in dots from y0.
struct LabelBand {
  const InkImage& img;
  DotFrame level;
  double x0 = 0, y0 = 0;
  Span rows;

  /// The band's columns `along` [from, to), in dots from x0, sampled
  /// upright at `pixelsPerDot`; null when it cannot be.
  PixOwner Sample(Span along, double pixelsPerDot) const {
    return SampleUpright(img, level, x0 + along.from, y0 + rows.from, along.to - along.from, rows.to - rows.from,
                         pixelsPerDot);
  }
};

/// A quick look at the window: ink at one point per dot down the rows
/// and per kCoarseStep dots along them, `ink[row * columns + c]`.
struct CoarseWindow {
  int columns = 0, rows = 0;
  std::vector<float> ink;
};

CoarseWindow LookAt(const InkImage& img, const DotFrame& f, double x0, double y0, int w, int h) {
  CoarseWindow c;
  c.columns = (w + kCoarseStep - 1) / kCoarseStep, c.rows = h;
  c.ink.resize(static_cast<size_t>(c.columns) * c.rows);
  for (int v = 0; v < h; ++v) {
    double px, py;
    f.ToPixel(x0 + 0.5, y0 + v + 0.5, &px, &py);
    float* out = &c.ink[static_cast<size_t>(v) * c.columns];
    for (int u = 0; u < c.columns; ++u, px += f.xx * kCoarseStep, py += f.xy * kCoarseStep) {
      bool inside = true;
      out[u] = img.Sample(px, py, &inside);
    }
  }
  return c;
}

/// The run of entries above `limit` that holds the most ink, runs closer
/// than `gap` joined; empty when none.
Span Heaviest(const std::vector<double>& p, double limit, int gap) {
  Span best, run;
  double bestInk = 0, runInk = 0;
  int lastAbove = -1'000'000;
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    if (p[i] <= limit) continue;
    if (i - lastAbove > gap) run = {i, i}, runInk = 0;
    run.to = i + 1, runInk += p[i], lastAbove = i;
    if (runInk > bestInk) best = run, bestInk = runInk;
  }
  return best;
}

/// The first and last entries above `limit`; empty when none.
Span Extent(const std::vector<double>& p, double limit) {
  Span s;
  for (int i = 0; i < static_cast<int>(p.size()); ++i)
    if (p[i] > limit) {
      if (s.to == 0) s.from = i;
      s.to = i + 1;
    }
  return s;
}

/// Ink summed along each row of the rectangle [x0, x1) x [y0, y1), sheet
/// dots, one sample per kCoarseStep dots along the rows.
std::vector<double> RowInk(const InkImage& img, const DotFrame& f, double x0, double x1, int y0, int y1) {
  std::vector<double> p(std::max(0, y1 - y0), 0.0);
  for (int v = 0; v < y1 - y0; ++v) {
    double px, py;
    f.ToPixel(x0 + 0.5, y0 + v + 0.5, &px, &py);
    for (double x = x0; x < x1; x += kCoarseStep, px += f.xx * kCoarseStep, py += f.xy * kCoarseStep) {
      bool inside = true;
      p[v] += kCoarseStep * img.Sample(px, py, &inside);
    }
  }
  return p;
}

/// Where the line's ink centres at its start, in sheet y through `f`:
/// the lowest run of inked rows at the line's left end that holds a few
/// letters' ink and is no taller than a line. The lowest, since nothing
/// is printed under the label; a few letters, so that a speck under it
/// does not count; no taller than a line and clear of the window's top,
/// so that the rules' ends above it (which a rough frame may put where
/// the label should be) do not count either. False when there is none.
bool FindLineStart(const InkImage& img, const DotFrame& f, double* y) {
  const int top = kLabelLineY - kInkCentre - kFirstReach;
  const std::vector<double> p = RowInk(img, f, -kLeftReach, kFirstLook, top, top + 2 * kFirstReach);
  struct Run {
    int from = 0, to = 0;  ///< rows [from, to)
    double ink = 0, moment = 0;
  };
  auto isLine = [](const Run& r) {
    return r.ink >= kFirstLineInk && r.to - r.from <= kMaxLineHeight && r.from > kLineGap;
  };
  Run run;
  for (int v = static_cast<int>(p.size()) - 1; v >= 0; --v) {
    if (p[v] <= kLineInk) continue;
    if (run.to == 0 || run.from - v > kLineGap) {  // a new run begins above the last
      if (run.to != 0 && isLine(run)) break;
      run = {v, v + 1, 0, 0};
    }
    run.from = v, run.ink += p[v], run.moment += p[v] * (top + v + 0.5);
  }
  if (run.to == 0 || !isLine(run)) return false;
  *y = run.moment / run.ink;
  return true;
}

/// `f` turned so that the label line runs along its x at y = kLabelLineY:
/// the line is followed chunk by chunk from the left, each chunk's ink
/// centre weighed by its ink, and a straight line fitted through them.
/// False when no chunk holds text.
bool FollowLine(const InkImage& img, const DotFrame& f, DotFrame* level) {
  const double nominal = kLabelLineY - kInkCentre;
  double start = 0;
  if (!FindLineStart(img, f, &start)) return false;
  double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  auto predict = [&](double x) {
    if (sw == 0) return start;
    const double det = sw * sxx - sx * sx;
    if (!(det > 1e-6 * sw * sxx)) return sy / sw;  // one chunk, or all at one x
    const double b = (sw * sxy - sx * sy) / det;
    return (sy - b * sx) / sw + b * x;
  };
  for (double x = -kLeftReach; x < kRightEnd; x += kChunk) {
    const double mid = x + kChunk / 2.0;
    const int from = static_cast<int>(std::lround(predict(mid))) - kTrack;
    const std::vector<double> p = RowInk(img, f, x, x + kChunk, from, from + 2 * kTrack + 1);
    double ink = 0, moment = 0;
    for (size_t v = 0; v < p.size(); ++v) ink += p[v], moment += p[v] * (from + v + 0.5);
    if (ink < kChunkInk) continue;
    const double y = moment / ink;
    sw += ink, sx += ink * mid, sy += ink * y, sxx += ink * mid * mid, sxy += ink * mid * y;
  }
  if (sw == 0) return false;
  const double b = (predict(1000) - predict(0)) / 1000;
  const double shift = predict(0) - nominal;
  *level = f;
  level->ox += shift * f.yx, level->oy += shift * f.yy;
  level->xx += b * f.yx, level->xy += b * f.yy;
  return true;
}

/// Where the label's text lies in the window, in dots from its corner: the
/// heaviest run of inked rows (so a rough frame's few dots of error, and
/// a speck above or below, do not matter) and the inked columns in it,
/// both with kPaperMargin round them. False when the window holds no text.
bool FindLine(const CoarseWindow& c, Span* rows, Span* cols) {
  std::vector<double> rowInk(c.rows, 0.0);
  for (int v = 0; v < c.rows; ++v)
    for (int u = 0; u < c.columns; ++u)
      rowInk[v] += kCoarseStep * c.ink[static_cast<size_t>(v) * c.columns + u];
  const Span r = Heaviest(rowInk, kLineInk, kLineGap);
  if (r.to == 0) return false;
  std::vector<double> columnInk(c.columns, 0.0);
  for (int v = r.from; v < r.to; ++v)
    for (int u = 0; u < c.columns; ++u) columnInk[u] += c.ink[static_cast<size_t>(v) * c.columns + u];
  const Span k = Extent(columnInk, kColumnInk);
  if (k.to == 0) return false;
  const int margin = kPaperMargin;
  rows->from = std::max(0, r.from - margin), rows->to = std::min(c.rows, r.to + margin);
  cols->from = std::max(0, k.from * kCoarseStep - margin);
  cols->to = std::min(c.columns * kCoarseStep, k.to * kCoarseStep + margin);
  return true;
}

/// Ink in each pixel column of the 8-bit grey image `pix` (paper
/// white), in solid pixels.
std::vector<double> ColumnInk(PIX* pix) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix), wpl = pixGetWpl(pix);
  const l_uint32* data = pixGetData(pix);
  std::vector<double> ink(w, 0.0);
  for (int v = 0; v < h; ++v) {
    const l_uint32* line = data + static_cast<size_t>(v) * wpl;
    for (int u = 0; u < w; ++u) ink[u] += (255 - GET_DATA_BYTE(line, u)) / 255.0;
  }
  return ink;
}

/// The line's words in the first read's image `ink` from column `start`
/// on: its inked columns parted by the `count - 1` widest blanks. Empty unless those
/// blanks stand clearly wider than every gap they leave, which then lies
/// between two letters of a word: a speck in a blank, a word the OCR
/// split or joined, or a font whose letters stand as far apart as its
/// words, leaves the words unknown.
std::vector<Span> InkWords(const std::vector<double>& ink, int start, size_t count) {
  std::vector<Span> blanks;
  Span text{-1, -1};
  for (int u = std::max(start, 0); u < static_cast<int>(ink.size()); ++u) {
    if (ink[u] <= kColumnInk) continue;
    if (text.from < 0) text.from = u;
    else if (u > text.to) blanks.push_back({text.to, u});
    text.to = u + 1;
  }
  if (text.from < 0 || count < 2 || blanks.size() + 1 < count) return {};
  auto wide = [](const Span& s) { return s.to - s.from; };
  std::sort(blanks.begin(), blanks.end(), [&](const Span& a, const Span& b) { return wide(a) > wide(b); });
  if (blanks.size() + 1 > count && wide(blanks[count - 2]) < kWordBlankRatio * wide(blanks[count - 1])) return {};
  blanks.resize(count - 1);
  std::sort(blanks.begin(), blanks.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  std::vector<Span> words;
  int from = text.from;
  for (const Span& b : blanks) words.push_back({from, b.from}), from = b.to;
  words.push_back({from, text.to});
  return words;
}

/// Columns [from, to) of the first read's image that hold words [first,
/// last] of `words` (InkWords) and no letter of a neighbour, with up to
/// kPaperMargin of paper either side.
Span WordsAt(const std::vector<Span>& words, int first, int last, int width) {
  const int before = first > 0 ? words[first - 1].to : 0;
  const int after = last + 1 < static_cast<int>(words.size()) ? words[last + 1].from : width;
  return {std::max(words[first].from - kPaperMargin, (before + words[first].from) / 2),
          std::min(words[last].to + kPaperMargin, (words[last].to + after + 1) / 2)};
}

/// `a` and `b`, 8-bit grey images of one height, set side by side on
/// paper with `gap` pixels of it between them; null when either is.
PixOwner SideBySide(PIX* a, PIX* b, int gap) {
  if (!a || !b || pixGetHeight(a) != pixGetHeight(b)) return PixOwner();
  const int wa = pixGetWidth(a), wb = pixGetWidth(b), h = pixGetHeight(a);
  PixOwner both(pixCreate(wa + gap + wb, h, 8));
  if (!both) return both;
  pixSetAll(both.get());
  pixRasterop(both.get(), 0, 0, wa, h, PIX_SRC, a, 0, 0);
  pixRasterop(both.get(), wa + gap, 0, wb, h, PIX_SRC, b, 0, 0);
  return both;
}

/// Where the second read cuts the numbers' words, "<P> Points, <R>" into
/// `*sizeWords` and "<k>/<n>" into `*pageWord`: columns of the band (as
/// `cols`, where the first read's image `line` lies in it). The OCR's
/// word boxes start where a word does but may end a letter short (it put
/// "6" in the last letter of the word before it), so the words are cut
/// where the ink shows them, one for each token the first read gave,
/// `at` saying which carry the numbers. They are counted from the start
/// of the label's last word, since the label's own words are what the
/// OCR splits and joins ("CG Times.Italic" read as "CG Times. Italic").
/// False when the ink does not part the words plainly (InkWords).
bool NumberWords(const std::vector<LabelToken>& tokens, const NumberTokens& at, PIX* line, Span cols, Span* sizeWords,
                 Span* pageWord) {
  int first = 0, start = 0;
  if (at.pointSize > 0) {
    const LabelToken& last = tokens[at.pointSize - 1];
    const bool boxed = std::all_of(last.begin(), last.end(), [](const LabelGlyph& g) { return g.word.to > g.word.from; });
    if (boxed) {
      first = at.pointSize - 1, start = last.front().word.from;
      for (const LabelGlyph& g : last) start = std::min(start, g.word.from);
      start = static_cast<int>(std::floor(start / kReadPixelsPerDot));
    }
  }
  const std::vector<Span> words = InkWords(ColumnInk(line), start, tokens.size() - first);
  if (words.empty()) return false;
  const int width = pixGetWidth(line);
  *sizeWords = WordsAt(words, at.pointSize - first, at.pointSize - first + 2, width);
  *pageWord = WordsAt(words, at.pageNumber - first, at.pageNumber - first, width);
  // From the first read's columns to the band's.
  for (Span* s : {sizeWords, pageWord}) s->from += cols.from, s->to += cols.from;
  return true;
}

}  // namespace

bool ReadPageLabel(const InkImage& img, const DotFrame& frame, PageLabel* out, std::string* error) {
  *out = PageLabel{};
  thread_local LabelOcr ocr;
  if (!ocr.Ready(error)) return false;

  LabelBand band{img, DotFrame(), -kLeftReach, kLabelLineY - kSearchAbove, Span()};
  Span cols;
  if (!FollowLine(img, frame, &band.level) ||
      !FindLine(LookAt(img, band.level, band.x0, band.y0, kRightEnd + kLeftReach, kSearchAbove + kSearchBelow),
                &band.rows, &cols)) {
    *error = "the label line shows no text";
    return false;
  }
  PixOwner line = band.Sample(cols, kReadPixelsPerDot);
  if (!line) {
    *error = "the label line's band cannot be sampled";
    return false;
  }
  const std::vector<LabelToken> tokens = Tokenise(ocr.Read(line.get(), kReadPixelsPerDot));
  NumberTokens at;
  if (!ParseTokens(tokens, out, &at, error)) {
    // A long label pushes the line's end past the edge where the printer
    // stops printing; say so, since no scan can mend that.
    const double inkEnd = band.x0 + cols.to - kPaperMargin;
    if (inkEnd > kLogicalPageWidth - kEdgeNear && out->text.find("chars") != std::string::npos)
      *error += "; the printer's right edge cut the line short (a long label)";
    return false;
  }

  // The second read: the numbers' words alone where they can be cut.
  Span sizeWords, pageWord;
  PageLabel again;
  if (NumberWords(tokens, at, line.get(), cols, &sizeWords, &pageWord)) {
    PixOwner check = SideBySide(band.Sample(sizeWords, kCheckPixelsPerDot).get(),
                                band.Sample(pageWord, kCheckPixelsPerDot).get(),
                                static_cast<int>(std::lround(kWordBreak * kCheckPixelsPerDot)));
    if (check && NumbersAgree(ocr.Read(check.get(), kCheckPixelsPerDot), *out, &again)) return true;
  }
  // The whole line, read again: where the words could not be cut, and
  // where the words alone read otherwise, since the OCR reads a lone
  // word with less of the line's help ("A2" for the "42" it read in it).
  PixOwner check = band.Sample(cols, kCheckPixelsPerDot);
  std::string why;
  if (check && ParseLabelLine(ocr.Read(check.get(), kCheckPixelsPerDot), &again, &why) &&
      again.page == out->page && again.pageCount == out->pageCount && again.pointSize == out->pointSize &&
      again.rowLength == out->rowLength)
    return true;
  *error = "two reads of the label line disagree: \"" + out->text + "\" and \"" + again.text + "\"";
  out->found = false;
  return false;
}

}  // namespace glyfrule
