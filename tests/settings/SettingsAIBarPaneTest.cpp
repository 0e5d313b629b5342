#include "settings/SettingsWindowController.h"

#include "app/AppSettings.h"
#include "app/NotificationPermissionAsk.h"
#include "mail/auth/TokenStore.h"
#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/ColorPanel.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/NotificationCenter.h"
#include "platform/PopUpButton.h"
#include "platform/ScrollView.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/sim/Desktop.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SystemLog.h"
#include "platform/TextField.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Window.h"
#include "settings/BadgeChipView.h"
#include "settings/ClosureColorWell.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "tests/settings/SettingsPaneFixture.h"
#include "usage/ManualSubscription.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/UsageProviderKind.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using settingstest::buttonTitled;
using settingstest::collect;
using settingstest::texts;

using usage::UsageProviderKind;

constexpr const char* kToken = "github_pat_11ABCDEFG0123456789_secretTail9876";

// The first text of a row: its label, or the first label of its title stack.
std::string rowTitle(platform::View& view) {
  if (auto* text = dynamic_cast<platform::TextField*>(&view)) return text->stringValue();
  if (auto* stack = dynamic_cast<platform::StackView*>(&view); stack && !stack->arrangedSubviews().empty()) {
    return rowTitle(*stack->arrangedSubviews().front());
  }
  return {};
}

// The control at the end of the first row titled `title` below `view` (hidden views too).
template <typename T>
T* controlInRow(platform::View& view, const std::string& title) {
  if (auto* stack = dynamic_cast<platform::StackView*>(&view)) {
    const auto& arranged = stack->arrangedSubviews();
    if (arranged.size() >= 2 && rowTitle(*arranged.front()) == title) {
      if (auto* control = dynamic_cast<T*>(arranged.back())) return control;
    }
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = controlInRow<T>(*child, title)) return found;
  }
  return nullptr;
}

std::vector<std::string> rowTitles(const std::vector<std::unique_ptr<platform::View>>& rows) {
  std::vector<std::string> titles;
  for (const auto& row : rows) titles.push_back(rowTitle(*row));
  return titles;
}

class SettingsAIBarPaneTest : public settingstest::SettingsPaneFixture {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    settings().onUsageChange = [this] { ++usageChanges; };
  }
  void TearDown() override {
    settings().onUsageChange = nullptr;
    SettingsPaneFixture::TearDown();
  }

  SettingsDetailController& open(SettingsWindowArguments arguments = {}) {
    return openPane(PreferencesTab::aiBar, std::move(arguments));
  }
  SettingsDetailController& detail() { return window->split().detail(); }
  platform::View& pane() { return *detail().pane(PreferencesTab::aiBar); }

  void storeSubscriptions(const std::vector<usage::ManualSubscription>& list) {
    const auto encoded = usage::encodeManualSubscriptions(list);
    store().set("settings.aiManualSubscriptions", platform::Value(platform::Bytes(encoded->begin(), encoded->end())));
  }
  std::vector<usage::ManualSubscription> subscriptions() {
    const auto data = store().data("settings.aiManualSubscriptions");
    return data ? usage::decodeManualSubscriptions(std::string(data->begin(), data->end()))
                : std::vector<usage::ManualSubscription>{};
  }
  // The modal editor's confirm button is pressed on the next turn of its loop.
  static void confirmEditorSoon(const std::string& name = {}) {
    platform::MainQueue::asyncAfter(0.2, [name] {
      platform::Window* modal = platform::SharedApplication::modalWindow();
      ASSERT_NE(modal, nullptr);
      if (!name.empty()) {
        std::vector<platform::TextField*> fields;
        collect(*modal->contentView(), fields);
        for (auto* field : fields) {
          if (field->isEditable()) {
            field->setStringValue(name);
            break;
          }
        }
      }
      platform::Button* confirm = buttonTitled(*modal->contentView(), "Add");
      if (!confirm) confirm = buttonTitled(*modal->contentView(), "Save");
      ASSERT_NE(confirm, nullptr);
      confirm->performClick();
    });
  }
  std::vector<std::string> alertTitles() {
    std::vector<std::string> titles;
    for (const auto& alert : sim::Desktop::shared().shownAlerts()) titles.push_back(alert.messageText);
    return titles;
  }

  int usageChanges = 0;
};

