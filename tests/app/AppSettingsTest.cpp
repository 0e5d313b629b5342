/*
 * Checks how AppSettings turns whatever the defaults hold into usable values, and what its setters
 * leave behind. Raw values are planted through the defaults and read back through the typed
 * accessors, which clamp, fall back or ignore them. In the other direction, setters are called and
 * the raw stored object is examined, along with the callback each one fires after its write. The
 * last tests cover records stored as JSON bytes: unreadable ones are set aside before a save
 * replaces them, and ones that cannot be encoded leave the stored value as it was.
 */
#include "app/AppSettings.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"

#include <functional>

using namespace usage;

namespace {

using platform::Value;
using platform::ValueArray;

class AppSettingsTest : public testsupport::WorldTest {
 protected:
  platform::Defaults& defaults() { return platform::Defaults::standard(); }
  // Stores bytes and not a string, since the JSON records are kept as data. It bypasses the
  // setters, so damaged content can be planted.
  void storeData(const std::string& key, const std::string& text) {
    defaults().set(key, platform::Bytes(text.begin(), text.end()));
  }
  // A missing key gives an empty string, the same as empty data. The comparisons here therefore
  // use texts that are not empty.
  std::string storedText(const std::string& key) {
    const auto data = defaults().data(key);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }

  AppSettings settings{platform::Defaults::standard()};
};

TEST_F(AppSettingsTest, ClampsAndDefaultsOfTheIntegerAccessors) {
  struct Case {
    const char* key;
    // Holds a pointer to a const accessor, which std::function calls on the settings object it is
    // given.
    std::function<std::int64_t(const AppSettings&)> read;
    std::optional<std::int64_t> stored;
    std::int64_t expected;
  };
  // Rows for one key show its range: stripIconGap reads 0 as 2, 99 as 14 and nothing as 7, and
  // usageRefreshSeconds stays between 60 and 3600 with 120 as its default. Not every accessor
  // keeps a value that lies between accepted ones: a mail limit of 75 reads as 100 while 25 stays.
  // A tight gap cap of -40 passes through unchanged, whereas a negative clipboard size or cap
  // override becomes 0.
  const Case cases[] = {
      {"settings.stripIconGap", &AppSettings::stripIconGap, std::nullopt, 7},
      {"settings.stripIconGap", &AppSettings::stripIconGap, 0, 2},
      {"settings.stripIconGap", &AppSettings::stripIconGap, 99, 14},
      {"settings.usageRefreshSeconds", &AppSettings::usageRefreshSeconds, 10, 60},
      {"settings.usageRefreshSeconds", &AppSettings::usageRefreshSeconds, 100000, 3600},
      {"settings.usageRefreshSeconds", &AppSettings::usageRefreshSeconds, std::nullopt, 120},
      {"settings.mailLoadLimit", &AppSettings::mailLoadLimit, 75, 100},
      {"settings.mailLoadLimit", &AppSettings::mailLoadLimit, 25, 25},
      {"settings.pollMinutes", &AppSettings::pollMinutes, 0, 1},
      {"settings.gmailUndoSendSeconds", &AppSettings::gmailUndoSendSeconds, std::nullopt, 5},
      {"settings.usageCapOverride", &AppSettings::usageCapOverride, -3, 0},
      {"settings.usageLearnedCap", &AppSettings::usageLearnedCap, 5000, 5000},
      {"settings.clipboardMaxMB", &AppSettings::clipboardMaxMB, -1, 0},
      {"settings.declutterAutoHideSeconds", &AppSettings::declutterAutoHideSeconds, 9, 5},
      {"settings.dodiRerTightGapCap", &AppSettings::dodiRerTightGapCap, -40, -40},
      {"settings.declutterHotkeyKeyCode", &AppSettings::declutterHotkeyKeyCode, std::nullopt, 11},
      {"settings.clipboardHotkeyKeyCode", &AppSettings::clipboardHotkeyKeyCode, std::nullopt, 9},
      {"settings.notesHotkeyKeyCode", &AppSettings::notesHotkeyKeyCode, std::nullopt, 45},
      {"settings.quickSearchHotkeyKeyCode", &AppSettings::quickSearchHotkeyKeyCode, std::nullopt, 49},
      {"settings.quickSearchHotkeyModifiers", &AppSettings::quickSearchHotkeyModifiers, std::nullopt, 524288},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      defaults().set(c.key, *c.stored);
    } else {
      // The rows share one world, so "nothing stored" has to be made true by removal. Without it,
      // the third usageRefreshSeconds row would still find 100000 and read 3600 instead of 120.
      defaults().remove(c.key);
    }
    EXPECT_EQ(c.read(settings), c.expected) << c.key << " holding " << c.stored.value_or(-999);
  }
}

