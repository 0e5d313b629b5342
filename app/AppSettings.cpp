#include "app/AppSettings.h"

#include "app/SettingsCatalogue.h"
#include "app/TextCase.h"
#include "clipboard/ClipboardTransform.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/RunLoop.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <cassert>
#include <limits>

using namespace usage;

namespace {

template <class F, class... Args>
void call(const F& callback, Args&&... args) {
  if (callback) callback(std::forward<Args>(args)...);
}

platform::Bytes bytesOf(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

const platform::SystemLog& settingsLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "settings");
  return log;
}

}  // namespace

AppSettings& AppSettings::shared() {
  static AppSettings* settings = new AppSettings(platform::Defaults::standard());
  return *settings;
}

AppSettings::AppSettings(platform::Defaults& store) : store_(store) {}

// Raw reads and writes.

std::optional<platform::Value> AppSettings::stored(const std::string& key) const {
  platform::assertMainThread("AppSettings");
  return store_.object(key);
}

void AppSettings::write(const std::string& key, platform::Value value) {
  platform::assertMainThread("AppSettings");
  store_.set(key, std::move(value));
}

void AppSettings::remove(const std::string& key) {
  platform::assertMainThread("AppSettings");
  store_.remove(key);
}

std::optional<bool> AppSettings::storedFlag(const std::string& key) const {
  // A stored Boolean, or the number 0 or 1 the defaults keep one as; nothing else counts.
  const auto value = stored(key);
  return value ? value->bridgedBool() : std::nullopt;
}

std::optional<std::string> AppSettings::storedString(const std::string& key) const {
  const auto value = stored(key);
  return value ? value->stringValue() : std::nullopt;
}

std::optional<std::vector<std::string>> AppSettings::storedStrings(const std::string& key) const {
  const auto value = stored(key);
  if (!value) return std::nullopt;
  const auto* array = value->as<platform::ValueArray>();
  if (!array) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(array->size());
  for (const auto& element : *array) {
    const auto* text = element.as<std::string>();
    if (!text) return std::nullopt;
    out.push_back(*text);
  }
  return out;
}

