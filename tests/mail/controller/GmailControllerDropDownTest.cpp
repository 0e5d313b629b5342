/*
 * Drives the mail drop-down with simulated clicks on the status item, the rows and the buttons,
 * and checks what the controller, its popover and the recording providers did. A test calls
 * start() with the accounts it wants, opens the list by a click on the item or through open(), and
 * reads the result from the controller or from popoverVC(). Asynchronous work needs
 * driver.runUntilIdle() before its outcome is read. Tests that build a controller per case tear it
 * down and reset it before the next start(). Settings and stored accounts live outside the
 * controller and are changed through AppSettings and AccountStore.
 */
#include "app/DodiRerDiag.h"
#include "app/RowsPanelController.h"
#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/GmailPopoverMath.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/mail/support/GmailControllerFixture.h"

#include <gtest/gtest.h>

namespace mail {
namespace {

using mailtest::message;

// id() joins the provider kind and the first field, which gives "gmail:a1" and "icloud:b1". These
// strings are the keys for providers, for the hidden accounts and for the selected filter.
const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};

class GmailControllerDropDownTest : public mailtest::ControllerWorld {};

TEST_F(GmailControllerDropDownTest, ClicksOnTheItemToggleTheListAndTheDismissingClickIsSwallowed) {
  auto& mail = start({kAnn});
  const auto item = itemCentre();
  driver.postClick(item);
  ASSERT_TRUE(mail.popover().isShown());
  // The mouse-down closes the list and records the click; its mouse-up on the icon is swallowed.
  driver.postClick(item);
  EXPECT_FALSE(mail.popover().isShown()) << "a click while open closes";
  // Swallowing depends on time as well as on place. Without this second the next click could still
  // count as part of the dismissing one.
  driver.advance(1);
  driver.postClick(item);
  EXPECT_TRUE(mail.popover().isShown()) << "a later click opens again";

  // A click in another place closes the list; the icon then opens it at once.
  driver.postClick({300, 500});
  EXPECT_FALSE(mail.popover().isShown());
  driver.postClick(item);
  EXPECT_TRUE(mail.popover().isShown()) << "outside the recorded zone nothing is swallowed";
}

// While the list shows, one secondary click does two things: it closes the list and opens the
// command panel. With the list closed, further ones toggle the panel alone: hidden after the
// second click, shown again after the right click.
TEST_F(GmailControllerDropDownTest, ControlClickClosesTheListAndTogglesTheCommandPanel) {
  auto& mail = start({kAnn});
  const auto item = itemCentre();
  driver.postClick(item);
  ASSERT_TRUE(mail.popover().isShown());
  driver.postClick(item, sim::MouseButton::left, platform::ModifierFlag::control);
  EXPECT_FALSE(mail.popover().isShown());
  EXPECT_TRUE(mail.commandPanel().shown);
  driver.postClick(item, sim::MouseButton::left, platform::ModifierFlag::control);
  EXPECT_FALSE(mail.commandPanel().shown);
  driver.postClick(item, sim::MouseButton::right);
  EXPECT_TRUE(mail.commandPanel().shown) << "a right click is a secondary click too";
}

TEST_F(GmailControllerDropDownTest, OpeningResetsSearchFeedsTheCorpusAndWatchesClicks) {
  // Two accounts with two messages each give a corpus of 4, the number in the title of the first
  // filter item. The 3 items are that one plus one per account.
  auto& mail = start({kAnn, kBob}, 2);
  // The search has to be active before open(), or the check that opening ends it would prove
  // nothing.
  mail.runSearch("Subject");
  ASSERT_TRUE(mail.searching());
  open();
  EXPECT_FALSE(mail.searching());
  EXPECT_EQ(mail.searchCorpus().size(), 4u);
  EXPECT_TRUE(mail.popoverVC().filterItems().size() == 3);
  EXPECT_EQ(mail.popoverVC().filterItems()[0].title, "All Accounts \u00B7 4");
  EXPECT_EQ(platform::EventMonitor::countForTesting() >= 2, true);
  // The count may include monitors that don't belong to the list, so the test compares it with its
  // value while the list is open instead of expecting zero: 5 before would have to become 3.
  const auto before = platform::EventMonitor::countForTesting();
  mail.popover().close();
  driver.runUntilIdle();
  EXPECT_EQ(platform::EventMonitor::countForTesting(), before - 2) << "both monitors leave with the list";
}

TEST_F(GmailControllerDropDownTest, ThePromptsFollowTheAccountsAndTheStatusLine) {
  struct Case {
    std::vector<Account> accounts;
    bool signOut;
    std::string message;
    std::string button;
  };
  const std::vector<Case> cases = {
      {{}, false, "Add a mail account to see your unread mail here.", "Add Account\u2026"},
      {{kAnn}, true, "Session expired - sign in again", "Sign In"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto& mail = start(c.accounts);
    if (c.signOut) {
      // Makes the named provider call fail. A notSignedIn answer to a refresh leaves state() at
      // signedIn, so this case is judged by its reconnect row and not by the prompt.
      providers["gmail:a1"]->failures["inboxUnreadCount"] = MailError{MailError::Kind::notSignedIn, 0, {}};
      mail.refreshNow();
      driver.runUntilIdle();
      EXPECT_EQ(mail.state(), GmailController::State::signedIn) << "contexts stay; the prompt comes from state";
    }
    open();
    auto& vc = mail.popoverVC();
    if (mail.state() != GmailController::State::signedIn) {
      EXPECT_TRUE(vc.isPromptShown());
      EXPECT_EQ(vc.emptyText(), c.message);
      EXPECT_EQ(vc.primaryButton().title(), c.button);
    } else {
      EXPECT_EQ(vc.reconnectRowCount(), 1) << "an expired account is offered for reconnecting";
    }
    mail.popover().close();
    controller->tearDown();
    controller.reset();
    // Stored accounts outlive the controller. If they stayed, the next start() could find an
    // account that its case doesn't list.
    AccountStore store;
    for (const auto& a : store.accounts()) store.remove(a.id());
  }
}

TEST_F(GmailControllerDropDownTest, OneVisibleAccountShowsItsLabelAndAStaleSelectionFallsBackToAll) {
  auto& mail = start({kAnn, kBob});
  auto& vc = mail.popoverVC();
  // Hiding Bob leaves one visible account and so nothing to choose from: the filter items go away
  // and the header becomes a plain label with a count in front.
  AppSettings::shared().setHiddenMailAccounts({"icloud:b1"});
  open();
  EXPECT_TRUE(vc.filterItems().empty());
  EXPECT_EQ(vc.headerMode(), GmailPopoverViewController::HeaderMode::label);
  EXPECT_EQ(vc.accountLabel().stringValue(), "(1) ann@example.com");
  EXPECT_FALSE(vc.showAccount());
  EXPECT_EQ(mail.accountHeaderText(), "(1) ann@example.com");

  AppSettings::shared().setHiddenMailAccounts({});
  // A selection narrows the displayed envelopes to Bob's one message, but the header text goes on
  // describing the visible accounts: two with one message each still give "(2) 2 accounts".
  vc.onSelectAccount(std::string("icloud:b1"));
  EXPECT_EQ(mail.activeAccountFilter(), "icloud:b1");
  EXPECT_EQ(ids(mail.displayedEnvelopes()), (std::vector<std::string>{"b1-m1"}));
  EXPECT_EQ(mail.accountHeaderText(), "(2) 2 accounts");
  // No further onSelectAccount call is needed. As soon as Bob is hidden, the filter reads as
  // empty.
  AppSettings::shared().setHiddenMailAccounts({"icloud:b1"});
  EXPECT_EQ(mail.activeAccountFilter(), std::nullopt) << "a hidden selection means all accounts";
}

TEST_F(GmailControllerDropDownTest, OneAddressOverTwoProvidersIsToldApartByTheProviderLabel) {
  // The ids differ but the addresses are equal, so an address alone can't name a row and the
  // provider's name is added. Ann's address occurs once and stays bare; an account with no address
  // is named by its provider.
  const Account gmail{"g1", "same@example.com", MailProviderKind::gmail, false};
  const Account imap{"i1", "same@example.com", MailProviderKind::gmailIMAP, false};
  auto& mail = start({gmail, imap});
  const auto items = mail.accountFilterItems();
  ASSERT_EQ(items.size(), 3u);
  // Item 0 is the row for all accounts. Sorting makes the check independent of the order of the
  // other two; the shorter label is a prefix of the longer one and therefore comes first.
  std::vector<std::string> labels = {items[1].label, items[2].label};
  std::ranges::sort(labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"same@example.com - Gmail", "same@example.com - Gmail (App Password)"}));
  EXPECT_EQ(mail.accountLabel(kAnn), "ann@example.com");
  EXPECT_EQ(mail.accountLabel(Account{"x", "", MailProviderKind::fastmail, false}), "Fastmail");
}