TEST_F(AppSettingsTest, HiddenIconsStyleReadsOnlyItsTwoOtherValues) {
  // The first row relies on the key not being written yet, as no later row removes it. Numbers
  // outside 1 and 2, on either side, read as the list style.
  const std::pair<std::optional<std::int64_t>, HiddenIconsStyle> cases[] = {
      {std::nullopt, HiddenIconsStyle::list}, {1, HiddenIconsStyle::stripInMenu}, {2, HiddenIconsStyle::floatingBar},
      {7, HiddenIconsStyle::list},            {-1, HiddenIconsStyle::list},
  };
  for (const auto& [stored, expected] : cases) {
    if (stored) defaults().set("settings.hiddenIconsStyle", *stored);
    EXPECT_EQ(settings.hiddenIconsStyle(), expected);
  }
  // It is read with the defaults' own integer read: a Boolean, a real and a numeric string count.
  const std::pair<Value, HiddenIconsStyle> written[] = {
      {Value("2"), HiddenIconsStyle::floatingBar},
      {Value(true), HiddenIconsStyle::stripInMenu},
      {Value(2.9), HiddenIconsStyle::floatingBar},
      {Value("strip"), HiddenIconsStyle::list},
  };
  // A real is cut, not rounded: 2.9 gives 2 and so the floating bar, where 3 would have given the
  // list. "strip" holds no number and gives the list.
  for (const auto& [stored, expected] : written) {
    defaults().set("settings.hiddenIconsStyle", stored);
    EXPECT_EQ(settings.hiddenIconsStyle(), expected) << stored.toJson();
  }
}

TEST_F(AppSettingsTest, EnumerationsMatchRawValuesExactly) {
  defaults().set("settings.copilotPlan", std::string("Pro"));
  EXPECT_EQ(settings.copilotPlan(), CopilotPlan::pro);
  defaults().set("settings.copilotPlan", std::string("max"));
  EXPECT_EQ(settings.copilotPlan(), CopilotPlan::max);

  EXPECT_EQ(settings.badgeFormat(UsageProviderKind::codex), BadgeFormat::percentTime);
  defaults().set("settings.codex.badgeFormat", std::string("percent"));
  EXPECT_EQ(settings.badgeFormat(UsageProviderKind::codex), BadgeFormat::percent);
  // Differs from the raw value "percent" only in its capital letter, and is still treated as
  // unknown, so the default percentTime comes back. An unknown icon shape falls back in the same
  // way, to the pill.
  defaults().set("settings.claude.badgeFormat", std::string("Percent"));
  EXPECT_EQ(settings.badgeFormat(UsageProviderKind::claude), BadgeFormat::percentTime);
  defaults().set("settings.codex.iconShape", std::string("hexagon"));
  EXPECT_EQ(settings.iconShape(UsageProviderKind::codex), IconShape::pill);
}

TEST_F(AppSettingsTest, FlagsTakeOnlyBooleansAndTheNumbersZeroAndOne) {
  // The fallback passed here is true, so a result of true means the stored value was ignored. The
  // string "false" is not taken as a Boolean, nor is 0.5, while 0.0 is an exact zero and does read
  // as false.
  defaults().set("settings.mailEnabled", std::string("false"));
  EXPECT_TRUE(settings.flag("settings.mailEnabled", true));
  defaults().set("settings.mailEnabled", 0.0);
  EXPECT_FALSE(settings.flag("settings.mailEnabled", true));
  defaults().set("settings.mailEnabled", 0.5);
  EXPECT_TRUE(settings.flag("settings.mailEnabled", true));
  EXPECT_FALSE(settings.flag("settings.neverWritten", false));
}

