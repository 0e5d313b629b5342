#include "platform/SystemEvents.h"

#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/InputWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::EventSource;
using platform::EventSourceStateID;
using platform::EventType;
namespace ModifierFlag = platform::ModifierFlag;
using platform::Point;

constexpr auto kHID = EventSourceStateID::hidSystemState;
constexpr auto kAny = EventSource::kAnyInputEventType;

std::uint32_t raw(EventType type) { return static_cast<std::uint32_t>(type); }

void postAtHID(EventType type, Point at, std::uint64_t flags = 0) {
  platform::SystemEvent event;
  event.type = raw(type);
  event.location = at;
  event.flags = flags;
  platform::SystemEvents::post(platform::EventTapLocation::hid, event);
}

class InputIdleTest : public testsupport::WorldTest {};

TEST_F(InputIdleTest, WithoutInputTheIdleTimeIsTheTimeSinceBoot) {
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, kAny), platform::RunLoop::main().uptime());
  driver.advance(12);
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, raw(EventType::keyDown)),
                   platform::RunLoop::main().uptime());
}

// Every way input reaches the system restarts the idle time, for its own type and for "any".
TEST_F(InputIdleTest, EveryKindOfInputRestartsTheIdleTime) {
  struct Case {
    const char* what;
    EventType type;
    std::function<void(sim::Driver&)> act;
  };
  const std::vector<Case> cases = {
      {"a posted move", EventType::mouseMoved, [](sim::Driver&) { postAtHID(EventType::mouseMoved, {40, 40}); }},
      {"a hardware click", EventType::leftMouseDown, [](sim::Driver& d) { d.postClick({300, 300}); }},
      {"a hardware move", EventType::mouseMoved, [](sim::Driver& d) { d.postMouseMove({30, 300}); }},
      {"a typed key", EventType::keyDown, [](sim::Driver& d) { d.postKey(0, "a"); }},
      {"a scroll", EventType::scrollWheel, [](sim::Driver& d) { d.postScroll({300, 300}, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.advance(40);
    ASSERT_GE(EventSource::secondsSinceLastEventType(kHID, kAny), 40);
    c.act(driver);
    EXPECT_EQ(EventSource::secondsSinceLastEventType(kHID, kAny), 0);
    EXPECT_EQ(EventSource::secondsSinceLastEventType(kHID, raw(c.type)), 0);
    driver.advance(29.5);
    EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, kAny), 29.5);
  }
}

TEST_F(InputIdleTest, EachTypeKeepsItsOwnTimeAndAResetForgetsThem) {
  driver.postKey(0, "a");
  driver.advance(5);
  postAtHID(EventType::mouseMoved, {10, 10});
  driver.advance(2);
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, raw(EventType::keyDown)), 7);
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, raw(EventType::mouseMoved)), 2);
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, kAny), 2);

  sim::InputWorld::shared().reset();
  EXPECT_DOUBLE_EQ(EventSource::secondsSinceLastEventType(kHID, kAny), platform::RunLoop::main().uptime());
}

// The window server takes a posted Command press on a status item, follows the drags and
// drops the item where the button comes up.
class PostedCommandDragTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    const auto mask = platform::eventMask(EventType::leftMouseDown) | platform::eventMask(EventType::leftMouseUp);
    monitors = {platform::EventMonitor::addLocal(mask,
                                                 [this](const platform::Event& event) {
                                                   heard.push_back(event.type);
                                                   return std::optional(event);
                                                 }),
                platform::EventMonitor::addGlobal(mask, [this](const platform::Event& event) { heard.push_back(event.type); })};
  }
  void TearDown() override {
    for (const auto token : monitors) platform::EventMonitor::remove(token);
    WorldTest::TearDown();
  }
  std::optional<sim::PlacedItem> placed(std::uint64_t id) {
    for (const auto& item : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
      if (item.id == id) return item;
    }
    return std::nullopt;
  }
  std::unique_ptr<platform::StatusItem> ownItem(const std::string& name) {
    auto item = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
    item->setAutosaveName(name);
    item->button()->setTitle("Q");
    item->button()->setAction([this](const platform::Event& event) { actions.push_back(event.type); });
    return item;
  }
  // Press at `from`, drag in steps, release at `to`; all along y 12 with `flags`.
  static void drag(double from, double to, std::uint64_t flags) {
    postAtHID(EventType::mouseMoved, {from, 12});
    postAtHID(EventType::leftMouseDown, {from, 12}, flags);
    for (int i = 1; i <= 5; ++i) postAtHID(EventType::leftMouseDragged, {from + (to - from) * i / 5, 12}, flags);
    postAtHID(EventType::leftMouseUp, {to, 12}, flags);
  }

  std::vector<EventType> actions;
  // Button events that reached the program, its own windows or others'.
  std::vector<EventType> heard;
  std::vector<platform::EventMonitor::Token> monitors;
};

