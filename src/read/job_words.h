// How the reader's messages count pages, name jobs and list images.
#ifndef GLYFRULE_READ_JOB_WORDS_H_
#define GLYFRULE_READ_JOB_WORDS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"

namespace glyfrule {

/// "1 page", "3 pages". Cannot fail.
std::string PagesText(size_t n);

/// The grid of job `s` (metrics `m`) as a user reads it: "12 points, 30
/// chars/line". Cannot fail.
std::string JobWords(const JobSettings& s, const GridMetrics& m);

/// Why a page of job `s` (metrics `m`) shows no ruler to be read by,
/// where it prints none: its first unit rule stands at or past the
/// printer's right edge, as at 1 point, whose units of 480 dots put unit
/// 5 at 2400; and the row length that prints one. Empty where the page
/// prints a unit rule. Cannot fail.
std::string NoRulerPrinted(const JobSettings& s, const GridMetrics& m);

/// The resolution a capture of `pixelsPerDot` pixels per sheet dot is
/// named by in messages: dpi to the nearest 25, as scanners offer them
/// (300, 600, 1200; 150 and 75 too). Cannot fail.
long ToldDpi(double pixelsPerDot);

/// `numbers` as a person lists them: "3", "3 and 8", "2, 3 and 8"; empty
/// for none. Cannot fail.
std::string NumberList(const std::vector<int>& numbers);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_JOB_WORDS_H_
