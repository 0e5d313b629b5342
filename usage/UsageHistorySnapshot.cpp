/*
 * Converts the list of recorded readings to JSON text and back. Writing leaves out fields without
 * a value, and reading treats a missing key as such a field, so the two directions agree as long
 * as both use the same key names. Reading checks the text as a whole first, then decodes row by
 * row, and a row that fails is counted instead of ending the read.
 */
#include "usage/UsageHistorySnapshot.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace usage {

namespace {

using nlohmann::json;

// A time the writer could write back; a non-finite one would stop every later write.
std::optional<double> realOf(const json& value) {
  // Integers count as numbers too, so a time stored without a fraction is accepted.
  if (!value.is_number()) return std::nullopt;
  const double real = value.get<double>();
  if (!std::isfinite(real)) return std::nullopt;
  return real;
}

// False when the key holds a value of the wrong type; a missing key or null leaves `out` unset.
template <class T, class Read>
bool readOptional(const json& object, const char* key, std::optional<T>& out, Read read) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  // The key is present and not null here, so an empty result can only mean that the value was
  // refused.
  out = read(*found);
  return out.has_value();
}

// Only "at" is required. A null there fails as a missing key does, because realOf takes nothing
// but numbers, whereas null in an optional field is accepted.
std::optional<UsageHistorySnapshot> decodeRow(const json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto at = object.find("at");
  if (at == object.end()) return std::nullopt;
  const auto when = realOf(*at);
  if (!when) return std::nullopt;
  UsageHistorySnapshot snapshot;
  snapshot.at = *when;
  // The chain stops at the first refused field, and the partly filled snapshot is then dropped
  // whole. A new field needs a line here and one in encodeList, or it is lost between writing and
  // reading.
  const bool read = readOptional(object, "sessionPercent", snapshot.sessionPercent, JsonNumbers::int64<json>) &&
                    readOptional(object, "weeklyAllPercent", snapshot.weeklyAllPercent, JsonNumbers::int64<json>) &&
                    readOptional(object, "weeklyOpusPercent", snapshot.weeklyOpusPercent, JsonNumbers::int64<json>) &&
                    readOptional(object, "weeklySonnetPercent", snapshot.weeklySonnetPercent, JsonNumbers::int64<json>) &&
                    readOptional(object, "sessionResetAt", snapshot.sessionResetAt, realOf) &&
                    readOptional(object, "weeklyResetAt", snapshot.weeklyResetAt, realOf);
  if (!read) return std::nullopt;
  return snapshot;
}

}  // namespace

std::optional<std::string> UsageHistorySnapshot::encodeList(const std::vector<UsageHistorySnapshot>& snapshots) {
  JsonWriter writer;
  writer.beginArray();
  for (const auto& snapshot : snapshots) {
    writer.beginObject();
    writer.key("at").real(snapshot.at);
    if (snapshot.sessionPercent) writer.key("sessionPercent").integer(*snapshot.sessionPercent);
    if (snapshot.weeklyAllPercent) writer.key("weeklyAllPercent").integer(*snapshot.weeklyAllPercent);
    if (snapshot.weeklyOpusPercent) writer.key("weeklyOpusPercent").integer(*snapshot.weeklyOpusPercent);
    if (snapshot.weeklySonnetPercent) writer.key("weeklySonnetPercent").integer(*snapshot.weeklySonnetPercent);
    if (snapshot.sessionResetAt) writer.key("sessionResetAt").real(*snapshot.sessionResetAt);
    if (snapshot.weeklyResetAt) writer.key("weeklyResetAt").real(*snapshot.weeklyResetAt);
    writer.endObject();
  }
  writer.endArray();
  return writer.finish();
}

std::optional<UsageHistorySnapshot::DecodedList> UsageHistorySnapshot::decodeList(std::string_view text) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an array,
  // so the next check covers both bad syntax and a wrong top-level type.
  const json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  DecodedList out;
  out.snapshots.reserve(parsed.size());
  for (const auto& object : parsed) {
    if (auto snapshot = decodeRow(object)) {
      out.snapshots.push_back(*snapshot);
    } else {
      // For [{"at":1},{"at":null},3] the result is one snapshot and a count of 2. An empty array
      // gives an empty list, not none.
      ++out.skippedRows;
    }
  }
  return out;
}

}  // namespace usage
