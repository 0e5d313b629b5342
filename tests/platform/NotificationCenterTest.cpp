#include "platform/NotificationCenter.h"
#include "tests/support/TestWorld.h"

#include <vector>

using namespace platform;

namespace {

class NotificationCenterTest : public testsupport::WorldTest {};

TEST_F(NotificationCenterTest, InProcessPostsAreSynchronousAndObserversCanLeave) {
  auto& center = NotificationCenter::shared();
  std::vector<std::string> heard;
  NotificationCenter::Token token = 0;
  token = center.addObserver("QuorvelPowerModeChanged", [&](const Notification& note) {
    heard.push_back(note.name);
    center.removeObserver(token);  // leaving while being told is safe
  });
  center.addObserver("QuorvelOther", [&](const Notification&) { heard.push_back("other"); });
  center.post("QuorvelPowerModeChanged");
  center.post("QuorvelPowerModeChanged");
  EXPECT_EQ(heard, std::vector<std::string>{"QuorvelPowerModeChanged"});
}

TEST_F(NotificationCenterTest, DistributedPostsArriveOnALaterTurnWithTheirUserInfo) {
  auto& center = DistributedCenter::shared();
  std::optional<Notification> heard;
  center.addObserver("com.apple.accessibility.api", [&](const Notification& note) { heard = note; });
  // Another process's post, as a test injects it.
  center.post(Notification{"com.apple.accessibility.api", "com.apple.accessibility", {{"trusted", true}}});
  EXPECT_FALSE(heard.has_value());
  driver.runUntilIdle();
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->object, "com.apple.accessibility");
  EXPECT_EQ(heard->userInfo.at("trusted"), Value(true));
}

}  // namespace
