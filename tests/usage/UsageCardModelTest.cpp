/*
 * Checks the card model without any view: the placeholder card of a provider that has no data, the
 * getters that fall back on the card's group when an override is absent, and the equality and
 * defaults of the history and panel models.
 */
#include "usage/UsageCardModel.h"

#include "usage/UsageHistoryModel.h"
#include "usage/UsagePanelModel.h"

#include <gtest/gtest.h>

using namespace usage;

namespace {

TEST(UsageCardModelTest, ProviderStatusCards) {
  // The flag says whether a scan is running: false gives the dash and "No Data Yet", true the
  // ellipsis and "Scanning".
  const UsageCardModel idle = providerStatusCard(UsageProviderKind::codex, false);
  EXPECT_EQ(idle.symbol, "clock.arrow.circlepath");
  EXPECT_EQ(idle.label, "STATUS");
  EXPECT_EQ(idle.bigNumber, "-");
  EXPECT_EQ(idle.caption, "No Data Yet");
  EXPECT_EQ(idle.tooltip, "No Codex usage detected yet. Quorvel reads this from Codex's local logs on your Mac; it "
                          "fills in once there's activity to report.");
  EXPECT_EQ(idle.group, UsageProviderKind::codex);
  EXPECT_EQ(idle.health, Health::neutral);
  // Tests presence, not value: a fraction of 0 would fail here too, since an optional holding 0 is
  // still set.
  EXPECT_FALSE(idle.fraction || idle.resetText || idle.badge || idle.severityPercent || idle.sectionOverride ||
               idle.dataModeOverride || idle.providerTitleOverride);

  const UsageCardModel scanning = providerStatusCard(UsageProviderKind::claude, true);
  EXPECT_EQ(scanning.bigNumber, "\u2026");
  EXPECT_EQ(scanning.caption, "Scanning\u2026");
  EXPECT_EQ(scanning.tooltip, "Reading Claude's local usage logs - this fills in a moment after launch.");
  EXPECT_EQ(providerStatusCard(UsageProviderKind::copilot, true).tooltip,
            "Reading Copilot's local usage logs - this fills in a moment after launch.");
}

TEST(UsageCardModelTest, WhatAbsentFieldsMean) {
  UsageCardModel card = providerStatusCard(UsageProviderKind::copilot, false);
  EXPECT_EQ(card.providerTitle(), "COPILOT");
  EXPECT_EQ(card.section(), AIUsageSection::apiUsage);
  EXPECT_EQ(card.dataMode(), AIUsageDataMode::automaticAPI);
  // The getters work from the group at each call, so changing it on a finished card is enough to
  // change section and data mode.
  card.group = UsageProviderKind::claude;
  EXPECT_EQ(card.section(), AIUsageSection::subscriptionUsage);
  EXPECT_EQ(card.dataMode(), AIUsageDataMode::automaticLocal);
  // Overrides win while the group stays claude.
  card.providerTitleOverride = "CURSOR";
  card.sectionOverride = AIUsageSection::apiUsage;
  card.dataModeOverride = AIUsageDataMode::manual;
  EXPECT_EQ(card.providerTitle(), "CURSOR");
  EXPECT_EQ(card.section(), AIUsageSection::apiUsage);
  EXPECT_EQ(card.dataMode(), AIUsageDataMode::manual);

  // An empty reset text leaves the caption on the first line.
  card.resetText = "";
  EXPECT_FALSE(card.showsResetLine());
  card.resetText = "Resets 3pm";
  EXPECT_TRUE(card.showsResetLine());

  // Counting as a token card takes this exact caption and no fraction; the reset text still set
  // from above does not matter.
  card.caption = "Tokens";
  EXPECT_TRUE(card.isTokenCount());
  card.fraction = 0.5;
  EXPECT_FALSE(card.isTokenCount());
}

TEST(UsageCardModelTest, HistoryModelsCompareEveryField) {
  const UsageHistorySessionRow row{"Today 9:00-14:00", "1.2M", "42%", "3%", 0.42, true, 5};
  UsageHistorySessionRow other = row;
  other.sampleCount = 6;
  EXPECT_NE(row, other);
  // Starts again from the untouched row, so the fraction alone has to make the difference.
  other = row;
  other.fraction = std::nullopt;
  EXPECT_NE(row, other);

  // Collecting means no percent in the list and no session row. One known value, such as the 12
  // below, or one row ends it.
  EXPECT_TRUE(UsageHistoryModel::isCollecting({std::nullopt, std::nullopt}, {}));
  EXPECT_TRUE(UsageHistoryModel::isCollecting({}, {}));
  EXPECT_FALSE(UsageHistoryModel::isCollecting({std::nullopt, 12}, {}));
  EXPECT_FALSE(UsageHistoryModel::isCollecting({std::nullopt}, {row}));

  UsageHistoryModel model;
  model.sessions = {row};
  UsageHistoryModel same = model;
  EXPECT_EQ(model, same);
  // A default breakdown display is not equal to having none.
  same.breakdown = UsageBreakdownDisplay{};
  EXPECT_NE(model, same);

  const UsagePanelModel panel;
  EXPECT_TRUE(panel.cards.empty());
  EXPECT_TRUE(panel.showExplainer);
}

}  // namespace
