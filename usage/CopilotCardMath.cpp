#include "usage/CopilotCardMath.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "platform/Calendar.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <memory>

namespace usage {
namespace {

constexpr int kLargestFractionDigits = 40;

UsageCardModel statusCard(UsageProviderKind group, std::string symbol, std::string label, std::string caption,
                          Health health, std::string tooltip) {
  UsageCardModel card;
  card.symbol = std::move(symbol);
  card.label = std::move(label);
  card.bigNumber = "-";
  card.caption = std::move(caption);
  card.health = health;
  card.group = group;
  card.tooltip = std::move(tooltip);
  return card;
}

Health planHealth(std::optional<int> usedPercent) {
  if (!usedPercent) return Health::neutral;
  if (*usedPercent >= 90) return Health::critical;
  if (*usedPercent >= 70) return Health::warn;
  return Health::ok;
}

std::vector<UsageCardModel> usageCards(UsageProviderKind group, const ApiBillingCardState::Usage& usage,
                                       const std::optional<std::string>& resetText) {
  std::vector<UsageCardModel> cards;
  UsageCardModel spend;
  spend.symbol = "dollarsign.circle";
  spend.label = "SPEND";
  spend.bigNumber = "$" + CopilotCardMath::apiBillingGrouped(usage.spendUSD, 2);
  spend.caption = "Spent";
  spend.health = Health::neutral;
  spend.resetText = resetText;
  spend.badge = SourceBadge::live;
  spend.group = group;
  cards.push_back(std::move(spend));
  if (!usage.allowance || *usage.allowance <= 0) return cards;

  const bool whole = usage.usedQuantity == std::round(usage.usedQuantity);
  UsageCardModel plan;
  plan.symbol = "chart.bar.fill";
  plan.label = TextCase::upper(usage.planLabel);
  plan.bigNumber = CopilotCardMath::apiBillingGrouped(usage.usedQuantity, whole ? 0 : 1);
  plan.caption = "Of " + CopilotCardMath::apiBillingGrouped(*usage.allowance, 0);
  plan.fraction = usage.usedPercent ? std::clamp(*usage.usedPercent / 100.0, 0.0, 1.0) : 0.0;
  plan.health = planHealth(usage.usedPercent);
  plan.badge = SourceBadge::live;
  plan.group = group;
  plan.severityPercent = usage.usedPercent;
  cards.push_back(std::move(plan));
  return cards;
}

}  // namespace

std::optional<platform::Date> CopilotCardMath::copilotResetDate(platform::Date after, const platform::Calendar& calendar) {
  // The billing month is GitHub's, in UTC: the calendar's own reckoning in that zone.
  const platform::Calendar utc("UTC", calendar.localeIdentifier());
  const auto fields = utc.components(after);
  if (!fields) return std::nullopt;
  const auto monthStart = utc.date({.era = fields->era, .year = fields->year, .month = fields->month, .day = 1});
  if (!monthStart) return std::nullopt;
  return utc.addingMonths(*monthStart, 1);
}

std::string CopilotCardMath::apiBillingGrouped(double value, int fractionDigits) {
  std::string text = fmt::format("{:.{}f}", value, std::clamp(fractionDigits, 0, kLargestFractionDigits));
  std::string sign;
  if (text.starts_with('-')) {
    sign = "-";
    text.erase(0, 1);
  }
  const auto point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point);
  if (whole.size() > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
      grouped.push_back(whole[i]);
    }
    whole = std::move(grouped);
  }
  return sign + whole + fraction;
}

std::vector<UsageCardModel> CopilotCardMath::apiBillingCards(UsageProviderKind group, const ApiBillingCardState& state,
                                                             const std::optional<std::string>& resetText) {
  using State = ApiBillingCardState;
  if (const auto* usage = std::get_if<State::Usage>(&state.kind)) return usageCards(group, *usage, resetText);
  if (const auto* failure = std::get_if<State::AuthFailure>(&state.kind)) {
    return {statusCard(group, "exclamationmark.triangle", "STATUS", "Couldn't Load - Reconnect", Health::warn,
                       "GitHub returned HTTP " + std::to_string(failure->status) +
                           ". The token may lack Account → Plan: read-only, or the "
                           "username is wrong. Reconnect in Settings → RU Raz → GitHub Copilot.")};
  }
  if (const auto* limited = std::get_if<State::RateLimited>(&state.kind)) {
    std::string caption = "Rate-Limited";
    if (limited->retryMinutes) caption += " - Retry ~" + std::to_string(*limited->retryMinutes) + "m";
    return {statusCard(group, "hourglass", "STATUS", std::move(caption), Health::neutral,
                       "GitHub throttled the billing request. It retries automatically once the limit resets.")};
  }
  if (std::holds_alternative<State::OrgBilledOrNoUsage>(state.kind)) {
    return {statusCard(group, "building.2.crop.circle", "USAGE", "Org-Billed Or No Usage", Health::neutral,
                       "No individual usage to report - this seat may be billed by your organization, or you haven't "
                       "used it yet this billing period.")};
  }
  if (std::holds_alternative<State::NotConnected>(state.kind)) {
    return {statusCard(group, "link.badge.plus", "STATUS", "Not Connected", Health::neutral,
                       "No token stored. Connect a fine-grained GitHub PAT (Account → Plan: read-only) in Settings → "
                       "RU Raz → GitHub Copilot to show usage.")};
  }
  return {statusCard(group, "clock.arrow.circlepath", "STATUS", "No Data Yet", Health::neutral,
                     "Waiting for the first successful billing read. If this persists, tap Refresh or re-check your "
                     "token and username.")};
}

CopilotTokenShape CopilotCardMath::copilotTokenShape(std::string_view token) {
  const std::string trimmed = TextTrim::whitespaceAndNewlines(token);
  if (trimmed.starts_with("github_pat_")) return {CopilotTokenShape::Kind::fineGrained, {}};
  // Classic, OAuth, user-to-server, server-to-server and refresh tokens, in that order.
  for (const char* prefix : {"ghp_", "gho_", "ghu_", "ghs_", "ghr_"}) {
    if (trimmed.starts_with(prefix)) return {CopilotTokenShape::Kind::otherGitHubToken, prefix};
  }
  return {CopilotTokenShape::Kind::unrecognized, {}};
}

}  // namespace usage
