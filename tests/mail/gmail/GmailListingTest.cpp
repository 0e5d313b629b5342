#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::Envelope;
using mail::MailError;
using mail::MailResult;

namespace {

using Envelopes = std::vector<Envelope>;

class GmailListingTest : public GmailStubWorld {
 protected:
  void SetUp() override {
    GmailStubWorld::SetUp();
    api = provider();
    scriptToken("a");
  }

  // The listing answers `ids` (and `withAttachments` for the attachment query); each message's
  // metadata comes from `metadata`, or 404 for ids it leaves out.
  void serve(const std::vector<std::string>& ids, std::map<std::string, std::string> metadata,
             std::optional<std::vector<std::string>> withAttachments = std::vector<std::string>{}) {
    stub.setResponder([=, this](const HttpsStub::Request& request) {
      const std::string messages = std::string(kMe) + "messages";
      if (request.path() == messages) {
        const auto items = queryItems(request.target.substr(request.target.find('?') + 1));
        const bool attachmentQuery = items.at(0).second.ends_with(" has:attachment");
        if (attachmentQuery && !withAttachments) return HttpsStub::json(500, "no");
        return HttpsStub::json(200, list(attachmentQuery ? *withAttachments : ids));
      }
      const std::string id = request.path().substr(messages.size() + 1);
      const auto found = metadata.find(id);
      if (found == metadata.end()) return HttpsStub::json(404, R"({"error":{"code":404}})");
      return HttpsStub::json(200, found->second);
    });
  }

  static std::string list(const std::vector<std::string>& ids) {
    if (ids.empty()) return R"({"resultSizeEstimate":0})";
    std::string refs;
    for (const auto& id : ids) refs += (refs.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","threadId":"t-)" + id + "\"}";
    return R"({"messages":[)" + refs + "]}";
  }
  static std::string message(const std::string& id, const std::string& internalDate) {
    return R"({"id":")" + id + R"(","threadId":"t","internalDate":")" + internalDate +
           R"(","payload":{"headers":[{"name":"Subject","value":"S )" + id + R"("}]}})";
  }
  static std::vector<std::string> ids(const Envelopes& envelopes) {
    std::vector<std::string> out;
    for (const auto& envelope : envelopes) out.push_back(envelope.id);
    return out;
  }
  std::vector<std::string> metadataRequests() const {
    std::vector<std::string> out;
    for (const auto& request : gmailRequests()) {
      if (request.path() != std::string(kMe) + "messages") out.push_back(request.path().substr(std::string(kMe).size() + 9));
    }
    return out;
  }

  std::shared_ptr<mail::GmailAPI> api;
};

TEST_F(GmailListingTest, MetadataIsFetchedInBatchesOfTwelve) {
  std::vector<std::string> listed;
  std::map<std::string, std::string> metadata;
  for (int n = 1; n <= 13; ++n) {
    listed.push_back("m" + std::to_string(n));
    metadata["m" + std::to_string(n)] = message("m" + std::to_string(n), std::to_string(n * 1000));
  }
  // The first answer for m1 refuses the token: its retry waits for a refresh, and the
  // thirteenth fetch may start only once that retry has ended the first batch.
  auto refused = std::make_shared<bool>(false);
  stub.setResponder([=, this](const HttpsStub::Request& request) {
    const std::string messages = std::string(kMe) + "messages";
    if (request.path() == messages) {
      return HttpsStub::json(200, list(listed));
    }
    const std::string id = request.path().substr(messages.size() + 1);
    if (id == "m1" && !*refused) {
      *refused = true;
      return HttpsStub::json(401, "stale");
    }
    return HttpsStub::json(200, metadata.at(id));
  });
  const auto result = await<Envelopes>([&](auto done) { api->search("label:x", 13, done); });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(ids(*result), (std::vector<std::string>{"m13", "m12", "m11", "m10", "m9", "m8", "m7", "m6", "m5", "m4", "m3",
                                                    "m2", "m1"}));
  std::vector<std::string> order;
  for (const auto& request : stub.requests()) {
    const std::string path = request.path();
    order.push_back(path.starts_with(std::string(kMe) + "messages/") ? path.substr(std::string(kMe).size() + 9)
                                                                      : path == "/token" ? "token" : "list");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"token", "list", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10",
                                             "m11", "m12", "token", "m1", "m13"}));
  const auto requests = gmailRequests();
  EXPECT_EQ(requests[0].target, std::string(kMe) + "messages?q=label:x&maxResults=13");
  EXPECT_EQ(requests[1].target, std::string(kMe) +
                                    "messages/m1?format=metadata&metadataHeaders=From&metadataHeaders=Subject&"
                                    "metadataHeaders=Date&metadataHeaders=Message-ID");
}

