#pragma once

#include "mail/gmail/GmailModels.h"
#include "mail/model/Envelope.h"
#include "mail/model/MailAttachment.h"
#include "platform/Time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// How Gmail's records become the shared mail records: pure functions of their inputs.
namespace GmailMessageMap {

// The account a provider serves, as the records name it.
struct Identity {
  std::string idPrefix;  // "gmail"
  std::string account;   // the account key
  std::string email;
};

// One image part the HTML body may refer to by Content-ID.
struct GmailInlineImage {
  std::string contentID;  // trimmed, angle brackets kept
  std::string mimeType;   // as the part gives it
  std::optional<std::string> base64url;
  std::optional<std::string> attachmentId;
};

struct Bodies {
  std::optional<std::string> html;
  std::optional<std::string> text;
  std::vector<MailAttachment> attachments;
  std::vector<GmailInlineImage> inlineImages;
};

// Body parts whose base64url text is this long or longer are not decoded.
inline constexpr std::size_t kMaxBodyCharacters = 7'000'000;

// The first mailbox's display name (else its address) with basic entities decoded; the
// trimmed header text when no mailbox parses.
std::string displayName(std::string_view fromHeader);
// "&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&#039;" and "&nbsp;" (as a plain space),
// replaced one after another in that order; nothing else.
std::string decodingBasicHTMLEntities(std::string_view text);
// `internalDate` (decimal milliseconds since 1970, fractions allowed) as a Date; none when it
// is absent or not a finite number.
std::optional<platform::Date> receivedDate(const std::optional<std::string>& internalDate);

// The envelope of a message read in metadata form; `now` dates a message without a usable date.
Envelope envelope(const GmailMessage& message, const Identity& identity, platform::Date now);

// A pre-order walk of the MIME tree: the first HTML and plain-text parts with data, every part
// with a file name (whose children are not walked) and the image parts with a Content-ID.
// Bodies are read by their parts' declared character sets.
Bodies extractBodies(const std::optional<GmailPart>& root);

// The envelope of a full message: attachments mark it when any is visible; no from address.
Envelope fullEnvelope(const GmailFullMessageRaw& message, const Identity& identity, platform::Date now,
                      const std::vector<MailAttachment>& attachments);

}  // namespace GmailMessageMap
}  // namespace mail