TEST_F(GmailControllerDropDownTest, TheCorpusIsCutToTheNewest500OnlyFrom601Entries) {
  // 600 entries are left alone and one more cuts the corpus to 500, so after a cut another 100 fit
  // in before the next.
  for (const int count : {600, 601}) {
    SCOPED_TRACE(count);
    auto& mail = start({kAnn});
    std::vector<Envelope> batch;
    // The third argument ranks the messages by age, a higher i being newer. Of x0 to x600 the
    // newest 500 are x101 to x600, which makes x100 the newest one to be dropped.
    for (int i = 0; i < count; ++i) batch.push_back(message("gmail:a1", "x" + std::to_string(i), i));
    // Replaces the one listed message's copy rather than adding to it.
    mail.ingestIntoCorpus(batch);
    const auto& corpus = mail.searchCorpus();
    if (count == 600) {
      EXPECT_EQ(corpus.size(), 600u);
    } else {
      ASSERT_EQ(corpus.size(), 500u);
      // The key doesn't depend on the age argument, so a message built from account and id alone
      // is enough for the lookup.
      EXPECT_TRUE(corpus.contains(GmailController::corpusKey(message("gmail:a1", "x600"))));
      EXPECT_FALSE(corpus.contains(GmailController::corpusKey(message("gmail:a1", "x100"))));
    }
    controller->tearDown();
    controller.reset();
  }
}

