// The y plane of a page's ruler from its rules' ends.
#ifndef GLYFRULE_READ_RULE_ENDS_H_
#define GLYFRULE_READ_RULE_ENDS_H_

#include <string>
#include <vector>

#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/registration.h"
#include "read/rule_fit.h"
#include "read/rule_pattern.h"
#include "read/sheet_model.h"

namespace glyfrule {

/// The y plane Y = b0 + b1 px + b2 py from the rules' bottom ends
/// (model.rulesBottom) and the left edge's top end (model.rulesTop),
/// along the x plane `a`. The heavy rules' bottoms and the edge's top are
/// the clean ends (numbers stand on the fifth units' tops, a hairline's
/// end fades in blur); the hairlines' tops stand in for the edge's where
/// the scan cut it off, where a blot lengthened it above the line
/// most of them share, or where it stands below the line most of those
/// clear of the numbers share: the whole top line hangs on that one end.
/// A few ends off the plane the rest share, a blot's or an erasure's,
/// are left out (LeaveOutStrays); `*samples` keeps the ends fitted.
bool FitRuleEnds(const InkImage& img, const GridSighting& g, const PatternPlacing& p, const SheetModel& model,
                 const std::vector<FitRule>& rules, const double a[3], double b[3],
                 std::vector<PlaneSample>* samples, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULE_ENDS_H_
