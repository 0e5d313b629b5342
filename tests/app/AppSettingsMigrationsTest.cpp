/*
 * Checks how AppSettings carries older stored settings forward and how it derives provider, metric
 * and login-item settings from what is stored. Each test seeds the simulated defaults, runs the
 * launch steps or a setter, and then compares the typed answer with the raw stored object, because
 * a derived value may be readable without having been written. Tests about persistence also pass
 * through a simulated restart. Some table tests reset the world for each row, so that keys and
 * markers from one row cannot reach the next.
 */
#include "app/AppSettings.h"

#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/SystemLog.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"
#include "usage/ManualSubscriptionStorage.h"

using namespace usage;

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using Kind = UsageProviderKind;

constexpr const char* kLegacyDomain = "com.ovtek.Voduzidi";

class AppSettingsMigrationsTest : public testsupport::WorldTest {
 protected:
  platform::Defaults& defaults() { return platform::Defaults::standard(); }

  // What a launch does first, then a restart: everything written reaches the disk and the
  // next launch reads it back from there.
  static void launch() {
    // The copy has to come before the pinning. Pinning looks at the stored welcome version to tell
    // an existing installation from a new one, and that key may arrive with the legacy domain.
    AppSettings::migrateLegacyDomainIfNeeded();
    AppSettings::pinShortcutDefaultsForExistingInstall();
  }
  static void restart() {
    platform::Defaults::synchronize();
    platform::Defaults::reloadForTesting();
  }
  // Ends with a restart, so the legacy domain is already on disk when launch() looks for it.
  void writeLegacyDomain(const ValueDictionary& values) {
    defaults().setPersistentDomain(values, kLegacyDomain);
    restart();
  }
  std::vector<std::string> loggedLines() {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) lines.push_back(entry.text);
    return lines;
  }

  // One object serves a whole test, even across restarts and world resets. The tests therefore
  // rely on AppSettings reading the defaults on each call; a value cached inside it would make
  // later rows fail.
  AppSettings settings{platform::Defaults::standard()};
};

// Legacy domain migration.

TEST_F(AppSettingsMigrationsTest, CopiesTheLegacyDomainOnceAcrossLaunches) {
  writeLegacyDomain({{"settings.mailEnabled", false}, {"settings.pollMinutes", std::int64_t{5}},
                     {"Tarnfold.otherKey", "kept"}});
  defaults().set("settings.mailEnabled", true);

  launch();
  EXPECT_FALSE(settings.flag("settings.mailEnabled"));  // the legacy value wins
  EXPECT_EQ(settings.pollMinutes(), 5);
  EXPECT_EQ(defaults().string("Tarnfold.otherKey"), "kept");
  EXPECT_EQ(defaults().object("settings.legacyDomainMigrated"), Value(true));
  restart();
  EXPECT_EQ(defaults().object("settings.legacyDomainMigrated"), Value(true));

  // The earlier domain is not touched, and a second launch copies nothing even after it changed.
  EXPECT_EQ(defaults().persistentDomain(kLegacyDomain)->at("settings.pollMinutes"), Value(std::int64_t{5}));
  // One changed value and one new key. If the marker were ignored, pollMinutes would become 30 and
  // hideCounter would appear in the current domain.
  writeLegacyDomain({{"settings.pollMinutes", std::int64_t{30}}, {"settings.hideCounter", true}});
  launch();
  restart();
  EXPECT_EQ(settings.pollMinutes(), 5);
  EXPECT_FALSE(defaults().object("settings.hideCounter").has_value());
}

TEST_F(AppSettingsMigrationsTest, AMissingLegacyDomainOnlyLeavesTheMarker) {
  launch();
  restart();
  auto values = defaults().dictionaryRepresentation();
  // They are legacyDomainMigrated from the copy and shortcutDefaultsPinned from the pinning. An
  // empty world counts as a new installation, so no hot-key values are written beside them.
  EXPECT_EQ(values.size(), 2u);  // the two markers
  EXPECT_TRUE(values.contains("settings.legacyDomainMigrated"));
  EXPECT_FALSE(defaults().persistentDomain(kLegacyDomain).has_value());
}

