#pragma once

#include "mail/message/ComposeAttachment.h"
#include "mail/model/EmailAddress.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// One outgoing message, written as RFC 5322 / MIME 1.0 bytes: a UTF-8 text body in base64,
// alone or as the first part of multipart/mixed with one base64 part per attachment, CRLF
// line ends. Writing is a pure function of the fields.
struct MIMEMessage {
  std::string from;  // address-list text, parsed when written
  std::vector<EmailAddress> to;
  std::vector<EmailAddress> cc;
  std::string subject;
  std::string body;  // any line-break style
  platform::Date date = 0;
  std::optional<std::string> inReplyTo;
  std::optional<std::string> references;
  std::string messageID;  // with angle brackets
  std::vector<ComposeAttachment> attachments;

  // The message bytes, no line longer than 998 octets. CR and LF inside header values become
  // spaces, so the header block has no line breaks but its own. A header line that would pass
  // the limit is folded at white space; a name or subject that cannot be is written as
  // encoded words, an In-Reply-To or References id too long for any line is left out, and
  // an attachment's file name goes in RFC 2231 continuations. A header that still cannot fit
  // (an address or Message-ID with no place to fold) refuses the whole message: the error
  // names the header. Sending it anyway would put a line past the limit on the wire.
  std::expected<std::string, std::string> checkedRfc5322() const;
  // The same bytes, or an empty text when the message is refused: nothing to send.
  std::string rfc5322() const;

  // The lower-cased domain of the first address, if it has one.
  static std::optional<std::string> domainOf(std::string_view from);
  // name="value" for printable ASCII, else the RFC 2231 form name*=UTF-8''percent-escaped.
  static std::string headerParam(std::string_view name, std::string_view value);
  // The type unchanged when it is a bare type/subtype token of at most 127 characters a side,
  // else application/octet-stream.
  static std::string safeMimeType(std::string_view type);
  // Base64 in lines of 76 characters joined by CRLF, no CRLF after the last.
  static std::string base64Lines(std::string_view bytes);
  static std::string base64Lines(const std::vector<std::uint8_t>& bytes);

  // "<" + a random UUID in lower case + "@" + the sender's domain (else `placeholderDomain`)
  // + ">". Without a source the UUID is a fresh random one.
  using UuidSource = std::function<platform::Uuid()>;
  static std::string makeMessageID(std::string_view from, std::string_view placeholderDomain,
                                   const UuidSource& uuid = {});

 private:
  // "----=_Tarnfold_Part_" + the Message-ID's local part ("message" when it has none). A local
  // part that would make the boundary longer than 70 characters, or holds a character a boundary
  // may not, gives way to 40 hex digits of the id's SHA-256: every line stays short and the
  // quoted boundary needs no escapes.
  std::string boundary() const;
};

}  // namespace mail
