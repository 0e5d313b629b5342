/*
 * Walks the settings catalogue, stores well-formed and malformed values under its keys, and
 * compares what AppSettings returns with the default and the read rule of the row. Writes go
 * straight to the defaults store and reads go through AppSettings on that same store, so a value
 * has to show at the next read. The kind of a row picks the check, and the reader tables reduce
 * the many accessor types to a string, a list or a test for emptiness. Further tests hold the
 * tables, the icon options and the catalogue against one another and look up defaults directly.
 */
#include "app/SettingsCatalogue.h"

#include "app/AppSettings.h"
#include "clipboard/ClipboardTransform.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/UsageMetric.h"

#include <functional>
#include <limits>
#include <map>
#include <set>

using namespace usage;

namespace {

using platform::Value;
using platform::ValueArray;

// Every catalogue row is read through the store the way its owners read it: a typed accessor
// where the store has one, the generic reads otherwise. Each table below maps a concrete key
// to that reader, so a row without a way in fails the walk.
class SettingsCatalogueTest : public testsupport::WorldTest {
 protected:
  using StringReader = std::function<std::optional<std::string>(AppSettings&)>;
  using ListReader = std::function<std::vector<std::string>(AppSettings&)>;
  using EmptyCheck = std::function<bool(AppSettings&)>;

  // Adds the readers whose keys are built per provider and per icon feature. The fixed keys are
  // already in the table, because member initializers run when the fixture is constructed, before
  // SetUp.
  void SetUp() override {
    WorldTest::SetUp();
    for (const auto kind : allCases<UsageProviderKind>()) {
      // The provider is captured by value because the stored function outlives this loop
      // iteration; a reference would dangle by the time a check calls it.
      strings["settings." + std::string(rawValue(kind)) + ".badgeFormat"] = [kind](AppSettings& s) {
        return std::string(rawValue(s.badgeFormat(kind)));
      };
      strings["settings." + std::string(rawValue(kind)) + ".iconShape"] = [kind](AppSettings& s) {
        return std::string(rawValue(s.iconShape(kind)));
      };
      strings["settings." + std::string(rawValue(kind)) + ".badgeColorMode"] = [kind](AppSettings& s) {
        return std::string(rawValue(s.badgeColorMode(kind)));
      };
      strings["settings." + std::string(rawValue(kind)) + ".badgeCustomColorHex"] = [kind](AppSettings& s) {
        return s.badgeCustomColorHex(kind);
      };
    }
    for (const auto feature : SettingsCatalogue::iconFeatures) {
      strings["settings.icon." + std::string(feature)] = [feature](AppSettings& s) {
        return s.featureIcon(std::string(feature));
      };
    }
  }

  platform::Defaults& defaults() { return platform::Defaults::standard(); }

  AppSettings settings{platform::Defaults::standard()};

  // Enum settings are turned back into their raw strings, so that a read can be compared with the
  // very text that was stored. The optional result leaves room for a setting without a value.
  std::map<std::string, StringReader> strings{
      {"settings.copilotPlan", [](AppSettings& s) { return std::string(rawValue(s.copilotPlan())); }},
      {"settings.claudeHeadlineMetric", [](AppSettings& s) { return std::string(rawValue(s.claudeHeadlineMetric())); }},
      {"settings.codexHeadlineMetric", [](AppSettings& s) { return std::string(rawValue(s.codexHeadlineMetric())); }},
      {"settings.copilotHeadlineMetric", [](AppSettings& s) { return std::string(rawValue(s.copilotHeadlineMetric())); }},
      {"settings.clipboardSortMode", [](AppSettings& s) { return std::string(rawValue(s.clipboardSortMode())); }},
      {"settings.textExpansionPolicy", [](AppSettings& s) { return std::string(rawValue(s.textExpansionPolicy())); }},
      {"settings.foldersSortOrder", [](AppSettings& s) { return std::string(rawValue(s.foldersSortOrder())); }},
      {"settings.foldersDisplayMode", [](AppSettings& s) { return std::string(rawValue(s.foldersDisplayMode())); }},
      {"settings.notesPinnedNoteID", [](AppSettings& s) { return s.notesPinnedNoteID(); }},
      {"settings.defaultSendAccountId", [](AppSettings& s) { return s.defaultSendAccountId(); }},
      {"settings.dodiRerPrimary", [](AppSettings& s) { return s.dodiRerPrimary(); }},
      {"settings.dodiRerSecondary", [](AppSettings& s) { return s.dodiRerSecondary(); }},
  };

