/*
 * Turns hand-entered subscription records into text, cards and JSON, and turns the editor's field
 * text back into numbers. The summary line and the card draw on the same reset and cost labels, so
 * both word a value alike. One amount test stands behind the cost label, the cost parser and the
 * cost field text. Nothing is kept between calls: the time, the calendar and the ids in use come
 * in as arguments.
 */
#include "usage/ManualSubscription.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"
#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "platform/Calendar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace usage {

namespace {

using nlohmann::json;

// Below 2^63 a whole amount is written with integer digits; above it a plain fixed form
// keeps the same look without an integer conversion.
std::string amountText(double amount) {
  if (amount == std::round(amount)) {
    if (std::fabs(amount) < 9.2e18) return std::to_string(static_cast<std::int64_t>(amount));
    return fmt::format("{:.0f}", amount);
  }
  // Cents are shown in full, so 19.5 gives "19.50".
  return fmt::format("{:.2f}", amount);
}

// NaN and infinity fail isfinite, and zero and negative amounts fail the last test, so an accepted
// amount can be printed straight away.
bool isCountable(std::optional<double> amount) { return amount && std::isfinite(*amount) && *amount > 0; }

// decodeJson() takes a stored percent of any size, so the summary and the card clamp it when they
// show it: 140 reads as 100.
std::int64_t clampedPercent(std::int64_t percent) { return std::clamp<std::int64_t>(percent, 0, 100); }

// Decimal floating-point text only: an optional sign, digits with an optional point, an
// optional exponent. No hexadecimal, "inf" or "nan".
std::optional<double> strictDecimal(std::string_view text) {
  // The scan settles the shape by hand because from_chars alone would also take "inf" and "nan"
  // and would stop quietly at trailing text.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // A sign or a point alone has no digits, and neither has empty text, so text[0] below exists.
  // "5." and ".5" pass with one digit each.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponentDigits;
    // An "e" needs digits after it: "1e3" passes, "1e" and "1e+" do not.
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // from_chars takes no leading "+"; a "-" it reads itself.
  const std::size_t from = text[0] == '+' ? 1 : 0;
  double value = 0;
  const auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
  // Well-formed text can still be out of a double's range: "1e999" ends here with no value.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}


// A present key of the wrong type fails the strict decoder; null counts as absent.
template <class T, class Read>
bool readOptional(const json& object, const char* key, std::optional<T>& out, Read read) {
  const auto found = object.find(key);
  // True with out left as it was means the key is absent or null; false is kept for a value that
  // read() refused, and makes decodeJson() drop the whole record.
  if (found == object.end() || found->is_null()) return true;
  auto value = read(*found);
  if (!value) return false;
  out = std::move(*value);
  return true;
}

}  // namespace

std::string_view title(BillingCycle cycle) {
  switch (cycle) {
    case BillingCycle::monthly: return "Monthly";
    case BillingCycle::annual: return "Annual";
    case BillingCycle::weekly: return "Weekly";
    case BillingCycle::other: return "Other";
  }
  // Only a value outside the four enumerators gets here. With no default case, a compiler can warn
  // when a new cycle is not handled.
  return {};
}

std::string_view costSuffix(BillingCycle cycle) {
  switch (cycle) {
    case BillingCycle::monthly: return "/mo";
    case BillingCycle::annual: return "/yr";
    case BillingCycle::weekly: return "/wk";
    case BillingCycle::other: return "";
  }
  return {};
}

std::vector<ManualSubscription> ManualSubscription::subscriptionCatalog() {
  // Only the id and the names are set, so a template starts as monthly with no date, cost or
  // percent. The id is the base that seededManualSubscription() makes unique.
  const auto make = [](const char* id, const char* provider, const char* plan) {
    ManualSubscription subscription;
    subscription.id = id;
    subscription.providerName = provider;
    subscription.planName = plan;
    return subscription;
  };
  return {make("cursor", "Cursor Pro", "Pro"), make("gemini", "Gemini Advanced", "Advanced"),
          make("chatgpt", "ChatGPT Plus/Pro", "Plus"), make("antigravity", "Antigravity", "")};
}

std::optional<std::string> ManualSubscription::encodeJson() const {
  JsonWriter writer;
  writer.beginObject();
  writer.key("id").string(id);
  writer.key("providerName").string(providerName);
  writer.key("planName").string(planName);
  writer.key("billingCycle").string(rawValue(billingCycle));
  // Absent optionals write no key, which readOptional() takes as absent again on the way back.
  if (resetDate) writer.key("resetDate").real(*resetDate);
  if (monthlyCostUSD) writer.key("monthlyCostUSD").real(*monthlyCostUSD);
  writer.key("notes").string(notes);
  if (manualUsedPercent) writer.key("manualUsedPercent").integer(*manualUsedPercent);
  if (manualRemaining) writer.key("manualRemaining").string(*manualRemaining);
  writer.endObject();
  return writer.finish();
}

std::optional<ManualSubscription> ManualSubscription::decodeJson(std::string_view text) {
  // With exceptions off, bad text parses to a discarded value, which is no object, so the next
  // line turns away broken JSON and a bare array alike.
  const json object = json::parse(text, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  const auto requiredString = [&](const char* key) -> std::optional<std::string> {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  auto id = requiredString("id");
  auto provider = requiredString("providerName");
  auto plan = requiredString("planName");
  auto cycleText = requiredString("billingCycle");
  auto notes = requiredString("notes");
  if (!id || !provider || !plan || !cycleText || !notes) return std::nullopt;
  auto cycle = fromRawValue<BillingCycle>(*cycleText);
  if (!cycle) return std::nullopt;

  // Positional initialisation: the values must stay in the field order of the struct.
  ManualSubscription out{*id, *provider, *plan, *cycle, std::nullopt, std::nullopt, *notes, std::nullopt, std::nullopt};
  const auto number = [](const json& v) -> std::optional<double> {
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
  };
  const auto string = [](const json& v) -> std::optional<std::string> {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
  };
  if (!readOptional(object, "resetDate", out.resetDate, number)) return std::nullopt;
  if (!readOptional(object, "monthlyCostUSD", out.monthlyCostUSD, number)) return std::nullopt;
  if (!readOptional(object, "manualUsedPercent", out.manualUsedPercent, JsonNumbers::int64<json>)) return std::nullopt;
  if (!readOptional(object, "manualRemaining", out.manualRemaining, string)) return std::nullopt;
  return out;
}

std::optional<std::string> manualSubscriptionCostLabel(std::optional<double> amount, BillingCycle cycle) {
  // An infinite amount is no amount: it has no digits to show.
  if (!isCountable(amount)) return std::nullopt;
  return "$" + amountText(*amount) + std::string(costSuffix(cycle));
}

std::optional<std::string> manualSubscriptionResetLabel(std::optional<platform::Date> resetDate, platform::Date now,
                                                        const platform::Calendar& calendar) {
  if (!resetDate) return std::nullopt;
  // No day count is treated as 0 and reads "Resets today"; a past date gives a negative count and
  // "Renews soon".
  const int days = calendar.daysBetween(now, *resetDate).value_or(0);
  if (days < 0) return "Renews soon";
  if (days == 0) return "Resets today";
  if (days == 1) return "Resets tomorrow";
  return "Resets in " + std::to_string(days) + "d";
}

std::string manualSubscriptionSummaryLine(const ManualSubscription& subscription, platform::Date now,
                                          const platform::Calendar& calendar) {
  std::vector<std::string> parts;
  if (auto plan = TextTrim::whitespaceAndNewlines(subscription.planName); !plan.empty()) parts.push_back(plan);
  if (subscription.manualUsedPercent) {
    parts.push_back(std::to_string(clampedPercent(*subscription.manualUsedPercent)) + "% used");
  }
  if (auto cost = manualSubscriptionCostLabel(subscription.monthlyCostUSD, subscription.billingCycle)) {
    parts.push_back(*cost);
  }
  if (auto reset = manualSubscriptionResetLabel(subscription.resetDate, now, calendar)) parts.push_back(*reset);
  if (subscription.manualRemaining) {
    if (auto remaining = TextTrim::whitespaceAndNewlines(*subscription.manualRemaining); !remaining.empty()) {
      parts.push_back(remaining);
    }
  }
  if (parts.empty()) return "No details yet - Edit to add them";
  std::string line;
  for (const auto& part : parts) {
    // Parts are never empty, so the line is empty just before the first one and the dot lands only
    // between parts: "Pro · 40% used · $20/mo".
    if (!line.empty()) line += " \u00B7 ";
    line += part;
  }
  return line;
}

UsageCardModel manualSubscriptionCard(const ManualSubscription& subscription, platform::Date now,
                                      const platform::Calendar& calendar) {
  UsageCardModel card;
  card.symbol = "creditcard";
  const std::string plan = TextTrim::whitespaceAndNewlines(subscription.planName);
  card.label = plan.empty() ? "PLAN" : TextCase::upper(plan);
  if (subscription.manualUsedPercent) {
    const std::int64_t percent = clampedPercent(*subscription.manualUsedPercent);
    card.bigNumber = std::to_string(percent) + "%";
    card.fraction = static_cast<double>(percent) / 100.0;
  } else {
    // The dash tells an unset percent from an entered 0, which shows "0%"; the fraction is 0.0 in
    // both cases.
    card.bigNumber = "-";
    card.fraction = 0.0;
  }
  card.health = Health::neutral;

  std::vector<std::string> lines;
  if (auto reset = manualSubscriptionResetLabel(subscription.resetDate, now, calendar)) lines.push_back(*reset);
  if (auto cost = manualSubscriptionCostLabel(subscription.monthlyCostUSD, subscription.billingCycle)) {
    lines.push_back(*cost);
  }
  if (subscription.manualRemaining) {
    if (auto remaining = TextTrim::whitespaceAndNewlines(*subscription.manualRemaining); !remaining.empty()) {
      lines.push_back(remaining);
    }
  }
  // The first line found fills resetText and the next the caption; a third is not placed. A single
  // line goes to the caption, so with just a $20 monthly cost the caption is "$20/mo" and
  // resetText keeps its default.
  if (lines.size() >= 2) {
    card.resetText = lines[0];
    card.caption = lines[1];
  } else if (lines.size() == 1) {
    card.caption = lines[0];
  }

  card.badge = std::nullopt;
  card.group = UsageProviderKind::claude;
  card.tooltip = "You entered this " + subscription.providerName +
                 " plan manually in Settings \u2192 AI Usage. Quorvel doesn't "
                 "read it automatically - update it whenever your plan or usage changes.";
  card.severityPercent = std::nullopt;
  card.sectionOverride = AIUsageSection::subscriptionUsage;
  card.dataModeOverride = AIUsageDataMode::manual;
  card.providerTitleOverride = TextCase::upper(subscription.providerName);
  return card;
}

std::string uniqueManualSubscriptionID(std::string_view base, const std::vector<std::string>& existing) {
  std::string trimmed = TextTrim::whitespaceAndNewlines(base);
  if (trimmed.empty()) trimmed = "sub";
  const auto taken = [&](const std::string& id) { return std::find(existing.begin(), existing.end(), id) != existing.end(); };
  if (!taken(trimmed)) return trimmed;
  // Ends because existing is finite: with "cursor" and "cursor-2" taken, n reaches 3 and gives
  // "cursor-3".
  for (std::size_t n = 2;; ++n) {
    std::string candidate = trimmed + "-" + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

ManualSubscription seededManualSubscription(const ManualSubscription& templateSubscription,
                                            const std::vector<ManualSubscription>& existing) {
  std::vector<std::string> ids;
  ids.reserve(existing.size());
  for (const auto& subscription : existing) ids.push_back(subscription.id);
  // Only the id changes; everything else is the template's.
  ManualSubscription seeded = templateSubscription;
  seeded.id = uniqueManualSubscriptionID(templateSubscription.id, ids);
  return seeded;
}

std::optional<double> parseManualCost(std::string_view text) {
  std::string rest = TextTrim::whitespaceAndNewlines(text);
  if (rest.empty()) return std::nullopt;
  // The order matters: "$" counts only as the first character, and the second trim clears the
  // blank in "$ 20". "$1,200.50" becomes "1,200.50", then "1200.50".
  if (rest.front() == '$') rest.erase(0, 1);
  std::erase(rest, ',');
  rest = TextTrim::whitespace(rest);
  auto amount = strictDecimal(rest);
  if (!isCountable(amount)) return std::nullopt;
  return amount;
}

std::optional<std::int64_t> parseManualUsedPercent(std::string_view text) {
  std::string rest = TextTrim::whitespaceAndNewlines(text);
  if (rest.empty()) return std::nullopt;
  // "40 %" loses the sign, then the blank before it; a lone "%" leaves nothing and gives no value.
  if (rest.back() == '%') rest.pop_back();
  rest = TextTrim::whitespace(rest);
  if (rest.empty()) return std::nullopt;
  std::size_t from = 0;
  if (rest[0] == '+') from = 1;
  // The two offsets differ for "-": from_chars must be handed the minus but refuses a plus, while
  // the digit check skips either sign.
  const std::size_t digitsFrom = rest[0] == '+' || rest[0] == '-' ? 1 : 0;
  if (digitsFrom == rest.size()) return std::nullopt;
  for (std::size_t i = digitsFrom; i < rest.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(rest.data() + from, rest.data() + rest.size(), value);
  // Digits too many for int64 give no value; those that fit are clamped, so "150" gives 100 and
  // "-5" gives 0.
  if (result.ec != std::errc() || result.ptr != rest.data() + rest.size()) return std::nullopt;
  return clampedPercent(value);
}

std::string manualCostFieldText(std::optional<double> amount) {
  if (!isCountable(amount)) return "";
  return amountText(*amount);
}

}  // namespace usage
