/*
 * Feeds literal Gmail JSON to the model decoders and checks both the values they yield and the
 * errors they refuse with. Decoded messages then go through GmailMessageMap, which turns them into
 * envelopes, body texts, attachments and inline images. The last test covers InlineImageRewriter,
 * which puts data URIs in place of cid references in HTML. Nothing here touches the network or
 * shares state between tests, so a test can be read and changed alone. Many tests are tables whose
 * rows run under SCOPED_TRACE, so that a failure names its row.
 */
#include "mail/gmail/GmailMessageMap.h"
#include "mail/gmail/GmailModels.h"
#include "mail/message/Base64URL.h"
#include "mail/message/InlineImageRewriter.h"

#include <gtest/gtest.h>

using namespace mail;

namespace {

std::string base64url(std::string_view bytes) { return Base64URL::encode(bytes); }

// A part tree `depth` levels deep, a text part at the bottom.
std::string nestedParts(int depth) {
  // This leaf is level one, which is why the loop below starts at 1: depth 1 gives the bare leaf,
  // and depth 3 gives two multiparts around it.
  std::string json = R"({"mimeType":"text/plain","body":{"data":"aGk"}})";
  for (int level = 1; level < depth; ++level) json = R"({"mimeType":"multipart/mixed","parts":[)" + json + "]}";
  return json;
}

// Strict here means that a value of the wrong JSON type or a missing required key fails the
// answer, while unknown keys are ignored and null counts as absent for an optional key. The same
// null in a required key such as threadId is a failure.
TEST(GmailModelsTest, AnswersDecodeStrictly) {
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> failurePrefix;  // none: decodes
  } lists[] = {
      {"only an estimate", R"({"resultSizeEstimate":0})", std::nullopt},
      {"unknown keys and nulls", R"({"messages":null,"nextPageToken":null,"x":[1,{}]})", std::nullopt},
      {"a reference without its thread", R"({"messages":[{"id":"a"}]})", "MessageListResponse: "},
      {"a null thread", R"({"messages":[{"id":"a","threadId":null}]})", "MessageListResponse: "},
      {"a number as the id", R"({"messages":[{"id":5,"threadId":"t"}]})", "MessageListResponse: "},
      {"messages as an object", R"({"messages":{"id":"a","threadId":"t"}})", "MessageListResponse: "},
      {"an estimate as text", R"({"resultSizeEstimate":"3"})", "MessageListResponse: "},
      {"a huge estimate", R"({"resultSizeEstimate":1e40})", "MessageListResponse: "},
      {"not an object", R"([])", "MessageListResponse: "},
      {"nested past any real answer", std::string(5000, '[') + std::string(5000, ']'), "MessageListResponse: "},
  };
  // The row of 5000 nested arrays has to come back as an ordinary decode error like the others. A
  // parser that recursed without a limit could run out of stack there.
  for (const auto& c : lists) {
    SCOPED_TRACE(c.name);
    const auto list = MessageListResponse::fromJson(c.json);
    if (!c.failurePrefix) {
      // The streamed error() is evaluated only when the expectation fails, which is also the only
      // time the result holds an error to read.
      EXPECT_TRUE(list.has_value()) << list.error().text;
      continue;
    }
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().kind, MailError::Kind::decode);
    EXPECT_TRUE(list.error().text.starts_with(*c.failurePrefix)) << list.error().text;
  }
  // An absent list and an empty one stay apart: without the key messages is nullopt, while []
  // gives a present vector of size zero. Code that treats the two alike must say so itself.
  EXPECT_FALSE(MessageListResponse::fromJson(R"({"resultSizeEstimate":0})")->messages.has_value());
  const auto empty = MessageListResponse::fromJson(R"({"messages":[]})");
  ASSERT_TRUE(empty->messages.has_value());
  EXPECT_TRUE(empty->messages->empty());

  const auto message = GmailMessage::fromJson(R"({"id":"m","threadId":"t","payload":{"mimeType":"text/plain"}})");
  ASSERT_TRUE(message.has_value());
  EXPECT_FALSE(message->labelIds.has_value());
  // Looking up a header in a payload that has no header list is a plain miss, not an error.
  EXPECT_EQ(message->header("Subject"), std::nullopt);
  const auto noThread = GmailMessage::fromJson(R"({"id":"m"})");
  ASSERT_FALSE(noThread.has_value());
  EXPECT_TRUE(noThread.error().text.starts_with("GmailMessage: ")) << noThread.error().text;
  // One bad element, the 3, rejects the whole message instead of being dropped from the list.
  EXPECT_FALSE(GmailMessage::fromJson(R"({"id":"m","threadId":"t","labelIds":["A",3]})").has_value());
  // The date must be JSON text. The bare number 1000 fails here, although "1000" is read as a date
  // further down.
  EXPECT_FALSE(GmailMessage::fromJson(R"({"id":"m","threadId":"t","internalDate":1000})").has_value());
  EXPECT_TRUE(GmailMessage::fromJson(R"({"id":"m","threadId":"t","labelIds":[]})")->labelIds->empty());
}

