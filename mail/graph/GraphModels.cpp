/*
 * Turns Microsoft Graph's JSON answers into typed records, and those records into the mail records
 * shared with other providers. A GraphDecode function hands the raw body to decodeBody, which
 * checks nesting, parses, runs one record decoder and puts the record's name in front of any
 * error. Record decoders go through decodeObject, whose Fields reader keeps the first failure and
 * makes later reads do nothing, so a decoder can list its keys without checking each one. GraphMap
 * then works on decoded records alone and fills gaps with defaults or leaves them empty.
 */
#include "mail/graph/GraphModels.h"

#include "app/InternetDateTime.h"
#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "mail/model/MailJson.h"
#include "platform/JsonNesting.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>

namespace mail {
namespace {

using MailJson::Json;
template <class T>
using Decoded = std::expected<T, std::string>;

// Reads optional fields of one object; the first failure sticks.
class Fields {
 public:
  // Keeps a reference, not a copy, so the JSON object must outlive the reader; decodeObject holds
  // both within one call.
  explicit Fields(const Json& object) : object_(object) {}
  void text(const char* key, std::optional<std::string>& out) { take(MailJson::optionalString(object_, key), out); }
  void integer(const char* key, std::optional<std::int64_t>& out) { take(MailJson::optionalInteger(object_, key), out); }
  void flag(const char* key, std::optional<bool>& out) { take(MailJson::optionalBool(object_, key), out); }
  // A missing key is a failure here and fails the whole answer. Testing failure_ first keeps the
  // earliest error, in the order in which the decoder lists its keys.
  void required(const char* key, std::string& out) {
    if (failure_) return;
    auto value = MailJson::requiredString(object_, key);
    if (!value) failure_ = value.error();
    else out = std::move(*value);
  }
  // An absent or null key leaves out empty and is no failure. A failure inside the nested object
  // becomes this reader's own, so it climbs level by level to the outermost decodeObject.
  template <class T, class Decode>
  void object(const char* key, std::optional<T>& out, Decode decode) {
    const Json* value = present(key);
    if (!value) return;
    auto decoded = decode(*value);
    if (!decoded) failure_ = decoded.error();
    else out = std::move(*decoded);
  }
  // All or nothing: elements gather in a local vector and reach out only when the last one has
  // decoded. With three recipients of which the second is malformed, out stays empty and the error
  // is the second one's. An empty JSON array gives an empty vector, distinct from an absent key.
  template <class T, class Decode>
  void array(const char* key, std::optional<std::vector<T>>& out, Decode decode) {
    const Json* value = present(key);
    if (!value) return;
    if (!value->is_array()) {
      failure_ = std::string("\"") + key + "\" is not an array";
      return;
    }
    std::vector<T> items;
    for (const Json& element : *value) {
      auto decoded = decode(element);
      if (!decoded) {
        failure_ = decoded.error();
        return;
      }
      items.push_back(std::move(*decoded));
    }
    out = std::move(items);
  }
  std::optional<std::string> failure() const { return failure_; }

