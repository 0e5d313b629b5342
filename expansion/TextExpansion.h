#pragma once

#include "app/RawValue.h"
#include "platform/Uuid.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TextExpansion {

// One snippet of the settings list: typing `keyword` expands to `text`.
struct Snippet {
  platform::Uuid id;
  // As the settings section stored it; the keyword map trims it again.
  std::string keyword;
  // Never trimmed or otherwise altered.
  std::string text;

  friend bool operator==(const Snippet&, const Snippet&) = default;

  // The stored list: a JSON array of {"id", "keyword", "text"} objects, the identifier in its
  // upper-case canonical form. Decoding fails as a whole on any missing key or wrong type.
  [[nodiscard]] static std::optional<std::string> encodeList(const std::vector<Snippet>& snippets);
  [[nodiscard]] static std::optional<std::vector<Snippet>> decodeList(std::string_view json);
};

// When a typed keyword fires.
enum class TriggerPolicy { immediate, delimiter, prefix };

// Trimmed keyword → untrimmed snippet text; what the engine matches typed text against.
using KeywordMap = std::map<std::string, std::string>;

// What a match asks the engine to do: erase `deleteCount` characters before the caret and
// type `insert` (fill-ins not yet rendered) in their place.
struct Match {
  int deleteCount = 0;
  std::string insert;
  friend bool operator==(const Match&, const Match&) = default;
};

// The characters typed most recently in the current stretch of typing, oldest first. It holds
// what the user types, passwords included: it is never written anywhere.
struct RollingBuffer {
  int cap = 128;
  std::vector<std::string> chars;
  // Characters appended since the last reset, less one per Delete; never below 0, not capped.
  int typedSinceReset = 0;

  void append(std::string character);
  void popLast();
  void reset();

  friend bool operator==(const RollingBuffer&, const RollingBuffer&) = default;
};

enum class PermissionStatus { ready, needsAccessibility, needsInputMonitoring, needsReopen };

// The text of the settings row for the status, for the running system's version.
std::string steps(PermissionStatus status);

// The 23 characters that end a keyword under the delimiter policy.
const std::set<std::string>& defaultDelimiters();

// The keyword trimmed of white space and line breaks at both ends; nothing when that is
// empty or still holds white space or a line break inside. Case stays as typed.
std::optional<std::string> normalizedKeyword(std::string_view keyword);

// Each valid trimmed keyword to its snippet's text; snippets with an empty text are left out,
// and the first snippet with a keyword wins.
KeywordMap keywordMap(const std::vector<Snippet>& snippets);

struct KeywordHit {
  std::string keyword;
  std::string expansion;
  friend bool operator==(const KeywordHit&, const KeywordHit&) = default;
};

// The longest keyword that ends at `endIndex` (exclusive) of `chars`; with `requireBoundary`,
// one that follows a word character does not count.
std::optional<KeywordHit> matchSuffixKeyword(const std::vector<std::string>& chars, const KeywordMap& keywords,
                                             int endIndex, bool requireBoundary);
// The longest keyword that ends the buffer right after the `prefix` character.
std::optional<KeywordHit> matchSuffixKeywordWithPrefix(const std::vector<std::string>& chars,
                                                       const KeywordMap& keywords, std::string_view prefix);

// The policy's rule over the buffered characters, applied after each typed character.
std::optional<Match> match(TriggerPolicy policy, const std::vector<std::string>& chars, const KeywordMap& keywords);

// The text split for synthetic typing into chunks of at most `maxUTF16` UTF-16 units (1 when
// less), never inside a character; a character longer than that is a chunk of its own.
std::vector<std::string> unicodeChunks(std::string_view text, int maxUTF16);

}  // namespace TextExpansion

template <>
struct RawValues<TextExpansion::TriggerPolicy> {
  static constexpr RawValueTable<TextExpansion::TriggerPolicy, 3> cases{{
      {TextExpansion::TriggerPolicy::immediate, "immediate"},
      {TextExpansion::TriggerPolicy::delimiter, "delimiter"},
      {TextExpansion::TriggerPolicy::prefix, "prefix"},
  }};
};