TEST_F(PostedCommandDragTest, AnOwnItemLandsAtTheDropAndItsPlaceIsRemembered) {
  auto item = ownItem("Tarnfold.usage");
  const pid_t weather = driver.launchApp("Weather", 2);
  const auto others = driver.itemsOf(weather);
  const double dropX = placed(others.back())->frame.minX() + 3;
  ASSERT_GT(placed(item->barId())->frame.minX(), dropX);

  drag(placed(item->barId())->frame.midX(), dropX, ModifierFlag::command);

  EXPECT_LT(placed(item->barId())->frame.maxX(), placed(others.back())->frame.maxX());
  const auto stored = platform::Defaults::standard().real("NSStatusItem Preferred Position Tarnfold.usage");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, driver.desktop().bar().item(item->barId())->position);
  EXPECT_EQ(driver.desktop().bar().knownSlots().at("Tarnfold.usage"), *stored);
  EXPECT_TRUE(heard.empty()) << "the program never sees the window server's drag";
  EXPECT_TRUE(actions.empty());
  EXPECT_FALSE(sim::InputWorld::shared().commandDragItem().has_value());
}

TEST_F(PostedCommandDragTest, AnotherApplicationsItemMovesToo) {
  const pid_t weather = driver.launchApp("Weather", 1);
  const pid_t clock = driver.launchApp("Clocky", 1);
  const std::uint64_t moving = driver.itemsOf(weather).front();
  const std::uint64_t anchor = driver.itemsOf(clock).front();
  ASSERT_GT(placed(moving)->frame.minX(), placed(anchor)->frame.minX());

  drag(placed(moving)->frame.midX(), placed(anchor)->frame.minX() + 3, ModifierFlag::command);

  EXPECT_LT(placed(moving)->frame.minX(), placed(anchor)->frame.minX());
  EXPECT_TRUE(heard.empty());
}

// Without Command the press is an ordinary click that reaches the button.
TEST_F(PostedCommandDragTest, OtherPressesAreClicksAndMoveNothing) {
  auto item = ownItem("Tarnfold.usage");
  const pid_t weather = driver.launchApp("Weather", 1);
  const std::uint64_t other = driver.itemsOf(weather).front();
  const double before = placed(item->barId())->frame.minX();

  drag(placed(item->barId())->frame.midX(), placed(other)->frame.minX() + 3, 0);
  EXPECT_EQ(placed(item->barId())->frame.minX(), before);
  EXPECT_EQ(heard, (std::vector<EventType>{EventType::leftMouseDown, EventType::leftMouseUp}));
  const double middle = placed(item->barId())->frame.midX();
  drag(middle, middle, 0);
  EXPECT_EQ(actions, std::vector<EventType>{EventType::leftMouseUp}) << "a click in place reaches the button";
}

// A hand on the mouse arranges the bar the same way: Command held, the button pressed on an
// icon, moves while it is held, and the release drops the icon there.
TEST_F(PostedCommandDragTest, AHandsCommandDragMovesTheItemAsAPostedOneDoes) {
  auto item = ownItem("Tarnfold.usage");
  const pid_t weather = driver.launchApp("Weather", 1);
  const std::uint64_t other = driver.itemsOf(weather).front();
  const double from = placed(item->barId())->frame.midX();
  const double to = placed(other)->frame.minX() + 3;
  ASSERT_GT(from, to);

  driver.postMouseDown({from, 12}, sim::MouseButton::left, ModifierFlag::command);
  EXPECT_TRUE(sim::InputWorld::shared().commandDragItem().has_value());
  for (int i = 1; i <= 4; ++i) driver.postMouseMove({from + (to - from) * i / 4, 12});
  driver.postMouseUp({to, 12}, sim::MouseButton::left, ModifierFlag::command);

  EXPECT_LT(placed(item->barId())->frame.maxX(), placed(other)->frame.maxX());
  EXPECT_TRUE(heard.empty()) << "the program never sees the window server's drag";
  EXPECT_TRUE(actions.empty());
  EXPECT_FALSE(sim::InputWorld::shared().commandDragItem().has_value());
}

