#pragma once

#include "app/RawValue.h"
#include "platform/Time.h"
#include "usage/UsageCardModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Calendar;
}

namespace usage {

// The billing cycle of a manual subscription's cost.
enum class BillingCycle { monthly, annual, weekly, other };

// The title in the editor's pop-up, and the suffix of the cost label ("" for `other`).
std::string_view title(BillingCycle cycle);
std::string_view costSuffix(BillingCycle cycle);

// A subscription card the user keeps by hand for a provider the program cannot read.
struct ManualSubscription {
  std::string id;
  std::string providerName;
  std::string planName;
  BillingCycle billingCycle = BillingCycle::monthly;
  // Stored as the start of the reset day in the user's calendar.
  std::optional<platform::Date> resetDate;
  // Per billing cycle, in US dollars.
  std::optional<double> monthlyCostUSD;
  std::string notes;
  std::optional<std::int64_t> manualUsedPercent;
  std::optional<std::string> manualRemaining;

  friend bool operator==(const ManualSubscription&, const ManualSubscription&) = default;

  // The ready-made templates of the "Add Subscription…" menu, in order.
  static std::vector<ManualSubscription> subscriptionCatalog();

  // The record's own strict coding: keys in field order, absent optionals left out, the date
  // as seconds since 2001. Decoding fails without every non-optional field in its type.
  [[nodiscard]] std::optional<std::string> encodeJson() const;
  [[nodiscard]] static std::optional<ManualSubscription> decodeJson(std::string_view json);
};

// "$20/mo", "$19.99/yr", "$10"; none without a positive, finite amount.
std::optional<std::string> manualSubscriptionCostLabel(std::optional<double> amount, BillingCycle cycle);
// "Renews soon", "Resets today", "Resets tomorrow", "Resets in 12d"; none without a date.
std::optional<std::string> manualSubscriptionResetLabel(std::optional<platform::Date> resetDate, platform::Date now,
                                                        const platform::Calendar& calendar);
// The settings list's one line: plan · used · cost · reset · remaining.
std::string manualSubscriptionSummaryLine(const ManualSubscription& subscription, platform::Date now,
                                          const platform::Calendar& calendar);
// The popover card of one subscription, in the subscription section.
UsageCardModel manualSubscriptionCard(const ManualSubscription& subscription, platform::Date now,
                                      const platform::Calendar& calendar);
// The trimmed base ("sub" when empty), or base-2, base-3… when taken.
std::string uniqueManualSubscriptionID(std::string_view base, const std::vector<std::string>& existing);
ManualSubscription seededManualSubscription(const ManualSubscription& templateSubscription,
                                            const std::vector<ManualSubscription>& existing);
// The editor's cost field: "$1,200.50" gives 1200.5; only a positive finite decimal counts.
std::optional<double> parseManualCost(std::string_view text);
// The editor's used field: "40", "40 %", "+7"; clamped to 0...100.
std::optional<std::int64_t> parseManualUsedPercent(std::string_view text);
// How the editor shows a stored amount: "" when none, "20", or "19.99".
std::string manualCostFieldText(std::optional<double> amount);

}  // namespace usage

template <>
struct RawValues<usage::BillingCycle> {
  static constexpr RawValueTable<usage::BillingCycle, 4> cases{{
      {usage::BillingCycle::monthly, "monthly"},
      {usage::BillingCycle::annual, "annual"},
      {usage::BillingCycle::weekly, "weekly"},
      {usage::BillingCycle::other, "other"},
  }};
};
