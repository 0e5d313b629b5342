#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/PopUpButton.h"
#include "platform/ScrollView.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PopUpMenuKeysTest : public settingstest::SettingsPaneFixture {};

platform::PopUpButton* popUpShowing(platform::View& pane, const std::string& title) {
  std::vector<platform::PopUpButton*> popUps;
  settingstest::collect(pane, popUps);
  for (auto* popUp : popUps) {
    if (popUp->titleOfSelectedItem() == title) return popUp;
  }
  return nullptr;
}

platform::ScrollView* enclosingScrollView(platform::View& view) {
  for (platform::View* up = view.superview(); up; up = up->superview()) {
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(up)) return scroll;
  }
  return nullptr;
}

// A click opens the pop-up's menu with its choice lit over the button; Down and Return take the
// next one, as on the system.
TEST_F(PopUpMenuKeysTest, DownAndReturnFromTheShownChoiceTakeTheNextOne) {
  store().set("settings.usageRefreshSeconds", platform::Value(std::int64_t{120}));
  SettingsDetailController& detail = openPane(PreferencesTab::aiBar);
  platform::View& pane = *detail.pane(PreferencesTab::aiBar);
  platform::PopUpButton* refresh = popUpShowing(pane, "2 Minutes");
  ASSERT_NE(refresh, nullptr);
  if (platform::ScrollView* scroll = enclosingScrollView(*refresh)) {
    ASSERT_TRUE(settingstest::scrollIntoSight(driver, *scroll, *refresh));
  }

  // The window is not key yet: the first click only brings it forward.
  driver.postClick(settingstest::globalCentre(*refresh));
  driver.runUntilIdle();
  ASSERT_EQ(platform::Menu::trackingMenu(), nullptr);
  ASSERT_EQ(refresh->titleOfSelectedItem(), "2 Minutes");

  std::string lit;
  std::optional<platform::Rect> litRect;
  platform::MainQueue::asyncAfter(0.1, [&] {
    platform::Menu* open = platform::Menu::trackingMenu();
    if (!open || !open->highlightedItem()) return;
    lit = open->highlightedItem()->title();
    const auto index = open->indexOfItem(*open->highlightedItem());
    const platform::Rect inMenu = open->rectOfItem(*index);
    const platform::Rect window = open->window()->frame();
    litRect = platform::Rect::make(window.minX() + inMenu.minX(), window.maxY() - inMenu.maxY(), inMenu.width(), inMenu.height());
    driver.postKey(platform::KeyCode::downArrow);
    driver.postKey(platform::KeyCode::returnKey, "\r");
  });
  driver.postClick(settingstest::globalCentre(*refresh));
  driver.runUntilIdle();

  EXPECT_EQ(lit, "2 Minutes");
  ASSERT_TRUE(litRect);
  const platform::Rect button = refresh->convertToScreen(refresh->bounds());
  EXPECT_NEAR(litRect->midY(), button.midY(), 0.5) << "the lit item lies over the button";
  EXPECT_EQ(refresh->titleOfSelectedItem(), "5 Minutes");
  EXPECT_EQ(store().integer("settings.usageRefreshSeconds"), 300);
}

}  // namespace