TEST_F(AppSettingsMigrationsTest, CopiedValuesOfTheWrongTypeReadAsDefaults) {
  writeLegacyDomain({{"settings.stripIconGap", "wide"}, {"settings.legacyDomainMigrated", false}});
  launch();
  // The copy does not check types: "wide" arrives as it was, and the fallback to 7 happens only
  // when the integer accessor reads it.
  EXPECT_EQ(defaults().string("settings.stripIconGap"), "wide");
  EXPECT_EQ(settings.stripIconGap(), 7);
  // The legacy domain's own marker is never what the current domain keeps.
  EXPECT_EQ(defaults().object("settings.legacyDomainMigrated"), Value(true));
}

// Hot-key pinning.

TEST_F(AppSettingsMigrationsTest, PinsTheOldHotKeysOnlyForExistingInstallations) {
  // A stored welcome version is what marks an installation as existing. With no modifiers stored,
  // such an installation gets 1179648 written. A stored 786432 is the user's own choice and stays.
  // A new installation gets no hot-key values at all, so it follows the current default.
  struct Case {
    const char* name;
    std::optional<std::string> welcomeShown;
    std::optional<std::int64_t> notesModifiers;
    std::int64_t expectedNotesModifiers;
    bool expectsDeclutterPinned;
  };
  const Case cases[] = {
      {"existing, nothing stored", "1", std::nullopt, 1179648, true},
      {"existing, Control Option stored", "1", 786432, 786432, true},
      {"new installation", std::nullopt, std::nullopt, 786432, false},
  };
  for (const auto& c : cases) {
    // Each row gets a home of its own. With a shared one, the pinned marker written by the first
    // row would stop the pinning in the second.
    sim::Driver::resetWorldForTesting(home() + "/" + c.name);
    if (c.welcomeShown) defaults().set("settings.onboardingWelcomeShownForVersion", *c.welcomeShown);
    if (c.notesModifiers) defaults().set("settings.notesHotkeyModifiers", *c.notesModifiers);
    launch();
    const auto modifiers = defaults().integer("settings.notesHotkeyModifiers");
    // The 786432 in value_or takes the place of the current default when no key is stored, so this
    // line alone does not show whether the key is absent. The key-code check below does that.
    EXPECT_EQ(modifiers.value_or(786432), c.expectedNotesModifiers) << c.name;
    EXPECT_EQ(defaults().integer("settings.declutterHotkeyModifiers").has_value(), c.expectsDeclutterPinned) << c.name;
    // The key code is pinned in the second row too, where only the modifiers were stored: each
    // missing part is filled in by itself, and the declutter flag of the table serves for both
    // checks.
    EXPECT_EQ(defaults().object("settings.notesHotkeyKeyCode").has_value(), c.expectsDeclutterPinned) << c.name;
    EXPECT_EQ(defaults().object("settings.shortcutDefaultsPinned"), Value(true)) << c.name;
  }
}

TEST_F(AppSettingsMigrationsTest, PinningNeverRunsAgainOnceMarked) {
  launch();  // a new installation
  restart();
  // From here the world looks like an existing installation. Only the marker left by the first
  // launch keeps the second one from pinning the old keys over the current defaults.
  defaults().set("settings.onboardingWelcomeShownForVersion", "1");
  launch();
  EXPECT_FALSE(defaults().object("settings.notesHotkeyModifiers").has_value());
}

// Derived provider display settings.

