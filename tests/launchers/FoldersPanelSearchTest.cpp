/*
 * Drives the folders panel in a simulated world: files are created under the world's home folder,
 * keys and clicks go through driver, and driver.advance moves the virtual time that the debounce
 * runs on. The walk tests call walkSubtree directly and look at its hits; the panel tests open a
 * real controller on a status item and read its rows, labels and query state. Typed text filters
 * the folder's own entries at once, a debounced walk then adds deeper hits, and Shift-Return swaps
 * the walk for a metadata query until Escape. The last tests cover the shared Quick Look preview
 * and the row context menu.
 */
#include "launchers/FoldersPanelController.h"

#include "launchers/FoldersListing.h"
#include "launchers/FoldersTableView.h"
#include "app/FloatingListPanel.h"
#include "launchers/FoldersRecursiveSearch.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/MetadataQuery.h"
#include "platform/QuickLookPanel.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Shared base for the walk tests and the panel tests. It opens no panel itself, so the walk can be
// checked as a plain function from a folder tree to a list of hits.
class FoldersSearchWorld : public testsupport::WorldTest {
 protected:
  void mkdir(const std::string& relative) { ASSERT_TRUE(Files::createFolders(home() + "/" + relative, 0755).has_value()); }
  void link(const std::string& target, const std::string& relative) {
    ASSERT_EQ(::symlink((home() + "/" + target).c_str(), (home() + "/" + relative).c_str()), 0);
  }
  std::vector<FoldersSearchHit> walk(const std::string& root, const std::string& query, bool showHidden = false,
                                     std::size_t cap = 40, Date deadline = 0) {
    // Zero stands for "no deadline given" and becomes a minute from now on the platform clock,
    // since the current time cannot serve as a default argument that stays valid. The other limits
    // are fixed here, so a test varies only the cap and the deadline.
    if (deadline == 0) deadline = Clock::now() + 60;
    return FoldersPanelController::walkSubtree(home() + "/" + root, query, showHidden, 6, cap, 20000, deadline);
  }
  static std::vector<std::string> names(const std::vector<FoldersSearchHit>& hits) {
    std::vector<std::string> out;
    // A hit reads as name, "/" if it counts as a folder, then "@" and its depth below the root:
    // R/repoTop/repo1 gives "repo1/@2".
    for (const auto& hit : hits) out.push_back(hit.name + (hit.isFolder ? "/" : "") + "@" + std::to_string(hit.depth));
    return out;
  }
};

using FoldersWalkTest = FoldersSearchWorld;

TEST_F(FoldersWalkTest, SkipsRootChildrenSkipListPackagesLinksAndHiddenFolders) {
  // Entries directly under R have depth 1 and are left out of the hits even when they match, as
  // repoTop, node_modules and repo.txt do for their queries. Folders at that depth are still
  // entered, which is how repo1 is found below repoTop.
  for (const char* path : {"R/repoTop/repo1/x/repo-deep", "R/node_modules/repo-nm", "R/a/Tool.app/Contents/repo-in-app",
                           "R/a/.hidden-repo/repo-in-hidden", "R/a/node_modules/repo-in-nm", "R/a/.git/repo-in-git"}) {
    mkdir(path);
  }
  writeFile("R/repo.txt", "top");
  // If the walk followed this link, repo1 would turn up a second time at depth 3. The link itself
  // is a hit, and it counts as a file although it points to a folder.
  link("R/repoTop", "R/a/repo-link");

  const auto hits = walk("R", "repo");
  // The order among hits of equal depth is left open here; the depths themselves are checked
  // separately below.
  EXPECT_THAT(names(hits), UnorderedElementsAre("repo1/@2", "repo-link@2", "repo-deep/@4"));
  // Breadth first: depths never go down.
  EXPECT_TRUE(std::ranges::is_sorted(hits, {}, &FoldersSearchHit::depth));

  // A matching skip-list folder or package is a hit; its contents are not searched.
  EXPECT_THAT(names(walk("R", "node")), ElementsAre("node_modules/@2"));
  // A package is a directory on disk but is reported as a file, hence no "/" in the expected text.
  EXPECT_THAT(names(walk("R", "tool")), ElementsAre("Tool.app@2"));

  // Hidden files on: the dot-folder is listed and entered, ".git" is listed only.
  EXPECT_THAT(names(walk("R", "repo", true)),
              UnorderedElementsAre("repo1/@2", "repo-link@2", ".hidden-repo/@2", "repo-in-hidden/@3", "repo-deep/@4"));
  EXPECT_THAT(names(walk("R", "git", true)), ElementsAre(".git/@2"));
}

