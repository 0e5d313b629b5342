// Pointer moves reach the active application: global monitors hear moves over the program's
// own windows while it is in the background, local monitors only while it is active.

#include "platform/EventMonitor.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

using namespace platform;

namespace {

class MouseMoveMonitorTest : public testsupport::WorldTest {};

TEST_F(MouseMoveMonitorTest, MovesOverOwnWindowsGoWhereTheActiveApplicationIs) {
  Panel panel(Rect::make(0, 600, 300, 300), WindowStyle::borderless);
  panel.orderFront();
  int global = 0;
  int local = 0;
  EventMonitor::addGlobal(eventMask(EventType::mouseMoved), [&](const Event&) { ++global; });
  EventMonitor::addLocal(eventMask(EventType::mouseMoved), [&](const Event& event) -> std::optional<Event> {
    ++local;
    return event;
  });

  const pid_t other = driver.launchApp("com.example.Other", "Other");
  driver.activateApp(other);
  ASSERT_FALSE(SharedApplication::isActive());
  driver.postMouseMove(Point{50, 250});  // over our panel
  driver.postMouseMove(Point{800, 800});  // elsewhere
  EXPECT_EQ(global, 2);
  EXPECT_EQ(local, 0);

  SharedApplication::activateIgnoringOtherApps();
  driver.postMouseMove(Point{50, 250});
  EXPECT_EQ(global, 2);
  EXPECT_EQ(local, 1);
}

}  // namespace
