#include "usage/UsageProviders.h"

#include "app/TextTrim.h"
#include "usage/CountMath.h"

namespace usage {

namespace {

using Status = ProviderConnectionStatus;

}  // namespace

UsageProviderDescriptor TerminalLogProvider::descriptor() const {
  UsageProviderDescriptor out{id, displayName, sourceType, isEnabled, true, {Status::Disabled{}}, std::nullopt, sourceDetail};
  if (!isEnabled) return out;
  if (!reading) {
    out.status = {Status::Idle{}};
    return out;
  }
  out.status = {Status::Connected{reading->capturedAt}};
  out.reading = reading;
  return out;
}

UsageProviderDescriptor ManualPlanProvider::descriptor() const {
  UsageProviderDescriptor out{id, displayName, sourceType, isEnabled, true, {Status::Disabled{}}, std::nullopt, kSourceDetail};
  if (!isEnabled) return out;
  out.reading = manualUsageReading(plan, isEnabled, savedAt);
  out.status = out.reading ? Status{Status::Connected{savedAt}} : Status{Status::ManualNotSet{}};
  return out;
}

UsageProviderDescriptor ApiBillingProvider::descriptor() const {
  UsageProviderDescriptor out{id, displayName, sourceType, isEnabled, true, {Status::Disabled{}}, std::nullopt, sourceDetail};
  if (!isConnected) {
    // The user's switch is still reported, though it cannot be used.
    out.isAvailable = false;
    out.status = {Status::Unavailable{notConnectedReason}};
    return out;
  }
  if (!isEnabled) return out;
  if (!reading) {
    out.status = {Status::Idle{}};
    return out;
  }
  out.status = {Status::Connected{reading->capturedAt}};
  out.reading = reading;
  return out;
}

UsageProviderDescriptor UnavailableProvider::descriptor() const {
  return {id, displayName, sourceType, false, false, {Status::Unavailable{reason}}, std::nullopt, ""};
}

std::optional<NormalizedUsageReading> manualUsageReading(const std::string& plan, bool enabled,
                                                         std::optional<platform::Date> savedAt) {
  std::string label = TextTrim::whitespaceAndNewlines(plan);
  if (!enabled || label.empty()) return std::nullopt;
  NormalizedUsageReading reading;
  reading.providerID = "manual";
  reading.providerName = "Manual Plan";
  reading.sourceType = UsageSourceType::manualPlan;
  reading.capturedAt = savedAt;
  reading.planLabel = std::move(label);
  reading.confidence = ReadingConfidence::manual;
  return reading;
}

std::string lastUpdatedLabel(std::optional<platform::Date> date, platform::Date now) {
  if (!date) return "-";
  const double elapsed = now - *date;
  // A date in the future (or no usable difference) reads as just now.
  if (!(elapsed >= 60)) return "Just Now";
  if (elapsed < 3600) return std::to_string(CountMath::fromDouble(elapsed / 60)) + "m Ago";
  if (elapsed < 86400) return std::to_string(CountMath::fromDouble(elapsed / 3600)) + "h Ago";
  return std::to_string(CountMath::fromDouble(elapsed / 86400)) + "d Ago";
}

}  // namespace usage
