#include "platform/InputState.h"

#include "tests/support/TestWorld.h"

using namespace platform;

namespace {

class InputStateTest : public testsupport::WorldTest {};

TEST_F(InputStateTest, DriverSetsWhatTheApplicationReadsAndTheWorldResetClearsIt) {
  EXPECT_FALSE(InputState::currentEvent().has_value());
  Event event{EventType::leftMouseDown, 7, Point{3.5, 4}, 999.5, SystemEvent{321, 1}};
  driver.setCurrentEvent(event);
  driver.movePointer(Point{100, 30});  // global: 30 pt below the top of the 900 pt screen
  driver.setPressedMouseButtons(0b1);

  auto current = InputState::currentEvent();
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->rawType(), 1u);
  EXPECT_EQ(current->systemEvent->integerValueField(SystemEvent::kSourceUnixProcessID), 321);
  EXPECT_EQ(current->systemEvent->integerValueField(SystemEvent::kSourceStateID), 1);
  EXPECT_EQ(InputState::mouseLocation(), (Point{100, 870}));
  EXPECT_EQ(InputState::pressedMouseButtons(), 1u);

  sim::Driver::resetWorldForTesting(home());
  EXPECT_FALSE(InputState::currentEvent().has_value());
  EXPECT_EQ(InputState::pressedMouseButtons(), 0u);
}

}  // namespace
