#include "settings/SettingsWindowController.h"

#include "app/AppSettings.h"
#include "mail/controller/GmailController.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/ColorWell.h"
#include "platform/DatePicker.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PopUpButton.h"
#include "platform/ScrollView.h"
#include "platform/Slider.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSidebarViewController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SidebarGlyphView.h"
#include "tests/settings/SettingsPaneFixture.h"
#include "tests/support/VisuallyEquals.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;
using settingstest::firstOf;

class SettingsWindowTest : public testsupport::WorldTest {
 protected:
  std::shared_ptr<SettingsWindowController> open(PreferencesTab tab = PreferencesTab::general,
                                                 SettingsWindowArguments arguments = {}) {
    return settingstest::showSettings(tab, std::move(arguments));
  }
  static SettingsDetailController& detail(SettingsWindowController& controller) { return controller.split().detail(); }
  static SettingsSidebarViewController& sidebar(SettingsWindowController& controller) {
    return controller.split().sidebar();
  }
  static platform::Event key(std::uint16_t code) {
    platform::Event event;
    event.type = platform::EventType::keyDown;
    event.keyCode = code;
    return event;
  }
};

// The switch in the row whose title is `title`, searched below `view`.
platform::Switch* switchInRow(platform::View& view, const std::string& title) {
  if (auto* stack = dynamic_cast<platform::StackView*>(&view)) {
    const auto& arranged = stack->arrangedSubviews();
    if (arranged.size() == 3) {
      auto* label = dynamic_cast<platform::TextField*>(arranged.front());
      auto* control = dynamic_cast<platform::Switch*>(arranged.back());
      if (label && control && label->stringValue() == title) return control;
    }
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = switchInRow(*child, title)) return found;
  }
  return nullptr;
}

void collectTexts(const platform::View& view, std::vector<std::string>& texts) {
  if (auto* text = dynamic_cast<const platform::TextField*>(&view)) texts.push_back(text->stringValue());
  for (const auto& child : view.subviews()) collectTexts(*child, texts);
}

TEST_F(SettingsWindowTest, TabsCarryRawValuesLabelsSymbolsAndColours) {
  EXPECT_EQ(kAllPreferencesTabs.size(), 11u);
  for (int raw = 0; raw <= 10; ++raw) EXPECT_EQ(preferencesTabRawValue(*preferencesTabFromRawValue(raw)), raw);
  EXPECT_EQ(preferencesTabFromRawValue(-1), std::nullopt);
  EXPECT_EQ(preferencesTabFromRawValue(11), std::nullopt);
  EXPECT_STREQ(preferencesTabLabel(PreferencesTab::aiBar), "RU Raz");
  EXPECT_STREQ(preferencesTabSymbol(PreferencesTab::aiBar), "gauge.with.dots.needle.50percent");
  EXPECT_EQ(preferencesTabTileColor(PreferencesTab::apps), (platform::Color{0.97, 0.586, 0.116, 1}));
  EXPECT_EQ(preferencesTabNamed("search"), PreferencesTab::search);
}

TEST_F(SettingsWindowTest, SidebarListsFourteenRowsWhoseHeadersAreNeverSelected) {
  auto controller = open();
  SettingsSidebarViewController& bar = sidebar(*controller);
  std::vector<std::string> names;
  for (const auto& row : bar.rows()) {
    names.push_back(row.isGroup() ? "#" + std::get<std::string>(row.value)
                                  : preferencesTabLabel(std::get<PreferencesTab>(row.value)));
  }
  EXPECT_THAT(names, ElementsAre("#General", "General", "Menu Bar", "#Features", "Mail", "RU Raz", "Apps", "Folders",
                                 "Clipboard", "Notes", "Quick Search", "#Quorvel", "Help", "About"));
  platform::TableView& table = bar.table();
  EXPECT_EQ(bar.heightOfRow(table, 0), 22);
  EXPECT_EQ(bar.heightOfRow(table, 1), 28);
  EXPECT_FALSE(bar.shouldSelectRow(table, 11));
  EXPECT_EQ(table.selectedRow(), 1);
  std::vector<std::string> header;
  collectTexts(*table.viewAtRow(3), header);
  EXPECT_THAT(header, ElementsAre("FEATURES"));
  // The header's label sits 6 pt in and 2 pt above the bottom of its 22-pt cell.
  const platform::View& headerLabel = *firstOf<platform::TextField>(*table.viewAtRow(3));
  const platform::Rect inCell = headerLabel.frame();
  EXPECT_EQ(inCell.minX(), 6);
  EXPECT_EQ(inCell.minY(), 2);
  EXPECT_FALSE(headerLabel.superview()->isFlipped());

  // The arrows step over headers and stop at the ends.
  controller->window()->makeKeyAndOrderFront();
  controller->focusInitialField();
  EXPECT_EQ(controller->window()->firstResponder(), &table);
  table.keyDown(key(126));
  EXPECT_EQ(table.selectedRow(), 1);
  table.keyDown(key(125));
  table.keyDown(key(125));
  EXPECT_EQ(table.selectedRow(), 4);
  EXPECT_EQ(controller->selectedTab(), PreferencesTab::gmail);
  for (int i = 0; i < 20; ++i) table.keyDown(key(125));
  EXPECT_EQ(table.selectedRow(), 13);
  table.keyDown(key(126));
  table.keyDown(key(126));
  EXPECT_EQ(table.selectedRow(), 10);
}

