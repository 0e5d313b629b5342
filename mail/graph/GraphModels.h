#pragma once

#include "mail/model/Envelope.h"
#include "mail/model/GmailLabel.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/ReplyHeaders.h"
#include "platform/Time.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Microsoft Graph's JSON answers as the provider reads them. Decoding is strict: a wrong
// JSON type anywhere, one bad element of an array, or a missing required key fails the
// whole answer with a text naming the record.
struct GraphRecipient {
  std::optional<std::string> name;
  std::optional<std::string> address;  // from {"emailAddress": {"name", "address"}}
};

struct GraphBody {
  std::optional<std::string> contentType;
  std::optional<std::string> content;
};

struct GraphHeader {
  std::string name;
  std::string value;
};

struct GraphMessage {
  std::string id;
  std::optional<std::string> conversationId;
  std::optional<std::string> subject;
  std::optional<std::string> bodyPreview;
  std::optional<bool> isRead;
  std::optional<std::string> receivedDateTime;
  std::optional<std::string> internetMessageId;
  std::optional<GraphRecipient> from;
  std::optional<GraphBody> body;
  std::optional<std::vector<GraphRecipient>> toRecipients;
  std::optional<std::vector<GraphRecipient>> ccRecipients;
  std::optional<std::vector<GraphRecipient>> replyTo;
  std::optional<std::vector<GraphHeader>> internetMessageHeaders;
  std::optional<bool> hasAttachments;
};

struct GraphMessageList {
  std::optional<std::vector<GraphMessage>> value;
};

struct GraphAttachment {
  std::optional<std::string> odataType;  // "@odata.type"
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> contentType;
  std::optional<std::int64_t> size;
  std::optional<bool> isInline;
  std::optional<std::string> contentId;
};

struct GraphAttachmentList {
  std::optional<std::vector<GraphAttachment>> value;
};

struct GraphUser {
  std::optional<std::string> mail;
  std::optional<std::string> userPrincipalName;
  std::optional<std::string> displayName;
};

struct GraphFolderCounts {
  std::optional<std::int64_t> unreadItemCount;
  std::optional<std::int64_t> totalItemCount;
};

struct GraphMailFolder {
  std::string id;
  std::optional<std::string> displayName;
  std::optional<std::int64_t> unreadItemCount;
  std::optional<std::int64_t> totalItemCount;
};

struct GraphMailFolderList {
  std::optional<std::vector<GraphMailFolder>> value;
};

// Decoders of whole answers; the error text is "<record name>: <what failed>".
namespace GraphDecode {
std::expected<GraphMessageList, std::string> messageList(std::string_view body);
std::expected<GraphMessage, std::string> message(std::string_view body);
std::expected<GraphUser, std::string> user(std::string_view body);
std::expected<GraphFolderCounts, std::string> folderCounts(std::string_view body);
std::expected<GraphMailFolderList, std::string> mailFolderList(std::string_view body);
std::expected<std::optional<GraphAttachmentList>, std::string> attachmentList(std::string_view body);
}  // namespace GraphDecode

// Graph records as the provider-neutral mail records.
namespace GraphMap {
// "Name <address>", the name quoted when it holds a special; the bare address when the name
// is blank or the address itself; empty without an address.
std::string recipientString(const std::optional<GraphRecipient>& recipient);
// The non-empty recipient strings joined with ", ".
std::string recipientListString(const std::optional<std::vector<GraphRecipient>>& recipients);
// The first header of that name, ignoring case.
std::optional<std::string> headerValue(const std::optional<std::vector<GraphHeader>>& headers, std::string_view name);
// An RFC 3339 date-time, with or without fractions of a second.
std::optional<platform::Date> date(std::string_view text);
Envelope envelope(const GraphMessage& message, const std::string& accountId, const std::string& accountEmail,
                  platform::Date now);
ReplyHeaders replyHeaders(const GraphMessage& message);
// File attachments with an id; the type tag must name a file attachment or be absent.
std::vector<MailAttachment> attachments(const std::optional<GraphAttachmentList>& list);
GmailLabel label(const GraphMailFolder& folder);
}  // namespace GraphMap

}  // namespace mail
