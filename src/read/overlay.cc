#include "read/overlay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

struct TempFile {  // removes the temporary file unless it was renamed
  std::string name;
  int fd = -1;
  ~TempFile() {
    if (fd >= 0) close(fd);
    if (!name.empty()) unlink(name.c_str());
  }
};

void Line(PIX* pix, const DotFrame& f, double X0, double Y0, double X1, double Y1, int width,
          l_uint8 r, l_uint8 g, l_uint8 b) {
  double x0, y0, x1, y1;
  f.ToPixel(X0, Y0, &x0, &y0);
  f.ToPixel(X1, Y1, &x1, &y1);
  pixRenderLineArb(pix, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                   static_cast<int>(y1), width, r, g, b);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size,
                         std::string* error) {
  TempFile tmp;
  std::string pattern = path + ".XXXXXX";
  tmp.fd = mkstemp(pattern.data());
  if (tmp.fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  tmp.name = pattern;
  const char* p = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(tmp.fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  fchmod(tmp.fd, 0644);
  const int fd = tmp.fd;
  tmp.fd = -1;
  if (close(fd) != 0 || rename(tmp.name.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  tmp.name.clear();
  return true;
}

bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& m,
                  const std::vector<CharacterReading>& rows, const std::string& path,
                  std::string* error) {
  PixOwner pix(pixConvert8To32(img.grey.get()));
  if (!pix) {
    *error = path + ": cannot draw the overlay";
    return false;
  }
  const DotFrame& f = page.frame;
  const double ppd = std::hypot(f.xx, f.xy);
  const int thin = std::max(1, static_cast<int>(std::lround(ppd)));
  for (int u = FirstUnit(m); u <= m.rulerTop; ++u) {
    const double X = u * double(m.rowLength) + UnitRuleWidth(u) / 2.0;
    Line(pix.get(), f, X, 0, X, kRuleHeight, thin, 0, 0, 255);
  }
  Line(pix.get(), f, 1, -20, 1, kRuleHeight + 20, 3 * thin, 0, 200, 0);
  BmfOwner font(bmfCreate(nullptr, ppd > 1.5 ? 16 : 8));
  const double pd = m.pointDots;
  for (const CharacterReading& c : rows) {
    const double end = (c.ok ? c.estimate : 0) * m.rowLength;
    const l_uint8 r = 255, g = 0, b = c.ok ? 0 : 255;
    if (c.ok) Line(pix.get(), f, end, c.rowY - 0.85 * pd, end, c.rowY + 0.35 * pd, 2 * thin, r, g, b);
    char text[64];
    if (c.ok)
      std::snprintf(text, sizeof text, "%c %d (%.2f)", c.code, c.widthDots, c.estimate);
    else
      std::snprintf(text, sizeof text, "%c ? not read", c.code);
    double x, y;
    f.ToPixel(c.ok ? end + 6 : 40, c.rowY, &x, &y);
    if (font)
      pixSetTextline(pix.get(), font.get(), text, (l_uint32(r) << 24) | (l_uint32(g) << 16) | (l_uint32(b) << 8),
                     static_cast<int>(x), static_cast<int>(y), nullptr, nullptr);
  }
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&data, &size, pix.get(), 0.0f) || !data) {
    *error = path + ": cannot encode the overlay";
    return false;
  }
  LeptBytes owner(data);
  return WriteFileAtomically(path, data, size, error);
}

}  // namespace glyfrule
