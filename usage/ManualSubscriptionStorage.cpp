/*
 * Turns the list of manual subscriptions into one JSON array and back. Encoding walks the list in
 * order, cleans the cost and reset date, and writes the keys by hand through a streaming writer.
 * Decoding parses without exceptions and hands each array element to a row reader, which answers
 * an empty result for a row to skip. Both directions take their key names from the same constants,
 * so they cannot drift apart.
 */
#include "usage/ManualSubscriptionStorage.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace usage {

namespace {

using nlohmann::json;

// One stored row as the tolerant reader sees it: absent when the row is dropped.
struct LossyManualSubscriptionRow {
  // The stored keys; their sorted order is the order the writer uses.
  struct Keys {
    // Changing one of these strings makes rows already stored under the old key read as if the
    // field were missing; for `id` that drops the whole row.
    static constexpr const char* billingCycle = "billingCycle";
    static constexpr const char* id = "id";
    static constexpr const char* manualRemaining = "manualRemaining";
    static constexpr const char* manualUsedPercent = "manualUsedPercent";
    static constexpr const char* monthlyCostUSD = "monthlyCostUSD";
    static constexpr const char* notes = "notes";
    static constexpr const char* planName = "planName";
    static constexpr const char* providerName = "providerName";
    static constexpr const char* resetDate = "resetDate";
  };

  std::optional<ManualSubscription> subscription;

  static LossyManualSubscriptionRow read(const json& row);
};

// The pointer leads into `object`, so it is good only while that object lives unchanged.
const json* member(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A value of another type, null included, gives the fallback just as a missing key does.
std::string stringOr(const json& object, const char* key, std::string fallback) {
  const json* value = member(object, key);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Keeps a stored empty string apart from a missing one, which stringOr cannot do with an empty
// fallback.
std::optional<std::string> optionalString(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> optionalNumber(const json& object, const char* key) {
  const json* value = member(object, key);
  // Integers pass as well: a cost stored as 20 reads as 20.0.
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}


// Whole numbers only; 40.5 or a value outside 64 bits is unreadable.
std::optional<std::int64_t> optionalInteger(const json& object, const char* key) {
  const json* value = member(object, key);
  return value ? JsonNumbers::int64(*value) : std::nullopt;
}

LossyManualSubscriptionRow LossyManualSubscriptionRow::read(const json& row) {
  if (!row.is_object()) return {};
  const json* id = member(row, Keys::id);
  // The id is the one field without a fallback, so a row lacking a usable one is dropped here
  // before anything else is read.
  if (!id || !id->is_string() || id->get<std::string>().empty()) return {};

  ManualSubscription subscription;
  subscription.id = id->get<std::string>();
  subscription.providerName = stringOr(row, Keys::providerName, "");
  subscription.planName = stringOr(row, Keys::planName, "");
  // A cycle name that fromRawValue does not know becomes monthly instead of costing the row.
  subscription.billingCycle = fromRawValue<BillingCycle>(stringOr(row, Keys::billingCycle, "")).value_or(BillingCycle::monthly);
  if (auto seconds = optionalNumber(row, Keys::resetDate)) subscription.resetDate = platform::dateFromUnixTime(*seconds);
  subscription.monthlyCostUSD = optionalNumber(row, Keys::monthlyCostUSD);
  subscription.notes = stringOr(row, Keys::notes, "");
  subscription.manualUsedPercent = optionalInteger(row, Keys::manualUsedPercent);
  subscription.manualRemaining = optionalString(row, Keys::manualRemaining);
  return {std::move(subscription)};
}

}  // namespace

std::optional<std::string> encodeManualSubscriptions(const std::vector<ManualSubscription>& subscriptions) {
  using Keys = LossyManualSubscriptionRow::Keys;
  JsonWriter writer;
  writer.beginArray();
  for (const auto& subscription : subscriptions) {
    // Clean the copy: no non-finite cost, and the reset date on a whole second.
    std::optional<double> cost = subscription.monthlyCostUSD;
    // JSON has no form for infinity or NaN. Leaving the key out loses only the cost, which then
    // reads back as absent.
    if (cost && !std::isfinite(*cost)) cost.reset();
    std::optional<double> resetSeconds;
    // Rounds to the nearest second, so 1700000000.6 is stored as 1700000001 and a decoded date can
    // differ from the one in memory by up to half a second.
    if (subscription.resetDate) resetSeconds = std::round(platform::unixTimeFromDate(*subscription.resetDate));

    writer.beginObject();
    // The calls below must stay in sorted key order, since they are written out by hand in the
    // order the stored form promises.
    writer.key(Keys::billingCycle).string(rawValue(subscription.billingCycle));
    writer.key(Keys::id).string(subscription.id);
    if (subscription.manualRemaining) writer.key(Keys::manualRemaining).string(*subscription.manualRemaining);
    if (subscription.manualUsedPercent) writer.key(Keys::manualUsedPercent).integer(*subscription.manualUsedPercent);
    if (cost) writer.key(Keys::monthlyCostUSD).real(*cost);
    writer.key(Keys::notes).string(subscription.notes);
    writer.key(Keys::planName).string(subscription.planName);
    writer.key(Keys::providerName).string(subscription.providerName);
    if (resetSeconds) writer.key(Keys::resetDate).real(*resetSeconds);
    writer.endObject();
  }
  writer.endArray();
  return writer.finish();
}

std::vector<ManualSubscription> decodeManualSubscriptions(std::string_view data) {
  // With exceptions off, malformed text yields a discarded value, which is not an array and so
  // ends in the empty list below.
  const json parsed = json::parse(data, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<ManualSubscription> out;
  for (const auto& row : parsed) {
    auto read = LossyManualSubscriptionRow::read(row);
    // Rows keep their stored order, and two rows with the same id both stay.
    if (read.subscription) out.push_back(std::move(*read.subscription));
  }
  return out;
}

}  // namespace usage
