#include "settings/WelcomePresenter.h"

#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "settings/WelcomeCardView.h"
#include "settings/WelcomePageIndicator.h"
#include "settings/WelcomeWindowController.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

namespace {

using WelcomeFlow::CardState;
using WelcomeFlow::SideEffect;
using WelcomeFlow::Step;
using WelcomeFlow::Tap;

TEST(WelcomeFlowTest, TransitionTable) {
  struct Case {
    CardState state;
    Tap tap;
    bool trusted;
    bool reading;
    Step step;
  };
  const std::vector<Case> cases = {
      {CardState::welcome, Tap::primary, false, false, {SideEffect::none, CardState::accessibilityPrime}},
      {CardState::welcome, Tap::secondary, false, true, {SideEffect::enableUsage, CardState::aiWithNumber}},
      {CardState::welcome, Tap::secondary, false, false, {SideEffect::enableUsage, CardState::aiEmpty}},
      {CardState::accessibilityPrime, Tap::primary, true, false, {SideEffect::none, CardState::granted}},
      {CardState::accessibilityPrime, Tap::primary, false, false,
       {SideEffect::askAccessibility, CardState::accessibilityWaiting}},
      {CardState::accessibilityPrime, Tap::secondary, false, true, {SideEffect::enableUsage, CardState::aiWithNumber}},
      {CardState::accessibilityWaiting, Tap::primary, false, false, {SideEffect::none, std::nullopt}},
      {CardState::accessibilityWaiting, Tap::secondary, true, true, {SideEffect::none, std::nullopt}},
      {CardState::granted, Tap::primary, true, false, {SideEffect::enableUsage, CardState::aiEmpty}},
      {CardState::granted, Tap::secondary, true, true, {SideEffect::enableUsage, CardState::aiWithNumber}},
      {CardState::denied, Tap::primary, false, false, {SideEffect::openAccessibilitySettings, std::nullopt}},
      {CardState::denied, Tap::secondary, false, false, {SideEffect::enableUsage, CardState::aiEmpty}},
      {CardState::aiWithNumber, Tap::primary, false, true, {SideEffect::none, CardState::done}},
      {CardState::aiEmpty, Tap::primary, false, false, {SideEffect::none, CardState::done}},
      {CardState::aiEmpty, Tap::secondary, false, false, {SideEffect::none, std::nullopt}},
      {CardState::done, Tap::primary, false, false, {SideEffect::close, std::nullopt}},
      {CardState::done, Tap::secondary, false, false, {SideEffect::setupDeclutter, std::nullopt}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WelcomeFlow::transition(c.state, c.tap, c.trusted, c.reading), c.step)
        << WelcomeFlow::name(c.state) << (c.tap == Tap::primary ? " primary" : " secondary");
  }
}

class WelcomePresenterTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    testsupport::WorldTest::SetUp();
    coordinator = std::make_shared<WindowCoordinator>();
    presenter = std::make_shared<WelcomePresenter>(coordinator);
    presenter->usageGauge = [this] { return reading; };
    presenter->enableUsage = [this] { ++usageEnabled; };
    presenter->tidyPressed = [this] { ++tidy; };
    presenter->setupDeclutter = [this] { ++setups; };
    presenter->present();
    driver.runUntilIdle();
  }
  WelcomeCardView& card() { return presenter->controller()->cardView(); }
  platform::Window& window() { return *presenter->controller()->window(); }
  void primary() { card().primaryButton->performClick(); }
  void secondary() { card().secondaryButton->performClick(); }
  // Primary on the opening card and on the Accessibility card, untrusted: the ask is out.
  void startWaiting() {
    driver.setAccessibilityTrusted(false);
    primary();
    primary();
    driver.runUntilIdle();
    ASSERT_EQ(presenter->state(), CardState::accessibilityWaiting);
  }

  std::shared_ptr<WindowCoordinator> coordinator;
  std::shared_ptr<WelcomePresenter> presenter;
  std::optional<WelcomePresenter::Gauge> reading;
  int usageEnabled = 0;
  int tidy = 0;
  int setups = 0;
};

