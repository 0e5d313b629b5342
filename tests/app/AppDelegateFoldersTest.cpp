/*
 * Drives the app delegate's quick-access folders in a launched test app. The stored favourite and
 * recent lists are written straight into the defaults, folders are made under the test home, and
 * the delegate then filters, records or toggles. Results are checked on both sides: the entries
 * shown, and the lists AppSettings still holds, because filtering for display must not rewrite
 * what is stored.
 */
#include "tests/app/AppDelegateFixture.h"

#include "platform/Files.h"

#include <gmock/gmock.h>

namespace {

using testsupport::AppDelegateTest;
using Paths = std::vector<std::string>;

class AppDelegateFoldersTest : public AppDelegateTest {
 protected:
  // Returns the path without a trailing slash; tests add one where they need that spelling. The
  // check is EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string folder(const std::string& relative) {
    const std::string path = home() + "/" + relative;
    EXPECT_TRUE(platform::Files::createFolders(path, 0755).has_value());
    return path;
  }
  static void setList(const std::string& key, const Paths& paths) {
    set(key, platform::ValueArray(paths.begin(), paths.end()));
  }
  static std::vector<std::string> names(const std::vector<AppDelegate::QuickAccessFolder>& list) {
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
  const Paths favorites{home() + "/", work + "/", home() + "/Gone", home() + "/notes.txt"};
  setList("settings.foldersFavorites", favorites);
  // Eight recents besides the favourite "Work": the cap comes before the existence test, so "Music"
  // (ninth) does not show.
  Paths recents{work, "/"};
  for (int i = 0; i < 7; ++i) recents.push_back(home() + "/missing" + std::to_string(i));
  recents.push_back(music);
  setList("settings.foldersRecents", recents);

  auto entries = app.quickAccessEntries();
  EXPECT_THAT(names(entries.favorites), ::testing::ElementsAre("Home", "Work"));
  EXPECT_EQ(entries.favorites[1].url, work + "/");
  EXPECT_THAT(names(entries.recents), ::testing::ElementsAre("/"));  // "Work" is a favourite
  EXPECT_EQ(AppSettings::shared().foldersFavorites(), favorites);

  set("settings.foldersTrackRecents", false);
  EXPECT_TRUE(app.quickAccessEntries().recents.empty());
  app.recordFolderRecent(music);
  EXPECT_EQ(AppSettings::shared().foldersRecents(), recents);

  set("settings.foldersTrackRecents", true);
  // The path is normalised to home/Music before it is stored. The list held ten entries and is cut
  // to eight with Music in front, so Music now falls inside the cap and shows.
  app.recordFolderRecent(home() + "/./Music/../Music");
  EXPECT_EQ(AppSettings::shared().foldersRecents().front(), music);
  EXPECT_EQ(AppSettings::shared().foldersRecents().size(), 8u);
  EXPECT_THAT(names(app.quickAccessEntries().recents), ::testing::ElementsAre("Music", "/"));
}

TEST_F(AppDelegateFoldersTest, TogglingAFavouriteStoresTheList) {
  AppDelegate& app = launch();
  const std::string work = folder("Work");
  setList("settings.foldersFavorites", {work + "/"});
  // Stored with a slash, toggled without: both spellings mean the same folder, so this removes it.
  // Adding it back below stores the form without the slash.
  app.toggleFavorite(work);
  EXPECT_TRUE(AppSettings::shared().foldersFavorites().empty());
  app.toggleFavorite(work + "/");
  EXPECT_EQ(AppSettings::shared().foldersFavorites(), (Paths{work}));
}

}  // namespace