TEST_F(SettingsAIBarPaneTest, RefreshPopupShowsOddValuesAsTwoMinutesAndStoresTheChoice) {
  store().set("settings.usageRefreshSeconds", platform::Value(std::int64_t{600}));
  open();
  auto* refresh = controlInRow<platform::PopUpButton>(pane(), "Refresh Every:");
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->titleOfSelectedItem(), "2 Minutes");
  EXPECT_EQ(store().integer("settings.usageRefreshSeconds"), 600);  // shown, not written
  refresh->selectItem(2);
  detail().popupChanged(*refresh);
  EXPECT_EQ(store().integer("settings.usageRefreshSeconds"), 300);
  EXPECT_EQ(usageChanges, 1);

  // The notice switch is stored inverted and calls nothing.
  auto* notice = controlInRow<platform::Switch>(pane(), "Show Usage-Calculation Notice:");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isOn());
  notice->performClick();
  EXPECT_EQ(store().boolean("settings.usageNoticeDismissed"), true);
  EXPECT_EQ(usageChanges, 1);
}

// Each tile's header holds its chip first and the title 10 pt after it, so a wider chip ("Cx")
// pushes its title further right than "C" does.
TEST_F(SettingsAIBarPaneTest, TileHeadersHoldTheChipFirstAndTheTitleTenPointsAfterIt) {
  open();
  pane().layoutSubtreeIfNeeded();
  std::vector<BadgeChipView*> chips;
  collect(pane(), chips);
  std::vector<platform::TextField*> labels;
  collect(pane(), labels);
  const std::vector<std::pair<std::string, std::string>> tiles{{"C", "Claude"}, {"Cx", "Codex"}, {"Co", "GitHub Copilot"}};
  ASSERT_EQ(chips.size(), tiles.size());
  const auto inWindow = [](const platform::View& view) { return view.convertToWindow(view.bounds()); };
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(chips[i]->token(), tiles[i].first);
    const auto title = std::ranges::find_if(labels, [&](auto* label) { return label->stringValue() == tiles[i].second; });
    ASSERT_NE(title, labels.end()) << tiles[i].second;
    EXPECT_DOUBLE_EQ(inWindow(**title).minX(), inWindow(*chips[i]).maxX() + 10) << tiles[i].second;
    EXPECT_DOUBLE_EQ(inWindow(*chips[i]).minX(), inWindow(*chips[0]).minX()) << tiles[i].second;
  }
  EXPECT_LT(inWindow(*chips[0]).width(), inWindow(*chips[1]).width());
}

// The well greys out with the other badge rows while the provider does not lead the badge, and
// a stored colour that does not parse shows the system red, light or dark.
TEST_F(SettingsAIBarPaneTest, CustomColourWellFollowsTheBadgeRowsAndFallsBackToTheSystemRed) {
  settings().setShowInBar(UsageProviderKind::claude, false);
  store().set("settings.claude.badgeCustomColorHex", std::string("not a colour"));
  open();
  auto* well = controlInRow<ClosureColorWell>(pane(), "Custom Color:");  // Claude's tile comes first
  ASSERT_NE(well, nullptr);
  EXPECT_EQ(well->color(), platform::Color::rgb(255, 59, 48));
  driver.setDarkMode(true);
  EXPECT_EQ(well->color(), platform::Color::rgb(255, 69, 58));
  driver.setDarkMode(false);

  // Open the folded tile with a click on its title, then click the well.
  std::vector<platform::TextField*> labels;
  collect(pane(), labels);
  const auto title = std::ranges::find_if(labels, [](auto* label) { return label->stringValue() == "Claude"; });
  ASSERT_NE(title, labels.end());
  // The window is not key yet: the first click only brings it forward.
  driver.postClick(settingstest::globalCentre(**title));
  driver.postClick(settingstest::globalCentre(**title));
  pane().layoutSubtreeIfNeeded();
  ASSERT_TRUE(settingstest::scrollIntoSight(driver, detail().scrollView(), *well));
  EXPECT_FALSE(well->isEnabled());
  driver.postClick(settingstest::globalCentre(*well));
  EXPECT_FALSE(well->isActive());

  auto* bar = controlInRow<platform::Switch>(pane(), "Show In Menu Bar:");
  ASSERT_NE(bar, nullptr);
  bar->performClick();
  EXPECT_TRUE(well->isEnabled());
  ASSERT_TRUE(settingstest::scrollIntoSight(driver, detail().scrollView(), *well));
  driver.postClick(settingstest::globalCentre(*well));
  EXPECT_TRUE(well->isActive());
  platform::ColorPanel::shared().pick(platform::Color::rgb(0, 128, 255));
  EXPECT_EQ(settings().badgeCustomColorHex(UsageProviderKind::claude), "#0080FF");
  platform::ColorPanel::shared().close();
}