// Whether the picture of the bar shows anything but its ground within `frame` (global points):
// the ground is the same all along a row, so ink is a pixel that differs from its row's first.
bool inkWithin(const platform::Image& bar, const platform::Rect& barFrame, const platform::Rect& frame) {
  const double scale = bar.scale();
  const int x0 = static_cast<int>(std::ceil((frame.minX() - barFrame.minX()) * scale));
  const int x1 = static_cast<int>(std::floor((frame.maxX() - barFrame.minX()) * scale));
  for (int y = 0; y < bar.height(); ++y) {
    for (int x = x0 + 1; x < x1; ++x) {
      if (!(bar.pixel(x, y) == bar.pixel(x0, y))) return true;
    }
  }
  return false;
}

// Half-way through the drag the held icon rides under the pointer and its slot stays open; the
// drop then places it as before.
TEST_F(PostedCommandDragTest, AHeldIconIsDrawnUnderThePointerWithItsSlotOpenUntilTheDrop) {
  const pid_t weather = driver.launchApp("Weather", 1);
  const pid_t clock = driver.launchApp("Clocky", 3);
  const std::uint64_t moving = driver.itemsOf(weather).front();
  std::uint64_t leftmost = driver.itemsOf(clock).front();
  for (const std::uint64_t id : driver.itemsOf(clock)) {
    if (placed(id)->frame.minX() < placed(leftmost)->frame.minX()) leftmost = id;
  }
  const platform::Rect slot = placed(moving)->frame;
  const double to = placed(leftmost)->frame.minX() + 3;
  const double halfway = (slot.midX() + to) / 2;
  const platform::Rect barFrame = driver.desktop().bar().layoutFor(driver.desktop(), 0)->bar;
  const auto picture = [&] { return sim::DesktopRenderer::renderArea(driver.desktop(), 0, barFrame, 2, {}); };
  ASSERT_TRUE(inkWithin(*picture(), barFrame, slot)) << "the icon is drawn in its slot before the drag";

  driver.postMouseDown({slot.midX(), 12}, sim::MouseButton::left, ModifierFlag::command);
  driver.postMouseMove({(slot.midX() + halfway) / 2, 12});
  driver.postMouseMove({halfway, 12});

  const auto held = driver.desktop().bar().heldItemFrame(*driver.desktop().bar().layoutFor(driver.desktop(), 0));
  ASSERT_TRUE(held.has_value());
  EXPECT_DOUBLE_EQ(held->midX(), halfway);
  EXPECT_DOUBLE_EQ(held->width(), slot.width());
  EXPECT_DOUBLE_EQ(held->minY(), slot.minY());
  ASSERT_LT(held->maxX(), slot.minX()) << "far enough that the two boxes do not overlap";
  // The bar keeps the slot where the icon was taken from, open, until the drop.
  EXPECT_EQ(placed(moving)->frame, slot);
  const auto during = picture();
  EXPECT_FALSE(inkWithin(*during, barFrame, slot)) << "the slot is empty while the icon is held";
  EXPECT_TRUE(inkWithin(*during, barFrame, *held)) << "the icon is drawn under the pointer";

  driver.postMouseUp({to, 12}, sim::MouseButton::left, ModifierFlag::command);
  EXPECT_FALSE(driver.desktop().bar().heldItem().has_value());
  EXPECT_LT(placed(moving)->frame.maxX(), placed(leftmost)->frame.maxX());
  EXPECT_TRUE(inkWithin(*picture(), barFrame, placed(moving)->frame)) << "dropped, it is drawn in its new slot";
  EXPECT_TRUE(heard.empty());
}

TEST_F(PostedCommandDragTest, APressBesideEveryItemTakesNothing) {
  const pid_t weather = driver.launchApp("Weather", 1);
  const std::uint64_t item = driver.itemsOf(weather).front();
  const double before = placed(item)->frame.minX();
  drag(5, before + 3, ModifierFlag::command);  // over the front application's menus
  EXPECT_FALSE(sim::InputWorld::shared().commandDragItem().has_value());
  EXPECT_EQ(placed(item)->frame.minX(), before);
}

}  // namespace
