/*
 * Turns decoded Gmail messages into envelopes, body texts, attachments and inline images. Both
 * envelope builders start from commonEnvelope, which takes the fields that the metadata and full
 * forms share, and then add what only their own form supplies. extractBodies walks the part tree
 * once and gathers everything into one Bodies; fullEnvelope takes an attachment list from its
 * caller instead of walking the tree itself. Nothing is kept between calls, and the current time
 * comes in as an argument.
 */
#include "mail/gmail/GmailMessageMap.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "mail/message/AddressList.h"
#include "mail/message/Base64URL.h"
#include "mail/message/BodyPartText.h"
#include "mail/message/ReaderAttachments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mail {
namespace {

// Seconds from 1970-01-01 to 2001-01-01, where Dates count from.
constexpr double kUnixToReference = 978307200.0;

// Builds the result in a single pass, copying the text between matches. Replacements are not
// searched again within the call. from must not be empty: an empty one would match at the same
// position for ever.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, at)) {
    out.append(text, at, found - at);
    out.append(to);
    at = found + from.size();
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
}

bool hasLabel(const std::optional<std::vector<std::string>>& labelIds, std::string_view label) {
  return labelIds && std::ranges::find(*labelIds, label) != labelIds->end();
}

// The fields a metadata envelope and a full one fill alike.
template <class Message>
Envelope commonEnvelope(const Message& message, const std::optional<std::vector<GmailHeader>>& headers,
                        const GmailMessageMap::Identity& identity, platform::Date now) {
  Envelope envelope;
  // The prefix "gmail" and the account "a1" give "gmail:a1".
  envelope.accountId = identity.idPrefix + ":" + identity.account;
  envelope.accountEmail = identity.email;
  envelope.id = message.id;
  envelope.threadId = message.threadId;
  envelope.from = GmailMessageMap::displayName(firstHeader(headers, "From").value_or(""));
  // The placeholder stands in for a missing Subject header only; a header that is present but
  // empty gives an empty subject.
  envelope.subject = GmailMessageMap::decodingBasicHTMLEntities(firstHeader(headers, "Subject").value_or("(no subject)"));
  envelope.snippet = GmailMessageMap::decodingBasicHTMLEntities(message.snippet.value_or(""));
  envelope.date = GmailMessageMap::receivedDate(message.internalDate).value_or(now);
  envelope.messageIDHeader = firstHeader(headers, "Message-ID");
  envelope.isUnread = hasLabel(message.labelIds, "UNREAD");
  return envelope;
}

std::optional<std::string> bodyText(const GmailPart& part) {
  if (!part.body || !part.body->data) return std::nullopt;
  const std::string& data = *part.body->data;
  // The limit counts encoded characters, so text can be refused without decoding it. At 7,000,000
  // characters, about 5,250,000 bytes once decoded, a part is already too long.
  if (data.size() >= GmailMessageMap::kMaxBodyCharacters) return std::nullopt;
  const auto bytes = Base64URL::decode(data);
  if (!bytes) return std::nullopt;
  // The view borrows from bytes, which must stay alive until the decode below has returned.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Gmail hands over the part's bytes as the sender wrote them: a body in Latin-1 or
  // windows-1252 read as UTF-8 would be dropped, so its own declared set decides.
  return BodyPartText::decode(text, BodyPartText::charset(part.header("Content-Type").value_or("")));
}

