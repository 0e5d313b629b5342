// The settings logic beyond typed reads: the one-time launch migrations, the usage providers'
// derived display settings, the metric selection and the login item.
#include "app/AppSettings.h"

#include "app/SettingsCatalogue.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/SystemLog.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/ProviderDisplayMigration.h"
#include "usage/UsageMetric.h"

using namespace usage;

namespace {

constexpr const char* kLegacyDomain = "com.ovtek.Voduzidi";
constexpr const char* kLegacyDomainMigrated = "settings.legacyDomainMigrated";
constexpr const char* kShortcutDefaultsPinned = "settings.shortcutDefaultsPinned";
constexpr const char* kFableMetric = "claudeFable";

// The hot-key defaults installations had before the Control-Option defaults, in order.
constexpr std::pair<const char*, std::int64_t> kPinnedHotKeys[] = {
    {"settings.notesHotkeyKeyCode", 45},
    {"settings.notesHotkeyModifiers", 1179648},
    {"settings.declutterHotkeyKeyCode", 11},
    {"settings.declutterHotkeyModifiers", 1179648},
};

const platform::SystemLog& settingsLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "settings");
  return log;
}

template <class F>
void call(const F& callback) {
  if (callback) callback();
}

}  // namespace

const char* AppSettings::legacyKey(UsageProviderKind kind) {
  switch (kind) {
    case UsageProviderKind::claude: return "settings.usageTrackerEnabled";
    case UsageProviderKind::codex: return "settings.codexTrackerEnabled";
    case UsageProviderKind::copilot: return "settings.copilotApiBillingEnabled";
  }
  return "";
}

// Launch migrations.

void AppSettings::migrateLegacyDomainIfNeeded() {
  auto& defaults = platform::Defaults::standard();
  if (defaults.object(kLegacyDomainMigrated)) return;
  const auto legacy = defaults.persistentDomain(kLegacyDomain).value_or(platform::ValueDictionary{});
  // Copied as stored: a value of the wrong type later reads as its key's default.
  for (const auto& [key, value] : legacy) {
    if (key != kLegacyDomainMigrated) defaults.set(key, value);
  }
  defaults.set(kLegacyDomainMigrated, true);
}

void AppSettings::pinShortcutDefaultsForExistingInstall() {
  auto& defaults = platform::Defaults::standard();
  if (defaults.object(kShortcutDefaultsPinned)) return;
  // A welcome shown before marks an installation that had the old defaults.
  if (defaults.string("settings.onboardingWelcomeShownForVersion")) {
    for (const auto& [key, value] : kPinnedHotKeys) {
      if (!defaults.object(key)) defaults.set(key, value);
    }
  }
  defaults.set(kShortcutDefaultsPinned, true);
}

void AppSettings::reconcileProviderTrackingFromVisibility() {
  const auto legacy = legacyEnabledByProvider();
  const bool anyTracked = std::any_of(legacy.begin(), legacy.end(), [](const auto& entry) { return entry.second; });
  if (!anyTracked) return;
  for (const auto kind : allCases<UsageProviderKind>()) {
    const bool visible = storedFlag(providerKey(kind, "showInBar")).value_or(false) ||
                         storedFlag(providerKey(kind, "showInDropdown")).value_or(false);
    if (!visible) continue;
    const auto switchValue = storedFlag(legacyKey(kind));
    // Claude and Codex default on, so only a stored false needs turning; Copilot defaults off.
    const bool needsWrite = kind == UsageProviderKind::copilot ? switchValue != true : switchValue == false;
    if (needsWrite) write(legacyKey(kind), true);
  }
}

// Derived usage-provider settings.

std::map<UsageProviderKind, bool> AppSettings::legacyEnabledByProvider() const {
  std::map<UsageProviderKind, bool> out;
  for (const auto kind : allCases<UsageProviderKind>()) out[kind] = flag(legacyKey(kind));
  return out;
}