TEST_F(FoldersWalkTest, StopsAtTheHitCapAndAtAPassedDeadline) {
  // All 45 folders at depth 2 match, and each holds another match at depth 3. The cap of 40 is
  // therefore reached within depth 2, which a depth-first walk would not manage.
  for (int i = 0; i < 45; ++i) mkdir("R/level1/match" + std::to_string(i) + "/match-deeper");
  const auto hits = walk("R", "match");
  EXPECT_EQ(hits.size(), 40u);
  EXPECT_TRUE(std::ranges::all_of(hits, [](const FoldersSearchHit& hit) { return hit.depth == 2; }));
  // One second in the past: the walk gives up before it has collected anything.
  EXPECT_TRUE(walk("R", "match", false, 40, Clock::now() - 1).empty());
  // The 20000 folders taken from the queue include the root: a cap of one lists the root only.
  EXPECT_TRUE(FoldersPanelController::walkSubtree(home() + "/R", "match", false, 6, 40, 1, Clock::now() + 60).empty());
}

// Opens a controller over a small tree for each test. Both providers are replaced, so the panel
// starts at the test's home folder and reads real directory entries sorted by name, with hidden
// ones left out.
class FoldersPanelSearchTest : public FoldersSearchWorld {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    for (const char* path : {"Projects/repo-one", "Projects/web/repository", "Documents/Reports", "repos"}) mkdir(path);
    writeFile("Documents/Reports/repo-notes.txt", "n");
    writeFile("repo.md", "m");
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("F");
    panel = std::make_unique<FoldersPanelController>();
    panel->rootProvider = [this] { return home(); };
    panel->entriesProvider = [](const std::string& url) {
      FoldersPanelController::Listing listing;
      // foldersDirectoryEntries returns either folders or files, so the listing takes two calls,
      // folders first.
      for (const bool folders : {true, false}) {
        for (auto& entry : foldersDirectoryEntries(url, folders, false, FoldersSortOrder::name)) {
          (folders ? listing.folders : listing.files).push_back({entry.name, entry.path});
        }
      }
      return listing;
    };
    // The tree and both providers have to be in place by now, because opening the panel lists the
    // root folder.
    panel->open(item->button());
  }
  void TearDown() override {
    // The panel goes before the status item whose button it was opened on, and both go before the
    // world they run in.
    panel.reset();
    item.reset();
    WorldTest::TearDown();
  }
  void type(const std::string& text) {
    // Posts one key event per byte, so the text has to be ASCII; a multi-byte character would be
    // split.
    for (const char c : text) driver.postKey(0, std::string(1, c));
  }
  // Flattens the visible rows to "title", or to "title | subtitle" where a subtitle is set.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const auto& row : panel->displayRows) out.push_back(row.title + (row.subtitle ? " | " + *row.subtitle : ""));
    return out;
  }

  std::unique_ptr<StatusItem> item;
  std::unique_ptr<FoldersPanelController> panel;
};

TEST_F(FoldersPanelSearchTest, TypingFiltersAtOnceThenOneDebouncedWalkAddsDeeperHits) {
  type("re");
  // Typing "p" after 0.05 seconds restarts the debounce. Counted from "re", the delay would
  // already have run out at the next check, 0.169 seconds in; counted from "p", the steps of 0.119
  // and 0.002 close in on it from both sides.
  driver.advance(0.05);
  type("p");
  EXPECT_THAT(rows(), ElementsAre("repos", "repo.md"));  // the folder's own entries at once
  driver.advance(0.119);
  EXPECT_EQ(panel->walksStartedForTesting, 0);
  driver.advance(0.002);
  EXPECT_EQ(panel->walksStartedForTesting, 1);  // one walk, for all three characters
  // Ranked by score, then name; "Reports" matches "rep" too.
  EXPECT_THAT(rows(), ElementsAre("repos", "repo.md", "Reports | Documents", "repo-one | Projects", "repository | Projects/web",
                                  "repo-notes.txt | Documents/Reports"));
  EXPECT_EQ(panel->tableView().rowHeight(), FoldersPanelController::kFilterRowHeight);
}

