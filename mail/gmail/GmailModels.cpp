/*
 * Decodes Gmail's JSON answers into typed records. Each public decoder goes through decodeAnswer,
 * which checks the nesting, parses the text, insists on a top-level object and then runs the
 * record's own decoder on it. The inner decoders report plain failure text; array and payload
 * levels put their position in front of it, and decodeAnswer adds the record's name and makes it a
 * MailError. The first failure ends the decoding, so a caller gets a whole record or an error,
 * never a partial record. The header lookups at the end of the chain work on records already
 * decoded.
 */
#include "mail/gmail/GmailModels.h"

#include "app/TextCase.h"
#include "mail/model/MailJson.h"
#include "platform/JsonNesting.h"

#include <utility>

namespace mail {
namespace {

using MailJson::Failure;
using MailJson::Json;

// Inside the decoders an error is only text, which lets each level put its own position in front
// before decodeAnswer wraps it.
template <class T>
using Decoded = std::expected<T, Failure>;

std::string quoted(const char* key) { return std::string("\"") + key + "\""; }

// The member, or null when it is missing or JSON null.
const Json* present(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  // The pointer borrows from object, so it is valid only while the parsed document lives
  // unchanged.
  return &*found;
}

// Keeps an absent array apart from an empty one: a missing or null key gives an empty optional,
// while [] gives a vector without elements. decodeElement takes one JSON value and returns a
// Decoded<T>; the first element it refuses fails the whole array.
template <class T, class Element>
Decoded<std::optional<std::vector<T>>> optionalArray(const Json& object, const char* key, Element decodeElement) {
  const Json* value = present(object, key);
  if (value == nullptr) return std::optional<std::vector<T>>();
  if (!value->is_array()) return std::unexpected("expected an array for " + quoted(key));
  std::vector<T> elements;
  elements.reserve(value->size());
  for (std::size_t index = 0; index < value->size(); ++index) {
    auto element = decodeElement((*value)[index]);
    // Indexes count from 0, so a failure in the second header starts with "headers"[1]. In nested
    // parts the prefixes add up from the outside in, as in "parts"[0]: "parts"[2]: and then the
    // cause.
    if (!element) return std::unexpected(quoted(key) + "[" + std::to_string(index) + "]: " + element.error());
    elements.push_back(std::move(*element));
  }
  return std::optional<std::vector<T>>(std::move(elements));
}

Decoded<std::string> stringElement(const Json& value) {
  if (!value.is_string()) return std::unexpected(Failure("expected a string"));
  return value.get<std::string>();
}

// Both keys are required, but their values may be any JSON string. As an element decoder for
// optionalArray it has to check for an object itself, since array elements arrive unchecked.
Decoded<GmailHeader> header(const Json& object) {
  if (!object.is_object()) return std::unexpected(Failure("expected an object"));
  auto name = MailJson::requiredString(object, "name");
  if (!name) return std::unexpected(name.error());
  auto value = MailJson::requiredString(object, "value");
  if (!value) return std::unexpected(value.error());
  return GmailHeader{std::move(*name), std::move(*value)};
}

Decoded<std::optional<std::vector<GmailHeader>>> headers(const Json& object) {
  return optionalArray<GmailHeader>(object, "headers", header);
}

// A reference without either ID fails, and through optionalArray the whole message list fails with
// it.
Decoded<MessageRef> messageRef(const Json& object) {
  if (!object.is_object()) return std::unexpected(Failure("expected an object"));
  auto id = MailJson::requiredString(object, "id");
  if (!id) return std::unexpected(id.error());
  auto threadId = MailJson::requiredString(object, "threadId");
  if (!threadId) return std::unexpected(threadId.error());
  return MessageRef{std::move(*id), std::move(*threadId)};
}

Decoded<GmailBody> body(const Json& object) {
  // Names the key itself because part passes this error on without a prefix.
  if (!object.is_object()) return std::unexpected(Failure("expected an object for \"body\""));
  GmailBody decoded;
  auto size = MailJson::optionalInteger(object, "size");
  if (!size) return std::unexpected(size.error());
  decoded.size = *size;
  auto data = MailJson::optionalString(object, "data");
  if (!data) return std::unexpected(data.error());
  decoded.data = std::move(*data);
  auto attachmentId = MailJson::optionalString(object, "attachmentId");
  if (!attachmentId) return std::unexpected(attachmentId.error());
  decoded.attachmentId = std::move(*attachmentId);
  return decoded;
}

// Decodes a part and, through optionalArray, its children. depth is 1 for the root, so with
// kMaxDepth at 64 a tree of 64 levels decodes and a part on level 65 fails the whole message. The
// test comes first so that the recursion stops before that part is looked at.
Decoded<GmailPart> part(const Json& object, int depth) {
  if (depth > GmailPart::kMaxDepth) return std::unexpected(Failure("parts nested too deep"));
  if (!object.is_object()) return std::unexpected(Failure("expected an object"));
  GmailPart decoded;
  auto mimeType = MailJson::optionalString(object, "mimeType");
  if (!mimeType) return std::unexpected(mimeType.error());
  decoded.mimeType = std::move(*mimeType);
  auto filename = MailJson::optionalString(object, "filename");
  if (!filename) return std::unexpected(filename.error());
  decoded.filename = std::move(*filename);
  auto partHeaders = headers(object);
  if (!partHeaders) return std::unexpected(partHeaders.error());
  decoded.headers = std::move(*partHeaders);
  // A missing or null body is no failure and leaves the part without one, whereas a body of
  // another type is refused.
  if (const Json* value = present(object, "body")) {
    auto partBody = body(*value);
    if (!partBody) return std::unexpected(partBody.error());
    decoded.body = std::move(*partBody);
  }
  // The lambda carries the depth through optionalArray, which knows nothing of it. A part without
  // "parts" ends the recursion.
  auto children = optionalArray<GmailPart>(object, "parts", [depth](const Json& child) { return part(child, depth + 1); });
  if (!children) return std::unexpected(children.error());
  decoded.parts = std::move(*children);
  return decoded;
}

// The keys a metadata and a full message share.
template <class Message>
std::expected<void, Failure> messageFields(const Json& object, Message& message) {
  // Fields are written into message as they are read, so after a failure it is only partly filled;
  // both callers then drop it and return the error.
  auto id = MailJson::requiredString(object, "id");
  if (!id) return std::unexpected(id.error());
  message.id = std::move(*id);
  auto threadId = MailJson::requiredString(object, "threadId");
  if (!threadId) return std::unexpected(threadId.error());
  message.threadId = std::move(*threadId);
  auto labelIds = optionalArray<std::string>(object, "labelIds", stringElement);
  if (!labelIds) return std::unexpected(labelIds.error());
  message.labelIds = std::move(*labelIds);
  auto snippet = MailJson::optionalString(object, "snippet");
  if (!snippet) return std::unexpected(snippet.error());
  message.snippet = std::move(*snippet);
  auto internalDate = MailJson::optionalString(object, "internalDate");
  if (!internalDate) return std::unexpected(internalDate.error());
  message.internalDate = std::move(*internalDate);
  return {};
}

// Parses one answer (refusing nesting that could drive the parser past the stack) and decodes
// its top-level object, naming the record in a failure.
template <class T, class Decode>
std::expected<T, MailError> decodeAnswer(const char* record, std::string_view json, Decode decode) {
  const auto fail = [record](const Failure& what) { return std::unexpected(MailError::decode(std::string(record) + ": " + what)); };
  // The order matters: the nesting is measured on the raw text before the parser sees it.
  if (!platform::JsonNesting::isWithin(json)) return fail("the data is nested too deep");
  auto parsed = MailJson::parse(json);
  if (!parsed) return fail(parsed.error());
  // Valid JSON such as [] or "x" stops here, so the decoders passed in can look up keys without
  // checking the top level again.
  if (!parsed->is_object()) return fail("expected an object");
  Decoded<T> decoded = decode(*parsed);
  if (!decoded) return fail(decoded.error());
  return std::move(*decoded);
}

}  // namespace

std::optional<std::string> firstHeader(const std::optional<std::vector<GmailHeader>>& headers, std::string_view name) {
  if (!headers) return std::nullopt;
  // Both names are lowered, so "Message-ID" finds a header sent as "Message-Id". With duplicates
  // the first in the list wins, and a header with an empty value is returned as "", not as absent.
  const std::string wanted = TextCase::lower(name);
  for (const GmailHeader& header : *headers) {
    if (TextCase::lower(header.name) == wanted) return header.value;
  }
  return std::nullopt;
}

std::optional<std::string> GmailMessage::header(std::string_view name) const {
  if (!payload) return std::nullopt;
  return firstHeader(payload->headers, name);
}

std::optional<std::string> GmailPart::header(std::string_view name) const { return firstHeader(headers, name); }

std::expected<MessageListResponse, MailError> MessageListResponse::fromJson(std::string_view json) {
  return decodeAnswer<MessageListResponse>("MessageListResponse", json, [](const Json& object) -> Decoded<MessageListResponse> {
    MessageListResponse list;
    // An answer without "messages" decodes with the list absent, so callers must test the optional
    // before going through it.
    auto messages = optionalArray<MessageRef>(object, "messages", messageRef);
    if (!messages) return std::unexpected(messages.error());
    list.messages = std::move(*messages);
    auto token = MailJson::optionalString(object, "nextPageToken");
    if (!token) return std::unexpected(token.error());
    list.nextPageToken = std::move(*token);
    auto estimate = MailJson::optionalInteger(object, "resultSizeEstimate");
    if (!estimate) return std::unexpected(estimate.error());
    list.resultSizeEstimate = *estimate;
    return list;
  });
}

std::expected<GmailMessage, MailError> GmailMessage::fromJson(std::string_view json) {
  return decodeAnswer<GmailMessage>("GmailMessage", json, [](const Json& object) -> Decoded<GmailMessage> {
    GmailMessage message;
    if (auto shared = messageFields(object, message); !shared) return std::unexpected(shared.error());
    // Only the payload's headers are read here. Other keys in it, such as "body" or "parts", are
    // skipped without a type check and cannot fail the message.
    if (const Json* value = present(object, "payload")) {
      if (!value->is_object()) return std::unexpected(Failure("expected an object for \"payload\""));
      auto payloadHeaders = headers(*value);
      if (!payloadHeaders) return std::unexpected("\"payload\": " + payloadHeaders.error());
      message.payload = GmailPayload{std::move(*payloadHeaders)};
    }
    return message;
  });
}

std::expected<GmailFullMessageRaw, MailError> GmailFullMessageRaw::fromJson(std::string_view json) {
  return decodeAnswer<GmailFullMessageRaw>("GmailFullMessageRaw", json,
                                           [](const Json& object) -> Decoded<GmailFullMessageRaw> {
                                             GmailFullMessageRaw message;
                                             if (auto shared = messageFields(object, message); !shared) {
                                               return std::unexpected(shared.error());
                                             }
                                             if (const Json* value = present(object, "payload")) {
                                               // The root counts as level 1 towards the depth
                                               // limit. Unlike the metadata form, this decodes the
                                               // whole tree, so one bad part anywhere fails the
                                               // message.
                                               auto root = part(*value, 1);
                                               if (!root) return std::unexpected("\"payload\": " + root.error());
                                               message.payload = std::move(*root);
                                             }
                                             return message;
                                           });
}

std::expected<std::vector<GmailLabel>, MailError> GmailAnswers::labels(std::string_view json) {
  return decodeAnswer<std::vector<GmailLabel>>("Resp", json, [](const Json& object) -> Decoded<std::vector<GmailLabel>> {
    // GmailLabel::fromJson takes text, so each element is written out again and parsed a second
    // time. With the replace handler, dump substitutes invalid UTF-8 where the default handler
    // would throw.
    auto labels = optionalArray<GmailLabel>(object, "labels", [](const Json& element) -> Decoded<GmailLabel> {
      // The label's own strict decoder, handed the element's text.
      auto label = GmailLabel::fromJson(element.dump(-1, ' ', false, Json::error_handler_t::replace));
      if (!label) {
        std::string what = label.error().text;
        // Removes the 12 characters of the inner record's name, so the final message names only
        // the outer record, as in Resp: "labels"[0]: and then the cause.
        if (what.starts_with("GmailLabel: ")) what.erase(0, 12);
        return std::unexpected(std::move(what));
      }
      return std::move(*label);
    });
    if (!labels) return std::unexpected(labels.error());
    return labels->value_or(std::vector<GmailLabel>{});
  });
}

std::expected<std::string, MailError> GmailAnswers::raw(std::string_view json) {
  // The key is required, so an answer without it is a failure and not an empty message. The text
  // is returned still encoded.
  return decodeAnswer<std::string>("RawEnvelope", json,
                                   [](const Json& object) { return MailJson::requiredString(object, "raw"); });
}

std::expected<std::optional<std::string>, MailError> GmailAnswers::attachmentData(std::string_view json) {
  return decodeAnswer<std::optional<std::string>>("AttachmentBody", json,
                                                  [](const Json& object) -> Decoded<std::optional<std::string>> {
                                                    // The size is decoded only for its type check: a
                                                    // value that is not an integer fails the answer, and
                                                    // a good one is then dropped.
                                                    auto size = MailJson::optionalInteger(object, "size");
                                                    if (!size) return std::unexpected(size.error());
                                                    // Missing data is a success holding an empty
                                                    // optional, so callers have two things to test: the
                                                    // result and the optional inside it.
                                                    return MailJson::optionalString(object, "data");
                                                  });
}

}  // namespace mail
