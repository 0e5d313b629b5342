/*
 * Holds one table that describes the stored settings, each row with its key, kind, default, owner
 * and meaning, and answers questions about it. A row's key may contain a placeholder, which is
 * expanded into one concrete key per feature or provider. The first lookup builds a map from
 * concrete keys to table rows, and later lookups share it. The typed default getters go through
 * that lookup, while the clamp works on a row the caller already has. Nothing here reads or writes
 * a stored value: callers pass in what they read.
 */
#include "app/SettingsCatalogue.h"

#include "app/RawValue.h"
#include "clipboard/ClipboardSortMode.h"
#include "expansion/TextExpansion.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersSortOrder.h"
#include "usage/BadgeColorMode.h"
#include "usage/BadgeFormat.h"
#include "usage/CopilotPlan.h"
#include "usage/HeadlineMetrics.h"
#include "usage/IconShape.h"

#include <algorithm>
#include <unordered_map>

using namespace usage;

namespace SettingsCatalogue {
namespace {

using enum SettingKind;
using enum SettingsOwner;
using D = DerivedDefault;

// A stored limit has to equal one of these to be kept. Others fall back to the row's default and
// are not rounded to a neighbour, so 75 becomes 100 and not 50.
constexpr std::array<std::int64_t, 4> kMailLoadLimits = {25, 50, 100, 200};
// The row's meaning text in the table explains these three numbers, so a new style needs an entry
// both here and there. A stored 3 is not in the list and is read as the default, 0.
constexpr std::array<std::int64_t, 3> kHiddenIconsStyles = {0, 1, 2};

// The arrays from here to the folder display modes live at namespace scope because choiceRow keeps
// only a span over them. A span owns nothing, so building one from a temporary array would leave
// the table pointing at memory that is gone.
constexpr auto kCopilotPlans = allRawValues<CopilotPlan>();
constexpr auto kClaudeHeadlines = allRawValues<ClaudeHeadlineMetric>();
constexpr auto kCodexHeadlines = allRawValues<CodexHeadlineMetric>();
constexpr auto kCopilotHeadlines = allRawValues<CopilotHeadlineMetric>();
constexpr auto kBadgeFormats = allRawValues<BadgeFormat>();
constexpr auto kIconShapes = allRawValues<IconShape>();
constexpr auto kBadgeColorModes = allRawValues<BadgeColorMode>();
constexpr auto kClipboardSortModes = allRawValues<ClipboardSortMode>();
constexpr auto kTriggerPolicies = allRawValues<TextExpansion::TriggerPolicy>();
constexpr auto kFoldersSortOrders = allRawValues<FoldersSortOrder>();
constexpr auto kFoldersDisplayModes = allRawValues<FoldersDisplayMode>();

// The `bool` parameter fixes which alternative the default is stored as, and booleanDefault finds
// the default only under that alternative. The clamp and the list of raw values stay empty.
constexpr SettingsKey flagRow(std::string_view key, bool value, SettingsOwner owner, std::string_view meaning) {
  return {key, boolean, value, owner, meaning};
}
// Taking the default as std::int64_t matters: a plain literal such as 7 is widened here, so
// integerDefault and clamped can read it back under exactly that type. Leaving out the clamp means
// that clamped returns any stored number unchanged, as it does for the key codes and modifiers of
// the hot keys.
constexpr SettingsKey integerRow(std::string_view key, std::int64_t value, SettingsOwner owner, std::string_view meaning,
                                 IntegerClamp clamp = {}) {
  return {key, integer, value, owner, meaning, clamp};
}
// The empty braces fill the integer clamp, which has no use for text, so that the raw values land
// in the member after it. The default is not checked against `raws` here, so whoever edits a row
// must keep the two in step. The clamped function does not look at `raws` either.
constexpr SettingsKey choiceRow(std::string_view key, std::string_view value, std::span<const std::string_view> raws,
                                SettingsOwner owner, std::string_view meaning) {
  return {key, string, value, owner, meaning, {}, raws};
}

// Concrete keys must be unique after expansion, because the index keeps the first row for a key
// and drops later ones. A clamp reads as minimum, maximum, allowed values, and std::nullopt leaves
// a side open: {1, std::nullopt, {}} means at least 1 without an upper limit. A default written as
// D:: is a marker for a value worked out elsewhere, so the typed getters return nothing for it.
// Modifier defaults are sums of flag bits: 786432 is 262144 for Control plus 524288 for Option,
// and 1179648 is 131072 for Shift plus 1048576 for Command.
const SettingsKey kRows[] = {
    // Application shell and feature switches.
    flagRow("settings.appsEnabled", true, shell, "Applications launcher switched on"),
    flagRow("settings.foldersEnabled", true, shell, "Folders launcher switched on"),
    flagRow("settings.clipboardEnabled", true, shell, "clipboard history switched on"),
    flagRow("settings.notesEnabled", true, shell, "Notes feature switched on"),
    flagRow("settings.mailEnabled", true, shell, "mail feature switched on"),
    flagRow("settings.appsInHub", false, shell, "Apps shown as a row of the hub item"),
    flagRow("settings.foldersInHub", false, shell, "Folders in the hub"),
    flagRow("settings.clipboardInHub", false, shell, "clipboard in the hub"),
    flagRow("settings.notesInHub", false, shell, "Notes in the hub"),
    flagRow("settings.gmailInHub", false, shell, "mail in the hub"),
    flagRow("settings.usageInHub", false, shell, "usage badge in the hub"),
    flagRow("settings.hubRowsOpenOnHover", false, shell, "hub rows open their sub-rows on hover"),
    integerRow("settings.stripIconGap", 7, shell, "gap in points between icons of the icon strip; read only",
               {2, 14, {}}),
    {"settings.icon.<feature>", string, D::firstFeatureIcon, shell, "symbol name of a feature's status item"},
    flagRow("settings.overflowNudgeDismissed", false, shell, "the full-menu-bar warning is switched off"),
    {"settings.onboardingWelcomeShownForVersion", string, D::unset, shell,
     "version of the welcome already shown; any string marks an existing installation"},
    flagRow("settings.sidebarIconsUseAccent", false, shell, "settings sidebar glyphs use the accent colour"),
    {"settings.legacyDomainMigrated", marker, D::unset, shell, "the earlier defaults domain was copied"},
    {"settings.shortcutDefaultsPinned", marker, D::unset, shell, "the old hot-key defaults were pinned"},

    // Hiding other applications' icons.
    flagRow("settings.declutterHotkeyEnabled", false, hiding, "the hide-icons hot key is installed"),
    integerRow("settings.declutterHotkeyKeyCode", 11, hiding, "key code of the hide-icons hot key (B)"),
    integerRow("settings.declutterHotkeyModifiers", 786432, hiding, "modifiers of the hide-icons hot key (Control Option)"),
    flagRow("settings.declutterHoverRevealEnabled", false, hiding, "hovering over the chevron reveals hidden icons"),
    integerRow("settings.declutterAutoHideSeconds", 0, hiding, "seconds before revealed icons hide again", {0, 5, {}}),
    integerRow("settings.hiddenIconsStyle", 0, hiding, "0 list, 1 strip in menu, 2 floating bar",
               {std::nullopt, std::nullopt, kHiddenIconsStyles}),
    flagRow("settings.dodiRerTightSpacingEnabled", false, hiding, "packed icon spacing on the cover"),
    integerRow("settings.dodiRerTightGapCap", 5, hiding, "gap cap of the packed cover"),

    // Usage tracking.
    flagRow("settings.usageTrackerEnabled", true, usage, "Claude usage is tracked (legacy switch of claude)"),
    flagRow("settings.codexTrackerEnabled", true, usage, "Codex usage is tracked (legacy switch of codex)"),
    flagRow("settings.copilotApiBillingEnabled", false, usage, "Copilot billing is fetched (legacy switch of copilot)"),
    {"settings.copilotUsername", string, D::unset, usage, "GitHub user name of the Copilot reader"},
    choiceRow("settings.copilotPlan", "pro", kCopilotPlans, usage, "CopilotPlan raw value"),
    choiceRow("settings.claudeHeadlineMetric", "session", kClaudeHeadlines, usage, "metric of the Claude badge"),
    choiceRow("settings.codexHeadlineMetric", "fiveHour", kCodexHeadlines, usage, "metric of the Codex badge"),
    choiceRow("settings.copilotHeadlineMetric", "quota", kCopilotHeadlines, usage, "metric of the Copilot badge"),
    flagRow("settings.claudeLiveMode", true, usage, "read Claude usage live from its usage screen"),
    {"settings.claudeBinaryPath", string, D::unset, usage, "path of the Claude command-line tool; read only"},
    flagRow("settings.codexResetsIndicatorEnabled", false, usage, "show the Codex indicator of available resets"),
    flagRow("settings.usageAlertsEnabled", false, usage, "notify before a limit is reached"),
    {"settings.usageAlertLatches", jsonData, D::emptyDictionary, usage, "per-metric alert latches"},
    flagRow("settings.usageNoticeDismissed", false, usage, "the usage explainer notice was dismissed"),
    integerRow("settings.usageRefreshSeconds", 120, usage, "base interval of the usage refresh", {60, 3600, {}}),
    integerRow("settings.usageCapOverride", 0, usage, "user's weekly cap in units; 0 means none",
               {0, std::nullopt, {}}),
    integerRow("settings.usageLearnedCap", 0, usage, "weekly cap learned by the tracker; 0 means none",
               {0, std::nullopt, {}}),
    {"settings.usageHistory", jsonData, D::emptyList, usage, "recorded usage history snapshots"},
    {"settings.usageLiveBackoffUntil", date, D::unset, usage, "live reading paused until this time"},
    {"settings.usageLastLiveClaude", dictionary, D::unset, usage, "last live Claude reading, kept by the tracker"},
    flagRow("settings.usageShowRemaining", false, usage, "older global show-remaining switch; read only"),
    {"settings.enabledUsageMetrics", stringSet, D::allUsageMetrics, usage, "metrics offered in the usage views"},
    flagRow("settings.usageMetricFableOff", false, usage, "the user removed claudeFable from the metric set"),
    {"settings.dodiRerPrimary", string, D::fromDodiRerProvider, usage, "older first bar slot; read only"},
    {"settings.dodiRerSecondary", string, D::fromDodiRerProvider, usage, "older second bar slot; read only"},
    {"settings.dodiRerProvider", string, D::unset, usage, "oldest one-key form of the slots; read only"},
    flagRow("settings.manualUsageProviderEnabled", false, usage, "the older single manual provider is on"),
    {"settings.manualUsageProviderPlan", string, D::unset, usage, "plan of the older manual provider; read only"},
    {"settings.manualUsageProviderSavedAt", date, D::unset, usage, "when that manual plan was saved; read only"},
    {"settings.aiManualSubscriptions", jsonData, D::emptyList, usage, "user-entered manual subscription cards"},
    {"settings.<provider>.enabled", boolean, D::migratedDisplay, usage, "provider tracked; read only"},
    {"settings.<provider>.showInBar", boolean, D::migratedDisplay, usage, "provider shown in the menu-bar badge"},
    {"settings.<provider>.showInDropdown", boolean, D::migratedDisplay, usage, "provider shown in the drop-down"},
    {"settings.<provider>.showRemaining", boolean, D::usageShowRemaining, usage, "badge shows what remains"},
    choiceRow("settings.<provider>.badgeFormat", "percentTime", kBadgeFormats, usage, "BadgeFormat raw value"),
    choiceRow("settings.<provider>.iconShape", "pill", kIconShapes, usage, "IconShape raw value"),
    choiceRow("settings.<provider>.badgeColorMode", "monochrome", kBadgeColorModes, usage, "BadgeColorMode raw value"),
    {"settings.<provider>.badgeCustomColorHex", string, std::string_view("#FF3B30"), usage,
     "badge colour of the custom colour mode"},

    // Mail.
    flagRow("settings.showAllMail", false, mail, "list read messages too"),
    integerRow("settings.mailLoadLimit", 100, mail, "messages loaded per account",
               {std::nullopt, std::nullopt, kMailLoadLimits}),
    integerRow("settings.pollMinutes", 1, mail, "base mail refresh interval in minutes", {1, std::nullopt, {}}),
    flagRow("settings.gmailAutoLoadRemoteImages", false, mail, "the reader loads remote images without asking"),
    {"settings.defaultSendAccountId", string, D::unset, mail, "account preselected when composing"},
    flagRow("settings.hideCounter", false, mail, "the mail item shows no unread count"),
    flagRow("settings.monochromeIcon", false, mail, "the mail item uses a monochrome glyph"),
    flagRow("settings.gmailUndoSendEnabled", true, mail, "sent mail is held back so it can be undone"),
    integerRow("settings.gmailUndoSendSeconds", 5, mail, "length of the undo window", {1, std::nullopt, {}}),
    {"settings.gmailRecentRecipients", stringList, D::emptyList, mail, "recently used recipient addresses"},
    {"settings.gmailKnownAddresses", stringList, D::emptyList, mail, "addresses seen in the inboxes"},
    {"settings.hiddenMailAccounts", stringSet, D::emptyList, mail, "accounts hidden from the mail feature"},
    {"settings.dropdownHiddenMailAccounts", stringSet, D::emptyList, mail, "accounts hidden from the drop-down"},

    // Clipboard history and text expansion.
    flagRow("settings.clipboardHotkeyEnabled", true, clipboardAndExpansion, "the clipboard hot key is installed"),
    integerRow("settings.clipboardHotkeyKeyCode", 9, clipboardAndExpansion, "key code of the clipboard hot key (V)"),
    integerRow("settings.clipboardHotkeyModifiers", 1179648, clipboardAndExpansion,
               "modifiers of the clipboard hot key (Shift Command)"),
    flagRow("settings.clipboardPasteDirectly", false, clipboardAndExpansion, "picking an entry also pastes it"),
    flagRow("settings.clipboardSaveText", true, clipboardAndExpansion, "text copies are recorded"),
    flagRow("settings.clipboardSaveImages", true, clipboardAndExpansion, "image copies are recorded"),
    flagRow("settings.clipboardSaveFiles", true, clipboardAndExpansion, "copied file lists are recorded"),
    integerRow("settings.clipboardMaxMB", 0, clipboardAndExpansion, "size cap of the history; 0 means none",
               {0, std::nullopt, {}}),
    choiceRow("settings.clipboardSortMode", "recency", kClipboardSortModes, clipboardAndExpansion,
              "ClipboardSortMode raw value"),
    {"settings.clipboardEnabledTransforms", stringSet, D::allClipboardTransforms, clipboardAndExpansion,
     "transforms offered for paste-as"},
    flagRow("settings.textExpansionEnabled", false, clipboardAndExpansion, "typed keywords are expanded"),
    choiceRow("settings.textExpansionPolicy", "immediate", kTriggerPolicies, clipboardAndExpansion,
              "TextExpansion.TriggerPolicy raw value"),
    {"settings.textExpansionSnippets", jsonData, D::emptyList, clipboardAndExpansion, "text-expansion snippets"},

    // Notes.
    flagRow("settings.notesHotkeyEnabled", true, notes, "the notes hot key is installed"),
    integerRow("settings.notesHotkeyKeyCode", 45, notes, "key code of the notes hot key (N)"),
    integerRow("settings.notesHotkeyModifiers", 786432, notes, "modifiers of the notes hot key (Control Option)"),
    flagRow("settings.notesAutoSaveOnLeave", true, notes, "edits are saved when leaving an open note"),
    {"settings.notesPinnedNoteID", string, D::unset, notes, "note the drop-down opens to; empty counts as unset"},
    {"settings.notesPinnedNoteTitle", string, D::unset, notes, "title of the pinned note"},

    // Application and folder launchers.
    {"settings.foldersStartPath", string, D::unset, launchers, "folder the browser opens at; unset means home"},
    {"settings.foldersFavorites", stringList, D::emptyList, launchers, "favourite folder paths"},
    {"settings.foldersRecents", stringList, D::emptyList, launchers, "recently opened folder paths"},
    flagRow("settings.foldersTrackRecents", true, launchers, "recent folders are recorded and listed"),
    flagRow("settings.foldersShowHidden", false, launchers, "hidden files are listed"),
    choiceRow("settings.foldersSortOrder", "name", kFoldersSortOrders, launchers, "FoldersSortOrder raw value"),
    choiceRow("settings.foldersDisplayMode", "foldersFirst", kFoldersDisplayModes, launchers,
              "FoldersDisplayMode raw value"),
    flagRow("settings.foldersOpenOnSingleClick", true, launchers, "folder items open on a single click"),
    {"settings.appLaunchStats", jsonData, D::emptyDictionary, launchers, "launch statistics per application"},

    // Quick search.
    flagRow("settings.quickSearchHotkeyEnabled", true, quickSearch, "the quick-search hot key is installed"),
    integerRow("settings.quickSearchHotkeyKeyCode", 49, quickSearch, "key code of the quick-search hot key (Space)"),
    integerRow("settings.quickSearchHotkeyModifiers", 524288, quickSearch, "modifiers of the quick-search hot key (Option)"),
};

// Builds a new string and leaves the row's key untouched. For example, the form
// "settings.<provider>.enabled" with "claude" gives "settings.claude.enabled".
std::string replacing(std::string_view form, std::string_view placeholder, std::string_view with) {
  std::string key(form);
  const auto at = key.find(placeholder);
  // Only the first occurrence is replaced, so a key form should hold its placeholder once. A form
  // without it comes back unchanged; the test is needed because replace throws std::out_of_range
  // when given npos.
  if (at != std::string::npos) key.replace(at, placeholder.size(), with);
  return key;
}

// Maps each concrete key to the row that describes it, so all expanded keys of a placeholder row
// share one row pointer. The pointers stay valid because the table is a fixed array that lives as
// long as the program.
const std::unordered_map<std::string, const SettingsKey*>& index() {
  // A function-local static is initialised once, on first use, even when several threads arrive
  // together. The code that runs inside must not call find or index, because entering this
  // initialisation again from within it is undefined. The map is never deleted, so lookups made
  // while other static objects are being destroyed still work.
  static const auto* byKey = [] {
    auto* map = new std::unordered_map<std::string, const SettingsKey*>();
    for (const auto& row : kRows) {
      // The vector returned by keys lives until this loop ends, so its strings can be moved into
      // the map. The emplace call does nothing when the key is already present, which is why the
      // earlier row wins.
      for (auto& key : keys(row)) map->emplace(std::move(key), &row);
    }
    return map;
  }();
  return *byKey;
}

// T has to be exactly one of the types the default can hold, since std::get_if does no conversion.
// An empty result has three possible causes that the caller cannot tell apart: the key is unknown,
// its default has another type, or its default is a derived one. For "settings.mailLoadLimit",
// std::int64_t gives 100 while bool gives nothing.
template <class T>
std::optional<T> literalDefault(std::string_view key) {
  const SettingsKey* row = find(key);
  if (!row) return std::nullopt;
  if (const T* value = std::get_if<T>(&row->defaultValue)) return *value;
  return std::nullopt;
}

}  // namespace

// The span covers the table as written, so placeholder rows appear once with their placeholder
// still in the key. Use keys to get the names under which such a row can be found.
std::span<const SettingsKey> rows() { return kRows; }

// Takes concrete keys only: the form "settings.<provider>.enabled" is itself unknown, because just
// its expansions are indexed. The returned pointer refers into the table, so the caller must not
// delete it and may keep it.
const SettingsKey* find(std::string_view key) {
  const auto& byKey = index();
  // The map is keyed by std::string and uses the default hash, which cannot look up a string_view
  // directly, so each lookup makes a temporary string.
  const auto found = byKey.find(std::string(key));
  return found == byKey.end() ? nullptr : found->second;
}

// This is the single place where placeholders are expanded, and the index is built from it, so a
// new kind of placeholder needs a branch here before its keys can be found. A row without a
// placeholder yields a list of one. The feature test comes first and returns, so a key form
// holding both placeholders would keep "<provider>" in its results.
std::vector<std::string> keys(const SettingsKey& row) {
  if (row.key.find("<feature>") != std::string_view::npos) {
    std::vector<std::string> out;
    // The results follow the order of the feature list. A feature missing from that list has no
    // key here, and find then returns null for its icon setting.
    for (const auto feature : iconFeatures) out.push_back(replacing(row.key, "<feature>", feature));
    return out;
  }
  if (row.key.find("<provider>") != std::string_view::npos) {
    std::vector<std::string> out;
    for (const auto provider : providers) out.push_back(replacing(row.key, "<provider>", provider));
    return out;
  }
  return {std::string(row.key)};
}

// Makes a stored integer usable without changing what is stored. A list of allowed values is
// checked first, then the minimum and maximum, and an empty clamp lets every number through. With
// the refresh interval's limits of 60 and 3600, a stored 30 becomes 60, 4000 becomes 3600 and 120
// stays.
std::int64_t clamped(const SettingsKey& row, std::int64_t stored) {
  const IntegerClamp& clamp = row.clamp;
  if (!clamp.choices.empty() && std::find(clamp.choices.begin(), clamp.choices.end(), stored) == clamp.choices.end()) {
    // The default is returned directly, without passing the minimum and maximum below, so it
    // should itself be a permitted value. A row with allowed values must have an integer default:
    // std::get throws std::bad_variant_access for any other type.
    return std::get<std::int64_t>(row.defaultValue);
  }
  // Both limits are inclusive, and a missing one is skipped. The minimum is tested first, so it
  // would win if a row had its limits the wrong way round.
  if (clamp.min && stored < *clamp.min) return *clamp.min;
  if (clamp.max && stored > *clamp.max) return *clamp.max;
  return stored;
}

// An empty result is different from false. The per-provider switches, for instance, have derived
// defaults and give nothing here, so callers have to handle that case before using the value.
std::optional<bool> booleanDefault(std::string_view key) { return literalDefault<bool>(key); }
// Returns the default as the table has it, without running it through clamped.
std::optional<std::int64_t> integerDefault(std::string_view key) { return literalDefault<std::int64_t>(key); }
// The view refers to text in the table and not to a copy, so it stays valid after the call. A text
// setting marked D::unset gives an empty optional, not an empty string.
std::optional<std::string_view> stringDefault(std::string_view key) { return literalDefault<std::string_view>(key); }

}  // namespace SettingsCatalogue
