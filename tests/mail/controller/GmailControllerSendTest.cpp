/*
 * Drives the mail controller's whole send path against scripted providers and a test-driven clock,
 * from the recipient check through the undo countdown to the outbox, its retries and its files on
 * disk. A test usually calls start() with accounts, scripts the provider's answers, sends a draft,
 * advances the clock, then compares provider calls, controller lists, compose windows and stored
 * records. Resetting the controller without tearDown() stands for a crash, and the next start()
 * must recover from disk alone. Clearing the providers gives the next start new ones, so call
 * counts begin again at zero. A few plain tests cover failure classification, the stored format,
 * the stream reader and the attachment size arithmetic without a controller.
 */
#include "mail/controller/OutboxLogic.h"
#include "mail/message/Base64URL.h"
#include "mail/windows/undo-send/UndoSendPopover.h"
#include "mail/controller/send/OutboxFileReader.h"
#include "mail/controller/send/OutboxStore.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/TextField.h"
#include "platform/TokenField.h"
#include "platform/Window.h"
#include "platform/Timer.h"
#include "tests/mail/support/MailSendFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/stat.h>

using namespace mail;
using namespace mailtest;

namespace {

// Text that doesn't decode comes back empty, so a later search for a header fails in its own
// expectation instead of reading a missing value.
std::string decoded(const std::string& raw) {
  const auto bytes = Base64URL::decode(raw);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The statuses sit on the edges of the ranges: 500 and 599 are retried while 400 and 600 are not,
// and -1, used here for a lost connection, is retried like 429. A reply that can't be decoded
// counts as delivered, because the server may already have taken the message and a retry could
// send it twice.
TEST(OutboxLogicTest, ClassifiesFailures) {
  struct Case {
    MailError error;
    SendOutcome outcome;
  };
  const std::vector<Case> cases = {
      {MailError::http(429, ""), SendOutcome::transient},   {MailError::http(-1, ""), SendOutcome::transient},
      {MailError::http(500, ""), SendOutcome::transient},   {MailError::http(599, ""), SendOutcome::transient},
      {MailError::http(400, ""), SendOutcome::permanent},   {MailError::http(600, ""), SendOutcome::permanent},
      {MailError::http(0, "smtp"), SendOutcome::permanent}, {MailError::auth("no"), SendOutcome::permanent},
      {MailError::decode("?"), SendOutcome::delivered},     {MailError::notSignedIn(), SendOutcome::permanent},
      {MailError::insufficientScope(), SendOutcome::permanent},
  };
  for (const auto& c : cases) EXPECT_EQ(OutboxLogic::classify(c.error), c.outcome) << c.error.status;
  // The argument is the number of failed attempts so far. The fourth failure still earns a wait of
  // 300 s; the fifth has no delay, which is how the outbox learns to give up.
  EXPECT_EQ(OutboxLogic::retryDelay(1), 15);
  EXPECT_EQ(OutboxLogic::retryDelay(4), 300);
  EXPECT_EQ(OutboxLogic::retryDelay(5), std::nullopt);
}

// Each refusal must come back as text for the compose window, with nothing sent and nothing
// queued. The cases cover the recipient check first and the choice of account after it.
TEST_F(MailSendTest, RecipientAndAccountErrorsKeepTheWindow) {
  // The second account starts as one that must sign in again, which the draft naming it below
  // depends on.
  auto& mail = start({kAnn, {"s1", "old@example.com", MailProviderKind::yahoo, true}});
  set("settings.gmailUndoSendEnabled", platform::Value(false));
  // "@example.com" is 12 characters, so 983 letters bring the address to 995.
  const std::string tooLong = std::string(995 - 12, 'a') + "@example.com";  // 995 octets
  // Both addresses share their first 361 characters and differ in the last three. The list also
  // ends in a stray dot, so the first address passes, the second is refused, and a shortened quote
  // could not tell them apart.
  const std::string longOne = std::string(60, 'x') + "@" + std::string(300, 'd') + ".com";
  const std::string longTwo = std::string(60, 'x') + "@" + std::string(300, 'd') + ".org";
  auto named = draftTo("bob@example.com");
  // An explicit account id decides over the From address: the draft still carries the default
  // From, yet the answer is about the signed-out account.
  named.fromAccountId = "yahoo:s1";
  // With no account id the From address has to match an account; this one matches none, hence "Not
  // signed in."
  auto stranger = draftTo("bob@example.com", "nobody@example.com");
  struct Case {
    ComposeDraft draft;
    std::string text;
  };
  const std::vector<Case> cases = {
      {draftTo("  \n "), "Add a recipient in the To field."},
      {draftTo("Just A Name"),
       "\u201CJust A Name\u201D isn\u2019t a valid email address. Enter a full address like name@example.com."},
      {[] {
         // The To field is good and the first Cc entry too, so the check must go on through every
         // Cc entry to find the bad one.
         auto d = draftTo("bob@example.com");
         d.cc = "carl@example.com, bad@nowhere";
         return d;
       }(),
       "\u201Cbad@nowhere\u201D isn\u2019t a valid email address. Fix the recipient and try again."},
      {draftTo(tooLong),
       "\u201C" + tooLong + "\u201D is too long for an email address. Fix the recipient and try again."},
      // Long addresses that differ only at the end are quoted whole, so the refusal says which.
      {draftTo(longOne + ", " + longTwo + "."),
       "\u201C" + longTwo + ".\u201D isn\u2019t a valid email address. Fix the recipient and try again."},
      {named, "That account is signed out - choose another."},
      {stranger, "Not signed in."},
  };
  for (const auto& c : cases) {
    // The helper's result has two layers. The outer optional is empty until the controller has
    // answered; the inner one is empty when the message was accepted and otherwise holds the
    // refusal text.
    const auto answer = send(c.draft);
    ASSERT_TRUE(answer) << c.text;
    EXPECT_EQ(*answer, c.text);
  }
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  EXPECT_TRUE(mail.outbox().empty());
}

// A reply copies the sender's address as it came; one that no header line could hold is
// refused when the draft is sent, before any message is written, and named whole.
TEST_F(MailSendTest, TheFirstRecipientThatCannotBeSentToIsNamedWhole) {
  // One account is enough here, since both the reply and the plain draft go out as Ann.
  start({kAnn});
  set("settings.gmailUndoSendEnabled", platform::Value(false));
  const std::string longAddress = std::string(1000 - 12, 'a') + "@example.org";  // 1,000 octets
  ReplyHeaders headers;
  headers.messageID = "<m2@example.org>";
  headers.subject = "Lunch";
  headers.from = "Long <" + longAddress + ">";
  // The reply takes its recipient from the From header above, so the oversized address enters the
  // draft without the user typing it. The refusal then quotes the bare address without the display
  // name "Long".
  const auto refused = send(ComposeDraft::reply(headers, ComposeKind::replyAll, "ann@example.com"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused,
            "\u201C" + longAddress + "\u201D is too long for an email address. Fix the recipient and try again.");

  // 256 octets after the "@" are past RFC 5321's size but still sent.
  ComposeDraft draft = draftTo("ann@example.org");
  // The domain is 252 letters plus ".org", 256 octets in all. The address passes because the check
  // looks at what a header line can hold, not at the mail standard's size for a domain.
  draft.cc = "bob@example.org, Carol <carol@" + std::string(252, 'd') + ".org>";
  const auto sent = send(draft);
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, std::nullopt);
  EXPECT_EQ(provider("gmail:a1").sends(), 1);

  // Adding one bad entry to the draft that has just gone out refuses the whole message: the send
  // count stays at 1, so the good recipients don't receive it again.
  draft.cc += ", dan@example";
  const auto invalid = send(draft);
  ASSERT_TRUE(invalid);
  EXPECT_EQ(*invalid, "\u201Cdan@example\u201D isn\u2019t a valid email address. Fix the recipient and try again.");
  EXPECT_EQ(provider("gmail:a1").sends(), 1);
}

// The user writes to someone from an account whose address no header line could hold: Send
// says why in the window, and nothing goes out, held or queued.
TEST_F(MailSendTest, AMessageWhoseHeaderCannotFitIsRefusedInTheComposeWindow) {
  // The address comes to 4 + 1000 + 4 = 1008 octets. It belongs to the sending account, so the
  // recipient check has no part in this refusal.
  const std::string longFrom = "ann@" + std::string(1000, 'd') + ".com";
  // With undo on a message is held first, with undo off it goes straight to the provider. The
  // refusal has to come before either path begins.
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo on" : "undo off");
    auto& mail = start({{"l1", longFrom, MailProviderKind::gmail, false}});
    set("settings.gmailUndoSendEnabled", platform::Value(undo));
    mail.openCompose();
    auto windowsOpen = composeWindows();
    ASSERT_EQ(windowsOpen.size(), 1u);
    auto& compose = *windowsOpen.front();
    ASSERT_EQ(compose.draft.from, longFrom);
    // Typed keys and clicks go through the system's event path, so this process must be in front
    // and the To field must have the focus before the text is typed.
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    compose.window()->makeFirstResponder(compose.toField);
    driver.typeText("bob@example.com");
    const auto primary = platform::Screens::all().front().frame;
    // The click needs the button's centre in global coordinates. AppKit counts y upward from the
    // bottom of the primary screen while posted events count downward from its top, so the
    // conversion takes the primary screen's height.
    const platform::Rect button = compose.sendButton->convertToScreen(compose.sendButton->bounds());
    driver.postClick(platform::ScreenSpace::globalFromAppKit(
        platform::Point{button.midX(), button.midY()}, primary.height()));
    // Ten seconds outlast the default undo delay of 5 s, so a message held by mistake would have
    // reached the provider by the time the counts are read.
    driver.advance(10);
    EXPECT_EQ(compose.errorLabel->stringValue(), "An address is too long to send");
    EXPECT_EQ(composeWindows().size(), 1u) << "the window and its draft stay";
    EXPECT_EQ(provider("gmail:l1").sends(), 0);
    EXPECT_TRUE(mail.pendingUndoSends().empty());
    EXPECT_TRUE(mail.outbox().empty());
    EXPECT_FALSE(platform::Files::exists(OutboxStore::fileURL())) << "nothing held on disk";
    // The window stays open after the refusal and has to be closed here, or the second pass would
    // find two windows and its count of one would fail.
    compose.cancelTapped();
    controller->tearDown();
    controller.reset();
    providers.clear();
  }
}

// Follows one press of Send with undo off through each kind of answer. A temporary failure counts
// as accepted because the outbox takes over, a permanent one gives text, and a missing permission
// leads to one sign-in and one more try.
TEST_F(MailSendTest, ImmediateSendOutcomes) {
  struct Case {
    // Answers are used up in order, and a call after the last one succeeds. An empty list is
    // therefore a plain successful send.
    std::vector<std::optional<MailError>> sends;
    std::optional<MailError> signIn;
    std::optional<std::string> text;
    int queued, sendCalls, signIns;
  };
  // In the sixth case the first send lacks permission, the sign-in succeeds and the second send
  // meets a 503. That gives two sends and one sign-in, and the 503 is not queued as it would be on
  // a first try: the user is told about the permission. In the last case the sign-in itself fails,
  // so no second send follows.
  const std::vector<Case> cases = {
      {{}, {}, std::nullopt, 0, 1, 0},
      {{MailError::http(503, "")}, {}, std::nullopt, 1, 1, 0},
      {{MailError::http(400, "")}, {}, "Send failed - try again.", 0, 1, 0},
      {{MailError::decode("odd reply")}, {}, std::nullopt, 0, 1, 0},
      {{MailError::insufficientScope()}, {}, std::nullopt, 0, 2, 1},
      {{MailError::insufficientScope(), MailError::http(503, "")}, {}, "Send failed - permission needed.", 0, 2, 1},
      {{MailError::insufficientScope()}, MailError::auth("no"), "Send failed - permission needed.", 0, 1, 1},
  };
  for (const auto& c : cases) {
    auto& mail = start({kAnn});
    set("settings.gmailUndoSendEnabled", platform::Value(false));
    auto& api = provider("gmail:a1");
    api.sendAnswers.assign(c.sends.begin(), c.sends.end());
    if (c.signIn) api.failures["signIn"] = *c.signIn;
    // Refreshes are counted before the send because starting the controller can ask for the unread
    // count too. Only growth beyond this number shows a refresh caused by the delivery.
    const auto refreshesBefore = std::ranges::count(api.calls, std::string("inboxUnreadCount"));
    const auto answer = send(draftTo("bob@example.com"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.text);
    EXPECT_EQ(static_cast<int>(mail.outbox().size()), c.queued);
    EXPECT_EQ(api.sends(), c.sendCalls);
    EXPECT_EQ(std::ranges::count(api.calls, std::string("signIn")), c.signIns);
    // This condition picks out the delivered cases: no refusal text and nothing left in the
    // outbox.
    if (!c.text && c.queued == 0) {
      EXPECT_GT(std::ranges::count(api.calls, std::string("inboxUnreadCount")), refreshesBefore) << "refreshed";
    }
    if (c.queued) {
      EXPECT_EQ(mail.outbox().front().state, OutboxState::queued);
      // The failed immediate send doesn't count as an outbox attempt, so no retry delay applies
      // yet and the entry can go at the next pass.
      EXPECT_LE(mail.outbox().front().nextAttemptAt, platform::Clock::now()) << "due at once";
      EXPECT_TRUE(mail.outboxTimer());
    }
    controller->tearDown();
    controller.reset();
    providers.clear();
    // The 503 case leaves a queued message on disk. Without this the next start would send it and
    // add to that case's counts.
    forgetStoredOutbox();  // each case starts as a first start
  }
}

// A password the server refuses takes the account out, but a message waiting in the outbox is kept
// as failed, so it can go once the account is signed in again; a credential that is gone drops it.
TEST_F(MailSendTest, ARefusedPasswordKeepsTheAccountsWaitingMessageAsFailed) {
  struct Case {
    const char* name;
    MailError refusal;
    std::size_t kept;
  };
  // Both refusals mark the account as needing sign-in; they differ in what becomes of the waiting
  // message, one kept entry against none.
  const std::vector<Case> cases = {
      {"password refused", MailError::auth("[AUTHENTICATIONFAILED] Authentication failed."), 1},
      {"credential gone", MailError::notSignedIn(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& mail = start({kBob});
    set("settings.gmailUndoSendEnabled", platform::Value(false));
    // A connection failure is temporary, so the message is accepted and waits in the outbox, where
    // the later refusal finds it.
    provider("icloud:b1").sendAnswers.assign({MailError::http(-1, "SMTP connection error: connection refused")});
    ASSERT_EQ(send(draftTo("carl@example.com", "bob@example.com")), kAccepted);
    ASSERT_EQ(mail.outbox().size(), 1u);
    // The refusal arrives through a refresh, not through a send. The account's state must reach
    // its waiting messages even when the outbox itself is idle.
    provider("icloud:b1").failures["inboxUnreadCount"] = c.refusal;
    mail.refresh("icloud:b1");
    driver.advance(0.01);
    EXPECT_TRUE(mail.contexts().at("icloud:b1").account.needsReauth);
    ASSERT_EQ(mail.outbox().size(), c.kept);
    // Marked failed, the message is out of the automatic retries, so it makes no further attempts
    // with a password the server has refused.
    if (c.kept) { EXPECT_EQ(mail.outbox().front().state, OutboxState::failed); }
    controller->tearDown();
    controller.reset();
    providers.clear();
    forgetStoredOutbox();
  }
}

TEST_F(MailSendTest, RawMessageCarriesAMessageIdEvenWithoutADomain) {
  auto& mail = start({kAnn});
  // The domain of the Message-ID comes from the From address in lower case. "nobody" has no "@",
  // so a fixed local domain takes its place and the header is still complete.
  for (const auto& [from, domain] : std::vector<std::pair<std::string, std::string>>{
           {"Ann <Ann@Example.COM>", "@example.com>"}, {"nobody", "@quorvel.local>"}}) {
    const std::string raw = mail.buildRaw(draftTo("bob@example.com", from)).value_or("");
    // The raw form uses the URL alphabet without padding, so none of these three characters may
    // appear. A failed build would give an empty string and pass here, but it fails at the
    // Message-ID search below.
    EXPECT_EQ(raw.find_first_of("=+/"), std::string::npos);
    const std::string text = decoded(raw);
    const auto at = text.find("Message-ID: <");
    ASSERT_NE(at, std::string::npos);
    // Searching from the Message-ID onward and including the closing bracket keeps an address in
    // an earlier header from matching in its place.
    EXPECT_NE(text.find(domain, at), std::string::npos) << text.substr(at, 80);
  }
}

TEST_F(MailSendTest, RecentRecipientsAreMergedCappedAndWrittenOnlyOnChange) {
  auto& mail = start({kAnn});
  std::vector<std::string> many;
  // Stores 250 entries, more than the cap of 200, so that the merge has to both reorder and trim.
  // The draft brings one new recipient and one, r3, that is already in the list.
  for (int i = 0; i < 250; ++i) many.push_back("r" + std::to_string(i) + "@example.com");
  platform::ValueArray stored;
  for (const auto& entry : many) stored.emplace_back(entry);
  set("settings.gmailRecentRecipients", platform::Value(stored));
  auto draft = draftTo("New One <new@example.com>");
  draft.cc = "r3@example.com";
  mail.rememberRecipients(draft);
  const auto recents = AppSettings::shared().gmailRecentRecipients();
  // The draft's two recipients take the first places and r3 moves up instead of appearing twice.
  // That leaves 198 places for the other 249 stored entries.
  ASSERT_EQ(recents.size(), 200u);
  EXPECT_EQ(recents[0], "New One <new@example.com>");
  EXPECT_EQ(recents[1], "r3@example.com");

  int writes = 0;
  auto& settings = AppSettings::shared();
  auto previous = settings.onChange;
  // The settings object is shared by the whole process, so its own callback is put aside for the
  // count and put back at the end.
  settings.onChange = [&] { ++writes; };
  mail.rememberRecipients(draft);
  EXPECT_EQ(writes, 0) << "nothing new: nothing written";
  settings.onChange = previous;
}

// Undo.

TEST_F(MailSendTest, UndoReopensTheIdenticalDraftAndSendsNothing) {
  // Two accounts are signed in, so the reopened draft also has to remember which of them it was
  // written from.
  auto& mail = start({kAnn, kBob});
  auto draft = draftTo("Bob <bob@example.com>");
  draft.cc = "cid@example.com";
  draft.fromAccountId = "gmail:a1";
  draft.threadId = "t-1";
  draft.inReplyTo = "<m1@example.com>";
  draft.attachments = {{"a.txt", "text/plain", {'h', 'i'}}};
  // Send is answered as accepted once the message is held, well before it goes out. From here on
  // the hold alone carries the message.
  ASSERT_EQ(send(draft), kAccepted);
  ASSERT_EQ(mail.pendingUndoSends().size(), 1u);
  ASSERT_TRUE(mail.undoPopover());
  // The id is copied because cancelling clears the popover's current one, and the copy is used
  // again below to cancel a second time.
  const auto holdId = *mail.undoPopover()->currentId;
  EXPECT_TRUE(mail.undoPopover()->popover.isShown());
  mail.cancelUndoSend(holdId);
  EXPECT_FALSE(mail.undoPopover()->currentId);
  // Runs past the end of the default 5 s countdown, to show that undoing also stopped the delivery
  // and didn't merely hide the popover.
  driver.advance(10);
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  const auto windowsOpen = composeWindows();
  ASSERT_EQ(windowsOpen.size(), 1u);
  const auto& reopened = windowsOpen.front()->draft;
  EXPECT_EQ(reopened.to, draft.to);
  EXPECT_EQ(reopened.cc, draft.cc);
  EXPECT_EQ(reopened.from, draft.from);
  EXPECT_EQ(reopened.fromAccountId, draft.fromAccountId);
  EXPECT_EQ(reopened.threadId, draft.threadId);
  EXPECT_EQ(reopened.inReplyTo, draft.inReplyTo);
  EXPECT_EQ(reopened.attachments, draft.attachments);
  EXPECT_EQ(AppSettings::shared().gmailRecentRecipients().front(), "Bob <bob@example.com>") << "remembered when held";
  // Neither an id that isn't a UUID nor one already used finds a hold, so no second window opens
  // and nothing else changes.
  mail.cancelUndoSend("not-a-uuid");
  mail.cancelUndoSend(holdId);
  EXPECT_EQ(composeWindows().size(), 1u);
}

TEST_F(MailSendTest, SendNowThenTheDeadlineDeliversOnce) {
  auto& mail = start({kAnn});
  ASSERT_TRUE(send(draftTo("bob@example.com")));
  const auto holdId = *mail.undoPopover()->currentId;
  // Sending early must also consume the hold. The 10 s that follow pass the original deadline, and
  // the count stays at 1.
  mail.deliverPendingUndoSend(holdId);
  driver.advance(0.01);
  EXPECT_EQ(provider("gmail:a1").sends(), 1);
  EXPECT_FALSE(mail.undoPopover()->currentId);
  driver.advance(10);
  EXPECT_EQ(provider("gmail:a1").sends(), 1);
  EXPECT_TRUE(mail.outbox().empty());
  EXPECT_FALSE(mail.outboxTimer()) << "idle outbox stops its timer";
}

// The user went on in another application while the countdown runs: one click on a button of
// the popover does what it says, not only bring the popover forward.
TEST_F(MailSendTest, UndoAndSendNowActOnTheFirstClickWhileAnotherApplicationIsInFront) {
  auto& mail = start({kAnn});
  struct Case {
    const char* button;
    int sends;
    std::size_t composeWindows;
  };
  // Both cases run on one controller, so the numbers are running totals. The single compose window
  // in the second case is the one Undo opened in the first; Send Now neither opens nor closes a
  // window.
  const Case cases[] = {{"Undo", 0, 1}, {"Send Now", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(send(draftTo("bob@example.com")));
    // Another application comes forward after the send, so the popover is already on screen while
    // this process is inactive. The two assertions below make sure the click really meets that
    // state.
    bringOtherAppForward();
    ASSERT_FALSE(platform::SharedApplication::isActive());
    ASSERT_TRUE(mail.undoPopover()->popover.isShown());
    auto& content = mail.undoPopover()->content;
    clickOn(std::string(c.button) == "Undo" ? *content.undoButton : *content.sendNowButton);
    driver.advance(0.01);
    EXPECT_FALSE(mail.undoPopover()->popover.isShown());
    EXPECT_EQ(provider("gmail:a1").sends(), c.sends) << "at once, before the countdown ends";
    EXPECT_EQ(composeWindows().size(), c.composeWindows) << "Undo reopened the draft";
    driver.advance(10);
    EXPECT_EQ(provider("gmail:a1").sends(), c.sends) << "the countdown's end sends nothing more";
  }
}

TEST_F(MailSendTest, TheDelayIsTheSettingAtLeastOneSecond) {
  struct Case {
    std::optional<std::int64_t> seconds;
    double due;
  };
  // A setting of 0 is raised to 1 s, an absent one gives 5 s, and 3 is taken as it stands.
  for (const auto& c : std::vector<Case>{{0, 1}, {std::nullopt, 5}, {3, 3}}) {
    auto& mail = start({kAnn});
    if (c.seconds) set("settings.gmailUndoSendSeconds", platform::Value(*c.seconds));
    ASSERT_TRUE(send(draftTo("bob@example.com")));
    EXPECT_EQ(mail.undoPopover()->total, static_cast<int>(c.due));
    // Looks on both sides of the deadline. For a delay of 3 s nothing has gone at 2.9 s and one
    // message has gone at 3.1 s.
    driver.advance(c.due - 0.1);
    EXPECT_EQ(provider("gmail:a1").sends(), 0) << c.due;
    driver.advance(0.2);
    EXPECT_EQ(provider("gmail:a1").sends(), 1) << c.due;
    controller->tearDown();
    controller.reset();
    providers.clear();
    // The next case relies on the setting being absent, so the value stored by this one has to go.
    AppSettings::shared().store().remove("settings.gmailUndoSendSeconds");
  }
}

TEST_F(MailSendTest, AnOlderHoldsReleaseLeavesTheNewerPopover) {
  auto& mail = start({kAnn});
  ASSERT_TRUE(send(draftTo("bob@example.com")));
  driver.advance(2);
  auto second = draftTo("bob@example.com");
  second.subject = "Second";
  ASSERT_TRUE(send(second));
  const auto newer = *mail.undoPopover()->currentId;
  driver.advance(3);
  EXPECT_EQ(provider("gmail:a1").sends(), 1) << "the first goes after its own delay";
  EXPECT_EQ(mail.undoPopover()->currentId, newer);
  EXPECT_TRUE(mail.undoPopover()->popover.isShown());
  driver.advance(2.1);
  EXPECT_EQ(provider("gmail:a1").sends(), 2);
}

TEST_F(MailSendTest, SigningOutDuringTheCountdownDropsTheHold) {
  auto& mail = start({kAnn, kBob});
  // Takes its own copy of the provider pointer, so the send count can still be read after the
  // account has signed out.
  auto api = providers.at("gmail:a1");
  ASSERT_TRUE(send(draftTo("carl@example.com")));
  // Signing out has to drop the hold at once. A countdown left running would end with a message
  // for an account that is gone.
  mail.signOut("gmail:a1");
  EXPECT_TRUE(mail.pendingUndoSends().empty());
  EXPECT_FALSE(mail.undoPopover()->currentId);
  driver.advance(10);
  EXPECT_EQ(api->sends(), 0);
  // Bob is still signed in, but the draft's default From is Ann's address and the controller
  // doesn't switch it to another account.
  EXPECT_EQ(*send(draftTo("carl@example.com")), std::optional<std::string>("Not signed in.")) << "no account has that From";
}

// What a crash leaves: the holds and the outbox are on disk from the moment Send is pressed.

OutboxStore::Contents storedOutbox() { return OutboxStore().loaded(); }

// Keeps the permission bits and drops the file type. A missing file gives 0, which can't equal the
// 0700 or 0600 the test expects.
mode_t fileMode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Follows one held message through three starts: sent and held, then recovered and delivered, then
// not sent again. Both the record and the message text must be on disk before Send is answered.
TEST_F(MailSendTest, AHeldMessageOutlivesACrashAndGoesAtTheNextStart) {
  auto& mail = start({kAnn});
  auto draft = draftTo("Bob <bob@example.com>");
  // A zero byte, a byte above ASCII and a line feed would each be damaged by handling the
  // attachment as text, so an exact match shows that the bytes survive the message encoding.
  draft.attachments = {{"a.bin", "application/octet-stream", {0, 0xFF, '\n'}}};
  ASSERT_EQ(send(draft), kAccepted);
  // Copied by value, because the id is still needed for file paths after the controller has been
  // destroyed.
  const auto held = mail.pendingUndoSends().begin()->second.queued;
  EXPECT_TRUE(held.raw.empty()) << "the message text is kept on disk alone";
  auto stored = storedOutbox();
  ASSERT_EQ(stored.holds.size(), 1u);
  EXPECT_EQ(stored.holds[0].pending.queued.id, held.id);
  EXPECT_FALSE(stored.holds[0].undoing);
  const auto raw = OutboxStore().readRawNow(held.id);
  ASSERT_TRUE(raw);
  EXPECT_NE(decoded(*raw).find("\r\nTo: Bob <bob@example.com>\r\n"), std::string::npos);
  // The second argument lists the expected attachment sizes, here one of 3 bytes. The bytes are
  // read back out of the stored message.
  EXPECT_EQ(OutboxStore::attachmentsOf(decoded(*raw), {3}),
            std::optional(std::vector<std::vector<std::uint8_t>>{draft.attachments[0].data}))
      << "the attachment is kept once, inside the message";
  EXPECT_EQ(fileMode(OutboxStore::folderURL()), 0700);
  EXPECT_EQ(fileMode(OutboxStore::recordURL(held.id)), 0600);
  EXPECT_EQ(fileMode(OutboxStore::messageURL(held.id)), 0600);

  // The program ends inside the countdown: nothing was sent.
  driver.advance(1);
  // Destroying the controller without tearDown() gives it no orderly end, so what remains must
  // already have been written when Send was pressed.
  controller.reset();
  providers.clear();
  EXPECT_EQ(storedOutbox().holds.size(), 1u);
  // The hold is long overdue by the next start, so it has no countdown left to run and goes out
  // during start() itself.
  driver.advance(60);
  start({kAnn});
  ASSERT_EQ(provider("gmail:a1").sentRaws.size(), 1u) << "sent at once on the next start";
  EXPECT_EQ(provider("gmail:a1").sentRaws[0], *raw) << "the message as it was when Send was pressed";
  EXPECT_TRUE(controller->outbox().empty());
  stored = storedOutbox();
  EXPECT_TRUE(stored.holds.empty() && stored.outbox.empty()) << "delivered: gone from disk";
  EXPECT_FALSE(platform::Files::exists(OutboxStore::messageURL(held.id)));
  controller.reset();
  providers.clear();
  start({kAnn});
  EXPECT_EQ(provider("gmail:a1").sends(), 0) << "delivered once";
}

// With undo off the message is on disk while the provider has it, and only then.
TEST_F(MailSendTest, AnImmediateSendInFlightOutlivesACrash) {
  start({kAnn});
  set("settings.gmailUndoSendEnabled", platform::Value(false));
  // The provider records the message but keeps its completion in heldSends until the test calls
  // it, which freezes the send between request and answer.
  provider("gmail:a1").holdSends = true;
  controller->send(draftTo("bob@example.com"), [](std::optional<std::string>) {});
  driver.advance(0.01);
  ASSERT_EQ(provider("gmail:a1").heldSends.size(), 1u);
  const std::string raw = provider("gmail:a1").sentRaws[0];
  ASSERT_EQ(storedOutbox().outbox.size(), 1u);
  EXPECT_EQ(OutboxStore().readRawNow(storedOutbox().outbox[0].id), raw);

  // No answer was recorded before the end, so the next start can't know that the provider had the
  // message and sends the same bytes again.
  controller.reset();
  providers.clear();
  start({kAnn});
  ASSERT_EQ(provider("gmail:a1").sentRaws, std::vector<std::string>{raw}) << "sent again at the next start";
  EXPECT_TRUE(storedOutbox().outbox.empty());

  // Answered in time: nothing stays behind.
  provider("gmail:a1").holdSends = true;
  controller->send(draftTo("carl@example.com"), [](std::optional<std::string>) {});
  driver.advance(0.01);
  EXPECT_EQ(storedOutbox().outbox.size(), 1u);
  // Releasing the answer lets the controller finish the send, and only then may the stored copy
  // go. A copy left behind would be sent again at the next start.
  provider("gmail:a1").heldSends[0]();
  driver.advance(0.01);
  EXPECT_TRUE(storedOutbox().outbox.empty());
  EXPECT_TRUE(controller->outbox().empty());
}

// A hold being undone passes through a marked state on disk. The mark is written before the draft
// window opens, so a crash at any later moment brings back the draft and not a delivery.
TEST_F(MailSendTest, AMessageBeingUndoneComesBackAsItsDraftNeverSent) {
  auto& mail = start({kAnn});
  auto draft = draftTo("bob@example.com");
  draft.subject = "Taken back";
  ASSERT_EQ(send(draft), kAccepted);
  mail.cancelUndoSend(*mail.undoPopover()->currentId);
  driver.advance(0.01);
  ASSERT_EQ(composeWindows().size(), 1u) << "open once the Undo is on disk";
  auto stored = storedOutbox();
  ASSERT_EQ(stored.holds.size(), 1u);
  EXPECT_TRUE(stored.holds[0].undoing);

  // The program ends with the draft in its window.
  controller.reset();
  providers.clear();
  // The window outlives the controller and is closed by hand so that the next count starts from
  // none. With no controller to hear of it, closing must leave the stored hold in place.
  composeWindows().front()->cancelTapped();
  ASSERT_TRUE(composeWindows().empty());
  EXPECT_EQ(storedOutbox().holds.size(), 1u);
  start({kAnn});
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  const auto reopened = composeWindows();
  ASSERT_EQ(reopened.size(), 1u) << "the draft opens again";
  EXPECT_EQ(reopened.front()->draft.subject, "Taken back");
  EXPECT_EQ(reopened.front()->draft.to, "bob@example.com");
  // The record stays for as long as the draft is open, so one more crash would bring it back
  // again.
  EXPECT_EQ(storedOutbox().holds.size(), 1u) << "kept while its window is open";
  // Now a live controller hears the window close, and the discard removes the record and its
  // message.
  reopened.front()->cancelTapped();
  driver.advance(0.1);
  stored = storedOutbox();
  EXPECT_TRUE(stored.holds.empty() && stored.outbox.empty()) << "closing the draft ends it";
}

TEST_F(MailSendTest, ADraftBeingUndoneWaitsOnDiskWhileItsAccountMustSignInAgain) {
  auto& mail = start({kAnn});
  auto draft = draftTo("bob@example.com");
  draft.subject = "Taken back";
  ASSERT_EQ(send(draft), kAccepted);
  mail.cancelUndoSend(*mail.undoPopover()->currentId);
  driver.advance(0.01);
  controller.reset();
  providers.clear();
  composeWindows().front()->cancelTapped();

  // The same id and address as before, differing only in that the account must sign in again. The
  // stored hold therefore still belongs to it but can't be opened yet.
  const mail::Account annSignedOut{"a1", "ann@example.com", mail::MailProviderKind::gmail, true};
  start({annSignedOut});
  EXPECT_TRUE(composeWindows().empty());
  EXPECT_TRUE(driver.openedURLs().empty()) << "no web compose in its place";
  // Waiting must not use up the hold or clear its mark. If the mark were lost, the later start
  // would send a message the user had taken back.
  ASSERT_EQ(storedOutbox().holds.size(), 1u);
  EXPECT_TRUE(storedOutbox().holds[0].undoing);

  controller.reset();
  providers.clear();
  start({kAnn});
  ASSERT_EQ(composeWindows().size(), 1u) << "signed in again, the draft opens";
  EXPECT_EQ(composeWindows().front()->draft.subject, "Taken back");
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
}

TEST_F(MailSendTest, TheOutboxOutlivesARestartAndMessagesOfAnAbsentAccountWait) {
  auto& mail = start({kAnn, kBob});
  set("settings.gmailUndoSendEnabled", platform::Value(false));
  // The first 503 meets the immediate send and puts the message in the outbox with 0 attempts; the
  // second meets the outbox's own try and raises the count to 1. The retry time then lies in the
  // future.
  provider("gmail:a1").sendAnswers.assign({MailError::http(503, ""), MailError::http(503, "")});
  ASSERT_EQ(send(draftTo("carl@example.com")), kAccepted);
  mail.processOutbox();
  driver.advance(0.01);
  ASSERT_EQ(mail.outbox().size(), 1u);
  EXPECT_EQ(mail.outbox()[0].attempts, 1);
  auto stored = storedOutbox();
  ASSERT_EQ(stored.outbox.size(), 1u);
  EXPECT_EQ(stored.outbox[0].attempts, 1);
  EXPECT_GT(stored.outbox[0].nextAttemptAt, platform::Clock::now());

  // Without Ann's account the message waits on disk; with it back it goes at once.
  controller.reset();
  providers.clear();
  AccountStore().remove("gmail:a1");
  // A stored message whose account isn't present stays out of the controller's list but is not
  // deleted, since the account may come back.
  start({kBob});
  EXPECT_TRUE(controller->outbox().empty());
  EXPECT_EQ(storedOutbox().outbox.size(), 1u);
  controller.reset();
  providers.clear();
  start({kAnn, kBob});
  // The test advances no time after the failed attempt, so the start sends without waiting for the
  // stored retry time.
  EXPECT_EQ(provider("gmail:a1").sends(), 1);
  EXPECT_TRUE(controller->outbox().empty());
  EXPECT_TRUE(storedOutbox().outbox.empty());
}

// Writes a hold and a queued message with unusual values in their fields, reads them back, then
// checks what the decoder tolerates and what it refuses.
TEST(OutboxStoreTest, TheFileKeepsEveryFieldAndRefusesDamage) {
  OutboxStore::Contents contents;
  QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = "gmail:a1";
  queued.accountEmail = "Ann <ann@example.com>";
  queued.raw = "RnJvbTo";
  queued.threadId = "t-1";
  queued.subject = "Caf\u00E9";
  queued.attempts = 3;
  queued.state = OutboxState::failed;
  queued.nextAttemptAt = 1234.5;
  ComposeDraft draft = draftTo("bob@example.com");
  draft.kind = ComposeKind::replyAll;
  draft.inReplyTo = "<m1@example.com>";
  draft.fromAccountId = "gmail:a1";
  // An empty content type and bytes that aren't text must come back unchanged.
  draft.attachments = {{"x.bin", "", {0, 1, 2, 0xFE}}};
  contents.holds.push_back({platform::Uuid::random().uuidString(), {draft, queued, {}}, true});
  // The hold pushed above has its own copy with the thread id. Clearing it before the second push
  // lets one round trip cover both a present and an absent thread id.
  queued.threadId.reset();
  contents.outbox.push_back(queued);
  const auto back = OutboxStore::decode(OutboxStore::encode(contents));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->holds.size(), 1u);
  ASSERT_EQ(back->outbox.size(), 1u);
  const auto& hold = back->holds[0];
  EXPECT_EQ(hold.holdId, contents.holds[0].holdId);
  EXPECT_TRUE(hold.undoing);
  EXPECT_EQ(hold.pending.draft.kind, ComposeKind::replyAll);
  EXPECT_EQ(hold.pending.draft.inReplyTo, draft.inReplyTo);
  // The draft never set its references, and they must come back absent, not as an empty text.
  EXPECT_EQ(hold.pending.draft.references, std::nullopt);
  EXPECT_EQ(hold.pending.draft.fromAccountId, draft.fromAccountId);
  EXPECT_EQ(hold.pending.draft.attachments, draft.attachments);
  for (const auto* got : {&hold.pending.queued, &back->outbox[0]}) {
    EXPECT_EQ(got->id, queued.id);
    EXPECT_EQ(got->accountEmail, queued.accountEmail);
    EXPECT_EQ(got->raw, queued.raw);
    EXPECT_EQ(got->subject, queued.subject);
    EXPECT_EQ(got->attempts, 3);
    EXPECT_EQ(got->state, OutboxState::failed);
    EXPECT_EQ(got->nextAttemptAt, 1234.5);
  }
  EXPECT_EQ(hold.pending.queued.threadId, "t-1");
  EXPECT_EQ(back->outbox[0].threadId, std::nullopt);

  // Plain entries and fields a later version adds read as they are.
  const std::string id = platform::Uuid::random().uuidString();
  // The closing brace is left off on purpose, so each use below can add fields of its own before
  // closing the object.
  const std::string entry = R"({"id":")" + id +
                            R"(","accountId":"a","accountEmail":"e","raw":"r","subject":"s","attempts":0,)"
                            R"("state":"queued","nextAttemptAt":0,"later":true)";
  // A higher version number and the unknown field "later" don't stop the read, and the missing
  // threadId is allowed.
  const auto plain = OutboxStore::decode(R"({"version":2,"messages":[)" + entry + "}]}");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->outbox.size(), 1u);
  EXPECT_TRUE(plain->holds.empty());
  // In turn: JSON cut short, messages that aren't a list, an unknown state, a hold with a bad id
  // and an empty draft, and an entry whose id isn't a UUID. Each refuses the whole text, so a
  // caller never gets a partial list.
  for (const std::string& damaged : std::vector<std::string>{"{", R"({"messages":{}})",
                                     R"({"messages":[)" + entry + R"(,"state":"sent"}]})",
                                     R"({"messages":[)" + entry + R"(,"hold":{"id":"x","undoing":false,"draft":{}}}]})",
                                     std::string(R"({"messages":[{"id":"nope"}]})")}) {
    EXPECT_FALSE(OutboxStore::decode(damaged)) << damaged;
  }
}

TEST_F(MailSendTest, AnUnreadableOutboxFileIsSetAsideNotSavedOver) {
  // The damaged file has to be there before the first start, which is when the stored outbox is
  // read.
  writeFile("Library/Application Support/Tarnfold/outbox.json", "{ damaged");
  auto& mail = start({kAnn});
  ASSERT_EQ(send(draftTo("bob@example.com")), kAccepted);
  // The old content is moved under another name before anything new is stored, so a file that
  // can't be read is still there to be recovered by hand.
  EXPECT_EQ(readFile(OutboxStore::fileURL() + ".unreadable"), "{ damaged");
  EXPECT_EQ(storedOutbox().holds.size(), 1u);
  EXPECT_EQ(mail.pendingUndoSends().size(), 1u);
}

// The single file of earlier versions is moved into the folder at the first start, whole: a
// queued message goes as it was, a draft being undone opens with its attachments.
TEST_F(MailSendTest, TheEarlierSingleFileIsMovedIntoTheFolderWithoutLoss) {
  OutboxStore::Contents old;
  QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = "gmail:a1";
  queued.accountEmail = "ann@example.com";
  ComposeDraft undone = draftTo("bob@example.com");
  undone.subject = "Taken back";
  // 70,000 bytes are more than one 64 KiB read, so the attachment can't arrive in a single piece
  // while the old file is streamed in.
  undone.attachments = {{"big.bin", "application/octet-stream", std::vector<std::uint8_t>(70000, 0x5A)},
                        {"b.txt", "text/plain", {'h', 'i'}}};
  {
    // This controller serves only to build genuine raw messages. It is gone before the old file is
    // written, so the next start is the first one to see that file.
    auto& mail = start({kAnn});
    queued.raw = mail.buildRaw(draftTo("carl@example.com")).value_or("");
    QueuedSend undoneQueued = queued;
    // The undone message needs its own id; with the same one, the two entries would be taken for a
    // single message.
    undoneQueued.id = platform::Uuid::random();
    undoneQueued.raw = mail.buildRaw(undone).value_or("");
    old.outbox.push_back(queued);
    old.holds.push_back({platform::Uuid::random().uuidString(), {undone, undoneQueued, {}}, true});
    controller.reset();
    providers.clear();
  }
  writeFile("Library/Application Support/Tarnfold/outbox.json", OutboxStore::encode(old));
  start({kAnn});
  EXPECT_FALSE(platform::Files::exists(OutboxStore::fileURL())) << "moved, not copied";
  // Only the queued message goes out. The one marked as being undone becomes a draft window
  // instead.
  EXPECT_EQ(provider("gmail:a1").sentRaws, std::vector<std::string>{queued.raw});
  const auto reopened = composeWindows();
  ASSERT_EQ(reopened.size(), 1u);
  EXPECT_EQ(reopened.front()->draft.attachments, undone.attachments);
  // The next start reads the draft's attachments back out of the kept message.
  controller.reset();
  providers.clear();
  reopened.front()->cancelTapped();
  start({kAnn});
  ASSERT_EQ(composeWindows().size(), 1u);
  EXPECT_EQ(composeWindows().front()->draft.attachments, undone.attachments);
  // The queued message was delivered at the start before, so this start has only the draft to
  // bring back.
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
}

TEST_F(MailSendTest, AnUnreadableRecordIsSetAsideWithItsMessage) {
  auto& mail = start({kAnn});
  ASSERT_EQ(send(draftTo("bob@example.com")), kAccepted);
  // The id names the files on disk and has to be read while the controller still exists.
  const auto id = mail.pendingUndoSends().begin()->second.queued.id;
  controller.reset();
  providers.clear();
  const std::string message = readFile(OutboxStore::messageURL(id));
  ASSERT_FALSE(message.empty());
  // Only the record is damaged and the message file is intact. Without a readable record there is
  // no account or state to send it by, so both files are set aside together.
  ASSERT_TRUE(platform::Files::writeAtomically(OutboxStore::recordURL(id), "{ damaged", 0600));
  start({kAnn});
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  EXPECT_EQ(readFile(OutboxStore::recordURL(id) + ".unreadable"), "{ damaged");
  EXPECT_EQ(readFile(OutboxStore::messageURL(id) + ".unreadable"), message) << "kept, never sent in part";
}

// An undone draft is the user's: each start opens it again with its attachments, read back
// out of its kept message, until it is sent or discarded. One whose attachments no longer read
// back is kept aside, never opened without them.
TEST_F(MailSendTest, AnUndoneDraftOpensWithItsAttachmentsAtEveryStartUntilDiscarded) {
  auto& mail = start({kAnn});
  auto draft = draftTo("bob@example.com");
  draft.subject = "Taken back";
  // The large attachment comes first and the tiny one last, so a message cut in the middle loses
  // the end of its attachments, as the last part of this test needs.
  draft.attachments = {{"big.bin", "application/octet-stream", std::vector<std::uint8_t>(200000, 0x5A)},
                       {"b.txt", "text/plain", {'h', 'i'}}};
  ASSERT_EQ(send(draft), kAccepted);
  const auto id = mail.pendingUndoSends().begin()->second.queued.id;
  mail.cancelUndoSend(*mail.undoPopover()->currentId);
  driver.advance(0.1);
  // Three starts in a row show that reopening leaves the stored hold as it was. A start that
  // consumed or changed it would pass the first round and fail the second.
  for (int restart = 0; restart < 3; ++restart) {
    SCOPED_TRACE("start " + std::to_string(restart + 1));
    controller.reset();
    providers.clear();
    // These windows belong to the controller just destroyed. Closing them first means that the
    // count of one below can only be the newly opened draft.
    for (auto& window : composeWindows()) window->cancelTapped();
    start({kAnn});
    driver.advance(0.1);
    ASSERT_EQ(composeWindows().size(), 1u);
    EXPECT_EQ(composeWindows().front()->draft.attachments, draft.attachments);
    EXPECT_TRUE(platform::Files::exists(OutboxStore::recordURL(id)));
    EXPECT_TRUE(platform::Files::exists(OutboxStore::messageURL(id))) << "the message stays while the draft is open";
  }
  EXPECT_EQ(provider("gmail:a1").sends(), 0);

  // The kept message loses its last part: the draft cannot come back whole.
  controller.reset();
  providers.clear();
  for (auto& window : composeWindows()) window->cancelTapped();
  const std::string message = readFile(OutboxStore::messageURL(id));
  // Half of the message still begins with valid headers, so the loss shows only when the
  // attachments are read back and don't match what the record expects.
  ASSERT_TRUE(platform::Files::writeAtomically(OutboxStore::messageURL(id), message.substr(0, message.size() / 2), 0600));
  start({kAnn});
  driver.advance(0.1);
  EXPECT_TRUE(composeWindows().empty()) << "never a draft without its attachments";
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  EXPECT_TRUE(platform::Files::exists(OutboxStore::recordURL(id) + ".unreadable"));
  EXPECT_TRUE(platform::Files::exists(OutboxStore::messageURL(id) + ".unreadable"));
  // The hold leaves the store together with its files, so later starts neither try it again nor
  // send it.
  EXPECT_TRUE(storedOutbox().holds.empty());
}

// At a start the kept messages go one at a time, in the order they came, whatever their
// accounts: one message's text is in memory at once.
TEST_F(MailSendTest, KeptMessagesAreReadAndSentOneAtATime) {
  auto& mail = start({kAnn, kBob});
  // The accounts alternate on purpose. With one queue per account, Ann's second message could go
  // out beside or before Bob's, and the order checked below would be broken.
  for (const auto* from : {"ann@example.com", "bob@example.com", "ann@example.com"}) {
    auto draft = draftTo("carl@example.com", from);
    draft.subject = std::string("From ") + from;
    ASSERT_EQ(send(draft), kAccepted);
  }
  ASSERT_EQ(mail.pendingUndoSends().size(), 3u);
  controller.reset();
  providers.clear();
  // Places at the very end of the range keep their order and never overflow.
  std::vector<std::pair<std::int64_t, std::string>> kept;
  for (const auto& entry : std::filesystem::directory_iterator(OutboxStore::folderURL())) {
    // The folder also holds the message files; only the .json files are records with a place in
    // the order.
    if (entry.path().extension() != ".json") continue;
    const auto record = OutboxStore::decodeRecord(readFile(entry.path().string()));
    ASSERT_TRUE(record);
    // The place comes first in the pair, so sorting puts the records in sending order and keeps
    // each path with its number.
    kept.emplace_back(record->order, entry.path().string());
  }
  std::ranges::sort(kept);
  ASSERT_EQ(kept.size(), 3u);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string text = readFile(kept[i].second);
    const std::string was = "\"order\":" + std::to_string(kept[i].first);
    // The three places become INT64_MAX - 2, INT64_MAX - 1 and INT64_MAX. Only this number is
    // replaced in the text, so the rest of each record stays as the store wrote it.
    text.replace(text.find(was), was.size(), "\"order\":" + std::to_string(INT64_MAX - 2 + static_cast<std::int64_t>(i)));
    ASSERT_TRUE(platform::Files::writeAtomically(kept[i].second, text, 0600));
  }
  driver.advance(60);
  // Both servers slow: each answer waits for the test.
  for (const auto& account : {kAnn, kBob}) {
    // The providers are put in place before start(), because the first kept message goes out
    // during the start and must already meet a provider that holds its answer.
    auto& slot = providerSlot(account);
    slot = std::make_shared<ScriptedSendProvider>();
    slot->holdSends = true;
  }
  auto& again = start({kAnn, kBob});
  std::vector<std::string> subjects;
  for (int turn = 0; turn < 3; ++turn) {
    // Adding up both providers shows one message out across all accounts, not just one for each
    // account.
    const auto out = provider("gmail:a1").heldSends.size() + provider("icloud:b1").heldSends.size();
    ASSERT_EQ(out, 1u) << "one message out at a time, turn " << turn;
    auto& api = provider("gmail:a1").heldSends.empty() ? provider("icloud:b1") : provider("gmail:a1");
    const std::string text = decoded(api.sentRaws.back());
    // Takes the text after the 9 characters of "Subject: " up to the end of that line.
    subjects.push_back(text.substr(text.find("Subject: ") + 9, text.find("\r\n", text.find("Subject: ")) - text.find("Subject: ") - 9));
    // The list is emptied before the answer is given. The next send, which that answer sets off,
    // then lands in an empty list and the count on the next turn stays at one.
    auto release = std::exchange(api.heldSends, {});
    release.front()();
    driver.advance(0.1);
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"From ann@example.com", "From bob@example.com", "From ann@example.com"}))
      << "in the order they came";
  EXPECT_EQ(provider("gmail:a1").sends() + provider("icloud:b1").sends(), 3) << "each once";
  EXPECT_TRUE(again.outbox().empty());
  EXPECT_TRUE(storedOutbox().outbox.empty() && storedOutbox().holds.empty());
  // The next message takes the next place: counting on never overflows.
  set("settings.gmailUndoSendEnabled", platform::Value(false));
  for (auto* api : {&provider("gmail:a1"), &provider("icloud:b1")}) api->holdSends = false;
  // The last place used was INT64_MAX, so a place found by adding one to it would overflow.
  ASSERT_EQ(send(draftTo("dan@example.com")), kAccepted);
  driver.advance(0.1);
  EXPECT_EQ(provider("gmail:a1").sends() + provider("icloud:b1").sends(), 4);
}

