/*
 * Carries out the mail operations as Microsoft Graph requests. They all pass through authedData,
 * which attaches the access token; reads that expect JSON go through apiGet, which also decodes
 * the answer. Message ids become path segments in messageURL, and one that cannot be escaped
 * travels on as an empty optional that authedData refuses, so callers need no check of their own.
 * The public operations report both success and failure through deliver. Loading a full message
 * can take several requests, each started from the answer to the one before: the message, its
 * attachment list, then its inline images one by one.
 */
#include "mail/graph/GraphMailAPI.h"

#include "app/TextCase.h"
#include "mail/graph/GraphModels.h"
#include "mail/message/Base64URL.h"
#include "mail/message/InlineImageRewriter.h"
#include "mail/model/MailJson.h"
#include "mail/rest/RestURLs.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "platform/JsonNesting.h"

#include <algorithm>
#include <map>
#include <set>

namespace mail {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Names go as written ("$top"); values are escaped so the server receives them unchanged.
std::string withQuery(const std::string& url, const Items& items) {
  std::string out = url;
  // The first pair is joined with "?" and later ones with "&", so the url must not have a query
  // yet. The pairs $top=25 and $select=id give url?$top=25&$select=id; without pairs the url comes
  // back unchanged.
  char separator = '?';
  for (const auto& [name, value] : items) {
    out.push_back(separator);
    separator = '&';
    out += name;
    out.push_back('=');
    // A pair with an empty name is encoded as "=value", and substr(1) drops that "=" because the
    // line above has already written one. The value is escaped as in other queries, while the "$"
    // of the name stays out of the escaping.
    out += RestURLs::query({{"", value}}).substr(1);
  }
  return out;
}

// Adapts a decoder that reports failure as text to the MailResult that apiGet works with; the text
// ends up inside a decode error.
template <class T>
std::function<MailResult<T>(std::string_view)> decoding(std::expected<T, std::string> (*decode)(std::string_view)) {
  return [decode](std::string_view body) -> MailResult<T> {
    auto decoded = decode(body);
    if (!decoded) return std::unexpected(MailError::decode(decoded.error()));
    return std::move(*decoded);
  };
}

// Newest first; equal dates keep the server's order.
std::vector<Envelope> newestFirst(std::vector<Envelope> envelopes) {
  std::ranges::stable_sort(envelopes, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
  return envelopes;
}

}  // namespace

// Looks for {"error":{"code":"..."}}. A body of any other shape answers false, so an unreadable
// refusal is not taken for a missing permission.
bool GraphMailAPI::isInsufficientScope(std::string_view body) {
  if (!platform::JsonNesting::isWithin(body)) return false;
  const auto parsed = MailJson::parse(body);
  if (!parsed || !parsed->is_object()) return false;
  const auto error = parsed->find("error");
  if (error == parsed->end() || !error->is_object()) return false;
  const auto code = error->find("code");
  if (code == error->end() || !code->is_string()) return false;
  const std::string text = code->get<std::string>();
  // The three names are compared with exact case, the last test without it:
  // "Authorization_RequestDenied" matches by containing "authorization", while "ErrorItemNotFound"
  // matches nothing.
  return text == "ErrorAccessDenied" || text == "AuthorizationRequestDenied" || text == "accessDenied" ||
         TextCase::lower(text).find("authorization") != std::string::npos;
}

// The rest is appended unescaped and may be empty, which addresses the message itself. Id "A1"
// with "/move" gives a path ending in "/me/messages/A1/move".
std::optional<std::string> GraphMailAPI::messageURL(std::string_view id, std::string_view rest) const {
  auto segment = RestURLs::segment(id);
  if (!segment) return std::nullopt;
  return graphBase_ + "/me/messages/" + *segment + std::string(rest);
}

void GraphMailAPI::authedData(std::string method, std::optional<std::string> url, std::optional<std::string> body,
                              std::string contentType, Headers headers, Then<std::string> then) {
  // The one place where an id that could not be escaped turns into an error. It is reported
  // through then at once, before any request is made.
  if (!url || url->empty()) return then(std::unexpected(MailError::http(-1, "bad url")));
  auto request = std::make_shared<posix::HttpRequest>();
  request->method = std::move(method);
  request->url = std::move(*url);
  request->timeoutSeconds = kRequestSeconds;
  if (body) request->body = std::move(*body);
  // The token is a parameter and the request is shared, so the same request can be signed again
  // with another token. hasBody is still right after the move above: moving the string out of an
  // optional leaves the optional engaged.
  auto authorised = [request, headers = std::move(headers), contentType = std::move(contentType),
                           hasBody = body.has_value()](const std::string& token) {
    // Headers are set on a copy, so signing twice does not pile up two Authorization headers.
    posix::HttpRequest copy = *request;
    copy.headers = {{"Authorization", "Bearer " + token}};
    copy.headers.insert(copy.headers.end(), headers.begin(), headers.end());
    // Decided by whether a body was given, not by its length: an empty string still counts as a
    // body and gets its content type.
    if (hasBody) copy.headers.emplace_back("Content-Type", contentType);
    else if (copy.method != "GET") copy.headers.emplace_back("Content-Type", "");  // no form type added for us
    copy.headers.emplace_back("Accept", "");  // an empty value keeps the transport's default off the wire
    return copy;
  };
  sendSigned(std::move(authorised), std::move(then));
}

// Callers name T themselves, since it cannot be deduced from the lambda they pass as then.
template <class T, class Decode>
void GraphMailAPI::apiGet(std::optional<std::string> url, Decode decode, Headers headers, Then<T> then) {
  authedData("GET", std::move(url), std::nullopt, "", std::move(headers), decodedInto<T>(std::move(decode), std::move(then)));
}

// --- Reading ---

void GraphMailAPI::getProfile(MailCompletion<GmailProfile> done) {
  // Adds delivery to the caller on top of profile, which answers through a bare callback so that
  // signing in can use it as well.
  profile([done = std::move(done)](MailResult<GmailProfile> result) mutable { deliver(std::move(done), std::move(result)); });
}

void GraphMailAPI::profile(Then<GmailProfile> then) {
  // A known address is answered from memory, and then runs before this call returns. Otherwise it
  // runs when the request ends, so callers must cope with both.
  if (!email_.empty()) return then(GmailProfile{email_, std::nullopt, std::nullopt});
  apiGet<GraphUser>(graphBase_ + "/me?$select=mail,userPrincipalName,displayName", decoding(&GraphDecode::user), {},
                    [self = self(), then = std::move(then)](MailResult<GraphUser> user) {
                      if (!user) return then(std::unexpected(std::move(user.error())));
                      // An account without a mail value falls back to its userPrincipalName. If
                      // both are missing the address is empty, and that still counts as success.
                      std::string address = user->mail.value_or(user->userPrincipalName.value_or(""));
                      // Tested again because an overlapping operation may have filled email_ while
                      // this request was under way; the first value stays.
                      if (self->email_.empty()) self->email_ = address;
                      then(GmailProfile{std::move(address), std::nullopt, std::nullopt});
                    });
}

void GraphMailAPI::inboxUnreadCount(MailCompletion<std::int64_t> done) {
  apiGet<GraphFolderCounts>(graphBase_ + "/me/mailFolders/inbox?$select=unreadItemCount,totalItemCount",
                            decoding(&GraphDecode::folderCounts), {},
                            [done = std::move(done)](MailResult<GraphFolderCounts> counts) mutable {
                              if (!counts) return deliver(std::move(done), std::unexpected(std::move(counts.error())));
                              // A folder answer without the count is read as zero unread, not as
                              // an error.
                              deliver(std::move(done), counts->unreadItemCount.value_or(0));
                            });
}

void GraphMailAPI::listMessages(std::optional<std::string> url, Headers headers, MailCompletion<std::vector<Envelope>> done) {
  apiGet<GraphMessageList>(std::move(url), decoding(&GraphDecode::messageList), std::move(headers),
                           [self = self(), done = std::move(done)](MailResult<GraphMessageList> list) mutable {
                             if (!list) return deliver(std::move(done), std::unexpected(std::move(list.error())));
                             std::vector<Envelope> envelopes;
                             // Read once, so that all envelopes of one answer are built against
                             // the same moment.
                             const platform::Date now = platform::Clock::now();
                             // An answer without a value array gives an empty list.
                             for (const GraphMessage& message : list->value.value_or(std::vector<GraphMessage>{})) {
                               envelopes.push_back(GraphMap::envelope(message, self->accountId(), self->email_, now));
                             }
                             // Sorted here as well as on the server, because search sends no
                             // $orderby and shares this method.
                             deliver(std::move(done), newestFirst(std::move(envelopes)));
                           });
}

void GraphMailAPI::listInboxMessages(std::int64_t max, bool unreadOnly, MailCompletion<std::vector<Envelope>> done) {
  // With max 20 and unreadOnly the query asks for $filter, $top=20, $orderby and $select in that
  // order. max is passed on as given, and kEnvelopeFields limits the answer to what an envelope is
  // built from.
  Items items;
  if (unreadOnly) items.emplace_back("$filter", "isRead eq false");
  items.emplace_back("$top", std::to_string(max));
  items.emplace_back("$orderby", "receivedDateTime desc");
  items.emplace_back("$select", kEnvelopeFields);
  listMessages(withQuery(graphBase_ + "/me/mailFolders/inbox/messages", items), {}, std::move(done));
}

void GraphMailAPI::listUnread(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  listInboxMessages(max, true, std::move(done));
}

void GraphMailAPI::listInbox(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  listInboxMessages(max, false, std::move(done));
}

void GraphMailAPI::search(std::string query, std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  // The quotes are part of the $search syntax and are escaped with the value by withQuery. The
  // ConsistencyLevel header goes with the search alone; the inbox listings send no extra header.
  const Items items{{"$search", "\"" + query + "\""}, {"$top", std::to_string(max)}, {"$select", kEnvelopeFields}};
  listMessages(withQuery(graphBase_ + "/me/messages", items), {{"ConsistencyLevel", "eventual"}}, std::move(done));
}

void GraphMailAPI::listLabels(MailCompletion<std::vector<GmailLabel>> done) {
  // Asks for up to 100 folders in one answer. The labels keep the server's order.
  apiGet<GraphMailFolderList>(graphBase_ + "/me/mailFolders?$top=100&$select=id,displayName,unreadItemCount,totalItemCount",
                              decoding(&GraphDecode::mailFolderList), {},
                              [done = std::move(done)](MailResult<GraphMailFolderList> list) mutable {
                                if (!list) return deliver(std::move(done), std::unexpected(std::move(list.error())));
                                std::vector<GmailLabel> labels;
                                for (const GraphMailFolder& folder : list->value.value_or(std::vector<GraphMailFolder>{})) {
                                  labels.push_back(GraphMap::label(folder));
                                }
                                deliver(std::move(done), std::move(labels));
                              });
}

void GraphMailAPI::fetchHeadersForReply(std::string id, MailCompletion<ReplyHeaders> done) {
  // $select must name each field that the reply headers are built from, since Graph leaves out
  // those that are not listed; the message body is not fetched.
  apiGet<GraphMessage>(messageURL(id, "?$select=conversationId,internetMessageId,subject,from,toRecipients,ccRecipients,"
                                      "replyTo,internetMessageHeaders"),
                       decoding(&GraphDecode::message), {}, [done = std::move(done)](MailResult<GraphMessage> message) mutable {
                         if (!message) return deliver(std::move(done), std::unexpected(std::move(message.error())));
                         deliver(std::move(done), GraphMap::replyHeaders(*message));
                       });
}

void GraphMailAPI::fetchFullMessage(std::string id, MailCompletion<GmailFullMessage> done) {
  apiGet<GraphMessage>(
      messageURL(id, std::string("?$select=") + kEnvelopeFields + ",toRecipients,ccRecipients,body"),
      decoding(&GraphDecode::message), {}, [self = self(), id, done = std::move(done)](MailResult<GraphMessage> message) mutable {
        if (!message) return deliver(std::move(done), std::unexpected(std::move(message.error())));
        // Shared because the message is filled in over several callbacks, and each later one has
        // to reach the same object after this one has returned.
        auto full = std::make_shared<GmailFullMessage>();
        full->envelope = GraphMap::envelope(*message, self->accountId(), self->email_, platform::Clock::now());
        if (message->body && message->body->content) {
          // Only the two types the service names: anything else is neither body.
          const std::string type = TextCase::lower(message->body->contentType.value_or(""));
          if (type == "html") full->bodyHTML = message->body->content;
          if (type == "text") full->bodyText = message->body->content;
        }
        const auto nonEmpty = [](std::string text) -> std::optional<std::string> {
          if (text.empty()) return std::nullopt;
          return text;
        };
        full->fromFull = GraphMap::recipientString(message->from);  // kept even when empty
        full->toLine = nonEmpty(GraphMap::recipientListString(message->toRecipients));
        full->ccLine = nonEmpty(GraphMap::recipientListString(message->ccRecipients));
        // Searched in lower case so that src="CID:logo" counts too. It can be true only when there
        // is an HTML body, and the uses of bodyHTML further down rely on that.
        const bool referencesParts = full->bodyHTML && TextCase::lower(*full->bodyHTML).find("cid:") != std::string::npos;
        // Graph does not count inline images in hasAttachments, so a body that refers to cid:
        // parts needs the attachment list even when the flag is false. If neither holds, the
        // message is finished with a single request.
        if (!message->hasAttachments.value_or(false) && !referencesParts) return deliver(std::move(done), std::move(*full));
        self->apiGet<std::optional<GraphAttachmentList>>(
            self->messageURL(id, "/attachments?$select=id,name,contentType,size,isInline,contentId"),
            decoding(&GraphDecode::attachmentList), {},
            [self, id, full, referencesParts, done = std::move(done)](MailResult<std::optional<GraphAttachmentList>> list) mutable {
              if (!list) return deliver(std::move(done), std::move(*full));  // the message reads without them
              full->attachments = GraphMap::attachments(*list);
              std::vector<GraphAttachment> images;
              if (referencesParts && *list && (*list)->value) {
                for (const GraphAttachment& item : *(*list)->value) {
                  // contentId links the image to the body and id is needed to fetch it.
                  // inlineImages dereferences both without a test, so an entry lacking either must
                  // be dropped here.
                  if (item.isInline.value_or(false) && item.contentId && !item.contentId->empty() && item.id && !item.id->empty()) {
                    images.push_back(item);
                  }
                }
              }
              if (images.empty()) return deliver(std::move(done), std::move(*full));
              // The body is passed as a copy, and full keeps the original until the rewritten one
              // replaces it.
              self->inlineImages(*full->bodyHTML, id, std::move(images), [full, done = std::move(done)](std::string html) mutable {
                full->bodyHTML = std::move(html);
                deliver(std::move(done), std::move(*full));
              });
            });
      });
}

// Fetches the images that the body refers to and hands then the HTML with them embedded as data
// URIs. A failed, empty or oversized image is left out and the others go on; if none can be
// embedded, then gets the HTML unchanged. Each image must have both id and contentId set.
void GraphMailAPI::inlineImages(std::string html, std::string messageId, std::vector<GraphAttachment> images,
                                std::function<void(std::string)> then) {
  // One image after another, each awaited before the next is looked at.
  struct State {
    std::string html;
    // A lower-case copy used only for finding references; the rewriting works on html, which keeps
    // its case.
    std::string lowered;
    std::vector<GraphAttachment> images;
    std::string messageId;
    std::size_t next = 0;
    // What is left for all images together, counted in bytes before base64 makes them about a
    // third longer. Two images of 5,000,000 bytes use up the 10,000,000, and a third is dropped
    // after its fetch whatever its size.
    std::int64_t budget = kInlineImageBudget;
    // Maps a normalized content id to its data URI. Only images that were embedded are in here, so
    // the map also tells which ids are done.
    std::map<std::string, std::string> dataURIs;
    std::function<void(std::string)> then;
  };
  auto state = std::make_shared<State>();
  state->lowered = TextCase::lower(html);
  state->html = std::move(html);
  state->images = std::move(images);
  state->messageId = std::move(messageId);
  state->then = std::move(then);
  // The function has to refer to itself to go on after each fetch. It holds only a weak pointer,
  // because a strong one stored inside it would keep it alive forever.
  auto step = std::make_shared<std::function<void()>>();
  *step = [self = self(), state, weakStep = std::weak_ptr(step)]() {
    while (state->next < state->images.size()) {
      // The index advances before any test, so a skipped or failed image is not looked at again
      // and the loop is bound to end.
      const GraphAttachment& image = state->images[state->next++];
      const std::string key = InlineImageRewriter::normalizeID(*image.contentId);
      // Only an image already embedded is skipped: a later copy of one that failed or was too
      // large is still tried.
      if (key.empty() || state->dataURIs.contains(key) || state->lowered.find("cid:" + key) == std::string::npos) continue;
      // This strong pointer travels with the request and keeps the function alive once
      // inlineImages has returned. The lock succeeds because whoever is running the function holds
      // it.
      const auto again = weakStep.lock();
      const std::string mimeType = image.contentType.value_or("");
      // An id that cannot be one path segment fails as a fetch would, without a request.
      const auto segment = RestURLs::segment(*image.id);
      self->authedData("GET", segment ? self->messageURL(state->messageId, "/attachments/" + *segment + "/$value") : std::nullopt,
                       std::nullopt, "", {}, [state, key, mimeType, again](MailResult<std::string> bytes) {
                         if (bytes) {
                           const auto count = static_cast<std::int64_t>(bytes->size());
                           // An empty answer is not embedded. The limit for one image and the
                           // remaining budget must both hold, and only an image that is kept
                           // reduces the budget, so a large one that was refused does not crowd
                           // out smaller ones after it.
                           if (count > 0 && count <= kMaxInlineImageBytes && count <= state->budget) {
                             state->budget -= count;
                             state->dataURIs[key] = InlineImageRewriter::dataURI(mimeType, platform::base64Encode(*bytes));
                           }
                         }
                         // Resumed from the main queue, so a long list never nests deeply.
                         platform::MainQueue::async([again] { (*again)(); });
                       });
      // Leaves the loop with one request under way; its callback runs the function again, which
      // continues at next. Without this return all the images would be requested at once.
      return;
    }
    // Reached when no image is left. The callback is moved out first, so the state no longer owns
    // it while it runs.
    auto then = std::move(state->then);
    if (state->dataURIs.empty()) return then(std::move(state->html));
    then(InlineImageRewriter::rewrite(state->html, state->dataURIs));
  };
  (*step)();
}

// --- Bytes, actions and sending ---

void GraphMailAPI::bytes(std::optional<std::string> url, MailCompletion<MessageBytes> done) {
  // For content that is passed on undecoded. The bytes are copied by iterator, so zero bytes
  // inside an attachment do not cut it short.
  authedData("GET", std::move(url), std::nullopt, "", {}, [done = std::move(done)](MailResult<std::string> body) mutable {
    if (!body) return deliver(std::move(done), std::unexpected(std::move(body.error())));
    deliver(std::move(done), MessageBytes(body->begin(), body->end()));
  });
}

void GraphMailAPI::fetchRawMessage(std::string id, MailCompletion<MessageBytes> done) {
  // On a message, /$value returns its MIME source instead of the JSON resource.
  bytes(messageURL(id, "/$value"), std::move(done));
}

void GraphMailAPI::fetchAttachment(std::string messageId, std::string attachmentId, MailCompletion<MessageBytes> done) {
  // Escaped separately because messageURL takes care of the message id alone. If either id fails,
  // the optional is empty and the fetch ends as a bad url.
  const auto attachment = RestURLs::segment(attachmentId);
  bytes(attachment ? messageURL(messageId, "/attachments/" + *attachment + "/$value") : std::nullopt, std::move(done));
}

void GraphMailAPI::patchIsRead(std::string id, bool isRead, MailCompletion<void> done) {
  // The empty rest addresses the message itself. The answer's body is ignored; only success or
  // failure is passed on.
  authedData("PATCH", messageURL(id, ""), isRead ? R"({"isRead":true})" : R"({"isRead":false})", "application/json", {},
             [done = std::move(done)](MailResult<std::string> body) mutable {
               if (!body) return deliver(std::move(done), std::unexpected(std::move(body.error())));
               deliver(std::move(done), MailResult<void>());
             });
}

void GraphMailAPI::move(std::string id, std::string destination, MailCompletion<void> done) {
  // Built with the JSON library so that the destination is quoted properly. The callers below pass
  // Graph's well-known folder names, which are accepted in place of a folder id, so no folder
  // lookup is needed first.
  const std::string body = MailJson::Json{{"destinationId", destination}}.dump();
  authedData("POST", messageURL(id, "/move"), body, "application/json", {},
             [done = std::move(done)](MailResult<std::string> answer) mutable {
               if (!answer) return deliver(std::move(done), std::unexpected(std::move(answer.error())));
               deliver(std::move(done), MailResult<void>());
             });
}

void GraphMailAPI::markRead(std::string id, MailCompletion<void> done) { patchIsRead(std::move(id), true, std::move(done)); }
void GraphMailAPI::markUnread(std::string id, MailCompletion<void> done) { patchIsRead(std::move(id), false, std::move(done)); }
void GraphMailAPI::archive(std::string id, MailCompletion<void> done) { move(std::move(id), "archive", std::move(done)); }
void GraphMailAPI::reportSpam(std::string id, MailCompletion<void> done) { move(std::move(id), "junkemail", std::move(done)); }
void GraphMailAPI::trash(std::string id, MailCompletion<void> done) { move(std::move(id), "deleteditems", std::move(done)); }

void GraphMailAPI::sendMessage(std::string raw, std::optional<std::string> threadId, MailCompletion<SendResult> done) {
  // The payload arrives as base64url, but sendMail takes a MIME message in standard base64, sent
  // as text/plain. It is therefore decoded and encoded again: the bytes FB FF come in as "-_8" and
  // go out as "+/8=". A payload that does not decode fails before any request.
  const auto decoded = Base64URL::decode(raw);
  if (!decoded) return deliver(std::move(done), std::unexpected(MailError::decode("send: bad base64url payload")));
  authedData("POST", graphBase_ + "/me/sendMail", platform::base64Encode(*decoded), "text/plain", {},
             [threadId = std::move(threadId), done = std::move(done)](MailResult<std::string> answer) mutable {
               if (!answer) return deliver(std::move(done), std::unexpected(std::move(answer.error())));
               // sendMail returns no message, so the id is left empty. The thread is the one the
               // caller passed in, or empty if there was none, and is not confirmed by the server.
               deliver(std::move(done), SendResult{"", threadId.value_or("")});
             });
}

}  // namespace mail
