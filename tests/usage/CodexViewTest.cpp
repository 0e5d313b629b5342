#include "usage/CodexView.h"

#include "usage/UsageSnapshot.h"

#include <gtest/gtest.h>

#include <limits>

using namespace usage;

namespace {

CodexUsage reading(double primary, double secondary) {
  CodexUsage usage;
  usage.primaryPercent = primary;
  usage.secondaryPercent = secondary;
  return usage;
}

TEST(CodexViewTest, PercentsRoundHalfAwayFromZero) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::tuple<double, int> cases[] = {
      {0.4, 0}, {99.5, 100}, {42.5, 43}, {42.49, 42}, {-0.5, -1},
      // Readings no reader should give still never reach an integer conversion unclamped.
      {kNaN, 0}, {kInf, std::numeric_limits<int>::max()}, {-1e300, std::numeric_limits<int>::min()},
  };
  for (const auto& [percent, whole] : cases) {
    EXPECT_EQ(CodexView::fromCodexUsage(reading(percent, percent)).primaryPercent, whole) << percent;
    EXPECT_EQ(CodexView::fromCodexUsage(reading(0, percent)).secondaryPercent, whole) << percent;
  }
}

TEST(CodexViewTest, CopiesTheRestAndKeepsCodexsOrder) {
  CodexUsage usage = reading(10, 20);
  usage.primaryWindowMinutes = 10080;
  usage.secondaryWindowMinutes = 300;
  usage.secondaryResetsAt = 5000;
  usage.planType = "plus";
  usage.asOf = 4000;
  usage.limitId = "codex";
  usage.limitName = "Codex";
  const CodexView view = CodexView::fromCodexUsage(usage);
  EXPECT_EQ(view.primaryWindowMinutes, 10080);
  EXPECT_EQ(view.primaryResetAt, std::nullopt);
  EXPECT_EQ(view.secondaryResetAt, 5000);
  EXPECT_EQ(view.planType, "plus");
  EXPECT_EQ(view.asOf, 4000);
  EXPECT_EQ(view.resetsAvailable, std::nullopt);
  EXPECT_EQ(view.windows()[0], (CodexWindow{10080, 10, std::nullopt}));
  EXPECT_EQ(view.windows()[1], (CodexWindow{300, 20, 5000}));

  const CodexView zero = CodexView::fromCodexUsage(reading(1, 2));
  EXPECT_EQ(zero.primaryWindowMinutes, 0);
  EXPECT_EQ(zero.secondaryWindowMinutes, 0);
}

TEST(CodexViewTest, ASnapshotMayHoldOnlyACopilotState) {
  UsageSnapshot snapshot;
  snapshot.copilot = ApiBillingCardState{ApiBillingCardState::NotConnected{}};
  EXPECT_FALSE(snapshot.claude.has_value());
  EXPECT_FALSE(snapshot.codex.has_value());
}

}  // namespace