// The single file of earlier versions is read as a stream. One that breaks part-way is set
// aside whole and nothing of it is kept twice; a message already moved by a start that ended on
// the way, or named twice, is one message, sent once.
TEST_F(MailSendTest, TheEarlierSingleFileMovesInOnceOrIsSetAsideWhole) {
  OutboxStore::Contents old;
  {
    // As this controller only builds the raw messages, nothing has been stored when the old file
    // is written below.
    auto& mail = start({kAnn});
    for (const auto* to : {"carl@example.com", "dan@example.com"}) {
      QueuedSend queued;
      queued.id = platform::Uuid::random();
      queued.accountId = "gmail:a1";
      queued.accountEmail = "ann@example.com";
      queued.raw = mail.buildRaw(draftTo(to)).value_or("");
      queued.subject = to;
      old.outbox.push_back(queued);
    }
    controller.reset();
    providers.clear();
  }
  const std::string whole = OutboxStore::encode(old);
  const std::string oldFile = "Library/Application Support/Tarnfold/outbox.json";
  // The second entry damaged: nothing moves in, nothing is sent.
  std::string broken = whole;
  // The search runs from the end, so it meets the second entry; the text replaced is 16 characters
  // long. The first entry stays valid and is read before the damage is found, which makes the move
  // undo work already done.
  broken.replace(broken.rfind("\"state\":\"queued\""), 16, "\"state\":\"sent\"");
  writeFile(oldFile, broken);
  start({kAnn});
  driver.advance(0.1);
  EXPECT_EQ(provider("gmail:a1").sends(), 0);
  EXPECT_EQ(readFile(OutboxStore::fileURL() + ".unreadable"), broken) << "kept aside as it was";
  EXPECT_FALSE(platform::Files::exists(OutboxStore::recordURL(old.outbox[0].id))) << "the part read is not kept twice";
  EXPECT_FALSE(platform::Files::exists(OutboxStore::messageURL(old.outbox[0].id)));
  controller.reset();
  providers.clear();

  // The first message already moved; the second named twice.
  {
    OutboxStore::Contents first;
    first.outbox.push_back(old.outbox[0]);
    writeFile(oldFile, OutboxStore::encode(first));
    // Loading a store by itself moves the old file in without a controller, so nothing is sent. It
    // leaves the state of a start that ended after moving the first message.
    OutboxStore moved;
    EXPECT_EQ(moved.loaded().outbox.size(), 1u);
  }
  ASSERT_TRUE(platform::Files::exists(OutboxStore::recordURL(old.outbox[0].id)));
  OutboxStore::Contents again = old;
  // The file now names the first message, already in the folder, and the second one twice. Three
  // entries must come to two deliveries, matched by id.
  again.outbox.push_back(old.outbox[1]);
  writeFile(oldFile, OutboxStore::encode(again));
  start({kAnn});
  driver.advance(0.1);
  EXPECT_FALSE(platform::Files::exists(OutboxStore::fileURL()));
  auto sent = provider("gmail:a1").sentRaws;
  // Only how often each message goes is checked here, so both lists are sorted to leave the order
  // out of it.
  std::ranges::sort(sent);
  std::vector<std::string> expected = {old.outbox[0].raw, old.outbox[1].raw};
  std::ranges::sort(expected);
  EXPECT_EQ(sent, expected) << "each once";
}

