// The settings of one run, as the command line gives them.
#ifndef GLYFRULE_JOB_SETTINGS_H_
#define GLYFRULE_JOB_SETTINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyfrule {

/// Capacities of the texts in JobSettings; a longer value is cut here.
inline constexpr std::size_t kLabelCapacity = 80;
inline constexpr std::size_t kFontNumberCapacity = 10;

struct JobSettings {
  std::string labelText{};   ///< free text, at most kLabelCapacity bytes
  std::string fontNumber{};  ///< digits of /F, at most kFontNumberCapacity
  uint16_t pointSize = 10;   ///< /P
  uint16_t rowLength = 0;    ///< /C or /N; 0 lets DeriveMetrics choose
  uint8_t strokeWeight = 0;  ///< /B, 0..7
  bool italic = false;       ///< /I
  bool softFont = false;     ///< /S
  bool firstPageOnly = false;  ///< /D
  /// --paper=a4: the job selects A4 and ends each page with a form feed.
  bool a4Paper = false;
};

}  // namespace glyfrule

#endif  // GLYFRULE_JOB_SETTINGS_H_
