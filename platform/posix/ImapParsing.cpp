#include "platform/posix/ImapParsing.h"

#include "platform/posix/CharsetDecoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>

namespace posix::ImapParsing {
namespace {

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lower(std::string(text.substr(0, prefix.size()))) == lower(std::string(prefix));
}

std::optional<std::string> decodedText(const ImapValue& value) {
  auto text = value.string();
  if (!text) return std::nullopt;
  return decodeHeaderWords(*text);
}

// "Name <mailbox@host>" or "mailbox@host" for each address of an ENVELOPE address list.
std::vector<std::string> addresses(const ImapValue& list) {
  std::vector<std::string> result;
  if (!list.isList()) return result;
  for (const ImapValue& entry : list.items) {
    const auto mailbox = entry.at(2).string();
    const auto host = entry.at(3).string();
    if (!mailbox || !host) continue;  // group markers
    const std::string address = *mailbox + "@" + *host;
    const auto name = decodedText(entry.at(0));
    if (name && !name->empty()) {
      const bool needsQuotes = name->find_first_of("()<>@,;:\\\".[]") != std::string::npos;
      std::string shown = *name;
      if (needsQuotes) {
        shown.clear();
        for (const char c : *name) {
          if (c == '\\' || c == '"') shown.push_back('\\');
          shown.push_back(c);
        }
        shown = "\"" + shown + "\"";
      }
      result.push_back(shown + " <" + address + ">");
    } else {
      result.push_back(address);
    }
  }
  return result;
}

std::optional<std::string> parameter(const ImapValue& params, std::string_view name) {
  if (!params.isList()) return std::nullopt;
  for (std::size_t i = 0; i + 1 < params.items.size(); i += 2) {
    const auto key = params.items[i].string();
    if (key && lower(*key) == name) return decodedText(params.items[i + 1]);
  }
  return std::nullopt;
}

void collectParts(const ImapValue& node, const std::string& section, std::vector<ImapBodyPart>& parts) {
  if (!node.isList() || node.items.empty()) return;
  if (node.items[0].isList()) {
    int index = 0;
    for (const ImapValue& child : node.items) {
      if (!child.isList()) break;
      ++index;
      collectParts(child, section.empty() ? std::to_string(index) : section + "." + std::to_string(index), parts);
    }
    return;
  }
  ImapBodyPart part;
  part.section = section.empty() ? "1" : section;
  const std::string type = lower(node.at(0).string().value_or("application"));
  const std::string subtype = lower(node.at(1).string().value_or("octet-stream"));
  part.contentType = type + "/" + subtype;
  part.charset = parameter(node.at(2), "charset");
  part.contentID = node.at(3).string();
  part.encoding = lower(node.at(5).string().value_or("7bit"));
  part.size = node.at(6).number().value_or(0);
  std::size_t dispositionAt = 8;
  if (type == "text") dispositionAt = 9;
  if (part.contentType == "message/rfc822") dispositionAt = 11;
  const ImapValue& disposition = node.at(dispositionAt);
  if (disposition.isList()) {
    if (auto kind = disposition.at(0).string()) part.disposition = lower(*kind);
    part.filename = parameter(disposition.at(1), "filename");
  }
  if (!part.filename) part.filename = parameter(node.at(2), "name");
  parts.push_back(std::move(part));
}

const ImapValue* fetchItem(const ImapValue& items, std::string_view name) {
  for (std::size_t i = 0; i + 1 < items.items.size(); i += 2) {
    if (items.items[i].isAtom(name)) return &items.items[i + 1];
  }
  return nullptr;
}

int monthIndex(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string key = lower(std::string(name.substr(0, 3)));
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == key) return static_cast<int>(i);
  }
  return -1;
}

std::optional<platform::Date> dateFrom(int day, int month, int year, int hour, int minute, int second,
                                       int zoneMinutes) {
  // The year bound keeps `year - 1900` from overflowing; a missing field reads as -1.
  if (month < 0 || day < 1 || day > 31 || year < 1 || year > 9999) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return std::nullopt;
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  const time_t utc = ::timegm(&fields);
  return platform::dateFromUnixTime(static_cast<double>(utc) - zoneMinutes * 60.0);
}

std::vector<std::string_view> words(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(separators);
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = text.find_first_of(separators);
    result.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
  }
  return result;
}

int toInt(std::string_view text, int fallback = -1) {
  int value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  return parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size() ? value : fallback;
}

