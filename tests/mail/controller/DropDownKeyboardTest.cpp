#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SearchField.h"
#include "platform/Window.h"
#include "tests/mail/support/GmailControllerFixture.h"

#include <gtest/gtest.h>

namespace mail {
namespace {

const Account kDropDownAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};

class DropDownKeyboardTest : public mailtest::ControllerWorld {
 protected:
  platform::Point centreOf(const platform::View& view) const {
    const platform::Rect frame = view.convertToScreen(view.bounds());
    return {frame.midX(), kPrimaryHeight - frame.midY()};
  }
  // The first message row of the list.
  int firstMessageRow() {
    const auto& rows = controller->popoverVC().displayRows();
    const auto first = std::ranges::find_if(rows, [](const auto& row) { return std::holds_alternative<Envelope>(row); });
    return first == rows.end() ? -1 : static_cast<int>(first - rows.begin());
  }
};

TEST_F(DropDownKeyboardTest, ClickingCheckNowLeavesTheTypingInTheSearchFieldAndDownMovesTheList) {
  auto& mail = start({kDropDownAnn}, 3);
  open();
  driver.runUntilIdle();
  auto& field = mail.popoverVC().searchField();
  driver.postClick(centreOf(field));
  driver.typeText("Sub");
  const std::size_t callsBefore = providers[kDropDownAnn.id()]->calls.size();
  driver.postClick(centreOf(mail.popoverVC().checkNowButton()));
  driver.runUntilIdle();
  EXPECT_GT(providers[kDropDownAnn.id()]->calls.size(), callsBefore) << "Check Now still checks";
  driver.typeText("ject");
  driver.pressKey(platform::KeyCode::downArrow);
  driver.runUntilIdle();
  EXPECT_EQ(field.stringValue(), "Subject");
  ASSERT_NE(field.window(), nullptr);
  EXPECT_EQ(field.window()->firstResponder(), &field);
  const int first = firstMessageRow();
  ASSERT_GE(first, 0);
  EXPECT_EQ(mail.popoverVC().tableView().selectedRow(), first);
}

TEST_F(DropDownKeyboardTest, ARightClickOnARowsButtonOpensTheRowsMenuAndLeavesTheMessageAlone) {
  auto& mail = start({kDropDownAnn}, 2);
  open();
  driver.runUntilIdle();
  auto& table = mail.popoverVC().tableView();
  const int row = firstMessageRow();
  ASSERT_GE(row, 0);
  const std::string id = std::get<Envelope>(mail.popoverVC().displayRows()[static_cast<std::size_t>(row)]).id;
  auto* cell = dynamic_cast<MessageRowCell*>(table.viewAtRow(row));
  ASSERT_NE(cell, nullptr);
  for (platform::Button* button : {&cell->markButton(), &cell->trashButton()}) {
    std::vector<std::string> titles;
    platform::MainQueue::asyncAfter(0.1, [&titles] {
      platform::Menu* menu = platform::Menu::trackingMenu();
      if (!menu) return;
      for (std::size_t i = 0; i < menu->numberOfItems(); ++i) titles.push_back(menu->item(i)->title());
      menu->cancelTracking();
    });
    driver.postClick(centreOf(*button), sim::MouseButton::right);
    driver.runUntilIdle();
    ASSERT_FALSE(titles.empty()) << button->accessibilityLabel() << ": the row's menu opens";
    EXPECT_EQ(titles.back(), "Move To Trash");
  }
  EXPECT_EQ(providers[kDropDownAnn.id()]->count("trash:" + id), 0);
  EXPECT_EQ(providers[kDropDownAnn.id()]->count("markRead:" + id), 0);
  EXPECT_FALSE(mail.currentReader());
}

}  // namespace
}  // namespace mail
