#pragma once

#include "app/RawValue.h"
#include "platform/Uuid.h"

#include <optional>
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

}  // namespace TextExpansion

template <>
struct RawValues<TextExpansion::TriggerPolicy> {
  static constexpr RawValueTable<TextExpansion::TriggerPolicy, 3> cases{{
      {TextExpansion::TriggerPolicy::immediate, "immediate"},
      {TextExpansion::TriggerPolicy::delimiter, "delimiter"},
      {TextExpansion::TriggerPolicy::prefix, "prefix"},
  }};
};
