// The one place a glyfrule run ends the process.
#ifndef GLYFRULE_RUN_END_RUN_H_
#define GLYFRULE_RUN_END_RUN_H_

namespace glyfrule {

/// Ends the process with exit status `status` (std::exit, so standard
/// streams are flushed). Every exit of run/exits.h and RunJob ends here.
/// It lives in its own file, linked only into the program, so that a test
/// can link an ending of its own that unwinds instead.
[[noreturn]] void EndRun(int status);

}  // namespace glyfrule

#endif  // GLYFRULE_RUN_END_RUN_H_
