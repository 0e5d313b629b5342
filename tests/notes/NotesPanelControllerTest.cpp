/*
 * Drives the notes list panel on a simulated desktop, with another application in front as the one
 * that must get the focus back. Rows, loading state and refused access reach the panel through
 * provider callbacks, and the user's choices come back through callbacks that the tests record.
 * Changed rows show after the next read, caused by opening, a search change or reloadRows. Tests
 * that set the search text directly must therefore call controlTextDidChange themselves.
 */
#include "notes/NotesPanelController.h"

#include "notes/NotesAccessOffView.h"
#include "app/FloatingListPanel.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Workspace.h"
#include "platform/SharedApplication.h"
#include "platform/TableView.h"
#include "tests/support/TestWorld.h"

#include <algorithm>

using namespace platform;

namespace {

// The providers read the fixture's members when called, so a test changes what the panel sees by
// assigning rows, loading or denied, without installing a provider again.
class NotesPanelControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    // The base class goes first because the driver is used right after it.
    WorldTest::SetUp();
    other = driver.launchApp("com.example.Editor", "Editor");
    // The other application must be in front before a test opens the panel, since that is when the
    // panel notes whom to give the focus back to.
    driver.activateApp(other);
    panel = std::make_unique<NotesPanelController>();
    panel->rowsProvider = [this](const std::string& query) {
      ++reads;
      lastQuery = query;
      return rows;
    };
    panel->loadingProvider = [this] { return loading; };
    panel->deniedProvider = [this] { return denied; };
    panel->onOpenNote = [this](const std::string& id) { opened.push_back(id); };
  }
  void TearDown() override {
    // Destroyed before the world is taken down; left to the fixture's destructor, the controller
    // would outlive TearDown.
    panel.reset();
    WorldTest::TearDown();
  }

  // Ids and titles follow the index, so an id in an expectation tells which row it came from. A
  // panel that is already open keeps its old rows until it reads again.
  void setRows(int count) {
    rows.clear();
    for (int i = 0; i < count; ++i) rows.push_back(NotesRow{"id" + std::to_string(i), "Note " + std::to_string(i), "", false});
  }
  // Hands the key straight to the controller and returns whether it was consumed, unlike
  // driver.postKey, which sends it through the simulated event path.
  bool key(std::uint16_t code, std::uint64_t modifiers = 0, std::optional<std::string> characters = std::nullopt) {
    return panel->handleNavKey(code, modifiers, characters);
  }

  pid_t other = 0;
  std::vector<NotesRow> rows;
  bool loading = false;
  bool denied = false;
  // Counts calls of rowsProvider, so a test can tell a fresh read from none at all.
  int reads = 0;
  std::string lastQuery;
  std::vector<std::string> opened;
  std::unique_ptr<NotesPanelController> panel;
};

TEST_F(NotesPanelControllerTest, BuildsItsChromeAndShowsTheRowsWithShortcuts) {
  setRows(10);
  rows[1].preview = "second line";
  panel->open(nullptr);
  EXPECT_EQ(panel->searchField().placeholderString(), "Search Notes");
  EXPECT_EQ(panel->settingsButton().toolTip(), "Notes Settings…");
  EXPECT_EQ(panel->footer().stringValue(), "↩ open    ⌘1–9 pick    esc close");
  EXPECT_EQ(panel->panel().frame().width(), 360);
  EXPECT_TRUE(panel->panel().isKeyWindow());
  // The search field holds the keyboard from the start, so typing needs no click first.
  EXPECT_EQ(panel->panel().firstResponder(), &panel->searchField());
  ASSERT_EQ(panel->displayRows.size(), 10u);
  EXPECT_EQ(panel->displayRows[0].shortcut, 1);
  EXPECT_EQ(panel->displayRows[8].shortcut, 9);
  // Shortcuts are the row index plus one and end at 9, so the tenth row has none.
  EXPECT_EQ(panel->displayRows[9].shortcut, std::nullopt);
  EXPECT_EQ(panel->displayRows[1].preview, "second line");
  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  // Ten rows are shown in the height of eight, 368 points; the list scrolls beyond that.
  EXPECT_EQ(panel->tableHeight(), 8 * 46);
  EXPECT_TRUE(panel->emptyLabel().isHidden());
  EXPECT_TRUE(panel->accessOff().isHidden());

  // Keys typed into the panel reach the search field, and ⌘ with a digit opens that row.
  driver.postKey(5, "g");
  EXPECT_EQ(lastQuery, "g");
  // The down arrow moves the selection although the search field has the keyboard.
  driver.postKey(125);
  EXPECT_EQ(panel->tableView().selectedRow(), 1);
  driver.postKey(19, "2", ModifierFlag::command);
  EXPECT_EQ(opened, std::vector<std::string>{"id1"});
  // Opening a note also closes the panel.
  EXPECT_FALSE(panel->shown);
}

