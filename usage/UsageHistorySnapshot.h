#pragma once

#include "platform/Time.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

// One recorded live Claude reading. The stored history is a list of these in ascending `at`.
struct UsageHistorySnapshot {
  platform::Date at = 0;
  std::optional<std::int64_t> sessionPercent;
  std::optional<std::int64_t> weeklyAllPercent;
  std::optional<std::int64_t> weeklyOpusPercent;
  std::optional<std::int64_t> weeklySonnetPercent;
  std::optional<platform::Date> sessionResetAt;
  std::optional<platform::Date> weeklyResetAt;

  friend bool operator==(const UsageHistorySnapshot&, const UsageHistorySnapshot&) = default;

  // The stored JSON array: field-named keys, absent fields left out, times in seconds since
  // 2001. Encoding fails only on a non-finite time.
  [[nodiscard]] static std::optional<std::string> encodeList(const std::vector<UsageHistorySnapshot>& snapshots);
  // The rows of a stored list that decode, in order, and how many did not.
  struct DecodedList {
    std::vector<UsageHistorySnapshot> snapshots;
    std::size_t skippedRows = 0;
  };
  // None when the text is not a JSON array. Each row decodes on its own: one without "at" or
  // with a field of the wrong type is skipped and counted, so one bad row never costs the
  // others. A missing key or null is an absent field.
  [[nodiscard]] static std::optional<DecodedList> decodeList(std::string_view json);
};

}  // namespace usage
