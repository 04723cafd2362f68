// Fuzz target: any file handed to glyfrule-read as a page image must be
// decoded or refused with a message, and whatever decodes must be read or
// refused without a crash, and never with a width from nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/job_reader.h"
#include "read/sheet_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own complaints are noise here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace glyfrule;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<PixOwner> pages;
  std::string error;
  if (!DecodeImagePages("fuzz", bytes, &pages, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::vector<InkImage> inks;
  inks.reserve(pages.size());
  for (PixOwner& page : pages) {
    InkImage ink;
    if (MakeInkImage(page.get(), &ink, &error)) inks.push_back(std::move(ink));
  }
  if (inks.empty()) return 0;
  std::vector<const InkImage*> views;
  for (const InkImage& ink : inks) views.push_back(&ink);

  JobSettings settings;
  settings.pointSize = 72;  // a coarse grid, so small images can hold one
  settings.firstPageOnly = true;
  SheetReading reading;
  if (ReadSheet(views, settings, &reading, &error)) {
    for (const CharacterReading& c : reading.characters)
      if (c.ok && (c.widthDots < 0 || !(c.confidence >= 0 && c.confidence <= 1))) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
