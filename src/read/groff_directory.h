// A font directory for groff: the sheets' font and the lj4 device at 300
// units it needs, where `groff -F DIR` finds both.
#ifndef GLYFRULE_READ_GROFF_DIRECTORY_H_
#define GLYFRULE_READ_GROFF_DIRECTORY_H_

#include <string>

namespace glyfrule {

/// Writes `fontText` (FormatGroffFont) as DIR/devlj4/FONTNAME and
/// FormatGroffDesc as DIR/devlj4/DESC, making the folders as needed; each
/// file is written whole or not at all. A DESC already there is kept when
/// it is the same, so one folder gathers every font read. Returns false
/// with `*error` set (one line) when a folder or file cannot be made, or
/// when DIR/devlj4/DESC holds another device's description, which is
/// left as it is.
bool WriteGroffDirectory(const std::string& dir, const std::string& fontName,
                         const std::string& fontText, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_GROFF_DIRECTORY_H_