TEST_F(GmailListingTest, AFailedFetchDropsOnlyItsMessage) {
  serve({"a", "b", "c", "d", "e"},
        {{"a", message("a", "3000")}, {"b", message("b", "1000")}, {"d", message("d", "5000")}, {"e", message("e", "2000")}});
  const auto result = await<Envelopes>([&](auto done) { api->listInbox(5, done); });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(ids(*result), (std::vector<std::string>{"d", "a", "e", "b"}));
  EXPECT_EQ((*result)[0].subject, "S d");
  EXPECT_EQ((*result)[0].accountId, std::string("gmail:") + kSub);
}

TEST_F(GmailListingTest, EqualAndMissingDatesSortStably) {
  driver.advance(1000);  // now: later than any dated message
  serve({"p", "q", "r", "s"}, {{"p", message("p", "5000")}, {"q", message("q", "5000")}, {"r", message("r", "later")},
                               {"s", message("s", "5000")}});
  const auto result = await<Envelopes>([&](auto done) { api->search("x", 4, done); });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(ids(*result), (std::vector<std::string>{"r", "p", "q", "s"}));
}

TEST_F(GmailListingTest, TheInboxAndUnreadListingsMarkAttachments) {
  const std::map<std::string, std::string> metadata{{"a", message("a", "1")}, {"b", message("b", "2")}};
  const struct {
    const char* name;
    std::optional<std::vector<std::string>> withAttachments;  // none: the attachment query fails
    std::vector<bool> marked;                                 // newest first: b, a
  } cases[] = {
      {"one with an attachment", std::vector<std::string>{"a", "elsewhere"}, {false, true}},
      {"none", std::vector<std::string>{}, {false, false}},
      {"the attachment query fails", std::nullopt, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool unread : {false, true}) {
      stub.reset();
      scriptToken("a");
      serve({"a", "b"}, metadata, c.withAttachments);
      const auto result = await<Envelopes>([&](auto done) { unread ? api->listUnread(7, done) : api->listInbox(7, done); });
      ASSERT_TRUE(result.has_value());
      ASSERT_EQ(ids(*result), (std::vector<std::string>{"b", "a"}));
      EXPECT_EQ((std::vector<bool>{(*result)[0].hasAttachments, (*result)[1].hasAttachments}), c.marked);
      const auto requests = gmailRequests();
      const std::string query = unread ? "is:unread%20in:inbox" : "in:inbox";
      EXPECT_EQ(requests[0].target, std::string(kMe) + "messages?q=" + query + "&maxResults=7");
      EXPECT_EQ(requests[1].target, std::string(kMe) + "messages?q=" + query + "%20has:attachment&maxResults=7");
    }
  }

  // A search never asks about attachments.
  stub.reset();
  scriptToken("a");
  serve({"a"}, metadata, std::vector<std::string>{"a"});
  const auto searched = await<Envelopes>([&](auto done) { api->search("in:inbox", 3, done); });
  ASSERT_TRUE(searched.has_value());
  EXPECT_FALSE(searched->at(0).hasAttachments);
  EXPECT_EQ(gmailRequests().size(), 2u);
}

TEST_F(GmailListingTest, AnEmptyOrFailedListing) {
  serve({}, {}, std::vector<std::string>{"a"});
  const auto empty = await<Envelopes>([&](auto done) { api->listInbox(10, done); });
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(metadataRequests().empty());
  EXPECT_EQ(gmailRequests().size(), 2u);  // the attachment query still ran

  stub.reset();
  scriptToken("a");
  scriptGet("messages", HttpsStub::json(200, R"({"messages":[{"id":"a"}]})"));
  const auto undecodable = await<Envelopes>([&](auto done) { api->listInbox(10, done); });
  ASSERT_FALSE(undecodable.has_value());
  EXPECT_TRUE(undecodable.error().text.starts_with("MessageListResponse: ")) << undecodable.error().text;

  stub.reset();
  scriptToken("a");
  scriptGet("messages", HttpsStub::json(503, "down"));
  EXPECT_EQ(await<Envelopes>([&](auto done) { api->listUnread(10, done); }), std::unexpected(MailError::http(503, "down")));
}

TEST_F(GmailListingTest, TheUnreadCountIsTheInboxLabelsCounter) {
  const struct {
    std::string answer;
    MailResult<std::int64_t> count;
  } cases[] = {
      {R"({"id":"INBOX","messagesUnread":7,"threadsUnread":3})", 7},
      {R"({"id":"INBOX"})", 0},
  };
  for (const auto& c : cases) {
    stub.reset();
    scriptToken("a");
    scriptGet("labels/INBOX", HttpsStub::json(200, c.answer));
    EXPECT_EQ(await<std::int64_t>([&](auto done) { api->inboxUnreadCount(done); }), c.count) << c.answer;
  }
  stub.reset();
  scriptToken("a");
  scriptGet("labels/INBOX", HttpsStub::json(200, R"({"id":"INBOX","messagesUnread":"7"})"));
  const auto wrong = await<std::int64_t>([&](auto done) { api->inboxUnreadCount(done); });
  ASSERT_FALSE(wrong.has_value());
  EXPECT_TRUE(wrong.error().text.starts_with("GmailLabel: "));
}

}  // namespace