// The old file is read as a stream with a bound on one text, held at each 64 KiB read; white
// space between texts, however much, is no text.
TEST_F(MailSendTest, TheOldFileReaderBoundsOneTextNotThePadding) {
  // Unlike the entry in the store test, this one is a complete object, so the cases join copies
  // with nothing but a comma.
  const std::string entry = R"({"id":"5A5B5C5D-5E5F-4A6B-8C7D-8E9FA0B1C2D3","accountId":"a","accountEmail":"e",)"
                            R"("raw":"QUJD","subject":"s","attempts":0,"state":"queued","nextAttemptAt":0})";
  struct Case {
    std::string text;
    bool read;
    int entries;
  };
  // The first case puts 1 MiB of spaces between two entries under a bound of 1,024, and both are
  // read. In the second, a text of 300,000 characters spans several 64 KiB reads and is refused.
  // The third hands over its entry before the missing end is noticed, so a caller has to undo what
  // it took when the read fails. The last two lack the list of messages in an object.
  const std::vector<Case> cases = {
      {R"({"version":1,"messages":[)" + entry + std::string(1 << 20, ' ') + "," + entry + "]}", true, 2},
      {R"({"version":1,"messages":[{"raw":")" + std::string(300000, 'Q') + R"("}]})", false, 0},
      {R"({"messages":[)" + entry + "]", false, 1},  // cut short
      {R"({"version":1})", false, 0},
      {R"([)" + entry + "]", false, 0},
  };
  for (const auto& c : cases) {
    const std::string path = writeFile("old.json", c.text);
    auto file = platform::Files::openOwnFile(path);
    ASSERT_TRUE(file.has_value());
    int entries = 0;
    std::string raws;
    // The raw text comes apart from the rest of the entry, and returning true lets the reader go
    // on to the next one.
    const bool read = OutboxFileReader::read(*file, [&](nlohmann::json, std::string raw) {
      ++entries;
      raws += raw;
      return true;
    }, 1024);
    EXPECT_EQ(read, c.read) << c.text.substr(0, 80);
    EXPECT_EQ(entries, c.entries) << c.text.substr(0, 80);
    if (c.read) EXPECT_EQ(raws, "QUJDQUJD");
  }
}

