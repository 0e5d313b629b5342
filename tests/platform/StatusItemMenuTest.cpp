#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kPrimaryHeight = 900;

class StatusItemMenuTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("‹");
    item->button()->setAction([this](const Event& event) { actions.push_back(event.type); });
    item->button()->sendActionOn(eventMask(EventType::leftMouseUp) | eventMask(EventType::rightMouseUp));
  }
  void TearDown() override {
    item.reset();
    WorldTest::TearDown();
  }

  Point buttonCentre() const {
    const Rect frame = *item->button()->frameOnScreen();
    return Point{frame.midX(), kPrimaryHeight - frame.midY()};
  }

  // Clicks the item; while the menu tracks, notes where it hangs and picks its first row.
  void clickItemAndChooseFirstRow(sim::MouseButton button) {
    MainQueue::asyncAfter(0.1, [this] {
      Menu* tracking = Menu::trackingMenu();
      if (!tracking || !tracking->window()) return;
      menuFrame = tracking->window()->frame();
      driver.postClick(Point{menuFrame->minX() + 20, kPrimaryHeight - menuFrame->maxY() + Menu::kVerticalPadding + 5});
    });
    driver.postClick(buttonCentre(), button);
    driver.runUntilIdle();
  }

  std::unique_ptr<StatusItem> item;
  std::vector<EventType> actions;
  std::optional<Rect> menuFrame;
};

TEST_F(StatusItemMenuTest, WithAMenuAClickOpensItUnderTheItemInsteadOfSendingTheAction) {
  Menu menu;
  std::vector<std::string> chosen;
  menu.addItem("Hide Icons", [&](MenuItem& row) { chosen.push_back(row.title()); });
  item->setMenu(&menu);
  EXPECT_EQ(item->menu(), &menu);

  for (const auto button : {sim::MouseButton::left, sim::MouseButton::right}) {
    menuFrame.reset();
    clickItemAndChooseFirstRow(button);
    ASSERT_TRUE(menuFrame);
    // The menu's top-left corner is the item's bottom-left corner, just under the bar.
    const Rect itemFrame = *item->button()->frameOnScreen();
    EXPECT_EQ(menuFrame->minX(), itemFrame.minX());
    EXPECT_EQ(menuFrame->maxY(), itemFrame.minY());
  }
  EXPECT_EQ(chosen, (std::vector<std::string>{"Hide Icons", "Hide Icons"}));
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(Menu::trackingMenu(), nullptr);
}

TEST_F(StatusItemMenuTest, WithoutAMenuOrOnceItIsGoneClicksSendTheAction) {
  clickItemAndChooseFirstRow(sim::MouseButton::left);
  EXPECT_FALSE(menuFrame);
  EXPECT_EQ(actions, std::vector<EventType>{EventType::leftMouseUp});

  {
    Menu menu;
    menu.addItem("Show All Icons");
    item->setMenu(&menu);
    item->setMenu(nullptr);  // taken off again
    clickItemAndChooseFirstRow(sim::MouseButton::right);
    EXPECT_FALSE(menuFrame);
    item->setMenu(&menu);
  }
  // The menu was destroyed while attached: the item holds none.
  EXPECT_EQ(item->menu(), nullptr);
  clickItemAndChooseFirstRow(sim::MouseButton::left);
  EXPECT_FALSE(menuFrame);
  EXPECT_EQ(actions,
            (std::vector<EventType>{EventType::leftMouseUp, EventType::rightMouseUp, EventType::leftMouseUp}));
}

}  // namespace
