#pragma once

#include "app/HiddenIconsStyle.h"
#include "clipboard/ClipboardSnippetSummary.h"
#include "clipboard/ClipboardSortMode.h"
#include "expansion/TextExpansion.h"
#include "launchers/AppLaunchStat.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersSortOrder.h"
#include "platform/Time.h"
#include "platform/Uuid.h"
#include "usage/BadgeColorMode.h"
#include "usage/BadgeFormat.h"
#include "usage/CopilotPlan.h"
#include "usage/HeadlineMetrics.h"
#include "usage/IconShape.h"
#include "usage/ProviderDisplayConfig.h"
#include "usage/UsageAlerts.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/UsageProviderKind.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Defaults;
class Value;
}  // namespace platform

// The one settings store: a thin typed layer over the standard user defaults. It keeps no
// cache, so a value written anywhere is read everywhere next time. Malformed or missing values
// read as their key's default (see SettingsCatalogue). Main thread only.
class AppSettings {
 public:
  // Created on first use over the standard defaults and never released.
  static AppSettings& shared();
  explicit AppSettings(platform::Defaults& store);
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  platform::Defaults& store() const { return store_; }

  // Change callbacks. Each is called synchronously after its key was written; one that is not
  // installed is skipped.
  std::function<void()> onChange;  // general mail settings
  std::function<void()> onUsageChange;
  std::function<void()> onFeaturesChange;
  std::function<void()> onClipboardHotKeyChange;
  std::function<void()> onNotesHotKeyChange;
  std::function<void()> onQuickSearchHotKeyChange;
  std::function<void()> onDeclutterHotKeyChange;
  std::function<void()> onDeclutterHoverChange;
  std::function<void()> onStripGapChange;
  std::function<void(const std::string&)> onAddSnippet;
  std::function<void()> onTextExpansionChange;
  std::function<void()> onMailAccountVisibilityChange;
  std::function<void()> onHiddenIconsStyleChange;
  std::function<void()> onDeclutterSetupRequested;
  std::function<void()> onTextExpansionKeywordsChange;
  std::function<std::vector<ClipboardSnippetSummary>()> onListSnippets;
  std::function<void(const platform::Uuid&, const std::string&)> onSetSnippetKeyword;
  // Set when a hot key could not be registered; memory only, false at each launch.
  bool clipboardHotkeyConflict = false;
  bool notesHotkeyConflict = false;
  bool quickSearchHotkeyConflict = false;
  bool declutterHotkeyConflict = false;
  std::function<void()> onTightSpacingChange;
  std::function<void(const std::string&)> onFeatureIconChange;

  // The Boolean under `key`: a stored Boolean (or the number 0 or 1), else `defaultValue`.
  bool flag(const std::string& key, bool defaultValue) const;
  // The same with the catalogue's default for a Boolean key.
  bool flag(const std::string& key) const;
  // A stored whole number through the catalogue's default and clamp for an integer key.
  std::int64_t integer(const std::string& key) const;

  // Integers.
  static constexpr std::array<std::int64_t, 4> mailLoadLimitChoices = {25, 50, 100, 200};
  std::int64_t mailLoadLimit() const;
  std::int64_t gmailUndoSendSeconds() const;
  std::int64_t pollMinutes() const;
  std::int64_t usageCapOverride() const;
  std::int64_t usageLearnedCap() const;
  std::int64_t usageRefreshSeconds() const;
  std::int64_t clipboardMaxMB() const;
  std::int64_t stripIconGap() const;
  std::int64_t declutterAutoHideSeconds() const;
  std::int64_t dodiRerTightGapCap() const;
  std::int64_t declutterHotkeyKeyCode() const;
  std::int64_t clipboardHotkeyKeyCode() const;
  std::int64_t notesHotkeyKeyCode() const;
  std::int64_t quickSearchHotkeyKeyCode() const;
  std::int64_t quickSearchHotkeyModifiers() const;
  HiddenIconsStyle hiddenIconsStyle() const;

  // Enumerations, stored by raw value.
  FoldersDisplayMode foldersDisplayMode() const;
  FoldersSortOrder foldersSortOrder() const;
  ClipboardSortMode clipboardSortMode() const;
  TextExpansion::TriggerPolicy textExpansionPolicy() const;
  usage::ClaudeHeadlineMetric claudeHeadlineMetric() const;
  void setClaudeHeadlineMetric(usage::ClaudeHeadlineMetric metric);
  usage::CodexHeadlineMetric codexHeadlineMetric() const;
  usage::CopilotHeadlineMetric copilotHeadlineMetric() const;
  usage::CopilotPlan copilotPlan() const;
  void setCopilotPlan(usage::CopilotPlan plan);

  // Optional strings.
  std::optional<std::string> notesPinnedNoteID() const;
  std::optional<std::string> defaultSendAccountId() const;
  void setDefaultSendAccountId(const std::optional<std::string>& id);

  // Lists and sets.
  std::vector<std::string> foldersFavorites() const;
  std::vector<std::string> foldersRecents() const;
  std::vector<std::string> gmailRecentRecipients() const;
  std::vector<std::string> gmailKnownAddresses() const;
  std::set<std::string> hiddenMailAccounts() const;
  void setHiddenMailAccounts(const std::set<std::string>& ids);
  std::set<std::string> dropdownHiddenMailAccounts() const;
  void setDropdownHiddenMailAccounts(const std::set<std::string>& ids);
  std::set<std::string> clipboardEnabledTransforms() const;
  void setClipboardEnabledTransforms(const std::set<std::string>& rawValues);

