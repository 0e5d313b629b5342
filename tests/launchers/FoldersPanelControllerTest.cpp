/*
 * Drives the folders panel with posted keys, clicks, drags and direct calls, then reads back its
 * rows, selection, current folder and back stack. The fixture makes a small folder tree, a status
 * item to open from and another active app that can get the focus back. The panel gets its root,
 * entries and favourites through provider callbacks set there. Row numbers in the tests are
 * indexes into displayRows, so headers and Back count, while shortcut numbers skip them.
 */
#include "launchers/FoldersPanelController.h"

#include "app/AppSettings.h"
#include "app/AppsPanelRowCell.h"
#include "launchers/FoldersListing.h"
#include "launchers/FoldersTableView.h"
#include "app/FloatingListPanel.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace platform;
using ::testing::ElementsAre;

namespace {

using Titles = std::vector<std::string>;

// A home with "Alpha" (holding "Deep/Deeper" and two files), "Beta", "Gamma", "notes.txt" and the
// world's own "Library"; the panel lists it from the disk.
class FoldersPanelControllerTest : public testsupport::WorldTest {
 protected:
  // The base set-up comes first because the folders are made under its home. The other app is
  // activated before any panel opens, so that it is the one in front when a test checks where the
  // focus returns.
  void SetUp() override {
    WorldTest::SetUp();
    for (const char* path : {"Alpha/Deep/Deeper", "Beta", "Gamma"}) mkdir(path);
    writeFile("notes.txt", "n");
    writeFile("Alpha/one.txt", "1");
    writeFile("Alpha/two.txt", "22");
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("F");
    other = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(other);
    panel = std::make_unique<FoldersPanelController>();
    panel->rootProvider = [this] { return home(); };
    panel->entriesProvider = [](const std::string& url) {
      FoldersPanelController::Listing listing;
      // The flag picks folders or files for each pass and also the list that receives the entries.
      for (const bool folders : {true, false}) {
        for (auto& entry : foldersDirectoryEntries(url, folders, false, FoldersSortOrder::name)) {
          (folders ? listing.folders : listing.files).push_back({entry.name, entry.path});
        }
      }
      return listing;
    };
    // Reads the member at each call, so a test can still fill in favourites after SetUp, as long
    // as it does so before opening the panel.
    panel->quickAccessProvider = [this] { return quick; };
  }
  // The panel goes before the status item it was opened from, and both go before the world is torn
  // down. The setting is removed so that a test that changes it does not affect how clicks work in
  // the next one.
  void TearDown() override {
    panel.reset();
    item.reset();
    Defaults::standard().remove("settings.foldersOpenOnSingleClick");
    WorldTest::TearDown();
  }

  // ASSERT_TRUE returns from the function it stands in, which therefore has to be void.
  void mkdir(const std::string& relative) { ASSERT_TRUE(Files::createFolders(home() + "/" + relative, 0755).has_value()); }
  // Headers come out in brackets, so a header cannot be mistaken for a folder of the same name.
  Titles titles() const {
    Titles out;
    for (const auto& row : panel->displayRows) out.push_back(row.isHeader ? "[" + row.title + "]" : row.title);
    return out;
  }
  // The table reports a negative row when nothing is selected; that becomes an empty string
  // instead of an index.
  std::string selectedTitle() const {
    const int selected = panel->tableView().selectedRow();
    return selected < 0 ? "" : panel->displayRows[static_cast<std::size_t>(selected)].title;
  }
  // Posts one key per byte, so it suits ASCII text only. The key code is 0 for every letter; the
  // characters carry the text.
  void type(const std::string& text) {
    for (const char c : text) driver.postKey(0, std::string(1, c));
  }
  // The table's rectangle and the posted events count y in opposite directions, hence the
  // subtraction from 900: a row centred at y 700 is clicked at y 200.
  Point rowPoint(int row) const {
    const Rect onScreen = panel->tableView().convertToScreen(panel->tableView().rectOfRow(row));
    return Point{onScreen.minX() + 30, 900 - onScreen.midY()};
  }
  // Gamma stands before Beta, against name order, so the tests can see that favourites keep their
  // given order.
  void twoFavorites() { quick.favorites = {{"Gamma", home() + "/Gamma"}, {"Beta", home() + "/Beta"}}; }