TEST_F(FoldersPanelSearchTest, AWalkForAnOlderTextIsDropped) {
  type("repo");
  // Due with the debounce but posted after it: it types while that walk is under way.
  MainQueue::asyncAfter(FoldersPanelController::kSearchDebounce, [this] { type("-"); });
  // Runs the debounce and the queued "-" in one step. The first walk was started for "repo", so by
  // the time its hits could be shown the field reads "repo-" and they no longer belong to it.
  driver.advance(0.121);
  EXPECT_EQ(panel->walksStartedForTesting, 1);
  EXPECT_TRUE(panel->recursiveResults.empty());
  EXPECT_TRUE(rows().empty());  // nothing here is called "repo-"
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Matches");
  // The extra character started a debounce of its own, and this step lets the second walk begin.
  driver.advance(0.121);
  EXPECT_EQ(panel->walksStartedForTesting, 2);
  EXPECT_THAT(rows(), ElementsAre("repo-one | Projects", "repo-notes.txt | Documents/Reports"));  // "repo-" only
}

TEST_F(FoldersPanelSearchTest, EverywhereSearchesTheHomeFolderAndEscapeKeepsTheText) {
  // Gives the index a display name that differs from the folder's name on disk. The row title is
  // expected to follow the display name, while the subtitle still comes from the path.
  driver.setSpotlightDisplayName(home() + "/Projects/web/repository", "Repository (Web)");
  type("repo");
  driver.postKey(KeyCode::returnKey, "\r", ModifierFlag::shift);
  EXPECT_TRUE(panel->globalMode);
  EXPECT_EQ(panel->searchField().placeholderString(), "Search Everywhere");
  EXPECT_EQ(panel->footer().stringValue(), "Everywhere   ↩ open   space look   ⌘1–9 pick   esc local");
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Results");
  // The first part passes the debounce, the second gives the query time to deliver its first
  // results.
  driver.advance(0.121 + 0.2);
  ASSERT_NE(panel->metadataQuery, nullptr);
  EXPECT_EQ(panel->metadataQuery->predicate->argument, "*repo*");
  EXPECT_THAT(rows(), UnorderedElementsAre("repos | ~", "repo.md | ~", "Reports | ~/Documents", "repo-one | ~/Projects",
                                           "Repository (Web) | ~/Projects/web", "repo-notes.txt | ~/Documents/Reports"));
  const auto folder = std::ranges::find(panel->displayRows, std::string("Repository (Web)"), &FoldersDisplayRow::title);
  ASSERT_NE(folder, panel->displayRows.end());
  EXPECT_TRUE(folder->isFolder);

  driver.postKey(KeyCode::escape);
  EXPECT_FALSE(panel->globalMode);
  // Leaving the global mode drops the query and its observers together, so no late update can
  // refill the local rows.
  EXPECT_EQ(panel->metadataQuery, nullptr);
  EXPECT_TRUE(panel->metadataObservers.empty());
  EXPECT_EQ(panel->searchField().stringValue(), "repo");
  EXPECT_EQ(panel->searchField().placeholderString(), "Search Files");
  // Back to the folder's own entries at once, without subtitles; the deeper hits need another
  // debounce and walk.
  EXPECT_THAT(rows(), ElementsAre("repos", "repo.md"));
  driver.advance(0.121);
  EXPECT_EQ(rows().size(), 6u);  // the local walk resumed for the same text

}

TEST_F(FoldersPanelSearchTest, EverywhereRowsFollowFilesThatAppearAfterTheFirstResults) {
  type("repo");
  driver.postKey(KeyCode::returnKey, "\r", ModifierFlag::shift);
  driver.advance(0.121 + 0.2);
  ASSERT_EQ(rows().size(), 6u);
  // Moves off the initial selection, so that the final check can tell a kept row from a selection
  // that was reset.
  driver.postKey(KeyCode::downArrow);
  const auto selected = panel->selectedRowPath();
  ASSERT_TRUE(selected.has_value());

  // The index hears of the new file on its own thread; virtual time moves in small steps.
  writeFile("Projects/web/repo-later.txt", "new");
  // Real time, because the index works on a thread that virtual time does not control. If the file
  // is not seen within two seconds the loop ends and the next check fails, instead of the test
  // hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (rows().size() < 7 && std::chrono::steady_clock::now() < deadline) driver.advance(0.25);
  EXPECT_THAT(rows(), ::testing::Contains("repo-later.txt | ~/Projects/web"));
  EXPECT_EQ(panel->selectedRowPath(), selected);  // the update keeps the row the user is on
}

