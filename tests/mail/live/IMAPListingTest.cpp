/*
 * Checks listing, flag changes and moves of IMAPMailProvider against real test servers. Messages
 * are appended over separate connections, the provider is called through await, and the results
 * are compared with the UIDs the server reports. Counts of sent commands show how the provider got
 * there, for example whether it asked for the mailbox list again. They are process-wide, so each
 * check compares with a reading taken just before. Every test starts from emptied mailboxes.
 */
#include "tests/mail/live/LiveMailTest.h"

#include <algorithm>

namespace livemail {
namespace {

using mail::Envelope;
using mail::MailError;
using posix::ImapConnection;

class IMAPListingTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    if (HasFatalFailure()) return;
    emptyMailboxes(user);
  }
  // An error is reported as a failure and becomes an empty list, so the caller's size checks still
  // run.
  std::vector<Envelope> listUnread(mail::IMAPMailProvider& imap, std::int64_t max) {
    auto listed = await<std::vector<Envelope>>([&](auto done) { imap.listUnread(max, done); });
    EXPECT_TRUE(listed.has_value()) << listed.error().text;
    return listed.value_or(std::vector<Envelope>{});
  }
  const std::string user = "erin@localhost";
};

TEST_F(IMAPListingTest, ListsTheHighestUIDsNewestFirstAndCountsUnseen) {
  // 250 unseen messages in one connection, dated so that arrival order and date order differ.
  auto seeding = connect(user);
  ASSERT_TRUE(seeding);
  for (int i = 1; i <= 250; ++i) {
    // Gives the days 8, 15, 22, 1 in turn, so later arrivals often have earlier dates and many
    // messages share one.
    const int day = 1 + (i * 7) % 28;
    // The day takes two characters in an APPEND date, so a single digit is padded with a space.
    const std::string date = std::string(day < 10 ? " " : "") + std::to_string(day) + "-Mar-2026 10:00:00 +0000";
    const std::string text = message("Note " + std::to_string(i));
    ASSERT_TRUE(seeding->run({{"APPEND INBOX () \"" + date + "\" "}, {text, true, true}}).has_value());
  }
  seeding->close();
  auto imap = provider(user);

  // A failed call turns into -1, which no count can equal.
  EXPECT_EQ(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).value_or(-1), 250);
  const auto listed = listUnread(*imap, 100);
  ASSERT_EQ(listed.size(), 100u);
  const auto all = uids(user, "INBOX");
  ASSERT_EQ(all.size(), 250u);
  std::vector<std::string> expectedIds;
  // The last 100 of 250 entries are the highest UIDs; this relies on uids() returning them in
  // ascending order.
  for (std::size_t i = 150; i < 250; ++i) expectedIds.push_back(std::to_string(all[i]));
  std::vector<std::string> ids;
  for (const auto& envelope : listed) ids.push_back(envelope.id);
  // Both lists are sorted as strings, because this compares which messages came back. Their order
  // is checked by date below, where equal dates are allowed.
  std::ranges::sort(ids);
  std::ranges::sort(expectedIds);
  EXPECT_EQ(ids, expectedIds);
  EXPECT_TRUE(std::ranges::is_sorted(listed, std::greater<>{}, &Envelope::date));
  const Envelope& first = listed.front();
  EXPECT_EQ(first.accountId, "icloud:" + user);
  EXPECT_EQ(first.threadId, first.id);
  EXPECT_EQ(first.from, "Sender Person");
  EXPECT_EQ(first.fromAddress, "sender@example.org");
  EXPECT_TRUE(first.snippet.empty());
  EXPECT_TRUE(first.isUnread);

  // max 0 fetches nothing; marking read changes the count and the flag.
  const int fetches = ImapConnection::commandsSentForTesting("UID");
  // With a maximum of 0 the search still runs but no fetch follows, hence one UID command more.
  EXPECT_TRUE(listUnread(*imap, 0).empty());
  EXPECT_EQ(ImapConnection::commandsSentForTesting("UID"), fetches + 1);  // the search alone
  ASSERT_TRUE(await<void>([&](auto done) { imap->markRead(first.id, done); }).has_value());
  // Marking twice must succeed and still lower the count by one, from 250 to 249.
  ASSERT_TRUE(await<void>([&](auto done) { imap->markRead(first.id, done); }).has_value());  // already read
  EXPECT_EQ(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).value_or(-1), 249);
  // Asking for 300 returns the 250 there are, the one just read included, which an unread listing
  // would leave out.
  auto inbox = await<std::vector<Envelope>>([&](auto done) { imap->listInbox(300, done); });
  ASSERT_TRUE(inbox.has_value());
  EXPECT_EQ(inbox->size(), 250u);
  const auto read = std::ranges::find(*inbox, first.id, &Envelope::id);
  ASSERT_NE(read, inbox->end());
  EXPECT_FALSE(read->isUnread);
  ASSERT_TRUE(await<void>([&](auto done) { imap->markUnread(first.id, done); }).has_value());
  EXPECT_EQ(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).value_or(-1), 250);
}