TEST_F(SettingsAIBarPaneTest, AlertSwitchAsksForNotificationsOnlyWhileUndecided) {
  NotificationPermissionAsk::resetForTesting();
  platform::Bundle::setMainForTesting(platform::Bundle(home() + "/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
  driver.setNotificationAuthorizationStatus(platform::NotificationAuthorizationStatus::notDetermined);
  open();
  auto* alerts = controlInRow<platform::Switch>(pane(), "Alert Me Before I Hit A Limit:");
  ASSERT_NE(alerts, nullptr);
  EXPECT_FALSE(alerts->isOn());
  alerts->performClick();
  driver.runUntilIdle();
  EXPECT_EQ(store().boolean("settings.usageAlertsEnabled"), true);
  EXPECT_THAT(sim::Desktop::shared().happenings(), ::testing::Contains("notification permission request"));
  EXPECT_EQ(usageChanges, 0);
  platform::Bundle::setMainForTesting(std::nullopt);
}

TEST_F(SettingsAIBarPaneTest, PreviewAndTileSummariesFollowTheBadgeNotTheSwitches) {
  usage::DodiRerPreview preview{"42% 10%", {"claude", "codex"}, {{"claude", "42%"}}};
  settings().setShowInDropdown(UsageProviderKind::claude, true);
  settings().setShowInDropdown(UsageProviderKind::codex, false);
  settings().setShowInBar(UsageProviderKind::codex, true);
  SettingsWindowArguments arguments;
  arguments.dodiRerPreview = [&preview] { return preview; };
  auto& controller = open(std::move(arguments));
  EXPECT_THAT(texts(pane()), ::testing::IsSupersetOf({"Your Menu Bar Right Now", "42% 10%", "2 Of 2 Providers Leading"}));
  EXPECT_EQ(controller.providerSummary(UsageProviderKind::claude, preview), "Badge 42% \u00B7 In Dropdown");
  EXPECT_EQ(controller.providerSummary(UsageProviderKind::codex, preview), "Badge Cx \u00B7 Bar-Only");

  struct Case {
    const char* name;
    std::optional<usage::DodiRerPreview> preview;
    bool showInBar, showInDropdown;
    const char* summary;
  };
  const usage::DodiRerPreview leadsNothing{"AI", {}, {}};
  for (const Case& c : std::vector<Case>{
           {"not led, in drop-down", leadsNothing, true, true, "In Dropdown"},
           {"not led, hidden", leadsNothing, true, false, "Enabled \u00B7 Hidden"},
           {"no preview, in bar", std::nullopt, true, false, "Badge C \u00B7 Bar-Only"},
           {"no preview, not in bar", std::nullopt, false, true, "In Dropdown"},
       }) {
    settings().setShowInBar(UsageProviderKind::claude, c.showInBar);
    settings().setShowInDropdown(UsageProviderKind::claude, c.showInDropdown);
    EXPECT_EQ(controller.providerSummary(UsageProviderKind::claude, c.preview), c.summary) << c.name;
  }
  store().set("settings.claude.enabled", false);
  EXPECT_EQ(controller.providerSummary(UsageProviderKind::claude, preview), "Off");
  EXPECT_EQ(SettingsDetailController::previewSubline(std::nullopt), "Nothing In Your Menu Bar Yet");
}

TEST_F(SettingsAIBarPaneTest, LiveUpdatesRunOnEveryBadgeChangeEvenWhileAnotherPaneShows) {
  usage::DodiRerPreview preview{"AI", {}, {}};
  SettingsWindowArguments arguments;
  arguments.dodiRerPreview = [&preview] { return preview; };
  open(std::move(arguments));
  platform::View* built = &pane();
  EXPECT_THAT(texts(pane()), ::testing::Contains("Nothing In Your Menu Bar Yet"));
  detail().show(PreferencesTab::general);
  preview = {"17%", {"claude"}, {{"claude", "17%"}}};
  settings().setShowInBar(UsageProviderKind::claude, true);
  platform::NotificationCenter::shared().post(SettingsDetailController::kUsageBadgeChangedNotification);
  EXPECT_EQ(&pane(), built);
  EXPECT_THAT(texts(pane()), ::testing::IsSupersetOf({"17%", "1 Of 2 Providers Leading"}));
  EXPECT_THAT(texts(pane()), ::testing::Contains(::testing::StartsWith("Badge 17%")));
}

TEST_F(SettingsAIBarPaneTest, ThirdLeaderIsRefusedWithAnAlertAndTheSwitchGoesBack) {
  settings().setShowInBar(UsageProviderKind::codex, true);
  settings().setShowInBar(UsageProviderKind::copilot, true);
  settings().setShowInBar(UsageProviderKind::claude, false);
  open();
  // Claude's tile comes first, so its switch is the first of its title.
  auto* claudeBar = controlInRow<platform::Switch>(pane(), "Show In Menu Bar:");
  ASSERT_NE(claudeBar, nullptr);
  claudeBar->performClick();
  EXPECT_FALSE(claudeBar->isOn());
  EXPECT_FALSE(settings().providerDisplayConfig(UsageProviderKind::claude).showInBar);
  EXPECT_THAT(alertTitles(), ::testing::ElementsAre("Menu Bar Is Full"));
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().informativeText,
            "Only two providers can lead the menu bar badge at once.  Turn one off first.");

  // With one other leader it is stored, and the badge rows come alive.
  settings().setShowInBar(UsageProviderKind::copilot, false);
  auto* format = controlInRow<platform::PopUpButton>(pane(), "Badge Format:");
  ASSERT_NE(format, nullptr);
  EXPECT_FALSE(format->isEnabled());
  claudeBar->performClick();
  EXPECT_TRUE(settings().providerDisplayConfig(UsageProviderKind::claude).showInBar);
  EXPECT_TRUE(format->isEnabled());
  EXPECT_TRUE(controlInRow<platform::PopUpButton>(pane(), "Icon Shape:")->isEnabled());
  EXPECT_TRUE(controlInRow<ClosureColorWell>(pane(), "Custom Color:")->isEnabled());
  claudeBar->performClick();
  EXPECT_FALSE(format->isEnabled());
  EXPECT_FALSE(controlInRow<ClosureColorWell>(pane(), "Custom Color:")->isEnabled());
  EXPECT_FALSE(controlInRow<platform::PopUpButton>(pane(), "Color Mode:")->isEnabled());
  EXPECT_TRUE(controlInRow<platform::Switch>(pane(), "Show In Dropdown:")->isEnabled());
  EXPECT_TRUE(controlInRow<platform::Switch>(pane(), "Show Remaining Instead Of Used:")->isEnabled());
}

TEST_F(SettingsAIBarPaneTest, CodexAndCopilotTilesLeaveOutTheRowsTheirBadgesCannotUse) {
  auto& controller = open();
  EXPECT_THAT(rowTitles(controller.providerVisibilityRows(UsageProviderKind::codex)),
              ::testing::ElementsAre("Show In Menu Bar:", "Badge Format:", "Icon Shape:", "Color Mode:", "Custom Color:",
                                     "Show Remaining Instead Of Used:", "Show In Dropdown:"));
  const auto copilot = controller.providerVisibilityRows(UsageProviderKind::copilot);
  EXPECT_THAT(rowTitles(copilot),
              ::testing::ElementsAre("Show In Menu Bar:", "Menu Bar Headline:", "Icon Shape:", "Color Mode:", "Custom Color:",
                                     "Show Remaining Instead Of Used:", "Show In Dropdown:"));
  std::vector<platform::PopUpButton*> popups;
  for (const auto& row : copilot) collect(*row, popups);
  ASSERT_EQ(popups.size(), 3u);
  EXPECT_EQ(popups[0]->itemTitles().size(), 2u);
  EXPECT_EQ(popups[1]->itemTitles().size(), 3u);
  EXPECT_EQ(popups[2]->itemTitles().size(), 2u);
  // One metric switch in the Codex tile.
  std::vector<std::string> all = texts(pane());
  EXPECT_EQ(std::ranges::count(all, "Weekly:"), 2);  // Claude's and Codex's
  EXPECT_EQ(std::ranges::count(all, "Menu Bar Headline:"), 1);  // Claude's only: Copilot is not connected
}

TEST_F(SettingsAIBarPaneTest, UsageCapStoresOnReturnOnlyAndReadsAnythingButAWholeNumberAsAuto) {
  open();
  auto* capRow = controlInRow<platform::StackView>(pane(), "Usage Cap:");
  ASSERT_NE(capRow, nullptr);
  auto* field = dynamic_cast<platform::TextField*>(capRow->arrangedSubviews().front());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderString(), "Auto");
  struct Case {
    const char* typed;
    std::int64_t stored;
  };
  for (const Case& c : std::vector<Case>{{" 1500000 ", 1500000}, {"+12", 12}, {"\t7\t", 7}, {"-5", 0}, {"abc", 0},
                                         {"1.5", 0}, {"", 0}, {"+", 0}, {"99999999999999999999", 0}, {"0", 0}}) {
    store().set("settings.usageCapOverride", platform::Value(std::int64_t{4242}));
    field->setStringValue(c.typed);
    detail().fieldChanged(*field);
    EXPECT_EQ(store().integer("settings.usageCapOverride"), c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(field->stringValue(), c.typed);
  }
  // Typing without Return stores nothing.
  store().set("settings.usageCapOverride", platform::Value(std::int64_t{4242}));
  field->setStringValue("10");
  driver.runUntilIdle();
  EXPECT_EQ(store().integer("settings.usageCapOverride"), 4242);

  store().set("settings.usageLearnedCap", platform::Value(std::int64_t{900}));
  buttonTitled(*capRow, "Reset Learned")->performClick();
  EXPECT_EQ(store().integer("settings.usageLearnedCap"), 0);
}

TEST_F(SettingsAIBarPaneTest, DescriptorSwitchRebuildsThePaneAndCopilotStaysOffWithoutAToken) {
  std::vector<usage::UsageProviderDescriptor> listed;
  const auto descriptor = [](std::string id, std::string name, usage::UsageSourceType source) {
    usage::UsageProviderDescriptor d;
    d.id = std::move(id);
    d.displayName = std::move(name);
    d.sourceType = source;
    return d;
  };
  auto claude = descriptor("claude", "Claude", usage::UsageSourceType::terminalLog);
  claude.isEnabled = true;
  claude.isAvailable = true;
  claude.status.kind = usage::ProviderConnectionStatus::Connected{platform::Clock::now() - 300};
  auto extra = descriptor("zed", "Zed AI", usage::UsageSourceType::localDatabase);
  extra.isAvailable = true;
  extra.status.kind = usage::ProviderConnectionStatus::Idle{};
  auto cursor = descriptor("cursor", "Cursor", usage::UsageSourceType::terminalLog);
  cursor.status.kind = usage::ProviderConnectionStatus::Unavailable{"No local usage data on this Mac"};
  listed = {claude, extra, cursor};
  SettingsWindowArguments arguments;
  arguments.usageProviders = [&listed] { return listed; };
  open(std::move(arguments));
  const auto shown = texts(pane());
  EXPECT_THAT(shown, ::testing::IsSupersetOf({"Local \u00B7 Updated 5m Ago", "Other Providers", "Zed AI",
                                              "Local Database \u00B7 Idle", "Unavailable"}));
  EXPECT_THAT(shown, ::testing::Not(::testing::Contains("Codex")));

  platform::View* before = &pane();
  auto* zed = controlInRow<platform::Switch>(pane(), "Zed AI");
  ASSERT_NE(zed, nullptr);
  zed->performClick();
  EXPECT_EQ(&pane(), before);  // not while the switch still acts
  driver.runUntilIdle();
  EXPECT_NE(&pane(), before);
  EXPECT_EQ(detail().scrollView().documentView()->subviews().front().get(), &pane());

  detail().setProviderEnabled("copilot", true);
  EXPECT_EQ(store().boolean("settings.copilotApiBillingEnabled"), false);
  detail().setProviderEnabled("codex", false);
  EXPECT_EQ(store().boolean("settings.codexTrackerEnabled"), false);
  driver.runUntilIdle();
}

TEST_F(SettingsAIBarPaneTest, AddingFromTheCatalogueGivesUniqueIdsAndTheMenuPopsUnderTheButton) {
  open();
  confirmEditorSoon();
  detail().addSubscriptionPicked("cursor");
  confirmEditorSoon();
  detail().addSubscriptionPicked("cursor");
  confirmEditorSoon("My Plan");
  detail().addSubscriptionPicked("");
  std::vector<std::string> ids;
  for (const auto& s : subscriptions()) ids.push_back(s.id);
  EXPECT_THAT(ids, ::testing::ElementsAre("cursor", "cursor-2", "custom"));
  EXPECT_GE(usageChanges, 3);
  EXPECT_THAT(texts(pane()), ::testing::IsSupersetOf({"Cursor Pro", "My Plan"}));

  // The menu: the catalogue, a separator and Custom…; picking Custom… opens the editor.
  platform::Button* add = buttonTitled(pane(), "Add Subscription\u2026");
  ASSERT_NE(add, nullptr);
  std::vector<std::string> menuTitles;
  platform::MainQueue::asyncAfter(0.1, [&menuTitles] {
    platform::Menu* menu = platform::Menu::trackingMenu();
    ASSERT_NE(menu, nullptr);
    for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
      menuTitles.push_back(menu->item(i)->isSeparatorItem() ? "-" : menu->item(i)->title());
    }
    menu->performActionForItem(menu->numberOfItems() - 1);
  });
  platform::MainQueue::asyncAfter(0.3, [] {
    platform::Window* modal = platform::SharedApplication::modalWindow();
    ASSERT_NE(modal, nullptr);
    buttonTitled(*modal->contentView(), "Cancel")->performClick();
  });
  add->performClick();
  EXPECT_THAT(menuTitles,
              ::testing::ElementsAre("Cursor Pro", "Gemini Advanced", "ChatGPT Plus/Pro", "Antigravity", "-", "Custom\u2026"));
  EXPECT_EQ(subscriptions().size(), 3u);  // cancelled: nothing stored
}

