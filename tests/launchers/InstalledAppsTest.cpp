/*
 * Checks the scan for installed applications and the folders proposed from their categories. The
 * scan tests install bundles into the simulated system folders and compare what InstalledApps::all
 * returns: one entry per identity, sorted by name. The category test needs no disk: it feeds
 * hand-made InstalledApp values to AppCategories::proposedFolders, which groups the applications
 * that are not yet in a folder.
 */
#include "launchers/AppCategories.h"
#include "launchers/InstalledApps.h"
#include "platform/Files.h"
#include "platform/SystemLocations.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestWorld.h"

#include <algorithm>

namespace {

class InstalledAppsTest : public testsupport::WorldTest {
 protected:
  // Without an id the bundle carries no identifier, and the scan has to fall back on its path. A
  // failed installation is recorded as a test failure and yields an empty path, so the test runs
  // on.
  std::string install(const std::string& folder, const std::string& name, std::optional<std::string> id,
                      std::optional<std::string> category = std::nullopt) {
    const auto path = driver.installApplication(folder, name, id, category);
    EXPECT_TRUE(path.has_value()) << name;
    return path.value_or("");
  }
  static std::vector<std::string> names(const std::vector<InstalledApp>& apps) {
    std::vector<std::string> out;
    for (const auto& app : apps) out.push_back(app.name);
    return out;
  }
};

TEST_F(InstalledAppsTest, ScansBothFoldersOneLevelDeepFirstIdentityWinningSortedByName) {
  const std::string safari = install("/Applications", "Safari", "com.apple.Safari", "public.app-category.productivity");
  install("/System/Applications", "Safari", "com.apple.Safari");         // same identity: the copy above wins
  install("/System/Applications", "banana", "com.example.banana");
  // The identifiers "com.example.Apple" and "com.example.apple" are compared by exact case, which
  // is why neither replaces the other.
  install("/System/Applications", "Apple", "com.example.Apple");
  install("/Applications", "apple", "com.example.apple");                // differs only in case: both stay
  const std::string bare = install("/Applications", "Bare", std::nullopt);
  const std::string bare2 = install("/System/Applications", "Bare", std::nullopt);  // paths never collide
  install("/Applications", ".Hidden", "com.example.hidden");             // hidden entries are listed
  install("/Applications/Utilities", "Deep", "com.example.deep");        // subfolders are not entered
  // The extension is matched by case: "Shout.APP" is missing from the expected names.
  testsupport::writeBundle(platform::SystemLocations::path("/Applications/Shout.APP"), "com.example.shout", "");
  // A bundle whose information cannot be read still counts, under its path.
  ASSERT_TRUE(platform::Files::createFolders(platform::SystemLocations::path("/Applications/Broken.app/Contents"), 0755));
  ASSERT_TRUE(platform::Files::writeAtomically(platform::SystemLocations::path("/Applications/Broken.app/Contents/Info.plist"),
                                               "not a plist", 0644));

  const auto apps = InstalledApps::all();
  // Sorting ignores case. By plain byte order "Bare" and "Safari" would come before "apple" and
  // "banana".
  EXPECT_EQ(names(apps), (std::vector<std::string>{".Hidden", "apple", "Apple", "banana", "Bare", "Bare", "Broken", "Safari"}));
  const auto find = [&](const std::string& id) { return std::ranges::find(apps, id, &InstalledApp::bundleID); };
  ASSERT_NE(find("com.apple.Safari"), apps.end());
  // The path shows which copy was kept: the one in /Applications, along with its category.
  EXPECT_EQ(find("com.apple.Safari")->url, safari);
  EXPECT_EQ(find("com.apple.Safari")->category, "public.app-category.productivity");
  // For a bundle without an identifier, the path itself serves as bundleID.
  EXPECT_NE(find(bare), apps.end());
  EXPECT_NE(find(bare2), apps.end());
  EXPECT_NE(find(platform::SystemLocations::path("/Applications/Broken.app")), apps.end());
  EXPECT_EQ(find("com.example.Apple")->category, std::nullopt);
}

TEST_F(InstalledAppsTest, AMissingFolderContributesNothing) { EXPECT_TRUE(InstalledApps::all().empty()); }

TEST(AppCategoriesTest, ProposesFoldersOfAtLeastTwoFromTheCategories) {
  // The id doubles as the name, so the expected folders below can list the applications by the
  // same short word.
  auto app = [](std::string id, std::optional<std::string> category) {
    return InstalledApp{id, "/Applications/" + id + ".app", id, std::move(category)};
  };
  const std::vector<InstalledApp> apps = {
      app("chess", "public.app-category.games"),
      app("racer", "public.app-category.racing-games"),
      app("puzzle", "public.app-category.puzzle-games"),
      app("bank", "public.app-category.finance"),
      app("fake", "com.example.action-games"),        // the suffix alone is not enough
      app("odd", "public.app-category.unknown"),      // neither in the table nor a game
      app("paint", "public.app-category.graphics-design"),
      app("draw", "public.app-category.graphics-design"),
      app("filed", "public.app-category.graphics-design"),
      app("none", std::nullopt),
  };
  // The second argument holds the ids that already sit in a folder. "filed" is skipped, which
  // leaves "paint" and "draw", just enough for a folder, while "bank" is alone in its category and
  // gets none. Members keep the order of the input.
  EXPECT_EQ(AppCategories::proposedFolders(apps, {"filed"}),
            (std::vector<AppCategories::ProposedFolder>{{"Games", {"chess", "racer", "puzzle"}},
                                                        {"Graphics & Design", {"paint", "draw"}}}));
  // With these filed, no category has two applications left, so nothing is proposed.
  EXPECT_TRUE(AppCategories::proposedFolders(apps, {"chess", "racer", "puzzle", "paint", "draw", "filed"}).empty());
}

}  // namespace
