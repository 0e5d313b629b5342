#include "app/GlobalHotKey.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/HotKeyCenter.h"
#include "platform/SystemLog.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Feature = GlobalHotKey::Feature;
namespace ModifierFlag = platform::ModifierFlag;

constexpr std::uint32_t kControlOption = 6144;
constexpr std::uint32_t kShiftCommand = 768;
constexpr std::uint32_t kOption = 2048;

class GlobalHotKeyTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GlobalHotKey::resetForTesting();
  }
  void TearDown() override {
    GlobalHotKey::resetForTesting();
    WorldTest::TearDown();
  }

  std::vector<std::string> loggedLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) lines.push_back(entry.text);
    return lines;
  }

  AppSettings settings{platform::Defaults::standard()};
};

TEST_F(GlobalHotKeyTest, CarbonModifiersMapsEachFlagAndDropsTheRest) {
  struct Case {
    std::uint64_t flags;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {0, 0},
      {ModifierFlag::control | ModifierFlag::option, kControlOption},
      {ModifierFlag::shift | ModifierFlag::command, kShiftCommand},
      {ModifierFlag::command, 256},
      {ModifierFlag::option, kOption},
      {ModifierFlag::capsLock | ModifierFlag::function | ModifierFlag::numericPad, 0},
      {ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option | ModifierFlag::control | ModifierFlag::capsLock,
       256 | 512 | 2048 | 4096},
  };
  for (const Case& c : cases) EXPECT_EQ(GlobalHotKey::carbonModifiers(c.flags), c.mask) << c.flags;
}

TEST_F(GlobalHotKeyTest, APressFiresItsOwnHotKeyOnTheMainQueue) {
  int firstFired = 0;
  int secondFired = 0;
  auto first = GlobalHotKey::create(11, kControlOption, [&] { ++firstFired; });
  auto second = GlobalHotKey::create(9, kShiftCommand, [&] { ++secondFired; });
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->id(), first->id() + 1);
  EXPECT_TRUE(GlobalHotKey::handlerInstalledForTesting());

  driver.pressHotKey(9, kShiftCommand);
  EXPECT_EQ(secondFired, 0);  // the press arrives through the run loop
  driver.runUntilIdle();
  EXPECT_EQ(firstFired, 0);
  EXPECT_EQ(secondFired, 1);

  driver.pressHotKey(9, kControlOption);  // not a registered combination
  driver.runUntilIdle();
  EXPECT_EQ(firstFired + secondFired, 1);
}

TEST_F(GlobalHotKeyTest, ARefusedCombinationUsesUpItsIdAndIsLogged) {
  driver.claimHotKeyElsewhere(11, kControlOption);
  const std::uint32_t before = GlobalHotKey::nextIDForTesting();
  auto refused = GlobalHotKey::create(11, kControlOption, [] {});
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(GlobalHotKey::nextIDForTesting(), before + 1);
  EXPECT_EQ(GlobalHotKey::registryCountForTesting(), 0u);
  EXPECT_EQ(loggedLines(), std::vector<std::string>{"Tarnfold: RegisterEventHotKey failed (OSStatus -9878) for keyCode 11 "
                                                    "carbonModifiers 6144 — combo likely claimed by another app"});

  auto next = GlobalHotKey::create(45, kControlOption, [] {});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id(), before + 1);
  // Our own second registration of a combination is refused the same way.
  EXPECT_EQ(GlobalHotKey::create(45, kControlOption, [] {}), nullptr);
}