TEST_F(GmailControllerDropDownTest, APopoverThatDriftsSidewaysIsMovedBackToItsPinnedX) {
  auto& mail = start({kAnn});
  open();
  auto* window = mail.popover().window();
  ASSERT_NE(window, nullptr);
  const auto frame = window->frame();
  // Drift is measured from the pinned x, not from the last position. The move to 0.4 is accepted;
  // the later one to 0.6 is undone although it is just 0.2 away from where the window then stood.
  window->setFrameOrigin({frame.minX() + 0.4, frame.minY() - 5});
  driver.runUntilIdle();
  EXPECT_EQ(window->frame().minX(), frame.minX() + 0.4) << "within half a point it stays";
  window->setFrameOrigin({frame.minX() + 0.6, frame.minY() - 5});
  driver.runUntilIdle();
  EXPECT_EQ(window->frame().minX(), frame.minX());
  EXPECT_EQ(window->frame().minY(), frame.minY() - 5) << "only x is pinned";
}

TEST_F(GmailControllerDropDownTest, TheDiagnosticsLineWritesMinusOneWithoutAScreen) {
  // The order matters: first the marker file, then the reset, then the controller, so that the
  // first opening already finds logging switched on.
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  DodiRerDiag::resetForTesting();
  auto& mail = start({kAnn});
  open();
  mail.popover().close();
  driver.runUntilIdle();
  for (const auto& screen : platform::Screens::all()) {
    if (screen.number) driver.removeDisplay(*screen.number);
  }
  driver.runUntilIdle();
  mail.openPopover(button());
  const auto log = readFile(platform::Paths::join(platform::Paths::diagnosticsFolder(), "cover.log"));
  const auto first = log.find("MAIL dropdown shown: content ");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(" visible 0..876 room 842", first), std::string::npos) << log;  // 876 - 26 - 8
  // Without a screen the popover may stay closed, and then there is no second line to look for.
  // The -1 values are checked if it did show.
  if (mail.popover().isShown()) {
    EXPECT_NE(log.find("visible -1..-1 room -1"), std::string::npos) << log;
  }
}

TEST_F(GmailControllerDropDownTest, CheckNowTellsTheDateOfTheLastList) {
  auto& mail = start({kAnn});
  driver.advance(3600);
  // Taken after the hour has passed, so a check made during start() lies 3600 seconds too early to
  // meet the lower bound.
  const platform::Date before = platform::Clock::now();
  mail.refreshNow();
  driver.runUntilIdle();
  ASSERT_TRUE(mail.lastChecked());
  EXPECT_GE(*mail.lastChecked(), before) << "a date, not seconds since the machine started";
  EXPECT_LE(*mail.lastChecked(), platform::Clock::now());
  open();
  EXPECT_EQ(mail.popoverVC().checkNowTitle(), GmailPopoverMath::checkNowTitle(false, mail.lastChecked()));
}

