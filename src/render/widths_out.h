// The widths file: the escapement of codes 32..126 in the measured font.
#ifndef GLYFRULE_RENDER_WIDTHS_OUT_H_
#define GLYFRULE_RENDER_WIDTHS_OUT_H_

#include <optional>
#include <string>
#include <vector>

#include "render/escapement.h"
#include "render/font_face.h"

namespace glyfrule {

struct WidthRow {
  int code = 0;
  Escapement escapement;
  std::optional<GlyphBox> box;  ///< none for a glyph without ink
};

/// The text of the widths table for `rows`: JSON (an array of objects
/// with "code", "char", "width_dots", "advance_dots" and "ink_box", the
/// glyph box [left, bottom, right, top] or null) when `json`, else CSV with
/// the header code,char,width_dots,advance_dots,ink_left_dots,
/// ink_bottom_dots,ink_right_dots,ink_top_dots (the box's fields empty
/// for a glyph without ink). The advance has 4 decimals, the box 2; a char
/// that CSV would misread (",", "\"", " ") is quoted (CsvField).
std::string FormatWidths(const std::vector<WidthRow>& rows, bool json);

/// True when `path` ends in ".json" (any case): the JSON form is wanted.
bool WantsJson(const std::string& path);

/// Writes FormatWidths to `path` atomically. Returns false with `*error`.
bool WriteWidths(const std::string& path, const std::vector<WidthRow>& rows, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_WIDTHS_OUT_H_
