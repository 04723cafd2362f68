// The PCL font designations of a job and the label's style suffixes.
#ifndef GLYFRULE_SETUP_FONT_SELECT_H_
#define GLYFRULE_SETUP_FONT_SELECT_H_

#include <string>

#include "glyfrule/job_settings.h"
#include "glyfrule/printer_port.h"

namespace glyfrule {

/// Capacity of each font sequence.
inline constexpr std::size_t kFontSelectCapacity = 80;

struct FontSelect {
  std::string secondary;  ///< designates the font of the scale and label
  std::string primary;    ///< selects the font being measured
};

/// The secondary designation every job starts from: PC-8, proportional,
/// 10 points, upright, medium, typeface 4101.
std::string DefaultSecondaryFontSelect();

/// Appends ".Bold" and ".Italic" to settings->labelText as the stroke
/// weight and italic flag ask (each cut to kLabelCapacity) and builds the
/// two font sequences from the settings. Cannot fail.
FontSelect BuildFontSelect(JobSettings* settings);

/// Sends the secondary sequence and then the primary one as one write.
/// Returns false on a failed write.
bool SendFontSelect(PrinterPort& port, const FontSelect& fonts);

}  // namespace glyfrule

#endif  // GLYFRULE_SETUP_FONT_SELECT_H_
