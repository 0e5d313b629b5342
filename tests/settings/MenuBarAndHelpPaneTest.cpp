#include "app/AppSettings.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "menu-bar/own-icons/DodiRerSpacing.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/PopUpButton.h"
#include "platform/Slider.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "settings/HelpContent.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SettingsWindowController.h"
#include "settings/SidebarGlyphView.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using settingstest::buttonTitled;
using settingstest::firstOf;

// The control that sits beside the row label `title` somewhere below `view`.
template <typename T>
T* controlInRow(platform::View& view, const std::string& title) {
  if (auto* stack = dynamic_cast<platform::StackView*>(&view)) {
    const auto& arranged = stack->arrangedSubviews();
    if (arranged.size() == 3) {
      auto* label = dynamic_cast<platform::TextField*>(arranged.front());
      if (label && label->stringValue() == title) {
        if (auto* control = dynamic_cast<T*>(arranged.back())) return control;
      }
    }
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = controlInRow<T>(*child, title)) return found;
  }
  return nullptr;
}

platform::TextField* rowLabel(platform::View& view, const std::string& title) {
  if (auto* text = dynamic_cast<platform::TextField*>(&view); text && text->stringValue() == title) return text;
  for (const auto& child : view.subviews()) {
    if (auto* found = rowLabel(*child, title)) return found;
  }
  return nullptr;
}

void collectTexts(const platform::View& view, std::string& texts) {
  if (auto* text = dynamic_cast<const platform::TextField*>(&view)) texts += text->stringValue() + "\n";
  if (auto* button = dynamic_cast<const platform::Button*>(&view)) texts += button->title() + "\n";
  for (const auto& child : view.subviews()) collectTexts(*child, texts);
}

class MenuBarPaneTest : public testsupport::WorldTest {
 protected:
  void useOS(int major) {
    driver.setOSVersion(major);
    DodiRerManagerController::resetForTesting();
  }
  AppSettings& settings() { return AppSettings::shared(); }
  std::shared_ptr<SettingsWindowController> open(PreferencesTab tab, SettingsWindowArguments arguments = {}) {
    return settingstest::showSettings(tab, std::move(arguments));
  }
  static SettingsDetailController& detail(SettingsWindowController& window) { return window.split().detail(); }
  static platform::View& pane(SettingsWindowController& window, PreferencesTab tab) {
    return *detail(window).pane(tab);
  }
  static std::string texts(platform::View& view) {
    std::string all;
    collectTexts(view, all);
    return all;
  }
};

TEST_F(MenuBarPaneTest, EachFormShowsOnlyItsOwnRows) {
  struct Case {
    int os;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {15,
       {"Set Up…", "Choose Icons To Hide:", "Icon Spacing:", "Log Out Now…", "Reveal The Tucked Icons"},
       {"Hide Now", "Tight Icon Spacing:", "Screen Recording:", "Gap Cap:"}},
      {27,
       {"Hide Now", "Tight Icon Spacing:", "Screen Recording:", "Gap Cap:", "Reveal The Hidden Icons",
        "Already turned it on?", "Quit and Reopen"},
       {"Set Up…", "Icon Spacing:", "Log Out Now…"}},
  };
  for (const Case& c : cases) {
    useOS(c.os);
    auto window = open(PreferencesTab::dodiRer);
    const std::string shown = texts(pane(*window, PreferencesTab::dodiRer));
    for (const auto& text : c.present) EXPECT_THAT(shown, HasSubstr("\n" + text + "\n")) << "macOS " << c.os;
    for (const auto& text : c.absent) EXPECT_THAT(shown, Not(HasSubstr("\n" + text + "\n"))) << "macOS " << c.os;
    window->window()->close();
  }
}

