#include "tests/launch/AppDelegateFixture.h"

#include "app/RowsPanelController.h"
#include "launch/hub/HubContents.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppRowView.h"
#include "launchers/AppsPanelController.h"
#include "launchers/AppsPanelRows.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"
#include "settings/SettingsWindowController.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/RunLoop.h"
#include "platform/SystemLocations.h"
#include "platform/Timer.h"
#include "tests/support/InkColour.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using testsupport::AppDelegateTest;

// A menu's items as titles: "---" for a separator, an app row's name with "*" when running,
// "Name>" for an item with a submenu.
std::vector<std::string> titles(const platform::Menu& menu) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    if (item.isSeparatorItem()) {
      out.emplace_back("---");
    } else if (const auto* row = dynamic_cast<const AppRowView*>(item.view())) {
      out.push_back(row->titleText() + (row->isRunning() ? "*" : ""));
    } else {
      out.push_back(item.title() + (item.hasSubmenu() ? ">" : ""));
    }
  }
  return out;
}

class AppDelegateAppsTest : public AppDelegateTest {
 protected:
  std::string install(const std::string& folder, const std::string& name, std::optional<std::string> id) {
    return driver.installApplication(folder, name, std::move(id)).value_or("");
  }
  AppRowView* rowNamed(platform::Menu& menu, const std::string& name) {
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      auto* row = dynamic_cast<AppRowView*>(menu.item(i)->view());
      if (row && row->titleText() == name) return row;
    }
    return nullptr;
  }
};

TEST_F(AppDelegateAppsTest, TheMenuListsFoldersUtilitiesAndLooseAppsByPlacement) {
  AppDelegate& app = launch();
  ASSERT_NE(app.appsMenu().menu(), nullptr);
  EXPECT_THAT(titles(*app.appsMenu().menu()), ElementsAre("---", "Settings…", "---", "Quit"));
  EXPECT_EQ(app.appsMenu().menu()->item(3)->keyEquivalent(), "q");

  install("/Applications", "Safari", "com.apple.Safari");
  install("/Applications", "apple", "com.example.lower");
  install("/System/Applications", "Apple", "com.example.upper");
  app.rebuildAppsMenu();
  // No folders, no Utilities: the rows come first, without a separator.
  EXPECT_THAT(titles(*app.appsMenu().menu()), ElementsAre("apple", "Apple", "Safari", "---", "Settings…", "---", "Quit"));

  install("/System/Applications/Utilities", "Terminal", "com.apple.Terminal");
  const auto work = app.folderStore()->createFolder("Safari");
  app.folderStore()->addMember("com.example.upper", work);
  struct Case {
    FolderPlacement placement;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {FolderPlacement::top, {"Safari>", "Utilities>", "---", "apple", "Safari", "---", "Settings…", "---", "Quit"}},
      {FolderPlacement::bottom, {"apple", "Safari", "---", "Safari>", "Utilities>", "---", "Settings…", "---", "Quit"}},
      // One case-blind, stable order: the folder before the app of its name.
      {FolderPlacement::alpha, {"apple", "Safari>", "Safari", "Utilities>", "---", "Settings…", "---", "Quit"}},
  };
  for (const Case& c : cases) {
    app.folderStore()->setPlacement(c.placement);
    app.rebuildAppsMenu();
    EXPECT_EQ(titles(*app.appsMenu().menu()), c.items);
  }
  // The menu is built afresh whenever it is about to open.
  app.folderStore()->deleteFolder(work);
  app.menuNeedsUpdate(*app.appsMenu().menu());
  EXPECT_EQ(titles(*app.appsMenu().menu()).front(), "apple");
}

TEST_F(AppDelegateAppsTest, AFolderGlyphInTheAccentColourFollowsALaterAccentChange) {
  AppDelegate& app = launch();
  const auto folder = app.folderStore()->createFolder("Starred");
  app.folderStore()->setAppearance(folder, "star.fill", std::nullopt);
  app.rebuildAppsMenu();
  const auto& image = app.appsMenu().menu()->item(0)->image();
  ASSERT_TRUE(image && image->image);
  EXPECT_FALSE(image->isTemplate);
  // The item's picture as a menu draws it, at a 2x display's scale.
  const auto drawnInk = [&] {
    platform::Canvas canvas(32, 32, 2);
    canvas.drawImage(*image->image, platform::Rect::make(0, 0, 16, 16));
    return testsupport::inkOf(*canvas.finish());
  };
  EXPECT_TRUE(testsupport::sameInk(drawnInk(), platform::Appearance::accentColor()));
  const platform::Color purple = platform::Color::rgb(175, 82, 222);
  driver.setAccentColor(purple);
  EXPECT_TRUE(testsupport::sameInk(drawnInk(), purple));
}