TEST_F(WelcomePresenterTest, PresentsTheOpeningCardInItsWindow) {
  EXPECT_EQ(presenter->state(), CardState::welcome);
  EXPECT_EQ(window().title(), "Welcome To Quorvel");
  EXPECT_EQ(window().contentView()->frame().size, (platform::Size{480, 560}));
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(card().loginCheckbox->state(), platform::ControlState::on);
  EXPECT_TRUE(card().loginCheckbox->isHidden());
  EXPECT_EQ(card().pageIndicator->currentStep(), 0);
  EXPECT_EQ(window().firstResponder(), card().primaryButton);
}

TEST_F(WelcomePresenterTest, OpeningCardPrimaryStoresTheTidyCountAndAsksNext) {
  primary();
  EXPECT_EQ(platform::Defaults::standard().integer(WelcomePresenter::kTidyPressedKey), 3);
  EXPECT_EQ(tidy, 1);
  EXPECT_EQ(presenter->state(), CardState::accessibilityPrime);
  EXPECT_EQ(card().titleField->stringValue(), "Turn On Icon Hiding");
  EXPECT_EQ(card().pageIndicator->currentStep(), 1);
}

TEST_F(WelcomePresenterTest, UsageCardDependsOnAReadingAtTheMomentOfTheTap) {
  reading = WelcomePresenter::Gauge{0.47, "47%", "C 47%"};
  secondary();
  EXPECT_EQ(usageEnabled, 1);
  EXPECT_EQ(presenter->state(), CardState::aiWithNumber);
  EXPECT_EQ(card().illustration->centerText, "47%");
  presenter = std::make_shared<WelcomePresenter>(coordinator);
  presenter->present();
  secondary();
  EXPECT_EQ(presenter->state(), CardState::aiEmpty);
  EXPECT_EQ(card().illustration->centerText, "-");
  EXPECT_EQ(card().illustration->pillText, "");
}

TEST_F(WelcomePresenterTest, AlreadyTrustedSkipsThePrompt) {
  driver.setAccessibilityTrusted(true);
  primary();
  primary();
  EXPECT_EQ(presenter->state(), CardState::granted);
  EXPECT_FALSE(presenter->isWatchingForGrant());
}

TEST_F(WelcomePresenterTest, WaitingCardShowsOnlyItsTitleAndIgnoresTaps) {
  startWaiting();
  for (platform::View* hidden : std::vector<platform::View*>{card().bodyField, card().footnoteField, card().primaryButton,
                                                             card().secondaryButton, card().loginCheckbox}) {
    EXPECT_TRUE(hidden->isHidden());
  }
  EXPECT_EQ(card().titleField->stringValue(), "Waiting For Access\u2026");
  primary();
  secondary();
  EXPECT_EQ(presenter->state(), CardState::accessibilityWaiting);
}

TEST_F(WelcomePresenterTest, PromptGoneKeepsWaitingOnlyWhileSystemSettingsIsInFront) {
  struct Case {
    std::string front;
    CardState after;
  };
  const std::vector<Case> cases = {
      {"com.apple.systempreferences", CardState::accessibilityWaiting},
      {"com.example.editor", CardState::denied},
  };
  for (const Case& c : cases) {
    presenter->present();
    startWaiting();
    driver.advance(1.0);  // the watch sees the prompt
    driver.answerAccessibilityAsk(false);
    driver.activateApp(driver.launchApp(c.front, "Front"));
    driver.advance(1.0);
    EXPECT_EQ(presenter->state(), c.after) << c.front;
  }
}

TEST_F(WelcomePresenterTest, GrantOnTheDeniedCardTurnsGrantedAndComesBackInFront) {
  startWaiting();
  driver.answerAccessibilityAsk(false);
  presenter->applicationBecameActive();
  ASSERT_EQ(presenter->state(), CardState::denied);
  EXPECT_EQ(card().primaryButton->keyEquivalent(), "");
  primary();
  EXPECT_EQ(presenter->state(), CardState::denied);
  EXPECT_TRUE(presenter->isWatchingForGrant());
  driver.activateApp(driver.launchApp("com.apple.systempreferences", "System Settings"));
  driver.setAccessibilityTrusted(true);
  driver.advance(1.0);
  EXPECT_EQ(presenter->state(), CardState::granted);
  EXPECT_FALSE(presenter->isWatchingForGrant());
  EXPECT_TRUE(window().isKeyWindow());
}

