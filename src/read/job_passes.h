// The passes over the whole job, once every page is read: what no page
// can tell alone.
#ifndef GLYFRULE_READ_JOB_PASSES_H_
#define GLYFRULE_READ_JOB_PASSES_H_

#include <vector>

#include "read/sheet_reader.h"

namespace glyfrule {

/// The job-level passes over `characters` (every character of the job, in
/// code order), in their order: the space, read from its end mark against
/// the "!" row that `pages` hold, on one page or two (ReadSpace); then
/// the whole-dot steps that the job's rows together say a printer makes
/// (CheckWholeDotSteps), which hold the space, read just before, to where
/// its mark stands. Cannot fail: a character either pass cannot read
/// keeps its reason or gets one.
void RunJobPasses(const std::vector<PageReading>& pages, std::vector<CharacterReading>* characters);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_JOB_PASSES_H_
