// Fuzz target: the label line's band of a sheet, marked by the input,
// read as a page's label is read: the line found from a rough frame, read
// by the OCR, read again for its numbers, and parsed. It is slow (the OCR
// takes some 40 to 120 ms a band under the sanitizers), so it runs apart
// from fuzz_band, whose typed labels fuzz the parse alone at its pace.
// A label is read or refused with a reason; one that is read where no
// edit reaches the text names this page of this job: a misread digit
// must never order or name a page. (An edit over the text may change
// what it says, an erased "1" of "19" leaving "9": it must still read
// or be refused, and say a page that can be.)
//
// Input: one byte choosing the job (bits 0 to 2), two bytes of the
// frame's error in x and y (signed, eighths of a dot), then edits of
// seven bytes each as in fuzz_band (kind, x and y as 16-bit
// little-endian pixels, width and height in eight-pixel steps, grey).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_sheet.h"
#include "read/ink_image.h"
#include "read/label_line.h"
#include "setup/derive_metrics.h"

namespace {

using namespace glyfrule;

/// The jobs a label may come from: each size prints its own numbers.
constexpr int kJobPoints[] = {8, 10, 12, 18, 24, 36, 48, 72};
/// Edits past this many are ignored: a band buried in blots says nothing new.
constexpr std::size_t kMaxEdits = 16;
/// Side of one edit step, pixels, and the most steps of an edit's width.
constexpr int kEditStep = 8;
constexpr int kEditWidthSteps = 32;
/// Width of the band kept, dots from the paper's left edge: the whole
/// label line in kLabelFontSize.
constexpr int kBandDots = 600;
/// The band, dots about the label's baseline: the line and some paper
/// above and below it, where the reader looks for it.
constexpr int kLabelAbove = 60, kLabelBelow = 30;
/// Leptonica's smallest font, so the line fits kBandDots; the OCR still
/// reads it.
constexpr int kLabelFontSize = 4;
/// Grey level below which a pixel of the clean band is the label's ink.
constexpr int kInkLevel = 128;

/// Pixels about the label's ink within which an edit counts as reaching it.
constexpr int kTextReachPixels = 2;

struct Job {
  PixOwner band;    ///< 8-bit grey, clean
  DotFrame frame;   ///< sheet dots -> its pixels
  PageLabel truth;  ///< what the clean label says
  int textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;  ///< the label's ink, pixels, inclusive
};

/// Whether an edit of `data` reaches the label's ink: an erasure that
/// takes a digit away, or a blot or smudge over one, changes what the
/// line says, and no reader can tell.
bool EditsReachText(const Job& job, const uint8_t* data, std::size_t size) {
  const int w = pixGetWidth(job.band.get()), h = pixGetHeight(job.band.get());
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7) {
    const int ex = fuzz::Uint16At(data + 1) % w, ey = fuzz::Uint16At(data + 3) % h;
    const int ew = (data[5] % kEditWidthSteps + 1) * kEditStep, eh = (data[6] % 32 + 1) * kEditStep;
    if (ex <= job.textRight + kTextReachPixels && ex + ew > job.textLeft - kTextReachPixels &&
        ey <= job.textBottom + kTextReachPixels && ey + eh > job.textTop - kTextReachPixels)
      return true;
  }
  return false;
}

const Job& JobFor(int index) {
  static std::map<int, Job> jobs;
  auto found = jobs.find(index);
  if (found != jobs.end()) return found->second;
  JobSettings settings;
  settings.pointSize = static_cast<uint16_t>(kJobPoints[index]);
  settings.firstPageOnly = true;
  settings.labelText = "T";
  const GridMetrics m = DeriveMetrics(settings);
  const std::vector<PageRange> pages = PrintedPages(settings, m);
  std::string text;
  PixOwner whole = fuzz::DrawLabelledSheet(settings, m, pages[0], fuzz::VariedWidths(0.5 * m.pointDots),
                                           kLabelFontSize, &text);
  Job j;
  const int top = test::kSheetOriginY + kLabelLineY - kLabelAbove;
  j.band = fuzz::Clip(whole.get(), 0, top, kBandDots, kLabelAbove + kLabelBelow);
  j.frame = fuzz::DrawnFrame(0, top);
  OcrLine line;
  line.text = text;
  std::string why;
  CHECK(ParseLabelLine(line, &j.truth, &why));
  // The band holds the label's ink alone: its box is the text's.
  PixOwner ink(pixThresholdToBinary(j.band.get(), kInkLevel));
  CHECK(ink != nullptr);
  BOX* box = nullptr;
  CHECK(pixClipToForeground(ink.get(), nullptr, &box) == 0 && box != nullptr);
  int bw = 0, bh = 0;
  boxGetGeometry(box, &j.textLeft, &j.textTop, &bw, &bh);
  boxDestroy(&box);
  j.textRight = j.textLeft + bw - 1, j.textBottom = j.textTop + bh - 1;
  return jobs.emplace(index, std::move(j)).first->second;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // clipped boxes make Leptonica talk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Job& job = JobFor(data[0] % std::size(kJobPoints));
  DotFrame f = job.frame;
  f.ox += static_cast<int8_t>(data[1]) / 8.0;
  f.oy += static_cast<int8_t>(data[2]) / 8.0;
  PixOwner pix(pixCopy(nullptr, job.band.get()));
  CHECK(pix != nullptr);
  fuzz::ApplyEdits(pix.get(), data + 3, size - 3, kMaxEdits, kEditStep, kEditWidthSteps);
  InkImage ink;
  std::string why;
  if (!MakeInkImage(pix.get(), &ink, &why)) {
    CHECK(!why.empty());
    return 0;
  }
  PageLabel label;
  if (!ReadPageLabel(ink, f, &label, &why)) {
    CHECK(!why.empty());
    return 0;
  }
  CHECK(label.found);
  CHECK(label.confidence >= 0 && label.confidence <= 1);
  CHECK(label.page >= 1 && label.page <= label.pageCount);
  // Edits off the text leave it as printed: it must read as printed.
  if (EditsReachText(job, data + 3, size - 3)) return 0;
  CHECK(label.page == job.truth.page && label.pageCount == job.truth.pageCount);
  CHECK(label.pointSize == job.truth.pointSize && label.rowLength == job.truth.rowLength);
  return 0;
}
