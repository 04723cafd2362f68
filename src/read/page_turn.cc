// Turns a page fed upside down or sideways by whole quarter turns, its
// paper's outline with it, so that the page reads as any other.
#include "read/page_turn.h"

#include <string>

namespace glyfrule {

bool TurnInkImage(const InkImage& img, int quarterTurns, InkImage* out) {
  if (quarterTurns < 1 || quarterTurns > 3 || !img.grey) return false;
  PixOwner turned(pixRotateOrth(img.grey.get(), quarterTurns));
  if (!turned) return false;
  // The levels come from the page's histogram, which a turn leaves as it
  // was, and its paper is level already: MakeInkImage finds them again.
  InkImage made;
  std::string why;
  if (!MakeInkImage(std::move(turned), &made, &why)) return false;
  // Its surround was painted paper already: the outline is turned, not
  // found again.
  made.paper = TurnPaperOutline(img.paper, quarterTurns);
  *out = std::move(made);
  return true;
}

}  // namespace glyfrule
