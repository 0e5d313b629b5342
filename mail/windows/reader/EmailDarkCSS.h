#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Rewrites the colours written into a message's HTML so it reads on a dark page: light
// backgrounds turn dark grey, dark text without a light background of its own turns light grey.
// Works on the text with regular expressions (never parses the document); positions are UTF-16
// units. Every expression has a time limit: a pass that runs out hands its input on unchanged.
namespace EmailDarkCSS {

inline constexpr std::string_view kDarkBackground = "#1a1a1a";
inline constexpr std::string_view kLightText = "#d0d0d0";

// Three components read from the text, unclamped; an alpha is read past and dropped.
struct RGBA {
  std::int64_t r = 0;
  std::int64_t g = 0;
  std::int64_t b = 0;
  bool operator==(const RGBA&) const = default;
};

// A UTF-16 range of the text.
struct Range {
  std::int32_t start = 0;
  std::int32_t length = 0;
  bool operator==(const Range&) const = default;
};

// The expressions, exactly as matched.
inline constexpr std::string_view kColorToken =
    R"re((?i)#[0-9a-f]{3}(?:[0-9a-f]{3}(?:[0-9a-f]{2})?)?|rgba?\([^)]*\)|\b(?:white|black|whitesmoke|gainsboro)\b)re";
inline constexpr std::string_view kBackgroundDeclaration = R"re((?i)(background(?:-color)?\s*:\s*)([^;}"']+))re";
inline constexpr std::string_view kBgcolorAttribute = R"re((?i)(bgcolor\s*=\s*")([^"]*)("))re";
inline constexpr std::string_view kBackgroundValue = R"re((?i)background(?:-color)?\s*:\s*([^;}"']+))re";
inline constexpr std::string_view kTextColorDeclaration = R"re((?i)(?<![-a-z])(color\s*:\s*)([^;}"']+))re";
inline constexpr std::string_view kStyleDoubleQuoted = R"re((?i)style\s*=\s*"([^"]*)")re";
inline constexpr std::string_view kStyleSingleQuoted = R"re((?i)style\s*=\s*'([^']*)')re";
inline constexpr std::string_view kStyleSheetBlock = R"(\{([^{}]*)\})";

std::string darkened(std::string_view html);

std::optional<RGBA> parseColor(std::string_view text);
// Every colour token whose colour holds `where` replaced by `replacement`.
std::string mapColors(std::string_view text, const std::function<bool(const RGBA&)>& where, std::string_view replacement);
// Capture group 1 of every match, in text order; empty when the pattern fails.
std::vector<Range> declarationInteriors(std::string_view text, std::string_view pattern);
bool hasLightBackground(std::string_view text);
std::string lightenText(std::string_view text);

// How long one expression may run over one text, in ICU's match-time units (about a
// millisecond each); tests shorten it.
void setMatchTimeLimitForTesting(std::int32_t limit);

}  // namespace EmailDarkCSS
}  // namespace mail
