// Needs the fonts tools/setup.sh installs: fonts-dejavu-core,
// fonts-liberation2, fonts-freefont-ttf.
#include <gtest/gtest.h>

#include <vector>

#include "render/font_face.h"
#include "render/font_resolve.h"
#include "render/page_raster.h"

namespace glyfrule {
namespace {

class FontTest : public testing::Test {
 protected:
  FontFile Resolve(const std::string& name, int weight = 0, bool italic = false) {
    FontFile f;
    std::string error;
    EXPECT_TRUE(ResolveFont(config.get(), name, weight, italic, &f, &error)) << error;
    return f;
  }
  std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
  std::unique_ptr<SizedFont> Open(const std::string& name, int quarters, int dpi) {
    const FontFile file = Resolve(name);
    faces.push_back(OpenFace(freetype.get(), file.path, file.index));
    std::string error;
    auto font = faces.back() ? MakeSizedFont(faces.back().get(), file, quarters, dpi, &error)
                             : nullptr;
    EXPECT_TRUE(font) << name << ": " << error;
    return font;
  }

  FcConfigPtr config = LoadFontConfig();
  FtLibraryPtr freetype = OpenFreeType();
  std::vector<FtFacePtr> faces;
};

TEST_F(FontTest, FamiliesInTheirStyles) {
  EXPECT_EQ(BaseName(Resolve("DejaVu Serif").path), "DejaVuSerif.ttf");
  EXPECT_EQ(BaseName(Resolve("DejaVu Serif", 3).path), "DejaVuSerif-Bold.ttf");
  EXPECT_EQ(BaseName(Resolve("dejavu serif", 1).path), "DejaVuSerif-Bold.ttf");
  EXPECT_EQ(BaseName(Resolve("Liberation Serif", 0, true).path), "LiberationSerif-Italic.ttf");
  EXPECT_EQ(BaseName(Resolve("Liberation Serif", 3, true).path), "LiberationSerif-BoldItalic.ttf");
  EXPECT_FALSE(Resolve("serif").path.empty());
}

TEST_F(FontTest, FilesAndTheirFamilies) {
  const std::string regular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  EXPECT_EQ(Resolve(regular).path, regular);
  EXPECT_EQ(BaseName(Resolve(regular, 3).path), "LiberationSans-Bold.ttf");
}

TEST_F(FontTest, UnknownFamiliesAndFilesFail) {
  FontFile f;
  std::string error;
  EXPECT_FALSE(ResolveFont(config.get(), "No Such Family", 0, false, &f, &error));
  EXPECT_EQ(error, "no font matches 'No Such Family'");
  EXPECT_FALSE(ResolveFont(config.get(), "/nonexistent/font.ttf", 0, false, &f, &error));
  EXPECT_EQ(error, "cannot read font file /nonexistent/font.ttf");
}

TEST_F(FontTest, EscapementsFromTheDesignAdvances) {
  // Liberation Serif has the widths of the classic Times: at 10 points
  // space 10.42, A 30.09, i 11.58, W 39.33 dots.
  auto font = Open("Liberation Serif", 40, 300);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->escapement[' '].wholeDots, 10);
  EXPECT_EQ(font->escapement['A'].wholeDots, 30);
  EXPECT_EQ(font->escapement['i'].wholeDots, 12);
  EXPECT_EQ(font->escapement['W'].wholeDots, 39);
  EXPECT_NEAR(font->escapement['A'].exactDots, 1479 * 10 * 300 / (72.0 * 2048), 1e-9);
  // PC-8 0x82 is e acute; 127 has no character and moves like a space.
  EXPECT_NE(font->glyph[0x82], 0u);
  EXPECT_EQ(font->glyph[127], 0u);
  EXPECT_EQ(font->escapement[127].wholeDots, 10);

  // FreeSerif's "+" is 564 of 1000 units: 23.5 dots at 10 points, 24 whole.
  auto free = Open("FreeSerif", 40, 600);
  ASSERT_TRUE(free);
  EXPECT_DOUBLE_EQ(free->escapement['+'].exactDots, 23.5);
  EXPECT_EQ(free->escapement['+'].wholeDots, 24);
}

TEST_F(FontTest, GlyphsRenderAtTheOutputResolution) {
  // Two sizes on one shared face.
  auto at300 = Open("DejaVu Sans", 40, 300);
  auto at600 = Open("DejaVu Sans", 40, 600);
  ASSERT_TRUE(at300 && at600);
  const GlyphBitmap h300 = *RenderGlyph(*at300, 'H', 0);
  const GlyphBitmap h600 = *RenderGlyph(*at600, 'H', 0);
  EXPECT_EQ(RenderGlyph(*at300, 'H', 0)->rows, h300.rows);
  // Cap height of DejaVu Sans is 0.729 em: 30.4 pixels at 300 dpi.
  EXPECT_NEAR(h300.rows, 30.4, 1.5);
  EXPECT_NEAR(h600.rows, 2 * h300.rows, 2);
  EXPECT_EQ(RenderGlyph(*at300, ' ', 0)->width, 0);
}

TEST_F(FontTest, LargeGlyphsDrawnStraightMatchRenderedOnes) {
  auto font = Open("DejaVu Sans", 400, 300);  // 100 points
  ASSERT_TRUE(font);
  const PageGeometry letter = GeometryOf(Paper::kLetter);
  PixOwner whole = NewPagePix(letter, 300), straight = NewPagePix(letter, 300);
  // Clipped on the left by the logical page and at the top by the paper.
  const PixelBox clip{75, 0, 2475, 3300};
  const GlyphBitmap* glyph = RenderGlyph(*font, '@', 3);
  ASSERT_TRUE(glyph);
  DrawCoverage(whole.get(), *glyph, 40, 200, clip);
  DrawLargeGlyph(straight.get(), freetype.get(), LoadOutline(*font, '@', 3), 40, 200, clip);
  // Same pixels; FreeType rounds the coverage of its spans a few levels apart.
  PixOwner diff(pixAbsDifference(whole.get(), straight.get()));
  l_int32 most = 0;
  pixGetExtremeValue(diff.get(), 1, L_SELECT_MAX, nullptr, nullptr, nullptr, &most);
  EXPECT_LE(most, 8);
  l_uint32 v = 255;
  pixGetPixel(whole.get(), 74, 150, &v);
  EXPECT_EQ(v, 255u);
  PixOwner ink(pixThresholdToBinary(whole.get(), 128));
  l_int32 inked = 0;
  pixCountPixels(ink.get(), &inked, nullptr);
  EXPECT_GT(inked, 5000);
}

}  // namespace
}  // namespace glyfrule