TEST_F(SettingsAIBarPaneTest, UnnamedCardsReadUntitledAndRemovalAsksFirst) {
  usage::ManualSubscription unnamed;
  unnamed.id = "sub";
  storeSubscriptions({unnamed});
  open();
  EXPECT_THAT(texts(pane()), ::testing::Contains("Untitled Subscription"));
  sim::Desktop::shared().queueAlertAnswer(1);  // Cancel
  buttonTitled(pane(), "Remove")->performClick();
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().messageText, "Remove this subscription?");
  // A plain alert, in the standard style.
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().style, platform::AlertStyle::warning);
  EXPECT_EQ(subscriptions().size(), 1u);
  buttonTitled(pane(), "Remove")->performClick();
  EXPECT_TRUE(subscriptions().empty());
  EXPECT_THAT(texts(pane()), ::testing::Contains("No manual subscriptions yet."));
}

TEST_F(SettingsAIBarPaneTest, EntriesTheReaderSkipsAreKeptAsideBeforeTheyWouldBeDropped) {
  usage::ManualSubscription good;
  good.id = "gemini";
  good.providerName = "Gemini Advanced";
  const std::string goodJson = usage::encodeManualSubscriptions({good})->substr(1);  // without "["
  const std::string stored = "[{\"id\":7,\"junk\":true}," + goodJson;
  store().set("settings.aiManualSubscriptions", platform::Value(platform::Bytes(stored.begin(), stored.end())));
  ASSERT_EQ(subscriptions().size(), 1u);
  open();
  confirmEditorSoon();
  detail().addSubscriptionPicked("cursor");
  const auto aside = store().data("settings.aiManualSubscriptions.unreadable");
  ASSERT_TRUE(aside.has_value());
  EXPECT_EQ(std::string(aside->begin(), aside->end()), stored);
  EXPECT_EQ(subscriptions().size(), 2u);
}