// Four characters carry three bytes, a remainder of two carries one and a remainder of three
// carries two; a single character left over is invalid. "QUJDRA" is 4 + 2 characters, so 3 + 1 = 4
// bytes. Padding inside the text, a "+" and a space are refused, while "_" and "-" belong to the
// URL alphabet.
TEST(OutboxFileReaderTest, SizesAttachmentsWithoutDecodingThem) {
  struct Case {
    std::string text;
    std::optional<std::size_t> size;
  };
  // "", "A", "AB", "ABC", "ABCD" in base64url, with and without padding.
  const std::vector<Case> cases = {{"", 0},         {"QQ", 1},       {"QQ==", 1},      {"QUI", 2},
                                   {"QUI=", 2},     {"QUJD", 3},     {"QUJDRA", 4},    {"Q", std::nullopt},
                                   {"QU=I", std::nullopt}, {"QUJD+A", std::nullopt}, {"QU JD", std::nullopt},
                                   {"_-_-", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(OutboxFileReader::decodedSize(c.text), c.size) << c.text;
    // The computed size must agree with a real decode, because sizes are what attachments are
    // later matched by.
    if (c.size) EXPECT_EQ(Base64URL::decode(c.text)->size(), *c.size) << c.text;
  }
  // Long texts decode in pieces: the bytes come back whole, and padding counts only at the end.
  std::vector<std::uint8_t> bytes(300001);
  // The values vary along the buffer, so a piece lost, repeated or swapped while decoding would
  // show in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  const std::string text = Base64URL::encode(bytes);
  EXPECT_EQ(Base64URL::decode(text), bytes);
  EXPECT_EQ(Base64URL::decodeToString(text), std::string(bytes.begin(), bytes.end()));
  std::string padded = text;
  // 65,536 is a multiple of four, so the padding falls between two whole groups. A decoder that
  // treated each piece as a text of its own could take it for a proper ending.
  padded.insert(65536, "==");
  EXPECT_EQ(Base64URL::decode(padded), std::nullopt);
}

// Delivery is on disk the moment the server takes the message; the Sent copy is a step of its
// own, retried as the outbox retries, and never a reason to send again.

TEST_F(MailSendTest, AcceptanceIsRecordedAtOnceAndOnlyTheSentCopyIsLeftForTheNextStart) {
  auto& mail = start({kBob});
  auto& api = provider("icloud:b1");
  // The provider now reports acceptance and the copy to the Sent folder as two steps, so a message
  // can be delivered and still have work left.
  api.sentCopySeparately = true;
  api.holdSends = true;  // the program ends before the provider's answer reaches it
  set("settings.gmailUndoSendSeconds", platform::Value(std::int64_t{1}));
  ASSERT_EQ(send(draftTo("carl@example.com", "bob@example.com")), kAccepted);
  driver.advance(1.1);
  ASSERT_EQ(api.sends(), 1);
  const std::string raw = api.sentRaws[0];
  auto stored = storedOutbox();
  ASSERT_EQ(stored.outbox.size(), 1u);
  // The completion is still held, so this step can't have come from the controller's handling of
  // the answer. It is what keeps a crash at this point from leading to a second delivery.
  EXPECT_EQ(stored.outbox[0].step, OutboxStep::sentCopy) << "written by the sending thread itself";
  EXPECT_EQ(mail.outboxSending(), 1) << "the answer has not come";

  controller.reset();
  providers.clear();
  start({kBob});
  // The earlier reference belonged to the providers just cleared, so the new provider is looked up
  // again.
  auto& again = provider("icloud:b1");
  EXPECT_EQ(again.sends(), 0) << "never sent twice";
  EXPECT_EQ(again.sentCopies, std::vector<std::string>{raw});
  EXPECT_TRUE(storedOutbox().outbox.empty());
  EXPECT_TRUE(controller->outbox().empty());
}

// A delivered message stays in the outbox only for its Sent copy. The copy follows the same delays
// and the same limit of five, but giving up removes the entry instead of marking it failed, since
// the message itself has arrived.
TEST_F(MailSendTest, ASentCopyIsRetriedWithTheOutboxDelaysThenGivenUp) {
  struct Case {
    std::vector<std::optional<MailError>> answers;
    int copies;       // attempts made
    bool givenUp;     // logged as skipped
  };
  // Two failures followed by a success make three attempts; five failures use up the limit; a
  // permanent refusal ends it after one. The last two leave a line in the log.
  const std::vector<Case> cases = {
      {{MailError::http(-1, "down"), MailError::http(-1, "down")}, 3, false},
      {std::vector<std::optional<MailError>>(5, MailError::http(-1, "down")), 5, true},
      {{MailError::http(0, "NO no Sent mailbox")}, 1, true},
  };
  for (const auto& c : cases) {
    forgetStoredOutbox();
    auto& mail = start({kBob});
    set("settings.gmailUndoSendEnabled", platform::Value(false));
    auto& api = provider("icloud:b1");
    api.sentCopySeparately = true;
    api.sentCopyAnswers.assign(c.answers.begin(), c.answers.end());
    // Capturing starts before the send, because the permanent refusal is logged as soon as the
    // first copy is tried.
    platform::SystemLog::startCaptureForTesting();
    ASSERT_EQ(send(draftTo("carl@example.com", "bob@example.com")), kAccepted);
    driver.advance(0.01);
    EXPECT_EQ(api.sentCopies.size(), 1u) << "at once";
    EXPECT_EQ(mail.outboxSending(), 0) << "delivered: nothing shows as sending";
    EXPECT_EQ(mail.outboxFailed(), 0);
    // One second short of the first retry delay of 15 s, so a second copy at this point would be
    // too early.
    driver.advance(14);
    EXPECT_EQ(api.sentCopies.size(), 1u) << "15 s after the first failure";
    driver.advance(900);
    EXPECT_EQ(static_cast<int>(api.sentCopies.size()), c.copies);
    EXPECT_EQ(api.sends(), 1) << "delivered once";
    EXPECT_TRUE(mail.outbox().empty());
    EXPECT_TRUE(storedOutbox().outbox.empty());
    const auto logged = platform::SystemLog::capturedForTesting();
    platform::SystemLog::stopCaptureForTesting();
    EXPECT_EQ(std::ranges::any_of(logged, [](const auto& entry) {
                return entry.text.starts_with("Tarnfold: IMAP Sent-copy skipped (message already delivered): ");
              }),
              c.givenUp);
    EXPECT_FALSE(mail.outboxTimer());
    controller->tearDown();
    controller.reset();
    providers.clear();
  }
}

TEST_F(MailSendTest, QuitWaitsForTheSendThatIsOutWithinItsLimit) {
  // The server answers 3 s into the quit, or not before its 10 s limit.
  for (const std::optional<double> answerAt : {std::optional<double>(3.0), std::optional<double>()}) {
    forgetStoredOutbox();
    auto& mail = start({kBob});
    set("settings.gmailUndoSendEnabled", platform::Value(false));
    auto& api = provider("icloud:b1");
    api.sentCopySeparately = true;
    api.holdSends = true;
    // No answer has come, so the outer optional is empty. This is different from an accepted send,
    // which has an answer without text.
    ASSERT_FALSE(send(draftTo("carl@example.com", "bob@example.com")));
    ASSERT_EQ(api.heldSends.size(), 1u);
    bool quit = false;
    mail.finishBeforeQuit(10, [&] { quit = true; });
    // Stops just before the expected moment, then steps across it: 2.99 s and 3.01 s when the
    // server answers, 9.99 s and 10.01 s when the limit decides.
    driver.advance(answerAt.value_or(10.0) - 0.01);
    EXPECT_FALSE(quit);
    if (answerAt) api.heldSends[0]();
    driver.advance(0.02);
    EXPECT_TRUE(quit) << "the answer is on disk, or the limit came";
    EXPECT_EQ(api.sends(), 1);
    // The accepted message still has its Sent copy to make, but once the quit has begun no new
    // step is started.
    EXPECT_TRUE(api.sentCopies.empty()) << "nothing new goes out once quitting";
    controller->tearDown();
    controller.reset();
    providers.clear();
  }
  // Nothing out: the quit goes on at once.
  auto& mail = start({kBob});
  // With nothing out there is no answer to wait for, so a hundredth of a second is enough and the
  // 10 s limit plays no part.
  bool quit = false;
  mail.finishBeforeQuit(10, [&] { quit = true; });
  driver.advance(0.01);
  EXPECT_TRUE(quit);
}

// The outbox.

class OutboxTest : public MailSendTest {
 protected:
  // Brings one message into the outbox and returns the running controller. The caller's answers
  // are for the outbox's own attempts; the 503 put in front of them meets the immediate send, so
  // the provider has already counted one send on return. The reference ends when the fixture
  // resets its controller.
  GmailController& queueOne(std::vector<std::optional<MailError>> answers) {
    auto& mail = start({kAnn, kBob});
    set("settings.gmailUndoSendEnabled", platform::Value(false));
    auto& api = provider("gmail:a1");
    api.sendAnswers.assign(answers.begin(), answers.end());
    api.sendAnswers.push_front(MailError::http(503, ""));
    // Google Test's ASSERT macros return without a value and can't be used in a function that
    // returns one, so failures here are recorded and the helper goes on.
    EXPECT_EQ(send(draftTo("bob@example.com")), kAccepted);
    EXPECT_EQ(mail.outbox().size(), 1u);
    return mail;
  }
};

TEST_F(OutboxTest, TemporaryFailuresBackOffAndGiveUpAtTheFifth) {
  struct Case {
    int failures;  // of the outbox's own attempts, after the immediate send's 503
    bool delivered;
  };
  // Four failures leave the fifth attempt to succeed, while five failures use up the limit. Both
  // come to six sends: the immediate one and five from the outbox.
  for (const auto& c : std::vector<Case>{{4, true}, {5, false}}) {
    auto& mail = queueOne(std::vector<std::optional<MailError>>(c.failures, MailError::http(503, "")));
    auto& api = provider("gmail:a1");
    const auto& timer = mail.outboxTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 20);
    EXPECT_EQ(timer->tolerance(), 5);
    // Starts the first outbox attempt at once instead of waiting up to 20 s for the timer. It
    // fails, so the next one is due 15 s later.
    mail.processOutbox();
    driver.advance(0.01);
    EXPECT_EQ(api.sends(), 2);
    EXPECT_EQ(mail.outbox().front().attempts, 1);
    driver.advance(14);
    EXPECT_EQ(api.sends(), 2) << "waits 15 s";
    // Long enough for all the remaining delays, with the timer ticks that notice them.
    driver.advance(900);
    if (c.delivered) {
      EXPECT_TRUE(mail.outbox().empty()) << "removed after the fifth attempt";
      EXPECT_EQ(api.sends(), 1 + 5);
      EXPECT_GE(std::ranges::count(provider("icloud:b1").calls, std::string("inboxUnreadCount")), 2)
          << "every account refreshed";
    } else {
      ASSERT_EQ(mail.outbox().size(), 1u);
      EXPECT_EQ(mail.outbox().front().state, OutboxState::failed);
      EXPECT_EQ(mail.outbox().front().attempts, 5);
      EXPECT_EQ(api.sends(), 1 + 5);
      EXPECT_EQ(mail.outboxFailed(), 1);
    }
    // Neither a delivered nor a failed message needs another pass, so the timer may run only while
    // something is queued.
    EXPECT_FALSE(mail.outboxTimer()) << "nothing queued: no timer";
    controller->tearDown();
    controller.reset();
    providers.clear();
  }
}

