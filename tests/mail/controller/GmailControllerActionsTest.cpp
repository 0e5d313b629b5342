/*
 * Runs a mail controller against providers that record their calls, and checks each operation
 * twice. The first check comes right after the call and covers what changes locally at once: list,
 * unread count, search corpus. The second follows `driver.runUntilIdle()`, when the servers'
 * answers have landed and a failure has been undone. Failures, missing permission and sign-in
 * answers are set on the provider before the action, and its `calls` log is counted afterwards. A
 * test that needs a second controller tears the first one down and resets it before calling
 * `start` again.
 */
#include "mail/model/GmailRowAction.h"
#include "mail/model/MailServiceHosts.h"
#include "platform/Defaults.h"
#include "tests/mail/support/GmailControllerFixture.h"

#include <gtest/gtest.h>

namespace mail {
namespace {

using mailtest::message;

// The last field is the needs-sign-in-again flag. Both accounts begin usable, and tests that want
// an expired one set `needsReauth` on the live context.
const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};
// Contexts and providers are keyed by kind, colon and account id, not by the bare "a1". Only the
// notice tests pass the bare form.
const std::string kAnnId = "gmail:a1";
const std::string kBobId = "icloud:b1";

class GmailControllerActionsTest : public mailtest::ControllerWorld {
 protected:
  // Both tests that use this call it before `start`, so the controller begins with the setting in
  // place.
  void setShowAllMail(bool on) { AppSettings::shared().store().set("settings.showAllMail", platform::Value(on)); }
  // Returns a copy, so a row kept by a test stays intact after the controller erases it from the
  // list. An index past the end throws, so a list that is too short fails the test cleanly.
  Envelope listed(const std::string& account, std::size_t index) const { return ctx(account).envelopes.at(index); }
};

// --- Row actions ---

TEST_F(GmailControllerActionsTest, MarkReadTakesTheRowOutOnlyWhileReadMailIsNotListedAndAFailurePutsItBack) {
  for (const bool showAll : {false, true}) {
    SCOPED_TRACE(showAll);
    setShowAllMail(showAll);
    auto& mail = start({kAnn}, 3);
    open();
    // Taken before the action because in the first pass the row leaves the list, and its corpus
    // key is still needed at the end.
    const Envelope middle = listed(kAnnId, 1);
    providers[kAnnId]->failures["markRead"] = MailError::http(500, "server says no");
    mail.perform(GmailRowAction::markRead, middle);
    if (showAll) {
      EXPECT_EQ(ctx(kAnnId).envelopes.size(), 3u);
      EXPECT_FALSE(listed(kAnnId, 1).isUnread);
    } else {
      EXPECT_EQ(ids(ctx(kAnnId).envelopes), (std::vector<std::string>{"a1-m1", "a1-m3"}));
    }
    // The count falls from 3 to 2 in both modes, although only one of them removes the row.
    EXPECT_EQ(ctx(kAnnId).unreadCount, 2);
    driver.runUntilIdle();
    // The row has to return to index 1, between its old neighbours, and not at the end of the
    // list.
    EXPECT_EQ(ids(ctx(kAnnId).envelopes), (std::vector<std::string>{"a1-m1", "a1-m2", "a1-m3"}));
    EXPECT_TRUE(listed(kAnnId, 1).isUnread);
    EXPECT_EQ(ctx(kAnnId).unreadCount, 3);
    // The text names the failed action; the server's own "server says no" is not shown.
    EXPECT_EQ(mail.popoverVC().errorText(), "Couldn't mark read - try again, or reconnect.");
    // The corpus holds its own entry for the message, so the undo has to restore the flag there as
    // well as in the list.
    EXPECT_TRUE(mail.searchCorpus().at(GmailController::corpusKey(middle)).isUnread);
    controller->tearDown();
    controller.reset();
  }
}

TEST_F(GmailControllerActionsTest, MarkUnreadOnAnUnreadRowStillAsksTheServerAndReportsItsFailure) {
  auto& mail = start({kAnn});
  open();
  providers[kAnnId]->failures["markUnread"] = MailError::http(500, "");
  // The row is unread already, so there is no local change, yet the request still goes out. An
  // undo that ran regardless would lower the count from 1 to 0.
  mail.perform(GmailRowAction::markUnread, listed(kAnnId, 0));
  driver.runUntilIdle();
  EXPECT_EQ(providers[kAnnId]->count("markUnread:a1-m1"), 1);
  EXPECT_EQ(ctx(kAnnId).unreadCount, 1) << "nothing changed, so nothing is restored";
  EXPECT_EQ(mail.popoverVC().errorText(), "Couldn't mark unread - try again, or reconnect.");
}

TEST_F(GmailControllerActionsTest, CountsNeverGoBelowZeroAndAnUndoAfterTheListShrankAppends) {
  auto& mail = start({kAnn}, 3);
  // `ctx` gives a const view. The cast lets the test edit the controller's live context and force
  // states such as a zero count over three unread rows.
  auto& context = const_cast<GmailController::AccountContext&>(ctx(kAnnId));
  context.unreadCount = 0;
  providers[kAnnId]->failures["archive"] = MailError::http(500, "");
  mail.perform(GmailRowAction::archive, listed(kAnnId, 2));
  EXPECT_EQ(ctx(kAnnId).unreadCount, 0) << "removing an unread row at zero stays at zero";
  // Meanwhile a refresh left the list shorter than the archived row's old index.
  context.envelopes.resize(1);
  driver.runUntilIdle();
  // The archived row had index 2 but only one row is left, so it goes to the end. It is unread, so
  // putting it back raises the count from 0 to 1.
  EXPECT_EQ(ids(ctx(kAnnId).envelopes), (std::vector<std::string>{"a1-m1", "a1-m3"}));
  EXPECT_EQ(ctx(kAnnId).unreadCount, 1);

  // A failed mark-unread of a read row lowers the count on undo, but never below zero.
  context.envelopes[0].isUnread = false;
  // The row was set to read just above so that marking it unread really changes something and
  // leaves an undo to run.
  providers[kAnnId]->failures["markUnread"] = MailError::http(500, "");
  mail.perform(GmailRowAction::markUnread, context.envelopes[0]);
  EXPECT_EQ(ctx(kAnnId).unreadCount, 2);
  // The action has just raised the count from 1 to 2. Forcing it to 0 before the answer arrives
  // means the undo's step down would give -1 without the lower bound.
  context.unreadCount = 0;
  driver.runUntilIdle();
  EXPECT_FALSE(listed(kAnnId, 0).isUnread);
  EXPECT_EQ(ctx(kAnnId).unreadCount, 0);
}

TEST_F(GmailControllerActionsTest, EachActionFailsWithItsOwnVerb) {
  // Each entry holds the action, the provider call that must fail and the text expected. The call
  // name can differ from the action's: `spam` goes out as `reportSpam`.
  const std::vector<std::tuple<GmailRowAction, std::string, std::string>> cases = {
      {GmailRowAction::trash, "trash", "Couldn't delete - try again, or reconnect."},
      {GmailRowAction::spam, "reportSpam", "Couldn't report spam - try again, or reconnect."},
      {GmailRowAction::archive, "archive", "Couldn't archive - try again, or reconnect."},
  };
  auto& mail = start({kAnn});
  open();
  // The account has a single message, so each pass depends on the previous failure having put the
  // row back at index 0.
  for (const auto& [action, call, text] : cases) {
    providers[kAnnId]->failures[call] = MailError::auth("provider text");
    mail.perform(action, listed(kAnnId, 0));
    driver.runUntilIdle();
    EXPECT_EQ(mail.popoverVC().errorText(), text);
  }
}

TEST_F(GmailControllerActionsTest, AFailureWithTheListClosedAndNoNoticesOpensTheListAndFlashesThere) {
  auto& mail = start({kAnn});
  // The test rests on this: without a bundle the failure has to surface in the list. `open()` is
  // left out on purpose, so the list starts closed.
  ASSERT_FALSE(notifier.hasBundle());
  providers[kAnnId]->failures["trash"] = MailError::http(500, "");
  mail.perform(GmailRowAction::trash, listed(kAnnId, 0));
  // Still closed here because the failure has not arrived; it is the failure, not the action, that
  // opens the list.
  EXPECT_FALSE(mail.popover().isShown());
  driver.runUntilIdle();
  EXPECT_TRUE(mail.popover().isShown());
  EXPECT_EQ(mail.popoverVC().errorText(), "Couldn't delete - try again, or reconnect.");
  EXPECT_EQ(ctx(kAnnId).envelopes.size(), 1u);
}

TEST_F(GmailControllerActionsTest, ASearchOnlyRowArchivedStaysInTheResultsButReachesTheServer) {
  auto& mail = start({kAnn});
  open();
  // The message goes into the corpus only. It is in neither the account's list nor the provider's
  // inbox, so just a search can show it.
  mail.ingestIntoCorpus({message(kAnnId, "old", 1, false)});
  mail.runSearch("Subject old");
  ASSERT_EQ(mail.searchResults()->size(), 1u);
  // With no listed row to remove, the result stays as it is, but the request must still be sent.
  mail.perform(GmailRowAction::archive, message(kAnnId, "old", 1, false));
  EXPECT_EQ(ids(*mail.searchResults()), (std::vector<std::string>{"old"}));
  driver.runUntilIdle();
  EXPECT_EQ(providers[kAnnId]->count("archive:old"), 1);
}

TEST_F(GmailControllerActionsTest, MissingPermissionAsksOnceAndRetriesOnce) {
  for (const bool grants : {true, false}) {
    SCOPED_TRACE(grants);
    auto& mail = start({kAnn}, 2);
    open();
    auto& provider = *providers[kAnnId];
    provider.scopeMissing = true;
    provider.grants = grants;
    mail.perform(GmailRowAction::markRead, listed(kAnnId, 0));
    driver.runUntilIdle();
    EXPECT_EQ(provider.count("signIn"), 1);
    // The first call is turned down for the missing permission and leads to one sign-in. If that
    // is granted the call is repeated, giving 2; if refused, it stays at 1.
    EXPECT_EQ(provider.count("markRead:a1-m1"), grants ? 2 : 1);
    // Granted, the read row stays out and 2 becomes 1. Refused, the action counts as failed and
    // the row comes back.
    EXPECT_EQ(ctx(kAnnId).envelopes.size(), grants ? 1u : 2u);
    EXPECT_EQ(mail.popoverVC().isErrorBannerShown(), !grants);
    controller->tearDown();
    controller.reset();
  }
}

// --- Search ---

TEST_F(GmailControllerActionsTest, SearchShowsLocalResultsAtOnceAndAsksTheServersAfterAPause) {
  auto& mail = start({kAnn, kBob});
  open();
  auto& vc = mail.popoverVC();
  mail.runSearch("nothing here");
  EXPECT_TRUE(vc.isEmptyLabelShown());
  EXPECT_EQ(vc.emptyText(), "Searching\u2026");
  // Once trimmed this is the query already running, so it must neither start a second search nor
  // restart the pause.
  mail.runSearch("  nothing here \n");
  // The clock stands at 0.29 s after this step and at 0.31 s after the next, one on each side of
  // the 0.3 s pause.
  driver.advance(0.29);
  // `rfind` with position 0 can match only at the start, so this asks whether the latest call
  // begins with "search:".
  EXPECT_TRUE(providers[kAnnId]->calls.back().rfind("search:", 0) != 0) << "not before 0.3 s";
  driver.advance(0.02);
  driver.runUntilIdle();
  EXPECT_EQ(providers[kAnnId]->count("search:nothing here:15"), 1) << "the padded query ran nothing again";
  EXPECT_EQ(providers[kBobId]->count("search:nothing here:15"), 1);
  EXPECT_EQ(vc.emptyText(), "No Results");
  vc.checkNowButton().performClick();
  driver.runUntilIdle();
  EXPECT_EQ(vc.emptyText(), "No Results") << "a check after the servers answered keeps the answer";

  mail.runSearch("Subject");
  EXPECT_TRUE(vc.showAccount()) << "two visible accounts name theirs";
  // Cleared before the pause is over. The full second that follows would be ample for the search
  // to go out if it were still pending.
  mail.runSearch("");
  EXPECT_FALSE(mail.searching());
  driver.advance(1);
  EXPECT_EQ(providers[kAnnId]->count("search:Subject"), 0) << "clearing cancels the pending server search";
}

TEST_F(GmailControllerActionsTest, ALateAnswerJoinsTheCorpusButIsNotShown) {
  auto& mail = start({kAnn});
  open();
  // Added after `start` has loaded the inbox, so the controller can learn of this message only
  // through the server search.
  providers[kAnnId]->envelopes.push_back(message(kAnnId, "found", 3, false));
  mail.runSearch("found");
  driver.advance(0.3);  // the server search starts; its answer is still on the way
  mail.runSearch("");
  driver.runUntilIdle();
  EXPECT_FALSE(mail.searching());
  // The answer is worth keeping for later searches even though the query that asked for it has
  // gone.
  EXPECT_TRUE(mail.searchCorpus().contains(GmailController::corpusKey(message(kAnnId, "found"))));
  EXPECT_FALSE(mail.popoverVC().isPromptShown());
  EXPECT_EQ(ids(mail.popoverVC().envelopes()), (std::vector<std::string>{"a1-m1"}));
}

TEST_F(GmailControllerActionsTest, HiddenAccountsAreSearchedButNeverShownAndExpiredOnesAreNotSearched) {
  auto& mail = start({kAnn, kBob});
  AppSettings::shared().setHiddenMailAccounts({kBobId});
  // This reference is used again after the first search, when the account is made to expire.
  auto& bob = const_cast<GmailController::AccountContext&>(ctx(kBobId));
  open();
  mail.runSearch("Subject");
  driver.advance(0.3);
  driver.runUntilIdle();
  // Hiding affects what is shown, not what is asked: the server gets the query, but its match
  // stays out of the results below.
  EXPECT_EQ(providers[kBobId]->count("search:"), 1);
  EXPECT_EQ(ids(*mail.searchResults()), (std::vector<std::string>{"a1-m1"}));
  EXPECT_FALSE(mail.popoverVC().showAccount());

  AppSettings::shared().setHiddenMailAccounts({});
  bob.account.needsReauth = true;
  mail.runSearch("Subject b1");
  driver.advance(0.3);
  driver.runUntilIdle();
  // The log is not cleared between the two searches, so a total still at 1 means the second one
  // never reached this provider.
  EXPECT_EQ(providers[kBobId]->count("search:"), 1) << "an expired account is not asked";
  EXPECT_EQ(ids(*mail.searchResults()), (std::vector<std::string>{"b1-m1"})) << "its corpus entries still count";
}

// --- Notices and links ---

TEST_F(GmailControllerActionsTest, NoticeActionsFindTheAccountInEitherFormAndRefreshForUnlistedMessages) {
  auto& mail = start({kAnn, kBob});
  EXPECT_NE(mail.contextForNotification("a1"), nullptr);
  EXPECT_EQ(mail.contextForNotification("icloud:zz"), nullptr);
  EXPECT_EQ(mail.contextForNotification("b1"), nullptr) << "a bare id is only ever a Gmail subject";

  // Goes through the callback installed on the notifier, so the wiring is tested too. The bare
  // "a1" must resolve to the Gmail account.
  notifier.onAction()(GmailRowAction::archive, "a1", "a1-m1");
  EXPECT_TRUE(ctx(kAnnId).envelopes.empty()) << "a listed message changes at once";

  // Drops the calls made while starting, so that the single refresh counted below belongs to this
  // action.
  providers[kBobId]->calls.clear();
  mail.handleNotificationAction(GmailRowAction::trash, kBobId, "elsewhere");
  driver.runUntilIdle();
  EXPECT_EQ(providers[kBobId]->count("trash:elsewhere"), 1);
  EXPECT_EQ(providers[kBobId]->count("inboxUnreadCount"), 1) << "refreshed after the server agreed";

  providers[kBobId]->calls.clear();
  // The message is listed this time, but the account has expired, so not one request may go out.
  const_cast<GmailController::AccountContext&>(ctx(kBobId)).account.needsReauth = true;
  mail.handleNotificationAction(GmailRowAction::trash, kBobId, "b1-m1");
  driver.runUntilIdle();
  EXPECT_TRUE(providers[kBobId]->calls.empty());
}

TEST_F(GmailControllerActionsTest, WebLinksFollowTheKindTable) {
  // `webMailOrigin` returns an optional. Dereferencing it relies on this kind having a web
  // address.
  const std::string gmail = *MailServiceHosts::webMailOrigin(MailProviderKind::gmail);
  struct Case {
    std::string got;
    std::string want;
  };
  // In a message id the angle brackets are escaped and the @ is kept. In a label the slash is kept
  // while space and # become %20 and %23. Without a message id, or for a kind that cannot search
  // by one, the link falls back to the inbox or origin; plain IMAP gives an empty string.
  const std::vector<Case> cases = {
      {GmailController::messageWebURL("<a.b@example.com>", MailProviderKind::gmail),
       gmail + "/mail/u/0/#search/rfc822msgid:%3Ca.b@example.com%3E"},
      {GmailController::messageWebURL(std::nullopt, MailProviderKind::gmail), gmail + "/mail/u/0/#inbox"},
      {GmailController::messageWebURL("<x@y>", MailProviderKind::gmailIMAP), gmail + "/mail/u/0/#inbox"},
      {GmailController::messageWebURL("<x@y>", MailProviderKind::outlook),
       *MailServiceHosts::webMailOrigin(MailProviderKind::outlook) + "/mail/inbox"},
      {GmailController::messageWebURL("<x@y>", MailProviderKind::yahoo),
       *MailServiceHosts::webMailOrigin(MailProviderKind::yahoo)},
      {GmailController::messageWebURL("<x@y>", MailProviderKind::imap), ""},
      {GmailController::labelWebURL("Work/Q1 #2", MailProviderKind::gmail), gmail + "/mail/u/0/#label/Work/Q1%20%232"},
      {GmailController::labelWebURL("Work", MailProviderKind::fastmail),
       *MailServiceHosts::webMailOrigin(MailProviderKind::fastmail) + "/mail"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(GmailControllerActionsTest, OpeningTheInboxFollowsTheFilterThenTheFirstAccountThenGmail) {
  auto& mail = start({kAnn, kBob});
  mail.popoverVC().onSelectAccount(kBobId);
  mail.openInbox();
  mail.popoverVC().onSelectAccount(std::nullopt);
  mail.openInbox();
  mail.openURL("");
  mail.openURL("not a url");
  controller->tearDown();
  controller.reset();
  // Each `AccountStore()` is a new object over the same saved accounts. Both have to be removed
  // for the next controller to start with none.
  AccountStore().remove(kAnnId);
  AccountStore().remove(kBobId);
  start({});
  controller->openInbox();
  const auto gmail = *MailServiceHosts::webMailOrigin(MailProviderKind::gmail);
  // Exactly three links: the filtered account, the first account, and the Gmail default with no
  // accounts. The empty and the malformed URL added nothing.
  EXPECT_EQ(driver.openedURLs(),
            (std::vector<std::string>{*MailServiceHosts::webMailOrigin(MailProviderKind::icloud) + "/mail",
                                      gmail + "/mail/u/0/#inbox", gmail + "/mail/u/0/#inbox"}));
}

// --- Mark all read ---

TEST_F(GmailControllerActionsTest, MarkAllReadClearsAtOnceSweepsTheServerAndRefreshes) {
  auto& mail = start({kAnn, kBob}, 3);
  providers[kAnnId]->dropsMarked = true;
  providers[kAnnId]->calls.clear();
  const_cast<GmailController::AccountContext&>(ctx(kBobId)).account.needsReauth = true;
  // Three ids, one of them usable: the second account has expired and "gmail:gone" matches no
  // account.
  mail.markAllRead({kAnnId, kBobId, "gmail:gone"});
  EXPECT_TRUE(ctx(kAnnId).envelopes.empty());
  EXPECT_EQ(ctx(kAnnId).unreadCount, 0);
  EXPECT_EQ(ctx(kBobId).envelopes.size(), 3u) << "an expired account is skipped";
  EXPECT_TRUE(mail.markingAllRead().contains(kAnnId));
  mail.markAllRead({kAnnId});  // running already: skipped
  driver.runUntilIdle();
  // Three messages make three calls, so the second request made during the sweep added none.
  EXPECT_EQ(providers[kAnnId]->count("markRead:"), 3);
  EXPECT_EQ(providers[kAnnId]->count("inboxUnreadCount"), 1) << "one refresh at the end";
  EXPECT_TRUE(mail.markingAllRead().empty());
  EXPECT_TRUE(providers[kBobId]->count("markRead:") == 0);

  // Nothing loaded: the server is still swept and the account refreshed.
  providers[kAnnId]->calls.clear();
  // The first sweep emptied the local list, so this message exists only on the server and must be
  // found there.
  providers[kAnnId]->envelopes = {message(kAnnId, "beyond")};
  mail.markAllRead({kAnnId});
  driver.runUntilIdle();
  EXPECT_EQ(providers[kAnnId]->count("markRead:beyond"), 1);
  EXPECT_EQ(providers[kAnnId]->count("inboxUnreadCount"), 1);
}

TEST_F(GmailControllerActionsTest, MarkAllReadWithShowAllMailKeepsTheRowsWithTheirFlagsCleared) {
  setShowAllMail(true);
  auto& mail = start({kAnn}, 2);
  // The driver is not run afterwards, so the checks see the immediate local change and not a
  // refreshed list.
  mail.markAllRead({kAnnId});
  ASSERT_EQ(ctx(kAnnId).envelopes.size(), 2u);
  EXPECT_FALSE(listed(kAnnId, 0).isUnread);
  EXPECT_FALSE(listed(kAnnId, 1).isUnread);
}

TEST_F(GmailControllerActionsTest, AFailingSweepEndsWithOneMessageAndStopsAt2000) {
  auto& mail = start({kAnn}, 3);
  open();
  providers[kAnnId]->failures["markRead"] = MailError::http(500, "");
  mail.markAllRead({kAnnId});
  driver.runUntilIdle();
  EXPECT_EQ(providers[kAnnId]->count("markRead:"), 3) << "each failing message is tried once";
  EXPECT_EQ(mail.popoverVC().errorText(), "Couldn't mark read - try again, or reconnect.");

  // A server with more than 2,000 unread messages.
  auto& provider = *providers[kAnnId];
  // Resetting failures and calls keeps the two halves apart; otherwise the three failed tries
  // would make the total 2003.
  provider.failures.clear();
  provider.calls.clear();
  provider.dropsMarked = true;
  provider.envelopes.clear();
  // 2100 is 100 over the limit, so the sweep has to stop with messages left, and it still
  // refreshes once.
  for (int i = 0; i < 2100; ++i) provider.envelopes.push_back(message(kAnnId, "n" + std::to_string(i)));
  mail.markAllRead({kAnnId});
  driver.runUntilIdle();
  EXPECT_EQ(provider.count("markRead:"), 2000);
  EXPECT_EQ(provider.count("inboxUnreadCount"), 1);
}

TEST_F(GmailControllerActionsTest, MissingPermissionAsksOnceForTheWholeSweep) {
  for (const bool grants : {true, false}) {
    SCOPED_TRACE(grants);
    auto& mail = start({kAnn}, 4);
    open();
    auto& provider = *providers[kAnnId];
    provider.dropsMarked = true;
    provider.scopeMissing = true;
    provider.grants = grants;
    mail.markAllRead({kAnnId});
    driver.runUntilIdle();
    EXPECT_EQ(provider.count("signIn"), 1);
    // Four messages with consent take 5 calls: the first is turned down, repeated after sign-in,
    // and three more follow.
    EXPECT_EQ(provider.count("markRead:"), grants ? 5 : 1) << "a refused consent ends the sweep";
    EXPECT_EQ(provider.count("inboxUnreadCount") >= 1, true);
    EXPECT_EQ(mail.popoverVC().isErrorBannerShown(), !grants);
    // The account must leave this set even when the sweep ends early, or a later request would be
    // skipped as already running.
    EXPECT_TRUE(mail.markingAllRead().empty());
    controller->tearDown();
    controller.reset();
  }
}

}  // namespace
}  // namespace mail
