// The run sequence of one glyfrule job.
#ifndef GLYFRULE_RUN_RUN_JOB_H_
#define GLYFRULE_RUN_RUN_JOB_H_

#include <string_view>
#include <vector>

#include "glyfrule/printer_port.h"

namespace glyfrule {

/// Reads `args`, derives the grid, sends the paper selection (A4 jobs
/// only), the fonts and every page through `port` (already open) and
/// closes it; then exits 0. Every other ending
/// goes through the exits of run/exits.h. Does not return.
[[noreturn]] void RunJob(const std::vector<std::string_view>& args, PrinterPort& port);

}  // namespace glyfrule

#endif  // GLYFRULE_RUN_RUN_JOB_H_