TEST_F(AppDelegateAppsTest, AFolderSubmenuResolvesItsMembersThroughTheWorkspace) {
  AppDelegate& app = launch();
  install("/Applications", "Safari", "com.apple.Safari");
  const std::string foo = install("/Applications/Tools", "Foo", "com.example.foo");
  const auto folder = app.folderStore()->createFolder("Mixed");
  for (const std::string& member : {std::string("com.apple.Safari"), foo, std::string("/nowhere/Gone.app"),
                                    std::string("com.example.unknown")}) {
    app.folderStore()->addMember(member, folder);
  }
  driver.launchApp("com.apple.Safari", "Safari");
  const auto empty = app.folderStore()->createFolder("Empty");
  app.rebuildAppsMenu();

  platform::Menu* mixed = app.appsMenu().menu()->item(0)->submenu();
  ASSERT_NE(mixed, nullptr);
  // A path member shows the file's name and never the running dot.
  EXPECT_THAT(titles(*mixed), ElementsAre("Safari*", "Foo", "---", "Rename Folder…", "Delete Folder"));
  EXPECT_EQ(std::any_cast<std::string>(mixed->item(3)->representedObject()), folder.uuidString());
  platform::Menu* none = app.appsMenu().menu()->item(1)->submenu();
  EXPECT_THAT(titles(*none), ElementsAre("(Empty - Right-Click An App To Add It)", "---", "Rename Folder…", "Delete Folder"));
  EXPECT_FALSE(none->item(0)->isEnabled());
  (void)empty;

  // A click on a row closes the menu and opens the application, and counts no launch.
  rowNamed(*mixed, "Foo")->mouseUp(platform::Event{});
  EXPECT_TRUE(happened("open app " + foo));
  EXPECT_TRUE(AppSettings::shared().appLaunchStats().empty());
}

TEST_F(AppDelegateAppsTest, RowsAreAsWideAsTheirTitleWithinLimits) {
  const AppRowView shortRow("Mail", nullptr, false, {}, {});
  EXPECT_EQ(shortRow.frame().size, (platform::Size{180, 22}));
  const AppRowView longRow("An Application With A Really Quite Long Name", nullptr, true, {}, {});
  EXPECT_EQ(longRow.frame().width(), 210);
  EXPECT_TRUE(longRow.shownTitle().ends_with("…"));
  EXPECT_LE(platform::Canvas::measureText(longRow.shownTitle(), platform::TextLayout::menuFont()).width, 210 - 36 - 26);
}

TEST_F(AppDelegateAppsTest, OnlyTheLastRightClickRunsAndClosingTheMenuDropsIt) {
  AppDelegate& app = launch();
  const auto folder = app.folderStore()->createFolder("F");
  platform::Menu first;
  platform::Menu second;
  using Request = AppActionRequest;
  app.appsMenu().scheduleAppsTimer(Request{"A", "/a.app", "a", folder, false, &first}, &AppsMenu::fireRestoreAppsListing);
  app.appsMenu().scheduleAppsTimer(Request{"B", "/b.app", "b", folder, false, &second}, &AppsMenu::fireRestoreAppsListing);
  driver.advance(0.01);
  EXPECT_EQ(first.numberOfItems(), 0u);
  EXPECT_THAT(titles(second), ElementsAre("(Empty - Right-Click An App To Add It)", "---", "Rename Folder…", "Delete Folder"));
  EXPECT_EQ(app.appsMenu().pendingActions(), nullptr);

  platform::Menu third;
  app.appsMenu().scheduleAppsTimer(Request{"C", "/c.app", "c", folder, false, &third}, &AppsMenu::fireRestoreAppsListing);
  app.menuDidClose(*app.appsMenu().menu());
  driver.advance(0.01);
  EXPECT_EQ(third.numberOfItems(), 0u);

  // A folder gone meanwhile: the whole menu is built again.
  app.folderStore()->deleteFolder(folder);
  app.appsMenu().menu()->removeAllItems();
  app.appsMenu().fireRestoreAppsListing(Request{"D", "/d.app", "d", folder, false, &third});
  EXPECT_THAT(titles(*app.appsMenu().menu()), ElementsAre("---", "Settings…", "---", "Quit"));
}

