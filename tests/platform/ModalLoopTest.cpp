#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/DatePicker.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/Timer.h"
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

// A modal session runs the loop in the modal-panel mode: a default-mode timer waits until the
// session ends (then fires once for what it missed), a common-mode timer and the main queue go on.
TEST_F(ModalLoopTest, AModalSessionRunsInTheModalPanelModeSoDefaultModeTimersWait) {
  int defaultFires = 0;
  int commonFires = 0;
  int modalFires = 0;
  int menuPassFires = 0;
  auto plain = Timer::scheduled(1.0, true, RunLoopMode::defaultMode, [&](Timer&) { ++defaultFires; });
  auto common = Timer::scheduled(1.0, true, RunLoopMode::common, [&](Timer&) { ++commonFires; });
  auto modal = Timer::scheduled(1.0, true, RunLoopMode::modalPanel, [&](Timer&) { ++modalFires; });
  auto menuPass = Timer::scheduled(1.0, true, RunLoopMode::defaultMode | RunLoopMode::eventTracking,
                                   [&](Timer&) { ++menuPassFires; });
  std::vector<RunLoopMode> modesSeen;
  int defaultFiresInSession = -1;
  int menuPassFiresInSession = -1;
  Panel panel(Rect::make(0, 0, 200, 100), WindowStyle::titled);
  const TimeInterval start = RunLoop::main().uptime();
  MainQueue::asyncAfter(2.5, [&] { modesSeen.push_back(RunLoop::main().currentMode()); });
  MainQueue::asyncAfter(10.5, [&] {
    defaultFiresInSession = defaultFires;
    menuPassFiresInSession = menuPassFires;
    SharedApplication::stopModal(7);
  });
  int response = 0;
  MainQueue::async([&] { response = SharedApplication::runModal(panel); });
  driver.advance(0.5);  // the session starts at once and ends 10.5 s later
  EXPECT_EQ(response, 7);
  EXPECT_DOUBLE_EQ(RunLoop::main().uptime() - start, 10.5);
  EXPECT_EQ(commonFires, 10);
  EXPECT_EQ(modalFires, 10);
  EXPECT_EQ(defaultFiresInSession, 0) << "nothing in the default mode ran inside the session";
  EXPECT_EQ(menuPassFiresInSession, 0) << "default and event tracking are not the modal-panel mode";
  EXPECT_EQ(modesSeen, std::vector<RunLoopMode>{RunLoopMode::modalPanel});
  EXPECT_EQ(defaultFires, 1) << "the overdue fire, once, when the session has ended";
  EXPECT_EQ(menuPassFires, 1);
  driver.advance(1.0);
  EXPECT_EQ(modalFires, 10) << "outside the session the modal-panel mode does not run";
  EXPECT_EQ(defaultFires, 2);
  EXPECT_EQ(commonFires, 11);
}

TEST_F(ModalLoopTest, CommonModesAreDefaultEventTrackingAndModalPanel) {
  for (const RunLoopMode running : {RunLoopMode::defaultMode, RunLoopMode::eventTracking, RunLoopMode::modalPanel}) {
    EXPECT_TRUE(modeAccepts(RunLoopMode::common, running));
    EXPECT_TRUE(modeAccepts(running, running));
  }
  EXPECT_FALSE(modeAccepts(RunLoopMode::defaultMode, RunLoopMode::modalPanel));
  EXPECT_FALSE(modeAccepts(RunLoopMode::defaultMode, RunLoopMode::eventTracking));
  EXPECT_FALSE(modeAccepts(RunLoopMode::eventTracking, RunLoopMode::modalPanel));
  EXPECT_FALSE(modeAccepts(RunLoopMode::defaultMode | RunLoopMode::eventTracking, RunLoopMode::modalPanel));
  EXPECT_TRUE(modeAccepts(RunLoopMode::defaultMode | RunLoopMode::eventTracking, RunLoopMode::eventTracking));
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
