/*
 * Builds the draft that answers a message from that message's headers. reply parses the address
 * lists, filters the Cc candidates through a set of normalized addresses, and formats both lists
 * back to text. The subject and the References chain come from their own helpers. Body,
 * attachments and fromAccountId keep their defaults.
 */
#include "mail/message/ComposeDraft.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/message/AddressList.h"

#include <set>

namespace mail {
namespace {

// The form in which addresses are compared: spellings that differ only in letter case or Unicode
// composition get one key. It serves lookups only; the draft keeps the address as parsed.
std::string key(std::string_view address) { return UnicodeText::nfc(TextCase::lower(address)); }

bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the subject starts with "re", an optional "[n]" and a colon, in any letter case.
bool hasReplyPrefix(std::string_view subject) {
  // "re:" is the shortest match, and this check makes index 2 readable below.
  if (subject.size() < 3) return false;
  if ((subject[0] != 'r' && subject[0] != 'R') || (subject[1] != 'e' && subject[1] != 'E')) return false;
  std::size_t position = 2;
  if (subject[position] == '[') {
    std::size_t digitsEnd = position + 1;
    while (digitsEnd < subject.size() && isASCIIDigit(subject[digitsEnd])) ++digitsEnd;
    // In "Re[2]:" the position moves from 2 to 5, where the colon stands. "Re[]:" has no digit, so
    // the position stays on the bracket and the colon test fails.
    if (digitsEnd > position + 1 && digitsEnd < subject.size() && subject[digitsEnd] == ']') position = digitsEnd + 1;
  }
  return position < subject.size() && subject[position] == ':';
}

std::string replySubject(const std::string& original) {
  const std::string trimmed = TextTrim::whitespace(original);
  // An existing prefix stays as written, so "RE: Plan" does not become "Re: RE: Plan".
  if (hasReplyPrefix(trimmed)) return trimmed;
  if (trimmed.empty()) return "Re:";
  return "Re: " + trimmed;
}

}  // namespace

std::optional<std::string> ComposeDraft::buildReferences(const std::optional<std::string>& existing,
                                                         const std::optional<std::string>& parent) {
  std::vector<std::string> tokens;
  std::string current;
  const std::string text = existing.value_or("");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // CR LF together is one character that is neither separator, so it stays in the token.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      current += "\r\n";
      ++i;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  // Only the last id is compared. With "<a> <b>", parent "<b>" adds nothing and "<c>" gives "<a>
  // <b> <c>", while "<a>" is appended a second time.
  if (parent && (tokens.empty() || !UnicodeText::canonicallyEqual(tokens.back(), *parent))) tokens.push_back(*parent);
  if (tokens.empty()) return std::nullopt;
  return UnicodeText::join(tokens, " ");
}

ComposeDraft ComposeDraft::reply(const ReplyHeaders& headers, ComposeKind kind, const std::string& selfAddress) {
  const std::vector<EmailAddress> toList = AddressList::parse(headers.replyTo ? *headers.replyTo : headers.from);

  std::vector<EmailAddress> ccList;
  if (kind == ComposeKind::replyAll) {
    std::vector<EmailAddress> candidates = AddressList::parse(headers.to.value_or(""));
    // Cc addresses follow the To ones, so a person in both lists keeps the display name from To.
    for (EmailAddress& cc : AddressList::parse(headers.cc.value_or(""))) candidates.push_back(std::move(cc));
    std::set<std::string> seen;
    for (const EmailAddress& to : toList) seen.insert(key(to.address));
    seen.insert(key(selfAddress));
    for (EmailAddress& candidate : candidates) {
      // insert reports true only for a key not yet in the set, which drops the seeded addresses
      // and repeats in one test. If Ann is in the To list, the candidates Ann, Bob, BOB leave just
      // Bob.
      if (seen.insert(key(candidate.address)).second) ccList.push_back(std::move(candidate));
    }
  }

  ComposeDraft draft;
  draft.kind = kind;
  draft.from = selfAddress;
  draft.to = AddressList::format(toList);
  draft.cc = AddressList::format(ccList);
  draft.subject = replySubject(headers.subject);
  draft.threadId = headers.threadId;
  draft.inReplyTo = headers.messageID;
  draft.references = buildReferences(headers.references, headers.messageID);
  return draft;
}

}  // namespace mail
