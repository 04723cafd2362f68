// The warnings a run gives when the job and the paper do not agree.
#ifndef GLYFRULE_RENDER_PAPER_NOTES_H_
#define GLYFRULE_RENDER_PAPER_NOTES_H_

#include <string>
#include <vector>

#include "render/page_geometry.h"
#include "render/printer.h"

namespace glyfrule {

/// The one-line warnings (without the program's name) for a run on
/// `loaded` paper that left `report`: a page size the stream asked for
/// that is not `loaded`, and Letter pages that ran into each other. Each
/// at most once; none when the job fits the paper. Cannot fail.
std::vector<std::string> PaperNotes(const PrinterReport& report, Paper loaded);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PAPER_NOTES_H_