TEST_F(IMAPListingTest, EnvelopesTellSubjectsSendersAndAttachments) {
  // The image has a file name, yet as an inline part with a Content-ID it belongs to the HTML and
  // is not expected to count as an attachment.
  const std::string related =
      "Content-Type: multipart/related; boundary=B\r\n\r\n--B\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:logo@x\">\r\n"
      "--B\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\nContent-Disposition: inline; filename=logo.png\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--B--\r\n";
  // The calendar part has neither a name nor a disposition and is still expected to count as an
  // attachment.
  const std::string invitation =
      "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nSee you.\r\n"
      "--B\r\nContent-Type: text/calendar; method=REQUEST\r\n\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n--B--\r\n";
  // A name parameter on the content type is enough, even without a disposition.
  const std::string namedPart =
      "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nHi.\r\n"
      "--B\r\nContent-Type: image/jpeg; name=photo.jpg\r\n\r\nxx\r\n--B--\r\n";
  struct Case {
    const char* name;
    std::string raw;
    std::string subject;
    std::string from;
    bool hasAttachments;
  };
  const std::vector<Case> cases = {
      {"no subject, bare address", "From: solo@example.org\r\nTo: erin@localhost\r\n\r\nx\r\n", "(no subject)",
       "solo@example.org", false},
      {"encoded subject", "From: =?UTF-8?B?w4lsb2RpZQ==?= <e@example.org>\r\nSubject: =?UTF-8?Q?Caf=C3=A9?=\r\n\r\nx\r\n",
       "Café", "Élodie", false},
      {"inline image by content id", "From: a@example.org\r\nSubject: related\r\nMIME-Version: 1.0\r\n" + related,
       "related", "a@example.org", false},
      {"calendar invitation", "From: a@example.org\r\nSubject: invite\r\nMIME-Version: 1.0\r\n" + invitation, "invite",
       "a@example.org", true},
      {"named part without disposition", "From: a@example.org\r\nSubject: named\r\nMIME-Version: 1.0\r\n" + namedPart,
       "named", "a@example.org", true},
  };
  auto imap = provider(user);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = append(user, c.raw, "\\Seen \\Flagged");
    // A limit of 1 returns the message with the highest UID, the one just appended, so the earlier
    // cases can stay in the mailbox.
    auto listed = await<std::vector<Envelope>>([&](auto done) { imap->listInbox(1, done); });
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    const Envelope& envelope = listed->front();
    EXPECT_EQ(envelope.id, std::to_string(uid));
    EXPECT_EQ(envelope.subject, c.subject);
    EXPECT_EQ(envelope.from, c.from);
    EXPECT_EQ(envelope.hasAttachments, c.hasAttachments);
    // \Seen has to be recognised next to another flag.
    EXPECT_FALSE(envelope.isUnread);
  }
}

TEST_F(IMAPListingTest, MovesFindRoleMailboxesOnceAndBadIdsNeverReachTheServer) {
  auto imap = provider(user);
  const auto first = append(user, message("one"));
  const auto second = append(user, message("two"));
  const auto third = append(user, message("three"));
  const int lists = ImapConnection::commandsSentForTesting("LIST");
  ASSERT_TRUE(await<void>([&](auto done) { imap->archive(std::to_string(first), done); }).has_value());
  ASSERT_TRUE(await<void>([&](auto done) { imap->archive(std::to_string(second), done); }).has_value());
  // The second archive reuses the mailbox found by the first. The trash is another role and costs
  // one LIST of its own, which makes two in all.
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LIST"), lists + 1);
  ASSERT_TRUE(await<void>([&](auto done) { imap->trash(std::to_string(third), done); }).has_value());
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LIST"), lists + 2);
  EXPECT_EQ(uids(user, "Archive").size(), 2u);
  EXPECT_EQ(uids(user, "Trash").size(), 1u);
  EXPECT_TRUE(uids(user, "INBOX").empty());

  const int commands = ImapConnection::commandsSentForTesting("SELECT");
  // Empty, with a leading blank, letters, negative, and 4294967296, which is one more than a
  // 32-bit UID can hold. An unchanged SELECT count shows that the ids were refused before a
  // mailbox was opened.
  for (const std::string id : {"", " 7", "abc", "-1", "4294967296"}) {
    const auto refused = await<void>([&](auto done) { imap->reportSpam(id, done); });
    EXPECT_EQ(refused.error(), MailError::decode("imap: bad message id " + id));
  }
  EXPECT_EQ(ImapConnection::commandsSentForTesting("SELECT"), commands);
}

TEST_F(IMAPListingTest, WithoutMoveAndSpecialUseTheNamesServeAndCopyStandsIn) {
  // The extra true picks the server set up without MOVE and special-use flags; the mailboxes,
  // settings and appended messages all have to name the same one.
  emptyMailboxes(user, true);
  auto imap = provider(user, servers.users.at(user), settings(mail::MailTransportSecurity::tls, true));
  const auto spam = append(user, message("spam"), "", "INBOX", true);
  const auto old = append(user, message("old"), "", "INBOX", true);
  const auto kept = append(user, message("kept"), "", "INBOX", true);
  const int moves = ImapConnection::commandsSentForTesting("UID");
  ASSERT_TRUE(await<void>([&](auto done) { imap->reportSpam(std::to_string(spam), done); }).has_value());
  ASSERT_TRUE(await<void>([&](auto done) { imap->trash(std::to_string(old), done); }).has_value());
  // Two moves of three commands each make at least 6.
  EXPECT_GE(ImapConnection::commandsSentForTesting("UID"), moves + 6);  // COPY, STORE, EXPUNGE each
  EXPECT_EQ(uids(user, "Junk E-mail", true).size(), 1u);
  EXPECT_EQ(uids(user, "Deleted Messages", true).size(), 1u);
  // The message that was not moved has to survive both EXPUNGE commands.
  EXPECT_EQ(uids(user, "INBOX", true), std::vector<std::uint32_t>{kept});
  // No archive mailbox at all: the move fails, the message stays.
  const auto failed = await<void>([&](auto done) { imap->archive(std::to_string(kept), done); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), MailError::http(0, "IMAP mailbox not found: no archive mailbox"));
  // The role is looked up before anything is copied or deleted, so a failed lookup leaves the
  // inbox as it was.
  EXPECT_EQ(uids(user, "INBOX", true), std::vector<std::uint32_t>{kept});
}

}  // namespace
}  // namespace livemail
