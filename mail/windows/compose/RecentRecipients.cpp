#include "mail/windows/compose/RecentRecipients.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/message/AddressList.h"

#include <map>
#include <set>

namespace mail::RecentRecipients {
namespace {

std::string trimmed(std::string_view text) { return TextTrim::whitespaceAndNewlines(text); }

// Lower-cased and composed, so canonically equal texts compare equal byte for byte.
std::string folded(std::string_view text) { return UnicodeText::nfc(TextCase::lower(text)); }

bool isNamed(const EmailAddress& address) {
  return address.displayName && !address.displayName->empty() && folded(*address.displayName) != folded(address.address);
}

class MergeState {
 public:
  void push(std::string_view raw) {
    std::string text = trimmed(raw);
    if (text.empty()) return;
    const std::vector<EmailAddress> parsed = AddressList::parse(text);
    const std::string key = parsed.empty() ? folded(text) : folded(parsed.front().address);
    const bool named = !parsed.empty() && isNamed(parsed.front());
    const auto found = positions_.find(key);
    if (found == positions_.end()) {
      positions_.emplace(key, output_.size());
      output_.push_back(std::move(text));
      named_.push_back(named);
      return;
    }
    if (!named_[found->second] && named) {
      output_[found->second] = std::move(text);
      named_[found->second] = true;
    }
  }
  void pushAll(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) push(entry);
  }
  std::vector<std::string> take() { return std::move(output_); }

 private:
  std::vector<std::string> output_;
  std::map<std::string, std::size_t> positions_;
  std::vector<bool> named_;
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool isSpace(char32_t c) { return c == U' '; }

}  // namespace

std::optional<std::string> entry(const std::optional<std::string>& name, std::string_view rawAddress) {
  const std::string address = trimmed(rawAddress);
  if (address.empty() || UnicodeText::characterCount(address) > kMaxAddressLength) return std::nullopt;
  if (name) {
    std::string kept = trimmed(*name);
    if (!kept.empty()) kept = UnicodeText::characterPrefix(kept, kMaxNameLength);
    if (!kept.empty() && folded(kept) != folded(address)) {
      return (AddressList::needsQuoting(kept) ? AddressList::quoted(kept) : kept) + " <" + address + ">";
    }
  }
  return address;
}

std::vector<std::string> merge(const std::vector<std::string>& existing, const std::vector<std::string>& adding,
                               std::int64_t cap) {
  MergeState state;
  state.pushAll(adding);
  state.pushAll(existing);
  std::vector<std::string> output = state.take();
  if (cap > 0 && output.size() > static_cast<std::uint64_t>(cap)) output.resize(static_cast<std::size_t>(cap));
  return output;
}

std::vector<std::string> candidates(const std::vector<std::string>& ownEmails, const std::vector<std::string>& recents,
                                    const std::vector<std::string>& known) {
  MergeState first;
  first.pushAll(ownEmails);
  first.pushAll(recents);
  MergeState second;
  second.pushAll(first.take());
  second.pushAll(known);
  std::vector<std::string> result;
  for (std::string& entry : second.take()) {
    const std::vector<EmailAddress> parsed = AddressList::parse(entry);
    if (!parsed.empty() && AddressList::isValidAddress(parsed.front().address)) result.push_back(std::move(entry));
  }
  return result;
}

std::vector<Candidate> prepare(const std::vector<std::string>& entries) {
  std::vector<Candidate> prepared;
  prepared.reserve(entries.size());
  for (const std::string& entry : entries) {
    const std::vector<EmailAddress> parsed = AddressList::parse(entry);
    if (parsed.empty()) {
      prepared.push_back({entry, folded(entry), ""});
      continue;
    }
    const EmailAddress& first = parsed.front();
    prepared.push_back({entry, folded(first.address), first.displayName ? folded(*first.displayName) : ""});
  }
  return prepared;
}

std::vector<std::string> suggestions(std::string_view typed, const std::vector<Candidate>& candidates,
                                     std::int64_t limit) {
  const std::string query = folded(trimmed(typed));
  if (query.empty()) return {};
  std::vector<std::string> prefixMatches;
  std::vector<std::string> containedMatches;
  std::set<std::string_view> seenAddresses;
  for (const Candidate& candidate : candidates) {
    if (candidate.addr == query) continue;
    if (!seenAddresses.insert(candidate.addr).second) continue;
    const auto wordStartsWithQuery = [&] {
      for (const std::string& word : UnicodeText::splitDroppingEmpty(candidate.name, isSpace)) {
        if (startsWith(word, query)) return true;
      }
      return false;
    };
    const bool prefix = startsWith(candidate.addr, query) ||
                        (!candidate.name.empty() && (startsWith(candidate.name, query) || wordStartsWithQuery()));
    if (prefix) {
      prefixMatches.push_back(candidate.entry);
    } else if (contains(candidate.addr, query) || contains(candidate.name, query)) {
      containedMatches.push_back(candidate.entry);
    }
  }
  std::vector<std::string> result = std::move(prefixMatches);
  result.insert(result.end(), containedMatches.begin(), containedMatches.end());
  if (limit > 0 && result.size() > static_cast<std::uint64_t>(limit)) result.resize(static_cast<std::size_t>(limit));
  return result;
}

std::string pillDisplayName(std::string_view rawEntry) {
  const std::string entry = trimmed(rawEntry);
  const std::vector<EmailAddress> parsed = AddressList::parse(entry);
  if (parsed.empty()) return entry;
  const EmailAddress& first = parsed.front();
  return isNamed(first) ? *first.displayName : first.address;
}

}  // namespace mail::RecentRecipients
