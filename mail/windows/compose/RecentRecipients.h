#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Recipient completion for the compose window, over entries in address-list form (a bare
// address, or a name and an address in angle brackets) compared by their lower-cased address.
namespace RecentRecipients {

inline constexpr std::size_t kMaxAddressLength = 320;  // characters; longer gives no entry
inline constexpr std::size_t kMaxNameLength = 256;     // characters kept of a display name

// One entry prepared for matching.
struct Candidate {
  std::string entry;  // as stored; what a suggestion returns
  std::string addr;   // the address lower-cased (the whole entry when none parses)
  std::string name;   // the display name lower-cased, or ""

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

std::optional<std::string> entry(const std::optional<std::string>& name, std::string_view address);
// `adding` first, then `existing`: each address once, where it first occurs, a named form
// replacing a bare one in place. A cap above 0 keeps that many entries.
std::vector<std::string> merge(const std::vector<std::string>& existing, const std::vector<std::string>& adding,
                               std::int64_t cap);
// Own addresses, then recents, then known senders, keeping only valid addresses.
std::vector<std::string> candidates(const std::vector<std::string>& ownEmails, const std::vector<std::string>& recents,
                                    const std::vector<std::string>& known);
std::vector<Candidate> prepare(const std::vector<std::string>& entries);
// Prefix matches (address, name or a word of the name) before contained matches, each in
// candidate order; never the typed address itself, never one address twice.
std::vector<std::string> suggestions(std::string_view typed, const std::vector<Candidate>& candidates,
                                     std::int64_t limit);
// The short text a recipient token shows: the name when it says more than the address.
std::string pillDisplayName(std::string_view entry);

}  // namespace RecentRecipients
}  // namespace mail