TEST_F(MenuBarPaneTest, StoredValuesOutOfRangeShowTheFallbacksAndAreNotWritten) {
  struct Case {
    std::int64_t style;
    std::int64_t autoHide;
    std::string styleShown;
    std::string autoHideShown;
  };
  const std::vector<Case> cases = {
      {7, 4, "Dropdown List", "Never"},
      {2, 9, "Floating Bar", "5 Seconds"},
      {1, 3, "Icon Strip", "3 Seconds"},
  };
  for (const Case& c : cases) {
    settings().store().set("settings.hiddenIconsStyle", c.style);
    settings().store().set("settings.declutterAutoHideSeconds", c.autoHide);
    auto window = open(PreferencesTab::dodiRer);
    platform::View& shown = pane(*window, PreferencesTab::dodiRer);
    EXPECT_EQ(controlInRow<platform::PopUpButton>(shown, "Show Hidden Icons As:")->titleOfSelectedItem(), c.styleShown);
    EXPECT_EQ(controlInRow<platform::PopUpButton>(shown, "Auto-Hide After:")->titleOfSelectedItem(), c.autoHideShown);
    EXPECT_EQ(settings().store().integer("settings.hiddenIconsStyle"), c.style);
    window->window()->close();
  }
}

TEST_F(MenuBarPaneTest, RevealRowsDimByTheSwitchesInTheSeparatorForm) {
  useOS(15);
  settings().store().set("settings.declutterHotkeyEnabled", false);
  auto window = open(PreferencesTab::dodiRer);
  platform::View& shown = pane(*window, PreferencesTab::dodiRer);
  const auto dimmed = [&](const std::string& title) {
    return rowLabel(shown, title)->textColor() == platform::DynamicColor(platform::NamedColor::tertiaryLabel);
  };
  EXPECT_TRUE(dimmed("Shortcut:"));
  EXPECT_TRUE(dimmed("Auto-Hide After:"));
  int hoverCalls = 0;
  settings().onDeclutterHoverChange = [&] { ++hoverCalls; };
  controlInRow<platform::Switch>(shown, "Hover ‹ To Peek:")->performClick();
  EXPECT_EQ(hoverCalls, 1);
  EXPECT_TRUE(dimmed("Shortcut:"));
  EXPECT_FALSE(dimmed("Auto-Hide After:"));
  EXPECT_TRUE(controlInRow<platform::PopUpButton>(shown, "Auto-Hide After:")->isEnabled());
}

TEST_F(MenuBarPaneTest, HubBehaviourRowsFollowTheHostingSwitchesAndCollapseAll) {
  auto window = open(PreferencesTab::dodiRer);
  platform::View& shown = pane(*window, PreferencesTab::dodiRer);
  auto* hover = controlInRow<platform::Switch>(shown, "Open Rows On Hover:");
  auto* collapse = controlInRow<platform::Button>(shown, "Collapse Launchers Into The Hub:");
  EXPECT_FALSE(hover->isEnabled());
  EXPECT_TRUE(collapse->isEnabled());
  int featureCalls = 0;
  settings().onFeaturesChange = [&] { ++featureCalls; };
  collapse->performClick();
  EXPECT_EQ(featureCalls, 1);
  for (const char* title : {"Apps:", "Folders:", "Clipboard:", "Notes:"}) {
    EXPECT_TRUE(controlInRow<platform::Switch>(shown, title)->isOn()) << title;
  }
  EXPECT_FALSE(controlInRow<platform::Switch>(shown, "Mail:")->isOn());
  EXPECT_TRUE(settings().flag("settings.notesInHub"));
  // Mail and the RU Raz do not count for Collapse All.
  EXPECT_FALSE(collapse->isEnabled());
  EXPECT_TRUE(hover->isEnabled());
}

TEST_F(MenuBarPaneTest, WarnSwitchShowsTheStoredFlagInverted) {
  auto window = open(PreferencesTab::dodiRer);
  auto* warn = controlInRow<platform::Switch>(pane(*window, PreferencesTab::dodiRer), "Warn When The Menu Bar Is Full:");
  EXPECT_TRUE(warn->isOn());
  warn->performClick();
  EXPECT_EQ(settings().store().boolean("settings.overflowNudgeDismissed"), true);
}

