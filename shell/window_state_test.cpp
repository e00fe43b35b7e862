/*
 * GoogleTest cases for the window state file: a round trip through a temporary folder, rejection
 * of malformed or out-of-range JSON, raising of small sizes, and a coordinate too large for signed
 * 64 bits.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

#include "shell/testing/temp_folder.h"

namespace velinto {
namespace {

TEST(WindowState, RoundTripsThroughTheFile) {
  testing::TempFolder folder;
  // A negative y and decorated set to false check that signed coordinates and a non-default flag
  // survive the round trip.
  WindowState state{.width = 1000, .height = 700, .x = 40, .y = -10, .maximized = true, .fullscreen = false,
                    .decorated = false};
  ASSERT_TRUE(save_window_state(folder / ".window-state.json", state).has_value());
  EXPECT_EQ(load_window_state(folder / ".window-state.json"), state);
  EXPECT_EQ(load_window_state(folder / "missing.json"), std::nullopt);
}

TEST(WindowState, ImplausibleFilesAreIgnoredAndSmallSizesRaised) {
  // In order: unparsable, not an object, no width, zero width, string width, and height above
  // kMaxCoordinate.
  for (const char* text : {"", "[]", "{}", R"({"width": 0, "height": 500})", R"({"width": "wide", "height": 5})",
                           R"({"width": 1000, "height": 99999999})"}) {
    EXPECT_EQ(parse_window_state(text), std::nullopt) << text;
  }
  // Only x is given, so no position may be kept.
  auto small = parse_window_state(R"({"width": 100, "height": 100, "x": 5})");
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->width, kMinWindowWidth);
  EXPECT_EQ(small->height, kMinWindowHeight);
  EXPECT_FALSE(small->x.has_value()) << "a position needs both coordinates";
  EXPECT_TRUE(small->decorated);
}

TEST(WindowState, ACoordinateTooLargeForSixtyFourBitsIsNoPosition) {
  // 2^64 - 10 read as a signed number would be -10, a plausible position.
  auto state = parse_window_state(R"({"width": 1000, "height": 700, "x": 18446744073709551606, "y": 0})");
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->x.has_value());
  EXPECT_FALSE(state->y.has_value());
  // The same overflow in width rejects the whole file.
  EXPECT_EQ(parse_window_state(R"({"width": 18446744073709551615, "height": 700})"), std::nullopt);
}

}  // namespace
}  // namespace velinto