TEST_F(SettingsWindowTest, WindowOpensOnTheAskedTabAndReselectingShowsThePaneAgain) {
  auto controller = open(PreferencesTab::general);
  platform::Window& window = *controller->window();
  EXPECT_EQ(window.title(), "Quorvel Settings");
  EXPECT_EQ(window.contentMinSize(), (platform::Size{814, 440}));
  EXPECT_EQ(window.contentRectForFrameRect(window.frame()).width(), 840);
  EXPECT_EQ(sidebar(*controller).view().frame().width(), 214);

  std::vector<PreferencesTab> selected;
  auto& bar = sidebar(*controller);
  auto forward = bar.onSelect;
  bar.onSelect = [&](PreferencesTab tab) {
    selected.push_back(tab);
    forward(tab);
  };
  controller->select(PreferencesTab::aiBar);
  EXPECT_EQ(controller->selectedTab(), PreferencesTab::aiBar);
  EXPECT_EQ(bar.table().selectedRow(), 5);
  controller->select(PreferencesTab::aiBar);
  EXPECT_THAT(selected, ElementsAre(PreferencesTab::aiBar, PreferencesTab::aiBar));
  EXPECT_EQ(bar.table().selectedRow(), 5);

  // Resizing keeps the sidebar's width.
  window.setContentSize({1000, 600});
  EXPECT_EQ(bar.view().frame().width(), 214);
  EXPECT_EQ(detail(*controller).view().frame().width(), 786);
}

bool wholeInView(const platform::ScrollView& scroll, const platform::Rect& row) {
  const platform::Rect visible = scroll.documentVisibleRect();
  return row.minY() >= visible.minY() && row.maxY() <= visible.maxY();
}

TEST_F(SettingsWindowTest, SelectingAPaneScrollsItsRowIntoView) {
  auto controller = open(PreferencesTab::general);
  SettingsSidebarViewController& bar = sidebar(*controller);
  auto& scroll = dynamic_cast<platform::ScrollView&>(bar.view());
  // A sidebar too short for every row: About, the last row, starts out of view.
  scroll.setFrameSize({214, 120});
  platform::TableView& table = bar.table();
  ASSERT_FALSE(wholeInView(scroll, table.rectOfRow(13)));
  controller->select(PreferencesTab::about);
  EXPECT_EQ(table.selectedRow(), 13);
  EXPECT_TRUE(wholeInView(scroll, table.rectOfRow(13)));
  // Asking again for the selected row brings it back into view too.
  scroll.scrollTo(0);
  controller->select(PreferencesTab::about);
  EXPECT_TRUE(wholeInView(scroll, table.rectOfRow(13)));
}

