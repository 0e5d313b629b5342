/*
 * Checks the Folders menu as a user meets it: which rows it shows for a folder and what a click on
 * them does. Most tests lay out folders and files under the simulated home, launch the delegate,
 * fill the menu through menuNeedsUpdate or showFolder, and compare it as text with titles().
 * Clicks go straight to a row's mouseUp; one that navigates takes effect only when the run loop
 * next passes, so driver.advance comes before the checks on the new items.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "launch/hub/HubContents.h"
#include "launch/launchers/FoldersMenu.h"
#include "launchers/FolderRowView.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/Timer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using testsupport::AppDelegateTest;

// A menu's items as text: "---" for a separator, "‹ Back", "Name ›" for folder rows, "(x)" for a
// disabled item with "~" before it, and plain titles otherwise.
std::vector<std::string> titles(const platform::Menu& menu) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    if (item.isSeparatorItem()) {
      out.emplace_back("---");
    } else if (const auto* row = dynamic_cast<const FolderRowView*>(item.view())) {
      switch (row->accessory()) {
        case FolderRowView::Accessory::back: out.push_back("‹ " + row->titleText()); break;
        case FolderRowView::Accessory::chevron: out.push_back(row->titleText() + " ›"); break;
        case FolderRowView::Accessory::none: out.push_back(row->titleText()); break;
      }
    } else {
      // Only items without a row view get here, so a disabled folder row would print with no "~".
      out.push_back(item.isEnabled() ? item.title() : "~" + item.title());
    }
  }
  return out;
}

platform::Event click(int count) {
  platform::Event event;
  event.type = platform::EventType::leftMouseUp;
  event.clickCount = count;
  return event;
}

class AppDelegateFoldersMenuTest : public AppDelegateTest {
 protected:
  std::string folder(const std::string& relative) {
    const std::string path = home() + "/" + relative;
    EXPECT_TRUE(platform::Files::createFolders(path, 0755).has_value());
    return path;
  }
  // A failed ASSERT ends only this helper; the test itself runs on.
  void file(const std::string& relative) {
    ASSERT_TRUE(platform::Files::writeAtomically(home() + "/" + relative, "x", 0644).has_value());
  }
  // Returns the first exact match and null when there is none; callers use the result at once, so
  // the title must be on the menu as it stands.
  static FolderRowView* row(platform::Menu& menu, const std::string& title) {
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      auto* view = dynamic_cast<FolderRowView*>(menu.item(i)->view());
      if (view && view->titleText() == title) return view;
    }
    return nullptr;
  }
  // The root's header shows the last part of the home path: "/a/b/home" gives "home".
  std::string homeName() const { return home().substr(home().find_last_of('/') + 1); }
};

TEST_F(AppDelegateFoldersMenuTest, TheRootHasQuickAccessAndClosingItemsAFolderBelowHasBack) {
  folder("Work");
  folder("Work/Inner");
  file("Work/a.txt");
  folder("Empty");
  file("notes.txt");
  set("settings.foldersFavorites", platform::ValueArray{platform::Value(home() + "/Work")});
  AppDelegate& app = launch();
  ASSERT_NE(app.foldersMenu().menu(), nullptr);
  platform::Menu& menu = *app.foldersMenu().menu();
  app.menuNeedsUpdate(menu);
  // "Work" appears twice, once as a favourite and once in the listing. "Library" was not made by
  // this test but is in the home by now.
  EXPECT_THAT(titles(menu), ElementsAre(homeName(), "---", "~Favorites", "Work ›", "---", "Empty ›", "Library ›", "Work ›",
                                        "---", "notes.txt", "---", "Settings…", "Quit"));
  EXPECT_EQ(menu.item(menu.numberOfItems() - 1)->keyEquivalent(), "q");

  app.showFolder(home() + "/Work");
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Work", "---", "Inner ›", "---", "a.txt"));
  app.showFolder(home() + "/Empty");
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Empty", "---", "~(Empty Or Unreadable)"));
  app.showFolder(home() + "/Work/Inner");
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Inner", "---", "~(Empty Or Unreadable)"));

  set("settings.foldersDisplayMode", "filesFirst");
  app.showFolder(home() + "/Work");
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Work", "---", "a.txt", "---", "Inner ›"));

  // Only files: no separator between the groups.
  set("settings.foldersDisplayMode", "foldersFirst");
  app.showFolder(home() + "/Work/Inner/..");
  // This folder was shown as empty above, so the listing has to be read anew when it is shown
  // again.
  file("Empty/only.txt");
  app.showFolder(home() + "/Empty");
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Empty", "---", "only.txt"));

  // Root reads a folder whatever its mode, so the locked case would prove nothing there.
  if (::geteuid() != 0) {
    const std::string locked = folder("Locked");
    // With a child inside, the placeholder can only come from the failed read.
    folder("Locked/inner");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    app.showFolder(locked);
    EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Locked", "---", "~(Empty Or Unreadable)"));
    ::chmod(locked.c_str(), 0755);
  }
}

TEST_F(AppDelegateFoldersMenuTest, NavigationReplacesItemsInPlaceAndBackFromSlashReturnsToTheStart) {
  folder("Work/Inner");
  AppDelegate& app = launch();
  // Navigation refills this same menu, so one reference serves throughout. Rows are looked up
  // again before each click because navigation has replaced the earlier ones.
  platform::Menu& menu = *app.foldersMenu().menu();
  app.menuNeedsUpdate(menu);

  row(menu, "Work")->mouseUp(click(1));
  EXPECT_NE(app.foldersMenu().pendingNavigation(), nullptr);
  EXPECT_EQ(titles(menu).front(), homeName());  // not before the loop's next pass
  driver.advance(0.01);
  EXPECT_EQ(app.foldersMenu().pendingNavigation(), nullptr);
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "Work", "---", "Inner ›"));
  EXPECT_EQ(app.foldersMenu().currentURL(), home() + "/Work");
  EXPECT_EQ(AppSettings::shared().foldersRecents().front(), home() + "/Work");

  // The second click of a double click does nothing.
  row(menu, "Inner")->mouseUp(click(2));
  EXPECT_EQ(app.foldersMenu().pendingNavigation(), nullptr);

  // Here the parent and the start folder are both the home. "/" below has no parent, and there
  // Back has to fall back on the start.
  row(menu, "Back")->mouseUp(click(1));
  driver.advance(0.01);
  EXPECT_EQ(app.foldersMenu().currentURL(), home());
  EXPECT_EQ(titles(menu).front(), homeName());

  app.showFolder("/");
  EXPECT_EQ(titles(menu).front(), "‹ Back");
  row(menu, "Back")->mouseUp(click(1));
  driver.advance(0.01);
  EXPECT_EQ(app.foldersMenu().currentURL(), home());

  // Closing the menu drops a navigation not yet shown; opening it again starts at the start.
  app.showFolder(home() + "/Work");
  // showFolder takes effect at once, while this click is still waiting for the loop when the menu
  // closes.
  row(menu, "Inner")->mouseUp(click(1));
  app.menuDidClose(menu);
  EXPECT_EQ(app.foldersMenu().pendingNavigation(), nullptr);
  driver.advance(0.01);
  // Closing leaves the folder where it was; the return to the start happens in menuNeedsUpdate.
  EXPECT_EQ(app.foldersMenu().currentURL(), home() + "/Work");
  app.menuNeedsUpdate(menu);
  EXPECT_EQ(app.foldersMenu().currentURL(), home());
}

TEST_F(AppDelegateFoldersMenuTest, FilesOpenThroughTheWorkspaceAndAreNeverRecent) {
  file("notes.txt");
  AppDelegate& app = launch();
  platform::Menu& menu = *app.foldersMenu().menu();
  app.menuNeedsUpdate(menu);
  // Leaves a navigation waiting, so the check after the click shows that opening a file cancels
  // it.
  app.foldersMenu().scheduleFolderNavigation(home());
  row(menu, "notes.txt")->mouseUp(click(1));
  EXPECT_EQ(app.foldersMenu().pendingNavigation(), nullptr);
  const auto& seen = driver.happenings();
  EXPECT_TRUE(std::ranges::any_of(seen, [&](const std::string& h) { return h.find(home() + "/notes.txt") != std::string::npos; }));
  EXPECT_TRUE(AppSettings::shared().foldersRecents().empty());

  // The header shows the folder itself and records it.
  ASSERT_TRUE(menu.performActionForItem(0));
  EXPECT_EQ(AppSettings::shared().foldersRecents(), std::vector<std::string>{home()});
}

TEST_F(AppDelegateFoldersMenuTest, TheHubsFoldersEntryCarriesAMenuThatNavigatesItself) {
  folder("Work");
  set("settings.foldersInHub", true);
  AppDelegate& app = launch();
  const auto entry = std::ranges::find(app.hubContents().entries(), std::string("Folders"), &DodiRerHubController::Entry::title);
  ASSERT_NE(entry, app.hubContents().entries().end());
  ASSERT_TRUE(entry->submenu);
  const auto menu = entry->submenu();
  EXPECT_EQ(menu->delegate(), &app);
  EXPECT_TRUE(app.foldersMenu().isFoldersMenu(*menu));
  EXPECT_EQ(titles(*menu).front(), homeName());
  row(*menu, "Work")->mouseUp(click(1));
  driver.advance(0.01);
  EXPECT_THAT(titles(*menu), ElementsAre("‹ Back", "Work", "---", "~(Empty Or Unreadable)"));
  // The status item's menu, opened next, is filled in its own place.
  app.menuNeedsUpdate(*app.foldersMenu().menu());
  EXPECT_EQ(titles(*app.foldersMenu().menu()).front(), homeName());
  // Both menus share one delegate and one FoldersMenu, yet filling one leaves the other at "Work".
  EXPECT_EQ(titles(*menu).front(), "‹ Back");
}

TEST_F(AppDelegateFoldersMenuTest, RowsKeepTheirWidthWithinLimitsAndStarsAreTemplates) {
  const FolderRowView shortRow("a", nullptr, FolderRowView::Accessory::chevron, {}, {});
  // The width is held between 180 and 380 points: one letter would need less and is widened, 200
  // wide letters would need more and are cut back to 380.
  EXPECT_EQ(shortRow.frame().size, (platform::Size{180, 22}));
  const FolderRowView longRow(std::string(200, 'W'), nullptr, FolderRowView::Accessory::none, {}, {});
  EXPECT_EQ(longRow.frame().width(), 380);
  for (const bool filled : {true, false}) {
    const platform::Icon star = FoldersMenu::starIcon(filled);
    // The system tints a template image to suit the menu; any other image keeps its own colours.
    EXPECT_TRUE(star.isTemplate);
    EXPECT_NE(star.image, nullptr);
  }
}

}  // namespace
