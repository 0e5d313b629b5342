/*
 * Tests the drop-down's parts without a mail controller: first the pure functions for height,
 * titles and row movement, then the view controller, then single views such as the account menu
 * items, the error banner and the message cell. The fixture plays the controller's role by feeding
 * lists, prompts and search results in and recording the callbacks that come out as short strings,
 * so a test can compare what happened and in which order. Timed behaviour runs on the simulated
 * clock, which moves only when a test advances it.
 */
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/dropdown/GmailListPopoverControls.h"
#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/GmailPopoverMath.h"
#include "mail/windows/dropdown/MenuRowButton.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/SearchField.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mail {
namespace {

using platform::SearchFieldCommand;

Envelope mail(const std::string& account, const std::string& id, bool unread = true) {
  Envelope e;
  e.accountId = account;
  e.accountEmail = account + "@example.com";
  e.id = id;
  e.from = "Sender " + id;
  e.subject = "Subject " + id;
  e.isUnread = unread;
  return e;
}

AccountFilterItem item(std::optional<std::string> id, std::int64_t unread, bool shown = true) {
  const std::string label = id ? *id + "@example.com" : "All Accounts";
  return {id, label + " \u00B7 " + std::to_string(unread), label, unread, shown};
}

// Flattens the mixed rows into strings that can be compared: "v " marks an expanded group, "> " a
// collapsed one, and a message appears as its bare id.
std::vector<std::string> rowNames(const std::vector<DisplayRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) {
    if (const auto* group = std::get_if<AccountGroup>(&row)) names.push_back(std::string(group->expanded ? "v " : "> ") + group->id);
    else names.push_back(std::get<Envelope>(row).id);
  }
  return names;
}

TEST(GmailPopoverMathTest, PopoverHeight) {
  struct Case {
    const char* name;
    int rows;
    double top;
    int reconnect;
    std::optional<double> room;
    double height;
  };
  // The heights follow from 228 of fixed chrome, 50 a row and 24 a reconnect row. Three rows give
  // 228 + 150 = 378, and two reconnect rows add 48 to make 426. The rows stop growing at 440,
  // giving 668. A room of 400 is taken as the total height, but 200 would leave no space for a
  // row, so the one-row minimum of 278 wins. A top inset of 5 adds 10.
  const std::vector<Case> cases = {
      {"three messages", 3, 0, 0, std::nullopt, 378},
      {"empty list keeps one row", 0, 0, 0, std::nullopt, 278},
      {"eleven rows capped at 440", 11, 0, 0, std::nullopt, 668},
      {"room 400 limits twenty rows", 20, 0, 0, 400.0, 400},
      {"room below chrome keeps one row", 20, 0, 0, 200.0, 278},
      {"two reconnect rows", 3, 0, 2, std::nullopt, 426},
      {"top inset counted twice", 2, 5, 0, std::nullopt, 338},
      {"negative inset is none", 2, -5, 0, std::nullopt, 328},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GmailPopoverMath::popoverHeight(c.rows, c.top, c.reconnect, c.room), c.height) << c.name;
  }
}

TEST(GmailPopoverMathTest, PopUpTitle) {
  const std::vector<AccountFilterItem> items = {item(std::nullopt, 3), item("gmail:a", 1), item("gmail:b", 2)};
  struct Case {
    std::vector<AccountFilterItem> items;
    std::optional<std::string> selected;
    std::string title;
  };
  // An unknown selection falls back to the first item. In the full list that is the row without an
  // id, which is shown as plain "Accounts" instead of its own title; in the list holding only
  // gmail:a it is that account's title.
  const std::vector<Case> cases = {
      {items, std::nullopt, "Accounts"},
      {items, "gmail:b", "gmail:b@example.com \u00B7 2"},
      {items, "gmail:missing", "Accounts"},
      {{item("gmail:a", 1)}, "gmail:missing", "gmail:a@example.com \u00B7 1"},
      {{}, std::nullopt, "Accounts"},
  };
  for (const auto& c : cases) EXPECT_EQ(GmailPopoverMath::popUpTitle(c.items, c.selected), c.title);
}

