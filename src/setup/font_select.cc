#include "setup/font_select.h"

#include <cstdint>

#include "print/primitives.h"

namespace glyfrule {

namespace {

void AppendCut(std::string* text, std::string_view tail, std::size_t capacity) {
  text->append(tail);
  if (text->size() > capacity) text->resize(capacity);
}

std::string Esc(std::string_view rest) {
  std::string text{kEsc};
  text += rest;
  return text;
}

}  // namespace

std::string DefaultSecondaryFontSelect() {
  return Esc(")10U") + Esc(")s1p10v0s0b4101T");
}

FontSelect BuildFontSelect(JobSettings* settings) {
  std::string stroke = "0b";
  if (settings->strokeWeight != 0) {
    AppendCut(&settings->labelText, ".Bold", kLabelCapacity);
    stroke = NumberText(settings->strokeWeight, 1) + "b";
  }
  std::string styleAndStroke = "0s" + stroke;
  if (settings->italic) {
    AppendCut(&settings->labelText, ".Italic", kLabelCapacity);
    styleAndStroke = "1s" + stroke;
  }
  // The height field holds the point size as an 8-bit value; the sound
  // sizes (1..218) all fit.
  const uint8_t height = static_cast<uint8_t>(settings->pointSize);

  FontSelect fonts;
  fonts.secondary = DefaultSecondaryFontSelect();
  fonts.primary = Esc("(10U") + Esc("(s1p") + NumberText(height, 1) + "v" + styleAndStroke;
  if (settings->softFont) {
    // The user's downloaded font is selected by its ID; the secondary
    // font is pinned to ID 4101 as well.
    AppendCut(&fonts.secondary, Esc(")4101X"), kFontSelectCapacity);
    fonts.primary = Esc("(") + settings->fontNumber + "X";
  } else if (!settings->fontNumber.empty()) {
    AppendCut(&fonts.primary, settings->fontNumber + "T", kFontSelectCapacity);
  } else {
    fonts.primary.back() = 'B';  // the stroke field's letter ends the sequence
  }
  return fonts;
}

bool SendFontSelect(PrinterPort& port, const FontSelect& fonts) {
  return port.Write(fonts.secondary + fonts.primary);
}

}  // namespace glyfrule
