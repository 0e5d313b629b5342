/*
 * Runs the undo popover on a simulated clock: a test shows it from a status item's button, moves
 * time on with the driver, clicks or dismisses, then reads the labels, bar and timer. Both
 * callbacks write into one list, with whether the popover was still up when they ran, which is how
 * the order of closing and calling is checked.
 */
#include "mail/windows/undo-send/UndoSendBanner.h"
#include "mail/windows/undo-send/UndoSendPopover.h"

#include "platform/Button.h"
#include "platform/ProgressIndicator.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace mail;

namespace {

class UndoSendPopoverTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = platform::StatusBar::system().statusItem(platform::StatusItem::kSquareLength);
  }
  void TearDown() override {
    // The popover goes first, while the button it was shown from still exists; the item is needed
    // for its own removal, and the world goes last.
    undo.reset();
    platform::StatusBar::system().removeStatusItem(*item);
    item.reset();
    WorldTest::TearDown();
  }
  void show(const std::string& id, int seconds, const std::string& subject = "Lunch") {
    // The shown state is read when the callback runs, not when it is made.
    undo->show(*item->button(), id, subject, seconds, [this, id] { calls.push_back("undo " + id + shownState()); },
               [this, id] { calls.push_back("send " + id + shownState()); });
  }
  std::string shownState() const { return undo->popover.isShown() ? " (shown)" : " (hidden)"; }
  std::string seconds() const { return undo->content.secondsLabel->stringValue(); }
  double bar() const { return undo->content.progress->doubleValue(); }

  std::unique_ptr<platform::StatusItem> item;
  std::unique_ptr<UndoSendPopover> undo = std::make_unique<UndoSendPopover>();
  std::vector<std::string> calls;
};

TEST_F(UndoSendPopoverTest, CountsDownAndClosesAtTheDeadline) {
  show("a", 5);
  ASSERT_TRUE(undo->popover.isShown());
  EXPECT_EQ(undo->content.titleLabel->stringValue(), "Sending\u2026");
  EXPECT_EQ(undo->content.subjectLabel->stringValue(), "Lunch");
  EXPECT_EQ(seconds(), "5s");
  EXPECT_DOUBLE_EQ(bar(), 1.0);
  EXPECT_EQ(undo->total, 5);
  EXPECT_EQ(undo->popover.positioningRect()->midX(), item->button()->frameOnScreen()->midX());

  driver.advance(0.1);
  EXPECT_EQ(seconds(), "5s");
  // With 4.9 s left the bar stands at 4.9 / 5 = 0.98, while the label rounds up to 5s. At 4.05 s
  // the remaining 0.95 s likewise reads 1s.
  EXPECT_NEAR(bar(), 0.98, 1e-9);
  driver.advance(3.95);  // 4.05 s in
  EXPECT_EQ(seconds(), "1s");
  EXPECT_TRUE(undo->popover.isShown());
  driver.advance(0.951);  // 5 s in: the timer's schedule is a float sum, so a hair past
  EXPECT_FALSE(undo->popover.isShown());
  EXPECT_EQ(undo->currentId, std::nullopt);
  EXPECT_EQ(undo->deadline, std::nullopt);
  EXPECT_EQ(undo->timer, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(UndoSendPopoverTest, ShortWindows) {
  // Zero and negative windows count as a total of 1 and show 0s; they close 0.1 s later rather
  // than within show.
  const struct {
    int seconds;
    double openFor;
  } cases[] = {{1, 1.0}, {0, 0.1}, {-3, 0.1}};
  for (const auto& c : cases) {
    show("s", c.seconds);
    EXPECT_EQ(undo->total, 1) << c.seconds;
    EXPECT_EQ(seconds(), std::to_string(std::max(c.seconds, 0)) + "s") << c.seconds;
    EXPECT_TRUE(undo->popover.isShown()) << c.seconds;
    driver.advance(c.openFor - 0.05);
    EXPECT_TRUE(undo->popover.isShown()) << c.seconds;  // no tick has come yet
    driver.advance(0.051);
    EXPECT_FALSE(undo->popover.isShown()) << c.seconds;
  }
}

TEST_F(UndoSendPopoverTest, ButtonsHideBeforeTheirCallbackAndOnlyOnce) {
  show("a", 5);
  undo->content.undoButton->performClick();
  EXPECT_EQ(calls, std::vector<std::string>{"undo a (hidden)"});
  // The buttons can still be clicked after closing, but the send is already settled, so neither
  // callback may run again.
  undo->content.undoButton->performClick();
  undo->content.sendNowButton->performClick();
  EXPECT_EQ(calls.size(), 1u);

  show("b", 5);
  undo->content.sendNowButton->performClick();
  EXPECT_EQ(calls.back(), "send b (hidden)");
  EXPECT_EQ(undo->timer, nullptr);
}

TEST_F(UndoSendPopoverTest, ANewerSendStaysUpWhenTheOlderIsDismissed) {
  show("a", 5);
  driver.advance(2);
  show("b", 5, "  \n\t ");
  EXPECT_EQ(undo->content.subjectLabel->stringValue(), "Your Message");
  EXPECT_EQ(seconds(), "5s");
  // This id is no longer the current one, so dismissing it must leave the popover of the newer
  // send alone.
  undo->dismiss("a");
  EXPECT_TRUE(undo->popover.isShown());
  EXPECT_EQ(undo->currentId, "b");
  // Now 5.5 s after a began and 3.5 s after b did: 1.5 s are left, shown as 2s. A timer left over
  // from a would have closed the popover at 5 s.
  driver.advance(3.5);  // past a's deadline, inside b's
  EXPECT_TRUE(undo->popover.isShown());
  EXPECT_EQ(seconds(), "2s");
  undo->dismiss("b");
  EXPECT_FALSE(undo->popover.isShown());
}

TEST_F(UndoSendPopoverTest, AButtonInNoWindowShowsNothingButCounts) {
  platform::Button loose("x");
  // With no window to show from, the countdown still runs and clears the id at its end, here with
  // null callbacks.
  undo->show(loose, "a", "s", 3, nullptr, nullptr);
  EXPECT_FALSE(undo->popover.isShown());
  EXPECT_EQ(undo->currentId, "a");
  driver.advance(3.001);
  EXPECT_EQ(undo->currentId, std::nullopt);
}

TEST(UndoSendBannerTest, Subtitle) {
  EXPECT_EQ(UndoSendBanner::subtitle("  Lunch plans \n"), "Lunch plans");
  EXPECT_EQ(UndoSendBanner::subtitle(" \r\n\t"), "Your Message");
  EXPECT_EQ(UndoSendBanner::subtitle(""), "Your Message");
}

}  // namespace