  std::unique_ptr<StatusItem> item;
  pid_t other = 0;
  FoldersPanelController::QuickAccess quick;
  std::unique_ptr<FoldersPanelController> panel;
};

TEST_F(FoldersPanelControllerTest, TheRootShowsFavoritesFirstSelectedAndCmdOneOpensIt) {
  twoFavorites();
  panel->open(item->button());
  // The favourites appear again among the folders. Index 0 is the header, 1 and 2 the favourites,
  // 3 to 6 the folders, 7 the file, and 8 and 9 Settings and Quit; later tests with two favourites
  // use these numbers.
  EXPECT_THAT(titles(), ElementsAre("[Favorites]", "Gamma", "Beta", "Alpha", "Beta", "Gamma", "Library", "notes.txt", "Settings",
                                    "Quit"));
  EXPECT_EQ(panel->tableView().selectedRow(), 1);
  EXPECT_EQ(panel->displayRows[1].shortcut, 1);
  // Only the header takes no number, so here each shortcut equals its row index, up to 9 for Quit.
  EXPECT_EQ(panel->displayRows[9].shortcut, 9);
  auto* header = dynamic_cast<AppsPanelRowCell*>(panel->tableView().viewAtRow(0));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->isHeader);
  EXPECT_EQ(header->shortcut, std::nullopt);
  EXPECT_EQ(panel->searchField().placeholderString(), "Search Files");
  EXPECT_EQ(panel->settingsButton().toolTip(), "Folders Settings…");
  // Acts even on the click that makes the panel key again (after Quick Look, say).
  EXPECT_TRUE(panel->settingsButton().acceptsFirstMouse(Event{}));
  EXPECT_EQ(panel->footer().stringValue(), "↩ open   space look   ⇧↩ everywhere   ⌘1–9 pick   esc back");
  EXPECT_EQ(panel->tableView().rowHeight(), 24);
  EXPECT_EQ(panel->panel().firstResponder(), &panel->searchField());

  // Shortcut 1 is the favourite at row 1. Opening it pushes the folder being left, which is what
  // Back and Escape return to.
  driver.postKey(18, "1", ModifierFlag::command);
  EXPECT_EQ(panel->currentURL, home() + "/Gamma");
  EXPECT_THAT(panel->navStack, ElementsAre(home()));
  // Gamma is empty, and the favourites, Settings and Quit are shown at the root only.
  EXPECT_THAT(titles(), ElementsAre("Back"));
  EXPECT_EQ(panel->tableView().selectedRow(), 0);  // Back only: it is what there is
  EXPECT_TRUE(panel->emptyLabel().isHidden());  // Back is a row
  EXPECT_EQ(panel->emptyLabel().stringValue(), "Empty Folder");
}

TEST_F(FoldersPanelControllerTest, WithoutProvidersEveryFolderIsTheRootAndListsNothing) {
  FoldersPanelController bare;
  bare.open(nullptr);
  EXPECT_EQ(bare.currentURL, home());
  EXPECT_EQ(bare.displayRows.size(), 2u);  // Settings and Quit
  EXPECT_EQ(bare.displayRows[0].title, "Settings");
  // With no root provider the folder drilled into still counts as the root, so Settings and Quit
  // stay and no Back row appears.
  bare.drillTo(home() + "/Alpha", true);
  EXPECT_TRUE(bare.atRoot());
  EXPECT_EQ(bare.displayRows.size(), 2u);
  // Settings closes without giving the focus back, then opens the settings.
  int opened = 0;
  bare.onOpenSettings = [&] { ++opened; };
  bare.activate(0);
  EXPECT_FALSE(bare.shown);
  EXPECT_EQ(opened, 1);
  bare.activate(7);  // past the rows: nothing
  EXPECT_EQ(opened, 1);
}