// Handles a part before its children and adds to the same Bodies throughout, so results come in
// document order. The recursion has no limit of its own; trees from GmailFullMessageRaw::fromJson
// are at most GmailPart::kMaxDepth levels deep.
void walk(const GmailPart& part, GmailMessageMap::Bodies& bodies) {
  const std::string type = TextCase::lower(part.mimeType.value_or(""));
  const std::string contentID = TextTrim::whitespaceAndNewlines(part.header("Content-ID").value_or(""));
  // Comes before the file name test, so an image with both a Content-ID and a file name is listed
  // twice: as an inline image and as an attachment.
  if (!contentID.empty() && type.starts_with("image/")) {
    bodies.inlineImages.push_back({contentID, part.mimeType.value_or(""), part.body ? part.body->data : std::nullopt,
                                   part.body ? part.body->attachmentId : std::nullopt});
  }
  if (part.filename && !part.filename->empty()) {
    MailAttachment attachment;
    attachment.id = part.body ? part.body->attachmentId.value_or("") : "";
    attachment.filename = *part.filename;
    attachment.mimeType = part.mimeType.value_or("application/octet-stream");
    attachment.size = part.body ? part.body->size.value_or(0) : 0;
    attachment.isInline =
        ReaderAttachments::isInlineGmail(part.header("Content-Disposition"), part.header("Content-ID"), part.mimeType);
    bodies.attachments.push_back(std::move(attachment));
    return;
  }
  if (type == "text/html") {
    // A part that yields no text leaves the slot empty, so a later part of the same type can still
    // fill it.
    if (!bodies.html) bodies.html = bodyText(part);
  } else if (type == "text/plain") {
    if (!bodies.text) bodies.text = bodyText(part);
  }
  if (part.parts) {
    for (const GmailPart& child : *part.parts) walk(child, bodies);
  }
}

}  // namespace

std::string GmailMessageMap::displayName(std::string_view fromHeader) {
  const auto addresses = AddressList::parse(fromHeader);
  if (addresses.empty()) return TextTrim::whitespaceAndNewlines(fromHeader);
  const EmailAddress& first = addresses.front();
  const bool named = first.displayName && !first.displayName->empty();
  return decodingBasicHTMLEntities(named ? *first.displayName : first.address);
}

std::string GmailMessageMap::decodingBasicHTMLEntities(std::string_view text) {
  std::string out(text);
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#039;", "'"}, {"&nbsp;", " "},
  };
  // Each pass works on the result of the one before, so the table's order matters: "&amp;lt;"
  // becomes "&lt;" in the first pass and "<" in the second.
  for (const auto& [entity, replacement] : kEntities) replaceAll(out, entity, replacement);
  return out;
}

std::optional<platform::Date> GmailMessageMap::receivedDate(const std::optional<std::string>& internalDate) {
  if (!internalDate || internalDate->empty()) return std::nullopt;
  double milliseconds = 0;
  const char* first = internalDate->data();
  const char* last = first + internalDate->size();
  const auto [end, error] = std::from_chars(first, last, milliseconds);
  // Requiring end to reach last refuses trailing text such as "123abc". from_chars also accepts
  // "inf" and "nan", hence the finite test.
  if (error != std::errc() || end != last || !std::isfinite(milliseconds)) return std::nullopt;
  // For example, "1700000000000" gives 1,700,000,000 seconds since 1970 and so 721,692,800 since
  // 2001.
  return milliseconds / 1000.0 - kUnixToReference;
}

Envelope GmailMessageMap::envelope(const GmailMessage& message, const Identity& identity, platform::Date now) {
  // The conditional yields a temporary copy of the headers, or an empty optional without a
  // payload; binding it to a const reference keeps it alive until the function returns.
  const auto& headers = message.payload ? message.payload->headers : std::nullopt;
  Envelope envelope = commonEnvelope(message, headers, identity, now);
  // Parsed again because the shared step keeps only the display name, not the address.
  const auto addresses = AddressList::parse(firstHeader(headers, "From").value_or(""));
  if (!addresses.empty()) envelope.fromAddress = addresses.front().address;
  return envelope;
}

GmailMessageMap::Bodies GmailMessageMap::extractBodies(const std::optional<GmailPart>& root) {
  Bodies bodies;
  if (root) walk(*root, bodies);
  return bodies;
}

Envelope GmailMessageMap::fullEnvelope(const GmailFullMessageRaw& message, const Identity& identity, platform::Date now,
                                       const std::vector<MailAttachment>& attachments) {
  const auto& headers = message.payload ? message.payload->headers : std::nullopt;
  Envelope envelope = commonEnvelope(message, headers, identity, now);
  envelope.hasAttachments = !ReaderAttachments::visible(attachments).empty();
  return envelope;
}

}  // namespace mail