TEST_F(SettingsWindowTest, AReopenedWindowKeepsItsFrameAndAnUnreachableOneComesBack) {
  platform::Rect moved;
  {
    auto controller = open();
    controller->window()->setFrame(platform::Rect::make(120, 100, 900, 620));
    moved = controller->window()->frame();
    controller->window()->close();
  }
  auto again = open();
  EXPECT_EQ(again->window()->frame(), moved);
  // A move is kept once the window gives up the keyboard, even without closing it.
  again->window()->makeKeyAndOrderFront();
  again->window()->setFrame(platform::Rect::make(140, 90, 900, 620));
  again->window()->resignKey();
  EXPECT_NE(platform::Defaults::standard().string(SettingsWindowController::frameDefaultsKey())->find("140 90"),
            std::string::npos);
  again->window()->setFrame(platform::Rect::make(40000, 40000, 900, 620));
  again->window()->close();
  auto rescued = open();
  const platform::Rect frame = rescued->window()->frame();
  const platform::Rect content = rescued->window()->contentRectForFrameRect(frame);
  EXPECT_EQ(content.size, (platform::Size{814, 440}));
  EXPECT_TRUE(platform::Screens::main()->visibleFrame.intersects(frame));
}

TEST_F(SettingsWindowTest, PanesAreBuiltOnceAndPlacedAtTheTopCentredOrFilling) {
  auto controller = open(PreferencesTab::general);
  SettingsDetailController& panes = detail(*controller);
  platform::ScrollView& scroll = panes.scrollView();
  platform::View* general = panes.pane(PreferencesTab::general);
  ASSERT_NE(general, nullptr);
  for (const PreferencesTab tab : kAllPreferencesTabs) EXPECT_NE(panes.pane(tab), nullptr);
  EXPECT_EQ(general->frame(), platform::Rect::make(33, 0, 560, general->frame().height()));

  scroll.setFrameSize({scroll.frame().width(), 200});  // short enough to scroll
  scroll.scrollTo(80);
  ASSERT_GT(scroll.scrollOffset(), 0);
  platform::View* container = scroll.documentView();
  controller->select(PreferencesTab::general);
  EXPECT_EQ(scroll.documentView(), container);  // not placed again
  EXPECT_EQ(scroll.scrollOffset(), 0);

  controller->select(PreferencesTab::apps);
  platform::View* apps = panes.pane(PreferencesTab::apps);
  EXPECT_EQ(apps->frame().minX(), 0);
  EXPECT_EQ(apps->frame().width(), scroll.frame().width());
  EXPECT_GE(apps->frame().height(), 200);
  controller->select(PreferencesTab::general);
  EXPECT_EQ(panes.pane(PreferencesTab::general), general);  // the same view comes back
  EXPECT_TRUE(general->isDescendantOf(scroll));
  EXPECT_FALSE(apps->isDescendantOf(scroll));
}