TEST(GmailModelsTest, AFullMessageDecodesItsWholeTreeOrNothing) {
  // With three levels the leaf sits at payload, parts[0], parts[0]. The two ASSERTs on parts guard
  // the dereferences that follow them.
  const auto nested = GmailFullMessageRaw::fromJson(R"({"id":"m","threadId":"t","payload":)" + nestedParts(3) + "}");
  ASSERT_TRUE(nested.has_value()) << nested.error().text;
  ASSERT_TRUE(nested->payload->parts.has_value());
  ASSERT_TRUE((*nested->payload->parts)[0].parts.has_value());
  EXPECT_EQ((*(*nested->payload->parts)[0].parts)[0].body->data, "aGk");

  // 64 levels is the deepest tree accepted, and the first row below shows 65 failing, so the limit
  // is pinned from both sides.
  EXPECT_TRUE(GmailFullMessageRaw::fromJson(R"({"id":"m","threadId":"t","payload":)" + nestedParts(64) + "}").has_value());
  const struct {
    const char* name;
    std::string payload;
  } failures[] = {
      {"more than 64 levels", nestedParts(65)},
      {"a size as text deep inside", R"({"parts":[{"parts":[{"body":{"size":"12"}}]}]})"},
      {"a size beyond 64 bits", R"({"body":{"size":18446744073709551616}})"},
      {"a header without a value", R"({"headers":[{"name":"From"}]})"},
      {"parts as an object", R"({"parts":{"mimeType":"text/plain"}})"},
  };
  // The error text starts with the outermost model's name even when the fault lies several parts
  // down. The oversized number is 2 to the power 64, one more than an unsigned 64-bit integer can
  // hold.
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    const auto full = GmailFullMessageRaw::fromJson(R"({"id":"m","threadId":"t","payload":)" + c.payload + "}");
    ASSERT_FALSE(full.has_value());
    EXPECT_TRUE(full.error().text.starts_with("GmailFullMessageRaw: ")) << full.error().text;
  }
}

TEST(GmailModelsTest, AHeaderIsTheFirstWholeNameIgnoringCase) {
  // The decoy From-Extra stands before the real headers, and two spellings of From follow with
  // different values, so the answer shows both how names are compared and which match wins.
  const auto message = GmailMessage::fromJson(
      R"({"id":"m","threadId":"t","payload":{"headers":[{"name":"From-Extra","value":"x"},{"name":"Message-ID","value":"<1@x>"},)"
      R"({"name":"FROM","value":"first"},{"name":"From","value":"second"}]}})");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->header("message-id"), "<1@x>");
  EXPECT_EQ(message->header("From"), "first");
  // "Fro" begins three of the names in the list and still finds nothing, since a name has to match
  // in full.
  EXPECT_EQ(message->header("Fro"), std::nullopt);
}