std::optional<std::string> AppSettings::storedData(const std::string& key) const {
  const auto value = stored(key);
  if (!value) return std::nullopt;
  const auto* bytes = value->as<platform::Bytes>();
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<platform::Date> AppSettings::storedDate(const std::string& key) const {
  const auto value = stored(key);
  if (!value) return std::nullopt;
  const auto* date = value->as<platform::DateValue>();
  if (!date) return std::nullopt;
  return date->seconds;
}

void AppSettings::writeData(const std::string& key, const std::optional<std::string>& encoded,
                            bool (*readable)(std::string_view data)) {
  // What could not be encoded is not written; the previous data stays.
  if (!encoded) return;
  if (const auto previous = stored(key)) {
    const auto* bytes = previous->as<platform::Bytes>();
    const bool unreadable = !bytes || !readable(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (unreadable) {
      const std::string aside =
          platform::SetAside::freeName(key, [this](const std::string& name) { return stored(name).has_value(); });
      write(aside, *previous);
      settingsLog().error(key + " could not be read; kept as " + aside);
    }
  }
  write(key, bytesOf(*encoded));
}

void AppSettings::writeStrings(const std::string& key, const std::set<std::string>& values) {
  platform::ValueArray array;
  array.reserve(values.size());
  for (const auto& value : values) array.emplace_back(value);
  write(key, std::move(array));
}

template <class E>
E AppSettings::choice(const std::string& key) const {
  if (auto raw = storedString(key)) {
    if (auto value = fromRawValue<E>(*raw)) return *value;
  }
  const auto fallback = SettingsCatalogue::stringDefault(key);
  assert(fallback && fromRawValue<E>(*fallback));
  return fromRawValue<E>(fallback.value_or(std::string_view())).value_or(allCases<E>()[0]);
}

template <class E>
void AppSettings::writeChoice(const std::string& key, E value) {
  write(key, std::string(rawValue(value)));
}

std::string AppSettings::providerKey(UsageProviderKind kind, const char* option) {
  return "settings." + std::string(rawValue(kind)) + "." + option;
}

// Generic reads.

bool AppSettings::flag(const std::string& key, bool defaultValue) const { return storedFlag(key).value_or(defaultValue); }

bool AppSettings::flag(const std::string& key) const {
  const auto fallback = SettingsCatalogue::booleanDefault(key);
  assert(fallback && "not a Boolean key of the catalogue");
  return flag(key, fallback.value_or(false));
}

std::int64_t AppSettings::integer(const std::string& key) const {
  const SettingsKey* row = SettingsCatalogue::find(key);
  assert(row && std::holds_alternative<std::int64_t>(row->defaultValue));
  if (!row || !std::holds_alternative<std::int64_t>(row->defaultValue)) return 0;
  const auto value = stored(key);
  // A whole number only: a string, a fraction or a number beyond 64 bits reads as the default.
  const auto whole = value ? value->integerValue() : std::nullopt;
  if (!whole) return std::get<std::int64_t>(row->defaultValue);
  return SettingsCatalogue::clamped(*row, *whole);
}

// Integers.

std::int64_t AppSettings::mailLoadLimit() const { return integer("settings.mailLoadLimit"); }
std::int64_t AppSettings::gmailUndoSendSeconds() const { return integer("settings.gmailUndoSendSeconds"); }
std::int64_t AppSettings::pollMinutes() const { return integer("settings.pollMinutes"); }
std::int64_t AppSettings::usageCapOverride() const { return integer("settings.usageCapOverride"); }
std::int64_t AppSettings::usageLearnedCap() const { return integer("settings.usageLearnedCap"); }
std::int64_t AppSettings::usageRefreshSeconds() const { return integer("settings.usageRefreshSeconds"); }
std::int64_t AppSettings::clipboardMaxMB() const { return integer("settings.clipboardMaxMB"); }
std::int64_t AppSettings::stripIconGap() const { return integer("settings.stripIconGap"); }
std::int64_t AppSettings::declutterAutoHideSeconds() const { return integer("settings.declutterAutoHideSeconds"); }
std::int64_t AppSettings::dodiRerTightGapCap() const { return integer("settings.dodiRerTightGapCap"); }
std::int64_t AppSettings::declutterHotkeyKeyCode() const { return integer("settings.declutterHotkeyKeyCode"); }
std::int64_t AppSettings::clipboardHotkeyKeyCode() const { return integer("settings.clipboardHotkeyKeyCode"); }
std::int64_t AppSettings::notesHotkeyKeyCode() const { return integer("settings.notesHotkeyKeyCode"); }
std::int64_t AppSettings::quickSearchHotkeyKeyCode() const { return integer("settings.quickSearchHotkeyKeyCode"); }
std::int64_t AppSettings::quickSearchHotkeyModifiers() const { return integer("settings.quickSearchHotkeyModifiers"); }

HiddenIconsStyle AppSettings::hiddenIconsStyle() const {
  // The defaults' own integer read: a Boolean, a real or a numeric string counts, unset is 0.
  platform::assertMainThread("AppSettings");
  switch (store_.integer("settings.hiddenIconsStyle").value_or(0)) {
    case 1: return HiddenIconsStyle::stripInMenu;
    case 2: return HiddenIconsStyle::floatingBar;
    default: return HiddenIconsStyle::list;
  }
}

// Enumerations.

FoldersDisplayMode AppSettings::foldersDisplayMode() const { return choice<FoldersDisplayMode>("settings.foldersDisplayMode"); }
FoldersSortOrder AppSettings::foldersSortOrder() const { return choice<FoldersSortOrder>("settings.foldersSortOrder"); }
ClipboardSortMode AppSettings::clipboardSortMode() const { return choice<ClipboardSortMode>("settings.clipboardSortMode"); }

TextExpansion::TriggerPolicy AppSettings::textExpansionPolicy() const {
  return choice<TextExpansion::TriggerPolicy>("settings.textExpansionPolicy");
}

ClaudeHeadlineMetric AppSettings::claudeHeadlineMetric() const {
  return choice<ClaudeHeadlineMetric>("settings.claudeHeadlineMetric");
}

void AppSettings::setClaudeHeadlineMetric(ClaudeHeadlineMetric metric) {
  writeChoice("settings.claudeHeadlineMetric", metric);
  call(onUsageChange);
}

CodexHeadlineMetric AppSettings::codexHeadlineMetric() const {
  return choice<CodexHeadlineMetric>("settings.codexHeadlineMetric");
}

CopilotHeadlineMetric AppSettings::copilotHeadlineMetric() const {
  return choice<CopilotHeadlineMetric>("settings.copilotHeadlineMetric");
}

CopilotPlan AppSettings::copilotPlan() const { return choice<CopilotPlan>("settings.copilotPlan"); }

void AppSettings::setCopilotPlan(CopilotPlan plan) {
  writeChoice("settings.copilotPlan", plan);
  call(onUsageChange);
}

// Optional strings.

std::optional<std::string> AppSettings::notesPinnedNoteID() const {
  auto id = storedString("settings.notesPinnedNoteID");
  if (id && id->empty()) return std::nullopt;
  return id;
}

std::optional<std::string> AppSettings::defaultSendAccountId() const { return storedString("settings.defaultSendAccountId"); }

void AppSettings::setDefaultSendAccountId(const std::optional<std::string>& id) {
  if (id) {
    write("settings.defaultSendAccountId", *id);
  } else {
    remove("settings.defaultSendAccountId");
  }
}

// Lists and sets.

std::vector<std::string> AppSettings::foldersFavorites() const {
  return storedStrings("settings.foldersFavorites").value_or(std::vector<std::string>{});
}
std::vector<std::string> AppSettings::foldersRecents() const {
  return storedStrings("settings.foldersRecents").value_or(std::vector<std::string>{});
}
std::vector<std::string> AppSettings::gmailRecentRecipients() const {
  return storedStrings("settings.gmailRecentRecipients").value_or(std::vector<std::string>{});
}
std::vector<std::string> AppSettings::gmailKnownAddresses() const {
  return storedStrings("settings.gmailKnownAddresses").value_or(std::vector<std::string>{});
}

std::set<std::string> AppSettings::hiddenMailAccounts() const {
  const auto ids = storedStrings("settings.hiddenMailAccounts").value_or(std::vector<std::string>{});
  return {ids.begin(), ids.end()};
}

void AppSettings::setHiddenMailAccounts(const std::set<std::string>& ids) {
  writeStrings("settings.hiddenMailAccounts", ids);
  call(onMailAccountVisibilityChange);
}

std::set<std::string> AppSettings::dropdownHiddenMailAccounts() const {
  const auto ids = storedStrings("settings.dropdownHiddenMailAccounts").value_or(std::vector<std::string>{});
  return {ids.begin(), ids.end()};
}

void AppSettings::setDropdownHiddenMailAccounts(const std::set<std::string>& ids) {
  writeStrings("settings.dropdownHiddenMailAccounts", ids);
  call(onMailAccountVisibilityChange);
}

std::set<std::string> AppSettings::clipboardEnabledTransforms() const {
  if (auto raws = storedStrings("settings.clipboardEnabledTransforms")) return {raws->begin(), raws->end()};
  const auto all = allRawValues<ClipboardTransform>();
  return {all.begin(), all.end()};
}

void AppSettings::setClipboardEnabledTransforms(const std::set<std::string>& rawValues) {
  writeStrings("settings.clipboardEnabledTransforms", rawValues);
}

// JSON records.

std::map<std::string, UsageAlerts::Latch> AppSettings::usageAlertLatches() const {
  const auto data = storedData("settings.usageAlertLatches");
  if (!data) return {};
  return UsageAlerts::decodeLatches(*data).value_or(std::map<std::string, UsageAlerts::Latch>{});
}

void AppSettings::setUsageAlertLatches(const std::map<std::string, UsageAlerts::Latch>& latches) {
  writeData("settings.usageAlertLatches", UsageAlerts::encodeLatches(latches),
            [](std::string_view data) { return UsageAlerts::decodeLatches(data).has_value(); });
}

std::vector<UsageHistorySnapshot> AppSettings::usageHistory() const {
  const auto data = storedData("settings.usageHistory");
  if (!data) return {};
  // Rows that fail to decode are skipped, not the whole history; the next write keeps the
  // stored bytes aside first.
  auto decoded = UsageHistorySnapshot::decodeList(*data);
  if (!decoded) return {};
  return std::move(decoded->snapshots);
}

void AppSettings::setUsageHistory(const std::vector<UsageHistorySnapshot>& snapshots) {
  writeData("settings.usageHistory", UsageHistorySnapshot::encodeList(snapshots),
            [](std::string_view data) {
              const auto decoded = UsageHistorySnapshot::decodeList(data);
              return decoded && decoded->skippedRows == 0;
            });
}

std::map<std::string, AppLaunchStat> AppSettings::appLaunchStats() const {
  const auto data = storedData("settings.appLaunchStats");
  if (!data) return {};
  return AppLaunchStat::decodeTable(*data).value_or(std::map<std::string, AppLaunchStat>{});
}

void AppSettings::setAppLaunchStats(const std::map<std::string, AppLaunchStat>& stats) {
  writeData("settings.appLaunchStats", AppLaunchStat::encodeTable(stats),
            [](std::string_view data) { return AppLaunchStat::decodeTable(data).has_value(); });
}

std::vector<TextExpansion::Snippet> AppSettings::textExpansionSnippets() const {
  const auto data = storedData("settings.textExpansionSnippets");
  if (!data) return {};
  return TextExpansion::Snippet::decodeList(*data).value_or(std::vector<TextExpansion::Snippet>{});
}

void AppSettings::setTextExpansionSnippets(const std::vector<TextExpansion::Snippet>& snippets) {
  writeData("settings.textExpansionSnippets", TextExpansion::Snippet::encodeList(snippets),
            [](std::string_view data) { return TextExpansion::Snippet::decodeList(data).has_value(); });
  call(onTextExpansionKeywordsChange);
}

// Dates.

std::optional<platform::Date> AppSettings::usageLiveBackoffUntil() const { return storedDate("settings.usageLiveBackoffUntil"); }

void AppSettings::setUsageLiveBackoffUntil(std::optional<platform::Date> date) {
  if (date) {
    write("settings.usageLiveBackoffUntil", platform::DateValue{*date});
  } else {
    remove("settings.usageLiveBackoffUntil");
  }
}

std::optional<platform::Date> AppSettings::manualUsageProviderSavedAt() const {
  return storedDate("settings.manualUsageProviderSavedAt");
}

// Per-provider badge settings.

bool AppSettings::showRemaining(UsageProviderKind kind) const {
  if (auto own = storedFlag(providerKey(kind, "showRemaining"))) return *own;
  return flag("settings.usageShowRemaining");
}

void AppSettings::setShowRemaining(UsageProviderKind kind, bool on) {
  write(providerKey(kind, "showRemaining"), on);
  call(onUsageChange);
}

BadgeFormat AppSettings::badgeFormat(UsageProviderKind kind) const { return choice<BadgeFormat>(providerKey(kind, "badgeFormat")); }

void AppSettings::setBadgeFormat(UsageProviderKind kind, BadgeFormat format) {
  writeChoice(providerKey(kind, "badgeFormat"), format);
  call(onUsageChange);
}

IconShape AppSettings::iconShape(UsageProviderKind kind) const { return choice<IconShape>(providerKey(kind, "iconShape")); }

void AppSettings::setIconShape(UsageProviderKind kind, IconShape shape) {
  writeChoice(providerKey(kind, "iconShape"), shape);
  call(onUsageChange);
}

BadgeColorMode AppSettings::badgeColorMode(UsageProviderKind kind) const {
  return choice<BadgeColorMode>(providerKey(kind, "badgeColorMode"));
}

void AppSettings::setBadgeColorMode(UsageProviderKind kind, BadgeColorMode mode) {
  writeChoice(providerKey(kind, "badgeColorMode"), mode);
  call(onUsageChange);
}

std::string AppSettings::badgeCustomColorHex(UsageProviderKind kind) const {
  const std::string key = providerKey(kind, "badgeCustomColorHex");
  if (auto hex = storedString(key)) return *hex;
  return std::string(SettingsCatalogue::stringDefault(key).value_or(""));
}

void AppSettings::setBadgeCustomColorHex(UsageProviderKind kind, const std::string& hex) {
  write(providerKey(kind, "badgeCustomColorHex"), hex);
  call(onUsageChange);
}

// Feature symbols.

const std::map<std::string, std::vector<std::string>>& AppSettings::featureIconOptions() {
  static const auto* options = new std::map<std::string, std::vector<std::string>>{
      {"clipboard",
       {"list.clipboard", "clipboard", "doc.on.clipboard", "doc.on.clipboard.fill", "list.clipboard.fill", "doc.on.doc",
        "arrow.up.doc.on.clipboard", "tray.full", "paperclip", "pin"}},
      {"notes",
       {"note.text", "note", "square.and.pencil", "pencil.line", "doc.plaintext", "doc.text", "checklist",
        "list.bullet.clipboard", "lightbulb", "bookmark"}},
      {"apps",
       {"a.circle", "a.circle.fill", "a.square", "a.square.fill", "square.grid.2x2", "square.grid.2x2.fill",
        "square.grid.3x3", "circle.grid.2x2", "rectangle.3.group", "apps.iphone"}},
      {"folders",
       {"folder", "folder.fill", "folder.circle", "folder.circle.fill", "tray.2", "tray.2.fill", "externaldrive",
        "externaldrive.fill", "archivebox", "archivebox.fill"}},
      {"gmail",
       {"mail.default", "envelope", "envelope.fill", "envelope.open", "envelope.open.fill", "envelope.circle",
        "envelope.badge", "tray.full", "mail.stack", "paperplane"}},
  };
  return *options;
}

std::string AppSettings::featureIcon(const std::string& feature) const {
  if (auto symbol = storedString("settings.icon." + feature)) return *symbol;
  const auto& options = featureIconOptions();
  const auto found = options.find(feature);
  if (found == options.end() || found->second.empty()) return "questionmark";
  return found->second.front();
}

void AppSettings::setFeatureIcon(const std::string& feature, const std::string& symbol) {
  write("settings.icon." + feature, symbol);
  call(onFeatureIconChange, feature);
}

// Launchers.

void AppSettings::setLaunchersInHub(bool on) {
  for (const char* key : {"settings.appsInHub", "settings.foldersInHub", "settings.clipboardInHub", "settings.notesInHub"}) {
    write(key, on);
  }
  call(onFeaturesChange);
}

void AppSettings::recordAppLaunch(const std::string& applicationName) {
  const std::string key = TextCase::lower(applicationName);
  auto stats = appLaunchStats();
  AppLaunchStat entry = stats.contains(key) ? stats[key] : AppLaunchStat{0, platform::kDistantPast};
  if (entry.count < std::numeric_limits<std::int64_t>::max()) entry.count += 1;
  entry.lastLaunched = platform::Clock::now();
  stats[key] = entry;
  setAppLaunchStats(stats);
}
