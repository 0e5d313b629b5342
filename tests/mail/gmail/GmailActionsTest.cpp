#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::MailError;
using mail::MailResult;
using mail::MessageBytes;

namespace {

class GmailActionsTest : public GmailStubWorld {
 protected:
  void SetUp() override {
    GmailStubWorld::SetUp();
    api = provider();
    scriptToken("a");
  }
  std::shared_ptr<mail::GmailAPI> api;
};

TEST_F(GmailActionsTest, LabelActionsSendOneLabelChange) {
  using Action = void (mail::GmailAPI::*)(std::string, mail::MailCompletion<void>);
  const struct {
    const char* name;
    Action action;
    const char* body;
  } cases[] = {
      {"mark read", &mail::GmailAPI::markRead, R"({"addLabelIds":[],"removeLabelIds":["UNREAD"]})"},
      {"mark unread", &mail::GmailAPI::markUnread, R"({"addLabelIds":["UNREAD"],"removeLabelIds":[]})"},
      {"archive", &mail::GmailAPI::archive, R"({"addLabelIds":[],"removeLabelIds":["INBOX"]})"},
      {"report spam", &mail::GmailAPI::reportSpam, R"({"addLabelIds":["SPAM"],"removeLabelIds":["INBOX","UNREAD"]})"},
  };
  stub.script("POST", std::string(kMe) + "messages/m-1/modify", HttpsStub::json(200, R"({"id":"m-1","labelIds":[]})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gmailRequests().size();
    EXPECT_TRUE(await<void>([&](auto done) { ((*api).*(c.action))("m-1", done); }).has_value());
    const auto requests = gmailRequests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().method, "POST");
    EXPECT_EQ(requests.back().target, std::string(kMe) + "messages/m-1/modify");
    EXPECT_EQ(requests.back().header("Content-Type"), "application/json");
    EXPECT_EQ(parsedJSON(requests.back().body), parsedJSON(c.body));
  }

  stub.script("POST", std::string(kMe) + "messages/m-1/trash", HttpsStub::json(200, "{}"));
  EXPECT_TRUE(await<void>([&](auto done) { api->trash("m-1", done); }).has_value());
  const auto trash = gmailRequests().back();
  EXPECT_EQ(trash.method, "POST");
  EXPECT_EQ(trash.target, std::string(kMe) + "messages/m-1/trash");
  EXPECT_EQ(trash.body, "");
  EXPECT_FALSE(trash.header("Content-Type").has_value());

  stub.script("POST", std::string(kMe) + "messages/gone/trash", HttpsStub::json(404, "Not Found"));
  EXPECT_EQ(await<void>([&](auto done) { api->trash("gone", done); }), std::unexpected(MailError::http(404, "Not Found")));
}

TEST_F(GmailActionsTest, LabelsComeInServerOrder) {
  scriptGet("labels", HttpsStub::json(200, R"({"labels":[{"id":"Label_9","name":"Zed","type":"user"},{"id":"INBOX"}]})"));
  const auto labels = await<std::vector<mail::GmailLabel>>([&](auto done) { api->listLabels(done); });
  ASSERT_TRUE(labels.has_value());
  ASSERT_EQ(labels->size(), 2u);
  EXPECT_EQ((*labels)[0].id, "Label_9");
  EXPECT_EQ((*labels)[1].id, "INBOX");

  stub.reset();
  scriptToken("a");
  scriptGet("labels", HttpsStub::json(200, "{}"));
  EXPECT_TRUE(await<std::vector<mail::GmailLabel>>([&](auto done) { api->listLabels(done); })->empty());
}

TEST_F(GmailActionsTest, ReplyHeadersAreTakenAsFound) {
  scriptGet("messages/m1", HttpsStub::json(200, R"({"id":"m1","threadId":"th","payload":{"headers":[)"
                                                R"({"name":"message-id","value":"<a@b>"},{"name":"From","value":"Ann <a@b>"},)"
                                                R"({"name":"To","value":"me@x"},{"name":"Reply-To","value":"list@x"}]}})"));
  const auto headers = await<mail::ReplyHeaders>([&](auto done) { api->fetchHeadersForReply("m1", done); });
  ASSERT_TRUE(headers.has_value());
  EXPECT_EQ(headers->threadId, "th");
  EXPECT_EQ(headers->messageID, "<a@b>");
  EXPECT_EQ(headers->references, std::nullopt);
  EXPECT_EQ(headers->subject, "");
  EXPECT_EQ(headers->from, "Ann <a@b>");
  EXPECT_EQ(headers->replyTo, "list@x");
  EXPECT_EQ(headers->to, "me@x");
  EXPECT_EQ(headers->cc, std::nullopt);
  const auto items = queryItems(gmailRequests().back().target.substr(gmailRequests().back().target.find('?') + 1));
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"format", "metadata"}, {"metadataHeaders", "Message-ID"}, {"metadataHeaders", "References"},
                       {"metadataHeaders", "Subject"}, {"metadataHeaders", "From"}, {"metadataHeaders", "To"},
                       {"metadataHeaders", "Cc"}, {"metadataHeaders", "Reply-To"}}));
}