TEST_F(AppSettingsTest, OptionalStringsAndFeatureSymbols) {
  defaults().set("settings.notesPinnedNoteID", std::string(""));
  EXPECT_EQ(settings.notesPinnedNoteID(), std::nullopt);
  defaults().set("settings.notesPinnedNoteID", std::string("x-coredata://note/7"));
  EXPECT_EQ(settings.notesPinnedNoteID(), "x-coredata://note/7");

  settings.setDefaultSendAccountId("acct-1");
  EXPECT_EQ(defaults().string("settings.defaultSendAccountId"), "acct-1");
  // Setting no account removes the key; it does not store an empty value in its place.
  settings.setDefaultSendAccountId(std::nullopt);
  EXPECT_FALSE(defaults().object("settings.defaultSendAccountId").has_value());

  EXPECT_EQ(settings.featureIcon("notes"), "note.text");
  // The stored symbol name is returned without a check against any table. Only a feature that has
  // neither a stored symbol nor a default, such as "calendar", gets the question mark.
  defaults().set("settings.icon.notes", std::string("not.in.the.table"));
  EXPECT_EQ(settings.featureIcon("notes"), "not.in.the.table");
  EXPECT_EQ(settings.featureIcon("calendar"), "questionmark");
}

// Each setter writes first and then calls its callback once; the handler sees the new value.
TEST_F(AppSettingsTest, SettersCallTheirCallbackAfterTheWrite) {
  struct Case {
    const char* name;
    std::function<void(AppSettings&, std::function<void()>)> install;
    std::function<void(AppSettings&)> set;
    // Called from inside the callback, so it tests the order of write and notification. Reading
    // after the setter returned would pass even if the callback came first.
    std::function<bool(AppSettings&)> sawNewValue;
  };
  // Shared by the rows whose setters report through onUsageChange; the other rows bring their own
  // installer.
  const auto usage = [](AppSettings& s, std::function<void()> f) { s.onUsageChange = std::move(f); };
  const Case cases[] = {
      {"claudeHeadlineMetric", usage, [](AppSettings& s) { s.setClaudeHeadlineMetric(ClaudeHeadlineMetric::weeklyOpus); },
       [](AppSettings& s) { return s.claudeHeadlineMetric() == ClaudeHeadlineMetric::weeklyOpus; }},
      {"copilotPlan", usage, [](AppSettings& s) { s.setCopilotPlan(CopilotPlan::student); },
       [](AppSettings& s) { return s.copilotPlan() == CopilotPlan::student; }},
      {"showRemaining", usage, [](AppSettings& s) { s.setShowRemaining(UsageProviderKind::copilot, true); },
       [](AppSettings& s) { return s.showRemaining(UsageProviderKind::copilot); }},
      {"badgeFormat", usage, [](AppSettings& s) { s.setBadgeFormat(UsageProviderKind::claude, BadgeFormat::timeLeft); },
       [](AppSettings& s) { return s.badgeFormat(UsageProviderKind::claude) == BadgeFormat::timeLeft; }},
      {"iconShape", usage, [](AppSettings& s) { s.setIconShape(UsageProviderKind::codex, IconShape::battery); },
       [](AppSettings& s) { return s.iconShape(UsageProviderKind::codex) == IconShape::battery; }},
      {"badgeColorMode", usage,
       [](AppSettings& s) { s.setBadgeColorMode(UsageProviderKind::codex, BadgeColorMode::custom); },
       [](AppSettings& s) { return s.badgeColorMode(UsageProviderKind::codex) == BadgeColorMode::custom; }},
      {"badgeCustomColorHex", usage, [](AppSettings& s) { s.setBadgeCustomColorHex(UsageProviderKind::codex, "#00ff00"); },
       [](AppSettings& s) { return s.badgeCustomColorHex(UsageProviderKind::codex) == "#00ff00"; }},
      {"hiddenMailAccounts",
       [](AppSettings& s, std::function<void()> f) { s.onMailAccountVisibilityChange = std::move(f); },
       [](AppSettings& s) { s.setHiddenMailAccounts({"b-account", "a-account"}); },
       [](AppSettings& s) { return s.hiddenMailAccounts() == std::set<std::string>{"a-account", "b-account"}; }},
      {"dropdownHiddenMailAccounts",
       [](AppSettings& s, std::function<void()> f) { s.onMailAccountVisibilityChange = std::move(f); },
       [](AppSettings& s) { s.setDropdownHiddenMailAccounts({"z"}); },
       [](AppSettings& s) { return s.dropdownHiddenMailAccounts() == std::set<std::string>{"z"}; }},
      {"launchersInHub", [](AppSettings& s, std::function<void()> f) { s.onFeaturesChange = std::move(f); },
       [](AppSettings& s) { s.setLaunchersInHub(true); },
       [](AppSettings& s) {
         // One setter writes four flags but must call back once, and only after the last write, or
         // this check would fail inside the handler. The Gmail flag is not part of the group and
         // stays off.
         return s.flag("settings.appsInHub") && s.flag("settings.foldersInHub") && s.flag("settings.clipboardInHub") &&
                s.flag("settings.notesInHub") && !s.flag("settings.gmailInHub");
       }},
      {"textExpansionSnippets",
       [](AppSettings& s, std::function<void()> f) { s.onTextExpansionKeywordsChange = std::move(f); },
       [](AppSettings& s) { s.setTextExpansionSnippets({{platform::Uuid::random(), "sig", "Best, A"}}); },
       [](AppSettings& s) { return s.textExpansionSnippets().size() == 1; }},
      {"featureIcon",
       [](AppSettings& s, std::function<void()> f) {
         // This callback carries the name of the feature, so the wrapper passes on only "gmail". A
         // wrong name would show as zero calls.
         s.onFeatureIconChange = [f](const std::string& feature) {
           if (feature == "gmail") f();
         };
       },
       [](AppSettings& s) { s.setFeatureIcon("gmail", "paperplane"); },
       [](AppSettings& s) { return s.featureIcon("gmail") == "paperplane"; }},
  };
  for (const auto& c : cases) {
    // A new object for each row starts without callbacks, so one installed by an earlier row
    // cannot be counted here. The defaults behind it are still shared, which does no harm as the
    // rows use different settings.
    AppSettings fresh(platform::Defaults::standard());
    int calls = 0;
    bool sawNew = false;
    c.install(fresh, [&] {
      ++calls;
      sawNew = c.sawNewValue(fresh);
    });
    c.set(fresh);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_TRUE(sawNew) << c.name;
  }
  // Without a callback installed, a setter just writes.
  settings.setCopilotPlan(CopilotPlan::max);
  EXPECT_EQ(settings.copilotPlan(), CopilotPlan::max);
}

