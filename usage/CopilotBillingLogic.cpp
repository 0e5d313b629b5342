#include "usage/CopilotBillingLogic.h"

#include "app/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace usage {

namespace {

// A decimal number filling the whole text (surrounding blanks allowed).
std::optional<double> decimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

CopilotEndpointOutcome CopilotBillingLogic::classifyCopilotEndpoint(std::optional<int> status,
                                                                    const std::optional<std::string>& data,
                                                                    std::optional<double> retryAfter) {
  using O = CopilotEndpointOutcome;
  if (!status) return {O::Transport{}};
  switch (*status) {
    case 200: {
      if (!data) return {O::Malformed{}};
      auto response = CopilotUsageResponse::fromJSON(*data);
      if (!response) return {O::Malformed{}};
      return {O::Items{std::move(response->usageItems)}};
    }
    case 401:
    case 403:
    case 404: return {O::Auth{*status}};
    case 429: return {O::RateLimited{retryAfter}};
    default: return {O::Transport{}};
  }
}

CopilotBillingOutcome CopilotBillingLogic::mergeCopilotOutcomes(
    const std::vector<std::pair<std::string, CopilotEndpointOutcome>>& outcomes) {
  using B = CopilotBillingOutcome;
  using E = CopilotEndpointOutcome;
  for (const auto& [endpoint, outcome] : outcomes) {
    const auto* items = std::get_if<E::Items>(&outcome.kind);
    if (items && !items->items.empty()) return {B::Usage{items->items, endpoint}};
  }
  for (const auto& [endpoint, outcome] : outcomes) {
    if (const auto* auth = std::get_if<E::Auth>(&outcome.kind)) return {B::AuthFailure{auth->status}};
  }
  bool limited = false;
  std::optional<double> longest;
  for (const auto& [endpoint, outcome] : outcomes) {
    const auto* rate = std::get_if<E::RateLimited>(&outcome.kind);
    if (!rate) continue;
    limited = true;
    if (rate->retryAfter && (!longest || *rate->retryAfter > *longest)) longest = rate->retryAfter;
  }
  if (limited) return {B::RateLimited{longest}};
  const bool broken = std::any_of(outcomes.begin(), outcomes.end(), [](const auto& pair) {
    return std::holds_alternative<E::Malformed>(pair.second.kind) || std::holds_alternative<E::Transport>(pair.second.kind);
  });
  if (outcomes.empty() || broken) return {B::Failed{}};
  return {B::NoUsage{}};
}

std::optional<double> CopilotBillingLogic::retryAfterSeconds(const std::optional<std::string>& retryAfter,
                                                             const std::optional<std::string>& rateLimitReset,
                                                             platform::Date now) {
  if (retryAfter) {
    if (const auto seconds = decimal(*retryAfter); seconds && *seconds > 0) return std::min(*seconds, kLongestWait);
  }
  if (rateLimitReset) {
    const auto reset = decimal(*rateLimitReset);
    const double nowUnix = platform::unixTimeFromDate(now);
    if (reset && *reset > nowUnix) return std::min(*reset - nowUnix, kLongestWait);
  }
  return std::nullopt;
}

std::string CopilotBillingLogic::pathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                            byte == '-' || byte == '_' || byte == '~';
    if (unreserved) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::string CopilotBillingLogic::trimmed(std::string_view text) { return TextTrim::whitespaceAndNewlines(text); }

}  // namespace usage