int zoneMinutes(std::string_view zone) {
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    const int hours = toInt(zone.substr(1, 2), 0);
    const int minutes = toInt(zone.substr(3, 2), 0);
    return (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  return 0;  // "GMT", "UT" and unknown names count as UTC
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<ImapMessageSummary> fetchSummary(const ImapResponse& response) {
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 4 || !values[2].isAtom("FETCH") || !values[3].isList()) {
    return std::nullopt;
  }
  const auto sequence = values[1].number();
  if (!sequence) return std::nullopt;
  ImapMessageSummary summary;
  summary.sequence = *sequence;
  const ImapValue& items = values[3];
  if (const auto* uid = fetchItem(items, "UID")) summary.uid = uid->number();
  if (const auto* flags = fetchItem(items, "FLAGS"); flags && flags->isList()) {
    for (const auto& flag : flags->items) {
      if (auto text = flag.string()) summary.flags.push_back(*text);
    }
  }
  if (const auto* date = fetchItem(items, "INTERNALDATE")) {
    if (auto text = date->string()) summary.internalDate = internalDate(*text);
  }
  if (const auto* size = fetchItem(items, "RFC822.SIZE")) {
    if (auto number = size->number()) summary.size = *number;
  }
  if (const auto* envelope = fetchItem(items, "ENVELOPE"); envelope && envelope->isList()) {
    if (auto date = envelope->at(0).string()) summary.dateHeader = headerDate(*date);
    summary.subject = decodedText(envelope->at(1));
    const auto from = addresses(envelope->at(2));
    if (!from.empty()) summary.from = from.front();
    summary.to = addresses(envelope->at(5));
    summary.cc = addresses(envelope->at(6));
    summary.messageID = envelope->at(9).string();
  }
  if (const auto* structure = fetchItem(items, "BODYSTRUCTURE")) summary.parts = bodyParts(*structure);
  for (std::size_t i = 0; i + 1 < items.items.size(); i += 2) {
    const ImapValue& key = items.items[i];
    if (key.kind != ImapValue::Kind::atom) continue;
    const std::string name = lower(key.text);
    if (name.starts_with("body[header.fields")) {
      const std::string block = items.items[i + 1].string().value_or("");
      // The value of "References:" with its continuation lines joined.
      std::string value;
      bool found = false;
      bool inside = false;
      for (const auto line : words(block, "\r\n")) {
        if (inside && (line.front() == ' ' || line.front() == '\t')) {
          // A folded line may hold nothing but blanks (obsolete folding): it adds nothing.
          const std::size_t text = line.find_first_not_of(" \t");
          if (text != std::string_view::npos) value += " " + std::string(line.substr(text));
          continue;
        }
        inside = startsWithIgnoringCase(line, "references:");
        if (inside) {
          found = true;
          value = std::string(line.substr(11));
        }
      }
      if (found) {
        const std::size_t first = value.find_first_not_of(" \t");
        summary.references = first == std::string::npos ? "" : value.substr(first);
      }
    } else if (name == "body[header]" || name == "rfc822.header") {
      summary.header = items.items[i + 1].string();
    }
  }
  return summary;
}

std::vector<ImapBodyPart> bodyParts(const ImapValue& structure) {
  std::vector<ImapBodyPart> parts;
  collectParts(structure, "", parts);
  return parts;
}

std::optional<ImapSearchResult> esearch(const ImapResponse& response) {
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 2 || !values[1].isAtom("ESEARCH")) return std::nullopt;
  ImapSearchResult result;
  for (std::size_t i = 2; i < values.size(); ++i) {
    if (values[i].isAtom("COUNT") && i + 1 < values.size()) {
      if (auto count = values[i + 1].number()) result.count = *count;
      ++i;
    } else if (values[i].isAtom("ALL") && i + 1 < values.size()) {
      if (auto text = values[i + 1].string()) result.all = ImapUIDSet::parse(*text);
      ++i;
    }
  }
  return result;
}

std::optional<ImapUIDSet> search(const ImapResponse& response) {
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 2 || !values[1].isAtom("SEARCH")) return std::nullopt;
  std::vector<std::uint32_t> uids;
  for (std::size_t i = 2; i < values.size(); ++i) {
    if (auto number = values[i].number()) uids.push_back(*number);
  }
  return ImapUIDSet::parse(ImapUIDSet::text(uids));
}