TEST_F(MenuBarPaneTest, SpacingSliderStartsAtSixteenAndWritesTheRoundedValue) {
  useOS(15);
  auto window = open(PreferencesTab::dodiRer);
  auto* slider = firstOf<platform::Slider>(pane(*window, PreferencesTab::dodiRer));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->doubleValue(), 16);
  slider->setDoubleValue(29.5);
  detail(*window).sliderChanged(*slider);
  EXPECT_EQ(DodiRerSpacing::currentSpacing(), 30);
}

TEST_F(MenuBarPaneTest, LogOutSendsOneEventToTheLoginWindow) {
  useOS(15);
  auto window = open(PreferencesTab::dodiRer);
  sim::Desktop::shared().clearHappenings();
  buttonTitled(pane(*window, PreferencesTab::dodiRer), "Log Out Now…")->performClick();
  EXPECT_THAT(sim::Desktop::shared().happenings(),
              ::testing::Contains("apple event aevt/logo to com.apple.loginwindow"));
}

TEST_F(MenuBarPaneTest, GapCapSliderStopsOnTicksAndClampsItsWrite) {
  useOS(27);
  int tightCalls = 0;
  settings().onTightSpacingChange = [&] { ++tightCalls; };
  auto window = open(PreferencesTab::dodiRer);
  auto* slider = firstOf<platform::Slider>(pane(*window, PreferencesTab::dodiRer));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->numberOfTickMarks(), 15);
  EXPECT_EQ(slider->closestTickMarkValue(7.4), 7);
  EXPECT_FALSE(slider->isEnabled());
  slider->setDoubleValue(8.5);
  detail(*window).sliderChanged(*slider);
  EXPECT_EQ(settings().store().integer("settings.dodiRerTightGapCap"), 9);
  EXPECT_EQ(tightCalls, 1);
  EXPECT_THAT(texts(pane(*window, PreferencesTab::dodiRer)), HasSubstr("9 pt\n"));
}

TEST_F(MenuBarPaneTest, SetUpGuideTextsFollowTrustAndTheRevealShortcut) {
  useOS(15);
  struct Case {
    bool trusted;
    bool shortcutOn;
    std::string lastLine;
    std::size_t buttons;
  };
  const std::vector<Case> cases = {
      {true, true, "3. Click the ‹ - or press ⌃⌥B - to reveal the hidden icons.", 1},
      {true, false, "3. Click the ‹ to reveal the hidden icons.", 1},
      {false, false, "4. Click the ‹ to reveal the hidden icons.", 2},
  };
  for (const Case& c : cases) {
    driver.setAccessibilityTrusted(c.trusted);
    settings().store().set("settings.declutterHotkeyEnabled", c.shortcutOn);
    int requested = 0;
    settings().onDeclutterSetupRequested = [&] { ++requested; };
    auto window = open(PreferencesTab::dodiRer);
    sim::Desktop::shared().shownAlerts().clear();
    detail(*window).presentDeclutterSetup();
    EXPECT_EQ(requested, 1);
    ASSERT_EQ(sim::Desktop::shared().shownAlerts().size(), 1u);
    const platform::Alert& alert = sim::Desktop::shared().shownAlerts().front();
    EXPECT_EQ(alert.messageText, "Set Up Menu Bar Icon Hiding");
    EXPECT_EQ(alert.informativeText.substr(alert.informativeText.rfind('\n') + 1), c.lastLine);
    EXPECT_EQ(alert.buttons.size(), c.buttons);
    window->window()->close();
  }
}