TEST(GmailModelsTest, SmallAnswersOfSingleOperations) {
  // Z is listed before A to show that labels keep the order of the answer and are not sorted.
  const auto labels = GmailAnswers::labels(R"({"labels":[{"id":"Z","messagesUnread":2},{"id":"A","name":"Work"}]})");
  ASSERT_TRUE(labels.has_value());
  ASSERT_EQ(labels->size(), 2u);
  EXPECT_EQ((*labels)[0].id, "Z");
  EXPECT_EQ((*labels)[0].messagesUnread, 2);
  EXPECT_EQ((*labels)[1].name, "Work");
  // A missing labels key means no labels and is no failure, so callers get an empty vector without
  // a second layer of optional.
  EXPECT_TRUE(GmailAnswers::labels("{}")->empty());
  const auto badLabel = GmailAnswers::labels(R"({"labels":[{"id":"A","messagesTotal":"1"}]})");
  ASSERT_FALSE(badLabel.has_value());
  EXPECT_TRUE(badLabel.error().text.starts_with("Resp: ")) << badLabel.error().text;

  EXPECT_EQ(GmailAnswers::raw(R"({"raw":"SGk"})"), "SGk");
  // Reading error() without a check relies on the call having failed; raw is a required key, so an
  // empty object must be refused.
  EXPECT_TRUE(GmailAnswers::raw("{}").error().text.starts_with("RawEnvelope: "));
  // The result has two layers: the outer one says that the answer decoded, the inner one whether
  // it carried data. An answer with just a size is therefore a success holding nullopt, while data
  // of the wrong type is a failure.
  const auto noData = GmailAnswers::attachmentData(R"({"size":2})");
  ASSERT_TRUE(noData.has_value());
  EXPECT_FALSE(noData->has_value());
  EXPECT_TRUE(GmailAnswers::attachmentData(R"({"data":1})").error().text.starts_with("AttachmentBody: "));
}

TEST(GmailMessageMapTest, NamesEntitiesAndDates) {
  const struct {
    const char* header;
    const char* shown;
  } names[] = {
      {"Ann Smith <ann@example.com>", "Ann Smith"},
      {"\"Tom &amp; Jerry\" <tj@example.com>, bob@example.com", "Tom & Jerry"},
      {"<bare@example.com>", "bare@example.com"},
      {"  Undisclosed recipients &amp; co  \n", "Undisclosed recipients &amp; co"},
      {"", ""},
  };
  // With an angle-bracketed address the name before it is taken, without its quotes and with
  // entities decoded, and just the first mailbox of a list counts. A bare address stands for
  // itself. Text without any address is merely trimmed, so its &amp; stays as written.
  for (const auto& c : names) EXPECT_EQ(GmailMessageMap::displayName(c.header), c.shown) << c.header;

  // The last entity shows that decoding builds on its own output: &amp;lt; becomes &lt; and then
  // <. An entity outside the basic set, such as &hellip;, passes through untouched.
  EXPECT_EQ(GmailMessageMap::decodingBasicHTMLEntities("Tom &amp; Jerry &lt;b&gt; &quot;q&quot; &#39;a&#039; x&nbsp;y &hellip; &amp;lt;"),
            "Tom & Jerry <b> \"q\" 'a' x y &hellip; <");

  const struct {
    std::optional<std::string> internalDate;
    std::optional<double> since1970;
  } dates[] = {
      {"1000", 1.0}, {"1500.5", 1.5005}, {"0", 0.0}, {std::nullopt, std::nullopt}, {"", std::nullopt},
      {"12x", std::nullopt}, {"1e400", std::nullopt}, {"nan", std::nullopt}, {" 1000", std::nullopt},
  };
  // The whole text has to be a finite number. Trailing letters, a leading space, nan and 1e400,
  // which overflows a double, all give no date rather than a partial or infinite one.
  for (const auto& c : dates) {
    const auto date = GmailMessageMap::receivedDate(c.internalDate);
    if (!c.since1970) {
      EXPECT_FALSE(date.has_value()) << c.internalDate.value_or("(absent)");
    } else {
      ASSERT_TRUE(date.has_value());
      // The input is in milliseconds since 1970, and the result is in seconds counted from the
      // start of 2001, which lies 978307200 seconds later. So "1500.5" becomes 1.5005 - 978307200.
      EXPECT_NEAR(*date, *c.since1970 - 978307200.0, 1e-6);
    }
  }
}