  // Results in other containers are first kept in a local and then copied into a vector: begin and
  // end must come from the same object, which two separate accessor calls would not guarantee.
  std::map<std::string, ListReader> lists{
      {"settings.foldersFavorites", [](AppSettings& s) { return s.foldersFavorites(); }},
      {"settings.foldersRecents", [](AppSettings& s) { return s.foldersRecents(); }},
      {"settings.gmailRecentRecipients", [](AppSettings& s) { return s.gmailRecentRecipients(); }},
      {"settings.gmailKnownAddresses", [](AppSettings& s) { return s.gmailKnownAddresses(); }},
      {"settings.hiddenMailAccounts",
       [](AppSettings& s) { auto v = s.hiddenMailAccounts(); return std::vector<std::string>(v.begin(), v.end()); }},
      {"settings.dropdownHiddenMailAccounts",
       [](AppSettings& s) { auto v = s.dropdownHiddenMailAccounts(); return std::vector<std::string>(v.begin(), v.end()); }},
      {"settings.clipboardEnabledTransforms",
       [](AppSettings& s) { auto v = s.clipboardEnabledTransforms(); return std::vector<std::string>(v.begin(), v.end()); }},
      {"settings.enabledUsageMetrics",
       [](AppSettings& s) { auto v = s.enabledUsageMetrics(); return std::vector<std::string>(v.begin(), v.end()); }},
  };

  std::map<std::string, EmptyCheck> records{
      {"settings.usageAlertLatches", [](AppSettings& s) { return s.usageAlertLatches().empty(); }},
      {"settings.usageHistory", [](AppSettings& s) { return s.usageHistory().empty(); }},
      {"settings.appLaunchStats", [](AppSettings& s) { return s.appLaunchStats().empty(); }},
      {"settings.textExpansionSnippets", [](AppSettings& s) { return s.textExpansionSnippets().empty(); }},
      {"settings.aiManualSubscriptions",
       [](AppSettings& s) {
         // The bytes are fetched from the store and decoded here. Absent data counts as empty, and
         // testing for it first keeps the optional from being dereferenced without a value.
         const auto data = s.store().data("settings.aiManualSubscriptions");
         return !data || decodeManualSubscriptions(std::string(data->begin(), data->end())).empty();
       }},
      {"settings.usageLiveBackoffUntil", [](AppSettings& s) { return !s.usageLiveBackoffUntil().has_value(); }},
      {"settings.manualUsageProviderSavedAt", [](AppSettings& s) { return !s.manualUsageProviderSavedAt().has_value(); }},
  };

  // Sorts a copy, so the caller's list keeps its order. List comparisons ignore order this way,
  // which means that expected lists written out by hand must already be in sorted order.
  static std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
  }

  template <std::size_t N>
  static std::vector<std::string> sortedAll(const std::array<std::string_view, N>& raws) {
    return sorted(std::vector<std::string>(raws.begin(), raws.end()));
  }

  // What a derived default reads as with nothing stored at all.
  std::optional<std::string> derivedString(const SettingsKey& row, const std::string& key) {
    // Works only for a row whose default is a DerivedDefault: std::get throws for a literal one,
    // so checkString comes here only after finding no literal.
    switch (std::get<DerivedDefault>(row.defaultValue)) {
      case DerivedDefault::firstFeatureIcon:
        // What follows the prefix is the feature name, so "settings.icon.abc" would look up "abc".
        // A feature missing from the options makes at() throw, and front() needs at least one
        // option.
        return AppSettings::featureIconOptions().at(key.substr(std::string("settings.icon.").size())).front();
      case DerivedDefault::fromDodiRerProvider:
        // This default depends on the key as well: the primary reads as "claude", the other as
        // "none".
        return key == "settings.dodiRerPrimary" ? "claude" : "none";
      default:
        return std::nullopt;
    }
  }