std::optional<ImapMailbox> listEntry(const ImapResponse& response) {
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 5 || !values[1].isAtom("LIST") || !values[2].isList()) {
    return std::nullopt;
  }
  ImapMailbox mailbox;
  for (const auto& attribute : values[2].items) {
    if (auto text = attribute.string()) mailbox.attributes.push_back(*text);
  }
  if (auto delimiter = values[3].string(); delimiter && !delimiter->empty()) mailbox.delimiter = delimiter->front();
  auto name = values[4].string();
  if (!name) return std::nullopt;
  mailbox.name = *name;
  return mailbox;
}

std::optional<std::string> sectionBytes(const ImapResponse& response, std::string_view section) {
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 4 || !values[2].isAtom("FETCH") || !values[3].isList()) {
    return std::nullopt;
  }
  const std::string wanted = "body[" + lower(std::string(section)) + "]";
  const ImapValue& items = values[3];
  for (std::size_t i = 0; i + 1 < items.items.size(); i += 2) {
    const ImapValue& key = items.items[i];
    if (key.kind != ImapValue::Kind::atom) continue;
    std::string name = lower(key.text);
    if (const std::size_t origin = name.find("]<"); origin != std::string::npos) name.resize(origin + 1);
    if (name == wanted) return items.items[i + 1].string().value_or("");
  }
  return std::nullopt;
}

std::optional<ImapIdleEvent> idleEvent(const ImapResponse& response) {
  using Kind = ImapIdleEvent::Kind;
  const auto& values = response.values;
  if (!response.isUntagged() || values.size() < 2) return std::nullopt;
  if (values[1].isAtom("BYE")) return ImapIdleEvent{Kind::bye};
  if (values[1].isAtom("CAPABILITY")) return ImapIdleEvent{Kind::capability};
  if (values[1].isAtom("FLAGS")) return ImapIdleEvent{Kind::flags};
  if (values[1].isAtom("VANISHED")) return ImapIdleEvent{Kind::vanished};
  if (values[1].isAtom("OK") || values[1].isAtom("NO")) {
    if (response.line.find("[ALERT]") != std::string::npos) return ImapIdleEvent{Kind::alert};
    return std::nullopt;
  }
  const auto number = values[1].number();
  if (!number || values.size() < 3) return std::nullopt;
  if (values[2].isAtom("EXISTS")) return ImapIdleEvent{Kind::exists, *number};
  if (values[2].isAtom("EXPUNGE")) return ImapIdleEvent{Kind::expunge, *number};
  if (values[2].isAtom("RECENT")) return ImapIdleEvent{Kind::recent, *number};
  if (values[2].isAtom("FETCH")) {
    const bool byUID = values.size() > 3 && values[3].isList() && values[3].at(0).isAtom("UID");
    return ImapIdleEvent{byUID ? Kind::uidFetch : Kind::fetch, *number};
  }
  return std::nullopt;
}

std::optional<ImapMailboxRole> roleFromName(std::string_view relativeName) {
  std::string name = lower(std::string(relativeName));
  const std::string gmail = "[gmail]/";
  const std::string bare = name.starts_with(gmail) ? name.substr(gmail.size()) : name;
  if (bare == "trash") return ImapMailboxRole::trash;
  if (bare == "sent mail") return ImapMailboxRole::sent;
  if (bare == "drafts") return ImapMailboxRole::drafts;
  if (bare == "spam") return ImapMailboxRole::junk;
  if (bare == "all mail") return ImapMailboxRole::archive;
  const auto has = [&](std::string_view word) { return name.find(word) != std::string::npos; };
  if (has("trash") || has("deleted")) return ImapMailboxRole::trash;
  if (has("sent")) return ImapMailboxRole::sent;
  if (has("draft")) return ImapMailboxRole::drafts;
  if (has("junk") || has("spam")) return ImapMailboxRole::junk;
  if (has("archive")) return ImapMailboxRole::archive;
  if (has("all") && has("mail")) return ImapMailboxRole::archive;
  return std::nullopt;
}

