/*
 * Drives the drop-down's search from keys and clicks through to the list it shows, using a real
 * controller and a provider holding two messages. Typed text starts a search only after a pause,
 * so the tests move the simulated clock to either side of it and compare the field, the
 * controller's search state and the listed ids. Return and Escape act at once, without waiting for
 * that pause.
 */
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/Event.h"
#include "platform/SearchField.h"
#include "platform/Window.h"
#include "tests/mail/support/GmailControllerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {
namespace {

using Strings = std::vector<std::string>;

const Account kSearcher{"a1", "ann@example.com", MailProviderKind::gmail, false};
const std::string kSearcherId = kSearcher.id();

// The drop-down of a mail controller over one account with two unread messages, one about
// lunch, searched the way a user does: keys and clicks in the drop-down's own field.
class GmailListPopoverSearchTest : public mailtest::ControllerWorld {
 protected:
  void SetUp() override {
    ControllerWorld::SetUp();
    storeAccounts({kSearcher});
    auto provider = std::make_shared<mailtest::ServerLikeProvider>();
    provider->profile.emailAddress = kSearcher.email;
    auto lunch = mailtest::message(kSearcherId, "lunch", 1000);
    lunch.subject = "Lunch on Friday";
    provider->envelopes = {lunch, mailtest::message(kSearcherId, "report", 900)};
    provider->unreadCount = 2;
    providers[kSearcherId] = provider;
    // Account and provider are already registered when the controller is made, and its queued work
    // is drained before the click, so the drop-down opens over a loaded list.
    makeController();
    driver.runUntilIdle();
    driver.postClick(itemCentre());
    ASSERT_TRUE(controller->popover().isShown());
    // Into the field first: the simulated activation does not give the drop-down the keyboard.
    driver.postClick(onScreen(vc().searchField(), vc().searchField().bounds()));
    ASSERT_TRUE(controller->popover().window()->isKeyWindow());
    // Wraps the handler already set instead of replacing it: the id is recorded and the open still
    // goes through. The old handler is copied into the capture before the assignment takes place,
    // so the lambda does not call itself.
    vc().onOpen = [this, open = vc().onOpen](const Envelope& envelope) {
      opened.push_back(envelope.id);
      if (open) open(envelope);
    };
  }
  GmailPopoverViewController& vc() { return controller->popoverVC(); }
  Strings listed() { return ids(vc().envelopes()); }
  // The middle of a rectangle of a view in global space (top-left, y down).
  static platform::Point onScreen(const platform::View& view, const platform::Rect& inView) {
    const auto rect = view.convertToScreen(inView);
    // The rectangle counts y up from the bottom of the primary screen and the driver counts it
    // down from the top, so only y is mirrored.
    return {rect.midX(), kPrimaryHeight - rect.midY()};
  }
  platform::Point clearButtonOnScreen() { return onScreen(vc().searchField(), vc().searchField().clearButtonRect()); }

  Strings opened;
};

TEST_F(GmailListPopoverSearchTest, TypingSearchesAfterThePauseAndClearingBringsTheListBack) {
  ASSERT_EQ(listed(), (Strings{"lunch", "report"}));
  driver.typeText("lunch");
  EXPECT_EQ(vc().searchField().stringValue(), "lunch");
  driver.advance(platform::SearchField::kTypingPause - 0.1);
  EXPECT_FALSE(controller->searching()) << "nothing is sent while the user may still be typing";
  // The clock now stands 0.1 past the pause, counted from the last key.
  driver.advance(0.2);
  ASSERT_TRUE(controller->searching());
  EXPECT_EQ(listed(), Strings{"lunch"});

  driver.postClick(clearButtonOnScreen());
  EXPECT_EQ(vc().searchField().stringValue(), "");
  EXPECT_FALSE(controller->searching()) << "a cleared field is sent at once";
  EXPECT_EQ(listed(), (Strings{"lunch", "report"}));

  // Emptying it with Delete does the same.
  driver.typeText("re");
  driver.advance(platform::SearchField::kTypingPause + 0.1);
  ASSERT_TRUE(controller->searching());
  EXPECT_EQ(listed(), Strings{"report"});
  // Two characters were typed, so the second Delete empties the field; the search then ends with
  // no further advance of the clock.
  driver.pressKey(platform::KeyCode::deleteKey);
  driver.pressKey(platform::KeyCode::deleteKey);
  EXPECT_FALSE(controller->searching());
  EXPECT_EQ(listed(), (Strings{"lunch", "report"}));
}

TEST_F(GmailListPopoverSearchTest, ReturnOpensTheFirstMessageAndNeverSubmitsTheText) {
  driver.typeText("report");
  driver.pressKey(platform::KeyCode::returnKey);
  // The pause has not passed yet, so the list is still the unfiltered one and its first message is
  // lunch, although the field says report.
  EXPECT_EQ(opened, Strings{"lunch"}) << "nothing selected: the first message of the list shown";
  EXPECT_FALSE(controller->searching()) << "Return sent no search";
  EXPECT_EQ(vc().searchField().stringValue(), "report");
  driver.advance(platform::SearchField::kTypingPause + 0.1);
  EXPECT_TRUE(controller->searching()) << "the pause still sends what was typed";
  EXPECT_EQ(listed(), Strings{"report"});
}

TEST_F(GmailListPopoverSearchTest, EscapeClearsTheTextFirstAndThenClosesAndOptionEscapeDoesNeither) {
  driver.typeText("lunch");
  driver.pressKey(platform::KeyCode::escape, platform::ModifierFlag::option);
  EXPECT_EQ(vc().searchField().stringValue(), "lunch") << "Option-Escape is no cancel";
  EXPECT_TRUE(controller->popover().isShown());
  driver.pressKey(platform::KeyCode::escape);
  EXPECT_EQ(vc().searchField().stringValue(), "");
  EXPECT_TRUE(controller->popover().isShown());
  // Moves past the pause that the typing began: a send still waiting from it would start a search
  // here.
  driver.advance(platform::SearchField::kTypingPause + 0.1);
  EXPECT_FALSE(controller->searching()) << "the typing before Escape sends nothing afterwards";
  driver.pressKey(platform::KeyCode::escape);
  EXPECT_FALSE(controller->popover().isShown());
}

}  // namespace
}  // namespace mail