TEST_F(SettingsWindowTest, ControlsReachTheirCallbacksThroughTheTables) {
  auto controller = open();
  SettingsDetailController& panes = detail(*controller);
  std::vector<bool> flips;
  auto toggle = panes.makeSwitch(false, [&](bool on) { flips.push_back(on); });
  EXPECT_EQ(toggle->controlSize(), platform::ControlSize::mini);
  toggle->performClick();
  toggle->performClick();
  EXPECT_THAT(flips, ElementsAre(true, false));

  std::vector<int> picks;
  for (const int asked : {-3, 1, 9}) {
    auto menu = panes.popup({"a", "b", "c"}, asked, [&](int index) { picks.push_back(index); });
    EXPECT_EQ(menu->indexOfSelectedItem(), std::clamp(asked, 0, 2));
    menu->pick(2);
  }
  EXPECT_THAT(picks, ElementsAre(2, 2, 2));

  std::vector<int> minutes;
  platform::DatePicker picker;
  panes.bindTimePicker(picker, [&](int value) { minutes.push_back(value); });
  const platform::Calendar calendar = platform::Calendar::current();
  const platform::Date midnight = *calendar.startOfDay(platform::dateFromUnixTime(1'780'000'000));
  for (const double seconds : {7 * 3600.0 + 30 * 60, 0.0, 23 * 3600.0 + 59 * 60 + 59}) {
    picker.setDateValue(midnight + seconds);
    panes.timeChanged(picker);
  }
  EXPECT_THAT(minutes, ElementsAre(450, 0, 1439));

  // A control the tables never saw does nothing.
  platform::Button stranger;
  panes.buttonTapped(stranger);
  int taps = 0;
  auto push = panes.button("Go", true, [&] { ++taps; });
  push->performClick();
  EXPECT_EQ(taps, 1);
}

TEST_F(SettingsWindowTest, OtherApplicationNotesFollowRunningApplications) {
  auto controller = open();
  SettingsDetailController& panes = detail(*controller);
  platform::StackView stack(platform::Orientation::vertical);
  std::optional<std::pair<int, int>> keys = std::pair{49, 0x80000};
  int runs = 0;
  auto refresh = panes.addOtherAppNote(stack, [&]() {
    ++runs;
    return keys;
  });
  auto* label = dynamic_cast<platform::TextField*>(stack.arrangedSubviews().back());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isHidden());

  // Started as an agent, which the launch notices leave out: the running applications' list hears it.
  const pid_t alfred = driver.launchApp("com.runningwithcrayons.Alfred", "Alfred", {sim::BundleRole::agent});
  driver.runUntilIdle();
  EXPECT_FALSE(label->isHidden());
  EXPECT_THAT(label->stringValue(), ::testing::StartsWith("Alfred is also running, and ⌥Space is its"));

  keys = std::pair{45, 0x120000};
  refresh();
  EXPECT_THAT(label->stringValue(), ::testing::StartsWith("⇧⌘N is also Finder's New Folder"));
  keys.reset();
  refresh();
  EXPECT_TRUE(label->isHidden());

  keys = std::pair{49, 0x80000};
  driver.quitApp(alfred);
  driver.runUntilIdle();
  EXPECT_TRUE(label->isHidden());
  const int before = runs;
  controller->select(PreferencesTab::notes);
  EXPECT_EQ(runs, before + 1);
}

// Every pane is built when the window opens: whichever is shown first shows the settings as
// they were at the opening, and showing it places the pane built then.
TEST_F(SettingsWindowTest, EveryPaneIsBuiltWhenTheWindowOpensAndShowsTheSettingsOfThatMoment) {
  auto& store = platform::Defaults::standard();
  store.set("settings.notesAutoSaveOnLeave", platform::Value(true));
  auto controller = open(PreferencesTab::general);
  for (const PreferencesTab tab : kAllPreferencesTabs) {
    EXPECT_NE(detail(*controller).pane(tab), nullptr) << preferencesTabName(tab) << " is built before it is shown";
  }
  platform::View* notes = detail(*controller).pane(PreferencesTab::notes);
  store.set("settings.notesAutoSaveOnLeave", platform::Value(false));
  controller->select(PreferencesTab::notes);
  EXPECT_EQ(detail(*controller).pane(PreferencesTab::notes), notes);
  ASSERT_NE(switchInRow(*notes, "Auto-Save Edits:"), nullptr);
  EXPECT_TRUE(switchInRow(*notes, "Auto-Save Edits:")->isOn()) << "as the setting was when the window opened";
}

TEST_F(SettingsWindowTest, NotesPicksAreAskedOnceAndLiveRowTimerStaysOffElsewhere) {
  int asks = 0;
  SettingsWindowArguments arguments;
  arguments.notesProvider = [&](std::function<void(std::vector<NotePick>)> done) {
    ++asks;
    done({});
  };
  auto controller = open(PreferencesTab::general, std::move(arguments));
  controller->select(PreferencesTab::notes);
  controller->select(PreferencesTab::general);
  controller->select(PreferencesTab::notes);
  EXPECT_EQ(asks, 1);
  EXPECT_TRUE(detail(*controller).notesPicksRequested());
  controller->select(PreferencesTab::gmail);
  EXPECT_FALSE(detail(*controller).isLiveRowTimerRunning());

  int badgeUpdates = 0;
  // The pane's own updates were set when it was built, with the window.
  ASSERT_NE(detail(*controller).pane(PreferencesTab::aiBar), nullptr);
  detail(*controller).aiBarLiveUpdates.push_back([&] { ++badgeUpdates; });
  platform::NotificationCenter::shared().post(SettingsDetailController::kUsageBadgeChangedNotification);
  controller->select(PreferencesTab::aiBar);
  EXPECT_EQ(badgeUpdates, 2);
}

TEST_F(SettingsWindowTest, GeneralPaneShowsFreshDefaultsAndWritesItsKeys) {
  auto& store = platform::Defaults::standard();
  store.set("settings.notesEnabled", std::string("yes"));  // wrong type reads as the default
  int featureChanges = 0;
  AppSettings::shared().onFeaturesChange = [&] { ++featureChanges; };
  auto controller = open();
  platform::View& general = *detail(*controller).pane(PreferencesTab::general);
  for (const char* title : {"Mail:", "Apps:", "Folders:", "Clipboard:", "Notes:", "RU Raz:"}) {
    ASSERT_NE(switchInRow(general, title), nullptr) << title;
    EXPECT_TRUE(switchInRow(general, title)->isOn()) << title;
  }
  EXPECT_FALSE(switchInRow(general, "Use Accent Color For Sidebar Icons:")->isOn());
  EXPECT_FALSE(switchInRow(general, "Launch At Login:")->isOn());
  std::vector<std::string> texts;
  collectTexts(general, texts);
  EXPECT_THAT(texts, ::testing::IsSupersetOf({"Menu Bar Features", "Appearance", "Welcome", "First-Run Tour:",
                                              "Reopens the short welcome walk-through you saw the first time Quorvel "
                                              "launched."}));

  switchInRow(general, "Apps:")->performClick();
  EXPECT_EQ(store.boolean("settings.appsEnabled"), false);
  EXPECT_EQ(featureChanges, 1);

  int repaints = 0;
  const auto token = platform::NotificationCenter::shared().addObserver(
      SettingsDetailController::kSidebarIconStyleChangedNotification, [&](const platform::Notification&) { ++repaints; });
  switchInRow(general, "Use Accent Color For Sidebar Icons:")->performClick();
  EXPECT_EQ(store.boolean("settings.sidebarIconsUseAccent"), true);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(featureChanges, 1);
  platform::NotificationCenter::shared().removeObserver(token);
  SidebarGlyphView tile("gearshape", preferencesTabTileColor(PreferencesTab::general));
  const platform::Color accent = platform::Appearance::accentColor();
  EXPECT_NEAR(tile.fillColor().blue, accent.blue * 0.85 + 0.06, 1e-9);

  int welcomes = 0;
  controller.reset();
  SettingsWindowArguments arguments;
  arguments.onShowWelcome = [&] { ++welcomes; };
  controller = open(PreferencesTab::general, std::move(arguments));
  firstOf<platform::Button>(*detail(*controller).pane(PreferencesTab::general))->performClick();
  EXPECT_EQ(welcomes, 1);
  AppSettings::shared().onFeaturesChange = nullptr;
}

TEST_F(SettingsWindowTest, RuRazSwitchFollowsAnyTrackerKey) {
  auto& store = platform::Defaults::standard();
  store.set("settings.usageTrackerEnabled", false);
  store.set("settings.codexTrackerEnabled", false);
  store.set("settings.copilotApiBillingEnabled", true);
  auto controller = open();
  platform::Switch* raz = switchInRow(*detail(*controller).pane(PreferencesTab::general), "RU Raz:");
  ASSERT_NE(raz, nullptr);
  EXPECT_TRUE(raz->isOn());
  raz->performClick();
  EXPECT_EQ(store.boolean("settings.usageTrackerEnabled"), false);
  EXPECT_EQ(store.boolean("settings.codexTrackerEnabled"), false);
  EXPECT_EQ(store.boolean("settings.copilotApiBillingEnabled"), false);
}

TEST_F(SettingsWindowTest, LaunchAtLoginShowsTheRealStatusAndCatchesUpWhenAWindowBecomesKey) {
  driver.setLoginItemRegisterNeedsApproval(true);
  auto controller = open();
  platform::Switch* login = detail(*controller).generalLoginSwitch();
  ASSERT_NE(login, nullptr);
  login->performClick();
  EXPECT_FALSE(login->isOn());  // waits for approval
  driver.setLoginItemStatus(platform::LoginItem::Status::enabled);
  controller->window()->makeKeyAndOrderFront();
  driver.runUntilIdle();
  EXPECT_TRUE(login->isOn());
  // Off while enabled unregisters; off while not enabled changes nothing.
  login->performClick();
  EXPECT_FALSE(login->isOn());
  EXPECT_EQ(platform::LoginItem::status(), platform::LoginItem::Status::notRegistered);
}

TEST_F(SettingsWindowTest, TilesRepaintOnStyleAndSystemColourChanges) {
  SidebarGlyphView tile("gearshape", preferencesTabTileColor(PreferencesTab::general));
  tile.setFrameSize({20, 20});
  ASSERT_TRUE(tile.symbolImage().has_value());
  const platform::Color base = preferencesTabTileColor(PreferencesTab::general);
  EXPECT_NEAR(tile.fillColor().red, base.red * 0.85 + 0.06, 1e-9);
  for (const char* notice : {SettingsDetailController::kSidebarIconStyleChangedNotification,
                             SidebarGlyphView::kSystemColorsDidChangeNotification}) {
    (void)tile.renderToImage(1);
    EXPECT_FALSE(tile.needsDisplay());
    platform::NotificationCenter::shared().post(notice);
    EXPECT_TRUE(tile.needsDisplay()) << notice;
  }
  (void)tile.renderToImage(1);
  driver.setDarkMode(true);  // the platform announces the colour change
  EXPECT_TRUE(tile.needsDisplay());
  platform::SymbolCatalogue::hideForTesting("gearshape");
  SidebarGlyphView bare("gearshape", base);
  EXPECT_FALSE(bare.symbolImage().has_value());
  platform::SymbolCatalogue::resetForTesting();
}

// A row that only makes sense while another switch is on: every control in it follows, the
// title greys, and the labels inside a control group keep their own colours.
TEST_F(SettingsWindowTest, ADependentRowReachesEveryControlInIt) {
  auto controller = open();
  SettingsDetailController& panes = detail(*controller);
  auto group = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  auto& tight = group->addArrangedSubview(platform::TextField::label("Tight"));
  tight.setTextColor(platform::NamedColor::tertiaryLabel);
  auto& slider = group->addArrangedSubview(std::make_unique<platform::Slider>());
  auto& well = group->addArrangedSubview(std::make_unique<platform::ColorWell>());
  auto& picker = group->addArrangedSubview(std::make_unique<platform::DatePicker>());
  auto& field = group->addArrangedSubview(std::make_unique<platform::TextField>());
  field.setEditable(true);
  auto& toggle = group->addArrangedSubview(panes.makeSwitch(true, nullptr));
  auto [row, setEnabled] = panes.dependentRow("Gap Cap:", std::move(group));
  auto* title = firstOf<platform::TextField>(*row);
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->stringValue(), "Gap Cap:");
  for (const bool on : {false, true, false}) {
    setEnabled(on);
    EXPECT_EQ(slider.isEnabled(), on);
    EXPECT_EQ(well.isEnabled(), on);
    EXPECT_EQ(picker.isEnabled(), on);
    EXPECT_EQ(field.isEnabled(), on);
    EXPECT_EQ(toggle.isEnabled(), on);
    EXPECT_TRUE(tight.isEnabled());
    EXPECT_EQ(tight.textColor(), platform::DynamicColor(platform::NamedColor::tertiaryLabel));
    EXPECT_EQ(title->textColor(),
              platform::DynamicColor(on ? platform::NamedColor::label : platform::NamedColor::tertiaryLabel));
  }
}

