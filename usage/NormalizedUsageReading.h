#pragma once

#include "platform/Time.h"
#include "usage/ReadingConfidence.h"
#include "usage/UsageSourceType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

// One provider's latest numbers in a provider-neutral form. Its JSON form is one object keyed
// by the field names; absent fields are left out; dates are seconds since 1970.
struct NormalizedUsageReading {
  std::string providerID;
  std::string providerName;
  UsageSourceType sourceType = UsageSourceType::terminalLog;
  std::optional<platform::Date> capturedAt;
  std::optional<platform::Date> rangeStart;
  std::optional<platform::Date> rangeEnd;
  std::optional<std::int64_t> inputTokens;
  std::optional<std::int64_t> outputTokens;
  std::optional<std::int64_t> cacheReadTokens;
  std::optional<std::int64_t> cacheWriteTokens;
  std::optional<double> estimatedCostUSD;
  std::optional<int> usedPercent;
  std::optional<std::string> planLabel;
  std::optional<platform::Date> resetAt;
  ReadingConfidence confidence = ReadingConfidence::live;

  friend bool operator==(const NormalizedUsageReading&, const NormalizedUsageReading&) = default;

  [[nodiscard]] std::string toJSON() const;
  // Nothing when a required key ("providerID", "providerName", "sourceType", "confidence") is
  // missing, a raw value is unknown, or a value has the wrong JSON type. Missing or null
  // optional keys read as absent; other keys are ignored.
  [[nodiscard]] static std::optional<NormalizedUsageReading> fromJSON(std::string_view text);
};

}  // namespace usage
