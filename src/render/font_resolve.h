// Finds font files with fontconfig: by family name (or any fontconfig
// pattern) or as a file, in the weight and posture a PCL request asks for.
#ifndef GLYFRULE_RENDER_FONT_RESOLVE_H_
#define GLYFRULE_RENDER_FONT_RESOLVE_H_

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <string_view>

namespace glyfrule {

struct FcConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

/// The fontconfig configuration with the system's fonts, or null when
/// fontconfig cannot load it.
FcConfigPtr LoadFontConfig();

/// A face in a font file.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;  ///< for messages
  std::string style;
};

/// The fontconfig weight closest to PCL stroke weight `strokeWeight`
/// (-7..7: 0 medium, 1 semi bold, 3 bold, 5 and above black).
int FontconfigWeight(int strokeWeight);

/// True when `name` names a font file rather than a family: it holds a
/// '/' or is an existing regular file.
bool NamesFontFile(std::string_view name);

/// Resolves `name` to a face of weight `strokeWeight` and, when `italic`,
/// an italic (or oblique) posture. `name` is a font file (NamesFontFile),
/// a family or fontconfig pattern ("DejaVu Serif", "Liberation Sans:bold")
/// or a generic family ("serif", "sans-serif", "monospace"). For a file the
/// bold or italic face of the file's family is taken when fontconfig knows
/// one; otherwise the file itself. Returns false with `*error` set when the
/// file cannot be read as a font or when no installed family matches the
/// name (fontconfig's fallback to another family counts as not found).
bool ResolveFont(FcConfig* config, std::string_view name, int strokeWeight, bool italic,
                 FontFile* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_FONT_RESOLVE_H_
