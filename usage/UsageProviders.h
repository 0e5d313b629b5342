#pragma once

#include "platform/Time.h"
#include "usage/NormalizedUsageReading.h"
#include "usage/UsageProviderDescriptor.h"
#include "usage/UsageSourceType.h"

#include <optional>
#include <string>

namespace usage {

// Every usage provider turns itself into one row of the settings window's list.
class UsageStatsProvider {
 public:
  virtual ~UsageStatsProvider() = default;
  [[nodiscard]] virtual UsageProviderDescriptor descriptor() const = 0;
};

// An assistant read on this Mac (Claude Code, Codex).
struct TerminalLogProvider final : UsageStatsProvider {
  std::string id;
  std::string displayName;
  UsageSourceType sourceType = UsageSourceType::terminalLog;
  std::string sourceDetail;
  bool isEnabled = false;
  std::optional<NormalizedUsageReading> reading;

  TerminalLogProvider(std::string id, std::string displayName, UsageSourceType sourceType, std::string sourceDetail,
                      bool isEnabled, std::optional<NormalizedUsageReading> reading)
      : id(std::move(id)), displayName(std::move(displayName)), sourceType(sourceType),
        sourceDetail(std::move(sourceDetail)), isEnabled(isEnabled), reading(std::move(reading)) {}
  [[nodiscard]] UsageProviderDescriptor descriptor() const override;
};

// A plan name the user typed in.
struct ManualPlanProvider final : UsageStatsProvider {
  static constexpr const char* kSourceDetail = "Manually entered plan";
  std::string id;
  std::string displayName;
  UsageSourceType sourceType = UsageSourceType::manualPlan;
  std::string plan;  // as typed
  bool isEnabled = false;
  std::optional<platform::Date> savedAt;

  ManualPlanProvider(std::string id, std::string displayName, UsageSourceType sourceType, std::string plan, bool isEnabled,
                     std::optional<platform::Date> savedAt)
      : id(std::move(id)), displayName(std::move(displayName)), sourceType(sourceType), plan(std::move(plan)),
        isEnabled(isEnabled), savedAt(savedAt) {}
  [[nodiscard]] UsageProviderDescriptor descriptor() const override;
};

// A provider read from a billing service with a stored token (GitHub Copilot).
struct ApiBillingProvider final : UsageStatsProvider {
  std::string id;
  std::string displayName;
  UsageSourceType sourceType = UsageSourceType::apiBilling;
  std::string sourceDetail;
  std::string notConnectedReason;  // shown while no token is stored
  bool isConnected = false;        // a token is stored
  bool isEnabled = false;
  std::optional<NormalizedUsageReading> reading;

  ApiBillingProvider(std::string id, std::string displayName, UsageSourceType sourceType, std::string sourceDetail,
                     std::string notConnectedReason, bool isConnected, bool isEnabled,
                     std::optional<NormalizedUsageReading> reading)
      : id(std::move(id)), displayName(std::move(displayName)), sourceType(sourceType),
        sourceDetail(std::move(sourceDetail)), notConnectedReason(std::move(notConnectedReason)),
        isConnected(isConnected), isEnabled(isEnabled), reading(std::move(reading)) {}
  [[nodiscard]] UsageProviderDescriptor descriptor() const override;
};

// An assistant the program names but cannot read on this Mac.
struct UnavailableProvider final : UsageStatsProvider {
  std::string id;
  std::string displayName;
  UsageSourceType sourceType = UsageSourceType::terminalLog;
  std::string reason;

  UnavailableProvider(std::string id, std::string displayName, UsageSourceType sourceType, std::string reason)
      : id(std::move(id)), displayName(std::move(displayName)), sourceType(sourceType), reason(std::move(reason)) {}
  [[nodiscard]] UsageProviderDescriptor descriptor() const override;
};

// The manual plan's reading: none while switched off or with a blank plan.
[[nodiscard]] std::optional<NormalizedUsageReading> manualUsageReading(const std::string& plan, bool enabled,
                                                                       std::optional<platform::Date> savedAt);

// "-", "Just Now", "5m Ago", "3h Ago", "2d Ago".
[[nodiscard]] std::string lastUpdatedLabel(std::optional<platform::Date> date, platform::Date now);

}  // namespace usage