TEST(GmailMessageMapTest, EnvelopesFromMetadata) {
  const GmailMessageMap::Identity identity{"gmail", "4242", "me@example.com"};
  const struct {
    const char* name;
    std::string json;
    Envelope expected;
  } cases[] = {
      {"every field",
       R"({"id":"m1","threadId":"t1","labelIds":["INBOX","UNREAD"],"snippet":"a &amp; b","internalDate":"1000",)"
       R"("payload":{"headers":[{"name":"From","value":"Ann <ann@example.com>"},{"name":"Subject","value":"Hi &lt;3"},)"
       R"({"name":"Message-ID","value":"<x@y>"}]}})",
       {"gmail:4242", "me@example.com", "m1", "t1", "Ann", "Hi <3", "a & b", 1.0 - 978307200.0, "<x@y>", true, false,
        "ann@example.com"}},
      {"no headers at all", R"({"id":"m2","threadId":"t2","internalDate":"soon"})",
       {"gmail:4242", "me@example.com", "m2", "t2", "", "(no subject)", "", 777.0, std::nullopt, false, false, std::nullopt}},
      {"an empty subject stays empty",
       R"({"id":"m3","threadId":"t3","labelIds":[],"payload":{"headers":[{"name":"subject","value":""}]}})",
       {"gmail:4242", "me@example.com", "m3", "t3", "", "", "", 777.0, std::nullopt, false, false, std::nullopt}},
  };
  // The rows keep a missing subject apart from an empty one: without the header the placeholder
  // text appears, while a present but empty value stays empty. Header names match in any case, as
  // the lowercase subject shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto message = GmailMessage::fromJson(c.json);
    ASSERT_TRUE(message.has_value()) << message.error().text;
    // The 777.0 is the fallback date. It is used when internalDate is missing or unreadable
    // ("soon"), and the first row has to ignore it because its own date decodes.
    const Envelope envelope = GmailMessageMap::envelope(*message, identity, 777.0);
    EXPECT_EQ(envelope.accountId, c.expected.accountId);
    EXPECT_EQ(envelope.accountEmail, c.expected.accountEmail);
    EXPECT_EQ(envelope.id, c.expected.id);
    EXPECT_EQ(envelope.threadId, c.expected.threadId);
    EXPECT_EQ(envelope.from, c.expected.from);
    EXPECT_EQ(envelope.subject, c.expected.subject);
    EXPECT_EQ(envelope.snippet, c.expected.snippet);
    EXPECT_DOUBLE_EQ(envelope.date, c.expected.date);
    EXPECT_EQ(envelope.messageIDHeader, c.expected.messageIDHeader);
    EXPECT_EQ(envelope.isUnread, c.expected.isUnread);
    EXPECT_FALSE(envelope.hasAttachments);
    EXPECT_EQ(envelope.fromAddress, c.expected.fromAddress);
  }
}