TEST_F(OutboxTest, PermanentFailureKeepsAttemptsAndRetryGivesFiveMore) {
  // The one scripted answer is permanent. It ends the automatic retries at once and isn't counted,
  // so the entry is failed with 0 attempts.
  auto& mail = queueOne({MailError::http(400, "")});
  auto& api = provider("gmail:a1");
  mail.processOutbox();
  driver.advance(0.01);
  ASSERT_EQ(mail.outbox().size(), 1u);
  EXPECT_EQ(mail.outbox().front().state, OutboxState::failed);
  EXPECT_EQ(mail.outbox().front().attempts, 0);
  EXPECT_EQ(mail.outboxSummary(), std::optional<std::string>("1 didn\u2019t send"));

  api.sendAnswers.assign(5, MailError::http(503, ""));
  // Retrying puts the failed entry back in the queue with a full allowance. The first new attempt
  // leaves it queued with 1, and after five failures it is failed again: 2 sends before and 5
  // after make 7.
  mail.retryFailedSends();
  driver.advance(0.01);
  EXPECT_EQ(mail.outbox().front().state, OutboxState::queued);
  EXPECT_EQ(mail.outbox().front().attempts, 1);
  driver.advance(900);
  EXPECT_EQ(api.sends(), 2 + 5);
  EXPECT_EQ(mail.outbox().front().state, OutboxState::failed);
}