TEST_F(FoldersPanelSearchTest, EverywhereWithoutTextAsksForTextAndShowsNoRows) {
  // Blank text counts as no text: the panel enters the global mode but builds no query, even after
  // a full second.
  type("  ");
  driver.postKey(KeyCode::returnKey, "\r", ModifierFlag::shift);
  EXPECT_EQ(panel->emptyLabel().stringValue(), "Type to Search Everywhere");
  EXPECT_FALSE(panel->emptyLabel().isHidden());
  EXPECT_TRUE(panel->displayRows.empty());
  driver.advance(1);
  EXPECT_EQ(panel->metadataQuery, nullptr);
  type("zzzz-nothing");
  driver.advance(1);
  EXPECT_TRUE(panel->displayRows.empty());
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Results");
  // Closing drops the query and its observers.
  panel->close(false);
  EXPECT_EQ(panel->metadataQuery, nullptr);
  EXPECT_TRUE(panel->metadataObservers.empty());
}

TEST_F(FoldersPanelSearchTest, APanelGoneWhilePreviewingLeavesThePreviewNothingOfIt) {
  driver.postKey(KeyCode::space, " ");
  QuickLookPanel& preview = *QuickLookPanel::shared();
  ASSERT_TRUE(preview.isVisible());
  // The preview is a shared object that outlives the controller, so destroying the controller has
  // to close it and clear each pointer that leads back.
  panel.reset();
  EXPECT_FALSE(preview.isVisible());
  EXPECT_EQ(preview.dataSource, nullptr);
  EXPECT_EQ(preview.delegate, nullptr);
  EXPECT_EQ(preview.controller(), nullptr);
  preview.makeKeyAndOrderFront();  // shown again, it asks nobody that is gone
  Event down;
  down.type = EventType::keyDown;
  down.keyCode = KeyCode::downArrow;
  preview.keyDown(down);
  EXPECT_EQ(preview.currentItem(), std::nullopt);
}

TEST_F(FoldersPanelSearchTest, SpaceTogglesQuickLookArrowsFollowAndClosingGivesTheFieldBack) {
  // Copied as a string, so that it can still be compared after the selection has moved on.
  const std::string first = panel->displayRows[static_cast<std::size_t>(panel->tableView().selectedRow())].row.path;
  driver.postKey(KeyCode::space, " ");
  QuickLookPanel& preview = *QuickLookPanel::shared();
  ASSERT_TRUE(preview.isVisible());
  EXPECT_TRUE(panel->quickLookActive);
  EXPECT_TRUE(panel->shown);  // losing the key status to the preview does not close it
  // The row's path has no closing slash, while the item handed to the preview marks a folder with
  // one. That is also why the later check uses starts_with.
  EXPECT_EQ(preview.currentItem(), first + "/");
  EXPECT_EQ(preview.dataSource, panel.get());
  EXPECT_EQ(panel->searchField().stringValue(), "");  // the space was not typed
  panel->enterGlobalSearch();
  EXPECT_FALSE(panel->globalMode);  // not while previewing

  driver.postKey(KeyCode::downArrow);
  const auto& second = panel->displayRows[static_cast<std::size_t>(panel->tableView().selectedRow())].row;
  EXPECT_NE(second.path, first);
  EXPECT_TRUE(preview.currentItem()->starts_with(second.path));

  // The same key closes the preview again, and the panel takes back both the key window and the
  // focus in its search field, so typing can go on without a click.
  driver.postKey(KeyCode::space, " ");
  EXPECT_FALSE(preview.isVisible());
  EXPECT_FALSE(panel->quickLookActive);
  EXPECT_EQ(preview.dataSource, nullptr);
  EXPECT_TRUE(panel->panel().isKeyWindow());
  EXPECT_EQ(panel->panel().firstResponder(), &panel->searchField());

  // Nothing to preview on Settings; closing the panel takes a shown preview with it.
  panel->selectRow(static_cast<int>(panel->displayRows.size()) - 1);
  panel->toggleQuickLook();
  EXPECT_FALSE(preview.isVisible());
  // Selects an entry again, since the toggle does nothing on a row without a file behind it.
  panel->selectRow(panel->initialSelection());
  panel->toggleQuickLook();
  ASSERT_TRUE(preview.isVisible());
  panel->close(false);
  EXPECT_FALSE(preview.isVisible());
  EXPECT_FALSE(panel->quickLookActive);
}

TEST_F(FoldersPanelSearchTest, CommandYAloneTogglesQuickLookWhateverTheKeyTypes) {
  QuickLookPanel& preview = *QuickLookPanel::shared();
  // With Option or Shift added it is another shortcut; the letter is not typed either way.
  driver.pressKey(16, ModifierFlag::command | ModifierFlag::option);  // types "¥"
  driver.pressKey(16, ModifierFlag::command | ModifierFlag::shift);
  EXPECT_FALSE(preview.isVisible());
  driver.setCapsLock(true);  // caps lock does not count as a modifier
  driver.pressKey(16, ModifierFlag::command);
  EXPECT_TRUE(preview.isVisible());
  EXPECT_TRUE(panel->quickLookActive);
  EXPECT_EQ(preview.dataSource, panel.get());
  EXPECT_EQ(panel->searchField().stringValue(), "");
  driver.setCapsLock(false);
}

