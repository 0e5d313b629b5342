#include "app/FolderPromptPopover.h"

#include "platform/Button.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class FolderPromptPopoverTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = std::make_unique<Panel>(Rect::make(900, 876, 24, 24), WindowStyle::borderless);
    item->setLevel(WindowLevel::statusBar);
    item->orderFront();
    editor = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(editor);
    prompt = std::make_unique<FolderPromptPopover>();
  }
  void TearDown() override {
    prompt.reset();
    item.reset();
    WorldTest::TearDown();
  }

  FolderPromptPopover::Prompt naming() {
    FolderPromptPopover::Prompt p;
    p.title = "Move To A New Folder";
    p.message = "Name this folder.";
    p.nameHandler = [this](const std::string& name) { names.push_back(name); };
    return p;
  }
  // The screen-recording notice, counting its confirms in `confirmed`.
  static FolderPromptPopover::Prompt recordingNotice(int& confirmed) {
    FolderPromptPopover::Prompt notice;
    notice.title = "Screen Recording Needed";
    notice.editable = false;
    notice.confirmTitle = "Open Settings";
    notice.cancelTitle = "Later";
    notice.confirmHandler = [&confirmed] { ++confirmed; };
    return notice;
  }
  void present(const FolderPromptPopover::Prompt& p, bool passive = false) {
    prompt->present(p, *item->contentView(), std::nullopt, passive);
  }
  bool happened(const std::string& line) {
    return std::ranges::find(driver.happenings(), line) != driver.happenings().end();
  }

  std::unique_ptr<Panel> item;
  pid_t editor = 0;
  std::unique_ptr<FolderPromptPopover> prompt;
  std::vector<std::string> names;
};

TEST_F(FolderPromptPopoverTest, ConfirmHandsTheTrimmedNameOverExactlyOnceWhicheverWayTheCloseArrives) {
  for (const bool animates : {true, false}) {
    names.clear();
    prompt->popover.setAnimates(animates);
    present(naming());
    ASSERT_TRUE(prompt->popover.isShown());
    prompt->content.field->setStringValue("  Work projects \n");
    prompt->content.confirm();
    EXPECT_FALSE(prompt->popover.isShown());
    EXPECT_EQ(names, (std::vector<std::string>{"Work projects"})) << "animates " << animates;
    // A second confirm of the same showing, before or after the close arrives, hands nothing.
    prompt->content.confirm();
    driver.runUntilIdle();
    prompt->content.confirm();
    EXPECT_EQ(names.size(), 1u);
    EXPECT_FALSE(prompt->content.nameHandler);
  }
}

TEST_F(FolderPromptPopoverTest, ANoticeConfirmRunsItsHandlerInBothCloseOrders) {
  for (const bool animates : {true, false}) {
    int confirmed = 0;
    prompt->popover.setAnimates(animates);
    present(recordingNotice(confirmed));
    EXPECT_TRUE(prompt->content.field->isHidden());
    prompt->content.confirm();
    driver.runUntilIdle();
    EXPECT_EQ(confirmed, 1);
  }
}

TEST_F(FolderPromptPopoverTest, AnEmptyOrBlankNameClosesWithoutAHandler) {
  for (const char* typed : {"", "   ", " \n\t "}) {
    present(naming());
    prompt->content.field->setStringValue(typed);
    prompt->content.confirm();
    EXPECT_FALSE(prompt->popover.isShown());
  }
  EXPECT_TRUE(names.empty());
}