  void checkBoolean(const SettingsKey& row, const std::string& key) {
    // Rows with a literal default are read through the generic flag(); the rest belong to a
    // provider and have their unset value worked out further down. Both branches end by storing
    // the opposite of the default, since storing the default itself could not be told apart from a
    // value that was ignored.
    if (const bool* literal = std::get_if<bool>(&row.defaultValue)) {
      EXPECT_EQ(settings.flag(key), *literal) << key;
      defaults().set(key, std::string("true"));
      EXPECT_EQ(settings.flag(key), *literal) << key << " holding a string";
      // A number is not true merely for being non-zero: 2 falls back to the default, while 0 and 1
      // below are accepted as booleans.
      defaults().set(key, std::int64_t{2});
      EXPECT_EQ(settings.flag(key), *literal) << key << " holding 2";
      defaults().set(key, std::int64_t{*literal ? 0 : 1});
      EXPECT_EQ(settings.flag(key), !*literal) << key << " holding a number";
      defaults().set(key, !*literal);
      EXPECT_EQ(settings.flag(key), !*literal) << key;
      return;
    }
    // The provider name starts after the nine characters of "settings.": in
    // "settings.codex.enabled" the next dot is at index 14, so five characters give "codex". The
    // result is dereferenced at once, so a boolean row without a literal default must have a
    // provider's raw value in this place.
    const auto kind = *fromRawValue<UsageProviderKind>(key.substr(9, key.find('.', 9) - 9));
    const std::string option = key.substr(key.rfind('.') + 1);
    // Asks the store anew at each call, so it reflects the latest write. An option that is not
    // "showRemaining", "enabled" or "showInBar" is taken to be the drop-down switch.
    const auto read = [&] {
      if (option == "showRemaining") return settings.showRemaining(kind);
      const auto config = settings.providerDisplayConfig(kind);
      return option == "enabled" ? config.enabled : option == "showInBar" ? config.showInBar : config.showInDropdown;
    };
    // With nothing stored: Claude and Codex tracked and in the drop-down, only Claude in the
    // bar, Copilot nowhere; what remains is shown nowhere.
    const bool unset = option == "showRemaining" ? false
                       : option == "showInBar"   ? kind == UsageProviderKind::claude
                                                 : kind != UsageProviderKind::copilot;
    EXPECT_EQ(read(), unset) << key;
    defaults().set(key, std::string("yes"));
    EXPECT_EQ(read(), unset) << key << " holding a string";
    defaults().set(key, !unset);
    EXPECT_EQ(read(), !unset) << key;
  }

  void checkInteger(const SettingsKey& row, const std::string& key) {
    const auto fallback = std::get<std::int64_t>(row.defaultValue);
    EXPECT_EQ(settings.integer(key), fallback) << key;
    // None of these may be coerced: "12" is not parsed, 2.5 is not rounded, true does not become
    // 1, and 1e300 and NaN have no 64-bit integer to become. They all give the default.
    for (const Value& malformed : {Value(std::string("12")), Value(2.5), Value(1e300),
                                   Value(std::numeric_limits<double>::quiet_NaN()), Value(true)}) {
      defaults().set(key, malformed);
      EXPECT_EQ(settings.integer(key), fallback) << key << " holding " << malformed.toJson();
    }
    const IntegerClamp& clamp = row.clamp;
    if (clamp.min) {
      // A whole number below the range is pulled to the bound, not replaced by the default as
      // malformed values are. The smallest 64-bit integer is tried too, where arithmetic done
      // before clamping could overflow.
      for (const std::int64_t below : {*clamp.min - 1, std::numeric_limits<std::int64_t>::min()}) {
        defaults().set(key, below);
        EXPECT_EQ(settings.integer(key), *clamp.min) << key << " holding " << below;
      }
    }
    if (clamp.max) {
      for (const std::int64_t above : {*clamp.max + 85, std::numeric_limits<std::int64_t>::max()}) {
        defaults().set(key, above);
        EXPECT_EQ(settings.integer(key), *clamp.max) << key << " holding " << above;
      }
    }
    for (const std::int64_t choice : clamp.choices) {
      defaults().set(key, choice);
      EXPECT_EQ(settings.integer(key), choice) << key;
    }
    if (!clamp.choices.empty()) {
      // A value between choices is not moved to the nearest one but gives the default. The number
      // 75 has to stay out of the choice lists, or this step no longer tests an outsider.
      defaults().set(key, std::int64_t{75});
      EXPECT_EQ(settings.integer(key), fallback) << key << " holding a value outside its choices";
    }
    // A whole real is a whole number.
    const std::int64_t inRange = clamp.choices.empty() ? clamp.min.value_or(0) + 1 : clamp.choices.front();
    defaults().set(key, static_cast<double>(inRange));
    EXPECT_EQ(settings.integer(key), inRange) << key;
  }