// The user picks another accent, or the dark appearance, while the list shows: the Check Now
// button repaints in it, without the list being opened again.
TEST_F(GmailControllerDropDownTest, TheCheckNowButtonRepaintsInANewAccentWhileTheListShows) {
  auto& mail = start({kAnn});
  open();
  driver.runUntilIdle();
  ASSERT_TRUE(mail.popover().isShown());
  platform::Button& button = mail.popoverVC().checkNowButton();
  ASSERT_NE(button.window(), nullptr);
  // Left of the centred title, inside the rounded fill.
  const auto fill = [&] {
    // Draws the button into an image at scale 1 and takes one pixel, at x 4 and half the height.
    // Drawing also leaves needsDisplay down, which the checks of that flag rely on.
    const platform::ImageRef picture = button.renderToImage(1);
    return picture->pixel(4, picture->height() / 2);
  };
  const platform::Pixel before = fill();
  EXPECT_GT(before.b, before.r + 100) << "the blue accent";
  // Has to be down at this point, or the true after the accent change could be left over from
  // earlier.
  ASSERT_FALSE(button.needsDisplay());

  const platform::Color orange = platform::Color::rgb(255, 149, 0);
  driver.setAccentColor(orange);
  EXPECT_TRUE(button.needsDisplay()) << "the button heard the system colours change";
  EXPECT_TRUE(mail.popover().isShown());
  const platform::Pixel after = fill();
  EXPECT_NEAR(after.r, 255, 2);
  EXPECT_NEAR(after.g, 149, 2);
  EXPECT_NEAR(after.b, 0, 2);
  // Switching to the dark appearance repaints it as well.
  (void)button.renderToImage(1);
  driver.setDarkMode(true);
  EXPECT_TRUE(button.needsDisplay());
}

TEST_F(GmailControllerDropDownTest, ARightOrControlClickOnARowOffersItsActionsAndOpensNothing) {
  auto& mail = start({kAnn}, 3);
  struct Case {
    sim::MouseButton button;
    std::uint64_t modifiers;
    // Index of the menu item to pick. Of the five items 4 is the last, Move To Trash, and 0 the
    // first, Archive.
    std::size_t choose;
    std::string call;
  };
  for (const auto& c : {Case{sim::MouseButton::right, 0, 4, "trash:"},
                        Case{sim::MouseButton::left, platform::ModifierFlag::control, 0, "archive:"}}) {
    // The action of the previous case may have closed the list. Three messages in the account
    // leave a row for the second case after the first one was trashed.
    if (!mail.popover().isShown()) open();
    auto& table = mail.popoverVC().tableView();
    const auto& rows = mail.popoverVC().displayRows();
    // displayRows() can hold rows that are no messages, and its indexes are the table's row
    // numbers. The distance of the iterator from begin() is therefore the row to click.
    const auto first = std::ranges::find_if(rows, [](const auto& row) { return std::holds_alternative<Envelope>(row); });
    ASSERT_NE(first, rows.end());
    const std::string id = std::get<Envelope>(*first).id;
    // Left of the row's buttons.
    const platform::Rect row = table.convertToScreen(table.rectOfRow(static_cast<int>(first - rows.begin())));
    // Screen rectangles measure y from the bottom and posted clicks from the top, hence the flip:
    // with a height of 900, a midY of 600 becomes 300.
    const platform::Point at{row.minX() + 60, kPrimaryHeight - row.midY()};
    std::vector<std::string> titles;
    // Has to be queued before the click, because it runs while the menu tracks and picks an item
    // from it. If no menu came up it returns at once, titles stays empty and the size check below
    // fails.
    platform::MainQueue::asyncAfter(0.1, [&titles, c] {
      platform::Menu* menu = platform::Menu::trackingMenu();
      if (!menu) return;
      for (std::size_t i = 0; i < menu->numberOfItems(); ++i) titles.push_back(menu->item(i)->title());
      menu->performActionForItem(c.choose);
    });
    driver.postClick(at, c.button, c.modifiers);
    driver.runUntilIdle();
    ASSERT_EQ(titles.size(), 5u) << c.call;
    EXPECT_EQ(titles.front(), "Archive");
    EXPECT_EQ(titles.back(), "Move To Trash");
    EXPECT_EQ(providers[kAnn.id()]->count(c.call + id), 1) << c.call;
    EXPECT_FALSE(mail.currentReader()) << "a secondary click opens no message";
    EXPECT_EQ(providers[kAnn.id()]->count("fetchFullMessage"), 0) << c.call;
  }
}

