#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

// One usage item of a GitHub billing report. Reading: every key may be missing (text reads
// "", numbers 0); a value of the wrong type, or a number that is not finite, makes the whole
// report unreadable. Writing emits all eleven keys.
struct CopilotUsageItem {
  std::string product;
  std::string sku;
  std::string model;
  std::string unitType;
  double pricePerUnit = 0;
  double grossQuantity = 0;  // units used
  double grossAmount = 0;
  double discountQuantity = 0;
  double discountAmount = 0;
  double netQuantity = 0;
  double netAmount = 0;  // US dollars billed

  friend bool operator==(const CopilotUsageItem&, const CopilotUsageItem&) = default;
};

// A billing report: only its `usageItems` (missing reads as none) are read.
struct CopilotUsageResponse {
  std::vector<CopilotUsageItem> usageItems;

  friend bool operator==(const CopilotUsageResponse&, const CopilotUsageResponse&) = default;

  // Nothing when the text is not a JSON object of the shape above.
  [[nodiscard]] static std::optional<CopilotUsageResponse> fromJSON(std::string_view text);
  [[nodiscard]] std::string toJSON() const;
};

}  // namespace usage