TEST_F(GmailActionsTest, RawMessagesDecodeFromBase64URL) {
  const struct {
    const char* raw;
    MailResult<MessageBytes> bytes;
  } cases[] = {
      {"SGk_-w", MessageBytes{'H', 'i', 0x3f, 0xfb}},
      {"SGk/+w==", MessageBytes{'H', 'i', 0x3f, 0xfb}},
      {"SGk", MessageBytes{'H', 'i'}},
      {"SG k", std::unexpected(MailError::decode("raw message: bad base64url"))},
      {"SGk\\n", std::unexpected(MailError::decode("raw message: bad base64url"))},
      {"S", std::unexpected(MailError::decode("raw message: bad base64url"))},
  };
  for (const auto& c : cases) {
    stub.reset();
    scriptToken("a");
    scriptGet("messages/m1", HttpsStub::json(200, std::string(R"({"raw":")") + c.raw + "\"}"));
    EXPECT_EQ(await<MessageBytes>([&](auto done) { api->fetchRawMessage("m1", done); }), c.bytes) << c.raw;
    EXPECT_EQ(gmailRequests().back().target, std::string(kMe) + "messages/m1?format=raw");
  }
  stub.reset();
  scriptToken("a");
  scriptGet("messages/m1", HttpsStub::json(200, "{}"));
  const auto missing = await<MessageBytes>([&](auto done) { api->fetchRawMessage("m1", done); });
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().text.starts_with("RawEnvelope: "));
}

TEST_F(GmailActionsTest, SendingPostsTheRawMessageAndMaybeItsThread) {
  const std::string sendPath = std::string(kMe) + "messages/send";
  stub.script("POST", sendPath, HttpsStub::json(200, R"({"id":"s1","threadId":"th1","labelIds":["SENT"]})"));
  const struct {
    std::optional<std::string> thread;
    const char* body;
  } cases[] = {{std::nullopt, R"({"raw":"TUlNRQ"})"}, {"th1", R"({"raw":"TUlNRQ","threadId":"th1"})"}};
  for (const auto& c : cases) {
    const auto sent = await<mail::SendResult>([&](auto done) { api->sendMessage("TUlNRQ", c.thread, done); });
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->id, "s1");
    EXPECT_EQ(sent->threadId, "th1");
    EXPECT_EQ(gmailRequests().back().target, sendPath);
    EXPECT_EQ(parsedJSON(gmailRequests().back().body), parsedJSON(c.body));
  }
  stub.reset();
  scriptToken("a");
  stub.script("POST", sendPath, HttpsStub::json(200, R"({"id":"s1"})"));
  const auto unreadable = await<mail::SendResult>([&](auto done) { api->sendMessage("TUlNRQ", std::nullopt, done); });
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().kind, MailError::Kind::decode);
  EXPECT_TRUE(unreadable.error().text.starts_with("send: ")) << unreadable.error().text;
  EXPECT_NE(unreadable.error().text.find("threadId"), std::string::npos);
}

}  // namespace