TEST_F(SettingsWindowTest, IconRowOffersTheFeatureOptionsAndStoresThePick) {
  auto controller = open();
  SettingsDetailController& panes = detail(*controller);
  auto mail = panes.iconRow("gmail");
  ASSERT_EQ(mail->symbols().size(), 10u);
  EXPECT_EQ(mail->symbols().front(), "mail.default");
  // "mail.default" shows the mail feature's own drawn mark (no count, light, not coloured),
  // not the envelope symbol the next button offers.
  ASSERT_TRUE(mail->buttons().front()->image().has_value());
  ASSERT_TRUE(mail->buttons()[1]->image().has_value());
  const platform::Icon mark = mail::GmailController::gmailMark(std::nullopt, false, false);
  EXPECT_TRUE(testsupport::visuallyEquals(*mail->buttons().front()->image()->image, *mark.image));
  EXPECT_FALSE(testsupport::visuallyEquals(*mail->buttons().front()->image()->image, *mail->buttons()[1]->image()->image));
  EXPECT_EQ(mail->buttons().front()->state(), platform::ControlState::on);
  std::string changed;
  AppSettings::shared().onFeatureIconChange = [&](const std::string& feature) { changed = feature; };
  mail->buttons()[2]->performClick();
  EXPECT_EQ(AppSettings::shared().featureIcon("gmail"), mail->symbols()[2]);
  EXPECT_EQ(changed, "gmail");
  AppSettings::shared().onFeatureIconChange = nullptr;
  EXPECT_TRUE(panes.iconRow("nothing")->buttons().empty());
}

}  // namespace
