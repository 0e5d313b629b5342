#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/DatePicker.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ModalLoopTest : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    SharedApplication::setTerminationHandler(nullptr);
    WorldTest::TearDown();
  }
};

TEST_F(ModalLoopTest, QuittingDuringAModalLoopEndsTheLoopFirstThenTerminatesOnce) {
  Panel panel(Rect::make(0, 0, 200, 100), WindowStyle::titled);
  int terminated = 0;
  SharedApplication::setTerminationHandler([&] { ++terminated; });
  MainQueue::async([] { SharedApplication::terminate(); });
  EXPECT_EQ(SharedApplication::runModal(panel), SharedApplication::kModalAbortResponse);
  EXPECT_EQ(SharedApplication::modalWindow(), nullptr);
  EXPECT_EQ(terminated, 0);
  driver.runUntilIdle();
  EXPECT_EQ(terminated, 1);
  // Outside a modal loop it terminates at once.
  SharedApplication::terminate();
  EXPECT_EQ(terminated, 2);
}

TEST_F(ModalLoopTest, TheDatePickerStepsItsSelectedElementOnlyWhileEnabled) {
  const Calendar calendar = Calendar::current();
  const Date start = *calendar.startOfDay(dateFromUnixTime(1'706'702'400));  // 31 Jan 2024, noon UTC
  DatePicker picker;
  picker.setDateValue(start);
  picker.selectElement(Calendar::Unit::month);
  picker.stepUp();
  EXPECT_EQ(picker.dateValue(), calendar.addingMonths(start, 1));
  EXPECT_EQ(calendar.daysBetween(start, picker.dateValue()), 29);  // cut to 29 Feb
  picker.selectElement(Calendar::Unit::day);
  picker.stepDown();
  EXPECT_EQ(calendar.daysBetween(start, picker.dateValue()), 28);
  picker.setEnabled(false);
  const Date held = picker.dateValue();
  picker.stepUp();
  EXPECT_EQ(picker.dateValue(), held);
}

}  // namespace