TEST_F(SettingsAIBarPaneTest, ConnectRefusesBadInputAndStoresTheTrimmedNameAndClampedPlan) {
  auto& controller = open();
  struct Refusal {
    const char* user;
    const char* token;
    const char* title;
    const char* message;
  };
  for (const Refusal& r : std::vector<Refusal>{
           {"  \n", kToken, "Enter Your GitHub Username", "The username owns the token and is used in the billing API path."},
           {"\u00A0\u2028", kToken, "Enter Your GitHub Username",
            "The username owns the token and is used in the billing API path."},
           {"octo", "ghp_abcdef0123", "That Token Can\u2019t Be Used",
            "Classic tokens aren't supported. Create a fine-grained token (github_pat_\u2026) with Account permissions "
            "\u2192 Plan: read-only."},
           {"octo", "hello", "That Token Can\u2019t Be Used",
            "That doesn't look like a fine-grained GitHub token (it should start with github_pat_)."},
           {"octo", "", "That Token Can\u2019t Be Used",
            "That doesn't look like a fine-grained GitHub token (it should start with github_pat_)."},
       }) {
    controller.connectCopilot(r.user, r.token, 2);
    EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().messageText, r.title) << r.token;
    EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().informativeText, r.message) << r.token;
    EXPECT_FALSE(store().object("settings.copilotUsername").has_value());
    EXPECT_TRUE(driver.keychainItems().empty());
  }

  controller.connectCopilot("\u3000octo \n\u00A0", std::string(" ") + kToken + "\n", 7);
  EXPECT_EQ(store().string("settings.copilotUsername"), "octo");
  EXPECT_EQ(mail::TokenStore::get("copilot.pat", "octo"), kToken);
  EXPECT_EQ(store().string("settings.copilotPlan"), "max");
  EXPECT_TRUE(settings().providerDisplayConfig(UsageProviderKind::copilot).showInDropdown);
  EXPECT_EQ(store().boolean("settings.copilotApiBillingEnabled"), true);
  controller.connectCopilot("octo", kToken, -1);
  EXPECT_EQ(store().string("settings.copilotPlan"), "free");
  driver.runUntilIdle();
  EXPECT_THAT(texts(pane()), ::testing::Contains("Connected as octo  \u00B7  PAT \u2022\u2022\u2022\u20229876"));
  EXPECT_NE(buttonTitled(pane(), "Disconnect"), nullptr);
}

