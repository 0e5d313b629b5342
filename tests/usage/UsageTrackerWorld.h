#pragma once

#include "app/PowerMonitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "tests/support/TestWorld.h"
#include "usage/ClaudeLiveProbe.h"
#include "usage/UsageTrackerController.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace usage {

// A world for the tracker: no Claude tool to find (a probe fails at once), the login shell a
// fixture, and the tracker and the probe's caches gone after each test.
class UsageTrackerWorldTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ::setenv("FAKE_SHELL_ANSWER", "", 1);
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    ClaudeLiveProbe::setLookupShellForTesting(fixture("fake-login-shell"));
    PowerMonitor::restartSharedForTesting();
    defaults().set("settings.claudeBinaryPath", platform::Value("/no/such/claude"));
  }
  void TearDown() override {
    tracker.reset();
    ClaudeLiveProbe::setLookupShellForTesting(std::nullopt);
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    WorldTest::TearDown();
  }

  static std::string fixture(const std::string& name) { return std::string(QUORVEL_TEST_FIXTURES) + "/" + name; }
  static platform::Defaults& defaults() { return platform::Defaults::standard(); }
  static platform::Date now() { return platform::Clock::now(); }

  std::unique_ptr<UsageTrackerController> tracker;
};

}  // namespace usage
