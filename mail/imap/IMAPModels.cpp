#include "mail/imap/IMAPModels.h"

#include "app/TextTrim.h"
#include "mail/message/AddressList.h"
#include "mail/model/MailServiceHosts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace mail {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string trimmed(std::string_view text, std::string_view set = kWhiteSpace) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(set) - first + 1));
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string validUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) length = 1;
    else if ((lead & 0xE0) == 0xC0) length = 2, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, minimum = 0x10000;
    bool valid = length > 0 && i + length <= bytes.size();
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (valid && length > 1 && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(bytes.substr(i, length));
    i += length;
  }
  return out;
}

std::string queryEncoded(std::string_view value) {
  static constexpr std::string_view kKept = "-._~!$'()*,;:@/?";
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || kKept.find(c) != std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::mutex& presetMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<MailProviderKind, MailServerSettings>& presetOverrides() {
  static std::map<MailProviderKind, MailServerSettings> map;
  return map;
}

template <class Enum, std::size_t N>
std::optional<Enum> parseRaw(std::string_view raw, const std::array<Enum, N>& all) {
  for (const Enum value : all) {
    if (rawValue(value) == raw) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view rawValue(MailTransportSecurity security) {
  switch (security) {
    case MailTransportSecurity::tls: return "tls";
    case MailTransportSecurity::startTLS: return "startTLS";
    case MailTransportSecurity::plain: return "plain";
  }
  return "tls";
}

std::string_view rawValue(IMAPUsernameStyle style) {
  return style == IMAPUsernameStyle::fullEmail ? "fullEmail" : "localPart";
}

std::string_view rawValue(MailFolderRole role) {
  switch (role) {
    case MailFolderRole::sent: return "sent";
    case MailFolderRole::trash: return "trash";
    case MailFolderRole::junk: return "junk";
    case MailFolderRole::archive: return "archive";
    case MailFolderRole::drafts: return "drafts";
  }
  return "sent";
}

std::string MailServerSettings::imapUsername(const std::string& email) const {
  if (usernameStyle == IMAPUsernameStyle::fullEmail) return email;
  return email.substr(0, email.find('@'));
}

std::string MailServerSettings::toJson() const {
  nlohmann::ordered_json json = {{"imapHost", imapHost},
                                 {"imapPort", imapPort},
                                 {"imapSecurity", rawValue(imapSecurity)},
                                 {"smtpHost", smtpHost},
                                 {"smtpPort", smtpPort},
                                 {"smtpSecurity", rawValue(smtpSecurity)},
                                 {"usernameStyle", rawValue(usernameStyle)}};
  return json.dump();
}

std::expected<MailServerSettings, std::string> MailServerSettings::fromJson(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected("not a JSON object");
  auto string = [&](const char* key) -> std::optional<std::string> {
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
    return json[key].get<std::string>();
  };
  auto integer = [&](const char* key) -> std::optional<std::int64_t> {
    if (!json.contains(key) || !json[key].is_number_integer()) return std::nullopt;
    return json[key].get<std::int64_t>();
  };
  static constexpr std::array kSecurities = {MailTransportSecurity::tls, MailTransportSecurity::startTLS,
                                             MailTransportSecurity::plain};
  static constexpr std::array kStyles = {IMAPUsernameStyle::fullEmail, IMAPUsernameStyle::localPart};
  const auto imapHost = string("imapHost");
  const auto smtpHost = string("smtpHost");
  const auto imapPort = integer("imapPort");
  const auto smtpPort = integer("smtpPort");
  const auto imapSecurityText = string("imapSecurity");
  const auto smtpSecurityText = string("smtpSecurity");
  const auto styleText = string("usernameStyle");
  if (!imapHost || !smtpHost || !imapPort || !smtpPort || !imapSecurityText || !smtpSecurityText || !styleText) {
    return std::unexpected("a field is missing or of the wrong type");
  }
  const auto imapSecurity = parseRaw(*imapSecurityText, kSecurities);
  const auto smtpSecurity = parseRaw(*smtpSecurityText, kSecurities);
  const auto style = parseRaw(*styleText, kStyles);
  if (!imapSecurity || !smtpSecurity || !style) return std::unexpected("unknown raw value");
  return MailServerSettings{*imapHost, *imapPort, *imapSecurity, *smtpHost, *smtpPort, *smtpSecurity, *style};
}

std::optional<MailServerSettings> ServerPreset::settings(MailProviderKind kind) {
  {
    std::lock_guard lock(presetMutex());
    if (const auto found = presetOverrides().find(kind); found != presetOverrides().end()) return found->second;
  }
  if (kind == MailProviderKind::gmail || kind == MailProviderKind::outlook || kind == MailProviderKind::imap) {
    return std::nullopt;
  }
  const auto hosts = MailServiceHosts::hosts(kind);
  if (!hosts) return std::nullopt;
  const bool submission = kind == MailProviderKind::icloud;
  return MailServerSettings{hosts->imap,
                            993,
                            MailTransportSecurity::tls,
                            hosts->smtp,
                            submission ? 587 : 465,
                            submission ? MailTransportSecurity::startTLS : MailTransportSecurity::tls,
                            IMAPUsernameStyle::fullEmail};
}

void ServerPreset::setForTesting(MailProviderKind kind, std::optional<MailServerSettings> settings) {
  std::lock_guard lock(presetMutex());
  if (settings) presetOverrides()[kind] = std::move(*settings);
  else presetOverrides().erase(kind);
}

std::optional<std::string> ServerPreset::appPasswordURL(MailProviderKind kind, const std::string& accountEmail) {
  switch (kind) {
    case MailProviderKind::gmailIMAP: {
      const std::string page = "https://myaccount.google.com/apppasswords";
      const std::string address = TextTrim::whitespaceAndNewlines(accountEmail);
      if (address.find('@') == std::string::npos) return page;
      return page + "?authuser=" + queryEncoded(address);
    }
    case MailProviderKind::icloud: return "https://account.apple.com/";
    case MailProviderKind::yahoo: return "https://login.yahoo.com/account/security/app-passwords";
    case MailProviderKind::fastmail: return "https://app.fastmail.com/settings/security";
    default: return std::nullopt;
  }
}

std::optional<std::string> ServerPreset::twoStepVerificationURL(MailProviderKind kind,
                                                                const std::string& accountEmail) {
  if (kind != MailProviderKind::gmailIMAP) return std::nullopt;
  const std::string page = "https://myaccount.google.com/signinoptions/twosv";
  const std::string address = TextTrim::whitespaceAndNewlines(accountEmail);
  if (address.find('@') == std::string::npos) return page;
  return page + "?authuser=" + queryEncoded(address);
}

std::string IMAPMap::displayName(std::string_view fromHeader) {
  const std::string text = TextTrim::whitespaceAndNewlines(fromHeader);
  const auto mailboxes = AddressList::parse(text);
  if (mailboxes.empty()) return text;
  const auto& first = mailboxes.front();
  if (first.displayName && !first.displayName->empty()) return *first.displayName;
  return first.address;
}

std::optional<std::string> IMAPMap::addressLine(const std::vector<std::string>& entries) {
  std::string line;
  for (const auto& entry : entries) {
    const std::string text = TextTrim::whitespaceAndNewlines(entry);
    if (text.empty()) continue;
    if (!line.empty()) line += ", ";
    line += text;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

std::string IMAPMap::cleanMimeType(std::string_view contentType) {
  const std::string type = lower(TextTrim::whitespaceAndNewlines(contentType.substr(0, contentType.find(';'))));
  return type.empty() ? "application/octet-stream" : type;
}

std::string IMAPSend::headerBlock(std::string_view data) {
  const std::string text = validUTF8(data);
  if (const std::size_t end = text.find("\r\n\r\n"); end != std::string::npos) return text.substr(0, end);
  if (const std::size_t end = text.find("\n\n"); end != std::string::npos) return text.substr(0, end);
  return text;
}

std::vector<IMAPSend::Header> IMAPSend::unfoldedHeaders(std::string_view block) {
  std::string text;
  text.reserve(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < block.size() && block[i + 1] == '\n') ++i;
      continue;
    }
    text.push_back(block[i]);
  }
  std::vector<Header> headers;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    if (line.front() == ' ' || line.front() == '\t') {
      if (!headers.empty()) headers.back().second += " " + trimmed(line, " \t");
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(trimmed(line.substr(0, colon), " \t"), trimmed(line.substr(colon + 1), " \t"));
  }
  return headers;
}

std::vector<std::string> IMAPSend::headerValues(std::string_view name, std::string_view data) {
  const std::string wanted = lower(std::string(name));
  std::vector<std::string> values;
  for (auto& [key, value] : unfoldedHeaders(headerBlock(data))) {
    if (lower(key) == wanted) values.push_back(std::move(value));
  }
  return values;
}

std::vector<std::string> IMAPSend::recipientAddresses(std::string_view rawMessage) {
  std::vector<std::string> values = headerValues("To", rawMessage);
  for (auto& value : headerValues("Cc", rawMessage)) values.push_back(std::move(value));
  std::vector<std::string> addresses;
  std::vector<std::string> seen;
  for (const auto& value : values) {
    for (const auto& mailbox : AddressList::parse(value)) {
      const std::string address = trimmed(mailbox.address, " \t");
      if (address.empty()) continue;
      const std::string key = lower(address);
      if (std::ranges::find(seen, key) != seen.end()) continue;
      seen.push_back(key);
      addresses.push_back(address);
    }
  }
  return addresses;
}

std::optional<std::string> IMAPSend::replyTo(std::string_view rawMessage) {
  const auto values = headerValues("Reply-To", rawMessage);
  if (values.empty()) return std::nullopt;
  std::string value = trimmed(values.front(), " \t");
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace mail
