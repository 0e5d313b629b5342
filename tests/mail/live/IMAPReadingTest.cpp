#include "tests/mail/live/LiveMailTest.h"

#include "platform/Base64.h"
#include "tests/mail/support/MailPrinters.h"

namespace livemail {
namespace {

using mail::MailAttachment;
using mail::MailError;
using posix::ImapConnection;

// base64 folded at 76 columns, as mailers write it.
std::string folded(const std::string& bytes) {
  const std::string text = platform::base64Encode(bytes);
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += 76) out += text.substr(at, 76) + "\r\n";
  return out;
}

std::string imagePart(const std::string& id, std::size_t size) {
  return "--R\r\nContent-Type: image/png\r\nContent-ID: <" + id + ">\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         folded(std::string(size, 'i')) ;
}

class IMAPReadingTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    if (HasFatalFailure()) return;
    emptyMailboxes(user);
    imap = provider(user);
  }
  const std::string user = "frank@localhost";
  std::shared_ptr<mail::IMAPMailProvider> imap;
};

TEST_F(IMAPReadingTest, BodiesInTheirCharactersetsAttachmentsBySectionAndImagesWithinBudget) {
  const std::string raw =
      "From: \"Doe, Jane\" <jane@example.org>\r\nTo: frank@localhost, ann@example.org\r\nCc: cc@example.org\r\n"
      "Subject: Report\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=M\r\n\r\n"
      "--M\r\nContent-Type: multipart/related; boundary=R\r\n\r\n"
      "--R\r\nContent-Type: multipart/alternative; boundary=A\r\n\r\n"
      "--A\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "caf=E9 au lait\r\n"
      "--A\r\nContent-Type: text/html\r\n\r\n"
      "<p>\x93quoted\x94</p><img src=\"cid:Big\"><img src='cid:exact'><img src=cid:four><img src=\"cid:over\">\r\n"
      "--A--\r\n"
      "--R\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      folded("%PDF-1.4 tiny") + imagePart("big", 5'000'001) + imagePart("EXACT", 5'000'000) +
      imagePart("four", 4'000'000) + imagePart("over", 1'000'001) + imagePart("unused", 10) + "--R--\r\n" +
      "--M\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"re/po:rt?.bin\"\r\n\r\n"
      "raw bytes\r\n--M--\r\n";
  const auto uid = append(user, raw);
  const std::string id = std::to_string(uid);

  ASSERT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
  const int fetches = ImapConnection::commandsSentForTesting("UID");
  const auto full = await<mail::GmailFullMessage>([&](auto done) { imap->fetchFullMessage(id, done); });
  ASSERT_TRUE(full.has_value()) << full.error().text;
  // The summary, two bodies and the four referenced images; the unreferenced one is not fetched.
  EXPECT_EQ(ImapConnection::commandsSentForTesting("UID"), fetches + 7);
  EXPECT_EQ(full->bodyText, "café au lait");
  ASSERT_TRUE(full->bodyHTML);
  const std::string& html = *full->bodyHTML;
  EXPECT_TRUE(html.starts_with("<p>\u201Cquoted\u201D</p>")) << html.substr(0, 40);
  EXPECT_NE(html.find("cid:Big"), std::string::npos);   // over the per-image limit
  EXPECT_NE(html.find("cid:over"), std::string::npos);  // over what remains of the budget
  EXPECT_NE(html.find("'data:image/png;base64,"), std::string::npos);  // exactly at the limit
  EXPECT_NE(html.find("src=data:image/png;base64,"), std::string::npos);
  EXPECT_EQ(full->fromFull, "\"Doe, Jane\" <jane@example.org>");
  EXPECT_EQ(full->toLine, "frank@localhost, ann@example.org");
  EXPECT_EQ(full->ccLine, "cc@example.org");
  EXPECT_EQ(full->envelope.from, "Doe, Jane");
  EXPECT_EQ(full->attachments, (std::vector<MailAttachment>{{"1.2", "part_1_2.pdf", "application/pdf", 0, false},
                                                           {"2", "report.bin", "application/octet-stream", 0, false}}));

  const auto pdf = await<mail::MessageBytes>([&](auto done) { imap->fetchAttachment(id, "1.2", done); });
  ASSERT_TRUE(pdf.has_value());
  EXPECT_EQ(std::string(pdf->begin(), pdf->end()), "%PDF-1.4 tiny");
  EXPECT_EQ(await<mail::MessageBytes>([&](auto done) { imap->fetchAttachment(id, "7", done); }).error(),
            MailError::decode("imap: attachment 7 not found"));
  const auto source = await<mail::MessageBytes>([&](auto done) { imap->fetchRawMessage(id, done); });
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(std::string(source->begin(), source->end()), raw);

  // Every fetch was a peek: the message is still unread.
  const auto count = await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); });
  EXPECT_EQ(count.value_or(-1), 1);
}