TEST(GmailPopoverMathTest, NextSelectableRowSkipsHeadersAndNeverWraps) {
  const auto isMessage = [](int row) { return row != 0 && row != 3; };  // headers at 0 and 3
  struct Case {
    int selected;
    bool down;
    std::optional<int> next;
  };
  // A selection of -1 means none: Down then starts before the first row and finds 1, and Up starts
  // after the last and finds 4. From row 1, Up meets only the header at 0, so there is no next
  // row.
  for (const auto& c : {Case{-1, true, 1}, Case{2, true, 4}, Case{4, true, std::nullopt}, Case{-1, false, 4},
                        Case{4, false, 2}, Case{1, false, std::nullopt}}) {
    EXPECT_EQ(GmailPopoverMath::nextSelectableRow(5, c.selected, c.down, isMessage), c.next) << c.selected << c.down;
  }
  EXPECT_EQ(GmailPopoverMath::nextSelectableRow(5, -1, true, nullptr), 0) << "no rule: every row";
}

TEST(GmailPopoverMathTest, CheckNowTitle) {
  // A check in progress takes precedence over the time of the last one.
  EXPECT_EQ(GmailPopoverMath::checkNowTitle(true, 10.0), "Checking\u2026");
  EXPECT_EQ(GmailPopoverMath::checkNowTitle(false, std::nullopt), "Check Now");
  // Only the fixed beginning is compared, which leaves the wording of the time open.
  EXPECT_TRUE(GmailPopoverMath::checkNowTitle(false, 10.0).starts_with("Check Now - Last Check: "));
}

class GmailListPopoverTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    vc = std::make_unique<GmailPopoverViewController>();
    vc->onResize = [this](platform::Size size) { sizes.push_back(size.height); };
    vc->onOpen = [this](const Envelope& e) { events.push_back("open " + e.id); };
    vc->onAction = [this](GmailRowAction a, const Envelope& e) {
      events.push_back(std::string(a == GmailRowAction::trash ? "trash " : "action ") + e.id);
    };
    vc->onEscape = [this] { events.push_back("escape"); };
    vc->onSearchQuery = [this](const std::string& q) { events.push_back("query '" + q + "'"); };
    vc->onCheckNow = [this] { events.push_back("check"); };
  }
  void TearDown() override {
    // The controller goes first, while the test world still stands. Members are destroyed in
    // reverse order, so without this it would outlive the vectors that its callbacks write to.
    vc.reset();
    WorldTest::TearDown();
  }
  // Two accounts in group mode; a has m1, m2 and b has m3.
  void showGroups(std::set<std::string> hidden = {}) {
    // The messages arrive mixed as a, b, a, so a test sees whether grouping brings m2 back under
    // its account. m2 is read, which is why the counts are 1 for each account and 2 overall.
    vc->showList({mail("a", "m1"), mail("b", "m3"), mail("a", "m2", false)}, true, "Inbox",
                 {item(std::nullopt, 2, hidden.empty()), item("a", 1, !hidden.contains("a")), item("b", 1, !hidden.contains("b"))},
                 std::nullopt, {}, std::nullopt);
  }
  bool chromeShown() {
    for (auto* view : vc->chrome()) {
      if (view->isHidden()) return false;
    }
    return true;
  }
  std::unique_ptr<GmailPopoverViewController> vc;
  std::vector<double> sizes;
  std::vector<std::string> events;
};

TEST_F(GmailListPopoverTest, PromptThenListRestoresEveryListView) {
  vc->showList({mail("a", "m1")}, false, "me@example.com", {}, std::nullopt, {{"gmail:x", "x@example.com"}}, std::nullopt);
  EXPECT_EQ(vc->reconnectRowCount(), 1);
  bool primary = false;
  // The prompt replaces a list that had a reconnect row, so anything the prompt fails to take down
  // would show in the checks that follow.
  vc->showPrompt("You\u2019re signed out.", "Sign In", [&] { primary = true; });
  EXPECT_EQ(vc->preferredContentSize().height, 170);
  EXPECT_EQ(vc->preferredContentSize().width, 440);
  EXPECT_EQ(vc->reconnectRowCount(), 0) << "a prompt leaves no reconnect rows";
  for (auto* view : vc->chrome()) EXPECT_TRUE(view->isHidden());
  EXPECT_TRUE(vc->isEmptyLabelShown());
  EXPECT_EQ(vc->emptyText(), "You\u2019re signed out.");
  EXPECT_FALSE(vc->primaryButton().isHidden());
  EXPECT_EQ(vc->primaryButton().title(), "Sign In");
  vc->primaryButton().performClick();
  EXPECT_TRUE(primary);

  vc->showList({mail("a", "m1"), mail("a", "m2")}, false, "me@example.com", {}, std::nullopt, {}, std::nullopt);
  EXPECT_TRUE(chromeShown());
  EXPECT_TRUE(vc->primaryButton().isHidden());
  EXPECT_FALSE(vc->isEmptyLabelShown());
  EXPECT_EQ(vc->accountLabel().stringValue(), "me@example.com");
  EXPECT_EQ(vc->preferredContentSize().height, 328);
  // One reported height for each of the three calls: one row plus a reconnect row is 278 + 24, the
  // prompt has its own 170, and two rows come to 328.
  EXPECT_EQ(sizes, (std::vector<double>{278 + 24, 170, 328}));
}