TEST_F(AppSettingsMigrationsTest, OlderSlotChoiceReadsFromTheOldestKey) {
  // Each row holds the stored provider, then the expected primary and secondary. The rows share
  // one world and none removes the key, so the row with nothing stored has to come first. An
  // unknown name such as "gemini" reads the same as nothing stored.
  const std::tuple<std::optional<std::string>, std::string, std::string> cases[] = {
      {std::nullopt, "claude", "none"}, {"both", "claude", "codex"}, {"codex", "codex", "none"}, {"gemini", "claude", "none"}};
  for (const auto& [provider, primary, secondary] : cases) {
    if (provider) defaults().set("settings.dodiRerProvider", *provider);
    EXPECT_EQ(settings.dodiRerPrimary(), primary);
    EXPECT_EQ(settings.dodiRerSecondary(), secondary);
  }
  // The newer key is returned as it stands: "auto" is not resolved to a provider at this level.
  defaults().set("settings.dodiRerPrimary", "auto");
  defaults().remove("settings.dodiRerProvider");
  EXPECT_EQ(settings.dodiRerPrimary(), "auto");
}

TEST_F(AppSettingsMigrationsTest, ProviderDisplayFollowsTheOlderSettingsUntilWritten) {
  struct Case {
    const char* name;
    ValueDictionary stored;
    // The three flags stand for enabled, shown in the bar and shown in the drop-down, in that
    // order. The last row shows it: Copilot with only showInBar true reads {false, true, false}.
    ProviderDisplayConfig claude, codex, copilot;
  };
  // Until a field is written, enabled and the drop-down follow the provider's tracking switch,
  // while the bar follows the slot choice. With Codex primary but untracked, Codex therefore reads
  // {false, true, false} and Claude {true, false, true}. Under "auto" the bar follows tracking as
  // well, so Claude switched off reads three times false. A stored field overrides only itself,
  // and one of the wrong type, such as "yes" for enabled, counts as unwritten.
  const Case cases[] = {
      {"nothing stored", {}, {true, true, true}, {true, false, true}, {false, false, false}},
      {"both slots", {{"settings.dodiRerProvider", "both"}}, {true, true, true}, {true, true, true}, {false, false, false}},
      {"auto with Codex and Copilot tracked",
       {{"settings.dodiRerPrimary", "auto"}, {"settings.usageTrackerEnabled", false},
        {"settings.copilotApiBillingEnabled", true}},
       {false, false, false},
       {true, true, true},
       {true, true, true}},
      {"Codex primary but not tracked",
       {{"settings.dodiRerPrimary", "codex"}, {"settings.codexTrackerEnabled", false}},
       {true, false, true},
       {false, true, false},
       {false, false, false}},
      {"each field on its own",
       {{"settings.copilot.showInBar", true}, {"settings.copilot.enabled", "yes"}, {"settings.claude.showInDropdown", false}},
       {true, true, false},
       {true, false, true},
       {false, true, false}},
  };
  for (const auto& c : cases) {
    // Rows only add keys, so without the reset a slot choice from one row would decide the result
    // of the next.
    sim::Driver::resetWorldForTesting(home());
    for (const auto& [key, value] : c.stored) defaults().set(key, value);
    EXPECT_EQ(settings.providerDisplayConfig(Kind::claude), c.claude) << c.name;
    EXPECT_EQ(settings.providerDisplayConfig(Kind::codex), c.codex) << c.name;
    EXPECT_EQ(settings.providerDisplayConfig(Kind::copilot), c.copilot) << c.name;
  }
  // Reading never stores a migrated value.
  EXPECT_FALSE(defaults().object("settings.copilot.showInDropdown").has_value());
}

TEST_F(AppSettingsMigrationsTest, ChangingVisibilityRewritesTheOlderTrackingSwitch) {
  int calls = 0;
  bool trackedWhenCalled = false;
  settings.onUsageChange = [&] {
    ++calls;
    // Read inside the handler on purpose: it shows that the tracking switch is already rewritten
    // when listeners are told, not just by the time the setter returns.
    trackedWhenCalled = settings.flag("settings.copilotApiBillingEnabled");
  };
  settings.setShowInDropdown(Kind::copilot, true);
  EXPECT_EQ(defaults().object("settings.copilot.showInDropdown"), Value(true));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(trackedWhenCalled);

  // Hidden in both places, Claude loses its tracking switch; shown again in just one of them, it
  // gets the switch back.
  settings.setShowInBar(Kind::claude, false);
  settings.setShowInDropdown(Kind::claude, false);
  EXPECT_EQ(defaults().object("settings.usageTrackerEnabled"), Value(false));
  settings.setShowInBar(Kind::claude, true);
  EXPECT_EQ(defaults().object("settings.usageTrackerEnabled"), Value(true));
  // One call for the Copilot setter and one for each of the three Claude setters. Rewriting the
  // tracking switch adds no call of its own.
  EXPECT_EQ(calls, 4);
}

