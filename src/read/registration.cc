#include "read/registration.h"

#include <cmath>
#include <cstdio>

#include "read/grid_finder.h"

namespace glyfrule {

// For now the sighting is the ruler finder's, and the model only checks
// what it counted; the fit itself is the rules' least squares.

DotFrame GridSighting::Rough() const {
  DotFrame f;
  const double s = pixelsPerDotY;
  f.xx = s, f.xy = 0, f.yx = shear * s, f.yy = s;
  f.oy = topY;
  f.ox = leftX + shear * (topY - midY);
  return f;
}

double PageFit::turnDegrees() const { return std::atan2(frame.xy, frame.xx) * 180.0 / M_PI; }
double PageFit::scaleX() const { return std::hypot(frame.xx, frame.xy); }
double PageFit::scaleY() const { return std::hypot(frame.yx, frame.yy); }

bool SightGrid(const InkImage& img, GridSighting* s, std::string* error) {
  RulerSighting r;
  if (!SightRuler(img, &r, error)) return false;
  s->shear = r.shear, s->midY = r.midY, s->leftX = r.edgeX;
  s->topY = r.topY, s->bottomY = r.bottomY, s->pixelsPerDotY = r.pixelsPerDotY;
  return true;
}

bool RegisterPage(const InkImage& img, const GridSighting& sighting, const SheetModel& model,
                  PageFit* fit, std::string* error) {
  (void)sighting;
  const GridMetrics& m = model.metrics;
  RulerSighting r;
  if (!SightRuler(img, &r, error)) return false;
  if (r.pixelsPerDotY < 0.9) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "scanned at about %.0f dpi; reading needs 300 dpi or more",
                  25.0 * std::lround(12 * r.pixelsPerDotY));
    *error = buf;
    return false;
  }
  if (r.topUnit != m.rulerTop || r.firstUnit != FirstUnit(m)) {
    *error = "the ruler has " + std::to_string(r.topUnit) + " units; " + model.jobName + " prints " +
             std::to_string(m.rulerTop);
    return false;
  }
  if (!FitDotFrame(img, r, m.rowLength, &fit->frame, error)) return false;
  const double R = m.rowLength;
  const double unit = R * fit->scaleX() / fit->scaleY();
  if (std::abs(unit - R) > 0.01 * R + 0.1) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "the ruler's units are %.0f dots apart; ", unit);
    *error = buf + model.jobName + " prints " + std::to_string(m.rowLength);
    return false;
  }
  fit->rulesExpected = static_cast<int>(model.rules.size());
  fit->rulesMatched = fit->rulesExpected;
  return true;
}

}  // namespace glyfrule
