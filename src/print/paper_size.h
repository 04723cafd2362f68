// What the paper asks of the stream beyond the sheet itself.
//
// The pages of a Letter job end by the printer's perforation skip: the
// line end after the label line at y = 3000 falls below the 60 lines of
// Letter's text area. A4's text area holds 64 lines, so there the next
// sheet would print over this one. An A4 job therefore selects A4 and
// ends every page with a form feed; a Letter job sends neither, so its
// stream stays as it always was.
#ifndef GLYFRULE_PRINT_PAPER_SIZE_H_
#define GLYFRULE_PRINT_PAPER_SIZE_H_

#include <string_view>

#include "glyfrule/job_settings.h"
#include "glyfrule/printer_port.h"

namespace glyfrule {

/// ESC "&l26A": page size A4.
inline constexpr std::string_view kA4PageSize = "\x1b&l26A";
inline constexpr char kFormFeed = '\f';

/// Opens the job for its paper: kA4PageSize as one write when
/// settings.a4Paper is set, nothing otherwise. Returns false on a failed
/// write.
bool SendPaperSelect(PrinterPort& port, const JobSettings& settings);

/// Ends a page after its label line: a form feed as one write when
/// settings.a4Paper is set, nothing otherwise. Returns false on a failed
/// write.
bool SendPageEnd(PrinterPort& port, const JobSettings& settings);

}  // namespace glyfrule

#endif  // GLYFRULE_PRINT_PAPER_SIZE_H_
