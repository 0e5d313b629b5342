/*
 * Checks, mostly with tables of inputs, the functions that turn Microsoft Graph answers into the
 * app's mail types. GraphDecode reads JSON text into Graph structs with optional fields and
 * reports what does not fit; GraphMap turns such structs into envelopes, reply headers,
 * attachments and labels. The mapping tests build the structs by hand, so neither network nor
 * event loop is needed. Many cases set a missing field against an empty one, because the two often
 * map to different results.
 */
#include "mail/graph/GraphModels.h"

#include <gtest/gtest.h>

using namespace mail;

namespace {

GraphRecipient who(std::optional<std::string> name, std::optional<std::string> address) { return {std::move(name), std::move(address)}; }

TEST(GraphMapTest, RecipientStrings) {
  struct Case {
    std::optional<std::string> name, address;
    std::string expected;
  };
  // The address decides: blank or missing, it gives an empty string whatever the name. A name that
  // is blank or equal to the address is dropped. One holding a comma, dot, quote or backslash is
  // put in quotes, with inner quotes and backslashes escaped.
  const Case cases[] = {
      {"Ann Lee", " ann@example.com ", "Ann Lee <ann@example.com>"},
      {"  ", "ann@example.com", "ann@example.com"},
      {std::nullopt, "ann@example.com", "ann@example.com"},
      {"ann@example.com", "ann@example.com", "ann@example.com"},
      {"Lee, Ann", "a@x.org", "\"Lee, Ann\" <a@x.org>"},
      {R"(A "B" \C)", "a@x.org", R"("A \"B\" \\C" <a@x.org>)"},
      {"J. Doe", "j@x.org", "\"J. Doe\" <j@x.org>"},
      {"Ann", "   ", ""},
      {"Ann", std::nullopt, ""},
      // White space is Unicode's: no-break and em spaces, a line separator.
      {"\u00A0Ann Lee\u2003", "\u2028ann@example.com\u00A0", "Ann Lee <ann@example.com>"},
      {"\u3000", "ann@example.com", "ann@example.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphMap::recipientString(who(c.name, c.address)), c.expected) << c.expected;
  EXPECT_EQ(GraphMap::recipientString(std::nullopt), "");
  // B has no address and leaves no gap: the other two are joined as if it were not there.
  EXPECT_EQ(GraphMap::recipientListString(std::vector{who("A", "a@x.org"), who("B", std::nullopt), who(std::nullopt, "c@x.org")}),
            "A <a@x.org>, c@x.org");
  // Names match without regard to case and the first match wins, so message-id gives <m1> although
  // Message-ID follows.
  EXPECT_EQ(GraphMap::headerValue(std::vector<GraphHeader>{{"X-A", "1"}, {"message-id", "<m1>"}, {"Message-ID", "<m2>"}}, "Message-Id"),
            "<m1>");
  EXPECT_EQ(GraphMap::headerValue(std::nullopt, "References"), std::nullopt);
}

TEST(GraphMapTest, Dates) {
  // No expected value means the text is refused. Zero could not stand for that, since
  // 2000-12-31T23:00:00-01:00 is a real instant, midnight UTC on 2001-01-01, and maps to 0.
  struct Case {
    const char* text;
    std::optional<platform::Date> expected;
  };
  // Seconds since 2001-01-01 UTC, worked out apart from the code:
  // `date -u -d 2024-03-01T10:00:00Z +%s` is 1709287200, less 978307200 for 1970 to 2001.
  const Case cases[] = {
      {"2024-03-01T10:00:00Z", 730980000.0},
      {"2024-03-01T10:00:00.25Z", 730980000.25},
      {"2024-03-01T12:00:00+02:00", 730980000.0},
      {"2026-03-01T12:00:00Z", 794059200.0},
      {"2001-01-01T00:00:00Z", 0.0},
      {"2000-12-31T23:00:00-01:00", 0.0},
      {"2024-03-01 10:00:00", std::nullopt},
      {"2024-13-01T10:00:00Z", std::nullopt},
      {"", std::nullopt},
      // 2024 is a leap year: a day before 2024-03-01T10:00:00Z.
      {"2024-02-29T10:00:00Z", 730980000.0 - 86400},
      // Days the month does not have and offsets out of range are no date-times; none rolls
      // into another instant.
      {"2026-02-29T10:00:00Z", std::nullopt},
      {"2026-02-30T10:00:00Z", std::nullopt},
      {"2026-04-31T10:00:00Z", std::nullopt},
      {"2024-03-01T10:00:00+24:00", std::nullopt},
      {"2024-03-01T10:00:00+05:60", std::nullopt},
      {"2024-03-01T10:00:60Z", std::nullopt},
      {"2024-03-01T24:00:00Z", std::nullopt},
      {"2024-03-01T10:00:00.Z", std::nullopt},
      {"2024-03-01T10:00:00+0200", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphMap::date(c.text), c.expected) << c.text;

  // A message with such a date is dated when it is mapped.
  GraphMessage message;
  message.id = "m1";
  for (const char* text : {"2026-02-29T10:00:00Z", "2026-04-31T10:00:00Z", "2024-03-01T10:00:00+05:60"}) {
    message.receivedDateTime = text;
    // The last argument is the date to use when the message's own does not parse, so 42 shows
    // through for each of these.
    EXPECT_EQ(GraphMap::envelope(message, "", "", 42).date, 42) << text;
  }
  message.receivedDateTime = "2024-02-29T10:00:00Z";
  EXPECT_EQ(GraphMap::envelope(message, "", "", 42).date, 730980000.0 - 86400);
}

TEST(GraphMapTest, Envelopes) {
  GraphMessage message;
  message.id = "m1";
  message.conversationId = "";
  // Only the display name is trimmed; the address comes back in fromAddress with its trailing
  // space.
  message.from = who("  Ann\t", "ann@example.com ");
  message.subject = "";
  message.receivedDateTime = "not a date";
  message.isRead = false;
  Envelope envelope = GraphMap::envelope(message, "outlook:k", "me@x.org", 42);
  EXPECT_EQ(envelope.threadId, "");  // an empty conversation is still the thread
  EXPECT_EQ(envelope.from, "Ann");
  EXPECT_EQ(envelope.fromAddress, "ann@example.com ");
  EXPECT_EQ(envelope.subject, "(no subject)");
  EXPECT_EQ(envelope.date, 42);
  EXPECT_TRUE(envelope.isUnread);
  EXPECT_EQ(envelope.accountId, "outlook:k");

  // Now the fields are missing, not empty: the thread falls back to the message id, and a message
  // without isRead counts as read.
  message.conversationId.reset();
  message.isRead.reset();
  message.from = who("\"Q\"", "q@x.org");
  envelope = GraphMap::envelope(message, "", "", 0);
  EXPECT_EQ(envelope.threadId, "m1");
  EXPECT_FALSE(envelope.isUnread);
  EXPECT_EQ(envelope.from, R"("\"Q\"")");

  message.subject = "";
  message.toRecipients = std::vector<GraphRecipient>{};
  message.internetMessageHeaders = std::vector<GraphHeader>{{"References", "<r>"}, {"Message-ID", "<h>"}};
  const ReplyHeaders reply = GraphMap::replyHeaders(message);
  // Reply headers keep an empty subject as it is, unlike the envelope with its "(no subject)",
  // while an empty recipient list counts as no value.
  EXPECT_EQ(reply.subject, "");
  EXPECT_EQ(reply.to, std::nullopt);
  EXPECT_EQ(reply.references, "<r>");
  // The Message-ID is the message's own field, never taken from the header list.
  EXPECT_EQ(reply.messageID, std::nullopt);
  message.internetMessageId = "<m1@x.org>";
  EXPECT_EQ(GraphMap::replyHeaders(message).messageID, "<m1@x.org>");
}

TEST(GraphMapTest, AttachmentsAndFolders) {
  GraphAttachmentList list;
  // Rows one, two and five survive. The file attachment type matches with a capital or a small F,
  // and a missing type is accepted; the itemAttachment and the row with empty type and id are
  // dropped.
  list.value = std::vector<GraphAttachment>{
      {"#microsoft.graph.FileAttachment", "a1", "a.pdf", "application/pdf", 10, false, std::nullopt},
      {std::nullopt, "a2", std::nullopt, std::nullopt, std::nullopt, true, "c"},
      {"#microsoft.graph.itemAttachment", "a3", "mail", std::nullopt, 5, false, std::nullopt},
      {"", "", "noid", std::nullopt, 5, false, std::nullopt},
      {"#microsoft.graph.fileAttachment", "a5", "blank.bin", "", 1, false, std::nullopt},
  };
  const auto attachments = GraphMap::attachments(list);
  ASSERT_EQ(attachments.size(), 3u);
  EXPECT_EQ(attachments[0].filename, "a.pdf");
  EXPECT_EQ(attachments[0].size, 10);
  EXPECT_EQ(attachments[0].mimeType, "application/pdf");
  EXPECT_EQ(attachments[1].filename, "attachment");
  EXPECT_EQ(attachments[1].size, 0);
  EXPECT_TRUE(attachments[1].isInline);
  EXPECT_EQ(attachments[1].mimeType, "application/octet-stream");  // no type given
  EXPECT_EQ(attachments[2].mimeType, "");                          // an empty type stays empty

  const GmailLabel label = GraphMap::label({"f1", "Projects", 3, 9});
  EXPECT_EQ(label.type, "user");
  EXPECT_EQ(label.messagesUnread, 3);
  EXPECT_EQ(label.threadsTotal, 9);
}

TEST(GraphDecodeTest, StrictAnswers) {
  struct Case {
    const char* body;
    bool decodes;
  };
  // A list without value decodes, but one bad entry fails the whole list: here an entry without an
  // id, or isRead given as a string.
  const Case cases[] = {
      {R"({"value":[{"id":"1"},{"id":"2","isRead":true}]})", true},
      {R"({})", true},
      {R"({"value":[{"id":"1"},{"subject":"no id"}]})", false},
      {R"({"value":[{"id":"1","isRead":"yes"}]})", false},
      {R"(not json)", false},
      {R"([])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphDecode::messageList(c.body).has_value(), c.decodes) << c.body;
  // The prefix names the struct that failed to decode and is 18 characters long; the detail after
  // it is left open.
  EXPECT_EQ(GraphDecode::messageList("nope").error().substr(0, 18), "GraphMessageList: ");

  const auto attachments = GraphDecode::attachmentList(R"({"value":[{"@odata.type":"#x.fileAttachment","id":"a","size":7}]})");
  // Two layers: the outer one holds success or an error, the inner one can be empty as well, so
  // both are tested before use.
  ASSERT_TRUE(attachments && *attachments);
  EXPECT_EQ((**attachments).value->at(0).odataType, "#x.fileAttachment");
  EXPECT_FALSE(GraphDecode::attachmentList(R"({"value":[{"id":"a","size":"7"}]})"));
  // A count beyond the 64-bit range is an error, not a clipped value.
  EXPECT_FALSE(GraphDecode::folderCounts(R"({"unreadItemCount":99999999999999999999999})"));
  EXPECT_TRUE(GraphDecode::user(R"({"mail":null,"userPrincipalName":"u@x.org"})"));
}

}  // namespace
