/*
 * Checks the data behind the Folders menu without opening it: quick access, the favourites and
 * recents lists, directory listings and the start folder. Each test launches the delegate first
 * and lays out the disk and the stored settings afterwards, so it also shows that these are read
 * when asked for, not kept from launch. Some paths come in uneven forms, with a trailing slash or
 * "..", which pins down which ones count as the same folder.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "launch/launchers/FoldersMenu.h"
#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace {

using testsupport::AppDelegateTest;
using Paths = std::vector<std::string>;

class AppDelegateFoldersTest : public AppDelegateTest {
 protected:
  std::string folder(const std::string& relative) {
    const std::string path = home() + "/" + relative;
    EXPECT_TRUE(platform::Files::createFolders(path, 0755).has_value());
    return path;
  }
  static void setList(const std::string& key, const Paths& paths) {
    set(key, platform::ValueArray(paths.begin(), paths.end()));
  }
  static std::vector<std::string> names(const std::vector<FoldersMenu::QuickAccessFolder>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.name);
    return out;
  }
};

TEST_F(AppDelegateFoldersTest, QuickAccessShowsExistingFoldersOnlyAndKeepsTheStoredLists) {
  AppDelegate& app = launch();
  const std::string work = folder("Work");
  const std::string music = folder("Music");
  ASSERT_TRUE(platform::Files::writeAtomically(home() + "/notes.txt", "x", 0644).has_value());
  // Only the first two survive: "Gone" does not exist and "notes.txt" is a file.
  const Paths favorites{home() + "/", work + "/", home() + "/Gone", home() + "/notes.txt"};
  setList("settings.foldersFavorites", favorites);
  // Eight recents besides the favourite "Work": the cap comes before the existence test, so "Music"
  // (ninth) does not show.
  Paths recents{work, "/"};
  for (int i = 0; i < 7; ++i) recents.push_back(home() + "/missing" + std::to_string(i));
  recents.push_back(music);
  setList("settings.foldersRecents", recents);

  auto entries = app.foldersMenu().quickAccessEntries();
  EXPECT_THAT(names(entries.favorites), ::testing::ElementsAre("Home", "Work"));
  EXPECT_EQ(entries.favorites[1].url, work + "/");
  // The favourite is stored with a trailing slash and the recent without one; they still match, so
  // the slash makes no difference.
  EXPECT_THAT(names(entries.recents), ::testing::ElementsAre("/"));  // "Work" is a favourite
  EXPECT_EQ(AppSettings::shared().foldersFavorites(), favorites);

  set("settings.foldersTrackRecents", false);
  EXPECT_TRUE(app.foldersMenu().quickAccessEntries().recents.empty());
  app.foldersMenu().recordFolderRecent(music);
  // With tracking off, recording changes nothing, and all ten stored paths are still there.
  EXPECT_EQ(AppSettings::shared().foldersRecents(), recents);

  set("settings.foldersTrackRecents", true);
  app.foldersMenu().recordFolderRecent(home() + "/./Music/../Music");
  // Both "." and ".." are resolved before the path is stored.
  EXPECT_EQ(AppSettings::shared().foldersRecents().front(), music);
  // The cap of eight is applied to the stored list when a folder is recorded; the ten paths stored
  // directly were returned whole above.
  EXPECT_EQ(AppSettings::shared().foldersRecents().size(), 8u);
  EXPECT_THAT(names(app.foldersMenu().quickAccessEntries().recents), ::testing::ElementsAre("Music", "/"));
}

TEST_F(AppDelegateFoldersTest, TogglingAFavouriteStoresTheList) {
  AppDelegate& app = launch();
  const std::string work = folder("Work");
  setList("settings.foldersFavorites", {work + "/"});
  // Removes the entry although it was stored with a slash; a plain text comparison would add a
  // second one instead.
  app.foldersMenu().toggleFavorite(work);
  EXPECT_TRUE(AppSettings::shared().foldersFavorites().empty());
  app.foldersMenu().toggleFavorite(work + "/");
  // Added back without the slash it was given with.
  EXPECT_EQ(AppSettings::shared().foldersFavorites(), (Paths{work}));
}

TEST_F(AppDelegateFoldersTest, ListingsSplitFoldersFromFilesAndPackages) {
  AppDelegate& app = launch();
  const std::string root = folder("List");
  folder("List/beta");
  folder("List/Alpha");
  folder("List/.cache");
  // A folder on disk, but counted as a package and so listed with the files.
  folder("List/Tool.app/Contents");
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"small.txt", "x"}, {"big.txt", "xxxxxxxx"}, {".hidden", "h"}}) {
    ASSERT_TRUE(platform::Files::writeAtomically(root + "/" + name, bytes, 0644).has_value());
  }
  const auto named = [](const std::vector<FoldersMenu::NamedURL>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.name);
    return out;
  };
  EXPECT_THAT(named(app.foldersMenu().directoryEntries(root, true)), ::testing::ElementsAre("Alpha", "beta"));
  // "Tool.app" comes last, so case is ignored: by byte value "T" would sort before "b".
  EXPECT_THAT(named(app.foldersMenu().directoryEntries(root, false)), ::testing::ElementsAre("big.txt", "small.txt", "Tool.app"));
  EXPECT_EQ(app.foldersMenu().directoryEntries(root + "/", true).front().url, root + "/Alpha");

  set("settings.foldersSortOrder", "size");
  // Largest first: "big.txt" has 8 bytes and "small.txt" has 1.
  EXPECT_THAT(named(app.foldersMenu().directoryEntries(root, false)), ::testing::ElementsAre("big.txt", "small.txt", "Tool.app"));
  set("settings.foldersShowHidden", true);
  EXPECT_THAT(named(app.foldersMenu().directoryEntries(root, true)), ::testing::ElementsAre(".cache", "Alpha", "beta"));
  EXPECT_EQ(app.foldersMenu().directoryEntries(root, false).size(), 4u);

  // A missing folder gives an empty list, the same as one that cannot be read.
  EXPECT_TRUE(app.foldersMenu().directoryEntries(root + "/missing", true).empty());
  if (::geteuid() != 0) {
    const std::string locked = folder("Locked");
    folder("Locked/inner");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_TRUE(app.foldersMenu().directoryEntries(locked, true).empty());
    ::chmod(locked.c_str(), 0755);
  }
}

TEST_F(AppDelegateFoldersTest, StartFolderFallsBackToHomeUnlessItIsAFolder) {
  AppDelegate& app = launch();
  const std::string work = folder("Work");
  ASSERT_TRUE(platform::Files::writeAtomically(home() + "/file", "x", 0644).has_value());
  struct Case {
    std::string stored, expected;
  };
  // A file, a missing folder and a path with a leading space all fall back to the home; the space
  // is not trimmed away.
  for (const auto& c : std::vector<Case>{{"", home()}, {work, work}, {home() + "/file", home()},
                                         {home() + "/gone", home()}, {" " + work, home()}}) {
    set("settings.foldersStartPath", c.stored);
    EXPECT_EQ(app.foldersStartURL(), c.expected) << c.stored;
  }
}

}  // namespace
