#include "usage/ManualSubscriptionStorage.h"

#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

ManualSubscription cursor() { return ManualSubscription::subscriptionCatalog().front(); }

TEST(ManualSubscriptionStorageTest, WritesSortedCompactKeysWithEscapedSlashes) {
  EXPECT_EQ(encodeManualSubscriptions({}), "[]");
  EXPECT_EQ(encodeManualSubscriptions({cursor()}),
            R"([{"billingCycle":"monthly","id":"cursor","notes":"","planName":"Pro","providerName":"Cursor Pro"}])");

  ManualSubscription full = ManualSubscription::subscriptionCatalog()[2];
  full.billingCycle = BillingCycle::annual;
  full.resetDate = platform::dateFromUnixTime(1718031600.4);
  full.monthlyCostUSD = 19.99;
  full.notes = "a \"note\"\n";
  full.manualUsedPercent = 40;
  full.manualRemaining = "180 / 500";
  EXPECT_EQ(encodeManualSubscriptions({full}),
            R"([{"billingCycle":"annual","id":"chatgpt","manualRemaining":"180 \/ 500","manualUsedPercent":40,)"
            R"("monthlyCostUSD":19.99,"notes":"a \"note\"\n","planName":"Plus","providerName":"ChatGPT Plus\/Pro",)"
            R"("resetDate":1718031600}])");
}

TEST(ManualSubscriptionStorageTest, RoundTripRoundsDatesAndDropsNonFiniteCosts) {
  ManualSubscription a = cursor();
  a.resetDate = platform::dateFromUnixTime(1718031600.5);
  a.monthlyCostUSD = std::numeric_limits<double>::infinity();
  a.manualUsedPercent = 250;
  ManualSubscription b = ManualSubscription::subscriptionCatalog()[1];
  b.monthlyCostUSD = -3;
  b.manualRemaining = "";

  const auto data = encodeManualSubscriptions({a, b});
  ASSERT_TRUE(data.has_value());
  auto expectedA = a;
  expectedA.resetDate = platform::dateFromUnixTime(1718031601.0);
  expectedA.monthlyCostUSD.reset();
  EXPECT_EQ(decodeManualSubscriptions(*data), (std::vector<ManualSubscription>{expectedA, b}));
}

TEST(ManualSubscriptionStorageTest, UnreadableDataReadsAsNoSubscriptions) {
  for (const char* data : {"", "[]", "{}", "\"text\"", "[{\"id\":\"a\"", "\xff\xfe", "null"}) {
    EXPECT_TRUE(decodeManualSubscriptions(data).empty()) << data;
  }
}

TEST(ManualSubscriptionStorageTest, DamagedRowsAndFieldsCostOnlyThemselves) {
  const auto read = decodeManualSubscriptions(
      R"([{"id":"good","providerName":"Cursor","planName":"Pro","billingCycle":"weekly","notes":"n",)"
      R"("resetDate":0,"monthlyCostUSD":20,"manualUsedPercent":40,"manualRemaining":"r","extra":[1]},)"
      R"({"id":7},{"id":""},{"id":null},"row",{"providerName":"no id"},)"
      R"({"id":"only"},)"
      R"({"id":"odd","billingCycle":"quarterly","manualUsedPercent":40.5,"resetDate":"2024-06-01",)"
      R"("monthlyCostUSD":"20","providerName":5,"notes":null,"manualRemaining":3,"planName":"Max"}])");
  ASSERT_EQ(read.size(), 3u);

  EXPECT_EQ(read[0].billingCycle, BillingCycle::weekly);
  EXPECT_EQ(read[0].resetDate, platform::dateFromUnixTime(0));
  EXPECT_EQ(read[0].monthlyCostUSD, 20.0);
  EXPECT_EQ(read[0].manualUsedPercent, 40);
  EXPECT_EQ(read[0].manualRemaining, "r");

  ManualSubscription only;
  only.id = "only";
  EXPECT_EQ(read[1], only);

  ManualSubscription odd;
  odd.id = "odd";
  odd.planName = "Max";
  EXPECT_EQ(read[2], odd);
}

}  // namespace
