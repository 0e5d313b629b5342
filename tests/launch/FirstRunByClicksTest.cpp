#include "tests/launch/AppDelegateFixture.h"

#include "platform/Accessibility.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "settings/WelcomePresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// The shown button titled `title` at or below `view`.
platform::Button* buttonTitled(platform::View& view, const std::string& title) {
  if (view.isHidden()) return nullptr;
  if (auto* button = dynamic_cast<platform::Button*>(&view); button && button->title() == title) return button;
  for (const auto& child : view.subviews()) {
    if (auto* found = buttonTitled(*child, title)) return found;
  }
  return nullptr;
}

// The middle of a view in the driver's space (top-left of the first screen, y down).
platform::Point globalCentre(const platform::View& view) {
  const platform::Rect onScreen = view.convertToScreen(view.bounds());
  return {onScreen.midX(), platform::Screens::all().front().frame.height() - onScreen.midY()};
}

// The middle of a control the system's window lists, found by the start of its description.
std::optional<platform::Point> systemControl(std::uint32_t window, const std::string& described) {
  const auto controls = sim::systemWindowControls(window);
  if (!controls) return std::nullopt;
  for (const auto& control : *controls) {
    if (control.description.starts_with(described)) return platform::Point{control.global.midX(), control.global.midY()};
  }
  return std::nullopt;
}

// Tidy My Menu Bar, then the Accessibility card's Continue, as the user clicks them: the card
// asks the system, whose box comes up a few seconds later.
void clickThroughToTheAskBox(sim::Driver& driver, platform::Window& welcome) {
  for (const std::string title : {"Tidy My Menu Bar", "Continue"}) {
    platform::Button* button = buttonTitled(*welcome.contentView(), title);
    if (!button) {
      ADD_FAILURE() << "no button " << title;
      return;
    }
    driver.postClick(globalCentre(*button));
    driver.advance(0.5);
  }
  driver.advance(3.5);
}

std::optional<std::uint32_t> askBoxNumber() {
  for (const auto& window : sim::Desktop::shared().windows()) {
    if (window.ownerName == sim::kAskBoxOwner && window.onScreen) return window.number;
  }
  return std::nullopt;
}

TEST_F(AppDelegateTest, TheFirstRunFinishesByClicksAloneThroughTheAskBoxAndSystemSettings) {
  AppDelegate& app = launch();
  driver.runUntilIdle();
  platform::Window* welcome = windowTitled("Welcome To Quorvel");
  ASSERT_NE(welcome, nullptr);
  const auto click = [&](const std::string& title) {
    platform::Button* button = buttonTitled(*welcome->contentView(), title);
    ASSERT_NE(button, nullptr) << title;
    driver.postClick(globalCentre(*button));
    driver.advance(0.5);
  };

  click("Tidy My Menu Bar");
  click("Continue");  // the Accessibility card asks the system
  driver.advance(3.5);
  const auto box = askBoxNumber();
  ASSERT_TRUE(box) << "the system's ask box is up";
  const auto openSettings = systemControl(*box, "Button \"Open System Settings\"");
  ASSERT_TRUE(openSettings);
  driver.postClick(*openSettings);
  driver.advance(3.5);
  EXPECT_FALSE(sim::askBoxUp());

  const auto settings = sim::systemSettingsWindow();
  ASSERT_TRUE(settings) << "System Settings came up";
  EXPECT_EQ(sim::Desktop::shared().frontmostPid(), sim::systemSettingsPid());
  EXPECT_EQ(sim::systemSettingsContent().page, sim::SystemSettingsArt::Page::accessibility);
  const auto quorvelSwitch = systemControl(*settings, "Switch \"Quorvel\" off");
  ASSERT_TRUE(quorvelSwitch) << "the Accessibility page lists Quorvel, not yet allowed";
  driver.postClick(*quorvelSwitch);
  EXPECT_TRUE(platform::Accessibility::isProcessTrusted());
  driver.advance(2);

  // The grant brings the welcome back in front with the keyboard, on its granted card.
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(welcome->isKeyWindow());
  ASSERT_NE(app.welcomePresenter(), nullptr);
  EXPECT_EQ(app.welcomePresenter()->state(), WelcomeFlow::CardState::granted);
  EXPECT_TRUE(systemControl(*settings, "Switch \"Quorvel\" on")) << "System Settings stays, showing the switch on";
  click("Continue");  // Ready To Hide Icons goes on to the usage card
  const auto state = app.welcomePresenter()->state();
  EXPECT_TRUE(state == WelcomeFlow::CardState::aiWithNumber || state == WelcomeFlow::CardState::aiEmpty);
}

}  // namespace
}  // namespace testsupport

namespace testsupport {
namespace {

// While the welcome makes the program a regular, active application the bar is its own: its
// name and its Edit menu, which a click on the bar opens. The system's ask box belongs to an
// agent, which never takes the bar.
TEST_F(AppDelegateTest, TheBarNamesTheProgramWithItsEditMenuWhileTheWelcomeIsUpAndUnderTheAskBox) {
  launch();
  driver.runUntilIdle();
  platform::Window* welcome = windowTitled("Welcome To Quorvel");
  ASSERT_NE(welcome, nullptr);
  const auto barTitles = [] { return sim::BarWorld::menuTitles(sim::Desktop::shared()); };
  EXPECT_EQ(barTitles(), (std::vector<std::string>{"Quorvel", "Edit"}));

  // The titles start 38 pt in, after the system menu, each 20 pt past the one before.
  const double nameWidth = std::ceil(platform::Canvas::measureText("Quorvel", {13, platform::FontWeight::bold}).width);
  std::vector<std::string> editItems;
  platform::MainQueue::asyncAfter(0.1, [&editItems] {
    platform::Menu* menu = platform::Menu::trackingMenu();
    ASSERT_NE(menu, nullptr);
    for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
      if (!menu->item(i)->isSeparatorItem()) editItems.push_back(menu->item(i)->title());
    }
    menu->cancelTracking();
  });
  driver.postClick(platform::Point{38 + nameWidth + 20 + 8, 12});
  EXPECT_EQ(editItems, (std::vector<std::string>{"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"}));

  clickThroughToTheAskBox(driver, *welcome);
  ASSERT_TRUE(askBoxNumber());
  EXPECT_NE(sim::Desktop::shared().frontmostPid(), platform::ProcessInfo::processIdentifier()) << "the box is in front";
  EXPECT_EQ(barTitles(), (std::vector<std::string>{"Quorvel", "Edit"}));
}

TEST_F(AppDelegateTest, DenyInTheAskBoxGivesTheWelcomeTheKeyboardBackOnItsDeniedCard) {
  AppDelegate& app = launch();
  driver.runUntilIdle();
  platform::Window* welcome = windowTitled("Welcome To Quorvel");
  ASSERT_NE(welcome, nullptr);
  clickThroughToTheAskBox(driver, *welcome);
  const auto box = askBoxNumber();
  ASSERT_TRUE(box);
  const auto deny = systemControl(*box, "Button \"Deny\"");
  ASSERT_TRUE(deny);
  driver.postClick(*deny);
  driver.advance(2);
  EXPECT_FALSE(sim::askBoxUp());
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(welcome->isKeyWindow());
  EXPECT_EQ(app.welcomePresenter()->state(), WelcomeFlow::CardState::denied);
}

}  // namespace
}  // namespace testsupport
