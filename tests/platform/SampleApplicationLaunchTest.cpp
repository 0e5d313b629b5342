/*
 * Opens sample applications and documents through Workspace and checks which applications then
 * count as running and which is frontmost. Every request is answered or takes effect later, so the
 * tests drain the loop before looking at the result. The cases cover launching, reopening,
 * choosing an application for a document, and bundles that are refused with an error.
 */
#include "platform/Files.h"
#include "platform/SystemLocations.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class SampleApplicationLaunchTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The samples are seeded after the base set-up, into the world it has prepared.
    driver.seedSampleApplications();
  }

  // What the completion handler delivered: the application on success, the error on refusal.
  struct Answer {
    std::optional<RunningApplication> app;
    std::optional<OpenError> error;
  };
  Answer open(const std::string& path, OpenConfiguration configuration = {}) {
    Answer answer;
    bool answered = false;
    // The handler writes to locals by reference, which works because the loop is drained before
    // this function returns.
    Workspace::openApplication(path, configuration,
                               [&](std::optional<RunningApplication> app, std::optional<OpenError> error) {
                                 answer = {std::move(app), std::move(error)};
                                 answered = true;
                               });
    EXPECT_FALSE(answered);  // never inside the call
    driver.runUntilIdle();
    EXPECT_TRUE(answered);
    return answer;
  }
  static long running(const std::string& identifier) {
    // Counts entries instead of testing for presence, so a second instance of the same application
    // would show as 2.
    return std::ranges::count(Workspace::runningBundleIdentifiers(), identifier);
  }
};

TEST_F(SampleApplicationLaunchTest, AnInstalledSampleStartsOnceAndComesForwardWhenOpenedAgain) {
  const std::string safari = SystemLocations::path("/Applications/Safari.app");
  const Answer first = open(safari);
  ASSERT_TRUE(first.app.has_value());
  EXPECT_FALSE(first.error.has_value());
  EXPECT_EQ(first.app->bundleIdentifier, "com.apple.Safari");
  EXPECT_EQ(first.app->localizedName, "Safari");
  EXPECT_EQ(first.app->bundlePath, safari);
  EXPECT_EQ(running("com.apple.Safari"), 1);
  ASSERT_TRUE(Workspace::frontmostApplication().has_value());
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, first.app->processIdentifier);

  const std::string terminal = SystemLocations::path("/System/Applications/Utilities/Terminal.app");
  OpenConfiguration inBackground;
  // A launch that does not activate must leave Safari in front, although Terminal started later.
  inBackground.activates = false;
  EXPECT_TRUE(open(terminal, inBackground).app.has_value());
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, first.app->processIdentifier);

  const Answer again = open(safari);
  ASSERT_TRUE(again.app.has_value());
  // The same process identifier shows that the running instance was brought back, not replaced by
  // a new one.
  EXPECT_EQ(again.app->processIdentifier, first.app->processIdentifier);
  EXPECT_EQ(running("com.apple.Safari"), 1);

  // Opening a file with a sample application starts that application too.
  Workspace::open(writeFile("photo.png", "png"), SystemLocations::path("/System/Applications/Preview.app"), {});
  driver.runUntilIdle();
  EXPECT_EQ(running("com.apple.Preview"), 1);
}

TEST_F(SampleApplicationLaunchTest, ADocumentOpensInTheSystemsDefaultApplicationForItsKind) {
  const std::string preview = SystemLocations::path("/System/Applications/Preview.app");
  // The upper-case extension checks that a document's kind is matched regardless of case.
  const std::string pdf = writeFile("Report.PDF", "%PDF");
  EXPECT_EQ(Workspace::urlForApplicationToOpen(pdf), preview);
  // The default application leads the list, followed by the others that can open the file.
  EXPECT_EQ(Workspace::urlsForApplicationsToOpen(pdf),
            (std::vector<std::string>{preview, SystemLocations::path("/Applications/Safari.app")}));
  // A folder counts as a document too, and Finder is its application.
  EXPECT_EQ(Workspace::urlForApplicationToOpen(home()), SystemLocations::path("/System/Library/CoreServices/Finder.app"));

  EXPECT_TRUE(Workspace::open(pdf));
  driver.runUntilIdle();
  EXPECT_EQ(running("com.apple.Preview"), 1);
  // A kind no application of the system opens starts nothing.
  EXPECT_TRUE(Workspace::open(writeFile("notes.xyz", "x")));
  driver.runUntilIdle();
  // The single entry is Preview, left running from the PDF above.
  EXPECT_EQ(Workspace::runningBundleIdentifiers().size(), 1u);
}

TEST_F(SampleApplicationLaunchTest, ABundleWithItsOwnExecutableOrOutsideTheSystemIsNotSimulated) {
  const std::string withExecutable = SystemLocations::path("/Applications/Keynote.app");
  // Adding a file under Contents/MacOS is all that sets this bundle apart from the samples that do
  // launch.
  ASSERT_TRUE(Files::writeAtomically(withExecutable + "/Contents/MacOS/Keynote", "#!/bin/sh\n", Files::kPlainFile));
  EXPECT_TRUE(open(withExecutable).error.has_value());
  EXPECT_EQ(running("com.apple.iWork.Keynote"), 0);

  const std::string elsewhere = home() + "/Downloads/Safari.app";
  ASSERT_TRUE(Files::createFolders(elsewhere + "/Contents", Files::kPlainFolder));
  // The copy carries Safari's own Info.plist and therefore its identifier, so only its location
  // can be the reason for the refusal.
  const std::string plist = readFile(SystemLocations::path("/Applications/Safari.app/Contents/Info.plist"));
  ASSERT_TRUE(Files::writeAtomically(elsewhere + "/Contents/Info.plist", plist, Files::kPlainFile));
  EXPECT_TRUE(open(elsewhere).error.has_value());
  // Counting by identifier also shows that the installed Safari was not started in place of the
  // copy.
  EXPECT_EQ(running("com.apple.Safari"), 0);
}

}  // namespace