TEST_F(AppSettingsTest, MailAccountSetsAreStoredSortedAscending) {
  settings.setHiddenMailAccounts({"work@example.com", "home@example.com"});
  // Compares the raw array, because reading back into a std::set would sort the names and hide the
  // order in which they were stored.
  EXPECT_EQ(defaults().object("settings.hiddenMailAccounts"),
            Value(ValueArray{"home@example.com", "work@example.com"}));
}

TEST_F(AppSettingsTest, TransformsReadAllUntilTheUserStoresAList) {
  EXPECT_EQ(settings.clipboardEnabledTransforms().size(), 29u);
  // An empty stored list differs from no list: it means the user switched every transform off, so
  // it must not bring back the 29 defaults.
  settings.setClipboardEnabledTransforms({});
  EXPECT_TRUE(settings.clipboardEnabledTransforms().empty());
  defaults().set("settings.clipboardEnabledTransforms", ValueArray{"rot13", "noSuchTransform"});
  // Names that match no known transform are returned as stored and are not filtered out here.
  EXPECT_EQ(settings.clipboardEnabledTransforms(), (std::set<std::string>{"noSuchTransform", "rot13"}));
}

TEST_F(AppSettingsTest, LaunchesCountUnderTheLowerCasedName) {
  // Moves the clock so the two Safari launches get different times, ten seconds apart. The entry
  // must then hold a count of 2 and the time of the later one.
  driver.advance(50);
  settings.recordAppLaunch("Safari");
  driver.advance(10);
  settings.recordAppLaunch("safari");
  settings.recordAppLaunch("ÉCRIRE");
  const auto stats = settings.appLaunchStats();
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats.at("safari"), (AppLaunchStat{2, platform::Clock::now()}));
  // Lower-casing covers letters beyond ASCII as well: "ÉCRIRE" is counted under "écrire".
  EXPECT_EQ(stats.at("écrire").count, 1);
}

TEST_F(AppSettingsTest, AnUnreadableTableIsReplacedOnlyByTheNextLaunch) {
  storeData("settings.appLaunchStats", "\x01\x02 not json");
  EXPECT_TRUE(settings.appLaunchStats().empty());
  // Reading treats the damaged table as empty but does not touch it; only a write may move it.
  EXPECT_EQ(storedText("settings.appLaunchStats"), "\x01\x02 not json");
  // The new table starts from nothing, so Mail has a count of 1. Before it is written, the old
  // bytes are copied to the key ending in ".unreadable".
  settings.recordAppLaunch("Mail");
  EXPECT_EQ(settings.appLaunchStats().size(), 1u);
  EXPECT_EQ(settings.appLaunchStats().at("mail").count, 1);
  // What could not be read is kept, not lost, when the table is written again.
  EXPECT_EQ(storedText("settings.appLaunchStats.unreadable"), "\x01\x02 not json");
  // The table is readable now, so this launch sets nothing aside and leaves the earlier copy
  // alone.
  settings.recordAppLaunch("Mail");
  EXPECT_EQ(storedText("settings.appLaunchStats.unreadable"), "\x01\x02 not json");
  // Damaged again: the next copy is numbered and the first is never replaced.
  storeData("settings.appLaunchStats", "again not json");
  // The plain ".unreadable" key is taken, so the second copy goes to ".unreadable.2". Writing to
  // the first key again would lose the older bytes.
  settings.recordAppLaunch("Mail");
  EXPECT_EQ(storedText("settings.appLaunchStats.unreadable"), "\x01\x02 not json");
  EXPECT_EQ(storedText("settings.appLaunchStats.unreadable.2"), "again not json");
}

