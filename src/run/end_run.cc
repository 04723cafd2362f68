/*
 * Ends the process without unwinding the callers' stack, so their locals are not destroyed.
 */
#include "run/end_run.h"

#include <cstdlib>

namespace glyfrule {

void EndRun(int status) { std::exit(status); }

}  // namespace glyfrule