// A long Hindi title and a long emoji title, cut to the row: the room is the cell's width less
// 12, the shortcut and 12 more, 14 and 6; the title keeps the most whole characters that fit
// beside "…".
TEST_F(NotesPanelControllerTest, RowTitlesLoseWholeCharactersAtTheirEnd) {
  // नमस्ते: the conjunct स्ते is one character.
  const std::vector<std::string> hindiWord = {"\u0928", "\u092E", "\u0938\u094D\u0924\u0947", " "};
  // Each entry is one character made of several code points: a joined pair, a flag of two letters
  // and a hand with a skin tone. A cut inside an entry would show a different picture.
  const std::vector<std::string> emojiWord = {"\U0001F469\u200D\U0001F4BB", "\U0001F1EF\U0001F1F5",
                                              "\U0001F44B\U0001F3FD", " "};
  std::vector<std::vector<std::string>> titles(2);
  // Twenty repeats make both titles far wider than the row, so each has to be cut.
  for (int i = 0; i < 20; ++i) {
    titles[0].insert(titles[0].end(), hindiWord.begin(), hindiWord.end());
    titles[1].insert(titles[1].end(), emojiWord.begin(), emojiWord.end());
  }
  rows.clear();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string title;
    for (const auto& character : titles[i]) title += character;
    rows.push_back(NotesRow{"id" + std::to_string(i), title, "", false});
  }
  panel->open(nullptr);
  const platform::Font title{14, FontWeight::semibold};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const View* cell = panel->tableView().viewAtRow(static_cast<int>(i));
    ASSERT_NE(cell, nullptr);
    const std::string shortcut = "\u2318" + std::to_string(i + 1);
    const double room = cell->frame().width() - 12 - (TextLayout::width(shortcut, Font{12}) + 12) - 14 - 6;
    std::string expected;
    // The prefix grows by one whole character per pass, and the last one that fits together with
    // "…" stays in expected. The string is measured as a whole because widths of joined characters
    // need not add up.
    for (std::string kept; const auto& character : titles[i]) {
      kept += character;
      if (TextLayout::width(kept + "…", title) <= room) expected = kept;
    }
    const std::string described = cell->describe();
    // The first quoted part of the description is taken as the shown title, which works because
    // neither title contains a quotation mark.
    const std::size_t open = described.find('"');
    ASSERT_NE(open, std::string::npos) << described;
    EXPECT_EQ(described.substr(open + 1, described.find('"', open + 1) - open - 1), expected + "…");
  }
}

TEST_F(NotesPanelControllerTest, ListHeightsAndEmptyTexts) {
  struct Case {
    const char* name;
    int rowCount;
    bool loading;
    bool denied;
    std::string query;
    double height;
    bool accessOff;
    std::string emptyText;
  };
  // An empty list keeps the height of one row, 46, for its message; the access view takes 138, the
  // height of three. Loading comes before refused access, and refused access shows its view only
  // when there are no rows.
  const Case cases[] = {
      {"denied and empty", 0, false, true, "", 138, true, "No Notes In Apple Notes"},
      {"empty, not denied", 0, false, false, "", 46, false, "No Notes In Apple Notes"},
      {"blank query", 0, false, false, " \t ", 46, false, "No Notes In Apple Notes"},
      {"no-break spaces are blank too", 0, false, false, "\u00A0\u2003", 46, false, "No Notes In Apple Notes"},
      {"a line break is a query", 0, false, false, "\n", 46, false, "No Matching Notes"},
      {"letters", 0, false, false, "zz", 46, false, "No Matching Notes"},
      {"loading wins", 0, true, true, "zz", 46, false, "Loading Your Notes…"},
      {"denied with rows", 3, false, true, "", 3 * 46, false, "No Notes In Apple Notes"},
  };
  for (const Case& c : cases) {
    setRows(c.rowCount);
    loading = c.loading;
    denied = c.denied;
    panel->open(nullptr);
    panel->searchField().setStringValue(c.query);
    // Setting the field's text from code stands in for typing, so the change is reported by hand.
    panel->controlTextDidChange();
    // The provider gets the query as typed, blanks included; blankness matters for the choice of
    // message.
    EXPECT_EQ(lastQuery, c.query) << c.name;
    EXPECT_EQ(panel->tableHeight(), c.height) << c.name;
    EXPECT_EQ(panel->accessOff().isHidden(), !c.accessOff) << c.name;
    // The label gives way to rows and to the access view, so at most one of the three is visible.
    EXPECT_EQ(panel->emptyLabel().isHidden(), c.rowCount > 0 || c.accessOff) << c.name;
    // The text is checked even while the label is hidden: with three rows and access refused it is
    // still set.
    EXPECT_EQ(panel->emptyLabel().stringValue(), c.emptyText) << c.name;
    panel->close(false);
  }
}

