// The image libraries' own messages kept off standard error. Each tool
// says what went wrong in one line of its own; libpng's, libjpeg's and
// libtiff's reasons reach that line through per-decoder handlers (see
// the decoders), and what would still go to the libraries' global
// handlers is dropped here.
#ifndef GLYFRULE_IMAGE_LIBRARY_MESSAGES_H_
#define GLYFRULE_IMAGE_LIBRARY_MESSAGES_H_

namespace glyfrule {

/// Silences Leptonica (its message severity and the text it writes to
/// standard error whatever the severity) and libtiff's global error
/// and warning handlers, for the whole process. Safe to call from any
/// thread and any number of times; the work is done once.
void QuietImageLibraries();

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_LIBRARY_MESSAGES_H_
