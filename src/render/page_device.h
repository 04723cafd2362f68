// What the printer state machine draws on: fonts and a page raster behind
// one interface, so the state machine runs in tests without FreeType or
// Leptonica.
#ifndef GLYFRULE_RENDER_PAGE_DEVICE_H_
#define GLYFRULE_RENDER_PAGE_DEVICE_H_

#include "render/escapement.h"

namespace glyfrule {

enum class FontSlot { kPrimary = 0, kSecondary = 1 };

/// A font as a PCL stream asks for it.
struct FontRequest {
  int symbolSet = 277;     ///< PCL symbol-set number (10U is 10 * 32 + 'U' - 64 = 341)
  int spacing = 0;         ///< 0 fixed, 1 proportional
  double pitch = 10;       ///< characters per inch (kept, not used for scaling)
  int heightQuarters = 48; ///< height in quarter points: the em size
  int style = 0;           ///< posture in the low two bits: 1 and 2 are italic
  int strokeWeight = 0;    ///< -7..7; 0 medium, 3 bold
  int typeface = 4099;     ///< typeface family number
  int fontId = -1;         ///< >= 0 once the font was selected by ID
  bool operator==(const FontRequest&) const = default;
};

/// Fonts and marks of the virtual printer. Positions are PCL units
/// (dots at 300 per inch) from the paper's top-left corner; the printer
/// has already added the logical page's offset and the top margin.
class PageDevice {
 public:
  virtual ~PageDevice() = default;

  /// A handle of the font `request` selects for `slot`, or -1 when the
  /// font cannot be loaded (the device has then reported why).
  virtual int SelectFont(FontSlot slot, const FontRequest& request) = 0;

  /// The escapement of `code` in font `font` (a handle of SelectFont).
  virtual Escapement EscapementOf(int font, unsigned char code) = 0;

  /// Draws `code` of `font` with its origin on the baseline at (x, y).
  virtual void DrawChar(int font, unsigned char code, double x, double y) = 0;

  /// Fills the rectangle with its top-left corner at (x, y): `fill` 0
  /// black, 1 white, 2 grey at `shadePercent` percent black.
  virtual void FillRect(double x, double y, double width, double height, int fill,
                        double shadePercent) = 0;

  /// The page under way is done: output it. The next marks start a fresh page.
  virtual void EndPage() = 0;
};

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PAGE_DEVICE_H_