  void checkString(const SettingsKey& row, const std::string& key) {
    const auto* literal = std::get_if<std::string_view>(&row.defaultValue);
    const auto reader = strings.find(key);
    // Without a typed reader the store itself is asked. That suffices for a row that is simply
    // unset by default, as there is no fallback to apply.
    const auto read = [&]() -> std::optional<std::string> {
      if (reader != strings.end()) return reader->second(settings);
      return defaults().string(key);
    };
    ASSERT_TRUE(reader != strings.end() || std::get<DerivedDefault>(row.defaultValue) == DerivedDefault::unset)
        << key << " has a default but no reader";
    const auto unset = literal ? std::optional<std::string>(*literal) : derivedString(row, key);
    EXPECT_EQ(read(), unset) << key;
    defaults().set(key, std::int64_t{3});
    EXPECT_EQ(read(), unset) << key << " holding a number";
    for (const auto raw : row.rawValues) {
      defaults().set(key, std::string(raw));
      EXPECT_EQ(read(), std::string(raw)) << key;
    }
    if (!row.rawValues.empty()) {
      // Raw values match by exact case: "none" written as "None" would have to read as unset. The
      // last raw value must therefore start with a lower-case letter, or the string would not
      // change. The cast matters because toupper is undefined for negative char values other than
      // EOF.
      std::string otherCase(row.rawValues.back());
      otherCase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(otherCase[0])));
      defaults().set(key, otherCase);
      EXPECT_EQ(read(), unset) << key << " holding " << otherCase;
    } else if (reader != strings.end()) {
      // Rows without raw values hold free text, which comes back as stored with no check of its
      // form. Keys without a reader are left out, since the test would merely get the store's own
      // value back.
      defaults().set(key, std::string("anything.else"));
      EXPECT_EQ(read(), std::string("anything.else")) << key;
    }
  }

  void checkList(const SettingsKey& row, const std::string& key) {
    // A fatal assertion leaves only this helper, so the walk goes on with the next key. It also
    // has to come before read, whose at() would throw for a missing key.
    ASSERT_TRUE(lists.contains(key)) << key << " has no reader";
    const auto read = [&] { return sorted(lists.at(key)(settings)); };
    std::vector<std::string> unset;
    // A list row names its default instead of spelling it out; names without a case here stand for
    // an empty list.
    switch (std::get<DerivedDefault>(row.defaultValue)) {
      case DerivedDefault::allUsageMetrics: unset = sortedAll(allRawValues<UsageMetric>()); break;
      case DerivedDefault::allClipboardTransforms: unset = sortedAll(allRawValues<ClipboardTransform>()); break;
      default: break;
    }
    EXPECT_EQ(read(), unset) << key;
    // One element of the wrong type voids the whole list: the result is the unset value, not a
    // list with just "b".
    defaults().set(key, ValueArray{"b", std::int64_t{1}});
    EXPECT_EQ(read(), unset) << key << " holding a non-string element";
    defaults().set(key, std::string("b"));
    EXPECT_EQ(read(), unset) << key << " holding a string";
    // Names are not checked against the known ones, so "b" survives even in lists of metrics or
    // transforms.
    defaults().set(key, ValueArray{"claudeSession", "b"});
    auto expected = std::vector<std::string>{"b", "claudeSession"};
    // The enabled metrics read back with "claudeFable" added although it was not stored, and it
    // sorts between the other two.
    if (key == "settings.enabledUsageMetrics") expected = {"b", "claudeFable", "claudeSession"};
    EXPECT_EQ(read(), expected) << key;
    // A stored empty list differs from nothing stored: the clipboard transforms now read as none,
    // where the unset key gave all of them. The metrics still gain their one added entry.
    defaults().set(key, ValueArray{});
    EXPECT_EQ(read(), key == "settings.enabledUsageMetrics" ? std::vector<std::string>{"claudeFable"}
                                                            : std::vector<std::string>{})
        << key << " holding an empty list";
  }

  void checkRecord(const std::string& key) {
    ASSERT_TRUE(records.contains(key)) << key << " has no reader";
    EXPECT_TRUE(records.at(key)(settings)) << key;
    // Unreadable data, or a value of another kind, reads as empty and is left as stored.
    for (const Value& junk : {Value(platform::Bytes{'{', 'x'}), Value(std::string("[]")), Value(std::int64_t{4})}) {
      // The string "[]" is valid JSON text but has the wrong type, so it is no more readable than
      // the broken bytes or the number.
      defaults().set(key, junk);
      EXPECT_TRUE(records.at(key)(settings)) << key << " holding " << junk.toJson();
      // A read must not erase or rewrite what it cannot decode, so the stored value has to be
      // identical afterwards.
      EXPECT_EQ(defaults().object(key), junk) << key;
    }
  }
};