TEST_F(GmailListPopoverTest, GroupModeFoldersAndToggles) {
  // Asks for the groups to start expanded. The next grouped list uses the request up, so later
  // refreshes keep whatever the user has folded.
  vc->autoExpandPending = true;
  showGroups();
  EXPECT_TRUE(vc->isGroupMode());
  EXPECT_EQ(vc->headerMode(), GmailPopoverViewController::HeaderMode::filter);
  EXPECT_EQ(vc->popUpTitle(), "Accounts");
  EXPECT_FALSE(vc->autoExpandPending);
  EXPECT_EQ(rowNames(vc->displayRows()), (std::vector<std::string>{"v a", "m1", "m2", "v b", "m3"}));
  EXPECT_FALSE(vc->toggleHeaderIfNeeded(1)) << "a message row is no header";
  // An index past the last row is answered with false, just like a message row.
  EXPECT_FALSE(vc->toggleHeaderIfNeeded(9));
  EXPECT_TRUE(vc->toggleHeaderIfNeeded(0));
  EXPECT_EQ(rowNames(vc->displayRows()), (std::vector<std::string>{"> a", "v b", "m3"}));
  // Headers count as rows for the height: the collapsed a, the expanded b and m3 make three rows
  // of 50.
  EXPECT_EQ(vc->preferredContentSize().height, 228 + 150);
  showGroups();
  EXPECT_EQ(rowNames(vc->displayRows()), (std::vector<std::string>{"> a", "v b", "m3"})) << "the user's toggle survives a refresh";

  // With both accounts hidden, neither headers nor messages remain, and the empty text takes their
  // place although mail was passed in.
  showGroups({"a", "b"});
  EXPECT_TRUE(vc->displayRows().empty());
  EXPECT_TRUE(vc->isEmptyLabelShown());
  EXPECT_EQ(vc->emptyText(), "No Unread Mail");

  // Choosing one account ends group mode even though the filter header stays, so the messages are
  // listed without headers.
  vc->showList({mail("a", "m1")}, true, "Inbox", {item(std::nullopt, 1), item("a", 1), item("b", 0)}, "a", {}, std::nullopt);
  EXPECT_FALSE(vc->isGroupMode());
  EXPECT_EQ(vc->popUpTitle(), "a@example.com \u00B7 1");
}

TEST_F(GmailListPopoverTest, SearchModeShowsTheEmptyMessageOnlyWithoutResults) {
  showGroups();
  // Search results are a flat list even when they replace a grouped one. The text passed along is
  // shown only while there are no results.
  vc->showSearchResults({}, true, "Searching\u2026");
  EXPECT_FALSE(vc->isGroupMode());
  EXPECT_TRUE(vc->isEmptyLabelShown());
  EXPECT_EQ(vc->emptyText(), "Searching\u2026");
  EXPECT_FALSE(vc->accountFilterPopup().isHidden()) << "search keeps the header of the last list";
  EXPECT_TRUE(vc->accountLabel().isHidden());
  vc->showSearchResults({mail("b", "m3")}, true, "Searching\u2026");
  EXPECT_FALSE(vc->isEmptyLabelShown());
  EXPECT_EQ(vc->emptyText(), "");
  EXPECT_EQ(rowNames(vc->displayRows()), (std::vector<std::string>{"m3"}));
}