TEST_F(SettingsAIBarPaneTest, ShortTokensAreMaskedWhole) {
  auto& controller = open();
  EXPECT_EQ(controller.copilotStoredPATLast4(), "\u2022\u2022\u2022\u2022");
  store().set("settings.copilotUsername", std::string(" octo "));
  ASSERT_TRUE(mail::TokenStore::set("abc", "copilot.pat", "octo"));
  EXPECT_EQ(controller.copilotStoredPATLast4(), "\u2022\u2022\u2022\u2022");
  ASSERT_TRUE(mail::TokenStore::set("abcd", "copilot.pat", "octo"));
  EXPECT_EQ(controller.copilotStoredPATLast4(), "\u2022\u2022\u2022\u2022abcd");
}

TEST_F(SettingsAIBarPaneTest, AFailedTokenWriteConnectsNothing) {
  auto& controller = open();
  driver.failKeychainWrites(true);
  controller.connectCopilot("octo", kToken, 4);
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().messageText, "Couldn\u2019t Save The Token");
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().informativeText,
            "Quorvel couldn\u2019t store the token on this Mac, so nothing was connected.  Try again.");
  EXPECT_FALSE(store().object("settings.copilotUsername").has_value());
  EXPECT_FALSE(store().object("settings.copilotPlan").has_value());
  EXPECT_FALSE(settings().providerDisplayConfig(UsageProviderKind::copilot).showInDropdown);
  EXPECT_FALSE(mail::TokenStore::get("copilot.pat", "octo").has_value());
  EXPECT_EQ(usageChanges, 0);
}

