/*
 * Turns the paper findings of a finished run into user warnings, each with the option value that
 * would settle the mismatch. The two conditions are tested independently, so one run can give
 * both.
 */
#include "render/paper_notes.h"

#include <cctype>

namespace glyfrule {
namespace {

std::string OptionValue(Paper paper) {
  std::string name = PaperName(paper);
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF. "Letter" becomes "letter", the spelling shown after --paper=.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::vector<std::string> PaperNotes(const PrinterReport& report, Paper loaded) {
  std::vector<std::string> notes;
  if (report.otherPaperAsked)
    notes.push_back(std::string("the job asks for ") + PaperName(*report.otherPaperAsked) +
                    " paper but is rendered on " + PaperName(loaded) + " (--paper=" +
                    OptionValue(*report.otherPaperAsked) + " renders it as asked)");
  if (report.pagesRanTogether)
    notes.push_back(std::string("the pages run into each other on ") + PaperName(loaded) +
                    ": the job ends its pages where Letter paper ends (render it with "
                    "--paper=letter, or make it with glyfrule --paper=" +
                    OptionValue(loaded) + ")");
  return notes;
}

}  // namespace glyfrule
