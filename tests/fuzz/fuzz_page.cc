// Fuzz target: a clean sheet page, drawn once, with the marks the input
// describes added to it (ink blots, erasures, grey smudges, a shift of the
// whole page), read as glyfrule-read reads a page: grid, label line,
// registration, rows. Every page must be read or refused with a reason,
// never with a width from nowhere. Image decoding is fuzz_read's: here the
// reader's stages get pages that are nearly right, which random image
// bytes almost never are.
//
// The page is cropped to the left of the sheet: the rules must run the
// page's height for it to be registered, but the rows need a fraction of
// Letter's width where the glyphs are narrow, and the label line, set in
// Leptonica's smallest font, fits it too. A page then costs a fifth of a
// whole one, and the runs go to the stages rather than to blank paper.
//
// The OCR costs a good share of a run, and what it reads of a clean label
// is always the same line: most runs take the label line as typed text
// instead, the input's edits to it included, parsed as the OCR's output
// is. The label's own stages (band, OCR) still run on one run in eight.
//
// Input: one byte choosing the job (bit 7: the job is left to the label
// line, as with no -P; bits 4 to 6: 0 reads the label with the OCR,
// anything else types it), two bytes of shift, when typed two bytes
// editing the label's text (the position of a byte, and the byte put
// there; a position past the text leaves it whole), then edits of seven
// bytes each (kind, x and y as 16-bit little-endian dots, width and
// height in eight-dot steps, grey level).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "fuzz/fuzz_sheet.h"
#include "read/ink_image.h"
#include "read/job_reader.h"
#include "read/label_line.h"
#include "read/sheet_reader.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace {

using namespace glyfrule;

/// The jobs a page may come from: large type, so a page holds few rows
/// and a read is quick, and one small enough to crowd the rules.
constexpr int kJobPoints[] = {72, 60, 48};
/// Edits past this many are ignored: a page buried in blots says nothing new.
constexpr std::size_t kMaxEdits = 64;
/// Side of one edit step, dots, and the most steps of an edit's width.
constexpr int kEditStep = 8;
constexpr int kEditWidthSteps = 256;
/// Width of the page kept, pixels (dots): the left edge, the rules of the
/// first few dozen units and the rows drawn with kGlyphEm-wide glyphs.
constexpr int kCropWidth = 600;
/// Widest advance drawn, in ems: a row of kJobPoints' copies stays inside
/// kCropWidth at every size.
constexpr double kGlyphEm = 0.25;
/// Leptonica's font size for the label line: its smallest, so the whole
/// line fits kCropWidth, and still read by the OCR.
constexpr int kLabelFontSize = 4;

struct Job {
  JobSettings settings;
  GridMetrics metrics;
  PixOwner page;      ///< the clean first page, 8-bit grey, cropped
  std::string label;  ///< the text of its label line
};

const Job& JobFor(int index) {
  static std::map<int, Job> jobs;
  auto found = jobs.find(index);
  if (found != jobs.end()) return found->second;
  Job j;
  j.settings.pointSize = static_cast<uint16_t>(kJobPoints[index]);
  j.settings.firstPageOnly = true;
  j.settings.labelText = "T";
  j.metrics = DeriveMetrics(j.settings);
  const std::vector<PageRange> pages = PrintedPages(j.settings, j.metrics);
  // Narrow advances, so that each row's copies fit the crop.
  PixOwner whole = fuzz::DrawLabelledSheet(j.settings, j.metrics, pages[0],
                                           fuzz::VariedWidths(j.metrics.pointDots * kGlyphEm), kLabelFontSize,
                                           &j.label);
  BOX* keep = boxCreate(0, 0, kCropWidth, pixGetHeight(whole.get()));
  j.page.reset(pixClipRectangle(whole.get(), keep, nullptr));
  boxDestroy(&keep);
  return jobs.emplace(index, std::move(j)).first->second;
}

/// `text`, as an OCR that read every byte with certainty would give it,
/// parsed as ReadPageLabel parses what the OCR read.
bool TypedLabel(const std::string& text, PageLabel* label, std::string* why) {
  OcrLine line;
  line.text = text;
  if (!ParseLabelLine(line, label, why)) {
    if (why->empty()) std::abort();
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // clipped boxes make Leptonica talk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Job& job = JobFor((data[0] & 0x7f) % std::size(kJobPoints));
  const bool jobGiven = !(data[0] & 0x80);
  // A shift of up to 31 dots each way: registration must follow the page.
  const int dx = static_cast<int8_t>(data[1]) / 4, dy = static_cast<int8_t>(data[2]) / 4;
  PixOwner page(dx || dy ? pixTranslate(nullptr, job.page.get(), dx, dy, L_BRING_IN_WHITE)
                         : pixCopy(nullptr, job.page.get()));
  if (!page) std::abort();
  data += 3, size -= 3;
  const bool ocr = ((data[-3] >> 4) & 7) == 0;
  std::string typed = job.label;
  if (!ocr) {
    if (size < 2) return 0;
    if (data[0] < typed.size()) typed[data[0]] = static_cast<char>(data[1]);
    data += 2, size -= 2;
  }
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7)
    fuzz::ApplyEdit(page.get(), data, kEditStep, kEditWidthSteps);

  auto ink = std::make_shared<InkImage>();
  std::string error;
  if (!MakeInkImage(page.get(), ink.get(), &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  JobRequest request;
  request.settings = job.settings;
  request.jobGiven = jobGiven;
  request.imageCount = 1;
  request.measureBoxes = true;  // the boxes' scans reach into every row's band
  request.decode = [&ink](int, std::shared_ptr<const InkImage>* image, std::string*) {
    *image = ink;
    return true;
  };
  if (ocr)
    request.label = ReadPageLabel;
  else
    request.label = [&typed](const InkImage&, const DotFrame&, PageLabel* label, std::string* why) {
      return TypedLabel(typed, label, why);
    };
  JobReading reading;
  const bool anyRead = ReadJob(request, &reading);
  if (!anyRead) {
    // No page read: one reason, and every character listed as not read.
    if (reading.failure.empty()) std::abort();
    for (const CharacterReading& c : reading.sheet.characters)
      if (c.ok) std::abort();
    return 0;
  }
  for (const CharacterReading& c : reading.sheet.characters) {
    if (c.ok && (c.widthDots < 0 || !(c.confidence >= 0 && c.confidence <= 1) ||
                 !(c.estimate >= 0 && c.estimate < 10000)))
      std::abort();
    if (!c.ok && c.reason.empty()) std::abort();
  }
  return 0;
}
