#include "mail/message/MIMEMessage.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "mail/message/AddressList.h"
#include "mail/message/RFC2047.h"
#include "platform/Base64.h"
#include "platform/DateFormat.h"
#include "platform/posix/Sha256.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mail {
namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr std::size_t kBase64LineLength = 76;
// RFC 5322: a line holds at most 998 octets before its CRLF.
constexpr std::size_t kMaxLineOctets = 998;
constexpr std::string_view kBoundaryPrefix = "----=_Tarnfold_Part_";
constexpr std::string_view kTextContentType = "Content-Type: text/plain; charset=\"UTF-8\"";
constexpr std::string_view kBase64Encoding = "Content-Transfer-Encoding: base64";
constexpr std::size_t kMaxTypeNameLength = 127;  // RFC 6838, for the type and the subtype
// RFC 2046: a boundary holds 1 to 70 characters.
constexpr std::size_t kMostBoundaryLength = 70;
constexpr std::size_t kDigestBoundaryDigits = 40;

// The characters RFC 2046 allows in a boundary, the space aside (none may end one).
bool isBoundaryCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return false;
  return std::isalnum(byte) != 0 || std::string_view("'()+_,-./:=?").find(c) != std::string_view::npos;
}

// Header values stay on one line: a CR or LF from outside must never start a header of its own.
std::string oneLine(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

enum class NameForm { asWritten, encodedWords };

std::string encodeAddress(const EmailAddress& address, NameForm form) {
  const std::string bare = oneLine(address.address);
  if (!address.displayName || address.displayName->empty()) return bare;
  const std::string name = oneLine(*address.displayName);
  if (form == NameForm::encodedWords) return RFC2047::encode(name) + " <" + bare + ">";
  if (RFC2047::needsEncoding(name)) return RFC2047::encodeIfNeeded(name) + " <" + bare + ">";
  if (AddressList::needsQuoting(name)) return AddressList::quoted(name) + " <" + bare + ">";
  return name + " <" + bare + ">";
}

std::string encodeAddressList(const std::vector<EmailAddress>& list, NameForm form) {
  std::vector<std::string> pieces;
  pieces.reserve(list.size());
  for (const EmailAddress& address : list) pieces.push_back(encodeAddress(address, form));
  return UnicodeText::join(pieces, ", ");
}

// Breaks each physical line longer than the limit before its last space or tab that keeps
// it within the limit. A line without such a place is left as it is.
std::string foldLongLines(const std::string& header) {
  std::string out;
  std::size_t start = 0;
  while (start <= header.size()) {
    std::size_t end = header.find(kCRLF, start);
    if (end == std::string::npos) end = header.size();
    std::string_view line(header.data() + start, end - start);
    while (line.size() > kMaxLineOctets) {
      std::size_t cut = std::string_view::npos;
      for (std::size_t i = kMaxLineOctets; i >= 1; --i) {
        if (line[i] == ' ' || line[i] == '\t') {
          cut = i;
          break;
        }
      }
      if (cut == std::string_view::npos) break;
      out.append(line.substr(0, cut));
      out.append(kCRLF);
      line.remove_prefix(cut);
    }
    out.append(line);
    if (end == header.size()) break;
    out.append(kCRLF);
    start = end + kCRLF.size();
  }
  return out;
}

bool hasOverlongLine(const std::string& header) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = header.find(kCRLF, start);
    const std::size_t length = (end == std::string::npos ? header.size() : end) - start;
    if (length > kMaxLineOctets) return true;
    if (end == std::string::npos) return false;
    start = end + kCRLF.size();
  }
}

// Within the standard limits an address fits on a line; a display name may not, so when one
// has a run too long to fold at a space, the names go as encoded words, which break anywhere.
std::string addressLine(std::string_view field, const std::vector<EmailAddress>& list) {
  const std::string lead = std::string(field) + ": ";
  std::string line = foldLongLines(lead + encodeAddressList(list, NameForm::asWritten));
  if (hasOverlongLine(line)) line = foldLongLines(lead + encodeAddressList(list, NameForm::encodedWords));
  return line;
}

bool isFoldingSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// A message id longer than this cannot go on a folded line of its own.
constexpr std::size_t kMaxIdOctets = kMaxLineOctets - 1;