TEST_F(IMAPReadingTest, ReplyHeadersReadReplyToOnlyFromSmallMessages) {
  struct Case {
    const char* name;
    std::string headers;
    std::size_t bodySize;
    std::optional<std::string> references;
    std::optional<std::string> replyTo;
  };
  const std::vector<Case> cases = {
      {"small, with Reply-To and References", "Reply-To:   list@example.org  \r\nReferences: <a@x>\r\n <b@y>\r\n", 10'000,
       "<a@x> <b@y>", "list@example.org"},
      {"large: no Reply-To", "Reply-To: list@example.org\r\n", 300'000, std::nullopt, std::nullopt},
      {"References without ids", "References: nothing here\r\n", 100, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uid = append(user, message("Question", c.headers, std::string(c.bodySize, 'x') + "\r\n"));
    const auto headers = await<mail::ReplyHeaders>([&](auto done) { imap->fetchHeadersForReply(std::to_string(uid), done); });
    ASSERT_TRUE(headers.has_value()) << headers.error().text;
    EXPECT_EQ(headers->threadId, std::to_string(uid));
    EXPECT_EQ(headers->messageID, "<Question@example.org>");
    EXPECT_EQ(headers->subject, "Question");
    EXPECT_EQ(headers->from, "Sender Person <sender@example.org>");
    EXPECT_EQ(headers->to, "alice@localhost");
    EXPECT_FALSE(headers->cc);
    EXPECT_EQ(headers->references, c.references);
    EXPECT_EQ(headers->replyTo, c.replyTo);
  }
}

TEST_F(IMAPReadingTest, AMessageDeletedMeanwhileIsNotFoundAndTheNextOperationConnectsAnew) {
  const auto uid = append(user, message("Gone soon"));
  ASSERT_TRUE(await<std::int64_t>([&](auto done) { imap->inboxUnreadCount(done); }).has_value());
  emptyMailboxes(user);
  const int logins = ImapConnection::commandsSentForTesting("LOGIN");
  const auto id = std::to_string(uid);
  EXPECT_EQ(await<mail::GmailFullMessage>([&](auto done) { imap->fetchFullMessage(id, done); }).error(),
            MailError::decode("imap: message " + id + " not found"));
  EXPECT_EQ(await<mail::ReplyHeaders>([&](auto done) { imap->fetchHeadersForReply(id, done); }).error(),
            MailError::decode("imap: message " + id + " not found"));
  EXPECT_EQ(ImapConnection::commandsSentForTesting("LOGIN"), logins + 1);
}

// A legal message whose References header goes on over a line of blanks once made the
// header reader throw on the IMAP worker thread, which ended the program.
TEST_F(IMAPReadingTest, AMessageThatTripsTheReaderIsThatMessagesFailureNotTheProgramsEnd) {
  const auto uid = append(user, message("Folded references", "References: <a@b>\r\n \r\n"));
  const std::string id = std::to_string(uid);
  const auto headers = await<mail::ReplyHeaders>([&](auto done) { imap->fetchHeadersForReply(id, done); });
  if (headers) {
    EXPECT_EQ(headers->references, std::optional<std::string>("<a@b>"));
  } else {
    EXPECT_EQ(headers.error().kind, MailError::Kind::http) << headers.error().text;
    EXPECT_NE(headers.error().status, -99) << "no answer";
  }
  // The provider carries on.
  const auto full = await<mail::GmailFullMessage>([&](auto done) { imap->fetchFullMessage(id, done); });
  ASSERT_TRUE(full.has_value()) << full.error().text;
  EXPECT_EQ(full->envelope.subject, "Folded references");
}

}  // namespace
}  // namespace livemail