TEST_F(FoldersPanelControllerTest, KeysInsideAFolderSkipBackAndHeadersAndNeverWrap) {
  twoFavorites();
  panel->open(item->button());
  struct Step {
    const char* name;
    std::uint16_t key;
    std::string characters;
    std::uint64_t modifiers;
    bool consumed;
    std::string selected;
  };
  const std::uint64_t cmd = ModifierFlag::command;
  // Each step starts from the selection the one before it left, so their order matters. Caps lock,
  // keypad and function flags do not change what a key means, while Option turns ⌘1 into a key the
  // panel leaves alone.
  const Step atRoot[] = {
      {"up stops at the first favourite: the header is skipped", KeyCode::upArrow, "", 0, true, "Gamma"},
      {"down", KeyCode::downArrow, "", 0, true, "Beta"},
      {"⇧ and a letter reach the field", 0, "A", ModifierFlag::shift, false, "Beta"},
      {"⌘⌥1 passes", 18, "1", cmd | ModifierFlag::option, false, "Beta"},
      {"⌘C is the field's", 8, "c", cmd, false, "Beta"},
      {"⌘Y is Quick Look's, caps lock on or not", 16, "Y", cmd | ModifierFlag::capsLock, true, "Beta"},
      {"up with the keypad and fn flags an arrow carries", KeyCode::upArrow, "",
       ModifierFlag::numericPad | ModifierFlag::function, true, "Gamma"},
      {"down with caps lock", KeyCode::downArrow, "", ModifierFlag::capsLock, true, "Beta"},
      {"space never reaches the field", KeyCode::space, " ", 0, true, "Beta"},
      {"left arrow reaches the field", 123, "", 0, false, "Beta"},
      {"⇧↩ with caps lock goes everywhere, where no text lists nothing", KeyCode::returnKey, "\r",
       ModifierFlag::shift | ModifierFlag::capsLock, true, ""},
  };
  // Calls the handler directly: a false result means the key would go on to the search field, but
  // nothing delivers it here. The field stays empty, so the rows do not change between steps.
  for (const Step& step : atRoot) {
    EXPECT_EQ(panel->handleNavKey(step.key, step.modifiers, step.characters), step.consumed) << step.name;
    EXPECT_EQ(selectedTitle(), step.selected) << step.name;
  }
  EXPECT_TRUE(panel->globalMode);
  driver.postKey(KeyCode::escape);  // back to the folder, at its first row
  EXPECT_FALSE(panel->globalMode);
  EXPECT_EQ(selectedTitle(), "Gamma");
  // Eight presses take the selection from row 1 to Quit at row 9; the other four must leave it
  // there.
  for (int i = 0; i < 12; ++i) driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(selectedTitle(), "Quit");  // no wrap
  // With nothing selected, Up starts from the last row and Down from the first one that is not a
  // header.
  panel->tableView().deselectAll();
  driver.postKey(KeyCode::upArrow);
  EXPECT_EQ(selectedTitle(), "Quit");
  panel->tableView().deselectAll();
  driver.postKey(KeyCode::downArrow);
  EXPECT_EQ(selectedTitle(), "Gamma");

  panel->drillTo(home() + "/Alpha", true);
  EXPECT_THAT(titles(), ElementsAre("Back", "Deep", "one.txt", "two.txt"));
  // Back can be selected, but the selection starts past it when the folder has entries.
  EXPECT_EQ(selectedTitle(), "Deep");
  EXPECT_EQ(panel->displayRows[0].shortcut, std::nullopt);
  EXPECT_EQ(panel->displayRows[1].shortcut, 1);
  // ⌘9 with three entries: swallowed, nothing happens.
  EXPECT_TRUE(panel->handleNavKey(25, cmd, "9"));
  EXPECT_EQ(panel->currentURL, home() + "/Alpha");
  EXPECT_TRUE(panel->shown);
  // Drilling into the folder on show pushes nothing.
  panel->drillTo(home() + "/Alpha/", true);
  // The trailing slash does not make it another folder. A second entry would make Escape appear to
  // do nothing once.
  EXPECT_EQ(panel->navStack.size(), 1u);
  // Return on a file closes without giving the focus back and opens it.
  driver.postKey(KeyCode::downArrow);
  driver.postKey(KeyCode::returnKey);
  EXPECT_FALSE(panel->shown);
  EXPECT_TRUE(std::ranges::any_of(driver.happenings(),
                                  [&](const std::string& h) { return h.find(home() + "/Alpha/one.txt") != std::string::npos; }));
  // Opening a file leaves the other app where it is, unlike closing with Escape at the root, which
  // activates it.
  EXPECT_EQ(std::ranges::count(driver.happenings(), "activate " + std::to_string(other)), 0);
  // Closing must take down the event monitors too; one left behind would keep this count above
  // zero.
  EXPECT_EQ(EventMonitor::countForTesting(), 0u);
}

