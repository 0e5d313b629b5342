/*
 * Checks that revealing a file or opening a folder leaves Finder with one window per folder, the
 * latest one in front. The single test is one running scenario: each step reads the window list as
 * the earlier steps left it, so the steps cannot be reordered.
 */
#include "platform/Workspace.h"
#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;

namespace {

class FileViewerTest : public testsupport::WorldTest {
 protected:
  // Finder's windows, front to back, by title.
  static std::vector<std::string> finderWindows() {
    std::vector<std::string> titles;
    for (const auto& window : WindowServer::windowList(WindowListOption::onScreenOnly)) {
      // Filtering keeps the list's order, so the ElementsAre checks below test the stacking as
      // well as the titles.
      if (window.bundleIdentifier == "com.apple.finder") titles.push_back(window.name);
    }
    return titles;
  }
  static std::optional<std::string> frontmost() {
    const auto app = Workspace::frontmostApplication();
    return app ? app->bundleIdentifier : std::nullopt;
  }
};

TEST_F(FileViewerTest, RevealingOrOpeningAFolderBringsFinderForwardWithOneWindowPerFolder) {
  std::filesystem::create_directories(home() + "/Projects/web");
  const std::string notes = writeFile("Projects/notes.txt", "n");

  Workspace::activateFileViewerSelecting({notes});
  EXPECT_EQ(frontmost(), "com.apple.finder");
  EXPECT_THAT(finderWindows(), ElementsAre("Projects"));

  EXPECT_TRUE(Workspace::open("file://" + home() + "/Projects/web"));
  // "web" joins in front and "Projects" stays open behind it; the next step depends on both being
  // there.
  EXPECT_THAT(finderWindows(), ElementsAre("web", "Projects"));

  // The same folder again: its window comes to the front, no second one.
  EXPECT_TRUE(Workspace::selectFile(notes, home() + "/Projects"));
  EXPECT_THAT(finderWindows(), ElementsAre("Projects", "web"));

  // A file or a package opens no Finder window.
  std::filesystem::create_directories(home() + "/Tool.app/Contents");
  EXPECT_TRUE(Workspace::open(notes));
  EXPECT_TRUE(Workspace::open(home() + "/Tool.app"));
  EXPECT_EQ(finderWindows().size(), 2u);
}

}  // namespace