TEST_F(FolderPromptPopoverTest, ReturnConfirmsAndEscapeCancelsWhileThePromptHasTheFocus) {
  present(naming());
  EXPECT_TRUE(SharedApplication::isActive());
  ASSERT_NE(prompt->popover.window(), nullptr);
  EXPECT_TRUE(prompt->popover.window()->isKeyWindow());
  EXPECT_EQ(prompt->popover.window()->firstResponder(), prompt->content.field);
  driver.postKey(0, "D");
  driver.postKey(0, "o");
  driver.postKey(0, "c");
  driver.postKey(0, "s");
  driver.postKey(KeyCode::returnKey, "\r");
  EXPECT_EQ(names, (std::vector<std::string>{"Docs"}));
  EXPECT_FALSE(prompt->popover.isShown());

  present(naming());
  prompt->content.field->setStringValue("Ignored");
  driver.postKey(KeyCode::escape, "\x1b");
  EXPECT_FALSE(prompt->popover.isShown());
  driver.runUntilIdle();
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(FolderPromptPopoverTest, ANoticeWithoutAFieldFocusesItsConfirmButton) {
  FolderPromptPopover::Prompt notice;
  notice.title = "Hide more icons?";
  notice.editable = false;
  notice.confirmHandler = [] {};
  present(notice);
  EXPECT_EQ(prompt->popover.window()->firstResponder(), prompt->content.confirmButton);
}

TEST_F(FolderPromptPopoverTest, APassiveNoticeLeavesTheFocusAndHandsItBackAfterItsButtons) {
  int confirmed = 0;
  FolderPromptPopover::Prompt notice;
  notice.title = "Screen Recording Needed";
  notice.editable = false;
  notice.confirmHandler = [&] { ++confirmed; };
  driver.desktop().clearHappenings();
  present(notice, true);
  EXPECT_FALSE(happened("activate self"));
  EXPECT_FALSE(SharedApplication::isActive());
  EXPECT_EQ(prompt->frontPidBehindPassive, editor);
  // Another application comes forward while the notice is up; it is the one to go back to.
  const pid_t mail = driver.launchApp("com.example.Mail", "Mail");
  driver.activateApp(mail);
  EXPECT_EQ(prompt->frontPidBehindPassive, mail);

  // The click on a button leaves the workspace reporting the program in front although it
  // is not active.
  driver.desktop().setFrontmostPid(ProcessInfo::processIdentifier());
  driver.setAppActiveOverride(false);
  driver.desktop().clearHappenings();
  prompt->content.cancel();
  driver.advance(0.09);
  EXPECT_FALSE(happened("activate " + std::to_string(mail)));
  driver.advance(0.02);
  EXPECT_TRUE(happened("activate " + std::to_string(mail)));
  EXPECT_EQ(confirmed, 0);
}

// A passive notice leaves the other application in front: one click on either button closes it
// with that button's result.
TEST_F(FolderPromptPopoverTest, APassiveNoticesButtonsActOnTheFirstClick) {
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirm" : "cancel");
    int confirmed = 0;
    present(recordingNotice(confirmed), true);
    ASSERT_FALSE(SharedApplication::isActive());
    ASSERT_TRUE(prompt->popover.isShown());
    clickOn(confirm ? *prompt->content.confirmButton : *prompt->content.cancelButton);
    driver.advance(0.2);
    EXPECT_FALSE(prompt->popover.isShown());
    EXPECT_EQ(confirmed, confirm ? 1 : 0);
  }
}

TEST_F(FolderPromptPopoverTest, TheHandBackLooksAtTheFrontATenthOfASecondLaterNotAtTheClose) {
  struct Case {
    const char* what;
    bool confirm;
    bool programActive;
    bool programFrontmost;
    bool handsBack;
  };
  const Case cases[] = {
      {"confirm, program frontmost but inactive", true, false, true, true},
      {"program became active", false, true, true, false},
      {"another application came forward", false, false, false, false},
  };
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  for (const Case& c : cases) {
    driver.setAppActiveOverride(std::nullopt);
    FolderPromptPopover::Prompt notice;
    notice.title = "Screen Recording Needed";
    notice.editable = false;
    notice.confirmHandler = [] {};
    driver.activateApp(editor);
    present(notice, true);
    ASSERT_EQ(prompt->frontPidBehindPassive, editor) << c.what;
    // At the close the program looks frontmost and inactive; what counts is the state 0.1 s on.
    driver.desktop().setFrontmostPid(ProcessInfo::processIdentifier());
    driver.setAppActiveOverride(false);
    if (c.confirm) prompt->content.confirm();
    else prompt->content.cancel();
    driver.advance(0.05);
    driver.desktop().setFrontmostPid(c.programFrontmost ? ProcessInfo::processIdentifier() : other);
    driver.setAppActiveOverride(c.programActive);
    driver.desktop().clearHappenings();
    driver.advance(0.1);
    EXPECT_EQ(happened("activate " + std::to_string(editor)), c.handsBack) << c.what;
  }
}