 private:
  // Common end of the scalar readers. The lookup has already run by now, but its result is dropped
  // once a failure is recorded.
  template <class R, class T>
  void take(R result, std::optional<T>& out) {
    if (failure_) return;
    if (!result) failure_ = result.error();
    else out = std::move(*result);
  }
  const Json* present(const char* key) {
    if (failure_) return nullptr;
    const auto found = object_.find(key);
    if (found == object_.end() || found->is_null()) return nullptr;
    return &*found;
  }
  const Json& object_;
  std::optional<std::string> failure_;
};

// Runs fill over a fresh record and looks at the failure only afterwards. A half-filled record is
// dropped, so callers get a complete record or an error text.
template <class T, class Fill>
Decoded<T> decodeObject(const Json& json, Fill fill) {
  if (!json.is_object()) return std::unexpected(std::string("expected an object"));
  T record;
  Fields fields(json);
  fill(fields, record);
  if (auto failure = fields.failure()) return std::unexpected(*failure);
  return record;
}

// Flattens the emailAddress wrapper. A recipient without it decodes to a record with both fields
// empty, which recipientString later turns into an empty string.
Decoded<GraphRecipient> recipient(const Json& json) {
  return decodeObject<GraphRecipient>(json, [](Fields& fields, GraphRecipient& out) {
    struct Address {
      std::optional<std::string> name, address;
    };
    std::optional<Address> address;
    fields.object("emailAddress", address, [](const Json& inner) {
      return decodeObject<Address>(inner, [](Fields& f, Address& a) {
        f.text("name", a.name);
        f.text("address", a.address);
      });
    });
    if (address) {
      out.name = address->name;
      out.address = address->address;
    }
  });
}

Decoded<GraphHeader> header(const Json& json) {
  return decodeObject<GraphHeader>(json, [](Fields& fields, GraphHeader& out) {
    fields.required("name", out.name);
    fields.required("value", out.value);
  });
}

// Only the id is required; envelope and replyHeaders rely on it when the conversation is missing.
// The decoder serves single messages and list elements alike, so a key that an answer leaves out
// stays empty.
Decoded<GraphMessage> decodeMessage(const Json& json) {
  return decodeObject<GraphMessage>(json, [](Fields& f, GraphMessage& m) {
    f.required("id", m.id);
    f.text("conversationId", m.conversationId);
    f.text("subject", m.subject);
    f.text("bodyPreview", m.bodyPreview);
    f.flag("isRead", m.isRead);
    f.text("receivedDateTime", m.receivedDateTime);
    f.text("internetMessageId", m.internetMessageId);
    f.object("from", m.from, recipient);
    f.object("body", m.body, [](const Json& inner) {
      return decodeObject<GraphBody>(inner, [](Fields& b, GraphBody& body) {
        b.text("contentType", body.contentType);
        b.text("content", body.content);
      });
    });
    f.array("toRecipients", m.toRecipients, recipient);
    f.array("ccRecipients", m.ccRecipients, recipient);
    f.array("replyTo", m.replyTo, recipient);
    f.array("internetMessageHeaders", m.internetMessageHeaders, header);
    f.flag("hasAttachments", m.hasAttachments);
  });
}

Decoded<GraphAttachment> attachment(const Json& json) {
  return decodeObject<GraphAttachment>(json, [](Fields& f, GraphAttachment& a) {
    f.text("@odata.type", a.odataType);
    f.text("id", a.id);
    f.text("name", a.name);
    f.text("contentType", a.contentType);
    f.integer("size", a.size);
    f.flag("isInline", a.isInline);
    f.text("contentId", a.contentId);
  });
}

Decoded<GraphMailFolder> decodeFolder(const Json& json) {
  return decodeObject<GraphMailFolder>(json, [](Fields& f, GraphMailFolder& folder) {
    f.required("id", folder.id);
    f.text("displayName", folder.displayName);
    f.integer("unreadItemCount", folder.unreadItemCount);
    f.integer("totalItemCount", folder.totalItemCount);
  });
}

// The nesting test has to run on the raw text, so that a deeply nested body is turned away before
// a JSON tree is built from it. A failure at any of the three stages gets the record name in
// front, for example "GraphMessage: expected an object".
template <class T, class Decode>
Decoded<T> decodeBody(std::string_view body, const char* recordName, Decode decode) {
  const auto fail = [&](const std::string& what) { return std::unexpected(std::string(recordName) + ": " + what); };
  if (!platform::JsonNesting::isWithin(body)) return fail("nested too deeply");
  auto parsed = MailJson::parse(body);
  if (!parsed) return fail(parsed.error());
  auto decoded = decode(*parsed);
  if (!decoded) return fail(decoded.error());
  return std::move(*decoded);
}

// Reads the value array that wraps a list answer. An object without that key is a list with an
// empty value, not an error.
template <class List, class Element, class Decode>
Decoded<List> list(const Json& json, Decode decode) {
  return decodeObject<List>(json, [&](Fields& f, List& out) { f.array("value", out.value, decode); });
}

// Strips the characters of set from both ends. The early return covers text that is empty or made
// of set alone, where substr would throw for a start of npos.
std::string trimmed(std::string_view text, std::string_view set) {
  const auto first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(set) - first + 1));
}

}  // namespace