TEST_F(GmailListPopoverTest, SearchFieldKeys) {
  vc->autoExpandPending = true;
  showGroups();  // rows: header a, m1, m2, header b, m3
  auto& table = vc->tableView();
  // Return opens m1 without selecting it: the Up that follows still behaves as if nothing were
  // selected and goes to the last message.
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::insertNewline));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "open m1") << "Return with nothing selected opens the first message";
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::moveUp));
  EXPECT_EQ(table.selectedRow(), 4) << "Up with nothing selected takes the last message";
  vc->handleSearchCommand(SearchFieldCommand::moveUp);
  EXPECT_EQ(table.selectedRow(), 2) << "the header between is skipped";
  vc->handleSearchCommand(SearchFieldCommand::moveUp);
  // The second of these two Ups finds only the header at row 0 above row 1, so the selection stays
  // where it is.
  vc->handleSearchCommand(SearchFieldCommand::moveUp);
  EXPECT_EQ(table.selectedRow(), 1) << "no wrap at the first message";
  vc->handleSearchCommand(SearchFieldCommand::moveDown);
  vc->handleSearchCommand(SearchFieldCommand::moveDown);
  // Three Downs from row 1 go to 2, then over the header to 4, and then nowhere, as row 4 is the
  // last.
  vc->handleSearchCommand(SearchFieldCommand::moveDown);
  EXPECT_EQ(table.selectedRow(), 4);
  vc->handleSearchCommand(SearchFieldCommand::insertNewline);
  EXPECT_EQ(events.back(), "open m3");
  vc->trashSelectedRow();
  EXPECT_EQ(events.back(), "trash m3");

  vc->searchField().setStringValue("  lunch \n");
  vc->searchSubmitted();
  EXPECT_EQ(events.back(), "query 'lunch'");
  // The first cancel empties the field and sends an empty query at once, which ends the search;
  // only a cancel on an already empty field is reported as an escape.
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::cancelOperation));
  EXPECT_EQ(events.back(), "query ''");
  EXPECT_EQ(vc->searchField().stringValue(), "");
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::cancelOperation));
  EXPECT_EQ(events.back(), "escape");

  vc->showList({}, false, "Inbox", {}, std::nullopt, {}, std::nullopt);
  events.clear();
  // With no rows the commands still count as handled, so the field does not act on the keys
  // itself, yet no callback fires.
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::insertNewline));
  EXPECT_TRUE(vc->handleSearchCommand(SearchFieldCommand::moveDown));
  EXPECT_TRUE(events.empty()) << "nothing to open";
}

// The field's own action, after the typing pause, sends the text trimmed of every White_Space
// character at its ends; what stands inside stays.
TEST_F(GmailListPopoverTest, TheFieldsActionSendsTheTextTrimmedOfWhiteSpaceAndLineBreaks) {
  struct Case {
    const char* what;
    std::string entered;
    std::string query;
  };
  // Several of these characters take more than one byte in UTF-8, so trimming has to work on whole
  // characters. Text made up only of white space still sends a query, an empty one.
  const std::vector<Case> cases = {
      {"spaces, tab and line feed", " \tlunch \n", "lunch"},
      {"no-break space", "\u00A0lunch\u00A0", "lunch"},
      {"ideographic space", "\u3000lunch\u3000", "lunch"},
      {"line separator", "lunch\u2028", "lunch"},
      {"next line", "\u0085lunch", "lunch"},
      {"carriage return and line feed", "lunch at noon\r\n", "lunch at noon"},
      {"inner white space stays", "\u00A0lunch\u00A0menu\u3000", "lunch\u00A0menu"},
      {"only white space", "\u00A0\u2028\u0085 ", ""},
  };
  auto& field = vc->searchField();
  for (const auto& c : cases) {
    field.setStringValue("");
    // Cleared after the field is reset and before the text goes in, so the comparison below also
    // proves that the insertion led to exactly one query.
    events.clear();
    (void)field.insertText(c.entered);  // as a paste or an input method puts it in
    driver.advance(platform::SearchField::kTypingPause + 0.1);
    EXPECT_EQ(events, std::vector<std::string>{"query '" + c.query + "'"}) << c.what;
  }
}

TEST_F(GmailListPopoverTest, ErrorBannerHidesFourSecondsAfterTheLatestFlash) {
  vc->flashActionError("Couldn't archive - try again, or reconnect.");
  driver.advance(3);
  vc->flashActionError("Couldn't delete - try again, or reconnect.");
  EXPECT_EQ(vc->errorText(), "Couldn't delete - try again, or reconnect.");
  // The time is now 6.5, past 4, when the first flash would have hidden the banner, but before 7,
  // when the second one does. The next step reaches 7.1.
  driver.advance(3.5);
  EXPECT_TRUE(vc->isErrorBannerShown()) << "the first hide was cancelled";
  driver.advance(0.6);
  EXPECT_FALSE(vc->isErrorBannerShown());
}