TEST_F(AppSettingsTest, SnippetsThatCannotBeReadAreKeptAsideOnTheNextSave) {
  // Well-formed JSON, but the record has only an id and a keyword and lacks the text a snippet
  // expands to. The list then reads as empty, and the next save would overwrite it for good if the
  // original were not put aside first.
  const std::string damaged = R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":"sig"}])";
  storeData("settings.textExpansionSnippets", damaged);
  EXPECT_TRUE(settings.textExpansionSnippets().empty());
  settings.setTextExpansionSnippets({{platform::Uuid::random(), "addr", "1 Main St"}});
  EXPECT_EQ(settings.textExpansionSnippets().size(), 1u);
  EXPECT_EQ(storedText("settings.textExpansionSnippets.unreadable"), damaged);
}

TEST_F(AppSettingsTest, RecordsThatCannotBeEncodedLeaveTheStoredValue) {
  UsageHistorySnapshot snapshot;
  snapshot.at = 100;
  snapshot.sessionPercent = 5;
  settings.setUsageHistory({snapshot});
  const std::string before = storedText("settings.usageHistory");
  // JSON has no way to write infinity, so encoding fails. The setter must then keep the previous
  // history and not store an empty or partial one.
  snapshot.at = std::numeric_limits<double>::infinity();
  settings.setUsageHistory({snapshot});
  EXPECT_EQ(storedText("settings.usageHistory"), before);

  int calls = 0;
  settings.onTextExpansionKeywordsChange = [&] { ++calls; };
  settings.setTextExpansionSnippets({{platform::Uuid::random(), "k", "ok"}});
  const std::string snippets = storedText("settings.textExpansionSnippets");
  // These two bytes are not valid UTF-8, so the snippet cannot be encoded and the stored text
  // stays as it was.
  settings.setTextExpansionSnippets({{platform::Uuid::random(), "k", std::string("\xff\xfe")}});
  EXPECT_EQ(storedText("settings.textExpansionSnippets"), snippets);
  // The callback runs for the failed save too, so a call means that a save was attempted, not that
  // the stored snippets changed.
  EXPECT_EQ(calls, 2);
}

TEST_F(AppSettingsTest, RecordsRoundTripThroughTheDefaults) {
  const std::map<std::string, UsageAlerts::Latch> latches{{"claude.session", {true, false}},
                                                          {"codex.weekly", {true, true}}};
  settings.setUsageAlertLatches(latches);
  EXPECT_EQ(settings.usageAlertLatches(), latches);
  // The exact text is compared because it is the stored format: the keys in map order, and inside
  // each latch firedWarn before firedCritical, so {true, false} means that only the warning has
  // fired.
  EXPECT_EQ(storedText("settings.usageAlertLatches"),
            R"({"claude.session":{"firedWarn":true,"firedCritical":false},"codex.weekly":{"firedWarn":true,"firedCritical":true}})");

  settings.setUsageLiveBackoffUntil(1234.5);
  // Kept as a date and not as a plain number. The type matters on reading: a number under a date
  // key, like the 99.0 stored below, counts as no date.
  EXPECT_EQ(defaults().object("settings.usageLiveBackoffUntil"), Value(platform::DateValue{1234.5}));
  EXPECT_EQ(settings.usageLiveBackoffUntil(), 1234.5);
  // Clearing the time removes the key, so that no old date is left to be read back.
  settings.setUsageLiveBackoffUntil(std::nullopt);
  EXPECT_FALSE(defaults().object("settings.usageLiveBackoffUntil").has_value());

  // A number where a date belongs reads as none.
  defaults().set("settings.manualUsageProviderSavedAt", 99.0);
  EXPECT_EQ(settings.manualUsageProviderSavedAt(), std::nullopt);
}

}  // namespace