TEST_F(AppSettingsMigrationsTest, LaunchReconciliationSwitchesOnVisibleProviders) {
  struct Case {
    const char* name;
    ValueDictionary stored;
    ValueDictionary expectedSwitches;  // a missing entry means "still unset"
  };
  // Three switches stored as false mean the whole feature is off, and a visible provider does not
  // undo that. Otherwise a provider with stored visibility is switched on: Copilot from unset in
  // the second row, Claude from false in the third. Codex stays unset in the third row although it
  // is shown, because an unset Codex switch already reads as on. In the last row no visibility is
  // stored, so the false remains.
  const Case cases[] = {
      {"every switch off changes nothing",
       {{"settings.usageTrackerEnabled", false}, {"settings.codexTrackerEnabled", false},
        {"settings.copilotApiBillingEnabled", false}, {"settings.claude.showInBar", true}},
       {{"settings.usageTrackerEnabled", false}, {"settings.codexTrackerEnabled", false},
        {"settings.copilotApiBillingEnabled", false}}},
      {"Copilot in the drop-down with its switch unset",
       {{"settings.copilot.showInDropdown", true}},
       {{"settings.copilotApiBillingEnabled", true}}},
      {"Codex shown but switched off, Claude shown and unset",
       {{"settings.usageTrackerEnabled", false}, {"settings.copilotApiBillingEnabled", true},
        {"settings.codex.showInBar", true}, {"settings.claude.showInDropdown", true}},
       {{"settings.usageTrackerEnabled", true}, {"settings.copilotApiBillingEnabled", true}}},
      {"visibility only as migrated is not consulted",
       {{"settings.codexTrackerEnabled", false}},
       {{"settings.codexTrackerEnabled", false}}},
  };
  for (const auto& c : cases) {
    sim::Driver::resetWorldForTesting(home());
    for (const auto& [key, value] : c.stored) defaults().set(key, value);
    settings.reconcileProviderTrackingFromVisibility();
    // All three switches are checked in every row, so a switch written without need fails the test
    // just like one left unwritten.
    for (const char* key :
         {"settings.usageTrackerEnabled", "settings.codexTrackerEnabled", "settings.copilotApiBillingEnabled"}) {
      const auto expected = c.expectedSwitches.find(key);
      EXPECT_EQ(defaults().object(key),
                expected == c.expectedSwitches.end() ? std::nullopt : std::optional<Value>(expected->second))
          << c.name << ": " << key;
    }
  }
}