TEST_F(OutboxTest, DiscardKeepsTheQueuedAndItsTimer) {
  auto& mail = queueOne({MailError::http(400, "")});
  mail.processOutbox();
  driver.advance(0.01);
  auto& api = provider("gmail:a1");
  // The first message is now failed. This 503 is for a second one, so the outbox ends up with one
  // entry in each state.
  api.sendAnswers.assign(1, MailError::http(503, ""));
  api.holdSends = true;
  EXPECT_FALSE(send(draftTo("bob@example.com")));
  // Holding is switched off before the kept answers are released, so whatever is sent afterwards
  // is answered normally.
  api.holdSends = false;
  for (auto& release : api.heldSends) release();
  driver.advance(0.01);
  ASSERT_EQ(mail.outboxSending(), 1);
  mail.discardFailedSends();
  EXPECT_EQ(mail.outboxFailed(), 0);
  // Discarding takes out only failed entries. The queued one still needs its retries, so the timer
  // has to keep running.
  EXPECT_EQ(mail.outboxSending(), 1);
  EXPECT_TRUE(mail.outboxTimer());
}

TEST_F(OutboxTest, OneCallInFlightAndALateResultForADroppedMessageChangesNothing) {
  auto& mail = queueOne({});
  auto& api = provider("gmail:a1");
  api.holdSends = true;
  mail.processOutbox();
  // The ticks come at 20 s and 40 s while the first call is still unanswered. Neither they nor the
  // retry by hand may start a second call, or the message could be delivered twice.
  driver.advance(45);  // two timer ticks during the slow call
  mail.retryOutboxNow();
  EXPECT_EQ(api.heldSends.size(), 1u);
  mail.signOut("gmail:a1");
  EXPECT_TRUE(mail.outbox().empty()) << "gone at once";
  // The answer arrives for a message that signing out has already removed. It must neither bring
  // the entry back nor start the timer again.
  for (auto& release : api.heldSends) release();
  driver.advance(0.01);
  EXPECT_TRUE(mail.outbox().empty());
  EXPECT_FALSE(mail.outboxTimer());
}

TEST_F(OutboxTest, AMessageOfARemovedAccountGoesWithoutTrace) {
  auto& mail = queueOne({});
  mail.dropOutbox("");
  EXPECT_EQ(mail.outbox().size(), 1u) << "an empty id drops nothing";
  // An entry whose account the controller doesn't know, added directly because a normal send is
  // refused without a matching account.
  QueuedSend orphan;
  orphan.id = platform::Uuid::random();
  orphan.accountId = "gmail:gone";
  orphan.raw = "eA";
  mail.enqueueOutbox(orphan);
  mail.processOutbox();
  driver.advance(0.01);
  EXPECT_TRUE(mail.outbox().empty());
  // The two sends are the immediate one that met the 503 and the outbox's successful attempt. The
  // orphan was removed without reaching this provider.
  EXPECT_EQ(provider("gmail:a1").sends(), 2) << "only the real message went";
}

}  // namespace
