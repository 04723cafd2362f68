/*
 * Checks the escape sequences that select the secondary and primary fonts, and the label text that
 * BuildFontSelect changes in the settings it is given. The primary font follows the settings,
 * while the secondary keeps its own size and style. SendFontSelect then passes both strings to a
 * port, here one that keeps its writes in memory.
 */
#include "setup/font_select.h"

#include <gtest/gtest.h>

#include "print/memory_printer_port.h"

namespace glyfrule {
namespace {

// Writes ESC as "{ESC}" so failures read like the sequences they are.
std::string Show(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += (c == 27) ? std::string("{ESC}") : std::string(1, c);
  return out;
}

TEST(BuildFontSelect, BuildsBothSequencesAndTheLabel) {
  // Stays at 10 points and upright even when the settings ask for size 24 or italic; a soft font
  // only adds one more sequence to it.
  const std::string kSecondary = "{ESC})10U{ESC})s1p10v0s0b4101T";
  const std::string kSoftSecondary = kSecondary + "{ESC})4101X";
  const struct {
    JobSettings settings;
    const char* label;
    std::string secondary;
    // Ends in B without a font number and in T with one, as a capital letter closes a combined
    // sequence. A soft font is picked by its number alone, without size or style.
    const char* primary;
  } cases[] = {
      {{}, "Sample", kSecondary, "{ESC}(10U{ESC}(s1p10v0s0B"},
      {{.strokeWeight = 3}, "Sample.Bold", kSecondary, "{ESC}(10U{ESC}(s1p10v0s3B"},
      {{.strokeWeight = 2, .italic = true}, "Sample.Bold.Italic", kSecondary,
       "{ESC}(10U{ESC}(s1p10v1s2B"},
      {{.pointSize = 24, .italic = true}, "Sample.Italic", kSecondary,
       "{ESC}(10U{ESC}(s1p24v1s0B"},
      {{.fontNumber = "4148", .pointSize = 12}, "Sample", kSecondary,
       "{ESC}(10U{ESC}(s1p12v0s0b4148T"},
      {{.fontNumber = "4148", .pointSize = 8, .strokeWeight = 7}, "Sample.Bold", kSecondary,
       "{ESC}(10U{ESC}(s1p8v0s7b4148T"},
      {{.fontNumber = "5", .softFont = true}, "Sample", kSoftSecondary, "{ESC}(5X"},
      {{.fontNumber = "5", .strokeWeight = 3, .italic = true, .softFont = true},
       "Sample.Bold.Italic", kSoftSecondary, "{ESC}(5X"},
      {{.softFont = true}, "Sample", kSoftSecondary, "{ESC}(X"},
  };
  // A copy, because BuildFontSelect writes the extended label back into the settings.
  for (auto c : cases) {
    SCOPED_TRACE(c.primary);
    c.settings.labelText = "Sample";
    const FontSelect fonts = BuildFontSelect(&c.settings);
    EXPECT_EQ(c.settings.labelText, c.label);
    EXPECT_EQ(Show(fonts.secondary), c.secondary);
    EXPECT_EQ(Show(fonts.primary), c.primary);
  }
}

TEST(BuildFontSelect, CutsTheLabelAt80) {
  const struct {
    std::size_t length;
    // What fits of .Bold.Italic: 73 letters leave room for 7 characters, .Bold.I.
    std::string suffix;
  } cases[] = {{0, ".Bold.Italic"}, {76, ".Bol"}, {73, ".Bold.I"}, {80, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    JobSettings s{.labelText = std::string(c.length, 'L'), .strokeWeight = 3, .italic = true};
    BuildFontSelect(&s);
    EXPECT_EQ(s.labelText, std::string(c.length, 'L') + c.suffix);
  }
}

TEST(SendFontSelect, SendsSecondaryThenPrimaryInOneWrite) {
  JobSettings s;
  MemoryPrinterPort port;
  ASSERT_TRUE(SendFontSelect(port, BuildFontSelect(&s)));
  ASSERT_EQ(port.writes.size(), 1u);
  const std::string want =
      "\x1b)10U\x1b)s1p10v0s0b4101T\x1b(10U\x1b(s1p10v0s0B";
  EXPECT_EQ(port.writes[0], want);
  // 5 + 17 bytes for the secondary font, 5 + 12 for the primary.
  EXPECT_EQ(want.size(), 39u);
}

}  // namespace
}  // namespace glyfrule
