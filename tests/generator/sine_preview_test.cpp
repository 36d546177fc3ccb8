// The preview curve's points: one column per sample at 44100 Hz, 44 pixels either side
// of the axis in a 90-pixel box, positive values below the axis.
#include <gtest/gtest.h>

#include <algorithm>

#include "generator/sine_preview.h"

namespace {

TEST(SinePreviewTest, PointsAtTheFrequenciesAUserPicks) {
  const auto at997 = generator::SinePreviewYs(997, 393, 90);
  ASSERT_EQ(at997.size(), 393u);
  EXPECT_EQ(std::vector<int>(at997.begin(), at997.begin() + 7),
            (std::vector<int>{45, 51, 57, 63, 69, 74, 78}));
  EXPECT_EQ(*std::min_element(at997.begin(), at997.end()), 1);
  EXPECT_EQ(*std::max_element(at997.begin(), at997.end()), 89);

  // A quarter of the rate: bottom, axis, top, axis, ... from column 1 on.
  const auto at11025 = generator::SinePreviewYs(11025, 393, 90);
  const int cycle[] = {45, 89, 45, 1};
  for (std::size_t x = 0; x < at11025.size(); ++x)
    ASSERT_EQ(at11025[x], cycle[x % 4]) << "column " << x;

  // 2 Hz barely leaves the axis: it sinks steadily to 5 pixels below it.
  const auto at2 = generator::SinePreviewYs(2, 393, 90);
  EXPECT_TRUE(std::is_sorted(at2.begin(), at2.end()));
  EXPECT_EQ(at2.front(), 45);
  EXPECT_EQ(at2.back(), 50);
}

TEST(SinePreviewTest, FollowsTheBoxSize) {
  // An odd height keeps the axis at height / 2 and swings (height - 1) / 2.
  const auto ys = generator::SinePreviewYs(11025, 5, 11);
  EXPECT_EQ(ys, (std::vector<int>{5, 10, 5, 0, 5}));
  EXPECT_TRUE(generator::SinePreviewYs(997, 0, 90).empty());
  EXPECT_EQ(generator::SinePreviewYs(997, 1, 90), std::vector<int>{45});
}

}  // namespace