TEST_F(FoldersPanelControllerTest, FilteringUsesTallRowsAndSpacesAloneDoNot) {
  panel->open(item->button());
  type("a");
  EXPECT_TRUE(panel->isFilteringNow());
  // The match ignores case and looks anywhere in the name: "Alpha", "Beta", "Gamma" and "Library"
  // contain an "a", "notes.txt" does not.
  EXPECT_THAT(titles(), ElementsAre("Alpha", "Beta", "Gamma", "Library"));
  EXPECT_EQ(panel->tableView().rowHeight(), 40);
  EXPECT_EQ(panel->tableHeight(), 4 * 40);
  EXPECT_EQ(panel->displayRows[0].subtitle, std::nullopt);  // entries of the folder itself
  type("lp");
  EXPECT_THAT(titles(), ElementsAre("Alpha"));
  type("zz");
  EXPECT_TRUE(titles().empty());
  EXPECT_FALSE(panel->emptyLabel().isHidden());
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Matches");
  // With no rows the height is still that of one tall row, which leaves room for the label.
  EXPECT_EQ(panel->tableHeight(), 40);

  // The text is set from code here, so the rows are rebuilt by hand. White space beyond ASCII
  // counts as blank too, and the full list returns with low rows.
  for (const char* blank : {" \t ", "\u00A0", "\u3000"}) {
    panel->searchField().setStringValue(blank);
    panel->rebuildRows();
    EXPECT_FALSE(panel->isFilteringNow()) << blank;
    EXPECT_EQ(panel->tableView().rowHeight(), 24) << blank;
    EXPECT_THAT(titles(), ElementsAre("Alpha", "Beta", "Gamma", "Library", "notes.txt", "Settings", "Quit")) << blank;
  }
  // An empty folder under a spaces-only filter speaks of matches.
  panel->drillTo(home() + "/Beta", true);
  panel->searchField().setStringValue("  ");
  panel->rebuildRows();
  // Blank text does not filter, so Back stays in the list; the label's wording goes by the field
  // not being empty.
  EXPECT_THAT(titles(), ElementsAre("Back"));
  EXPECT_EQ(panel->emptyLabel().stringValue(), "No Matches");
}

TEST_F(FoldersPanelControllerTest, EscapeClearsThenGoesBackFolderByFolderThenClosesAndReopensAtTheRoot) {
  panel->open(item->button());
  panel->activate(0);  // Alpha
  // Back has no number, so ⌘1 inside Alpha picks row 1, "Deep".
  driver.postKey(18, "1", ModifierFlag::command);  // Deep
  EXPECT_EQ(panel->currentURL, home() + "/Alpha/Deep");
  type("dee");
  // Back is left out while a filter is on, so the first Escape has to clear the text before the
  // list offers a way up again.
  EXPECT_THAT(titles(), ElementsAre("Deeper"));
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->searchField().stringValue(), "");
  EXPECT_THAT(titles(), ElementsAre("Back", "Deeper"));
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->currentURL, home() + "/Alpha");
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->currentURL, home());
  EXPECT_TRUE(panel->shown);
  driver.postKey(KeyCode::escape);
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);

  panel->open(item->button());
  panel->activate(0);
  // Closes while inside Alpha. Opening again must start at the root with an empty stack, not where
  // the panel was left.
  panel->close(false);
  panel->open(item->button());
  EXPECT_EQ(panel->currentURL, home());
  EXPECT_TRUE(panel->navStack.empty());
  EXPECT_EQ(titles().front(), "Alpha");

  // A folder that cannot be read lists as empty; Escape still leaves it.
  panel->drillTo(home() + "/Gone", true);
  EXPECT_THAT(titles(), ElementsAre("Back"));
  driver.postKey(KeyCode::escape);
  EXPECT_EQ(panel->currentURL, home());
}

TEST_F(FoldersPanelControllerTest, ClicksFollowTheSingleClickSettingAndOutsideClicksClose) {
  panel->open(item->button());
  // Single click (the default) opens.
  driver.postClick(rowPoint(0));
  EXPECT_EQ(panel->currentURL, home() + "/Alpha");
  // Each click of a double click on Back goes up once more.
  panel->drillTo(home() + "/Alpha/Deep", true);
  // The stack holds the home and Alpha. Back is row 0 in both folders, so the first click goes
  // from Deep to Alpha and the second from Alpha to the home.
  driver.postClick(rowPoint(0));
  driver.postClick(rowPoint(0));
  EXPECT_EQ(panel->currentURL, home());

  // The panel is already open, so the setting has to be read at the click and not when the panel
  // opens.
  Defaults::standard().set("settings.foldersOpenOnSingleClick", Value(false));
  // Lets time pass so that the next click does not count as a continuation of the two before it.
  driver.advance(1);
  driver.postClick(rowPoint(1));
  EXPECT_EQ(panel->currentURL, home());
  EXPECT_EQ(selectedTitle(), "Beta");
  // Comes right after the click that only selected Beta, so the two make a double click, and that
  // opens the folder.
  driver.postClick(rowPoint(1));
  EXPECT_EQ(panel->currentURL, home() + "/Beta");

  // Hover selects, headers and the gap below the rows do not.
  driver.advance(1);
  // A row of -1 stands for a pointer over no row; the selection stays as it was.
  panel->hoverSelect(-1);
  EXPECT_EQ(selectedTitle(), "Back");

  driver.postClick(Point{100, 600});
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
}