TEST_F(GlobalHotKeyTest, RemovalUnregistersAndDropsTheRegistryEntry) {
  int fired = 0;
  auto hotKey = GlobalHotKey::create(49, kOption, [&] { ++fired; });
  ASSERT_NE(hotKey, nullptr);
  const std::uint32_t id = hotKey->id();
  driver.pressHotKey(49, kOption);  // queued before the removal
  GlobalHotKey::remove(hotKey);
  EXPECT_EQ(hotKey, nullptr);
  EXPECT_FALSE(GlobalHotKey::isInRegistryForTesting(id));
  driver.runUntilIdle();
  EXPECT_EQ(fired, 0);  // a press for an id no longer registered does nothing
  EXPECT_TRUE(driver.desktop().hotKeys().registrations.empty());

  GlobalHotKey::fire(9999);  // unknown ids are ignored
  std::shared_ptr<GlobalHotKey> none;
  GlobalHotKey::remove(none);
  // The combination is free again.
  EXPECT_NE(GlobalHotKey::create(49, kOption, [] {}), nullptr);
}

TEST_F(GlobalHotKeyTest, AFailedHandlerInstallIsLoggedAndRetriedOnTheNextCreation) {
  driver.desktop().hotKeys().installFailure = platform::HotKeyCenter::paramErr;
  int fired = 0;
  auto early = GlobalHotKey::create(11, kControlOption, [&] { ++fired; });
  ASSERT_NE(early, nullptr);  // registered, but nothing hears its presses
  EXPECT_FALSE(GlobalHotKey::handlerInstalledForTesting());
  EXPECT_EQ(loggedLines(),
            std::vector<std::string>{"Tarnfold: InstallEventHandler failed (OSStatus -50) — global hot keys will not fire"});
  driver.pressHotKey(11, kControlOption);
  driver.runUntilIdle();
  EXPECT_EQ(fired, 0);

  driver.desktop().hotKeys().installFailure.reset();
  auto later = GlobalHotKey::create(9, kShiftCommand, [] {});
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(GlobalHotKey::handlerInstalledForTesting());
  EXPECT_EQ(driver.desktop().hotKeys().handlers.size(), 1u);
  driver.pressHotKey(11, kControlOption);
  driver.runUntilIdle();
  EXPECT_EQ(fired, 1);

  // A press whose identifier cannot be read fires nothing.
  driver.desktop().hotKeys().identifierReadFailure = platform::HotKeyCenter::eventParameterNotFoundErr;
  driver.pressHotKey(11, kControlOption);
  driver.runUntilIdle();
  EXPECT_EQ(fired, 1);
}

TEST_F(GlobalHotKeyTest, InstallRegistersEachFeaturesDefaultCombination) {
  struct Case {
    Feature feature;
    std::uint32_t keyCode;
    std::uint32_t mask;
    bool enabledByDefault;
  };
  const Case cases[] = {
      {Feature::declutter, 11, kControlOption, false},
      {Feature::clipboard, 9, kShiftCommand, true},
      {Feature::notes, 45, kControlOption, true},
      {Feature::quickSearch, 49, kOption, true},
  };
  platform::Defaults::standard().set("settings.declutterHotkeyEnabled", true);
  for (const Case& c : cases) {
    std::shared_ptr<GlobalHotKey> held;
    int fired = 0;
    GlobalHotKey::install(c.feature, settings, held, [&] { ++fired; });
    ASSERT_NE(held, nullptr);
    driver.pressHotKey(c.keyCode, c.mask);
    driver.runUntilIdle();
    EXPECT_EQ(fired, 1);
    GlobalHotKey::remove(held);
  }
  platform::Defaults::standard().remove("settings.declutterHotkeyEnabled");
  std::shared_ptr<GlobalHotKey> held;
  GlobalHotKey::install(Feature::declutter, settings, held, [] {});
  EXPECT_EQ(held, nullptr);  // off by default
}