TEST(GmailMessageMapTest, TheWalkFindsBodiesAttachmentsAndImagesInPreOrder) {
  const std::string html1 = base64url("<p>one</p>");
  // The tree puts each rule somewhere specific: an HTML part inside the alternative and another
  // after it, a named text part, a forwarded message with an image of its own, and a named part
  // with neither a type nor an attachment id.
  const std::string json =
      R"({"id":"m","threadId":"t","payload":{"mimeType":"multipart/mixed","parts":[)"
      R"({"mimeType":"multipart/alternative","parts":[)"
      R"({"mimeType":"text/plain","body":{"data":")" + base64url("plain") + R"("}},)"
      R"({"mimeType":"TEXT/HTML","body":{"data":")" + html1 + R"("}}]},)"
      R"({"mimeType":"text/html","body":{"data":")" + base64url("<p>two</p>") + R"("}},)"
      R"({"mimeType":"text/plain","filename":"notes.txt","body":{"attachmentId":"att-1","size":5}},)"
      R"({"mimeType":"message/rfc822","filename":"fwd.eml","body":{"attachmentId":"att-2"},"parts":[)"
      R"({"mimeType":"image/png","headers":[{"name":"Content-ID","value":"<hidden>"}],"body":{"data":"AA"}}]},)"
      R"({"mimeType":"image/PNG","filename":"logo.png","headers":[{"name":"Content-ID","value":" <Logo> "},)"
      R"({"name":"Content-Disposition","value":"inline"}],"body":{"attachmentId":"att-3","size":9}},)"
      R"({"filename":"blob","body":{}}]}})";
  const auto message = GmailFullMessageRaw::fromJson(json);
  ASSERT_TRUE(message.has_value()) << message.error().text;
  const auto bodies = GmailMessageMap::extractBodies(message->payload);
  EXPECT_EQ(bodies.text, "plain");
  // Pre-order reaches the HTML inside the alternative before its later sibling, and the first body
  // found keeps the slot, so "two" is dropped. The type matched although it was written TEXT/HTML.
  EXPECT_EQ(bodies.html, "<p>one</p>");
  // Parts with a filename become attachments in tree order. Missing details get defaults: no size
  // gives 0, no attachment id gives an empty id, and no type gives application/octet-stream.
  ASSERT_EQ(bodies.attachments.size(), 4u);
  EXPECT_EQ(bodies.attachments[0], (MailAttachment{"att-1", "notes.txt", "text/plain", 5, false}));
  EXPECT_EQ(bodies.attachments[1], (MailAttachment{"att-2", "fwd.eml", "message/rfc822", 0, false}));
  EXPECT_EQ(bodies.attachments[2], (MailAttachment{"att-3", "logo.png", "image/PNG", 9, true}));
  EXPECT_EQ(bodies.attachments[3], (MailAttachment{"", "blob", "application/octet-stream", 0, false}));
  // The image inside fwd.eml is left out, so a forwarded message does not add its pictures to the
  // outer one. The logo is listed here and as an attachment too.
  ASSERT_EQ(bodies.inlineImages.size(), 1u);
  // Surrounding spaces are trimmed, but the brackets and capitals stay. Bringing ids to one
  // comparable form is the job of InlineImageRewriter::normalizeID.
  EXPECT_EQ(bodies.inlineImages[0].contentID, "<Logo>");
  EXPECT_EQ(bodies.inlineImages[0].mimeType, "image/PNG");
  EXPECT_EQ(bodies.inlineImages[0].attachmentId, "att-3");

  // Whether there are attachments comes from the list passed in, so extractBodies has to run
  // first. The 5.0 is again the fallback date, used because this message has no internalDate.
  const auto envelope = GmailMessageMap::fullEnvelope(*message, {"gmail", "k", "me@x"}, 5.0, bodies.attachments);
  EXPECT_TRUE(envelope.hasAttachments);
  EXPECT_EQ(envelope.fromAddress, std::nullopt);
  EXPECT_FALSE(envelope.isUnread);
  EXPECT_EQ(envelope.date, 5.0);
  EXPECT_EQ(envelope.subject, "(no subject)");

  // A message need not be a multipart: here the payload is itself the text part, so the walk has
  // to look at the root and not just at its children.
  const auto single = GmailFullMessageRaw::fromJson(
      R"({"id":"m","threadId":"t","payload":{"mimeType":"text/plain","body":{"data":")" + base64url("root") + R"("}}})");
  const auto singleBodies = GmailMessageMap::extractBodies(single->payload);
  EXPECT_EQ(singleBodies.text, "root");
  EXPECT_EQ(singleBodies.html, std::nullopt);
  EXPECT_EQ(GmailMessageMap::extractBodies(std::nullopt).text, std::nullopt);
}

TEST(GmailMessageMapTest, BodiesAreReadByTheirOwnCharacterSet) {
  // In ISO-8859-1 the bytes e9 and e8 are accented letters. Followed by plain ASCII, as here, they
  // are not valid UTF-8, so the same text serves the failing rows as well.
  const std::string latin1 = "caf\xe9 cr\xe8me";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;  // Content-Type header ("" for none), bytes
    std::optional<std::string> html;
  } cases[] = {
      {"declared ISO-8859-1", {{"text/html; charset=ISO-8859-1", latin1}}, "caf\u00e9 cr\u00e8me"},
      // (quotes escaped for the JSON text)
      {"a quoted name and other parameters", {{R"(text/html; format=flowed; charset=\"windows-1252\")", "\x93q\x94"}},
       "\u201cq\u201d"},
      {"undeclared bytes that are not UTF-8", {{"", latin1}}, std::nullopt},
      {"a later part fills the slot", {{"text/html", latin1}, {"text/html; charset=utf-8", "ok \xc3\xa9"}}, "ok \u00e9"},
      {"declared UTF-8 that is not", {{"text/html; charset=UTF-8", latin1}}, std::nullopt},
      {"a name no converter knows reads as UTF-8", {{"text/html; charset=x-unknown-9", "fine"}}, "fine"},
      {"Shift_JIS", {{"text/html; charset=Shift_JIS", "\x93\xfa\x96\x7b"}}, "\u65e5\u672c"},
  };
  // A part whose bytes do not fit its character set, declared or assumed, yields nothing instead
  // of garbled text and leaves the slot open. That is why a later, readable part can still become
  // the body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string parts;
    for (const auto& [contentType, bytes] : c.parts) {
      if (!parts.empty()) parts += ",";
      // The header text is spliced into the JSON as it stands, so a row must already be escaped
      // for JSON.
      const std::string headers = contentType.empty() ? "" : R"("headers":[{"name":"Content-Type","value":")" + contentType + R"("}],)";
      // The mimeType is text/html in every row, whatever the header says, so the header matters
      // here just for its charset parameter.
      parts += R"({"mimeType":"text/html",)" + headers + R"("body":{"data":")" + base64url(bytes) + R"("}})";
    }
    const auto message = GmailFullMessageRaw::fromJson(R"({"id":"m","threadId":"t","payload":{"parts":[)" + parts + "]}}");
    ASSERT_TRUE(message.has_value()) << message.error().text;
    EXPECT_EQ(GmailMessageMap::extractBodies(message->payload).html, c.html);
  }
}