TEST_F(FoldersPanelSearchTest, TheRowContextMenuOffersFinderFavouritesAndOpenWith) {
  // Writer is the default for "md" files and so comes first in the menu, although Atom precedes it
  // by name.
  driver.setOpenHandlers("md", {"/Apps/Writer.app", "/Apps/Atom.app"}, std::string("/Apps/Writer.app"));
  // Folder paths reach the providers and callbacks with a closing slash, so the stored favourite
  // needs one to be recognised.
  std::vector<std::string> favorites{home() + "/repos/"};
  std::vector<std::string> toggled;
  std::vector<std::string> recents;
  panel->isFavoriteProvider = [&](const std::string& url) { return std::ranges::find(favorites, url) != favorites.end(); };
  panel->onToggleFavorite = [&](const std::string& url) { toggled.push_back(url); };
  panel->onRecordRecent = [&](const std::string& url) { recents.push_back(url); };
  // Right-clicks the row with the given title and returns the titles of its menu. The callback
  // that reads the menu is queued before the click, because the items have to be collected and the
  // tracking ended while the menu is open.
  const auto menuFor = [&](const std::string& title) {
    std::vector<std::string> items;
    // The position in displayRows doubles as the table's row index.
    const auto at = std::ranges::find(panel->displayRows, title, &FoldersDisplayRow::title) - panel->displayRows.begin();
    const Rect row = panel->tableView().convertToScreen(panel->tableView().rectOfRow(static_cast<int>(at)));
    MainQueue::asyncAfter(0.1, [&] {
      EXPECT_TRUE(panel->contextMenuOpen);
      Menu* menu = Menu::trackingMenu();
      for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
        items.push_back(menu->item(i)->isSeparatorItem() ? "---" : menu->item(i)->title());
      }
      menu->cancelTracking();
    });
    // Subtracting from 900 flips the vertical axis for the click: a row whose middle lies at 700
    // is clicked at 200.
    driver.postClick(Point{row.minX() + 20, 900 - row.midY()}, sim::MouseButton::right);
    driver.advance(0.01);
    return items;
  };
  EXPECT_THAT(menuFor("repos"), ElementsAre("Open in Finder", "Remove From Favorites"));
  EXPECT_FALSE(panel->contextMenuOpen);
  EXPECT_TRUE(panel->panel().isKeyWindow());
  EXPECT_THAT(menuFor("repo.md"), ElementsAre("Reveal in Finder", "---", "Open With \u201CWriter\u201D",
                                              "Open With \u201CAtom\u201D"));

  // The items run through their actions.
  Menu& menu = *panel->tableView().menu();
  const auto repos = std::ranges::find(panel->displayRows, std::string("repos"), &FoldersDisplayRow::title);
  ASSERT_NE(repos, panel->displayRows.end());
  const int reposRow = static_cast<int>(repos - panel->displayRows.begin());
  MainQueue::asyncAfter(0.1, [&] {
    ASSERT_TRUE(Menu::trackingMenu()->performActionForItem(0));  // Open in Finder
  });
  const Rect row = panel->tableView().convertToScreen(panel->tableView().rectOfRow(reposRow));
  driver.postClick(Point{row.minX() + 20, 900 - row.midY()}, sim::MouseButton::right);
  driver.advance(0.01);
  EXPECT_THAT(recents, ElementsAre(home() + "/repos/"));
  EXPECT_EQ(menu.numberOfItems(), 2u);
  // The favourite state is asked for each time the menu opens, so emptying the list is enough to
  // turn the second item from removing into adding.
  favorites.clear();
  MainQueue::asyncAfter(0.1, [&] {
    EXPECT_EQ(Menu::trackingMenu()->item(1)->title(), "Add To Favorites");
    ASSERT_TRUE(Menu::trackingMenu()->performActionForItem(1));
  });
  driver.postClick(Point{row.minX() + 20, 900 - row.midY()}, sim::MouseButton::right);
  driver.advance(0.01);
  // The panel only reports the toggle; keeping the list of favourites is up to the callback's
  // owner.
  EXPECT_THAT(toggled, ElementsAre(home() + "/repos/"));
  // Rows that are not entries get no menu.
  EXPECT_THAT(menuFor("Settings"), ElementsAre());
}

}  // namespace