TEST_F(SettingsAIBarPaneTest, DisconnectRemovesTheTokenAndClearsTheSwitchesEvenWithoutAName) {
  auto& controller = open();
  controller.connectCopilot("octo", kToken, 2);
  settings().setShowInBar(UsageProviderKind::copilot, true);
  controller.disconnectCopilot();
  EXPECT_FALSE(mail::TokenStore::get("copilot.pat", "octo").has_value());
  EXPECT_TRUE(driver.keychainItems().empty());
  EXPECT_EQ(store().string("settings.copilotUsername"), "");
  EXPECT_FALSE(settings().providerDisplayConfig(UsageProviderKind::copilot).showInBar);
  EXPECT_FALSE(settings().providerDisplayConfig(UsageProviderKind::copilot).showInDropdown);
  EXPECT_EQ(store().boolean("settings.copilotApiBillingEnabled"), false);

  settings().setShowInDropdown(UsageProviderKind::copilot, true);
  controller.disconnectCopilot();  // no name stored: nothing to remove, the switches still go off
  EXPECT_FALSE(settings().providerDisplayConfig(UsageProviderKind::copilot).showInDropdown);
  driver.runUntilIdle();
  EXPECT_NE(controlInRow<platform::TextField>(pane(), "GitHub Username:"), nullptr);
}

