#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopRenderer.h"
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

namespace {

class PlainContent : public ViewController {
 protected:
  std::unique_ptr<View> loadView() override { return std::make_unique<View>(Rect::make(0, 0, 200, 100)); }
};

// Whether the bar draws the item's button highlighted, as its record says.
bool drawnHighlighted(const StatusItem& item) {
  const sim::SimStatusItem* record = sim::Desktop::shared().bar().item(item.barId());
  return record && record->buttonHighlighted;
}

TEST_F(StatusItemMenuTest, TheButtonIsDrawnHighlightedWhileItsMenuOrAPopoverFromItIsOpen) {
  Menu menu;
  menu.addItem("Hide Icons", [](MenuItem&) {});
  item->setMenu(&menu);
  std::optional<bool> whileTracking;
  MainQueue::asyncAfter(0.1, [&] {
    whileTracking = drawnHighlighted(*item);
    if (Menu* tracking = Menu::trackingMenu()) tracking->cancelTracking();
  });
  EXPECT_FALSE(drawnHighlighted(*item));
  driver.postClick(buttonCentre());
  driver.runUntilIdle();
  EXPECT_EQ(whileTracking, true);
  EXPECT_FALSE(drawnHighlighted(*item)) << "the highlight goes with the menu";
  item->setMenu(nullptr);

  // A popover shown from the button keeps it highlighted until it closes, or until it is
  // shown from somewhere else; one shown from another view leaves the button alone.
  auto content = std::make_unique<PlainContent>();
  Popover popover;
  popover.setContentViewController(content.get());
  popover.setContentSize(Size{200, 100});
  popover.setAnimates(false);
  popover.show(item->button()->bounds(), *item->button(), RectEdge::minY);
  EXPECT_TRUE(drawnHighlighted(*item));
  EXPECT_TRUE(item->button()->isHighlighted());
  popover.close();
  EXPECT_FALSE(drawnHighlighted(*item));

  Window other(Rect::make(200, 200, 300, 200), WindowStyle::titled);
  other.setContentView(std::make_unique<View>(Rect::make(0, 0, 300, 200)));
  popover.show(item->button()->bounds(), *item->button(), RectEdge::minY);
  popover.show(other.contentView()->bounds(), *other.contentView(), RectEdge::minY);
  EXPECT_FALSE(drawnHighlighted(*item));
  popover.close();

  {
    Popover shortLived;
    shortLived.setContentViewController(content.get());
    shortLived.setContentSize(Size{200, 100});
    shortLived.show(item->button()->bounds(), *item->button(), RectEdge::minY);
    EXPECT_TRUE(drawnHighlighted(*item));
  }
  EXPECT_FALSE(drawnHighlighted(*item)) << "a popover destroyed while shown leaves no highlight behind";
}

TEST_F(StatusItemMenuTest, AHighlightedButtonIsDrawnWithTheSystemsPillBehindIt) {
  const Rect frame = *item->button()->frameOnScreen();
  const Rect global = Rect::make(frame.minX() - 2, 0, frame.width() + 4, 24);
  const auto picture = [&] {
    return sim::DesktopRenderer::renderArea(sim::Desktop::shared(), 0, global, 2, sim::DesktopRenderer::Filter{});
  };
  const auto plain = picture();
  item->button()->highlight(true);
  const auto lit = picture();
  ASSERT_TRUE(plain && lit);
  // Away from the glyph, inside the item, the pill darkens the light bar.
  const int x = 6, y = 24;
  EXPECT_LT(lit->pixel(x, y).r + 0, plain->pixel(x, y).r + 0);
}

}  // namespace