TEST_F(MenuBarPaneTest, HideNowOnTheCoverFormShowsNoGuide) {
  useOS(27);
  int requested = 0;
  settings().onDeclutterSetupRequested = [&] { ++requested; };
  auto window = open(PreferencesTab::dodiRer);
  sim::Desktop::shared().shownAlerts().clear();
  buttonTitled(pane(*window, PreferencesTab::dodiRer), "Hide Now")->performClick();
  EXPECT_EQ(requested, 1);
  EXPECT_TRUE(sim::Desktop::shared().shownAlerts().empty());
}

TEST_F(MenuBarPaneTest, ScreenRecordingGrantTurnsTheRowGreenAndTightensOnce) {
  useOS(27);
  driver.setNotch(1, 200);
  settings().store().set("settings.dodiRerTightSpacingEnabled", true);
  int tightCalls = 0;
  settings().onTightSpacingChange = [&] { ++tightCalls; };
  auto window = open(PreferencesTab::dodiRer);
  driver.runUntilIdle();
  auto* status = detail(*window).captureStatusLabelForTesting();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->stringValue(), "Not Granted - no tightening");
  EXPECT_EQ(tightCalls, 0);
  driver.grant(sim::Permission::screenRecording);
  driver.advance(1.5);
  EXPECT_EQ(status->stringValue(), "Granted");
  EXPECT_EQ(tightCalls, 1);
  driver.advance(3);
  EXPECT_EQ(tightCalls, 1);
}

TEST_F(MenuBarPaneTest, WithoutANotchOrGrantTheRowCannotHideAndShowsSteps) {
  useOS(27);
  settings().store().set("settings.dodiRerTightSpacingEnabled", false);
  auto window = open(PreferencesTab::dodiRer);
  auto* status = detail(*window).captureStatusLabelForTesting();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->stringValue(), "Not Granted - cannot hide");
  auto* steps = rowLabel(pane(*window, PreferencesTab::dodiRer), "Already turned it on?");
  ASSERT_NE(steps, nullptr);
  EXPECT_FALSE(steps->superview()->superview()->isHidden());
}

TEST_F(MenuBarPaneTest, ThePollRunsOnlyWhileALiveRowPaneShows) {
  useOS(27);
  auto window = open(PreferencesTab::dodiRer);
  driver.runUntilIdle();
  SettingsDetailController& controller = detail(*window);
  EXPECT_TRUE(controller.isLiveRowTimerRunning());
  controller.show(PreferencesTab::general);
  EXPECT_FALSE(controller.isLiveRowTimerRunning());
  controller.show(PreferencesTab::dodiRer);
  EXPECT_TRUE(controller.isLiveRowTimerRunning());
}

TEST_F(MenuBarPaneTest, HubPlacementRowShowsOnlyForAReadableStatus) {
  useOS(15);
  {
    auto window = open(PreferencesTab::dodiRer);
    EXPECT_TRUE(detail(*window).hubPlacementRowForTesting()->isHidden());
    window->window()->close();
  }
  HubPlacementStatus status = HubPlacementStatus::blocked({"Mail"});
  SettingsWindowArguments arguments;
  arguments.hubPlacement = [&] { return status; };
  auto window = open(PreferencesTab::dodiRer, arguments);
  platform::View* row = detail(*window).hubPlacementRowForTesting();
  EXPECT_FALSE(row->isHidden());
  EXPECT_THAT(texts(*row), HasSubstr(hubPlacementStatusText(status)));
  status = HubPlacementStatus::unreadable();
  driver.advance(1.5);
  EXPECT_TRUE(row->isHidden());
}

// Help.