TEST_F(FoldersPanelControllerTest, HoverSelectsRowsButNotHeaders) {
  twoFavorites();
  panel->open(item->button());
  panel->hoverSelect(0);
  EXPECT_EQ(selectedTitle(), "Gamma");
  panel->hoverSelect(3);
  EXPECT_EQ(selectedTitle(), "Alpha");
  // An index past the last row is ignored and must not be used to look up a row.
  panel->hoverSelect(99);
  EXPECT_EQ(selectedTitle(), "Alpha");
  // The delegate refuses headers as well, so the table itself cannot select one.
  EXPECT_FALSE(panel->tableView().delegate()->shouldSelectRow(panel->tableView(), 0));
  // The table reports the row under a moving pointer.
  std::vector<int> reported;
  // Replaces the handler on the table, so from here on moves are only recorded.
  panel->foldersTable().onHoverRow = [&](int row) { reported.push_back(row); };
  driver.postMouseMove(rowPoint(4));
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 4);
}

TEST_F(FoldersPanelControllerTest, FileRowsDragOutAsCopiesAndThePanelClosesAfterwardsWhenNotKey) {
  twoFavorites();
  panel->open(item->button());
  // Gives the drop a target. The drop point counts y from the top: 650 down is 250 up on a height
  // of 900, inside a window that runs from 100 to 400.
  const std::uint32_t window = driver.addAppWindow(other, {100, 100, 300, 300});
  ASSERT_NE(window, 0u);
  EXPECT_EQ(panel->tableView().draggingSourceOperationMask(false), DragOperation::copy);
  EXPECT_EQ(panel->tableView().draggingSourceOperationMask(true), DragOperation::none);
  EXPECT_FALSE(driver.dragTableRow(rowPoint(0), {200, 650}));  // a header carries nothing
  ASSERT_TRUE(driver.dragTableRow(rowPoint(7), {200, 650}));   // notes.txt
  ASSERT_FALSE(driver.drops().empty());
  EXPECT_THAT(driver.drops().back().data,
              ElementsAre(std::pair<std::string, std::string>("public.file-url", fileURLString(home() + "/notes.txt"))));
  EXPECT_FALSE(panel->draggingActive);
  // A folder's file URL ends in a slash, a file's does not.
  const auto folderItem = panel->pasteboardWriterForRow(panel->tableView(), 3);
  ASSERT_TRUE(folderItem.has_value());
  EXPECT_EQ(*folderItem->find("public.file-url"), fileURLString(home() + "/Alpha/"));
  // Settings and Quit stand for no path, so they give the table nothing to drag.
  for (const int row : {8, 9}) EXPECT_FALSE(panel->pasteboardWriterForRow(panel->tableView(), row).has_value());
  driver.runUntilIdle();
  // The drop may or may not have cost the panel the keyboard; either way it must be open exactly
  // when it is key.
  EXPECT_EQ(panel->shown, panel->panel().isKeyWindow());

  // The panel lost the keyboard during a drag: it stays for the drop, then closes on the next
  // turn without taking the focus anywhere.
  if (!panel->shown) panel->open(item->button());
  // Counted beforehand because earlier steps may have activated the app already; only a rise would
  // show that this close gave the focus away.
  const auto activations = std::ranges::count(driver.happenings(), "activate " + std::to_string(other));
  // Reports the drag to the panel first, because losing the keyboard with no drag under way would
  // close it.
  panel->draggingSessionWillBegin(panel->tableView(), {}, {7});
  panel->panel().resignKey();
  EXPECT_TRUE(panel->shown);
  panel->draggingSessionEnded(panel->tableView(), {}, DragOperation::copy);
  EXPECT_TRUE(panel->shown);
  // The close is put off to the main queue when the drag ends, so it takes effect only once the
  // queue has run.
  driver.runUntilIdle();
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(std::ranges::count(driver.happenings(), "activate " + std::to_string(other)), activations);
}

}  // namespace