TEST_F(AppDelegateAppsTest, TheSnapshotListsUtilitiesOnceAndAsTheLastFolder) {
  AppDelegate& app = launch();
  install("/Applications", "Terminal", "com.apple.Terminal");
  install("/System/Applications/Utilities", "Terminal", "com.apple.Terminal");
  install("/System/Applications/Utilities", "Console", "com.apple.Console");
  const std::string bare = install("/System/Applications/Utilities", "Bare", std::nullopt);
  install("/System/Applications", "Books", "com.apple.Books");
  const auto mine = app.folderStore()->createFolder("Mine");
  app.folderStore()->setAppearance(mine, "star.fill", "#FF0000");

  const AppsPanelSnapshot snapshot = app.buildAppsSnapshot();
  std::vector<std::string> names;
  for (const auto& entry : snapshot.apps) names.push_back(entry.name);
  EXPECT_THAT(names, ElementsAre("Bare", "Books", "Console", "Terminal"));
  ASSERT_EQ(snapshot.folders.size(), 2u);
  EXPECT_EQ(snapshot.folders[1].id, AppDelegate::utilitiesFolderID());
  EXPECT_EQ(snapshot.folders[1].id.uuidString(), "0000FEED-0000-0000-0000-0000000055D1");
  EXPECT_THAT(snapshot.folders[1].members, ElementsAre(bare, "com.apple.Console"));
  EXPECT_EQ(snapshot.iconByID.at("com.apple.Books")->size(), (platform::Size{32, 32}));
  EXPECT_EQ(snapshot.folderIconByID.at(mine)->size(), (platform::Size{16, 16}));
  EXPECT_EQ(app.appSearchFolders().back().members.size(), 3u);  // quick search lists the whole directory
}

TEST_F(AppDelegateAppsTest, ARightClickOnARowDefersItsPageAndKeepsTheMenuOpen) {
  AppDelegate& app = launch();
  install("/Applications", "Safari", "com.apple.Safari");
  install("/Applications", "Notes", "com.apple.Notes");
  app.rebuildAppsMenu();
  AppRowView* notes = rowNamed(*app.appsMenu().menu(), "Notes");
  AppRowView* safari = rowNamed(*app.appsMenu().menu(), "Safari");
  ASSERT_TRUE(notes && safari);
  notes->rightMouseUp(platform::Event{});
  const auto firstTimer = app.appsMenu().pendingActions();
  safari->rightMouseUp(platform::Event{});
  ASSERT_NE(app.appsMenu().pendingActions(), nullptr);
  EXPECT_NE(app.appsMenu().pendingActions(), firstTimer);
  EXPECT_FALSE(firstTimer->isValid());
  EXPECT_FALSE(app.appsMenu().menu()->trackingWillEnd());
  driver.advance(0.01);
  EXPECT_EQ(app.appsMenu().pendingActions(), nullptr);
  EXPECT_FALSE(happened("open app " + platform::SystemLocations::path("/Applications/Safari.app")));
}

TEST_F(AppDelegateAppsTest, TheHubsAppsEntryCarriesTheSameMenu) {
  set("settings.appsInHub", true);
  AppDelegate& app = launch();
  install("/Applications", "Safari", "com.apple.Safari");
  const auto entry = std::ranges::find(app.hubContents().entries(), std::string("Apps"), &DodiRerHubController::Entry::title);
  ASSERT_NE(entry, app.hubContents().entries().end());
  ASSERT_TRUE(entry->submenu);
  const auto menu = entry->submenu();
  EXPECT_THAT(titles(*menu), ElementsAre("Safari", "---", "Settings…", "---", "Quit"));
  EXPECT_EQ(menu->delegate(), &app);
  EXPECT_TRUE(app.appsMenu().isAppsMenu(*menu));
}

TEST_F(AppDelegateAppsTest, ALeftClickOpensThePanelAndARightClickTheCommands) {
  AppDelegate& app = launch();
  install("/Applications", "Safari", "com.apple.Safari");
  app.appsIconClicked(false);
  ASSERT_TRUE(app.panels().appsPanel().shown);
  ASSERT_EQ(app.panels().appsPanel().displayRows.size(), 1u);
  EXPECT_EQ(app.panels().appsPanel().displayRows[0].title, "Safari");
  app.appsIconClicked(true);
  EXPECT_TRUE(app.panels().appsCommandPanel().shown);
  EXPECT_FALSE(app.panels().appsPanel().shown);
  // The settings button closes the panel and opens the Apps pane.
  app.appsIconClicked(false);
  app.panels().appsPanel().openSettingsTapped();
  EXPECT_FALSE(app.panels().appsPanel().shown);
  ASSERT_NE(app.settingsWindow().lock(), nullptr);
  EXPECT_EQ(app.settingsWindow().lock()->selectedTab(), PreferencesTab::apps);
}

}  // namespace