TEST(HelpCatalogTest, ElevenTopicsInOrderAndTheCoverFormRewordsTwo) {
  const auto& topics = HelpCatalog::topics();
  ASSERT_EQ(topics.size(), 11u);
  EXPECT_EQ(topics.front().id, "menu-bar-hide");
  EXPECT_EQ(topics.back().id, "permissions");
  EXPECT_EQ(topics[4].title, "RU Raz - Coding Usage");
  const auto cover = HelpCatalog::topics(true);
  ASSERT_EQ(cover.size(), 11u);
  for (std::size_t i = 0; i < topics.size(); ++i) {
    const bool reworded = topics[i].id == "menu-bar-hide" || topics[i].id == "permissions";
    EXPECT_EQ(cover[i].id, topics[i].id);
    EXPECT_EQ(cover[i].title, topics[i].title);
    EXPECT_EQ(cover[i] != topics[i], reworded) << topics[i].id;
  }
  EXPECT_EQ(cover[0].summary, "Hide other apps' icons out of sight and reclaim your menu bar.");
  EXPECT_THAT(*cover[0].body, Not(HasSubstr("⌘⇧B")));
  EXPECT_EQ(HelpCatalog::topics(false), topics);
}

TEST(HelpCatalogTest, HotKeysAreReplacedInOnePassThatNeverRescansInsertedText) {
  const HelpCatalog::HotKeyTexts keys{"⌥Space", "⌃⌥B", "⌘⇧N", "⌃Space"};
  EXPECT_EQ(HelpCatalog::withHotKeys("a ⌘⇧N b ⌘⇧B c ⌘⇧V d ⌥Space e", keys), "a ⌥Space b ⌃⌥B c ⌘⇧N d ⌃Space e");
  EXPECT_EQ(HelpCatalog::withHotKeys("", keys), "");
  EXPECT_EQ(HelpCatalog::withHotKeys("⌘⇧", keys), "⌘⇧");
}

TEST(HelpCatalogTest, TileColoursFallBackToTeal) {
  EXPECT_EQ(SettingsDetailController::helpTileColor("permissions"), SettingsDetailController::helpTileColor("new-id"));
  EXPECT_NE(SettingsDetailController::helpTileColor("hub"), SettingsDetailController::helpTileColor("new-id"));
  EXPECT_EQ(SettingsDetailController::helpTileColor("hub"), SettingsDetailController::helpTileColor("menu-bar-hide"));
}

TEST_F(MenuBarPaneTest, HelpPaneNamesTheUsersHotKeysInBodiesOnly) {
  useOS(15);
  // Notes on ⌥Space: the quick-search key must not replace the inserted description.
  settings().store().set("settings.notesHotkeyKeyCode", std::int64_t{49});
  settings().store().set("settings.notesHotkeyModifiers", std::int64_t{0x80000});
  settings().store().set("settings.quickSearchHotkeyKeyCode", std::int64_t{49});
  settings().store().set("settings.quickSearchHotkeyModifiers", std::int64_t{0x40000});
  auto window = open(PreferencesTab::help);
  const std::string shown = texts(pane(*window, PreferencesTab::help));
  EXPECT_THAT(shown, HasSubstr("or press ⌃⌥B to show them all."));
  EXPECT_THAT(shown, HasSubstr("Press ⌥Space to open Notes from anywhere."));
  EXPECT_THAT(shown, HasSubstr("Press ⌃Space, type a few letters"));
  EXPECT_THAT(shown, HasSubstr("Press ⇧⌘V to open the history"));
  EXPECT_THAT(shown, HasSubstr("A quick tour of what Quorvel can do."));
}

void collectTiles(platform::View& view, std::vector<SidebarGlyphView*>& tiles) {
  if (auto* tile = dynamic_cast<SidebarGlyphView*>(&view)) tiles.push_back(tile);
  for (const auto& child : view.subviews()) collectTiles(*child, tiles);
}

