/*
 * Opens scalable fonts through FreeType and turns PC-8 codes into advances, grey bitmaps and ink
 * boxes. MakeSizedFont fixes the code-to-glyph and advance tables for one height and resolution;
 * RenderGlyph and GlyphBoxOf then both load shapes through LoadOutline. Several sized fonts may
 * share one face, so the size is set again before each load, and a loaded outline lasts only until
 * the face loads another glyph.
 */
#include "render/font_face.h"

#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <cstring>

#include "render/pc8.h"

namespace glyfrule {

FtLibraryPtr OpenFreeType() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return FtLibraryPtr(library);
}

FtFacePtr OpenFace(FT_Library library, const std::string& path, int index) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, path.c_str(), index, &raw) != 0) return nullptr;
  return FtFacePtr(raw);
}

namespace {

bool SetSize(const SizedFont& font) {
  // 26.6 points: a quarter point is 16/64.
  return FT_Set_Char_Size(font.face, 0, static_cast<FT_F26Dot6>(font.quarterPoints) * 16,
                          font.dpi, font.dpi) == 0;
}

}  // namespace

std::unique_ptr<SizedFont> MakeSizedFont(FT_Face face, const FontFile& file, int quarterPoints,
                                         int dpi, std::string* error) {
  auto font = std::make_unique<SizedFont>();
  font->face = face;
  font->file = file;
  font->quarterPoints = quarterPoints;
  font->dpi = dpi;
  if (!FT_IS_SCALABLE(face) || !SetSize(*font)) {
    *error = "cannot scale font " + file.path;
    return nullptr;
  }
  // Without a Unicode charmap, the lookup below falls back to the raw code in whichever charmap
  // the face has active.
  const bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  // FT_LOAD_NO_SCALE yields the advance in font units, so neither the pixel size nor hinting
  // affects it.
  auto escapementOf = [&](FT_UInt gi) {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &advance) != 0) return Escapement{};
    return EscapementOf(advance, quarterPoints, face->units_per_EM);
  };
  const FT_UInt space = FT_Get_Char_Index(face, ' ');
  // Codes with no glyph move as far as the space does, so text after them keeps its place. If the
  // font has no space either, the index is 0 and the advance is that of the font's missing-glyph
  // shape.
  const Escapement fallback = escapementOf(space);
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Pc8ToUnicode(static_cast<unsigned char>(code));
    const FT_UInt gi = ch == 0 ? 0 : FT_Get_Char_Index(face, unicode ? ch : code);
    font->glyph[code] = gi;
    font->escapement[code] = gi != 0 ? escapementOf(gi) : fallback;
  }
  return font;
}

namespace {

// Repacks the rows without padding, one byte a pixel, since the source stride is its pitch. Mono
// bits run from the high bit down: column 10 is mask 0x20 of byte 1. Other pixel modes leave zero
// coverage.
void CopyBitmap(const FT_Bitmap& b, GlyphBitmap* out) {
  out->width = static_cast<int>(b.width);
  out->rows = static_cast<int>(b.rows);
  out->coverage.assign(static_cast<size_t>(out->width) * out->rows, 0);
  for (int r = 0; r < out->rows; ++r) {
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
    unsigned char* dst = out->coverage.data() + static_cast<size_t>(r) * out->width;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      std::memcpy(dst, row, out->width);
    } else if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int c = 0; c < out->width; ++c) dst[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
    }
  }
}

}  // namespace

FT_Outline* LoadOutline(SizedFont& font, unsigned char code, int phase) {
  const FT_UInt gi = font.glyph[code];
  FT_Face face = font.face;
  // The face is shared: give it this font's size first.
  if (gi == 0 || !SetSize(font) ||
      FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return nullptr;
  // The shift is in 64ths of a pixel, so a phase of half kGlyphPhases moves the outline 32 units,
  // half a pixel.
  FT_Outline_Translate(&face->glyph->outline, phase * 64 / kGlyphPhases, 0);
  return &face->glyph->outline;
}

const GlyphBitmap* RenderGlyph(SizedFont& font, unsigned char code, int phase) {
  // Keys stay distinct only while phase lies from 0 to kGlyphPhases - 1.
  const int key = code * kGlyphPhases + phase;
  auto found = font.rendered.find(key);
  if (found != font.rendered.end()) return &found->second;
  GlyphBitmap out;
  if (FT_Outline* outline = LoadOutline(font, code, phase)) {
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    // The control box is cheap and encloses the outline; 2 spare pixels cover partly filled edges,
    // so 640 units give 12. The size is tested before rendering, so an oversized glyph never
    // allocates its bitmap.
    const long width = (box.xMax - box.xMin) / 64 + 2, rows = (box.yMax - box.yMin) / 64 + 2;
    if (width * rows > kLargeGlyphPixels) return nullptr;
    FT_GlyphSlot slot = font.face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      out.left = slot->bitmap_left;
      out.top = slot->bitmap_top;
      CopyBitmap(slot->bitmap, &out);
    }
  }
  // A glyph that has no outline or fails to render is kept as an empty bitmap, so it is not tried
  // again. The size is taken here because the bitmap is moved away below.
  const size_t bytes = out.coverage.size() + sizeof(GlyphBitmap);
  // Once the shared budget is full, the bitmap goes to a scratch slot that the next uncached glyph
  // overwrites, so the caller must finish with it before rendering another.
  if (font.cachedBytes && *font.cachedBytes + bytes > kGlyphCacheBytes) {
    GlyphBitmap& scratch = font.sharedScratch ? *font.sharedScratch : font.scratch;
    scratch = std::move(out);
    return &scratch;
  }
  if (font.cachedBytes) *font.cachedBytes += bytes;
  font.ownBytes += bytes;
  return &font.rendered.emplace(key, std::move(out)).first->second;
}

bool GlyphBoxOf(SizedFont& font, unsigned char code, GlyphBox* box) {
  FT_Outline* outline = LoadOutline(font, code, 0);
  if (!outline || outline->n_points == 0) return false;
  FT_BBox b;
  // This box is exact, unlike the control box, which can reach past the ink of a curve.
  if (FT_Outline_Get_BBox(outline, &b) != 0 || b.xMax <= b.xMin || b.yMax <= b.yMin) return false;
  // 26.6 pixels at the font's resolution.
  const double dots = 300.0 / (64.0 * font.dpi);
  *box = {b.xMin * dots, b.yMin * dots, b.xMax * dots, b.yMax * dots};
  return true;
}

}  // namespace glyfrule
