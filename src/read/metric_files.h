// The widths as font-metric files: AFM, and a font description for
// groff's lj4 device, so that text set with them lands where the printer
// puts it.
#ifndef GLYFRULE_READ_METRIC_FILES_H_
#define GLYFRULE_READ_METRIC_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "glyfrule/job_settings.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// Longest font name taken: PostScript's limit for a FontName.
inline constexpr std::size_t kMaxFontNameLength = 63;

/// True when `name` may name a font in both files: 1 to
/// kMaxFontNameLength letters, digits, '.', '_' or '-'.
bool IsFontName(std::string_view name);

/// "PCL" and the typeface number of -F ("PCL4101"), or "PCL" without one.
std::string DefaultFontName(const JobSettings& settings);

/// `widthDots` at `pointSize` points in 1/1000 em (width × 72000 / (300 ×
/// points)), rounded half up to a whole unit as AFM readers expect.
int AfmUnits(int widthDots, int pointSize);

/// groff's lj4 device (DESC: res 1200, unitwidth 6350, sizescale 4): the
/// width of `widthDots` at `pointSize` points in its units at the unit
/// width of 6350 quarter points (dots × 6350 / points), rounded half up.
int Lj4Units(int widthDots, int pointSize);

/// The AFM file of `characters` (codes 32..126), named `fontName`, for
/// the job `settings`: every character read, with the ruler's whole-dot
/// width in 1/1000 em; those not read are left out and named in a comment
/// with the reason. Bounding boxes are not measured by the sheets and are
/// given as 0 0 0 0. Never fails.
std::string FormatAfm(const std::vector<CharacterReading>& characters,
                      const JobSettings& settings, const std::string& fontName);

/// The groff font description of `characters` for the lj4 device, named
/// `fontName`, that selects the font as the sheets did (typeface from
/// -F, PC-8, proportional, stroke weight and posture) and gives each
/// character read its whole-dot width in the device's units; the space
/// gives spacewidth. Those not read are left out and named in a comment;
/// an unread space leaves spacewidth to groff (a third of an em).
/// Never fails.
std::string FormatGroffFont(const std::vector<CharacterReading>& characters,
                            const JobSettings& settings, const std::string& fontName);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_METRIC_FILES_H_