TEST_F(GmailListPopoverTest, CheckNowFallsBackAfterTenSeconds) {
  auto& button = vc->checkNowButton();
  vc->beginCheckingFeedback();
  EXPECT_EQ(events, (std::vector<std::string>{"check"}));
  EXPECT_EQ(button.title(), "Checking\u2026");
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.alphaValue(), 0.7);
  // 9.9 seconds is just short of the fallback, and the next 0.2 passes it. No list arrives in
  // between, so only the timer can end the check.
  driver.advance(9.9);
  EXPECT_TRUE(vc->isChecking());
  driver.advance(0.2);
  EXPECT_FALSE(vc->isChecking());
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.alphaValue(), 1.0);
  EXPECT_EQ(button.title(), "Check Now");

  vc->beginCheckingFeedback();
  // The last argument is the time of the latest check. Passing one both ends the running check,
  // long before its ten seconds, and gives the button its longer title.
  vc->showList({}, false, "Inbox", {}, std::nullopt, {}, platform::Clock::now());
  EXPECT_FALSE(vc->isChecking()) << "a list ends the check";
  EXPECT_TRUE(button.title().starts_with("Check Now - Last Check: "));
}

TEST_F(GmailListPopoverTest, AccountMenuTracksAndReportsItsClosingNextTurn) {
  int closed = 0;
  std::vector<std::string> picked;
  vc->onAccountMenuClosed = [&] { ++closed; };
  vc->onSelectAccount = [&](const std::optional<std::string>& id) { picked.push_back(id.value_or("all")); };
  vc->onToggleAccountFolder = [&](const std::optional<std::string>& id) { picked.push_back("toggle " + id.value_or("all")); };
  vc->onDeleteAccount = [&](const std::string& id) { picked.push_back("delete " + id); };
  showGroups();
  auto* menu = vc->accountMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->numberOfItems(), 3u);
  // Calls the delegate directly, so opening and closing are tested without a menu on screen.
  menu->delegate()->menuWillOpen(*menu);
  EXPECT_TRUE(vc->isAccountMenuTracking());
  menu->delegate()->menuDidClose(*menu);
  EXPECT_FALSE(vc->isAccountMenuTracking());
  // Tracking ends at once but the closing callback is queued; it has not run until the driver
  // drains the queue.
  EXPECT_EQ(closed, 0);
  driver.runUntilIdle();
  EXPECT_EQ(closed, 1);

  auto* all = dynamic_cast<AccountFilterItemView*>(menu->item(0)->view());
  auto* account = dynamic_cast<AccountFilterItemView*>(menu->item(1)->view());
  ASSERT_TRUE(all && account);
  EXPECT_TRUE(all->isSelected);
  EXPECT_FALSE(all->showToggle);
  EXPECT_FALSE(all->onDelete);
  EXPECT_EQ(all->textX(), 55);
  EXPECT_EQ(account->textX(), 38);
  // This is x 8, left of the box's edge at 12. The click flips the item's own shown state
  // immediately as well as reporting the toggle.
  account->clickAt({12 - 4, 13});  // inside the grown check-box zone
  EXPECT_FALSE(account->item.folderShown);
  account->clickAt({420 - 28 + 8, 13 - 12});  // the trash zone, 5 pt grown upwards
  // A click between the check box and the trash zone selects the account, which adds "a" to the
  // list.
  account->clickAt({200, 13});
  all->clickAt({12, 13});  // no check box without an id: it selects
  EXPECT_EQ(picked, (std::vector<std::string>{"toggle a", "delete a", "a", "all"}));
}

