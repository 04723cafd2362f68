// The device's fonts: a stream of many sizes keeps only a few made, and a
// size let go comes back the same.
#include "render/raster_device.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

TEST(RasterDevice, ASizeLetGoComesBackTheSame) {
  FcConfigPtr config = LoadFontConfig();
  FtLibraryPtr freetype = OpenFreeType();
  DeviceSetup setup;
  setup.primaryFont = "DejaVu Sans";
  RasterDevice device(setup, config.get(), freetype.get());
  FontRequest request;
  request.spacing = 1;
  std::vector<int> handles;
  std::vector<Escapement> first;
  for (int i = 0; i < kLiveFontSizes + 8; ++i) {
    request.heightQuarters = 20 + 4 * i;
    handles.push_back(device.SelectFont(FontSlot::kPrimary, request));
    first.push_back(device.EscapementOf(handles.back(), 'W'));
    device.DrawChar(handles.back(), 'W', 100, 500);
  }
  // The first sizes were let go by now; asking again must not make a new
  // handle, and what is made again must measure as before.
  request.heightQuarters = 20;
  EXPECT_EQ(device.SelectFont(FontSlot::kPrimary, request), handles[0]);
  for (size_t i = 0; i < handles.size(); ++i) {
    device.DrawChar(handles[i], 'W', 100, 500);
    const Escapement again = device.EscapementOf(handles[i], 'W');
    EXPECT_EQ(again.exactDots, first[i].exactDots) << "size " << i;
    EXPECT_EQ(device.Font(handles[i]).quarterPoints, 20 + 4 * static_cast<int>(i));
  }
}

}  // namespace
}  // namespace glyfrule