// The grant watch is a default-mode timer: while an alert is up it waits, and it sees the grant
// once the alert is answered.
TEST_F(WelcomePresenterTest, TheGrantWatchWaitsWhileAnAlertIsUp) {
  startWaiting();
  driver.answerAccessibilityAsk(false);
  presenter->applicationBecameActive();
  primary();
  ASSERT_TRUE(presenter->isWatchingForGrant());
  std::optional<CardState> duringAlert;
  driver.desktop().queueAlertAnswer(0, [&](const platform::Alert&) {
    driver.setAccessibilityTrusted(true);
    platform::RunLoop::main().advance(3, platform::RunLoopMode::modalPanel);
    duringAlert = presenter->state();
  });
  platform::MainQueue::async([] {
    platform::Alert alert;
    alert.messageText = "Something else to answer";
    (void)alert.runModal();
  });
  driver.runUntilIdle();
  EXPECT_EQ(duringAlert, CardState::denied);
  EXPECT_EQ(presenter->state(), CardState::granted);
  EXPECT_FALSE(presenter->isWatchingForGrant());
}

TEST_F(WelcomePresenterTest, BecomingActiveSoonAfterARaiseShowsDenied) {
  // Raised 1.1 s ago: the prompt is raised again and the card keeps waiting; 0.9 s after that
  // raise it is not raised again, so the card turns denied.
  startWaiting();
  driver.advance(1.1);
  presenter->applicationBecameActive();
  EXPECT_EQ(presenter->state(), CardState::accessibilityWaiting);
  driver.advance(0.9);
  presenter->applicationBecameActive();
  EXPECT_EQ(presenter->state(), CardState::denied);
  EXPECT_TRUE(presenter->awaitingAXResolution());
}

TEST_F(WelcomePresenterTest, DoneCardButtonsReconcileTheLoginItem) {
  struct Case {
    bool ticked;
    platform::LoginItem::Status before;
    bool secondaryButton;
    platform::LoginItem::Status after;
  };
  using Status = platform::LoginItem::Status;
  const std::vector<Case> cases = {
      {true, Status::notRegistered, false, Status::enabled},
      {true, Status::notRegistered, true, Status::enabled},
      {false, Status::enabled, false, Status::notRegistered},
      {false, Status::enabled, true, Status::notRegistered},
  };
  for (const Case& c : cases) {
    presenter->present();
    driver.setLoginItemStatus(c.before);
    secondary();  // Not Now: straight to the usage card
    primary();
    ASSERT_EQ(presenter->state(), CardState::done);
    EXPECT_FALSE(card().loginCheckbox->isHidden());
    card().loginCheckbox->setState(c.ticked ? platform::ControlState::on : platform::ControlState::off);
    const int setupsBefore = setups;
    c.secondaryButton ? secondary() : primary();
    EXPECT_EQ(platform::LoginItem::status(), c.after);
    EXPECT_EQ(setups - setupsBefore, c.secondaryButton ? 1 : 0);
    EXPECT_FALSE(window().isVisible());
  }
}

TEST_F(WelcomePresenterTest, ClosingTheWindowAppliesNothing) {
  driver.setLoginItemStatus(platform::LoginItem::Status::notRegistered);
  secondary();
  primary();
  window().close();
  EXPECT_EQ(platform::LoginItem::status(), platform::LoginItem::Status::notRegistered);
}

TEST(WelcomeIllustrationTest, PillHangsBelowTheRing) {
  const platform::Rect pill = WelcomeIllustrationView::pillRect({200, 100}, {60, 14});
  EXPECT_EQ(pill.width(), 84);
  EXPECT_EQ(pill.height(), 24);
  EXPECT_EQ(pill.maxY(), 100 - 71);
  EXPECT_EQ(pill.midX(), 200);
}

TEST_F(WelcomePresenterTest, GaugeValuesReachTheRingAsGiven) {
  for (const double fraction : {0.0, 0.47, 1.2}) {
    card().render(CardState::aiWithNumber, fraction, "x", "");
    EXPECT_EQ(card().illustration->gaugeFraction, fraction);
    EXPECT_EQ(card().illustration->pillText, "");
  }
  WelcomePageIndicator dots;
  EXPECT_EQ(dots.intrinsicContentSize(), (platform::Size{67, 7}));
}

}  // namespace