TEST_F(GmailListPopoverTest, ReconnectRowsAndMenuRows) {
  std::vector<std::string> reconnected;
  vc->onReconnect = [&](const std::string& id) { reconnected.push_back(id); };
  vc->showList({mail("a", "m1")}, false, "Inbox", {}, std::nullopt,
               {{"gmail:x", "x@example.com"}, {"imap:y", "y@example.com"}}, std::nullopt);
  const auto rows = vc->reconnectButtons();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->title, "Reconnect x@example.com");
  EXPECT_EQ(rows[0]->trailing, "\u2197");
  ASSERT_TRUE(rows[0]->titleColor);
  // The light appearance uses a fixed darker orange, while the dark one takes the system orange.
  EXPECT_EQ(rows[0]->titleColor->resolve(platform::AppearanceName::aqua), platform::Color::rgb(168, 84, 0));
  EXPECT_EQ(rows[0]->titleColor->resolve(platform::AppearanceName::darkAqua),
            platform::Appearance::resolve(platform::NamedColor::systemOrange, platform::AppearanceName::darkAqua));
  // Window coordinates have y growing upwards, so the larger maxY belongs to the higher row.
  const auto top = [](MenuRowButton* row) { return row->convertToWindow(row->bounds()).maxY(); };
  EXPECT_EQ(top(rows[0]) - top(rows[1]), MenuRowButton::kHeight) << "the first row sits on top, the next just under it";
  // Releasing the mouse is enough to run the row's action; no press or hover has to come first.
  rows[1]->mouseUp(platform::Event{});
  EXPECT_EQ(reconnected, (std::vector<std::string>{"imap:y"}));
  EXPECT_EQ(vc->preferredContentSize().height, 228 + 48 + 50);

  int composed = 0;
  MenuRowButton compose("Compose", std::nullopt, std::nullopt, [&] { ++composed; });
  const auto light = platform::AppearanceName::aqua;
  // Pins the appearance so that the expected colours do not depend on the setting in force when
  // the test runs.
  compose.setAppearance(light);
  EXPECT_EQ(compose.textColor(), platform::Appearance::resolve(platform::NamedColor::label, light));
  compose.mouseEntered(platform::Event{});
  EXPECT_EQ(compose.textColor(), platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, light));
  compose.mouseExited(platform::Event{});
  compose.mouseUp(platform::Event{});
  EXPECT_EQ(composed, 1);
}

TEST(ClickThroughViewTest, TheBannerDrawsItsWarningSymbolInWhiteAtTheLeadingEdge) {
  ClickThroughView banner;
  banner.setFrame(platform::Rect::make(0, 0, 200, 30));
  // Counts the nearly white pixels in a range of columns. Rendering at scale 1 makes a pixel equal
  // a point, and asking for more than 200 in all three channels leaves the red fill out. The
  // picture is drawn anew on each call, so hiding the symbol later takes effect.
  const auto whitePixels = [&](int fromX, int toX) {
    const platform::ImageRef picture = banner.renderToImage(1);
    int white = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = fromX; x < toX; ++x) {
        const platform::Pixel p = picture->pixel(x, y);
        if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
      }
    }
    return white;
  };
  EXPECT_GT(whitePixels(10, 24), 20) << "14 pt from 10 pt in";
  EXPECT_EQ(whitePixels(0, 10), 0);
  // Starts at 25, not 24, so the column right at the symbol's edge is left unchecked.
  EXPECT_EQ(whitePixels(25, 200), 0) << "the rest is the red fill (the label is a subview of its own)";
  platform::SymbolCatalogue::hideForTesting("exclamationmark.triangle.fill");
  EXPECT_EQ(whitePixels(0, 200), 0) << "a missing symbol leaves the place empty";
  // The catalogue's hidden symbols are shared state; without the reset, later tests would miss
  // this one too.
  platform::SymbolCatalogue::resetForTesting();
}

TEST(MessageRowCellTest, SecondLineAndAccountColours) {
  Envelope e = mail("a", "m1");
  e.snippet = "";
  EXPECT_EQ(MessageRowCell::secondLine(e), "Subject m1");
  e.snippet = "see you";
  EXPECT_EQ(MessageRowCell::secondLine(e), "Subject m1  -  see you");
  e.subject = "";
  // The separator depends on the snippet alone, so it stays even when there is no subject before
  // it.
  EXPECT_EQ(MessageRowCell::secondLine(e), "  -  see you");
  // The ids include an empty one, bytes that are not valid UTF-8 and a very long one: whatever the
  // id holds, the index has to stay below the number of colours.
  for (const std::string& id : std::vector<std::string>{"", "gmail:1", "imap:\xff\xff", std::string(1000, 'x')}) {
    EXPECT_LT(MessageRowCell::accountColorIndex(id), MessageRowCell::kAccountColorCount);
  }
}

}  // namespace
}  // namespace mail
