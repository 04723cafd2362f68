/*
 * Draws marks on one page raster at a time and writes it as a PNG when the page ends. A font
 * request becomes an integer handle through three caches: name, weight and slant give a file, the
 * file gives an open face, and file plus size give the handle. Handles last as long as the device,
 * while the sized fonts behind them are built on demand and dropped by least recent use. Positions
 * arrive in dots of 1/300 inch and turn into pixels only at drawing time.
 */
#include "render/raster_device.h"

#include <cmath>

#include "render/png_out.h"
#include "tool/exits.h"

namespace glyfrule {

RasterDevice::RasterDevice(DeviceSetup setup, FcConfig* config, FT_Library library)
    : setup_(std::move(setup)),
      config_(config),
      library_(library),
      scale_(setup_.dpi / 300),
      clip_(LogicalPageBox(setup_.page, setup_.dpi)) {}

const std::string& RasterDevice::FontNameFor(FontSlot slot, const FontRequest& request) const {
  // Font IDs and typeface numbers share one map, and an ID takes precedence: with fontId 5, only
  // the mapping for 5 is tried, whatever the typeface.
  const int key = request.fontId >= 0 ? request.fontId : request.typeface;
  auto mapped = setup_.typefaces.find(key);
  if (mapped != setup_.typefaces.end()) return mapped->second;
  return slot == FontSlot::kPrimary ? setup_.primaryFont : setup_.secondaryFont;
}

int RasterDevice::SelectFont(FontSlot slot, const FontRequest& request) {
  const std::string& name = FontNameFor(slot, request);
  // Only the low two bits of the style count: style 1 selects italic, style 4 stays upright.
  const bool italic = (request.style & 3) != 0;
  const auto resolveKey = std::make_tuple(name, request.strokeWeight, italic);
  auto found = resolved_.find(resolveKey);
  if (found == resolved_.end()) {
    FontFile file;
    std::string error;
    if (!ResolveFont(config_, name, request.strokeWeight, italic, &file, &error)) Fatal(error);
    found = resolved_.emplace(resolveKey, file).first;
  }
  const FontFile& file = found->second;
  // Keyed by the resolved file, so different names that lead to the same file and size share one
  // handle.
  const auto openKey = std::make_tuple(file.path, file.index, request.heightQuarters);
  auto open = opened_.find(openKey);
  if (open != opened_.end()) return open->second;
  auto face = faces_.find({file.path, file.index});
  if (face == faces_.end()) {
    FtFacePtr opened = OpenFace(library_, file.path, file.index);
    if (!opened) Fatal("cannot open font " + file.path);
    face = faces_.emplace(std::make_pair(file.path, file.index), std::move(opened)).first;
  }
  const int handle = static_cast<int>(handles_.size());
  handles_.push_back(Handle{file, face->second.get(), request.heightQuarters, nullptr, {}});
  Live(handle);  // a size that cannot be made ends the run here, as it is asked for
  if (setup_.verbose) {
    char size[32];
    std::snprintf(size, sizeof size, "%g", request.heightQuarters / 4.0);
    Note("font " + file.family + " " + file.style + " " + size + " pt (" + file.path + ")");
  }
  opened_.emplace(openKey, handle);
  return handle;
}

SizedFont& RasterDevice::Live(int handle) {
  Handle& h = handles_[handle];
  if (h.font) {
    // Splicing moves the list node itself, so h.recent stays valid.
    recent_.splice(recent_.begin(), recent_, h.recent);
    return *h.font;
  }
  std::string error;
  h.font = MakeSizedFont(h.face, h.file, h.quarterPoints, setup_.dpi, &error);
  if (!h.font) Fatal(error);
  h.font->cachedBytes = &cachedBytes_;
  h.font->sharedScratch = &scratch_;
  recent_.push_front(handle);
  h.recent = recent_.begin();
  // The font just made is at the front, so the one dropped from the back is a different one. Its
  // bytes must leave the shared count before the reset, which destroys ownBytes.
  if (static_cast<int>(recent_.size()) > kLiveFontSizes) {
    Handle& old = handles_[recent_.back()];
    cachedBytes_ -= old.font->ownBytes;
    old.font.reset();
    recent_.pop_back();
  }
  return *h.font;
}

Escapement RasterDevice::EscapementOf(int font, unsigned char code) {
  return Live(font).escapement[code];
}

int RasterDevice::ToPixel(double dots) const {
  return static_cast<int>(std::lround(dots * scale_));
}

PIX* RasterDevice::Page() {
  if (!page_) {
    page_ = NewPagePix(setup_.page, setup_.dpi);
    if (!page_) Fatal("out of memory for a page");
  }
  return page_.get();
}

void RasterDevice::DrawChar(int font, unsigned char code, double x, double y) {
  SizedFont& f = Live(font);
  if (f.glyph[code] == 0) return;
  const double px = x * scale_;
  // Splits the position into a whole pixel and a subpixel phase. If kGlyphPhases were 4, 10.9
  // would give 0.9 * 4 = 3.6, rounded to 4, which carries over to pixel 11, phase 0.
  int whole = static_cast<int>(std::floor(px));
  int phase = static_cast<int>(std::lround((px - whole) * kGlyphPhases));
  if (phase == kGlyphPhases) ++whole, phase = 0;
  if (const GlyphBitmap* glyph = RenderGlyph(f, code, phase)) {
    DrawCoverage(Page(), *glyph, whole, ToPixel(y), clip_);
  } else if (FT_Outline* outline = LoadOutline(f, code, phase)) {
    DrawLargeGlyph(Page(), library_, outline, whole, ToPixel(y), clip_);
  }
}

void RasterDevice::FillRect(double x, double y, double width, double height, int fill,
                            double shadePercent) {
  // Rounds both edges instead of the width, so neighbours sharing an edge agree on its pixel: at
  // 600 dpi, x 10.3 and width 5 give 21 to 31.
  const PixelBox box{ToPixel(x), ToPixel(y), ToPixel(x + width), ToPixel(y + height)};
  // Fill 0 keeps this black; a 25 percent shading gives 255 * 0.75, rounded to 191.
  int grey = 0;
  if (fill == 1) grey = 255;
  if (fill == 2) {
    // White in a shading is transparent, as in the default source mode.
    grey = static_cast<int>(std::lround(255 * (1 - shadePercent / 100)));
    if (grey >= 255) return;
  }
  FillPixels(Page(), box, clip_, grey);
}

void RasterDevice::EndPage() {
  const std::string path = PagePath(setup_.prefix, ++pageNumber_);
  std::string error;
  // Page() creates the raster if nothing was drawn, so an unmarked page still gets its file and
  // number.
  if (!WritePagePng(Page(), path, setup_.mono, &error)) Fatal(error);
  if (setup_.verbose) Note("wrote " + path);
  page_.reset();
}

}  // namespace glyfrule