TEST_F(SettingsAIBarPaneTest, TheTokenReachesNoLogSettingsFileOrPaneText) {
  platform::SystemLog::startCaptureForTesting();
  open();
  auto* name = controlInRow<platform::TextField>(pane(), "GitHub Username:");
  auto* token = controlInRow<platform::SecureTextField>(pane(), "Fine-Grained PAT:");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(token, nullptr);
  // The token field is the pane controller's fixed-width secure field: 240 pt, the text colour.
  EXPECT_EQ(token->fixedWidth(), 240);
  EXPECT_EQ(token->textColor(), platform::DynamicColor(platform::NamedColor::text));
  EXPECT_EQ(token->placeholderString(), "github_pat_\u2026");
  name->setStringValue("octo ");
  detail().fieldChanged(*name);
  EXPECT_EQ(store().string("settings.copilotUsername"), "octo");
  token->setStringValue(kToken);
  buttonTitled(pane(), "Connect")->performClick();
  driver.runUntilIdle();
  platform::Defaults::synchronize();
  const auto logged = platform::SystemLog::capturedForTesting();
  platform::SystemLog::stopCaptureForTesting();
  for (const auto& entry : logged) EXPECT_EQ(entry.text.find("secretTail"), std::string::npos) << entry.text;
  for (const auto& file : std::filesystem::recursive_directory_iterator(home())) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    EXPECT_EQ(contents.str().find("secretTail"), std::string::npos) << file.path();
  }
  for (const auto& text : texts(pane())) EXPECT_EQ(text.find("secretTail"), std::string::npos) << text;
  EXPECT_EQ(mail::TokenStore::get("copilot.pat", "octo"), kToken);
}

}  // namespace
