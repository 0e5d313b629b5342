/*
 * Checks how Full Disk Access is detected and shown. FullDiskAccess::isGranted probes a few
 * protected files and reports access as soon as one of them can be read, and the status label
 * turns that answer into text and colour. The label probes when it is created, when the
 * application becomes active and when it joins a window, so the tests change the files on disk and
 * then trigger one of these events.
 */
#include "launchers/FullDiskAccess.h"
#include "launchers/FullDiskAccessStatusLabel.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLocations.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

namespace {

class FullDiskAccessTest : public testsupport::WorldTest {
 protected:
  // Text and colour are checked as a pair, since a refresh has to change both.
  void expectGranted(const FullDiskAccessStatusLabel& label) {
    EXPECT_EQ(label.stringValue(), "\u2713 Granted");
    EXPECT_EQ(label.textColor(), platform::DynamicColor(platform::NamedColor::systemGreen));
  }
  void expectNotGranted(const FullDiskAccessStatusLabel& label) {
    EXPECT_EQ(label.stringValue(), "Not Granted");
    EXPECT_EQ(label.textColor(), platform::DynamicColor(platform::NamedColor::secondaryLabel));
  }
};

TEST_F(FullDiskAccessTest, AnyOneReadableProbeFileGrantsAccess) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  // Each case creates exactly one probe file. Some are empty and none is a real database, because
  // being able to read the file is what counts, not its contents.
  const std::vector<Case> cases = {
      {"home TCC database", [&] { writeFile("Library/Application Support/com.apple.TCC/TCC.db", ""); }},
      {"system TCC database",
       [&] {
         // The system-wide path goes through SystemLocations, so the file lands where the probe
         // looks in the simulated world. Its parent folder has to be created first.
         const std::string path = platform::SystemLocations::path("/Library/Application Support/com.apple.TCC/TCC.db");
         ASSERT_TRUE(platform::Files::createFolders(path.substr(0, path.rfind('/')), 0755).has_value());
         ASSERT_TRUE(platform::Files::writeAtomically(path, "", 0644).has_value());
       }},
      {"cloud tabs", [&] { writeFile("Library/Safari/CloudTabs.db", "x"); }},
      {"only the bookmarks", [&] { writeFile("Library/Safari/Bookmarks.plist", "<plist/>"); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Each case starts from nothing readable.
    for (const char* path : {"Library/Application Support/com.apple.TCC/TCC.db", "Library/Safari/CloudTabs.db",
                             "Library/Safari/Bookmarks.plist"}) {
      (void)platform::Files::remove(home() + "/" + path);
    }
    (void)platform::Files::remove(platform::SystemLocations::path("/Library/Application Support/com.apple.TCC/TCC.db"));
    // Proves that the clean-up worked, so the positive answer below can only come from the file
    // this case creates.
    EXPECT_FALSE(FullDiskAccess::isGranted());
    each.prepare();
    EXPECT_TRUE(FullDiskAccess::isGranted());
    // Created after the file, so the label's first probe already finds it.
    FullDiskAccessStatusLabel label;
    expectGranted(label);
  }
}

TEST_F(FullDiskAccessTest, NoProbeFileMeansNotGranted) {
  FullDiskAccessStatusLabel label;
  expectNotGranted(label);
  EXPECT_EQ(FullDiskAccess::settingsPaneURL(), "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
}

TEST_F(FullDiskAccessTest, BecomingActiveOrJoiningAWindowRunsTheProbeAgain) {
  auto label = std::make_unique<FullDiskAccessStatusLabel>();
  expectNotGranted(*label);

  // The user grants it in System Settings, then comes back.
  writeFile("Library/Safari/Bookmarks.plist", "<plist/>");
  const pid_t settings = driver.launchApp("com.apple.systempreferences", "System Settings");
  // Another application becoming active must not refresh the label, even though the file is
  // already there.
  driver.activateApp(settings);
  expectNotGranted(*label);
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  expectGranted(*label);

  // Joining a window refreshes too; leaving one does not.
  ASSERT_TRUE(platform::Files::remove(home() + "/Library/Safari/Bookmarks.plist").has_value());
  platform::Window window(platform::Rect::make(0, 0, 300, 100), platform::WindowStyle::titled);
  auto& content = window.setContentView(std::make_unique<platform::View>());
  auto& placed = content.addSubview(std::move(label));
  // The move is announced by hand, which makes the label probe again now that the file is gone.
  placed.noteMovedToWindow();
  expectNotGranted(placed);

  // A label that is gone no longer listens.
  writeFile("Library/Safari/Bookmarks.plist", "<plist/>");
  // Removal hands ownership back, so the reset destroys the label. The notification posted
  // afterwards would reach a dead object if the label were still registered.
  auto gone = placed.removeFromSuperview();
  gone.reset();
  platform::NotificationCenter::shared().post(platform::SharedApplication::kDidBecomeActiveNotification);
}

}  // namespace
