// The job-level passes: the space, which its own page cannot read where
// the "!" row lies on the next, and the whole-dot steps, which only all
// of the job's rows together decide.
#include "read/job_passes.h"

#include "read/space_reading.h"
#include "read/whole_dots.h"

namespace glyfrule {

void RunJobPasses(const std::vector<PageReading>& pages, std::vector<CharacterReading>* characters) {
  ReadSpace(pages, characters);
  CheckWholeDotSteps(characters);
}

}  // namespace glyfrule