std::optional<std::string> mailboxForRole(const std::vector<ImapMailbox>& mailboxes, ImapMailboxRole role,
                                          bool specialUse) {
  static constexpr std::array<std::string_view, 5> kAttributes = {"\\sent", "\\trash", "\\junk", "\\archive",
                                                                   "\\drafts"};
  const std::string_view wanted = kAttributes[static_cast<std::size_t>(role)];
  if (specialUse) {
    for (const auto& mailbox : mailboxes) {
      for (const auto& attribute : mailbox.attributes) {
        if (lower(attribute) == wanted) return mailbox.name;
      }
    }
    return std::nullopt;
  }
  for (const auto& mailbox : mailboxes) {
    std::string_view relative = mailbox.name;
    // Names below INBOX (a personal namespace "INBOX.") are taken without that prefix.
    if (mailbox.delimiter && startsWithIgnoringCase(relative, std::string("INBOX") + mailbox.delimiter)) {
      relative.remove_prefix(6);
    }
    if (roleFromName(relative) == role) return mailbox.name;
  }
  return std::nullopt;
}

std::optional<platform::Date> internalDate(std::string_view text) {
  // "17-Jul-1996 02:44:25 -0700", the day possibly space-padded.
  const auto parts = words(text, " -:");
  if (text.size() < 20) return std::nullopt;
  const auto fields = words(text, " ");
  if (fields.size() != 3) return std::nullopt;
  const auto day = words(fields[0], "-");
  const auto time = words(fields[1], ":");
  if (day.size() != 3 || time.size() != 3) return std::nullopt;
  (void)parts;
  return dateFrom(toInt(day[0]), monthIndex(day[1]), toInt(day[2]), toInt(time[0]), toInt(time[1]), toInt(time[2]),
                  zoneMinutes(fields[2]));
}

std::optional<platform::Date> headerDate(std::string_view text) {
  // Comments such as "(UTC)" are dropped; a leading weekday is skipped.
  std::string cleaned;
  int depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) cleaned.push_back(c);
  }
  auto fields = words(cleaned, " \t\r\n,");
  if (!fields.empty() && monthIndex(fields[0]) < 0 && toInt(fields[0]) < 0) fields.erase(fields.begin());
  if (fields.size() < 4) return std::nullopt;
  const auto time = words(fields[3], ":");
  if (time.size() < 2) return std::nullopt;
  int year = toInt(fields[2]);
  if (year >= 0 && year < 50) year += 2000;
  else if (year >= 50 && year < 1000) year += 1900;
  return dateFrom(toInt(fields[0]), monthIndex(fields[1]), year, toInt(time[0]), toInt(time[1]),
                  time.size() > 2 ? toInt(time[2]) : 0, fields.size() > 4 ? zoneMinutes(fields[4]) : 0);
}

std::string decodeBase64(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') break;
    if (value < 0) continue;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '=') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {  // soft line break
      i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
      continue;
    }
    if (i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string decodeTransfer(std::string_view bytes, std::string_view encoding) {
  const std::string name = lower(std::string(encoding));
  if (name == "base64") return decodeBase64(bytes);
  if (name == "quoted-printable") return decodeQuotedPrintable(bytes);
  return std::string(bytes);
}

std::string decodeHeaderWords(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  bool lastWasWord = false;
  while (at < text.size()) {
    const std::size_t start = text.find("=?", at);
    if (start == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    const std::size_t charsetEnd = text.find('?', start + 2);
    const std::size_t encodingEnd = charsetEnd == std::string_view::npos ? charsetEnd : text.find('?', charsetEnd + 1);
    const std::size_t end = encodingEnd == std::string_view::npos ? encodingEnd : text.find("?=", encodingEnd + 1);
    if (end == std::string_view::npos || encodingEnd != charsetEnd + 2) {
      out.append(text.substr(at));
      break;
    }
    const std::string_view between = text.substr(at, start - at);
    // White space between two encoded words is dropped.
    if (!(lastWasWord && between.find_first_not_of(" \t\r\n") == std::string_view::npos)) out.append(between);
    std::string charset(text.substr(start + 2, charsetEnd - start - 2));
    if (const std::size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);
    const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(text[charsetEnd + 1])));
    std::string payload(text.substr(encodingEnd + 1, end - encodingEnd - 1));
    std::string bytes;
    if (encoding == 'B') {
      bytes = decodeBase64(payload);
    } else {
      std::ranges::replace(payload, '_', ' ');
      bytes = decodeQuotedPrintable(payload);
    }
    auto decoded = CharsetDecoder::decode(bytes, charset);
    out.append(decoded ? *decoded : bytes);
    at = end + 2;
    lastWasWord = true;
  }
  return out;
}

}  // namespace posix::ImapParsing
