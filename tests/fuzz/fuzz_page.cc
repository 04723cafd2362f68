// Fuzz target: a clean sheet page, drawn once, with the marks the input
// describes added to it (ink blots, erasures, grey smudges, a shift of the
// whole page), read as the job it belongs to. Every page must be read or
// refused with a reason, never with a width from nowhere. Image decoding
// is fuzz_read's: here the reader's stages get pages that are nearly right,
// which random image bytes almost never are.
//
// Input: one byte choosing the job, two bytes of shift, then edits of
// seven bytes each (kind, x and y as 16-bit little-endian dots, width and
// height in eight-dot steps, grey level).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "read/ink_image.h"
#include "read/job_reader.h"
#include "read/sheet_reader.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"

namespace {

using namespace glyfrule;

/// The jobs a page may come from: large type, so a page holds few rows
/// and a read is quick, and one small enough to crowd the rules.
constexpr int kJobPoints[] = {72, 60, 48};
/// Edits past this many are ignored: a page buried in blots says nothing new.
constexpr std::size_t kMaxEdits = 64;
/// Side of one edit step, dots.
constexpr int kEditStep = 8;

struct Job {
  JobSettings settings;
  GridMetrics metrics;
  PixOwner page;  ///< the clean first page, 8-bit grey
};

const Job& JobFor(int index) {
  static std::map<int, Job> jobs;
  auto found = jobs.find(index);
  if (found != jobs.end()) return found->second;
  Job j;
  j.settings.pointSize = static_cast<uint16_t>(kJobPoints[index]);
  j.settings.firstPageOnly = true;
  j.metrics = DeriveMetrics(j.settings);
  const std::vector<PageRange> pages = PrintedPages(j.settings, j.metrics);
  j.page = test::DrawSheet(j.metrics, pages[0], 1, test::SyntheticWidths(j.metrics));
  return jobs.emplace(index, std::move(j)).first->second;
}

int Uint16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

void ApplyEdit(PIX* pix, const uint8_t* e) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  BOX* box = boxCreate(Uint16At(e + 1) % w, Uint16At(e + 3) % h, (e[5] + 1) * kEditStep,
                       (e[6] % 32 + 1) * kEditStep);
  switch (e[0] % 3) {
    case 0: pixSetInRectArbitrary(pix, box, 0); break;    // an ink blot
    case 1: pixSetInRectArbitrary(pix, box, 255); break;  // an erasure
    default: pixSetInRectArbitrary(pix, box, e[5]); break;  // a grey smudge
  }
  boxDestroy(&box);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // clipped boxes make Leptonica talk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Job& job = JobFor(data[0] % std::size(kJobPoints));
  // A shift of up to 31 dots each way: registration must follow the page.
  const int dx = static_cast<int8_t>(data[1]) / 4, dy = static_cast<int8_t>(data[2]) / 4;
  PixOwner page(dx || dy ? pixTranslate(nullptr, job.page.get(), dx, dy, L_BRING_IN_WHITE)
                         : pixCopy(nullptr, job.page.get()));
  if (!page) std::abort();
  data += 3, size -= 3;
  for (std::size_t i = 0; i < kMaxEdits && size >= 7; ++i, data += 7, size -= 7)
    ApplyEdit(page.get(), data);

  InkImage ink;
  std::string error;
  if (!MakeInkImage(page.get(), &ink, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  SheetReading reading;
  if (!ReadSheet({&ink}, job.settings, &reading, &error)) {
    // No page read: one reason, and every character listed as not read.
    if (error.empty()) std::abort();
    for (const CharacterReading& c : reading.characters)
      if (c.ok) std::abort();
    return 0;
  }
  for (const CharacterReading& c : reading.characters) {
    if (c.ok && (c.widthDots < 0 || !(c.confidence >= 0 && c.confidence <= 1) ||
                 !(c.estimate >= 0 && c.estimate < 10000)))
      std::abort();
    if (!c.ok && c.reason.empty()) std::abort();
  }
  return 0;
}