TEST_F(FolderPromptPopoverTest, AConfirmThatBringsTheProgramForwardNeverHandsTheFocusBack) {
  FolderPromptPopover::Prompt notice;
  notice.title = "Open Settings?";
  notice.editable = false;
  notice.confirmBringsAppForward = true;
  notice.confirmHandler = [] {};
  present(notice, true);
  driver.desktop().setFrontmostPid(ProcessInfo::processIdentifier());
  driver.setAppActiveOverride(false);
  driver.desktop().clearHappenings();
  prompt->content.confirm();
  driver.advance(1);
  EXPECT_FALSE(happened("activate " + std::to_string(editor)));
}

TEST_F(FolderPromptPopoverTest, AClickInAnotherApplicationClosesWithoutAHandler) {
  present(naming());
  prompt->content.field->setStringValue("Half typed");
  driver.postClick(Point{300, 500});
  EXPECT_FALSE(prompt->popover.isShown());
  driver.runUntilIdle();
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(prompt->content.nameHandler);
  EXPECT_FALSE(prompt->monitor);
}

TEST_F(FolderPromptPopoverTest, ShowingAgainWhileShownKeepsTheNewHandlers) {
  for (const bool animates : {true, false}) {
    names.clear();
    prompt->popover.setAnimates(animates);
    FolderPromptPopover::Prompt first = naming();
    first.nameHandler = [this](const std::string& name) { names.push_back("first " + name); };
    present(first);
    present(naming());
    driver.runUntilIdle();  // the first showing's close arrives now when it animates
    ASSERT_TRUE(prompt->popover.isShown());
    prompt->content.field->setStringValue("Later");
    prompt->content.confirm();
    EXPECT_EQ(names, (std::vector<std::string>{"Later"})) << "animates " << animates;
  }
}

TEST_F(FolderPromptPopoverTest, LongButtonTitlesWidenThePromptButShortOnesNeverNarrowIt) {
  present(naming());
  EXPECT_EQ(prompt->content.field->fittingSize().width, 240);
  EXPECT_EQ(prompt->content.messageLabel->preferredMaxLayoutWidth(), 240);
  EXPECT_EQ(prompt->popover.contentSize().width, 240 + 2 * 14);

  FolderPromptPopover::Prompt wide = naming();
  wide.confirmTitle = "Move Everything To The New Folder Now";
  wide.cancelTitle = "Keep Everything Where It Is";
  present(wide);
  const double buttons = std::ceil(prompt->content.cancelButton->fittingSize().width + 8 +
                                   prompt->content.confirmButton->fittingSize().width);
  ASSERT_GT(buttons, 240);
  for (View* constrained : prompt->content.widthConstraints) EXPECT_EQ(constrained->fittingSize().width, buttons);
  EXPECT_EQ(prompt->content.titleLabel->preferredMaxLayoutWidth(), buttons);
  EXPECT_EQ(prompt->popover.contentSize().width, buttons + 2 * 14);
  // The confirm button sits at the right edge of its row.
  const Rect confirm = prompt->content.confirmButton->convertToWindow(prompt->content.confirmButton->bounds());
  const Rect field = prompt->content.field->convertToWindow(prompt->content.field->bounds());
  EXPECT_EQ(confirm.maxX(), field.maxX());
}

TEST_F(FolderPromptPopoverTest, ThePromptHangsBelowTheButton) {
  present(naming());
  const Rect frame = prompt->popover.window()->frame();
  EXPECT_EQ(frame.maxY(), 876);
  EXPECT_EQ(frame.midX(), 912);
  const std::string dump = prompt->content.view().dumpTree();
  EXPECT_NE(dump.find("\"Move To A New Folder\""), std::string::npos);
  EXPECT_NE(dump.find("\"Name this folder.\""), std::string::npos);
  EXPECT_NE(dump.find("\"Save\" key=return"), std::string::npos);
  EXPECT_NE(dump.find("\"Cancel\" key=escape"), std::string::npos);
}

}  // namespace
