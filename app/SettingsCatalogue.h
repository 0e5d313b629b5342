#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What kind of value a settings key holds.
enum class SettingKind { boolean, integer, string, stringList, stringSet, date, jsonData, dictionary, marker };

// An unset key's value where no plain value says it.
enum class DerivedDefault {
  unset,                   // reads as no value
  emptyList,               // an empty list or set
  emptyDictionary,
  allUsageMetrics,         // every UsageMetric raw value
  allClipboardTransforms,  // every ClipboardTransform raw value
  firstFeatureIcon,        // the feature's first symbol option
  migratedDisplay,         // derived from the older tracking and slot settings
  usageShowRemaining,      // whatever "settings.usageShowRemaining" reads
  fromDodiRerProvider,     // derived from "settings.dodiRerProvider"
};

using SettingDefault = std::variant<DerivedDefault, bool, std::int64_t, std::string_view>;

// The feature whose behaviour a key steers.
enum class SettingsOwner { shell, hiding, usage, mail, clipboardAndExpansion, notes, launchers, quickSearch };

// How a stored integer is brought into range on reading.
struct IntegerClamp {
  std::optional<std::int64_t> min;
  std::optional<std::int64_t> max;
  // When not empty, any other value reads as the default.
  std::span<const std::int64_t> choices;
};

// One row of the catalogue: a fixed key, or a key form with "<feature>" or "<provider>".
struct SettingsKey {
  std::string_view key;
  SettingKind kind;
  SettingDefault defaultValue;
  SettingsOwner owner;
  std::string_view meaning;
  IntegerClamp clamp{};
  // For a string that holds an enumeration: its raw values, in case order.
  std::span<const std::string_view> rawValues{};

  bool isForm() const { return key.find('<') != std::string_view::npos; }
};

// Every key of the settings store with its kind, default and owner. The defaults here bind
// every reader, including features that read a key directly in the defaults.
namespace SettingsCatalogue {

inline constexpr std::array<std::string_view, 5> iconFeatures = {"clipboard", "notes", "apps", "folders", "gmail"};
inline constexpr std::array<std::string_view, 3> providers = {"claude", "codex", "copilot"};

std::span<const SettingsKey> rows();
// The row of a concrete key (a form's row for "settings.icon.notes"); none for other keys.
const SettingsKey* find(std::string_view key);
// The concrete keys of a row: the key itself, or the form over every feature or provider.
std::vector<std::string> keys(const SettingsKey& row);

// A stored integer read through the row's clamp.
std::int64_t clamped(const SettingsKey& row, std::int64_t stored);
// The literal defaults, for code that reads a key directly.
std::optional<bool> booleanDefault(std::string_view key);
std::optional<std::int64_t> integerDefault(std::string_view key);
std::optional<std::string_view> stringDefault(std::string_view key);

}  // namespace SettingsCatalogue