std::expected<GraphMessageList, std::string> GraphDecode::messageList(std::string_view body) {
  return decodeBody<GraphMessageList>(body, "GraphMessageList", [](const Json& json) { return list<GraphMessageList, GraphMessage>(json, decodeMessage); });
}
std::expected<GraphMessage, std::string> GraphDecode::message(std::string_view body) {
  return decodeBody<GraphMessage>(body, "GraphMessage", decodeMessage);
}
std::expected<GraphUser, std::string> GraphDecode::user(std::string_view body) {
  return decodeBody<GraphUser>(body, "GraphUser", [](const Json& json) {
    return decodeObject<GraphUser>(json, [](Fields& f, GraphUser& u) {
      f.text("mail", u.mail);
      f.text("userPrincipalName", u.userPrincipalName);
      f.text("displayName", u.displayName);
    });
  });
}
std::expected<GraphFolderCounts, std::string> GraphDecode::folderCounts(std::string_view body) {
  return decodeBody<GraphFolderCounts>(body, "GraphFolderCounts", [](const Json& json) {
    return decodeObject<GraphFolderCounts>(json, [](Fields& f, GraphFolderCounts& c) {
      f.integer("unreadItemCount", c.unreadItemCount);
      f.integer("totalItemCount", c.totalItemCount);
    });
  });
}
std::expected<GraphMailFolderList, std::string> GraphDecode::mailFolderList(std::string_view body) {
  return decodeBody<GraphMailFolderList>(body, "GraphMailFolderList",
                                         [](const Json& json) { return list<GraphMailFolderList, GraphMailFolder>(json, decodeFolder); });
}
// The outer optional tells a JSON null body from a list; both are successes. Null must be tested
// before list, which would reject it as not being an object.
std::expected<std::optional<GraphAttachmentList>, std::string> GraphDecode::attachmentList(std::string_view body) {
  return decodeBody<std::optional<GraphAttachmentList>>(body, "Optional<GraphAttachmentList>", [](const Json& json) -> Decoded<std::optional<GraphAttachmentList>> {
    if (json.is_null()) return std::optional<GraphAttachmentList>();
    auto decoded = list<GraphAttachmentList, GraphAttachment>(json, attachment);
    if (!decoded) return std::unexpected(decoded.error());
    return std::optional<GraphAttachmentList>(std::move(*decoded));
  });
}