// The ids of an In-Reply-To or References value, without any too long to fold within the
// line limit: a peer's id that cannot be written is left out rather than sent on an
// overlong line. The value is unchanged when every id fits; none when no id is left.
std::optional<std::string> idsThatFit(std::string_view value) {
  const std::string line = oneLine(value);
  std::vector<std::string> ids = UnicodeText::splitDroppingEmpty(line, isFoldingSpace);
  const auto tooLong = [](const std::string& id) { return id.size() > kMaxIdOctets; };
  if (std::ranges::none_of(ids, tooLong)) return line;
  std::erase_if(ids, tooLong);
  if (ids.empty()) return std::nullopt;
  return UnicodeText::join(ids, " ");
}

std::string subjectLine(const std::string& subject) {
  const std::string value = oneLine(subject);
  std::string line = foldLongLines("Subject: " + RFC2047::encodeIfNeeded(value));
  // A run of text too long to fold at a space is written as encoded words, which can break
  // anywhere between characters and decode to the same subject.
  if (hasOverlongLine(line)) line = "Subject: " + RFC2047::encode(value);
  return line;
}

std::string rfc5322Date(platform::Date date) {
  // A header is always written, so a date that is no number stands as 1970.
  if (!std::isfinite(date)) date = platform::dateFromUnixTime(0);
  return platform::DateFormat("EEE, dd MMM yyyy HH:mm:ss Z", "UTC", "en_US_POSIX").format(date);
}

// Body text with every line break as CRLF.
std::string crlfBody(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 32);
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r') {
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
      out.append(kCRLF);
    } else if (c == '\n') {
      out.append(kCRLF);
    } else {
      out += c;
    }
  }
  return out;
}

bool isExtendedValueCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