TEST_F(GlobalHotKeyTest, InstallReportsConflictsPerFeatureAndClearsThemOnReinstall) {
  struct Case {
    Feature feature;
    std::uint32_t keyCode;
    std::uint32_t mask;
    bool AppSettings::*conflict;
    const char* logLine;
  };
  const Case cases[] = {
      {Feature::declutter, 11, kControlOption, &AppSettings::declutterHotkeyConflict,
       "Tarnfold: declutter reveal/collapse shortcut could not be registered (likely in use by another app) - use the ‹ "
       "dropdown, or choose a different shortcut"},
      {Feature::clipboard, 9, kShiftCommand, &AppSettings::clipboardHotkeyConflict,
       "Tarnfold: clipboard quick-access shortcut could not be registered (likely in use by another app) - open the "
       "panel from the menu-bar icon, or choose a different shortcut"},
      {Feature::notes, 45, kControlOption, &AppSettings::notesHotkeyConflict,
       "Tarnfold: notes quick-capture shortcut could not be registered (likely in use by another app) - open Notes from "
       "the menu-bar icon, or choose a different shortcut"},
      {Feature::quickSearch, 49, kOption, &AppSettings::quickSearchHotkeyConflict,
       "Tarnfold: Quick Search shortcut could not be registered (likely in use by another app) - choose a different "
       "shortcut in Settings"},
  };
  auto& store = platform::Defaults::standard();
  store.set("settings.declutterHotkeyEnabled", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    driver.claimHotKeyElsewhere(c.keyCode, c.mask);
    platform::SystemLog::startCaptureForTesting();
    std::shared_ptr<GlobalHotKey> held;
    const std::uint32_t before = GlobalHotKey::nextIDForTesting();
    GlobalHotKey::install(c.feature, settings, held, [] {});
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(settings.*c.conflict);
    EXPECT_EQ(GlobalHotKey::nextIDForTesting(), before + 1);
    const auto lines = loggedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.logLine);

    // The user picks another key: the flag is cleared and the new combination is live.
    store.set(std::string("settings.") + (c.feature == Feature::declutter   ? "declutter"
                                          : c.feature == Feature::clipboard ? "clipboard"
                                          : c.feature == Feature::notes     ? "notes"
                                                                            : "quickSearch") +
                  "HotkeyKeyCode",
              std::int64_t{100});
    GlobalHotKey::install(c.feature, settings, held, [] {});
    EXPECT_NE(held, nullptr);
    EXPECT_FALSE(settings.*c.conflict);
    GlobalHotKey::remove(held);
  }
}

TEST_F(GlobalHotKeyTest, InstallWithoutAModifierOrSwitchedOffRegistersNothing) {
  auto& store = platform::Defaults::standard();
  std::shared_ptr<GlobalHotKey> held = GlobalHotKey::create(1, 256, [] {});
  const std::uint32_t heldID = held->id();
  settings.clipboardHotkeyConflict = true;

  // A combination with no modifier (or only bits that map to none) is never registered.
  for (const std::int64_t flags : {std::int64_t{0}, std::int64_t{ModifierFlag::capsLock}, std::int64_t{-1}}) {
    store.set("settings.clipboardHotkeyModifiers", flags);
    GlobalHotKey::install(Feature::clipboard, settings, held, [] {});
    EXPECT_EQ(held, nullptr);
    EXPECT_FALSE(settings.clipboardHotkeyConflict);
  }
  EXPECT_FALSE(GlobalHotKey::isInRegistryForTesting(heldID));  // the held one went first

  store.set("settings.clipboardHotkeyModifiers", std::int64_t{1179648});
  store.set("settings.clipboardHotkeyKeyCode", std::int64_t{-5});
  GlobalHotKey::install(Feature::clipboard, settings, held, [] {});
  EXPECT_EQ(held, nullptr);

  store.set("settings.clipboardHotkeyKeyCode", std::int64_t{9});
  store.set("settings.clipboardHotkeyEnabled", false);
  GlobalHotKey::install(Feature::clipboard, settings, held, [] {});
  EXPECT_EQ(held, nullptr);
  EXPECT_TRUE(driver.desktop().hotKeys().registrations.empty());
  EXPECT_TRUE(loggedLines().empty());
}

}  // namespace
