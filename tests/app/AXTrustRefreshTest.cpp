#include "app/AXTrustRefresh.h"

#include "app/DodiRerDiag.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AXTrustRefreshTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AXTrustRefresh::resetForTesting();
    DodiRerDiag::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    AXTrustRefresh::start();
  }
  void TearDown() override {
    AXTrustRefresh::resetForTesting();
    WorldTest::TearDown();
  }

  // The system announcing a change of the grant.
  void announce() {
    platform::DistributedCenter::shared().post(platform::Notification{AXTrustRefresh::notice, "com.apple.accessibility", {}});
  }
  // Notices posted by this process.
  long reposts() const {
    const auto& posted = platform::DistributedCenter::shared().postedForTesting();
    return std::ranges::count_if(posted, [](const auto& n) { return n.name == AXTrustRefresh::notice && n.object.empty(); });
  }
  long diagLines() const {
    const std::string log = readFile(home() + "/Library/Logs/Quorvel-diag/cover.log");
    long n = 0;
    for (auto at = log.find("AXTRUST"); at != std::string::npos; at = log.find("AXTRUST", at + 1)) ++n;
    return n;
  }
};

TEST_F(AXTrustRefreshTest, OneAnnouncementRepostsAtOneAndFourSecondsAndIgnoresItsOwnEchoes) {
  announce();
  driver.advance(0.99);
  EXPECT_EQ(reposts(), 0);
  driver.advance(0.02);
  EXPECT_EQ(reposts(), 1);
  driver.advance(2.98);
  EXPECT_EQ(reposts(), 1);
  driver.advance(0.02);
  EXPECT_EQ(reposts(), 2);
  // Both re-posts came back to our own observer inside the guard.
  driver.advance(30);
  EXPECT_EQ(reposts(), 2);
  EXPECT_EQ(diagLines(), 1);
}

TEST_F(AXTrustRefreshTest, GuardSwallowsTenSecondsAndLetsGoAfter) {
  announce();
  driver.advance(10.0);
  announce();
  driver.advance(0.1);
  EXPECT_EQ(AXTrustRefresh::lastBurstForTesting(), 0.0);
  driver.advance(0.4);  // 10.5 s after the burst began
  announce();
  driver.advance(5);
  EXPECT_NEAR(AXTrustRefresh::lastBurstForTesting(), 10.5, 1e-9);
  EXPECT_EQ(reposts(), 4);
  EXPECT_EQ(diagLines(), 2);
}

TEST_F(AXTrustRefreshTest, StartingTwiceListensOnce) {
  AXTrustRefresh::start();
  announce();
  driver.advance(5);
  EXPECT_EQ(reposts(), 2);
}

}  // namespace