TEST_F(NotesPanelControllerTest, KeyTable) {
  setRows(3);
  struct Case {
    const char* name;
    std::uint16_t code;
    std::uint64_t modifiers;
    std::optional<std::string> characters;
    bool consumed;
    std::vector<std::string> opened;
  };
  const std::uint64_t command = ModifierFlag::command;
  // With ⌘ the characters decide, not the key code: "+3" is read as the number 3 and opens index
  // 2. A digit past the last row is consumed without opening anything, while ⌘0 is passed on.
  const Case cases[] = {
      {"⌘2 opens the second row", 19, command, "2", true, {"id1"}},
      {"+3 reads as 3", 20, command, "+3", true, {"id2"}},
      {"⌘5 with three rows", 23, command, "5", true, {}},
      {"⌘0", 29, command, "0", false, {}},
      {"⌘ and a letter", 0, command, "a", false, {}},
      {"⌘ without characters", 0, command, std::nullopt, false, {}},
      {"⌘⇧1", 18, command | ModifierFlag::shift, "1", false, {}},
      {"caps lock is ignored", 18, command | (1u << 16), "1", true, {"id0"}},
      {"a plain letter", 0, 0, "a", false, {}},
      {"return opens the selection", KeyCode::returnKey, 0, "\r", true, {"id0"}},
  };
  for (const Case& c : cases) {
    opened.clear();
    // Opening selects the first row, which is why Return opens id0.
    panel->open(nullptr);
    EXPECT_EQ(key(c.code, c.modifiers, c.characters), c.consumed) << c.name;
    EXPECT_EQ(opened, c.opened) << c.name;
    // The panel closes exactly in the cases that opened a note; a key that is consumed but opens
    // nothing leaves it up.
    EXPECT_EQ(panel->shown, c.opened.empty()) << c.name;
    panel->close(false);
  }
}

TEST_F(NotesPanelControllerTest, SelectionMovesWithoutWrapping) {
  setRows(3);
  panel->open(nullptr);
  // Consumed even at the first row, where the selection cannot move.
  EXPECT_TRUE(key(KeyCode::upArrow));
  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  key(KeyCode::downArrow);
  key(KeyCode::downArrow);
  key(KeyCode::downArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 2);
  // Without a selection the arrows enter from the far end: up starts at the last row and down at
  // the first.
  panel->selectRow(-1);
  key(KeyCode::upArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 2);
  panel->selectRow(-1);
  key(KeyCode::downArrow);
  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  // Return with nothing selected keeps the panel open.
  panel->selectRow(-1);
  EXPECT_TRUE(key(KeyCode::returnKey));
  EXPECT_TRUE(panel->shown);
  EXPECT_TRUE(opened.empty());
}

TEST_F(NotesPanelControllerTest, EscapeClearsTheSearchThenClosesAndGivesFocusBack) {
  setRows(2);
  panel->open(nullptr);
  EXPECT_EQ(panel->previousApp, other);
  panel->searchField().setStringValue("gro");
  panel->controlTextDidChange();
  // Taken before Escape, to show that clearing the search reads the rows exactly once more.
  const int before = reads;
  EXPECT_TRUE(key(KeyCode::escape));
  EXPECT_TRUE(panel->shown);
  EXPECT_EQ(panel->searchField().stringValue(), "");
  EXPECT_EQ(reads, before + 1);
  // A third application comes to the front before the panel closes. The focus must still go to the
  // one noted at opening, not to whichever is in front now.
  driver.activateApp(driver.launchApp("com.example.Other", "Other"));
  EXPECT_TRUE(key(KeyCode::escape));
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
}