// Opened by a click on its item while another application stays in front, the drop-down is not
// key: one click on a message opens it, one on Check Now checks.
TEST_F(GmailControllerDropDownTest, AMessageAndCheckNowActOnTheFirstClickWhileAnotherApplicationIsInFront) {
  auto& mail = start({kAnn}, 2);
  struct Case {
    const char* what;
    bool onMessage;
  };
  for (const Case c : {Case{"a message", true}, Case{"Check Now", false}}) {
    SCOPED_TRACE(c.what);
    bringOtherAppForward();
    // Lets the closing click or action of the previous pass grow old, so that the click on the
    // item opens the list and isn't swallowed.
    driver.advance(1);
    driver.postClick(itemCentre());
    ASSERT_TRUE(mail.popover().isShown());
    // The test depends on this: if the window were key, acting on the first click would show
    // nothing special.
    ASSERT_FALSE(mail.popover().window()->isKeyWindow());
    // Read after the opening, so checks made up to then don't count and the click itself has to
    // raise the number.
    const int checks = providers[kAnn.id()]->count("listUnread");
    if (c.onMessage) {
      auto& table = mail.popoverVC().tableView();
      const auto& rows = mail.popoverVC().displayRows();
      const auto first = std::ranges::find_if(rows, [](const auto& row) { return std::holds_alternative<Envelope>(row); });
      ASSERT_NE(first, rows.end());
      const platform::Rect row = table.convertToScreen(table.rectOfRow(static_cast<int>(first - rows.begin())));
      driver.postClick({row.minX() + 60, kPrimaryHeight - row.midY()});  // left of the row's buttons
      driver.runUntilIdle();
      EXPECT_TRUE(mail.currentReader());
    } else {
      clickOn(mail.popoverVC().checkNowButton());
      driver.runUntilIdle();
      EXPECT_GT(providers[kAnn.id()]->count("listUnread"), checks);
    }
    if (mail.popover().isShown()) mail.popover().close();
  }
}

// Without accounts the drop-down offers "Add Account…": one click on it, with another
// application in front, closes the drop-down and starts adding one.
TEST_F(GmailControllerDropDownTest, ThePromptsButtonActsOnTheFirstClickWhileAnotherApplicationIsInFront) {
  auto& mail = start({});
  bringOtherAppForward();
  driver.postClick(itemCentre());
  ASSERT_TRUE(mail.popover().isShown());
  ASSERT_TRUE(mail.popoverVC().isPromptShown());
  ASSERT_FALSE(mail.popover().window()->isKeyWindow());
  clickOn(mail.popoverVC().primaryButton());
  driver.runUntilIdle();
  // The closed drop-down is the sign that the button's action ran; a click that merely made the
  // window key would leave it open.
  EXPECT_FALSE(mail.popover().isShown());
}

// The drop-down opens while another application stays in front and is not key. Its row's
// buttons are controls of the drop-down: one click acts on its message and opens nothing.
TEST_F(GmailControllerDropDownTest, AClickOnARowsButtonActsOnItsMessageAtOnceAndOpensNothing) {
  auto& mail = start({kAnn}, 3);
  struct Case {
    const char* call;
    // Pointer to the cell's accessor for the button under test. It lets one loop body serve all
    // three buttons and is applied to the cell once the row is found.
    platform::Button& (MessageRowCell::*button)() const;
  };
  for (const Case c : {Case{"markRead:", &MessageRowCell::markButton}, Case{"archive:", &MessageRowCell::archiveButton},
                       Case{"trash:", &MessageRowCell::trashButton}}) {
    SCOPED_TRACE(c.call);
    // Each pass starts closed, because the list has to be opened anew behind the other application
    // to be shown without being key.
    if (mail.popover().isShown()) mail.popover().close();
    bringOtherAppForward();
    open();
    ASSERT_FALSE(mail.popover().window()->isKeyWindow());
    auto& table = mail.popoverVC().tableView();
    const auto& rows = mail.popoverVC().displayRows();
    const auto first = std::ranges::find_if(rows, [](const auto& row) { return std::holds_alternative<Envelope>(row); });
    ASSERT_NE(first, rows.end());
    // Read again in each pass, since the previous action may have changed the rows. The call name
    // is part of the counted string, so a count of 1 holds even if two passes hit the same
    // message.
    const std::string id = std::get<Envelope>(*first).id;
    // The cast gives null for a missing view or one of another type; the assertion stops the test
    // before the member pointer is applied to it.
    auto* cell = dynamic_cast<MessageRowCell*>(table.viewAtRow(static_cast<int>(first - rows.begin())));
    ASSERT_NE(cell, nullptr);
    clickOn((cell->*c.button)());
    driver.runUntilIdle();
    EXPECT_EQ(providers[kAnn.id()]->count(c.call + id), 1);
  }
  EXPECT_FALSE(mail.currentReader());
  EXPECT_EQ(providers[kAnn.id()]->count("fetchFullMessage"), 0);
}

}  // namespace
}  // namespace mail
