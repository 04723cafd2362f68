#include "setup/derive_metrics.h"

#include <cmath>

namespace glyfrule {

namespace {

constexpr uint16_t kDotsPerInch = 300;
constexpr uint16_t kPointsPerInch = 72;
constexpr uint16_t kFirstGuessSpan = 2399;  // one dot short of the ruler
constexpr uint16_t kBandLow = 12000;        // 4 inches, times 10
constexpr uint16_t kBandHigh = 19200;       // 6.4 inches, times 10
constexpr double kRulerSpan = 2400;         // 8 inches
constexpr uint16_t kLeading = 15;
constexpr uint16_t kPageHeight = 2900;
constexpr uint16_t kCharacterCount = 95;

uint16_t Mul16(unsigned a, unsigned b) { return static_cast<uint16_t>(a * b); }

/// The band test's product, in the 16 bits the grid's quantities are
/// kept in. No point size from 1 to 218 takes it near the limit (23970
/// at most), so the cut never changes a row length.
uint16_t BandProduct(uint16_t rowLength, uint16_t pointDots) {
  return Mul16(Mul16(rowLength, pointDots), 10);
}

}  // namespace

int16_t CeilDiv(double x, int16_t d) {
  const double q = x / d;
  const int16_t f = static_cast<int16_t>(std::trunc(q));
  if (static_cast<int16_t>(f * d) == x) return f;
  return f >= 0 ? int16_t(f + 1) : int16_t(f - 1);
}

GridMetrics DeriveMetrics(const JobSettings& settings) {
  GridMetrics m;
  m.pointDots = Mul16(settings.pointSize, kDotsPerInch) / kPointsPerInch;
  if (settings.rowLength != 0) {
    // A row length the user gave is kept: the help promises n per row.
    m.rowLength = settings.rowLength;
  } else {
    m.rowLength = kFirstGuessSpan / m.pointDots;
    while (BandProduct(m.rowLength, m.pointDots) > kBandHigh) --m.rowLength;
    while (BandProduct(m.rowLength, m.pointDots) < kBandLow) ++m.rowLength;
  }
  m.rulerTop = static_cast<uint16_t>(std::trunc(kRulerSpan / m.rowLength)) / 5 * 5;
  m.lineHeight = m.pointDots + kLeading;
  m.rowsPerPage = kPageHeight / m.lineHeight - 3;
  m.pageCount = static_cast<uint8_t>(CeilDiv(kCharacterCount, m.rowsPerPage + 1));
  return m;
}

}  // namespace glyfrule