// Each help tile is its topic's system colour in the appearance it is drawn in, 15 % toward
// a grey of white level 0.4 as every tile is.
TEST_F(MenuBarPaneTest, HelpTilesTakeTheSystemColourOfTheirAppearance) {
  using platform::Color;
  struct Expected {
    const char* id;
    Color light;
    Color dark;
  };
  const Color indigo[] = {Color::rgb(88, 86, 214), Color::rgb(94, 92, 230)};
  const Color green[] = {Color::rgb(40, 205, 65), Color::rgb(50, 215, 75)};
  const Expected expected[] = {
      {"menu-bar-hide", indigo[0], indigo[1]},
      {"hub", indigo[0], indigo[1]},
      {"clipboard", green[0], green[1]},
      {"text-expansion", green[0], green[1]},
      {"ai-usage", Color::rgb(175, 82, 222), Color::rgb(191, 90, 242)},
      {"apps", Color::rgb(255, 149, 0), Color::rgb(255, 159, 10)},
      {"folders", Color::rgb(85, 190, 240), Color::rgb(90, 200, 245)},
      {"notes", Color::rgb(162, 132, 94), Color::rgb(172, 142, 104)},
      {"mail", Color::rgb(0, 122, 255), Color::rgb(10, 132, 255)},
      {"quick-search", Color::rgb(255, 45, 85), Color::rgb(255, 55, 95)},
      {"permissions", Color::rgb(89, 173, 196), Color::rgb(106, 196, 220)},
  };
  const auto greyed = [](double component) { return component * 0.85 + 0.06; };
  useOS(15);
  auto window = open(PreferencesTab::help);
  std::vector<SidebarGlyphView*> tiles;
  collectTiles(pane(*window, PreferencesTab::help), tiles);
  ASSERT_EQ(tiles.size(), std::size(expected));
  for (const bool dark : {false, true}) {
    driver.setDarkMode(dark);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE(std::string(expected[i].id) + (dark ? " dark" : " light"));
      const Color system = dark ? expected[i].dark : expected[i].light;
      const Color fill = tiles[i]->fillColor();
      EXPECT_NEAR(fill.red, greyed(system.red), 1e-9);
      EXPECT_NEAR(fill.green, greyed(system.green), 1e-9);
      EXPECT_NEAR(fill.blue, greyed(system.blue), 1e-9);
    }
  }
  driver.setDarkMode(false);
}

TEST_F(MenuBarPaneTest, HelpPaneOnTheCoverFormNamesNoHidingKey) {
  useOS(27);
  auto window = open(PreferencesTab::help);
  const std::string shown = texts(pane(*window, PreferencesTab::help));
  EXPECT_THAT(shown, HasSubstr("Choose Hide Icons in the ‹ dropdown"));
  EXPECT_THAT(shown, Not(HasSubstr("⌃⌥B")));
}

}  // namespace

namespace {

void collectWrappingLabels(platform::View& view, std::vector<platform::TextField*>& labels) {
  if (auto* text = dynamic_cast<platform::TextField*>(&view);
      text && text->lineBreakMode() == platform::LineBreakMode::wordWrapping && !text->stringValue().empty()) {
    labels.push_back(text);
  }
  for (const auto& child : view.subviews()) collectWrappingLabels(*child, labels);
}

// Every card grows to its text: each wrapping label is as tall as its text needs at the width it
// was given, and no label runs past the card's right edge.
TEST_F(MenuBarPaneTest, HelpCardsHoldEveryLineOfTheirTexts) {
  useOS(15);
  auto window = open(PreferencesTab::help);
  platform::View& help = pane(*window, PreferencesTab::help);
  help.layoutSubtreeIfNeeded();
  std::vector<platform::TextField*> labels;
  collectWrappingLabels(help, labels);
  ASSERT_GE(labels.size(), 10u);
  std::size_t multiLine = 0;
  for (const platform::TextField* label : labels) {
    SCOPED_TRACE(label->stringValue());
    const platform::Rect frame = label->frame();
    const double needed = label->cellSize(frame.width()).height;
    EXPECT_GE(frame.height() + 0.5, needed);
    EXPECT_LE(frame.width(), SettingsDetailController::kPaneWidth);
    if (needed > 2 * label->cellSize(1e6).height - 1) ++multiLine;
  }
  // The bodies are paragraphs: several wrap onto more than one line.
  EXPECT_GE(multiLine, 5u);
}

}  // namespace
