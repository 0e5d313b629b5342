/*
 * Checks that changes in a watched folder reach a handler on the main thread as write, rename and
 * link flags, that unsuitable paths give an error in place of a watch, and that destroying a watch
 * silences it. Tests open a watch through the fixture, change real files, then run the main queue
 * until the collected deliveries show the expected flags. Deliveries arrive only while that queue
 * runs, and the last test uses this to hold one back.
 */
#include "platform/FolderWatch.h"

#include "platform/RunLoop.h"
#include "tests/support/TestWorld.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;

namespace {

class FolderWatchTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    folder_ = home() + "/Store";
    // Both folders lie under the same home because rename and hard links do not work across file
    // systems.
    outside_ = home() + "/Elsewhere";
    std::filesystem::create_directory(folder_);
    std::filesystem::create_directory(outside_);
  }

  // The handler keeps a reference to the vector, so callers declare the vector before the watch. A
  // failed open is recorded here and returned as null, which callers must check before going on.
  std::unique_ptr<FolderWatch> watch(std::vector<FolderChanges>& deliveries) {
    auto opened = FolderWatch::open(folder_, [&deliveries](FolderChanges changes) {
      EXPECT_TRUE(RunLoop::main().isMainThread());
      deliveries.push_back(changes);
    });
    EXPECT_TRUE(opened.has_value());
    return opened ? std::move(*opened) : nullptr;
  }

  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the caller goes on.
  static void writePlain(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string folder_;
  std::string outside_;
};

// Combines the flags of all deliveries, since one change may be reported in several pieces. With
// no deliveries all flags stay as FolderChanges starts them.
FolderChanges merged(const std::vector<FolderChanges>& deliveries) {
  FolderChanges all;
  for (const auto& changes : deliveries) {
    all.write = all.write || changes.write;
    all.rename = all.rename || changes.rename;
    all.link = all.link || changes.link;
  }
  return all;
}

TEST_F(FolderWatchTest, WritesRenamesAndLinksEachReachTheMainQueue) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder, const std::string& outside)> change;
    // A pointer to the flag that the change must set, so that one loop can check a different flag
    // for each case.
    bool FolderChanges::*expected;
  };
  const std::vector<Case> cases = {
      {"write into an existing file",
       [](const std::string& folder, const std::string&) { writePlain(folder + "/Index.plist", "new"); },
       &FolderChanges::write},
      {"rename from outside into the folder",
       [](const std::string& folder, const std::string& outside) {
         std::filesystem::rename(outside + "/staged", folder + "/Index.plist");
       },
       &FolderChanges::rename},
      {"hard link into the folder",
       [](const std::string& folder, const std::string& outside) {
         // A failing ASSERT leaves only this lambda; the loop that called it carries on.
         ASSERT_EQ(::link((outside + "/staged").c_str(), (folder + "/hard").c_str()), 0);
       },
       &FolderChanges::link},
      {"symbolic link into the folder",
       [](const std::string& folder, const std::string& outside) {
         ASSERT_EQ(::symlink((outside + "/staged").c_str(), (folder + "/soft").c_str()), 0);
       },
       &FolderChanges::link},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Both files are written before the watch opens so that they cause no events in it. The staged
    // file is made anew for each case because the rename moves it away.
    writePlain(folder_ + "/Index.plist", "old");
    writePlain(outside_ + "/staged", "staged");
    std::vector<FolderChanges> deliveries;
    auto watcher = watch(deliveries);
    ASSERT_NE(watcher, nullptr);
    driver.runUntilIdle();
    EXPECT_TRUE(deliveries.empty());  // opening reports nothing

    testCase.change(folder_, outside_);
    // Waits for the expected flag alone; other flags may be set by the same change and are not
    // checked.
    EXPECT_TRUE(runMainQueueUntil([&] { return merged(deliveries).*testCase.expected; }));
    // Removing a name that does not exist returns false and does not throw, so this can follow
    // every case.
    std::filesystem::remove(folder_ + "/hard");
    std::filesystem::remove(folder_ + "/soft");
  }
}

TEST_F(FolderWatchTest, AFolderThatCannotBeOpenedGivesNoWatch) {
  // The link leads to a real folder, so the refusal comes from the link itself and not from its
  // target.
  std::filesystem::create_directory_symlink(folder_, home() + "/Linked");
  writePlain(home() + "/plain", "not a folder");
  struct Case {
    std::string path;
    FolderWatchError expected;
  };
  const std::vector<Case> cases = {
      {home() + "/Missing", FolderWatchError::missing},
      {home() + "/Missing/Store", FolderWatchError::missing},
      {home() + "/Linked", FolderWatchError::symbolicLink},
      {home() + "/plain", FolderWatchError::notAFolder},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    auto opened = FolderWatch::open(testCase.path, [](FolderChanges) { ADD_FAILURE() << "no watch, no event"; });
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), testCase.expected);
  }
}

TEST_F(FolderWatchTest, BurstOfChangesArrivesAsOneSetAndNothingAfterTheWatchIsDestroyed) {
  std::vector<FolderChanges> deliveries;
  auto watcher = watch(deliveries);
  ASSERT_NE(watcher, nullptr);
  driver.runUntilIdle();

  // A store writer's atomic replace: create, write, rename into place.
  writePlain(folder_ + "/Index.plist.tmp", "store");
  std::filesystem::rename(folder_ + "/Index.plist.tmp", folder_ + "/Index.plist");
  // Compares the merged flags, so the three may come in one delivery or several.
  ASSERT_TRUE(runMainQueueUntil([&] { return merged(deliveries) == FolderChanges{true, true, true}; }));

  // A delivery already queued on the main queue when the watch goes must not reach the handler.
  deliveries.clear();
  const std::size_t before = RunLoop::main().pendingCountForTesting();
  writePlain(folder_ + "/later", "later");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Spins without running the main queue, so the delivery is queued but stays unhandled. The
  // deadline of two seconds keeps a lost event from hanging the test.
  while (RunLoop::main().pendingCountForTesting() <= before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  // Without a pending delivery the final check would pass without testing anything.
  ASSERT_GT(RunLoop::main().pendingCountForTesting(), before);
  // The watch goes while its delivery is still queued; only then is the queue run.
  watcher.reset();
  driver.runUntilIdle();
  EXPECT_TRUE(deliveries.empty());
}

}  // namespace