TEST_F(NotesPanelControllerTest, ReloadKeepsTheSelectedNote) {
  setRows(4);
  panel->open(nullptr);
  panel->selectRow(2);
  // The selected note moved to the front.
  std::rotate(rows.begin(), rows.begin() + 2, rows.begin() + 3);
  // The order is now id2, id0, id1, id3. The selection follows the id, so it moves from row 2 to
  // row 0.
  panel->reloadRows();
  EXPECT_EQ(panel->displayRows[0].id, "id2");
  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  panel->selectRow(3);
  rows.pop_back();
  // The selected id3 is gone, so the selection falls back to the first row; with no rows left, as
  // below, it becomes -1.
  panel->reloadRows();
  EXPECT_EQ(panel->tableView().selectedRow(), 0);
  rows.clear();
  panel->reloadRows();
  EXPECT_EQ(panel->tableView().selectedRow(), -1);
  // Closed, it reads nothing.
  panel->close(false);
  const int before = reads;
  panel->reloadRows();
  EXPECT_EQ(reads, before);
}

TEST_F(NotesPanelControllerTest, PlacementUnderTheAnchorOrThePointerScreenKeptInside) {
  setRows(2);
  // Screen coordinates grow upwards here: maxY is the top edge, and a smaller y lies lower.
  const Rect visible = Screens::all().front().visibleFrame;
  panel->open(nullptr);
  Rect frame = panel->panel().frame();
  // Without an anchor the panel is centred, with its top 120 points below the top of the visible
  // frame.
  EXPECT_EQ(frame.midX(), visible.midX());
  EXPECT_EQ(frame.maxY(), visible.maxY() - 120);
  panel->close(false);

  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->button()->setTitle("N");
  panel->open(item->button());
  const Rect button = *item->button()->frameOnScreen();
  frame = panel->panel().frame();
  // Near the bar's right end the panel stays 8 pt inside the visible frame.
  EXPECT_EQ(frame.maxX(), std::min(button.midX() + 180, visible.maxX() - 8));
  EXPECT_EQ(frame.maxY(), std::min(button.minY() - 4, visible.maxY() - 8));
  panel->close(false);

  // An anchor in the bottom-right corner: the panel stays 8 pt inside the right and bottom edges.
  Window host(Rect::make(visible.maxX() - 30, visible.minY() + 10, 30, 20), WindowStyle::borderless);
  host.setContentView(std::make_unique<View>(Rect::make(0, 0, 30, 20)));
  host.orderFront();
  // Centred under this anchor, the panel would pass the right edge by 165 points, and its top
  // would be just 6 points above the bottom. Both directions therefore have to be corrected.
  panel->open(host.contentView());
  frame = panel->panel().frame();
  EXPECT_EQ(frame.maxX(), visible.maxX() - 8);
  EXPECT_EQ(frame.minY(), visible.minY() + 8);
  panel->close(false);
}

