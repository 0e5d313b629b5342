#include "app/WorkspaceUtilities.h"

#include "tests/support/TestWorld.h"

using namespace platform;

namespace {

using WorkspaceUtilitiesTest = testsupport::WorldTest;

TEST_F(WorkspaceUtilitiesTest, ApplicationBundlesOpenAsApplicationsAndTheRestWithTheirHandler) {
  struct Case {
    const char* url;
    const char* happening;
  };
  for (const Case c : {Case{"/Applications/Utilities/Terminal.app", "open app /Applications/Utilities/Terminal.app"},
                       Case{"file:///Applications/My%20Tools.app/", "open app /Applications/My Tools.app/"},
                       Case{"/Users/me/Projects.APP", "open url /Users/me/Projects.APP"},
                       Case{"https://example.com/help", "open url https://example.com/help"},
                       Case{"/Users/me/notes.txt", "open url /Users/me/notes.txt"}}) {
    driver.desktop().clearHappenings();
    WorkspaceUtilities::openAppOrURL(c.url);
    ASSERT_FALSE(driver.happenings().empty()) << c.url;
    EXPECT_EQ(driver.happenings().front(), c.happening);
  }
}

}  // namespace