std::string GraphMap::recipientString(const std::optional<GraphRecipient>& recipient) {
  if (!recipient || !recipient->address) return {};
  const std::string address = TextTrim::whitespaceAndNewlines(*recipient->address);
  if (address.empty()) return {};
  const std::string name = recipient->name ? TextTrim::whitespaceAndNewlines(*recipient->name) : std::string();
  if (name.empty() || name == address) return address;
  // These characters may not stand bare in a display name. A name such as Sales, East has to be
  // quoted, or its comma would split one recipient into two once recipientListString joins the
  // list with commas.
  if (name.find_first_of("()<>@,;:\\\".[]") == std::string::npos) return name + " <" + address + ">";
  std::string escaped;
  // Inside the quotes, a quote or backslash of the name itself needs a backslash before it, or it
  // would end or alter the quoted text.
  for (const char c : name) {
    if (c == '\\' || c == '"') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return "\"" + escaped + "\" <" + address + ">";
}

std::string GraphMap::recipientListString(const std::optional<std::vector<GraphRecipient>>& recipients) {
  std::string joined;
  if (!recipients) return joined;
  for (const GraphRecipient& recipient : *recipients) {
    const std::string text = recipientString(recipient);
    if (text.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += text;
  }
  return joined;
}

std::optional<std::string> GraphMap::headerValue(const std::optional<std::vector<GraphHeader>>& headers, std::string_view name) {
  if (!headers) return std::nullopt;
  const std::string wanted = TextCase::lower(name);
  for (const GraphHeader& header : *headers) {
    if (TextCase::lower(header.name) == wanted) return header.value;
  }
  return std::nullopt;
}

std::optional<platform::Date> GraphMap::date(std::string_view text) { return InternetDateTime::read(text); }

Envelope GraphMap::envelope(const GraphMessage& message, const std::string& accountId, const std::string& accountEmail,
                            platform::Date now) {
  Envelope envelope;
  envelope.accountId = accountId;
  envelope.accountEmail = accountEmail;
  envelope.id = message.id;
  envelope.threadId = message.conversationId.value_or(message.id);
  const std::string sender = recipientString(message.from);
  // Keeps what stands before the last angle bracket, since a quoted name may contain one itself.
  // For a bare address rfind gives npos, which min turns into the full length, so the whole
  // address is kept.
  envelope.from = trimmed(std::string_view(sender).substr(0, std::min(sender.rfind('<'), sender.size())), " \t");
  envelope.subject = message.subject && !message.subject->empty() ? *message.subject : "(no subject)";
  envelope.snippet = message.bodyPreview.value_or("");
  const auto received = message.receivedDateTime ? date(*message.receivedDateTime) : std::nullopt;
  envelope.date = received.value_or(now);
  envelope.messageIDHeader = message.internetMessageId;
  // Unread only when the server said so: a missing isRead compares unequal to false and counts as
  // read.
  envelope.isUnread = message.isRead == false;
  envelope.hasAttachments = message.hasAttachments.value_or(false);
  if (message.from) envelope.fromAddress = message.from->address;
  return envelope;
}

// References comes from the internet headers, so it stays empty unless the answer carries them.
// Address lists that name nobody become nullopt rather than an empty string.
ReplyHeaders GraphMap::replyHeaders(const GraphMessage& message) {
  const auto nonEmpty = [](std::string text) -> std::optional<std::string> {
    if (text.empty()) return std::nullopt;
    return text;
  };
  ReplyHeaders headers;
  headers.threadId = message.conversationId.value_or(message.id);
  headers.messageID = message.internetMessageId;
  headers.references = headerValue(message.internetMessageHeaders, "References");
  headers.subject = message.subject.value_or("");
  headers.from = recipientString(message.from);
  headers.replyTo = nonEmpty(recipientListString(message.replyTo));
  headers.to = nonEmpty(recipientListString(message.toRecipients));
  headers.cc = nonEmpty(recipientListString(message.ccRecipients));
  return headers;
}

std::vector<MailAttachment> GraphMap::attachments(const std::optional<GraphAttachmentList>& list) {
  std::vector<MailAttachment> out;
  if (!list || !list->value) return out;
  for (const GraphAttachment& item : *list->value) {
    // A missing or empty type tag counts as a file. Otherwise the tag is searched ignoring case,
    // so "#microsoft.graph.fileAttachment" matches and an itemAttachment does not.
    const bool isFile = !item.odataType || item.odataType->empty() ||
                        TextCase::lower(*item.odataType).find("fileattachment") != std::string::npos;
    if (!isFile || !item.id || item.id->empty()) continue;
    MailAttachment attachment;
    attachment.id = *item.id;
    attachment.filename = item.name && !item.name->empty() ? *item.name : "attachment";
    attachment.mimeType = item.contentType.value_or("application/octet-stream");
    attachment.size = item.size.value_or(0);
    attachment.isInline = item.isInline.value_or(false);
    out.push_back(std::move(attachment));
  }
  return out;
}

// Presents a folder as a label. The folder record holds one pair of counts, so the message and the
// thread totals are both filled from it.
GmailLabel GraphMap::label(const GraphMailFolder& folder) {
  GmailLabel label;
  label.id = folder.id;
  label.name = folder.displayName;
  label.type = "user";
  label.messagesTotal = folder.totalItemCount;
  label.messagesUnread = folder.unreadItemCount;
  label.threadsTotal = folder.totalItemCount;
  label.threadsUnread = folder.unreadItemCount;
  return label;
}

}  // namespace mail
