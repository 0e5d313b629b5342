#include "app/NotificationPermissionAsk.h"

#include "platform/NotificationCenter.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Ledger = NotificationPermissionAsk::NotificationAskLedger;
using Status = platform::NotificationAuthorizationStatus;

class NotificationPermissionAskTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    NotificationPermissionAsk::resetForTesting();
    platform::NotificationCenter::shared().addObserver(NotificationPermissionAsk::answered,
                                                       [this](const platform::Notification&) { ++answers_; });
  }

  sim::ShellWorld& world() { return sim::ShellWorld::shared(); }
  void expectLedger(int inFlight, int stamp) {
    const Ledger ledger = NotificationPermissionAsk::ledger();
    EXPECT_EQ(ledger.inFlight, inFlight);
    EXPECT_EQ(ledger.stamp, stamp);
  }

  int answers_ = 0;
};

TEST_F(NotificationPermissionAskTest, AnAnswerOnRecordMeansNoAsk) {
  for (const Status status : {Status::authorized, Status::denied}) {
    world().notificationStatus = status;
    NotificationPermissionAsk::requestIfNeeded();
    driver.runUntilIdle();
  }
  EXPECT_EQ(world().notificationSettingsReads, 2);
  EXPECT_TRUE(world().notificationRequests.empty());
  expectLedger(0, 0);
  EXPECT_EQ(answers_, 0);
}

TEST_F(NotificationPermissionAskTest, FirstAskCountsInAndOutAndAsksOnlyOnce) {
  NotificationPermissionAsk::requestIfNeeded();
  driver.runUntilIdle();
  ASSERT_EQ(world().notificationRequests.size(), 1u);
  using namespace platform::NotificationAuthorizationOption;
  EXPECT_EQ(world().notificationRequests[0], alert | sound);
  expectLedger(1, 1);
  EXPECT_EQ(answers_, 0);

  sim::answerNotificationRequests(sim::NotificationAnswer{true});
  driver.runUntilIdle();
  expectLedger(0, 2);
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(world().notificationStatus, Status::authorized);

  // Later triggers find the answer on record.
  NotificationPermissionAsk::requestIfNeeded();
  NotificationPermissionAsk::requestIfNeeded();
  driver.runUntilIdle();
  EXPECT_EQ(world().notificationRequests.size(), 1u);
  expectLedger(0, 2);
  EXPECT_EQ(answers_, 1);
}

TEST_F(NotificationPermissionAskTest, TwoTriggersTogetherBothAskAndAnErrorStillCountsOut) {
  NotificationPermissionAsk::requestIfNeeded();
  NotificationPermissionAsk::requestIfNeeded();
  driver.runUntilIdle();
  EXPECT_EQ(world().notificationRequests.size(), 2u);
  expectLedger(2, 2);

  sim::answerNotificationRequests(sim::NotificationAnswer{false, "The service is unavailable"});
  driver.runUntilIdle();
  expectLedger(0, 4);
  EXPECT_EQ(answers_, 2);
  EXPECT_EQ(world().notificationStatus, Status::notDetermined);
}

}  // namespace
