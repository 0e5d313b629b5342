/*
 * Turns a composed message into the text that goes over the wire: header lines, a blank line, then
 * the body and attachments in Base64. rfc5322 drives the work: addresses, subject and IDs pass
 * through oneLine before they enter a header, and long lines are folded after that, since oneLine
 * would undo the folds. With attachments, the parts are framed by a separator that boundary
 * derives from the message ID. makeMessageID can supply such an ID from the sender's domain.
 */
#include "mail/MIMEMessage.h"

#include "mail/AddressList.h"
#include "mail/MailText.h"
#include "mail/RFC2047.h"
#include "platform/Base64.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace mail {
namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr std::size_t kBase64LineLength = 76;
// RFC 5322: a line holds at most 998 octets before its CRLF.
constexpr std::size_t kMaxLineOctets = 998;
// The pair "=_" cannot occur in Base64 text, so no line of an encoded part can be taken for a
// separator.
constexpr std::string_view kBoundaryPrefix = "----=_Tarnfold_Part_";
constexpr std::string_view kTextContentType = "Content-Type: text/plain; charset=\"UTF-8\"";
constexpr std::string_view kBase64Encoding = "Content-Transfer-Encoding: base64";

// Header values stay on one line: a CR or LF from outside must never start a header of its own.
std::string oneLine(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    // One space replaces one byte, so a CRLF turns into two spaces and the length stays the same.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Encoding is tested before quoting because an encoded word is not recognised inside a quoted
// string. Without a display name the bare address stands alone, with no angle brackets.
std::string encodeAddress(const EmailAddress& address) {
  const std::string bare = oneLine(address.address);
  if (!address.displayName || address.displayName->empty()) return bare;
  const std::string name = oneLine(*address.displayName);
  if (RFC2047::needsEncoding(name)) return RFC2047::encodeIfNeeded(name) + " <" + bare + ">";
  if (AddressList::needsQuoting(name)) return AddressList::quoted(name) + " <" + bare + ">";
  return name + " <" + bare + ">";
}

std::string encodeAddressList(const std::vector<EmailAddress>& list) {
  std::vector<std::string> pieces;
  pieces.reserve(list.size());
  for (const EmailAddress& address : list) pieces.push_back(encodeAddress(address));
  // The space after each comma also gives foldLongLines a place to break a long recipient list.
  return MailText::join(pieces, ", ");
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
      // The line is longer than the limit here, so index 998 exists. With its last space in range
      // at index 990, a line of 1200 octets becomes one of 990 and a rest of 210.
      for (std::size_t i = kMaxLineOctets; i >= 1; --i) {
        if (line[i] == ' ' || line[i] == '\t') {
          cut = i;
          break;
        }
      }
      if (cut == std::string_view::npos) break;
      out.append(line.substr(0, cut));
      out.append(kCRLF);
      // The space stays at the front of the rest and marks it as a continuation of the same
      // header. The search stops at index 1, so it cannot pick that space again, and each pass
      // shortens the line.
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
    // The CRLF itself is not counted, which matches the limit used for folding.
    const std::size_t length = (end == std::string::npos ? header.size() : end) - start;
    if (length > kMaxLineOctets) return true;
    if (end == std::string::npos) return false;
    start = end + kCRLF.size();
  }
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
  static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  double unixSeconds = platform::unixTimeFromDate(date);
  // Keep the value within years 1 to 9999 before it becomes an integer.
  if (!std::isfinite(unixSeconds)) unixSeconds = 0;
  unixSeconds = std::clamp(unixSeconds, -62135596800.0, 253402300799.0);
  const auto seconds = static_cast<long long>(std::floor(unixSeconds));
  long long days = seconds / 86400;
  long long secondOfDay = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a step back. For -1 second, day 0 and
  // second -1 become day -1 and second 86399, which is Wed, 31 Dec 1969 23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  const std::chrono::sys_days day{std::chrono::days{days}};
  const std::chrono::year_month_day ymd{day};
  const std::chrono::weekday weekday{day};
  char text[64];
  // Weekdays count from Sunday as 0 and fit the table directly, while months count from 1 and need
  // the subtraction. The fields are in UTC, hence the fixed +0000.
  std::snprintf(text, sizeof text, "%s, %02u %s %04d %02lld:%02lld:%02lld +0000", kWeekdays[weekday.c_encoding()],
                static_cast<unsigned>(ymd.day()), kMonths[static_cast<unsigned>(ymd.month()) - 1],
                static_cast<int>(ymd.year()), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

// Body text with every line break as CRLF.
std::string crlfBody(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 32);
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r') {
      // Skips the LF of a CRLF pair, which would otherwise come out as a second line break.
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

// The characters an extended parameter value may hold unescaped. The percent sign, the apostrophe
// and the asterisk are left out because they have a meaning in that syntax.
bool isExtendedValueCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Escapes the two characters that are special between double quotes. It does not filter control
// characters; headerParam calls it only for printable ASCII.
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

std::string MIMEMessage::rfc5322() const {
  std::vector<std::string> headers;
  headers.push_back(foldLongLines("From: " + encodeAddressList(AddressList::parse(from))));
  headers.push_back(foldLongLines("To: " + encodeAddressList(to)));
  if (!cc.empty()) headers.push_back(foldLongLines("Cc: " + encodeAddressList(cc)));
  headers.push_back(subjectLine(subject));
  // Needs no oneLine or folding, as the date text is short and built from fixed pieces and
  // numbers.
  headers.push_back("Date: " + rfc5322Date(date));
  headers.push_back(foldLongLines("Message-ID: " + oneLine(messageID)));
  if (inReplyTo) headers.push_back(foldLongLines("In-Reply-To: " + oneLine(*inReplyTo)));
  if (references) headers.push_back(foldLongLines("References: " + oneLine(*references)));
  headers.push_back("MIME-Version: 1.0");

  // Line breaks must be settled before encoding, because once the text is Base64 nothing on the
  // way can adjust them.
  const std::string text = base64Lines(crlfBody(body));

  if (attachments.empty()) {
    headers.emplace_back(kTextContentType);
    headers.emplace_back(kBase64Encoding);
    return MailText::join(headers, kCRLF) + "\r\n\r\n" + text + "\r\n";
  }

  const std::string separator = boundary();
  headers.push_back("Content-Type: multipart/mixed; boundary=\"" + separator + "\"");

  std::string message = MailText::join(headers, kCRLF) + "\r\n\r\n";
  // Each part brings its own headers and blank line. The CRLF added after it belongs to the next
  // separator line, not to the content.
  const auto appendPart = [&](const std::string& part) {
    message += "--" + separator + "\r\n" + part + "\r\n";
  };
  appendPart(std::string(kTextContentType) + "\r\n" + std::string(kBase64Encoding) + "\r\n\r\n" + text);
  for (const ComposeAttachment& attachment : attachments) {
    appendPart("Content-Type: " + safeMimeType(attachment.mimeType) + "; " + headerParam("name", attachment.filename) +
               "\r\n" + std::string(kBase64Encoding) + "\r\n" +
               "Content-Disposition: attachment; " + headerParam("filename", attachment.filename) + "\r\n\r\n" +
               base64Lines(attachment.data));
  }
  // The two extra hyphens at the end mark the last separator, after which no part follows.
  message += "--" + separator + "--\r\n";
  return message;
}

// Uses the part of the message ID before the "@", so "<abc@host>" gives the prefix followed by
// "abc". An ID with nothing left after stripping gives "message" instead, so the separator never
// ends at the bare prefix.
std::string MIMEMessage::boundary() const {
  const std::string cleaned = oneLine(messageID);
  std::string_view id = cleaned;
  while (!id.empty() && (id.front() == '<' || id.front() == '>')) id.remove_prefix(1);
  while (!id.empty() && (id.back() == '<' || id.back() == '>')) id.remove_suffix(1);
  // The first non-empty piece before an "@".
  while (!id.empty() && id.front() == '@') id.remove_prefix(1);
  const std::string_view local = id.substr(0, id.find('@'));
  return std::string(kBoundaryPrefix) + (local.empty() ? std::string("message") : std::string(local));
}

std::optional<std::string> MIMEMessage::domainOf(std::string_view from) {
  const std::vector<EmailAddress> addresses = AddressList::parse(from);
  if (addresses.empty()) return std::nullopt;
  const std::string& address = addresses.front().address;
  // Searches from the end because a quoted local part may itself contain an "@". An address that
  // ends in "@" has no domain and gives none.
  const std::size_t at = address.rfind('@');
  if (at == std::string::npos || at + 1 == address.size()) return std::nullopt;
  return MailText::lowercased(std::string_view(address).substr(at + 1));
}

// Printable ASCII goes into a quoted string; anything else, control characters included, selects
// the extended form for the whole value. A file name "é.pdf" becomes filename*=UTF-8''%C3%A9.pdf,
// so a CR or LF ends up as %0D or %0A and cannot break the header.
std::string MIMEMessage::headerParam(std::string_view name, std::string_view value) {
  const bool printableASCII = std::ranges::all_of(value, [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (printableASCII) return std::string(name) + "=\"" + quotedParameterValue(value) + "\"";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = std::string(name) + "*=UTF-8''";
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (isExtendedValueCharacter(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// Accepts only a bare type with text on both sides of a single slash. "text/html; charset=utf-8"
// falls back because of its space and semicolon, and an empty type because it has no slash.
std::string MIMEMessage::safeMimeType(std::string_view type) {
  static constexpr std::string_view kFallback = "application/octet-stream";
  const bool token = std::ranges::all_of(type, [](char c) { return c >= 0x21 && c <= 0x7E && c != ';' && c != '"'; });
  const std::size_t slash = type.find('/');
  const bool oneSlash = slash != std::string_view::npos && type.find('/', slash + 1) == std::string_view::npos;
  if (!token || !oneSlash || slash == 0 || slash + 1 == type.size()) return std::string(kFallback);
  return std::string(type);
}

// Separates lines with CRLF but adds none at the end, which the callers in rfc5322 rely on. 100
// bytes encode to 136 characters, written as lines of 76 and 60.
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
  // Views the bytes in place without a copy, so the vector only has to outlive this call.
  return base64Lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string MIMEMessage::makeMessageID(std::string_view from, std::string_view placeholderDomain,
                                       const UuidSource& uuid) {
  // An empty source means a random UUID; a given one lets the caller decide the result.
  const platform::Uuid id = uuid ? uuid() : platform::Uuid::random();
  const std::string domain = domainOf(from).value_or(std::string(placeholderDomain));
  return "<" + MailText::lowercased(id.uuidString()) + "@" + domain + ">";
}

}  // namespace mail
