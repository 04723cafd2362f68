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

/// The lj4 device of FormatGroffDesc (res 300, unitwidth 25400,
/// sizescale 4): the width of `widthDots` at `pointSize` points in its
/// units at the unit width of 25400 quarter points (dots × 25400 / (4 ×
/// points)), rounded half up. The system's device (res 1200, unitwidth
/// 6350) gives the same number: 1200 / 300 = 25400 / 6350.
int GroffUnits(int widthDots, int pointSize);

/// The DESC of groff's lj4 device at 300 units an inch: the system's
/// devlj4/DESC (so its own fonts stay right) with res 300 and unitwidth
/// 25400 in place of 1200 and 6350. groff then sends no ESC&u, and the
/// printer moves each character by its advance in whole dots, as on the
/// sheets; under the system's 1200 units it rounds to quarter dots, and
/// lines set with the sheets' widths end short of the margin.
std::string FormatGroffDesc();

/// The AFM file of `characters` (codes 32..126), named `fontName`, for
/// the job `settings`: every character read, with the ruler's whole-dot
/// width in 1/1000 em; those not read are left out and named in a comment
/// with the reason. Bounding boxes are not measured by the sheets and are
/// given as 0 0 0 0. Never fails.
std::string FormatAfm(const std::vector<CharacterReading>& characters,
                      const JobSettings& settings, const std::string& fontName);

/// The groff font description of `characters` for the lj4 device of
/// FormatGroffDesc, named
/// `fontName`, that selects the font as the sheets did (typeface from
/// -F, PC-8, proportional, stroke weight and posture) and gives each
/// character read its whole-dot width in the device's units (GroffUnits); the space
/// gives spacewidth. Those not read are left out and named in a comment;
/// an unread space leaves spacewidth to groff (a third of an em).
/// Never fails.
std::string FormatGroffFont(const std::vector<CharacterReading>& characters,
                            const JobSettings& settings, const std::string& fontName);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_METRIC_FILES_H_