TEST(GmailMessageMapTest, VeryLargeBodiesAreNotDecoded) {
  // The limit counts encoded characters, not decoded bytes, and is exclusive: a body of exactly
  // kMaxBodyCharacters is already refused. Going down by four, one whole base64 group, leaves size
  // as the one difference between the two inputs.
  for (const std::size_t characters : {GmailMessageMap::kMaxBodyCharacters - 4, GmailMessageMap::kMaxBodyCharacters}) {
    GmailPart part;
    part.mimeType = "text/plain";
    part.body = GmailBody{std::nullopt, std::string(characters, 'A'), std::nullopt};
    EXPECT_EQ(GmailMessageMap::extractBodies(part).text.has_value(), characters < GmailMessageMap::kMaxBodyCharacters);
  }
}

TEST(InlineImageRewriterTest, KeysURIsAndReferences) {
  const struct {
    const char* id;
    const char* key;
  } keys[] = {
      {"<Image001.PNG>", "image001.png"}, {"cid:image001.png", "image001.png"}, {" CID:<A@B> \n", "a@b"},
      {"< spaced >", "spaced"}, {"", ""}, {"cid:", ""}, {"<>", ""},
  };
  // A header's <Image001.PNG> and a page's cid:image001.png have to meet at one key, so the
  // prefix, the brackets, outer whitespace and letter case are all removed. Inputs with nothing
  // left give an empty key.
  for (const auto& c : keys) EXPECT_EQ(InlineImageRewriter::normalizeID(c.id), c.key) << c.id;

  EXPECT_EQ(InlineImageRewriter::dataURI("image/png", "QUJD"), "data:image/png;base64,QUJD");
  // A blank type falls back to application/octet-stream, yet a type with a leading space is copied
  // as written, as the next check shows.
  EXPECT_EQ(InlineImageRewriter::dataURI(" ", "QUJD"), "data:application/octet-stream;base64,QUJD");
  EXPECT_EQ(InlineImageRewriter::dataURI(" image/gif", "R0"), "data: image/gif;base64,R0");

  // The keys must already be in the form normalizeID produces, because references are normalized
  // before they are looked up. A key with capitals would not be found.
  const std::map<std::string, std::string> uris{{"image001.png", "data:A"}, {"b@x", "data:B"}};
  const struct {
    const char* html;
    const char* rewritten;
  } pages[] = {
      {R"(<img src="cid:image001.png"><img src='CID:Image001.PNG'>)", R"(<img src="data:A"><img src='data:A'>)"},
      {"url(cid:b@x) cid:b@x>cid:unknown cid:", "url(data:B) data:B>cid:unknown cid:"},
      {"caf\u00e9 cid:b@x\u2003\u00e9t\u00e9", "caf\u00e9 data:B\u2003\u00e9t\u00e9"},
      {"no references", "no references"},
  };
  // A reference ends at a quote, a closing parenthesis, an angle bracket or whitespace, and the
  // wide space U+2003 counts as such. Unknown ids and a bare cid: stay as they are, and so do the
  // non-ASCII letters around a match.
  for (const auto& c : pages) EXPECT_EQ(InlineImageRewriter::rewrite(c.html, uris), c.rewritten) << c.html;
  EXPECT_EQ(InlineImageRewriter::rewrite("cid:b@x", {}), "cid:b@x");
}

}  // namespace