TEST_F(SettingsCatalogueTest, EveryRowReadsItsDefaultAndItsReadRuleThroughTheStore) {
  for (const SettingsKey& row : SettingsCatalogue::rows()) {
    for (const std::string& key : SettingsCatalogue::keys(row)) {
      SCOPED_TRACE(key);
      // Removing the key before and after its check gives each one an unset start and keeps its
      // last value from leaking into settings that are read from several keys, such as a
      // provider's display config.
      defaults().remove(key);
      // There is no default case, so a new kind needs its own entry here or its rows pass through
      // unchecked.
      switch (row.kind) {
        case SettingKind::boolean: checkBoolean(row, key); break;
        case SettingKind::integer: checkInteger(row, key); break;
        case SettingKind::string: checkString(row, key); break;
        case SettingKind::stringList:
        case SettingKind::stringSet: checkList(row, key); break;
        case SettingKind::jsonData:
        case SettingKind::date: checkRecord(key); break;
        // These kinds get no reader and no writes; once removed, the key must simply be absent.
        case SettingKind::dictionary:
        case SettingKind::marker: EXPECT_FALSE(defaults().object(key).has_value()); break;
      }
      defaults().remove(key);
    }
  }
}

TEST_F(SettingsCatalogueTest, EveryKeyTheStoreReadsIsInTheCatalogueOnce) {
  std::set<std::string> seen;
  for (const SettingsKey& row : SettingsCatalogue::rows()) {
    for (const auto& key : SettingsCatalogue::keys(row)) {
      EXPECT_TRUE(seen.insert(key).second) << key << " is listed twice";
      // Compares addresses, not contents: find has to return the catalogue's own row, so rows()
      // must hand out the same objects each time.
      EXPECT_EQ(SettingsCatalogue::find(key), &row) << key;
    }
  }
  // The walk above fails for a list or record row without a reader; this is the other direction,
  // where a reader whose key the catalogue lacks fails.
  for (const auto* table : {&strings}) {
    for (const auto& [key, reader] : *table) EXPECT_TRUE(seen.contains(key)) << key;
  }
  for (const auto& [key, reader] : lists) EXPECT_TRUE(seen.contains(key)) << key;
  for (const auto& [key, reader] : records) EXPECT_TRUE(seen.contains(key)) << key;
  EXPECT_EQ(SettingsCatalogue::find("settings.icon.calendar"), nullptr);
  EXPECT_EQ(SettingsCatalogue::find("settings.gemini.showInBar"), nullptr);

  std::vector<std::string> optionFeatures;
  for (const auto& [feature, options] : AppSettings::featureIconOptions()) {
    EXPECT_EQ(options.size(), 10u) << feature;
    optionFeatures.push_back(feature);
  }
  // The features with options and the catalogue's icon features must be the same set, in whatever
  // order. SetUp and derivedString both rely on this when they look up a feature by name.
  EXPECT_EQ(sorted(optionFeatures), sortedAll(SettingsCatalogue::iconFeatures));
}

TEST_F(SettingsCatalogueTest, DirectReadersGetTheCatalogueDefaults) {
  // The hot-key modifiers have no accessor; their readers take the defaults from here.
  EXPECT_EQ(SettingsCatalogue::integerDefault("settings.notesHotkeyModifiers"), 786432);
  EXPECT_EQ(SettingsCatalogue::integerDefault("settings.declutterHotkeyModifiers"), 786432);
  EXPECT_EQ(SettingsCatalogue::integerDefault("settings.clipboardHotkeyModifiers"), 1179648);
  EXPECT_EQ(SettingsCatalogue::booleanDefault("settings.gmailUndoSendEnabled"), true);
  // No literal exists for this switch, as its unset value depends on the provider. An unknown key
  // also gives nullopt, so a caller cannot tell the two cases apart by the result.
  EXPECT_EQ(SettingsCatalogue::booleanDefault("settings.codex.enabled"), std::nullopt);
  EXPECT_EQ(SettingsCatalogue::stringDefault("settings.claude.badgeCustomColorHex"), "#FF3B30");
  EXPECT_EQ(SettingsCatalogue::integerDefault("settings.unknown"), std::nullopt);
}

}  // namespace
