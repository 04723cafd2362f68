// The PageDevice that renders: fonts from fontconfig and FreeType, pages
// as Leptonica rasters written to PNG files as they end.
#ifndef GLYFRULE_RENDER_RASTER_DEVICE_H_
#define GLYFRULE_RENDER_RASTER_DEVICE_H_

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/font_face.h"
#include "render/font_resolve.h"
#include "render/page_device.h"
#include "render/page_raster.h"

namespace glyfrule {

/// What the device needs to know from the command line.
struct DeviceSetup {
  PageGeometry page = GeometryOf(Paper::kLetter);
  int dpi = 300;                         ///< 300, 600 or 1200
  std::string primaryFont = "serif";     ///< name or file for the primary font
  std::string secondaryFont = "serif";
  std::map<int, std::string> typefaces;  ///< typeface number (or font ID) to font
  std::string prefix = "page";           ///< pages go to PREFIX-N.png
  bool mono = false;
  bool verbose = false;                  ///< say each page and font on standard error
};

/// Font sizes kept made at once. A sheet uses three or four; a stream
/// that asks for thousands of sizes rebuilds the least recently used ones
/// instead of keeping them all (each holds its glyph cache).
inline constexpr int kLiveFontSizes = 32;

class RasterDevice : public PageDevice {
 public:
  /// `config` and `library` must outlive the device.
  RasterDevice(DeviceSetup setup, FcConfig* config, FT_Library library);

  /// Resolves and opens the font; a font that cannot be found or opened
  /// ends the run (Fatal, status 1).
  int SelectFont(FontSlot slot, const FontRequest& request) override;
  Escapement EscapementOf(int font, unsigned char code) override;
  void DrawChar(int font, unsigned char code, double x, double y) override;
  void FillRect(double x, double y, double width, double height, int fill,
                double shadePercent) override;
  /// Writes the page; a page that cannot be written ends the run (Fatal).
  void EndPage() override;

  /// The font behind handle `font`, made again if it was let go.
  SizedFont& Font(int font) { return Live(font); }

  /// The name a request resolves to for `slot`: a --typeface mapping or
  /// the slot's font.
  const std::string& FontNameFor(FontSlot slot, const FontRequest& request) const;

 private:
  PIX* Page();
  int ToPixel(double dots) const;
  /// The SizedFont of `handle`, made if it is not live, now the most
  /// recently used; the least recently used past kLiveFontSizes is let go.
  SizedFont& Live(int handle);

  /// What a handle stands for, and its font while it is live.
  struct Handle {
    FontFile file;
    FT_Face face = nullptr;
    int quarterPoints = 0;
    std::unique_ptr<SizedFont> font;
    std::list<int>::iterator recent;  ///< its place in recent_, while live
  };

  DeviceSetup setup_;
  FcConfig* config_;
  FT_Library library_;
  int scale_;
  PixelBox clip_;
  PixOwner page_;
  int pageNumber_ = 0;
  std::map<std::pair<std::string, int>, FtFacePtr> faces_;  ///< by path and index
  std::vector<Handle> handles_;
  std::list<int> recent_;  ///< live handles, the most recently used first
  size_t cachedBytes_ = 0;
  GlyphBitmap scratch_;    ///< glyphs beyond the cache budget, for all fonts
  std::map<std::tuple<std::string, int, bool>, FontFile> resolved_;
  std::map<std::tuple<std::string, int, int>, int> opened_;  ///< path, index, quarters
};

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_RASTER_DEVICE_H_
