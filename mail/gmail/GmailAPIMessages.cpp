/*
 * Reads, relabels and sends messages, and lists the labels. The label actions differ in what they
 * give to modify(), which posts the additions and removals in one request. A full message takes
 * the longest path: its bodies are split out, inline images that the HTML refers to are fetched
 * one by one and written into it as data URIs, and the finished message is then delivered. An
 * image that cannot be had is left out without failing the message.
 */
#include "mail/gmail/GmailAPI.h"

#include "app/TextCase.h"
#include "mail/gmail/GmailMessageMap.h"
#include "mail/gmail/GmailModels.h"
#include "mail/gmail/GmailURLs.h"
#include "mail/message/Base64URL.h"
#include "mail/message/InlineImageRewriter.h"
#include "platform/Base64.h"
#include "platform/Clock.h"

#include <map>
#include <nlohmann/json.hpp>

namespace mail {
namespace {

// fetchHeadersForReply() reads these from the answer, so a header added there has to be added here
// too.
const std::vector<std::string> kReplyHeaders = {"Message-ID", "References", "Subject", "From", "To", "Cc", "Reply-To"};

// Compact JSON text, or nothing when a value is not valid UTF-8 text.
std::optional<std::string> encoded(const nlohmann::json& body) {
  // dump() throws on invalid UTF-8 by default; the callers turn the empty result into a decode
  // error before anything is sent.
  try {
    return body.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

MailCompletion<std::string> ignoringBody(MailCompletion<void> done) {
  return [done = std::move(done)](MailResult<std::string> body) mutable {
    if (!body) return done(std::unexpected(std::move(body.error())));
    done({});
  };
}

}  // namespace

// --- Label changes and trash ---

void GmailAPI::markRead(std::string id, MailCompletion<void> done) { modify(id, {}, {"UNREAD"}, std::move(done)); }

// Read state is the UNREAD label, so marking unread adds it and marking read takes it away.
void GmailAPI::markUnread(std::string id, MailCompletion<void> done) { modify(id, {"UNREAD"}, {}, std::move(done)); }

// Taking INBOX away leaves the message in the mailbox under its other labels.
void GmailAPI::archive(std::string id, MailCompletion<void> done) { modify(id, {}, {"INBOX"}, std::move(done)); }

void GmailAPI::reportSpam(std::string id, MailCompletion<void> done) {
  modify(id, {"SPAM"}, {"INBOX", "UNREAD"}, std::move(done));
}

void GmailAPI::modify(const std::string& id, std::vector<std::string> add, std::vector<std::string> remove,
                      MailCompletion<void> done) {
  // An empty list is still sent: markRead() gives {"addLabelIds":[],"removeLabelIds":["UNREAD"]}.
  const auto body = encoded({{"addLabelIds", std::move(add)}, {"removeLabelIds", std::move(remove)}});
  if (!body) return deliver(std::move(done), std::unexpected(MailError::decode("modify: the labels are not text")));
  authedData("POST", GmailURLs::modify(origins_.gmail, id), *body,
             ignoringBody([done = std::move(done)](MailResult<void> result) mutable { deliver(std::move(done), result); }));
}

void GmailAPI::trash(std::string id, MailCompletion<void> done) {
  authedData("POST", GmailURLs::trash(origins_.gmail, id), std::nullopt,
             ignoringBody([done = std::move(done)](MailResult<void> result) mutable { deliver(std::move(done), result); }));
}

// --- Labels, reply headers, raw messages, sending ---

void GmailAPI::listLabels(MailCompletion<std::vector<GmailLabel>> done) {
  apiGet<std::vector<GmailLabel>>(GmailURLs::labels(origins_.gmail), GmailAnswers::labels,
                                  [done = std::move(done)](MailResult<std::vector<GmailLabel>> labels) mutable {
                                    deliver(std::move(done), std::move(labels));
                                  });
}

void GmailAPI::fetchHeadersForReply(std::string id, MailCompletion<ReplyHeaders> done) {
  apiGet<GmailMessage>(GmailURLs::metadata(origins_.gmail, id, kReplyHeaders), GmailMessage::fromJson,
                       [done = std::move(done)](MailResult<GmailMessage> message) mutable {
                         if (!message) return deliver(std::move(done), std::unexpected(std::move(message.error())));
                         ReplyHeaders headers;
                         headers.threadId = message->threadId;
                         headers.messageID = message->header("Message-ID");
                         headers.references = message->header("References");
                         // Subject and From fall back to empty text; the optional fields keep an
                         // absent header apart from an empty one.
                         headers.subject = message->header("Subject").value_or("");
                         headers.from = message->header("From").value_or("");
                         headers.replyTo = message->header("Reply-To");
                         headers.to = message->header("To");
                         headers.cc = message->header("Cc");
                         deliver(std::move(done), std::move(headers));
                       });
}

void GmailAPI::fetchRawMessage(std::string id, MailCompletion<MessageBytes> done) {
  apiGet<std::string>(GmailURLs::rawMessage(origins_.gmail, id), GmailAnswers::raw,
                      [done = std::move(done)](MailResult<std::string> raw) mutable {
                        if (!raw) return deliver(std::move(done), std::unexpected(std::move(raw.error())));
                        auto bytes = Base64URL::decode(*raw);
                        if (!bytes) return deliver(std::move(done), std::unexpected(MailError::decode("raw message: bad base64url")));
                        deliver(std::move(done), std::move(*bytes));
                      });
}

void GmailAPI::sendMessage(std::string raw, std::optional<std::string> threadId, MailCompletion<SendResult> done) {
  // raw goes into the JSON as given, so the caller must have base64url-encoded it already, as the
  // Gmail interface expects.
  nlohmann::json object{{"raw", std::move(raw)}};
  if (threadId) object["threadId"] = std::move(*threadId);
  const auto body = encoded(object);
  if (!body) return deliver(std::move(done), std::unexpected(MailError::decode("send: the message is not text")));
  authedData("POST", GmailURLs::send(origins_.gmail), *body, [done = std::move(done)](MailResult<std::string> answer) mutable {
    if (!answer) return deliver(std::move(done), std::unexpected(std::move(answer.error())));
    auto result = SendResult::fromJson(*answer);
    if (!result) {
      // The service took the message; only its answer could not be read.
      std::string what = result.error().text;
      // 12 is the length of the prefix: "SendResult: x" ends up as "send: x".
      if (what.starts_with("SendResult: ")) what.erase(0, 12);
      // This error does not mean that the message went unsent, so a caller that simply retried
      // would send it twice.
      return deliver(std::move(done), std::unexpected(MailError::decode("send: " + what)));
    }
    deliver(std::move(done), std::move(*result));
  });
}

// --- Full messages and attachments ---

void GmailAPI::fetchAttachment(std::string messageId, std::string attachmentId, MailCompletion<MessageBytes> done) {
  attachmentBytes(messageId, attachmentId, [done = std::move(done)](MailResult<MessageBytes> bytes) mutable {
    deliver(std::move(done), std::move(bytes));
  });
}

void GmailAPI::attachmentBytes(const std::string& messageId, const std::string& attachmentId, Then<MessageBytes> then) {
  apiGet<std::optional<std::string>>(GmailURLs::attachment(origins_.gmail, messageId, attachmentId), GmailAnswers::attachmentData,
                                     [then = std::move(then)](MailResult<std::optional<std::string>> data) {
                                       if (!data) return then(std::unexpected(std::move(data.error())));
                                       std::optional<MessageBytes> bytes;
                                       if (*data) bytes = Base64URL::decode(**data);
                                       // bytes is unset both when the answer had no data and when
                                       // the data did not decode, so one error covers the two.
                                       if (!bytes) return then(std::unexpected(MailError::decode("attachment: bad base64url")));
                                       then(std::move(*bytes));
                                     });
}

void GmailAPI::fetchFullMessage(std::string id, MailCompletion<GmailFullMessage> done) {
  apiGet<GmailFullMessageRaw>(
      GmailURLs::fullMessage(origins_.gmail, id), GmailFullMessageRaw::fromJson,
      [self = self(), done = std::move(done)](MailResult<GmailFullMessageRaw> raw) mutable {
        if (!raw) return deliver(std::move(done), std::unexpected(std::move(raw.error())));
        // Must precede the next line, which moves the raw message and its payload away. Both
        // objects are shared, because the image fetches can outlast this callback.
        auto bodies = std::make_shared<GmailMessageMap::Bodies>(GmailMessageMap::extractBodies(raw->payload));
        auto message = std::make_shared<GmailFullMessageRaw>(std::move(*raw));
        self->resolveInlineImages(
            bodies->html, bodies->inlineImages, message->id,
            [self, bodies, message, done = std::move(done)](std::optional<std::string> html) mutable {
              GmailFullMessage full;
              // Uses the attachments, so it comes before they are moved into full below.
              full.envelope = GmailMessageMap::fullEnvelope(*message, self->identity(), platform::Clock::now(), bodies->attachments);
              full.bodyHTML = std::move(html);
              full.bodyText = std::move(bodies->text);
              if (message->payload) {
                full.fromFull = message->payload->header("From");
                full.toLine = message->payload->header("To");
                full.ccLine = message->payload->header("Cc");
              }
              full.attachments = std::move(bodies->attachments);
              deliver(std::move(done), std::move(full));
            });
      });
}

void GmailAPI::resolveInlineImages(std::optional<std::string> html, std::vector<GmailMessageMap::GmailInlineImage> images,
                                   std::string messageId, std::function<void(std::optional<std::string>)> then) {
  if (!html || images.empty()) return then(std::move(html));
  // The search is made on a lowered copy so that "CID:" is found too; the original is kept for the
  // result.
  std::string lowered = TextCase::lower(*html);
  if (lowered.find("cid:") == std::string::npos) return then(std::move(html));
  // Images are taken one after another; each fetch is awaited before the next is looked at.
  struct Resolution {
    std::string html;
    std::string lowered;
    std::vector<GmailMessageMap::GmailInlineImage> images;
    std::string messageId;
    std::size_t next = 0;
    // looking is true while the loop runs; fetched is set when a completion arrives during it,
    // that is, before attachmentBytes() has returned.
    bool looking = false;
    bool fetched = false;
    // Shared by the images of one message and counted in decoded bytes, not in the longer base64
    // text that is embedded.
    std::int64_t budget = kInlineImageBudget;
    std::map<std::string, std::string> dataURIs;
    std::function<void(std::optional<std::string>)> then;
  };
  auto resolution = std::make_shared<Resolution>();
  resolution->lowered = std::move(lowered);
  resolution->html = std::move(*html);
  resolution->images = std::move(images);
  resolution->messageId = std::move(messageId);
  resolution->then = std::move(then);

  const auto take = [](Resolution& state, const std::string& key, const GmailMessageMap::GmailInlineImage& image,
                       const MessageBytes& bytes) {
    const auto count = static_cast<std::int64_t>(bytes.size());
    // Passes over one image without stopping the others. From 10,000,000, images of 5,000,000 and
    // 4,000,000 bytes leave 1,000,000; one of 2,000,000 is then left out, yet a later one of
    // 900,000 still fits. Exactly 5,000,000 is allowed.
    if (count == 0 || count > kMaxInlineImageBytes || state.budget < count) return;
    state.budget -= count;
    state.dataURIs[key] = InlineImageRewriter::dataURI(image.mimeType, platform::base64Encode(bytes));
  };
  // Goes through the images until one must be fetched (it then resumes from the fetch's
  // completion) or none is left. A fetch that fails at once resumes the loop instead of
  // nesting a call.
  auto advance = std::make_shared<std::function<void()>>();
  *advance = [self = self(), resolution, take, weakAdvance = std::weak_ptr(advance)]() {
    Resolution& state = *resolution;
    if (state.looking) {
      state.fetched = true;
      return;
    }
    // The closure refers to itself weakly to avoid a cycle. This strong copy is passed to the
    // fetch callback, which keeps the closure and its resolution alive while the answer is
    // awaited.
    const auto again = weakAdvance.lock();
    state.looking = true;
    while (state.next < state.images.size()) {
      const GmailMessageMap::GmailInlineImage& image = state.images[state.next++];
      const std::string key = InlineImageRewriter::normalizeID(image.contentID);
      // Skips ids that are empty, already resolved or not referred to in the HTML, which saves
      // their fetch. An id counts as resolved by success alone, so a second image with the same id
      // gets its turn if the first one failed.
      if (key.empty() || state.dataURIs.contains(key) || state.lowered.find("cid:" + key) == std::string::npos) continue;
      if (image.base64url && !image.base64url->empty()) {
        // Data that came with the message needs no request; if it is bad, the image is dropped.
        if (auto bytes = Base64URL::decode(*image.base64url)) take(state, key, image, *bytes);
        continue;
      }
      if (!image.attachmentId || image.attachmentId->empty()) continue;
      // Cleared before the call, since the completion may set it before attachmentBytes() returns;
      // cleared afterwards, the mark would be lost and the loop would wait for an answer already
      // given.
      state.fetched = false;
      self->attachmentBytes(state.messageId, *image.attachmentId,
                            [resolution, take, key, image, again](MailResult<MessageBytes> bytes) {
                              if (bytes) take(*resolution, key, image, *bytes);
                              (*again)();
                            });
      // Still waiting: the loop ends here, and looking is cleared so that the completion can start
      // it again.
      if (!state.fetched) {
        state.looking = false;
        return;
      }
    }
    state.looking = false;
    auto then = std::move(state.then);
    // With nothing resolved, the original HTML goes back as it was.
    if (state.dataURIs.empty()) return then(std::move(state.html));
    then(InlineImageRewriter::rewrite(state.html, state.dataURIs));
  };
  (*advance)();
}

}  // namespace mail
