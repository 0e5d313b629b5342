#include "platform/Base64.h"
#include "tests/mail/support/GmailStubWorld.h"

#include <gtest/gtest.h>

using namespace gmailtest;
using mail::GmailFullMessage;
using mail::MailError;
using mail::MailResult;
using mail::MessageBytes;

namespace {

std::string base64url(std::string_view bytes) { return mail::Base64URL::encode(bytes); }

class GmailFullMessageTest : public GmailStubWorld {
 protected:
  void SetUp() override {
    GmailStubWorld::SetUp();
    api = provider();
    scriptToken("a");
  }

  struct Image {
    std::string contentID;
    std::string attachmentId;  // fetched separately when set
    std::size_t bytes = 0;     // else carried inline
  };

  // A message whose HTML body is `html`, with the image parts after it.
  void serveMessage(const std::string& html, const std::vector<Image>& images) {
    std::string parts = R"({"mimeType":"text/html","body":{"data":")" + base64url(html) + R"("}})";
    for (const Image& image : images) {
      parts += R"(,{"mimeType":"image/png","headers":[{"name":"Content-ID","value":")" + image.contentID + R"("}],"body":)";
      parts += image.attachmentId.empty() ? R"({"data":")" + base64url(std::string(image.bytes, 'x')) + "\"}"
                                          : R"({"attachmentId":")" + image.attachmentId + "\"}";
      parts += "}";
    }
    scriptGet("messages/m1", HttpsStub::json(200, R"({"id":"m1","threadId":"t","payload":{"mimeType":"multipart/related","parts":[)" +
                                                      parts + "]}}"));
  }
  void serveAttachment(const std::string& attachmentId, std::size_t bytes) {
    scriptGet("messages/m1/attachments/" + attachmentId,
              HttpsStub::json(200, R"({"size":1,"data":")" + base64url(std::string(bytes, 'y')) + "\"}"));
  }
  std::optional<std::string> html() {
    const auto full = await<GmailFullMessage>([&](auto done) { api->fetchFullMessage("m1", done); });
    EXPECT_TRUE(full.has_value()) << ::testing::PrintToString(full.error());
    return full ? full->bodyHTML : std::nullopt;
  }
  std::vector<std::string> attachmentRequests() const {
    std::vector<std::string> out;
    for (const auto& request : gmailRequests()) {
      if (request.path().find("/attachments/") != std::string::npos) out.push_back(request.path().substr(request.path().rfind('/') + 1));
    }
    return out;
  }
  static std::string uri(std::size_t bytes, char fill) {
    return "data:image/png;base64," + platform::base64Encode(std::string(bytes, fill));
  }

  std::shared_ptr<mail::GmailAPI> api;
};

TEST_F(GmailFullMessageTest, AFullMessageHasItsBodiesHeadersAndAttachments) {
  const std::string json =
      R"({"id":"m1","threadId":"th","labelIds":["UNREAD"],"snippet":"Tom &amp; Jerry","internalDate":"2000",)"
      R"("payload":{"mimeType":"multipart/mixed","headers":[{"name":"From","value":"Ann <ann@x.org>"},)"
      R"({"name":"To","value":"me@x.org"},{"name":"Subject","value":"Tom &amp; Jerry"}],"parts":[)"
      R"({"mimeType":"multipart/alternative","parts":[{"mimeType":"text/plain","body":{"data":")" + base64url("hello") + R"("}},)"
      R"({"mimeType":"text/html","body":{"data":")" + base64url("<b>hello</b>") + R"("}}]},)"
      R"({"mimeType":"application/pdf","filename":"a.pdf","body":{"attachmentId":"att-1","size":321}}]}})";
  scriptGet("messages/m1", HttpsStub::json(200, json));
  const auto full = await<GmailFullMessage>([&](auto done) { api->fetchFullMessage("m1", done); });
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(gmailRequests().back().target, std::string(kMe) + "messages/m1?format=full");
  EXPECT_EQ(full->bodyText, "hello");
  EXPECT_EQ(full->bodyHTML, "<b>hello</b>");
  EXPECT_EQ(full->fromFull, "Ann <ann@x.org>");
  EXPECT_EQ(full->toLine, "me@x.org");
  EXPECT_EQ(full->ccLine, std::nullopt);
  ASSERT_EQ(full->attachments.size(), 1u);
  EXPECT_EQ(full->attachments[0], (mail::MailAttachment{"att-1", "a.pdf", "application/pdf", 321, false}));
  EXPECT_EQ(full->envelope.accountId, std::string("gmail:") + kSub);
  EXPECT_EQ(full->envelope.id, "m1");
  EXPECT_EQ(full->envelope.threadId, "th");
  EXPECT_EQ(full->envelope.from, "Ann");
  EXPECT_EQ(full->envelope.subject, "Tom & Jerry");
  EXPECT_EQ(full->envelope.snippet, "Tom & Jerry");
  EXPECT_TRUE(full->envelope.isUnread);
  EXPECT_TRUE(full->envelope.hasAttachments);
  EXPECT_EQ(full->envelope.fromAddress, std::nullopt);
  EXPECT_DOUBLE_EQ(full->envelope.date, 2.0 - 978307200.0);

  stub.reset();
  scriptToken("a");
  scriptGet("messages/m1", HttpsStub::json(200, R"({"id":"m1","threadId":"th","payload":{"body":{"size":"1"}}})"));
  const auto broken = await<GmailFullMessage>([&](auto done) { api->fetchFullMessage("m1", done); });
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().text.starts_with("GmailFullMessageRaw: "));
}