TEST_F(AppSettingsMigrationsTest, MasterSwitch) {
  for (const auto kind : allCases<Kind>()) {
    // Written past the setters, which would also rewrite the tracking switches and so blur what
    // the master switch does by itself.
    defaults().set("settings." + std::string(rawValue(kind)) + ".showInBar", false);
    defaults().set("settings." + std::string(rawValue(kind)) + ".showInDropdown", false);
  }
  int calls = 0;
  settings.onUsageChange = [&] { ++calls; };
  // Nothing is visible and no manual subscription is stored, so switching on would leave nothing
  // to track. Claude is switched on as the fallback.
  settings.setAIBarMasterEnabled(true);
  EXPECT_EQ(defaults().object("settings.usageTrackerEnabled"), Value(true));
  EXPECT_EQ(defaults().object("settings.codexTrackerEnabled"), Value(false));
  EXPECT_EQ(defaults().object("settings.copilotApiBillingEnabled"), Value(false));

  // With Codex visible, the master switch has something to come back to. Switching off clears the
  // three tracking switches but keeps the stored visibility, and the next switch-on restores Codex
  // from it without falling back to Claude.
  settings.setShowInBar(Kind::codex, true);
  settings.setAIBarMasterEnabled(false);
  for (const char* key : {"settings.usageTrackerEnabled", "settings.codexTrackerEnabled", "settings.copilotApiBillingEnabled"}) {
    EXPECT_EQ(defaults().object(key), Value(false)) << key;
  }
  EXPECT_EQ(defaults().object("settings.codex.showInBar"), Value(true));
  EXPECT_FALSE(settings.usageItemWanted());

  settings.setAIBarMasterEnabled(true);
  EXPECT_EQ(defaults().object("settings.codexTrackerEnabled"), Value(true));
  EXPECT_EQ(defaults().object("settings.usageTrackerEnabled"), Value(false));
  // Three master changes and one visibility change. A master change writes several switches but
  // calls the handler once.
  EXPECT_EQ(calls, 4);
}

TEST_F(AppSettingsMigrationsTest, ManualSubscriptionsAloneKeepTheUsageItem) {
  settings.setAIBarMasterEnabled(false);
  EXPECT_FALSE(settings.usageItemWanted());
  ManualSubscription cursor = ManualSubscription::subscriptionCatalog().front();
  // Stored as encoded bytes, the form in which the setting is read, so that the usage item is
  // wanted even with the three tracking switches off.
  const auto encoded = encodeManualSubscriptions({cursor});
  defaults().set("settings.aiManualSubscriptions", platform::Bytes(encoded->begin(), encoded->end()));
  EXPECT_TRUE(settings.usageItemWanted());

  // With a subscription stored, the master switch does not force Claude on.
  settings.setAIBarMasterEnabled(false);
  // Both loops together hide each provider, which is the state in which switching the master on
  // would otherwise turn Claude on.
  for (const auto kind : allCases<Kind>()) settings.setShowInBar(kind, false);
  for (const auto kind : allCases<Kind>()) settings.setShowInDropdown(kind, false);
  settings.setAIBarMasterEnabled(true);
  EXPECT_EQ(defaults().object("settings.usageTrackerEnabled"), Value(false));

  // JSON cut off in the middle counts as no subscription, so the usage item goes away. The read
  // must leave the bytes alone, as the last check shows.
  const std::string junk = "[{\"id\":";
  defaults().set("settings.aiManualSubscriptions", platform::Bytes(junk.begin(), junk.end()));
  EXPECT_FALSE(settings.usageItemWanted());
  EXPECT_EQ(defaults().data("settings.aiManualSubscriptions"), platform::Bytes(junk.begin(), junk.end()));
}

// Metric selection.

TEST_F(AppSettingsMigrationsTest, ANewlyIntroducedMetricJoinsAStoredSelection) {
  EXPECT_EQ(settings.enabledUsageMetrics().size(), 11u);
  // A stored list that lacks claudeFable does not say whether the user left it out or the list is
  // older than the metric. Without an off mark it is added, so two stored names read as three.
  defaults().set("settings.enabledUsageMetrics", ValueArray{"claudeSession", "codexWeekly"});
  EXPECT_EQ(settings.enabledUsageMetrics(), (std::set<std::string>{"claudeFable", "claudeSession", "codexWeekly"}));

  int calls = 0;
  settings.onUsageChange = [&] { ++calls; };
  // Saving a selection without claudeFable sets the off mark, which is why the same two names now
  // read back as two. Saving one that contains it clears the mark.
  settings.setEnabledUsageMetrics({"claudeSession", "codexWeekly"});
  EXPECT_EQ(settings.enabledUsageMetrics(), (std::set<std::string>{"claudeSession", "codexWeekly"}));
  EXPECT_EQ(defaults().object("settings.usageMetricFableOff"), Value(true));
  settings.setEnabledUsageMetrics({"claudeFable"});
  EXPECT_EQ(defaults().object("settings.usageMetricFableOff"), Value(false));
  EXPECT_EQ(calls, 2);

  // The off mark is read with the defaults' own Boolean read: another program's 1 or "YES" is on.
  defaults().set("settings.enabledUsageMetrics", ValueArray{"claudeSession"});
  for (const Value& off : {Value(1), Value("YES"), Value("true")}) {
    defaults().set("settings.usageMetricFableOff", off);
    EXPECT_EQ(settings.enabledUsageMetrics(), std::set<std::string>{"claudeSession"}) << off.toJson();
  }
  // "NO" reads as false, so the metric joins the stored selection again.
  defaults().set("settings.usageMetricFableOff", Value("NO"));
  EXPECT_EQ(settings.enabledUsageMetrics(), (std::set<std::string>{"claudeFable", "claudeSession"}));
}

