/*
 * Drives the Apps and Folders menus, their actions pages, the folder prompts and Finder's Get Info
 * through a launched delegate on a simulated desktop. Tests find a row's view by its title and
 * send it mouse events; the page swap that follows waits for the loop's next pass, so the clock
 * advances by 0.01 before titles are read again. An app action chosen in an open menu first closes
 * the menu and then runs. Results are checked in the folder store, the settings, the file system
 * and the desktop's list of happenings.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "app/FolderPromptPopover.h"
#include "launch/hub/HubContents.h"
#include "launch/launchers/AppsMenu.h"
#include "launch/launchers/FoldersMenu.h"
#include "launch/panels/LaunchPanels.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppRowView.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FolderRowView.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/RunLoopMode.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/sim/ScriptWorld.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/Appearance.h"
#include "platform/StatusButton.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;
using testsupport::AppDelegateTest;

// A menu's items as text: "---", "‹ Back", "~Title" when disabled, "Title>" with a submenu.
std::vector<std::string> titles(const platform::Menu& menu) {
  // Rows drawn by a view carry their text in the view, so the view types are tried before the
  // item's own title. The "~" mark is therefore given to plain items alone: "~Work" in an expected
  // page is a disabled heading, not a folder row.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    if (item.isSeparatorItem()) {
      out.emplace_back("---");
    } else if (const auto* row = dynamic_cast<const FolderRowView*>(item.view())) {
      out.push_back((row->accessory() == FolderRowView::Accessory::back ? "‹ " : "") + row->titleText());
    } else if (const auto* app = dynamic_cast<const AppRowView*>(item.view())) {
      out.push_back(app->titleText());
    } else {
      out.push_back((item.isEnabled() ? "" : "~") + item.title() + (item.hasSubmenu() ? ">" : ""));
    }
  }
  return out;
}

// A single left-button release, which is what the rows take as being chosen. The right-button
// handler is given a default event instead.
platform::Event click() {
  platform::Event event;
  event.type = platform::EventType::leftMouseUp;
  event.clickCount = 1;
  return event;
}

// Finds the first folder row with exactly this title, or null. Callers use the result at once, so
// the title must be on the page being shown. Look the row up again after each swap, since a new
// page brings new items.
FolderRowView* row(platform::Menu& menu, const std::string& title) {
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    // Items without a view give a null pointer, and the cast passes null through, so separators
    // and plain items are skipped.
    auto* view = dynamic_cast<FolderRowView*>(menu.item(i)->view());
    if (view && view->titleText() == title) return view;
  }
  return nullptr;
}

// The same search for application rows. It does not descend into submenus, so an app inside a
// folder is looked up in that folder's submenu.
AppRowView* appRow(platform::Menu& menu, const std::string& name) {
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    auto* view = dynamic_cast<AppRowView*>(menu.item(i)->view());
    if (view && view->titleText() == name) return view;
  }
  return nullptr;
}

class AppDelegateItemActionsTest : public AppDelegateTest {
 protected:
  // Open handlers are set on the simulated system, not on the delegate, so they are cleared here
  // before the base fixture finishes.
  void TearDown() override {
    driver.clearOpenHandlers();
    AppDelegateTest::TearDown();
  }
  // Gives the installed bundle's path, or an empty string if the installation failed.
  std::string install(const std::string& folder, const std::string& name, std::optional<std::string> id) {
    return driver.installApplication(folder, name, std::move(id)).value_or("");
  }
  // Returns the matching happenings in order, so a test can count them as well as ask whether
  // there were any.
  static std::vector<std::string> seen(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& happening : sim::Desktop::shared().happenings()) {
      if (happening.starts_with(prefix)) out.push_back(happening);
    }
    return out;
  }
  // Runs `steps` one after another while `menu` tracks, each on its own pass of the loop.
  void whileTracking(platform::Menu& menu, std::vector<std::function<void()>> steps) {
    // The steps are scheduled first, at 0.01, 0.02 and so on, because popUp does not return until
    // tracking ends. Common mode lets the timers fire during tracking. One of the steps has to end
    // the tracking, either by cancelling it or by choosing an action that closes the menu.
    double at = 0.01;
    for (auto& step : steps) {
      // The step is copied into the timer's closure, so the closure does not depend on the local
      // vector.
      timers.push_back(platform::Timer::scheduled(at, false, platform::RunLoopMode::common,
                                                  [step](platform::Timer&) { step(); }));
      at += 0.01;
    }
    menu.popUp(nullptr, platform::Point{100, 800});
  }
  // Keeps the scheduled timers alive for as long as the fixture.
  std::vector<std::shared_ptr<platform::Timer>> timers;
};

TEST_F(AppDelegateItemActionsTest, TheFoldersMenuTurnsIntoAnActionsPageAndItsActionsCloseIt) {
  ASSERT_TRUE(platform::Files::createFolders(home() + "/Work", 0755).has_value());
  writeFile("notes.txt", "n");
  // Zed is listed twice and is also the default. The page below must offer it once and first, so
  // three handlers become two "Open With" rows.
  driver.setOpenHandlers("/", {"/Apps/Zed.app", "/Apps/atom.app", "/Apps/Zed.app"}, std::string("/Apps/Zed.app"));
  set("settings.foldersFavorites", platform::Value(platform::ValueArray{platform::Value(home() + "/Work")}));
  AppDelegate& app = launch();
  platform::Menu& menu = *app.foldersMenu().menu();
  app.menuNeedsUpdate(menu);
  // The first title serves as the mark of the normal listing; an actions page always starts with
  // "‹ Back" in its place.
  const std::string listing = titles(menu).front();

  row(menu, "Work")->rightMouseUp(platform::Event{});
  EXPECT_EQ(titles(menu).front(), listing);  // deferred to the loop's next pass
  driver.advance(0.01);
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "~Work", "---", "Open In Finder", "Remove From Favorites", "---",
                                        "Open With \u201CZed\u201D", "Open With \u201Catom\u201D"));
  row(menu, "Remove From Favorites")->mouseUp(click());
  EXPECT_TRUE(AppSettings::shared().foldersFavorites().empty());

  // Open In Finder records the folder as recent.
  app.menuNeedsUpdate(menu);
  row(menu, "Work")->rightMouseUp(platform::Event{});
  driver.advance(0.01);
  // Index 4 follows Back, the heading, a separator and Open In Finder. The folder has stopped
  // being a favorite, so the same place now offers to add it.
  EXPECT_EQ(titles(menu)[4], "Add To Favorites");
  row(menu, "Open In Finder")->mouseUp(click());
  // Exactly one entry, so neither opening the actions page earlier nor removing the favorite
  // counted as a use of the folder.
  EXPECT_EQ(AppSettings::shared().foldersRecents(), std::vector<std::string>{home() + "/Work"});
  EXPECT_TRUE(happened("open url " + home() + "/Work"));

  // A file no application opens: Reveal only, and nothing becomes recent. Back restores the listing.
  app.menuNeedsUpdate(menu);
  row(menu, "notes.txt")->rightMouseUp(platform::Event{});
  driver.advance(0.01);
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "~notes.txt", "---", "Reveal In Finder"));
  row(menu, "Back")->mouseUp(click());
  driver.advance(0.01);
  EXPECT_EQ(titles(menu).front(), listing);
  app.menuNeedsUpdate(menu);
  row(menu, "notes.txt")->rightMouseUp(platform::Event{});
  driver.advance(0.01);
  row(menu, "Reveal In Finder")->mouseUp(click());
  EXPECT_TRUE(happened("reveal " + home() + "/notes.txt"));
  // Still the one folder from before: revealing a file adds nothing to the recents.
  EXPECT_EQ(AppSettings::shared().foldersRecents().size(), 1u);
}

// Starts each test with two installed applications, so the menus have rows to act on. Safari's
// path is kept because the trash tests follow the bundle on disk.
class AppActionsPageTest : public AppDelegateItemActionsTest {
 protected:
  void SetUp() override {
    AppDelegateItemActionsTest::SetUp();
    safari = install("/Applications", "Safari", "com.apple.Safari");
    install("/Applications", "Notes", "com.apple.Notes");
  }
  std::string safari;
};

TEST_F(AppActionsPageTest, AnActionFromAFolderSubmenuClosesTheWholeMenuThenRuns) {
  AppDelegate& app = launch();
  const auto web = app.folderStore()->createFolder("Web");
  const auto art = app.folderStore()->createFolder("Art");
  app.folderStore()->addMember("com.apple.Safari", web);
  // Hide and Quit are offered for a running application only, so Safari has to be running for the
  // full page to appear.
  driver.launchApp("com.apple.Safari", "Safari");
  platform::Menu& menu = *app.appsMenu().menu();
  std::vector<std::string> page;
  bool storeUnchangedWhileOpen = false;
  whileTracking(menu, {
                          [&] { appRow(*menu.item(0)->submenu(), "Safari")->rightMouseUp(platform::Event{}); },
                          [&] { page = titles(*menu.item(0)->submenu()); },
                          [&] {
                            row(*menu.item(0)->submenu(), "Move To \u201CArt\u201D")->mouseUp(click());
                            // Checked in the same step as the click, while the menu is still
                            // unwinding: the move must not have touched the store yet.
                            storeUnchangedWhileOpen = app.folderStore()->folder(web)->members.size() == 1;
                          },
                      });
  EXPECT_THAT(page, ElementsAre("‹ Back", "~Safari", "---", "Open", "Show Package Contents", "Reveal In Finder", "Get Info",
                                "---", "Remove From \u201CWeb\u201D", "Move To \u201CArt\u201D", "Move To A New Folder…", "---",
                                "Hide", "Quit", "---", "Move To Trash", "---", "Manage Folders…"));
  // No step cancels the tracking, so getting here at all shows that choosing the action closed the
  // parent menu along with the submenu.
  EXPECT_FALSE(menu.isTracking());
  EXPECT_TRUE(storeUnchangedWhileOpen);
  EXPECT_TRUE(app.appsMenu().pendingAppAction());
  // The action is still pending after the menu has closed and runs on the next pass. Moving means
  // leaving Web as well as joining Art.
  driver.advance(0.01);
  EXPECT_TRUE(app.folderStore()->folder(web)->members.empty());
  EXPECT_THAT(app.folderStore()->folder(art)->members, ElementsAre("com.apple.Safari"));
}

TEST_F(AppActionsPageTest, TheHubsAppsMenuComesBackFromAnActionsPageAndAfterItsFolderIsDeleted) {
  set("settings.appsInHub", true);
  AppDelegate& app = launch();
  // Searches the entries by title through a projection. The iterator is used twice below, each
  // time to build a fresh submenu from the same entry.
  const auto entry = std::ranges::find(app.hubContents().entries(), std::string("Apps"), &DodiRerHubController::Entry::title);
  ASSERT_NE(entry, app.hubContents().entries().end());

  // Back on the page of a top-level row brings back the listing the page replaced.
  std::unique_ptr<platform::Menu> hubMenu = entry->submenu();
  platform::Menu& menu = *hubMenu;
  const std::vector<std::string> listing = titles(menu);
  ASSERT_NE(appRow(menu, "Safari"), nullptr);
  std::vector<std::string> page;
  std::vector<std::string> afterBack;
  whileTracking(menu, {
                          [&] { appRow(menu, "Safari")->rightMouseUp(platform::Event{}); },
                          [&] { page = titles(menu); },
                          [&] { row(menu, "Back")->mouseUp(click()); },
                          [&] { afterBack = titles(menu); },
                          [&] { menu.cancelTracking(); },
                      });
  // The page stays empty if its step never ran, so this comes before front() is called.
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.front(), "‹ Back");
  EXPECT_EQ(afterBack, listing);

  // A folder deleted while its row's page is open: leaving the page rebuilds the whole menu.
  const auto web = app.folderStore()->createFolder("Web");
  app.folderStore()->addMember("com.apple.Safari", web);
  hubMenu = entry->submenu();
  // Assigning the new menu destroyed the first one, so the earlier reference must not be used from
  // here on.
  platform::Menu& withFolder = *hubMenu;
  ASSERT_EQ(titles(withFolder).front(), "Web>");
  std::vector<std::string> afterDelete;
  whileTracking(withFolder, {
                                [&] { appRow(*withFolder.item(0)->submenu(), "Safari")->rightMouseUp(platform::Event{}); },
                                [&] { app.folderStore()->deleteFolder(web); },
                                [&] { row(*withFolder.item(0)->submenu(), "Back")->mouseUp(click()); },
                                [&] { afterDelete = titles(withFolder); },
                                [&] { withFolder.cancelTracking(); },
                            });
  // With the one folder gone, Safari is a top-level row again, which makes the rebuilt menu equal
  // to the listing taken before the folder existed.
  EXPECT_EQ(afterDelete, listing);
}

TEST_F(AppActionsPageTest, OnlyTheLastOfTwoActionsRuns) {
  AppDelegate& app = launch();
  std::vector<std::string> ran;
  // Both calls return without running anything. There is room for one pending action, so the
  // second replaces the first instead of queuing behind it.
  app.appsMenu().runAppActionAndClose([&] { ran.push_back("first"); });
  app.appsMenu().runAppActionAndClose([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty());
  driver.advance(0.01);
  EXPECT_THAT(ran, ElementsAre("second"));
}

TEST_F(AppActionsPageTest, TheTrashPageGoesBackToTheActionsAndOnlyItsRowMoves) {
  AppDelegate& app = launch();
  const auto web = app.folderStore()->createFolder("Web");
  app.folderStore()->addMember("com.apple.Safari", web);
  platform::Menu menu;
  // The request points at the menu it fills, so the menu is declared first and outlives it. The
  // same request is used again at the end, when its folder id no longer names a folder.
  const AppActionRequest request{"Safari", safari, "com.apple.Safari", web, false, &menu};
  app.appsMenu().showAppItemActions(request);
  // The full page for a running app in the test above has 18 items. Without Hide, Quit and their
  // separator it has 15, and without a second folder to move to, 14.
  EXPECT_EQ(titles(menu).size(), 14u);  // not running: no Hide or Quit
  row(menu, "Move To Trash")->mouseUp(click());
  driver.advance(0.01);
  EXPECT_THAT(titles(menu), ElementsAre("‹ Back", "~Move \u201CSafari\u201D To Trash?", "---", "Move to Trash", "Cancel"));
  EXPECT_TRUE(platform::Files::exists(safari));
  // Both ways out must lead back to the actions page, whose heading is at index 1. Each round then
  // reopens the trash page, so the next round and the final click start from there.
  for (const char* way : {"Back", "Cancel"}) {
    row(menu, way)->mouseUp(click());
    driver.advance(0.01);
    EXPECT_EQ(titles(menu)[1], "~Safari") << way;
    row(menu, "Move To Trash")->mouseUp(click());
    driver.advance(0.01);
  }
  // Titles are matched by exact case: "Move to Trash" is the confirming row, while "Move To Trash"
  // is the row that opened this page.
  row(menu, "Move to Trash")->mouseUp(click());
  driver.advance(0.01);
  EXPECT_FALSE(platform::Files::exists(safari));
  EXPECT_TRUE(platform::Files::exists(home() + "/.Trash/Safari.app"));
  EXPECT_THAT(app.folderStore()->folder(web)->members, ElementsAre("com.apple.Safari"));  // folders keep it

  // A folder deleted meanwhile: the page treats the app as in no folder.
  app.folderStore()->deleteFolder(web);
  app.appsMenu().showAppItemActions(request);
  // Index 8 is the first row after the separator that follows Get Info. With a live folder it
  // would be "Remove From “Web”".
  EXPECT_EQ(titles(menu)[8], "Move To A New Folder…");
}

TEST_F(AppActionsPageTest, ThePanelsContextMenuTakesTheFirstFolderAndConfirmsTheTrashInASubmenu) {
  AppDelegate& app = launch();
  const auto first = app.folderStore()->createFolder("One");
  const auto second = app.folderStore()->createFolder("Two");
  app.folderStore()->createFolder("Three");
  app.folderStore()->addMember("com.apple.Safari", first);
  app.folderStore()->addMember("com.apple.Safari", second);
  app.appsIconClicked(false);
  ASSERT_TRUE(app.panels().appsPanel().shown);
  platform::Menu menu;
  app.populateAppContextMenu(menu, "com.apple.Safari", safari);
  // Safari is in both One and Two, but the menu treats One as its folder: it offers removal from
  // One and still lists Two as a target. There is no Back row or heading, and the trash
  // confirmation is a submenu instead of a page.
  EXPECT_THAT(titles(menu), ElementsAre("Open", "Show Package Contents", "Reveal In Finder", "Get Info", "---",
                                        "Remove From \u201COne\u201D", "Move To \u201CTwo\u201D", "Move To \u201CThree\u201D",
                                        "Move To A New Folder…", "---", "Move To Trash>", "---", "Manage Folders…"));
  platform::Menu* confirm = menu.itemWithTitle("Move To Trash")->submenu();
  EXPECT_THAT(titles(*confirm), ElementsAre("Move \u201CSafari\u201D to Trash"));
  EXPECT_EQ(menu.itemWithTitle("Move To Trash")->image(), std::nullopt);

  // Items count from 0 with separators included: four actions, a separator, Remove at 5, Two at 6,
  // Three at 7. Unlike a row on an actions page, this one takes effect without advancing the
  // clock.
  ASSERT_TRUE(menu.performActionForItem(7));  // Move To "Three"
  EXPECT_FALSE(app.panels().appsPanel().shown);
  EXPECT_TRUE(app.folderStore()->folder(first)->members.empty());
  EXPECT_THAT(app.folderStore()->folder(second)->members, ElementsAre("com.apple.Safari"));  // untouched

  // An item without a box does nothing.
  platform::MenuItem bare("x");
  // The item carries no closure to run, so the handler has to return quietly.
  app.appsMenu().runAppClosureItem(bare);
  ASSERT_TRUE(confirm->performActionForItem(0));
  EXPECT_TRUE(platform::Files::exists(home() + "/.Trash/Safari.app"));
}

TEST_F(AppActionsPageTest, PromptsCreateRenameAndDeleteOnlyWithAValidAnswer) {
  AppDelegate& app = launch();
  ASSERT_TRUE(app.appsPromptAnchor().has_value());
  // The prompt hangs from the Apps item's button. The cast brings both pointers to the same base
  // type for the comparison.
  EXPECT_EQ(app.appsPromptAnchor()->button, static_cast<platform::View*>(app.appsItem()->button()));
  FolderPromptPopover& prompt = app.panels().folderPrompt();
  std::vector<platform::Uuid> created;
  app.appsMenu().promptNewFolder([&](const platform::Uuid& id) { created.push_back(id); });
  EXPECT_EQ(prompt.content.titleLabel->stringValue(), "Move To A New Folder");
  EXPECT_EQ(prompt.content.messageLabel->stringValue(), "Name this folder.");
  // A name of spaces alone counts as empty: no folder is made and the callback stays silent, which
  // is why a single id is expected after the second prompt.
  prompt.content.field->setStringValue("   ");
  prompt.content.confirm();
  EXPECT_TRUE(app.folderStore()->folders().empty());
  app.appsMenu().promptNewFolder([&](const platform::Uuid& id) { created.push_back(id); });
  // The outer spaces are trimmed, so the folder is stored as "Dev".
  prompt.content.field->setStringValue(" Dev ");
  prompt.content.confirm();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(app.folderStore()->folder(created[0])->name, "Dev");

  platform::MenuItem item("Rename Folder…");
  // Three ways for an item to name no folder: nothing attached, text that is not a UUID, and a
  // valid UUID that belongs to no folder. Neither renaming nor deleting may open a prompt for any
  // of them.
  for (const std::any& represented : {std::any{}, std::any{std::string("not-a-uuid")},
                                      std::any{platform::Uuid::random().uuidString()}}) {
    item.setRepresentedObject(represented);
    app.appsMenu().renameFolderAction(item);
    app.appsMenu().deleteFolderAction(item);
    EXPECT_FALSE(prompt.popover.isShown());
  }
  item.setRepresentedObject(created[0].uuidString());
  app.appsMenu().renameFolderAction(item);
  EXPECT_EQ(prompt.content.titleLabel->stringValue(), "Rename Folder");
  EXPECT_EQ(prompt.content.messageLabel->stringValue(), "New name for \u201CDev\u201D.");
  EXPECT_EQ(prompt.content.field->stringValue(), "Dev");
  prompt.content.field->setStringValue("Code");
  prompt.content.confirm();
  EXPECT_EQ(app.folderStore()->folder(created[0])->name, "Code");

  // The item still holds the id and not the name, so it finds the folder after the rename and the
  // question shows "Code".
  app.appsMenu().deleteFolderAction(item);
  EXPECT_EQ(prompt.content.titleLabel->stringValue(), "Delete folder \u201CCode\u201D?");
  EXPECT_EQ(prompt.content.confirmButton->title(), "Delete");
  EXPECT_EQ(prompt.content.confirmButton->bezelColor(), platform::DynamicColor(platform::NamedColor::systemRed));
  // Deleting asks for no name, so the field is hidden and confirming works without text.
  EXPECT_TRUE(prompt.content.field->isHidden());
  prompt.content.confirm();
  EXPECT_TRUE(app.folderStore()->folders().empty());
}

class GetInfoTest : public AppDelegateItemActionsTest {
 protected:
  void SetUp() override {
    AppDelegateItemActionsTest::SetUp();
    // The marker is written before any test launches the delegate; the log that diagnostics()
    // reads lies in the same folder.
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    sim::ScriptableApplication finder;
    finder.bundleIdentifier = "com.apple.finder";
    finder.name = "Finder";
    finder.isRunning = [] { return true; };
    // Compiling always succeeds here, so a request that gets as far as the script is counted
    // whatever path it names.
    finder.compile = [](const std::string&) -> std::optional<sim::CompiledScript> {
      return sim::CompiledScript{[]() -> platform::ScriptAnswer { return std::nullopt; }};
    };
    driver.scriptWorld().install(std::move(finder));
  }
  void TearDown() override {
    // The simulated system's own Finder again, for whatever runs next.
    driver.scriptWorld().install(sim::finderScriptable());
    AppDelegateItemActionsTest::TearDown();
  }
  std::string diagnostics() const { return readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"); }
  std::size_t scripts() { return driver.scriptWorld().scripts().size(); }
};

TEST_F(GetInfoTest, EachAutomationStateLeadsToTheScriptOrTheAlert) {
  AppDelegate& app = launch();
  sim::ScriptWorld& world = driver.scriptWorld();
  world.setConsent("com.apple.finder", sim::AutomationConsent::granted);
  app.appsMenu().finderGetInfo("/Applications/Say \"Hi\".app");
  ASSERT_EQ(scripts(), 1u);
  // Quotes in the path must reach the script escaped with a backslash, otherwise the script's
  // string would end at the first of them.
  EXPECT_NE(world.scripts()[0].find("POSIX file \"/Applications/Say \\\"Hi\\\".app\" as alias"), std::string::npos);
  EXPECT_EQ(diagnostics().find("GETINFO"), std::string::npos);

  world.forceStatus("com.apple.finder", platform::ScriptRunner::kTargetNotRunning);
  app.appsMenu().finderGetInfo("/x");
  EXPECT_NE(diagnostics().find("GETINFO Finder automation notesNotRunning"), std::string::npos);
  // A Finder that is not running is noted in the log but does not stop the request: the count goes
  // from 1 to 2.
  EXPECT_EQ(scripts(), 2u);

  world.forceStatus("com.apple.finder", platform::ScriptRunner::kAutomationDenied);
  // The answer is queued before the call because the alert is answered while the call runs. Index
  // 1 is the second button, so no settings page opens and no script is added.
  sim::Desktop::shared().queueAlertAnswer(1);  // Cancel
  app.appsMenu().finderGetInfo("/x");
  EXPECT_TRUE(happened("alert Finder Control Is Off"));
  EXPECT_EQ(scripts(), 2u);
  EXPECT_TRUE(seen("open url x-apple.systempreferences").empty());
  // Nothing is queued this time, so the alert takes its first button, which leads to the
  // Automation page exactly once.
  app.appsMenu().finderGetInfo("/x");  // "Open System Settings…"
  EXPECT_EQ(seen("open url x-apple.systempreferences:com.apple.preference.security?Privacy_Automation").size(), 1u);
  const auto& alert = sim::Desktop::shared().shownAlerts().back();
  EXPECT_THAT(alert.buttons, ElementsAre("Open System Settings…", "Cancel"));
}

TEST_F(GetInfoTest, FinderShowsTheItemsInformationWindow) {
  // Puts back the simulated Finder that carries out scripts, in place of the one from SetUp,
  // because this test looks for a real window in the window list.
  driver.scriptWorld().install(sim::finderScriptable());
  AppDelegate& app = launch();
  driver.scriptWorld().setConsent("com.apple.finder", sim::AutomationConsent::granted);
  (void)writeFile("Apps/Say \"Hi\" \\ Bye.app/Contents/Info.plist", "");
  app.appsMenu().finderGetInfo(home() + "/Apps/Say \"Hi\" \\ Bye.app");
  std::vector<std::string> finderWindows;
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (window.bundleIdentifier == "com.apple.finder") finderWindows.push_back(window.name);
  }
  // The name has its quotes and backslash back unchanged, so the escaping in the script neither
  // lost nor doubled a character.
  EXPECT_THAT(finderWindows, ElementsAre("Say \"Hi\" \\ Bye.app Info"));
  EXPECT_EQ(platform::Workspace::frontmostApplication()->bundleIdentifier, "com.apple.finder");

  // An item that is gone: Finder answers with an error and shows nothing more.
  app.appsMenu().finderGetInfo(home() + "/Gone.app");
  // The count is still 1, the window from the first request: a missing item opens no second one.
  EXPECT_EQ(std::ranges::count_if(platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly),
                                  [](const auto& window) { return window.bundleIdentifier == "com.apple.finder"; }),
            1);
}

TEST_F(GetInfoTest, WhileTheQuestionIsOutASecondRequestIsDropped) {
  AppDelegate& app = launch();
  sim::ScriptWorld& world = driver.scriptWorld();
  world.setConsent("com.apple.finder", sim::AutomationConsent::notAsked);
  // Consent will be granted, but after a delay of 3, so the second request arrives while the
  // question is still open. The advance of 5 below covers the wait.
  world.setAnswer("com.apple.finder", sim::AutomationAnswer{true, 3});
  app.appsMenu().finderGetInfo("/first");
  EXPECT_TRUE(app.appsMenu().askingFinder());
  app.appsMenu().finderGetInfo("/second");
  driver.advance(5);
  EXPECT_FALSE(app.appsMenu().askingFinder());
  // One script, and it names the first path: the second request is dropped, not kept until the
  // answer comes.
  ASSERT_EQ(scripts(), 1u);
  EXPECT_NE(world.scripts()[0].find("/first"), std::string::npos);
  const std::string log = diagnostics();
  // Both requests reach the consent check and log it, hence 2. The second stops there, so there is
  // one question to the user and one answer.
  EXPECT_EQ(occurrences(log, "GETINFO Finder automation notAsked"), 2);
  EXPECT_EQ(occurrences(log, "GETINFO Finder automation answer granted"), 1);
  EXPECT_EQ(std::ranges::count(world.automationChecks(), std::string("com.apple.finder ask")), 1);
}

}  // namespace
