// How the reader's messages count pages, name jobs and list images, so
// that every message says it alike.
#include "read/job_words.h"

namespace glyfrule {

std::string PagesText(size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

std::string JobWords(const JobSettings& s, const GridMetrics& m) {
  return std::to_string(s.pointSize) + " points, " + std::to_string(m.rowLength) + " chars/line";
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string text;
  for (size_t k = 0; k < numbers.size(); ++k)
    text += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
  return text;
}

}  // namespace glyfrule