std::string AppSettings::dodiRerPrimary() const {
  if (auto primary = storedString("settings.dodiRerPrimary")) return *primary;
  return storedString("settings.dodiRerProvider") == "codex" ? "codex" : "claude";
}

std::string AppSettings::dodiRerSecondary() const {
  if (auto secondary = storedString("settings.dodiRerSecondary")) return *secondary;
  return storedString("settings.dodiRerProvider") == "both" ? "codex" : "none";
}

ProviderDisplayConfig AppSettings::providerDisplayConfig(UsageProviderKind kind) const {
  const auto migrated = ProviderDisplayMigration::configs(legacyEnabledByProvider(), dodiRerPrimary(), dodiRerSecondary());
  const auto found = migrated.find(kind);
  const ProviderDisplayConfig fallback = found == migrated.end() ? ProviderDisplayConfig{} : found->second;
  // Each field falls back on its own.
  return ProviderDisplayConfig{
      storedFlag(providerKey(kind, "enabled")).value_or(fallback.enabled),
      storedFlag(providerKey(kind, "showInBar")).value_or(fallback.showInBar),
      storedFlag(providerKey(kind, "showInDropdown")).value_or(fallback.showInDropdown),
  };
}

void AppSettings::setShowInBar(UsageProviderKind kind, bool on) {
  write(providerKey(kind, "showInBar"), on);
  syncTrackedFromVisibility(kind);
  call(onUsageChange);
}

void AppSettings::setShowInDropdown(UsageProviderKind kind, bool on) {
  write(providerKey(kind, "showInDropdown"), on);
  syncTrackedFromVisibility(kind);
  call(onUsageChange);
}

void AppSettings::syncTrackedFromVisibility(UsageProviderKind kind) {
  const auto config = providerDisplayConfig(kind);
  write(legacyKey(kind), config.showInBar || config.showInDropdown);
}

void AppSettings::setAIBarMasterEnabled(bool on) {
  if (on) {
    for (const auto kind : allCases<UsageProviderKind>()) syncTrackedFromVisibility(kind);
    if (!usageItemWanted()) write(legacyKey(UsageProviderKind::claude), true);
  } else {
    // The visibility keys are kept, so switching back on restores the same providers.
    for (const auto kind : allCases<UsageProviderKind>()) write(legacyKey(kind), false);
  }
  call(onUsageChange);
}

bool AppSettings::usageItemWanted() const {
  const auto legacy = legacyEnabledByProvider();
  if (std::any_of(legacy.begin(), legacy.end(), [](const auto& entry) { return entry.second; })) return true;
  const auto data = storedData("settings.aiManualSubscriptions");
  return data && !decodeManualSubscriptions(*data).empty();
}

// Metric selection.

std::set<std::string> AppSettings::enabledUsageMetrics() const {
  auto stored = storedStrings("settings.enabledUsageMetrics");
  if (!stored) {
    const auto all = allRawValues<UsageMetric>();
    return {all.begin(), all.end()};
  }
  std::set<std::string> out(stored->begin(), stored->end());
  // A selection saved before the metric existed shows it, until the user removes it.
  if (!store_.boolean("settings.usageMetricFableOff").value_or(false)) out.insert(kFableMetric);
  return out;
}

void AppSettings::setEnabledUsageMetrics(const std::set<std::string>& rawValues) {
  writeStrings("settings.enabledUsageMetrics", rawValues);
  write("settings.usageMetricFableOff", !rawValues.contains(kFableMetric));
  call(onUsageChange);
}

// Login item.

bool AppSettings::launchAtLogin() const {
  return platform::LoginItem::status() == platform::LoginItem::Status::enabled;
}

void AppSettings::setLaunchAtLogin(bool on) {
  std::expected<void, platform::LoginItem::Error> result;
  if (on) {
    result = platform::LoginItem::registerMainApp();
  } else if (platform::LoginItem::status() == platform::LoginItem::Status::enabled) {
    result = platform::LoginItem::unregisterMainApp();
  }
  if (!result) settingsLog().error("Tarnfold: launch-at-login toggle failed: " + result.error().localizedDescription);
}