TEST_F(GmailFullMessageTest, ReferencedImagesAreEmbeddedWithinTheLimits) {
  const struct {
    const char* name;
    std::string html;
    std::vector<Image> images;
    std::vector<std::pair<std::string, std::size_t>> attachments;  // the fetchable ones and their sizes
    std::optional<std::string> expected;
    std::vector<std::string> fetched;
  } cases[] = {
      {"a reference in other letters", R"(<img src="cid:image001.png">)", {{"<Image001.PNG>", "", 3}}, {},
       "<img src=\"" + uri(3, 'x') + "\">", {}},
      {"exactly 5,000,000 bytes", "<img src=cid:big>", {{"<big>", "big", 0}}, {{"big", 5'000'000}},
       "<img src=" + uri(5'000'000, 'y') + ">", {"big"}},
      {"one byte more", "<img src=cid:big>", {{"<big>", "big", 0}}, {{"big", 5'000'001}}, "<img src=cid:big>", {"big"}},
      {"three of 4,000,000: the budget ends at the third",
       "cid:a cid:b cid:c", {{"a", "A", 0}, {"b", "B", 0}, {"c", "C", 0}}, {{"A", 4'000'000}, {"B", 4'000'000}, {"C", 4'000'000}},
       uri(4'000'000, 'y') + " " + uri(4'000'000, 'y') + " cid:c", {"A", "B", "C"}},
      {"unreferenced images are not fetched", "<img src='cid:used'>", {{"unused", "U", 0}, {"used", "K", 0}},
       {{"U", 2}, {"K", 2}}, "<img src='" + uri(2, 'y') + "'>", {"K"}},
      {"the first image of a key wins", "cid:dup", {{"<dup>", "", 1}, {"dup", "D", 0}}, {{"D", 5}}, uri(1, 'x'), {}},
      {"a failed fetch leaves its reference", "cid:gone cid:ok", {{"gone", "G", 0}, {"ok", "", 2}}, {},
       "cid:gone " + uri(2, 'x'), {"G"}},
      {"an empty image is skipped", "cid:empty", {{"empty", "E", 0}}, {{"E", 0}}, "cid:empty", {"E"}},
      {"no reference at all: nothing is fetched", "<p>plain</p>", {{"a", "A", 0}}, {{"A", 2}}, "<p>plain</p>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.reset();
    scriptToken("a");
    serveMessage(c.html, c.images);
    for (const auto& [id, bytes] : c.attachments) serveAttachment(id, bytes);
    EXPECT_EQ(html(), c.expected);
    EXPECT_EQ(attachmentRequests(), c.fetched);
  }
}

TEST_F(GmailFullMessageTest, AnAttachmentsBytesOrADecodeError) {
  const struct {
    std::string answer;
    MailResult<MessageBytes> bytes;
  } cases[] = {
      {R"({"size":2,"data":"SGk"})", MessageBytes{'H', 'i'}},
      {R"({"size":2})", std::unexpected(MailError::decode("attachment: bad base64url"))},
      {R"({"data":"S*k"})", std::unexpected(MailError::decode("attachment: bad base64url"))},
  };
  for (const auto& c : cases) {
    stub.reset();
    scriptToken("a");
    scriptGet("messages/m1/attachments/att-1", HttpsStub::json(200, c.answer));
    EXPECT_EQ(await<MessageBytes>([&](auto done) { api->fetchAttachment("m1", "att-1", done); }), c.bytes) << c.answer;
  }
  stub.reset();
  scriptToken("a");
  scriptGet("messages/m1/attachments/att-1", HttpsStub::json(200, R"({"data":5})"));
  const auto wrong = await<MessageBytes>([&](auto done) { api->fetchAttachment("m1", "att-1", done); });
  ASSERT_FALSE(wrong.has_value());
  EXPECT_TRUE(wrong.error().text.starts_with("AttachmentBody: "));
}

}  // namespace