  // JSON records: unset or undecodable data reads as empty and is left as stored; a record
  // that cannot be encoded is not written.
  std::map<std::string, usage::UsageAlerts::Latch> usageAlertLatches() const;
  void setUsageAlertLatches(const std::map<std::string, usage::UsageAlerts::Latch>& latches);
  std::vector<usage::UsageHistorySnapshot> usageHistory() const;
  void setUsageHistory(const std::vector<usage::UsageHistorySnapshot>& snapshots);
  std::map<std::string, AppLaunchStat> appLaunchStats() const;
  void setAppLaunchStats(const std::map<std::string, AppLaunchStat>& stats);
  std::vector<TextExpansion::Snippet> textExpansionSnippets() const;
  // Calls onTextExpansionKeywordsChange afterwards, also when nothing could be written.
  void setTextExpansionSnippets(const std::vector<TextExpansion::Snippet>& snippets);

  // Dates.
  std::optional<platform::Date> usageLiveBackoffUntil() const;
  void setUsageLiveBackoffUntil(std::optional<platform::Date> date);
  std::optional<platform::Date> manualUsageProviderSavedAt() const;

  // Per-provider badge settings; every setter calls onUsageChange.
  bool showRemaining(usage::UsageProviderKind kind) const;
  void setShowRemaining(usage::UsageProviderKind kind, bool on);
  usage::BadgeFormat badgeFormat(usage::UsageProviderKind kind) const;
  void setBadgeFormat(usage::UsageProviderKind kind, usage::BadgeFormat format);
  usage::IconShape iconShape(usage::UsageProviderKind kind) const;
  void setIconShape(usage::UsageProviderKind kind, usage::IconShape shape);
  usage::BadgeColorMode badgeColorMode(usage::UsageProviderKind kind) const;
  void setBadgeColorMode(usage::UsageProviderKind kind, usage::BadgeColorMode mode);
  std::string badgeCustomColorHex(usage::UsageProviderKind kind) const;
  void setBadgeCustomColorHex(usage::UsageProviderKind kind, const std::string& hex);

  // Feature symbols: ten options per feature, the first the default.
  static const std::map<std::string, std::vector<std::string>>& featureIconOptions();
  std::string featureIcon(const std::string& feature) const;
  void setFeatureIcon(const std::string& feature, const std::string& symbol);

  void setLaunchersInHub(bool on);
  // Counts one launch under the lower-cased application name (the bundle's file name without
  // ".app"); no callback.
  void recordAppLaunch(const std::string& applicationName);

  // Migrations, run once each at launch on the standard defaults, remembered by markers.
  static void migrateLegacyDomainIfNeeded();
  static void pinShortcutDefaultsForExistingInstall();
  // At launch: switches on the older tracking switch of every provider the user made visible.
  void reconcileProviderTrackingFromVisibility();

  // Derived usage-provider settings.
  std::map<usage::UsageProviderKind, bool> legacyEnabledByProvider() const;
  std::string dodiRerPrimary() const;
  std::string dodiRerSecondary() const;
  usage::ProviderDisplayConfig providerDisplayConfig(usage::UsageProviderKind kind) const;
  void setShowInBar(usage::UsageProviderKind kind, bool on);
  void setShowInDropdown(usage::UsageProviderKind kind, bool on);
  void syncTrackedFromVisibility(usage::UsageProviderKind kind);
  void setAIBarMasterEnabled(bool on);
  bool usageItemWanted() const;
  // The selected UsageMetric raw values.
  std::set<std::string> enabledUsageMetrics() const;
  void setEnabledUsageMetrics(const std::set<std::string>& rawValues);

  // Registration as a login item.
  bool launchAtLogin() const;
  void setLaunchAtLogin(bool on);

 private:
  std::optional<platform::Value> stored(const std::string& key) const;
  void write(const std::string& key, platform::Value value);
  void remove(const std::string& key);
  // A stored Boolean by the store's read rule; none when unset or of another kind.
  std::optional<bool> storedFlag(const std::string& key) const;
  std::optional<std::string> storedString(const std::string& key) const;
  std::optional<std::vector<std::string>> storedStrings(const std::string& key) const;
  std::optional<std::string> storedData(const std::string& key) const;
  std::optional<platform::Date> storedDate(const std::string& key) const;
  // Writes encoded record data; what could not be encoded is not written. Stored data that
  // `readable` refuses is first kept under "<key>.unreadable" (or the next free numbered key,
  // so an older copy stays), and a write never loses it.
  void writeData(const std::string& key, const std::optional<std::string>& encoded,
                 bool (*readable)(std::string_view data));
  void writeStrings(const std::string& key, const std::set<std::string>& values);
  template <class E>
  E choice(const std::string& key) const;
  template <class E>
  void writeChoice(const std::string& key, E value);
  static std::string providerKey(usage::UsageProviderKind kind, const char* option);
  static const char* legacyKey(usage::UsageProviderKind kind);

  platform::Defaults& store_;
};
