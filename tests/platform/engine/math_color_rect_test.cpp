/*
 * Pins down colour conversion, blending and indexing, and the edge rules of rectangles. Most tests
 * walk a table of inputs with expected results and stream the input into the failure message, so a
 * failing row can be told apart. Boundary values such as NaN, values beyond 0 to 1, touching edges
 * and negative sizes get rows or checks of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/color.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/vector2.hpp"

namespace engine_test {
namespace {

using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Vector2;

// The last row shows the arithmetic: for (0.2, 0.4, 0.1) the maximum is 0.4 and the spread 0.3, so
// s is 0.3 / 0.4 = 0.75 and h is (2 + (0.1 - 0.2) / 0.3) / 6 = 0.27778. Greys have no spread, and
// both hue and saturation are 0.
TEST(MathColorTest, HsvConversionBothWays) {
  struct Case {
    Color rgb;
    float h = 0, s = 0, v = 0;
  };
  for (const Case& c : {Case{Color::Red(), 0, 1, 1}, Case{Color::Green(), 1.0f / 3, 1, 1},
                        Case{Color::Blue(), 2.0f / 3, 1, 1}, Case{Color::Cyan(), 0.5f, 1, 1},
                        Case{Color::Magenta(), 5.0f / 6, 1, 1}, Case{Color::Gray(), 0, 0, 0.5f},
                        Case{Color::Black(), 0, 0, 0}, Case{{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f},
                        Case{{0.2f, 0.4f, 0.1f}, 0.2777778f, 0.75f, 0.4f}}) {
    // Starts outside the valid range, so an output that is left unwritten fails the comparison.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb;
    EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb;
    EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb;
    EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb);
  }
}

// Hue wraps by whole turns: 1.5 and -0.5 both become 0.5, which is cyan. Adding 1 to -1e-9 rounds
// to exactly 1 in float, so that result has to count as 0 again. NaN is treated as hue 0. A value
// of 2 survives unless the last argument asks for clamping.
TEST(MathColorTest, HsvHueWrapsAndHdrClamps) {
  EXPECT_EQ(Color::HSVToRGB(1.5f, 1, 1), Color::Cyan());
  EXPECT_EQ(Color::HSVToRGB(-0.5f, 1, 1), Color::Cyan());
  EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::Red());
  EXPECT_EQ(Color::HSVToRGB(-1e-9f, 1, 1), Color::Red());
  EXPECT_EQ(Color::HSVToRGB(std::numeric_limits<float>::quiet_NaN(), 1, 1), Color::Red());
  EXPECT_EQ(Color::HSVToRGB(0, 1, 2), Color(2, 0, 0));
  EXPECT_EQ(Color::HSVToRGB(0, 1, 2, false), Color::Red());
}

// Conversion rounds: 0.5 * 255 = 127.5 gives 128 and 0.001 * 255 = 0.255 gives 0. Values out of
// range stop at 0 or 255, and NaN becomes 0.
TEST(MathColorTest, Color32ConvertsByRoundingAndClamping) {
  struct Case {
    Color color;
    Color32 bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c :
       {Case{{1, 0.5f, 0, 1}, {255, 128, 0, 255}}, Case{{0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},
        Case{{-1, 2, 1e9f, 0.001f}, {0, 255, 255, 0}}, Case{{nan, 0, 0, 1}, {0, 0, 0, 255}}}) {
    EXPECT_EQ(Color32(c.color), c.bytes) << c.color;
  }
  EXPECT_EQ(Color(Color32(255, 51, 0, 102)), Color(1, 0.2f, 0, 0.4f));
  // Every byte must survive the trip through float. The counter is an int because a byte counter
  // would wrap from 255 to 0 and the loop would not end.
  for (int value = 0; value < 256; ++value) {
    auto byte = static_cast<std::uint8_t>(value);
    Color32 c(byte, byte, byte, byte);
    EXPECT_EQ(Color32(Color(c)), c);
  }
}

TEST(MathColorTest, LerpArithmeticAndIndexing) {
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.25f), Color(0.25f, 0.25f, 0.25f));
  EXPECT_EQ(Color::Lerp(Color::Clear(), Color::White(), 3), Color::White());
  EXPECT_EQ(Color::LerpUnclamped(Color::Black(), Color::Gray(), 2), Color::White());
  // Blending bytes truncates where conversion rounds: halfway from 200 to 255 is 227.5 and gives
  // 227.
  EXPECT_EQ(Color32::Lerp({0, 100, 200, 255}, {100, 0, 255, 255}, 0.5f), Color32(50, 50, 227, 255));
  // Unclamped blending may leave the byte range, so the results are clamped: at 3 the channels
  // reach 300, -200 and 365 and end as 255, 0 and 255.
  EXPECT_EQ(Color32::LerpUnclamped({0, 100, 200, 255}, {100, 0, 255, 255}, 3), Color32(255, 0, 255, 255));
  EXPECT_EQ(Color(1, 0.5f, 0.2f, 1) * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0.25f, 0.1f, 0.5f));
  EXPECT_FLOAT_EQ(Color(1, 0, 0).Grayscale(), 0.299f);
  EXPECT_FLOAT_EQ(Color(0.1f, 0.7f, 0.3f).MaxColorComponent(), 0.7f);
  EXPECT_FLOAT_EQ(Color::Yellow()[1], 0.92f);
  EXPECT_THROW(Color()[4], std::out_of_range);
  EXPECT_THROW(Color32()[-1], std::out_of_range);
}

TEST(MathRectTest, ContainsIncludesMinEdgesOnly) {
  Rect r(1, 2, 3, 4);  // x 1..4, y 2..6
  // Covers the same area as r, measured from the opposite corner. It contains points only when the
  // caller passes true to allow inverted sizes.
  Rect inverted(4, 6, -3, -4);
  struct Case {
    Vector2 point;
    bool inside = false;
  };
  for (const Case& c : {Case{{2, 3}, true}, Case{{1, 2}, true}, Case{{4, 3}, false}, Case{{2, 6}, false},
                        Case{{0.9f, 3}, false}, Case{{3.999f, 5.999f}, true}}) {
    EXPECT_EQ(r.Contains(c.point), c.inside) << c.point;
    EXPECT_EQ(inverted.Contains(c.point, true), c.inside) << c.point;
    EXPECT_FALSE(inverted.Contains(c.point)) << c.point;
  }
  // The z component plays no part.
  EXPECT_TRUE(r.Contains(engine::Vector3(2, 3, 100)));
}

// Rectangles that merely share an edge do not overlap. Each pair is tested in both orders, as the
// answer must not depend on which one asks.
TEST(MathRectTest, OverlapsNeedsSharedInterior) {
  Rect r(0, 0, 10, 10);
  struct Case {
    Rect other;
    bool overlaps = false;
  };
  for (const Case& c :
       {Case{{5, 5, 10, 10}, true}, Case{{2, 2, 1, 1}, true}, Case{{-5, -5, 30, 30}, true},
        Case{{10, 0, 5, 5}, false}, Case{{0, -5, 5, 5}, false}, Case{{20, 20, 1, 1}, false}}) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other;
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other;
  }
  Rect inverted(10, 10, -5, -5);  // 5..10 both ways
  EXPECT_FALSE(r.Overlaps(inverted));
  EXPECT_TRUE(r.Overlaps(inverted, true));
}

TEST(MathRectTest, EdgesCentreAndSetters) {
  Rect r = Rect::MinMaxRect(1, 2, 5, 8);
  EXPECT_EQ(r, Rect(1, 2, 4, 6));
  EXPECT_EQ(r.Center(), Vector2(3, 5));
  EXPECT_EQ(r.Max(), Vector2(5, 8));
  // Edge setters resize and keep the opposite edge: x from 1 to 0 with the maximum still at 5
  // widens the rectangle from 4 to 5.
  r.SetXMin(0);
  EXPECT_EQ(r, Rect(0, 2, 5, 6));  // the max edge stays
  r.SetYMax(10);
  EXPECT_EQ(r, Rect(0, 2, 5, 8));
  r.SetCenter({0, 0});
  EXPECT_EQ(r, Rect(-2.5f, -4, 5, 8));  // the size stays
  // Moving the minimum corner also resizes, so the maximum stays at (2.5, 4).
  r.SetMin({-3, -3});
  EXPECT_EQ(r.Max(), Vector2(2.5f, 4));
  EXPECT_EQ(Rect(4, 6, -3, -4).Normalized(), Rect(1, 2, 3, 4));
}

}  // namespace
}  // namespace engine_test
