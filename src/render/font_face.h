// A font face at one height: its escapements and rendered glyphs (FreeType).
#ifndef GLYFRULE_RENDER_FONT_FACE_H_
#define GLYFRULE_RENDER_FONT_FACE_H_

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/escapement.h"
#include "render/font_resolve.h"

namespace glyfrule {

struct FtLibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;

struct FtFaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

/// A FreeType library, or null when FreeType cannot start.
FtLibraryPtr OpenFreeType();

/// Coverage of one rendered glyph, 0 (none) to 255 (full), in output pixels.
struct GlyphBitmap {
  int left = 0;  ///< from the pen position to the first column
  int top = 0;   ///< from the baseline up to the first row
  int width = 0;
  int rows = 0;
  std::vector<unsigned char> coverage;  ///< rows * width, row by row
};

/// Sub-pixel steps of a glyph's position (eighths of a pixel).
inline constexpr int kGlyphPhases = 8;

/// Rendered glyphs are kept up to this many bytes of coverage in all; past
/// it a glyph is rendered for each use, so a stream of many huge sizes
/// cannot exhaust memory.
inline constexpr size_t kGlyphCacheBytes = 64u << 20;

/// Opens face `index` of the font file `path`. Null when FreeType cannot.
FtFacePtr OpenFace(FT_Library library, const std::string& path, int index);

/// One face at one height and output resolution. Several share a face,
/// which the caller keeps open while they live.
struct SizedFont {
  FT_Face face = nullptr;  ///< not owned
  FontFile file;
  int quarterPoints = 0;
  int dpi = 300;
  std::array<FT_UInt, 256> glyph{};  ///< glyph index per code, 0 when none
  std::array<Escapement, 256> escapement{};
  std::unordered_map<int, GlyphBitmap> rendered;  ///< by code * kGlyphPhases + phase
  size_t* cachedBytes = nullptr;  ///< shared budget of all fonts, or null: no limit
  size_t ownBytes = 0;            ///< what this font's `rendered` adds to it
  GlyphBitmap scratch;            ///< the last glyph rendered beyond the budget
  /// Where a glyph beyond the budget goes instead of `scratch` when set:
  /// one for all fonts, so their number does not multiply it.
  GlyphBitmap* sharedScratch = nullptr;
};

/// Makes the font of `face` (file `file`) at `quarterPoints` / 4 points
/// for output at `dpi` and computes the escapement of every code: the
/// glyph's unhinted design advance (FT_LOAD_NO_SCALE, as linearHoriAdvance
/// scales it) through EscapementOf. Codes map through PC-8; a code without
/// a glyph moves by the width of the space. Returns null with `*error` set
/// when the face cannot take that size.
std::unique_ptr<SizedFont> MakeSizedFont(FT_Face face, const FontFile& file, int quarterPoints,
                                         int dpi, std::string* error);

/// Glyphs larger than this many pixels are not rendered whole: they are
/// drawn straight onto the page, clipped (DrawLargeGlyph).
inline constexpr long kLargeGlyphPixels = 1L << 22;

/// The coverage of `code` drawn with its pen position `phase` eighths of a
/// pixel right of a whole pixel, rendered unhinted; kept for later calls
/// while the budget allows. Valid until the next call. An empty bitmap when
/// the code has no glyph or FreeType fails; null when the glyph is larger
/// than kLargeGlyphPixels.
const GlyphBitmap* RenderGlyph(SizedFont& font, unsigned char code, int phase);

/// Loads the unhinted outline of `code` at the font's size, moved right by
/// `phase` eighths of a pixel, into the face's glyph slot. Null when the
/// code has no outline glyph. Valid until the face loads another glyph.
FT_Outline* LoadOutline(SizedFont& font, unsigned char code, int phase);

/// A glyph's ink as its outline bounds it: dots of 1/300 inch from its
/// origin on the baseline, y up (bottom is negative below the baseline).
struct GlyphBox {
  double left = 0, bottom = 0, right = 0, top = 0;
};

/// The exact box of the unhinted outline of `code` at the font's size
/// (FT_Outline_Get_BBox, not the control points' box), in 300-dpi dots
/// whatever the font's output resolution. False when the code has no
/// outline or an empty one, as the space has.
bool GlyphBoxOf(SizedFont& font, unsigned char code, GlyphBox* box);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_FONT_FACE_H_