// Login item.

TEST_F(AppSettingsMigrationsTest, LoginItemFollowsTheServiceStatus) {
  // Kept for the comparison at the end: whether the app opens at login is known by the system
  // service alone, and no call here may leave a copy in the defaults that could disagree with it.
  const auto before = defaults().dictionaryRepresentation();
  EXPECT_FALSE(settings.launchAtLogin());
  settings.setLaunchAtLogin(false);  // not registered: nothing happens
  EXPECT_TRUE(driver.happenings().empty());
  EXPECT_TRUE(loggedLines().empty());

  settings.setLaunchAtLogin(true);
  EXPECT_TRUE(settings.launchAtLogin());
  settings.setLaunchAtLogin(false);
  EXPECT_FALSE(settings.launchAtLogin());
  EXPECT_EQ(driver.happenings(), (std::vector<std::string>{"login item register", "login item unregister"}));

  // Waiting for the user's approval is not "on", and there is nothing to unregister.
  driver.setLoginItemStatus(platform::LoginItem::Status::requiresApproval);
  EXPECT_FALSE(settings.launchAtLogin());
  settings.setLaunchAtLogin(false);
  // Still the two happenings from above, so no unregister was sent while the approval was pending.
  EXPECT_EQ(driver.happenings().size(), 2u);
  driver.setLoginItemStatus(platform::LoginItem::Status::notRegistered);
  driver.setLoginItemRegisterNeedsApproval(true);
  // Registering can succeed and still leave the item waiting for approval, so the setting may read
  // false straight after it was set to true.
  settings.setLaunchAtLogin(true);
  EXPECT_EQ(platform::LoginItem::status(), platform::LoginItem::Status::requiresApproval);
  EXPECT_FALSE(settings.launchAtLogin());
  EXPECT_EQ(defaults().dictionaryRepresentation(), before);
}

TEST_F(AppSettingsMigrationsTest, FailedLoginItemChangesAreLoggedAndNotRetried) {
  driver.failLoginItemRegister("Operation not permitted");
  settings.setLaunchAtLogin(true);
  EXPECT_FALSE(settings.launchAtLogin());
  // Clears the failure and sets the item to enabled directly, so that the next failure comes from
  // unregistering alone.
  driver.failLoginItemRegister(std::nullopt);
  driver.setLoginItemStatus(platform::LoginItem::Status::enabled);
  driver.failLoginItemUnregister("Invalid argument");
  settings.setLaunchAtLogin(false);
  // The answer follows the service, not the request: the unregister failed, so the item is still
  // on.
  EXPECT_TRUE(settings.launchAtLogin());
  EXPECT_EQ(loggedLines(), (std::vector<std::string>{"Tarnfold: launch-at-login toggle failed: Operation not permitted",
                                                     "Tarnfold: launch-at-login toggle failed: Invalid argument"}));
  driver.runUntilIdle();
  // A failed attempt is recorded as well: one register and one unregister. Running the world until
  // idle adds no third, so nothing retries later.
  EXPECT_EQ(driver.happenings().size(), 2u);
}

}  // namespace