void appendPercentEncoded(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (isExtendedValueCharacter(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

std::size_t percentEncodedLength(std::string_view bytes) {
  std::size_t length = 0;
  for (char c : bytes) length += isExtendedValueCharacter(static_cast<unsigned char>(c)) ? 1 : 3;
  return length;
}

// Encoded octets per continuation segment, which keeps each folded line near 80 octets.
constexpr std::size_t kSegmentOctets = 60;

// The parameter as RFC 2231 continuations (name*0*=UTF-8''…; name*1*=…), one segment to a
// folded line, each segment whole characters so that it decodes on its own.
std::string continuedParameter(std::string_view name, std::string_view value) {
  std::vector<std::string> segments(1);
  for (std::size_t i = 0; i < value.size();) {
    const std::string_view scalar = value.substr(i, UnicodeText::scalarLength(value, i));
    const std::size_t length = percentEncodedLength(scalar);
    if (!segments.back().empty() && segments.back().size() + length > kSegmentOctets) segments.emplace_back();
    appendPercentEncoded(segments.back(), scalar);
    i += scalar.size();
  }
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    out += ";\r\n ";
    out += std::string(name) + "*" + std::to_string(i) + "*=";
    if (i == 0) out += "UTF-8''";
    out += segments[i];
  }
  return out;
}

// "lead; name=value" on one line when it fits, the parameter continued over folded lines
// only when it would not.
std::string parameterLine(const std::string& lead, std::string_view name, std::string_view value) {
  std::string line = lead + "; " + MIMEMessage::headerParam(name, value);
  if (line.size() <= kMaxLineOctets) return line;
  return lead + continuedParameter(name, value);
}

std::string quotedParameterValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string MIMEMessage::rfc5322() const { return checkedRfc5322().value_or(""); }

std::expected<std::string, std::string> MIMEMessage::checkedRfc5322() const {
  std::vector<std::string> headers;
  headers.push_back(addressLine("From", AddressList::parse(from)));
  headers.push_back(addressLine("To", to));
  if (!cc.empty()) headers.push_back(addressLine("Cc", cc));
  headers.push_back(subjectLine(subject));
  headers.push_back("Date: " + rfc5322Date(date));
  headers.push_back(foldLongLines("Message-ID: " + oneLine(messageID)));
  const auto parentIds = inReplyTo ? idsThatFit(*inReplyTo) : std::nullopt;
  if (parentIds) headers.push_back(foldLongLines("In-Reply-To: " + *parentIds));
  const auto referenceIds = references ? idsThatFit(*references) : std::nullopt;
  if (referenceIds) headers.push_back(foldLongLines("References: " + *referenceIds));
  headers.push_back("MIME-Version: 1.0");
  for (const std::string& header : headers) {
    if (hasOverlongLine(header)) {
      return std::unexpected("the " + header.substr(0, header.find(':')) + " header cannot be written within " +
                             std::to_string(kMaxLineOctets) + " octets a line");
    }
  }

  const std::string text = base64Lines(crlfBody(body));

  if (attachments.empty()) {
    headers.emplace_back(kTextContentType);
    headers.emplace_back(kBase64Encoding);
    return UnicodeText::join(headers, kCRLF) + "\r\n\r\n" + text + "\r\n";
  }

  const std::string separator = boundary();
  headers.push_back("Content-Type: multipart/mixed; boundary=\"" + separator + "\"");

  std::string message = UnicodeText::join(headers, kCRLF) + "\r\n\r\n";
  const auto appendPart = [&](const std::string& part) {
    message += "--" + separator + "\r\n" + part + "\r\n";
  };
  appendPart(std::string(kTextContentType) + "\r\n" + std::string(kBase64Encoding) + "\r\n\r\n" + text);
  for (const ComposeAttachment& attachment : attachments) {
    appendPart(parameterLine("Content-Type: " + safeMimeType(attachment.mimeType), "name", attachment.filename) +
               "\r\n" + std::string(kBase64Encoding) + "\r\n" +
               parameterLine("Content-Disposition: attachment", "filename", attachment.filename) + "\r\n\r\n" +
               base64Lines(attachment.data));
  }
  message += "--" + separator + "--\r\n";
  return message;
}

std::string MIMEMessage::boundary() const {
  const std::string cleaned = oneLine(messageID);
  std::string_view id = cleaned;
  while (!id.empty() && (id.front() == '<' || id.front() == '>')) id.remove_prefix(1);
  while (!id.empty() && (id.back() == '<' || id.back() == '>')) id.remove_suffix(1);
  // The first non-empty piece before an "@".
  while (!id.empty() && id.front() == '@') id.remove_prefix(1);
  const std::string_view local = id.substr(0, id.find('@'));
  if (local.empty()) return std::string(kBoundaryPrefix) + "message";
  if (kBoundaryPrefix.size() + local.size() <= kMostBoundaryLength && std::ranges::all_of(local, isBoundaryCharacter)) {
    return std::string(kBoundaryPrefix) + std::string(local);
  }
  // A local part that is too long for a boundary, or holds a character a boundary cannot (a
  // quote would end the quoted parameter): a fixed-length digest of the whole id stands in.
  return std::string(kBoundaryPrefix) + posix::sha256Hex(messageID).substr(0, kDigestBoundaryDigits);
}

std::optional<std::string> MIMEMessage::domainOf(std::string_view from) {
  const std::vector<EmailAddress> addresses = AddressList::parse(from);
  if (addresses.empty()) return std::nullopt;
  const std::string& address = addresses.front().address;
  const std::size_t at = address.rfind('@');
  if (at == std::string::npos || at + 1 == address.size()) return std::nullopt;
  return TextCase::lower(std::string_view(address).substr(at + 1));
}

std::string MIMEMessage::headerParam(std::string_view name, std::string_view value) {
  const bool printableASCII = std::ranges::all_of(value, [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (printableASCII) return std::string(name) + "=\"" + quotedParameterValue(value) + "\"";
  std::string out = std::string(name) + "*=UTF-8''";
  appendPercentEncoded(out, value);
  return out;
}

std::string MIMEMessage::safeMimeType(std::string_view type) {
  static constexpr std::string_view kFallback = "application/octet-stream";
  const bool token = std::ranges::all_of(type, [](char c) { return c >= 0x21 && c <= 0x7E && c != ';' && c != '"'; });
  const std::size_t slash = type.find('/');
  const bool oneSlash = slash != std::string_view::npos && type.find('/', slash + 1) == std::string_view::npos;
  if (!token || !oneSlash || slash == 0 || slash + 1 == type.size()) return std::string(kFallback);
  // Registered names stay within 127 characters on each side; a longer one could not share a
  // line with its parameter.
  if (slash > kMaxTypeNameLength || type.size() - slash - 1 > kMaxTypeNameLength) return std::string(kFallback);
  return std::string(type);
}

std::string MIMEMessage::base64Lines(std::string_view bytes) {
  const std::string encoded = platform::base64Encode(bytes);
  std::string out;
  out.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2);
  for (std::size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
    if (i > 0) out.append(kCRLF);
    out.append(encoded, i, kBase64LineLength);
  }
  return out;
}

std::string MIMEMessage::base64Lines(const std::vector<std::uint8_t>& bytes) {
  return base64Lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string MIMEMessage::makeMessageID(std::string_view from, std::string_view placeholderDomain,
                                       const UuidSource& uuid) {
  const platform::Uuid id = uuid ? uuid() : platform::Uuid::random();
  const std::string domain = domainOf(from).value_or(std::string(placeholderDomain));
  return "<" + TextCase::lower(id.uuidString()) + "@" + domain + ">";
}

}  // namespace mail
