// The groff font directory: the lj4 device's DESC at 300 units an inch
// written once (or found already there, saying the same) and the font
// beside it.
#include "read/groff_directory.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "files/atomic_file.h"
#include "read/metric_files.h"

namespace glyfrule {
namespace {

/// The device's description lines, without comments and blank lines:
/// what groff reads of it.
std::string Settings(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out += line + "\n";
  return out;
}

}  // namespace

bool WriteGroffDirectory(const std::string& dir, const std::string& fontName,
                         const std::string& fontText, std::string* error) {
  const std::filesystem::path device = std::filesystem::path(dir) / "devlj4";
  std::error_code ec;
  std::filesystem::create_directories(device, ec);
  if (ec) {
    *error = "cannot make " + device.string() + ": " + ec.message();
    return false;
  }
  const std::string desc = FormatGroffDesc();
  const std::filesystem::path descPath = device / "DESC";
  if (std::filesystem::exists(descPath, ec)) {
    std::ifstream in(descPath, std::ios::binary);
    std::ostringstream held;
    held << in.rdbuf();
    // Another version's comments may differ; the settings must not, or
    // the fonts beside it were made for another device.
    if (!in || Settings(held.str()) != Settings(desc)) {
      *error = descPath.string() + " describes another device; glyfrule-read's fonts need its own "
               "DESC at 300 units an inch: give another folder";
      return false;
    }
  } else if (!WriteFileAtomically(descPath.string(), desc, error)) {
    return false;
  }
  return WriteFileAtomically((device / fontName).string(), fontText, error);
}

}  // namespace glyfrule