TEST_F(NotesPanelControllerTest, ContextMenuPerRowAndLockedNotes) {
  setRows(2);
  rows[1].locked = true;
  panel->noteTextProvider = [](const std::string& id) -> std::optional<std::string> {
    return id == "id0" ? std::optional<std::string>("the note's text") : std::nullopt;
  };
  std::vector<std::string> deleted;
  std::vector<std::string> shownInNotes;
  panel->onDeleteNote = [&](const std::string& id) { deleted.push_back(id); };
  panel->onOpenInNotes = [&](const std::string& id) { shownInNotes.push_back(id); };
  panel->open(nullptr);
  Menu menu;
  // Row 7 does not exist, so the menu stays empty.
  panel->fillContextMenu(menu, 7);
  EXPECT_EQ(menu.numberOfItems(), 0u);

  panel->fillContextMenu(menu, 1);
  ASSERT_EQ(menu.numberOfItems(), 4u);
  EXPECT_EQ(menu.item(0)->title(), "Open in Notes");
  EXPECT_TRUE(menu.item(0)->isEnabled());
  // For a locked note the entries that copy or delete are disabled but still listed, so the
  // positions are the same for every row.
  EXPECT_FALSE(menu.item(1)->isEnabled());
  EXPECT_TRUE(menu.item(2)->isSeparatorItem());
  EXPECT_EQ(menu.item(3)->title(), "Delete");
  EXPECT_FALSE(menu.item(3)->isEnabled());

  Pasteboard::general().clearContents();
  // A known value to start from, so that the copy has to replace it.
  Pasteboard::general().setString("before");
  // Filling the same menu again replaces its entries. If they were added at the end, index 1 would
  // still be the locked note's disabled entry.
  panel->fillContextMenu(menu, 0);
  ASSERT_TRUE(menu.performActionForItem(1));
  EXPECT_EQ(Pasteboard::general().string(), "the note's text");
  EXPECT_TRUE(panel->shown);
  ASSERT_TRUE(menu.performActionForItem(3));
  EXPECT_EQ(deleted, std::vector<std::string>{"id0"});
  // Copying and deleting leave the panel open for further work, whereas opening the note in Notes
  // closes it, as checked at the end.
  EXPECT_TRUE(panel->shown);

  // A note without text leaves the pasteboard as it was.
  rows[1].locked = false;
  // The panel works on the rows it last read, so the unlocked state must be reloaded before the
  // menu is filled.
  panel->reloadRows();
  panel->fillContextMenu(menu, 1);
  ASSERT_TRUE(menu.performActionForItem(1));
  EXPECT_EQ(Pasteboard::general().string(), "the note's text");

  ASSERT_TRUE(menu.performActionForItem(0));
  EXPECT_EQ(shownInNotes, std::vector<std::string>{"id1"});
  EXPECT_FALSE(panel->shown);
}

TEST_F(NotesPanelControllerTest, LosingKeyClosesUnlessAContextMenuIsOpen) {
  setRows(1);
  panel->open(nullptr);
  Menu menu;
  panel->menuWillOpen(menu);
  // An open context menu takes the key status away from the panel, and closing then would remove
  // the list the menu belongs to.
  panel->windowDidResignKey(panel->panel());
  EXPECT_TRUE(panel->shown);
  panel->menuDidClose(menu);
  // Closing the menu does not close the panel by itself; it makes the next loss of key status
  // count again.
  panel->windowDidResignKey(panel->panel());
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
}

// Clicked while the editor stays in front, as the panel leaves it.
TEST_F(NotesPanelControllerTest, TheAccessOffButtonClosesThePanelBeforeSettingsOpen) {
  denied = true;
  panel->open(nullptr);
  ASSERT_FALSE(panel->accessOff().isHidden());
  // The application is not the active one, so the click below has to work in a panel that did not
  // bring it to the front.
  ASSERT_FALSE(SharedApplication::isActive());
  EXPECT_EQ(panel->tableHeight(), 138);
  clickOn(panel->accessOff().button());
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(driver.openedURLs().back(), NotesAccessOffView::kAutomationPaneURL);

  bool settings = false;
  panel->onOpenSettings = [&] { settings = true; };
  // Opened again because the first click closed it; the settings button must do the same after
  // calling its callback.
  panel->open(nullptr);
  clickOn(panel->settingsButton());
  EXPECT_TRUE(settings);
  EXPECT_FALSE(panel->shown);
}

TEST_F(NotesPanelControllerTest, ADoubleClickOnARowOpensItsNoteWhileAnotherApplicationIsInFront) {
  setRows(3);
  panel->open(nullptr);
  ASSERT_FALSE(SharedApplication::isActive());
  const Rect row = panel->tableView().convertToScreen(panel->tableView().rectOfRow(1));
  // Events measure y downwards from the top of the screen, the table's rectangle upwards from the
  // bottom. On a screen with its top at 900, a row centred at 700 is clicked at 200.
  const Point at{row.midX(), Screens::all().front().frame.maxY() - row.midY()};
  driver.postClick(at);
  driver.postClick(at);
  // One entry, not two: the two clicks at the same point count together as one request to open the
  // note.
  EXPECT_EQ(opened, (std::vector<std::string>{"id1"}));
}

}  // namespace
