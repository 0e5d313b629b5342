/*
 * Checks which displays count as covered by the front application: a window qualifies by owner,
 * layer, alpha and frame together, and the answer is the set of identifiers of the displays that
 * it fills.
 */
#include "menu-bar/full-screen/DodiRerScreenFillerLogic.h"

#include <gtest/gtest.h>

namespace {

using namespace DodiRerScreenFillerLogic;
using platform::Rect;
using Ids = std::set<std::uint32_t>;

const std::vector<Display> kDisplays{{1, Rect::make(0, 0, 1512, 982)}, {2, Rect::make(1512, 0, 1920, 1080)}};
constexpr std::int32_t kFront = 77;
constexpr std::int32_t kOwn = 5;

TEST(ScreenFiller, OnlyTheBarLayersOfTheFrontApplicationCount) {
  for (const int layer : {0, 23, 27})
    EXPECT_TRUE(coveredDisplays({{kFront, layer, 1, kDisplays[0].frame}}, kDisplays, kFront, kOwn).empty()) << layer;
  for (const int layer : {24, 25, 26})
    EXPECT_EQ(coveredDisplays({{kFront, layer, 1, kDisplays[0].frame}}, kDisplays, kFront, kOwn), Ids{1}) << layer;
  EXPECT_TRUE(coveredDisplays({{kFront, 25, 0, kDisplays[0].frame}}, kDisplays, kFront, kOwn).empty());
  EXPECT_TRUE(coveredDisplays({{3, 25, 1, kDisplays[0].frame}}, kDisplays, kFront, kOwn).empty());
  // Here this process is itself the front application, and its own window still does not count.
  EXPECT_TRUE(coveredDisplays({{kOwn, 25, 1, kDisplays[0].frame}}, kDisplays, kOwn, kOwn).empty());
  EXPECT_TRUE(coveredDisplays({{kFront, 25, 1, kDisplays[0].frame}}, kDisplays, std::nullopt, kOwn).empty());
  EXPECT_TRUE(coveredDisplays({}, kDisplays, kFront, kOwn).empty());
  EXPECT_TRUE(coveredDisplays({{kFront, 25, 1, kDisplays[0].frame}}, {}, kFront, kOwn).empty());
}

TEST(ScreenFiller, OnePointOfSlackAndWindowsSpanningDisplays) {
  EXPECT_EQ(coveredDisplays({{kFront, 25, 1, kDisplays[0].frame.insetBy(1, 1)}}, kDisplays, kFront, kOwn), Ids{1});
  // The right edge still meets 1.5 + 1510.5 = 1512, so the left edge alone, 1.5 pt in, breaks the
  // 1 pt slack.
  EXPECT_TRUE(coveredDisplays({{kFront, 25, 1, Rect::make(1.5, 0, 1510.5, 982)}}, kDisplays, kFront, kOwn).empty());
  // 3432 is 1512 + 1920, so one window fills both displays.
  EXPECT_EQ(coveredDisplays({{kFront, 25, 1, Rect::make(0, 0, 3432, 1080)}}, kDisplays, kFront, kOwn), (Ids{1, 2}));
}

}  // namespace
