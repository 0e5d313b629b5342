/*
 * Turns Codex usage data, either JSON log lines or a live JSON answer, into CodexUsage values, and
 * prepares windows and durations for display. Both parsers read through the same small member
 * helpers, which answer "absent" for a missing key or a wrong type, so malformed input ends in an
 * empty result or a default instead of an exception. Reset times from both sources go through
 * codexResetDate. No state is kept between calls.
 */
#include "usage/CodexMath.h"

#include "app/JsonNumbers.h"
#include "usage/ISOParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace usage {
namespace {

using Json = nlohmann::json;

// Decimal number text only (sign, digits, point, exponent): no "inf", "nan" or hex.
std::optional<double> decimalNumber(std::string_view text) {
  // The index walks the whole grammar first, and conversion starts only once every character has
  // been accounted for.
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." and empty text do not.
  // This also guarantees that text[0] below exists.
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // from_chars accepts a leading minus but no plus.
  const std::size_t from = text[0] == '+' ? 1 : 0;
  double value = 0;
  const auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
  // Covers figures that fit the grammar but not a double, such as "1e999".
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The result points into the given object and is valid only while that object lives, so callers
// keep the parsed root in a local variable. Asking a non-object gives null.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json* objectMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_object() ? value : nullptr;
}

// A number written as a string does not count here; only resetValue and codexResetsAvailable
// accept both forms.
std::optional<double> numberMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> stringMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integerMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  return JsonNumbers::int64(*value);
}

// Pins values outside the int range to its ends, where a plain cast would change them to something
// unrelated.
int clampedInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

CodexMath::ResetValue resetValue(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (value && value->is_number()) return value->get<double>();
  if (value && value->is_string()) return value->get<std::string>();
  return std::monostate{};
}

// Parses without exceptions. Broken text and non-objects both become a null value, in which member
// finds nothing, so callers need no separate check.
Json parseObject(std::string_view text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Json();
  return parsed;
}

// A cheap test that spares most other lines a full JSON parse. It may let a wrong line through,
// since parseCodexLine checks the type itself.
bool mayBeReading(std::string_view line) {
  // "token_count" can only be missing from the raw text when the line spells it with escapes.
  return line.find("token_count") != std::string_view::npos || line.find('\\') != std::string_view::npos;
}

}  // namespace

std::optional<platform::Date> CodexMath::codexResetDate(const ResetValue& value, const ISOParser& iso) {
  if (const auto* number = std::get_if<double>(&value)) {
    if (!std::isfinite(*number)) return std::nullopt;
    return platform::dateFromUnixTime(*number);
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    // Number text is tried before the ISO form, so "1700000000" is read as Unix seconds.
    if (const auto seconds = decimalNumber(*text)) return platform::dateFromUnixTime(*seconds);
    return iso.date(*text);
  }
  return std::nullopt;
}

std::optional<CodexUsage> CodexMath::parseCodexLine(std::string_view line, const ISOParser& iso) {
  const Json root = parseObject(line);
  const Json* payload = objectMember(root, "payload");
  // A missing type is an empty optional, which compares unequal to the string, so it is rejected
  // too.
  if (!payload || stringMember(*payload, "type") != "token_count") return std::nullopt;
  const Json* limits = objectMember(*payload, "rate_limits");
  if (!limits) return std::nullopt;
  const Json* primary = objectMember(*limits, "primary");
  if (!primary) return std::nullopt;
  const auto primaryPercent = numberMember(*primary, "used_percent");
  // The primary percent is the one figure a reading cannot do without. A secondary window lacking
  // its percent is still kept, with 0.
  if (!primaryPercent) return std::nullopt;

  CodexUsage usage;
  usage.primaryPercent = *primaryPercent;
  usage.primaryWindowMinutes = clampedInt(integerMember(*primary, "window_minutes").value_or(0));
  usage.primaryResetsAt = codexResetDate(resetValue(*primary, "resets_at"), iso);
  if (const Json* secondary = objectMember(*limits, "secondary")) {
    usage.secondaryPercent = numberMember(*secondary, "used_percent").value_or(0);
    usage.secondaryWindowMinutes = clampedInt(integerMember(*secondary, "window_minutes").value_or(0));
    usage.secondaryResetsAt = codexResetDate(resetValue(*secondary, "resets_at"), iso);
  }
  usage.planType = stringMember(*limits, "plan_type");
  usage.limitId = stringMember(*limits, "limit_id");
  usage.limitName = stringMember(*limits, "limit_name");
  if (const auto stamp = stringMember(root, "timestamp")) usage.asOf = iso.date(*stamp);
  return usage;
}

// Expects the oldest line first and walks backwards. The newest reading with limit id "codex"
// wins, even over a newer one with another id; without any, the newest remaining reading is
// returned.
std::optional<CodexUsage> CodexMath::latestCodexUsage(const std::vector<std::string_view>& lines, const ISOParser& iso) {
  std::optional<CodexUsage> newest;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!mayBeReading(*line)) continue;
    auto usage = parseCodexLine(*line, iso);
    if (!usage) continue;
    // These two are passed over entirely and do not serve as the fallback either.
    if (usage->limitId == "base_model_inference" || usage->limitName == "gpt-reserve") continue;
    if (usage->limitId == "codex") return usage;
    // Only the first hit of the backward walk is stored, which is the newest; the search for a
    // "codex" reading goes on.
    if (!newest) newest = std::move(usage);
  }
  return newest;
}

std::optional<CodexUsage> CodexMath::codexLiveUsage(std::string_view answer, const ISOParser& iso,
                                                    std::optional<platform::Date> asOf) {
  struct Window {
    double percent = 0;
    int minutes = 0;
    std::optional<platform::Date> reset;
  };
  const Json root = parseObject(answer);
  const Json* limits = objectMember(root, "rate_limit");
  if (!limits) return std::nullopt;
  // A window without a numeric percent counts as absent, for both the primary and the secondary.
  auto win = [&](const char* key) -> std::optional<Window> {
    const Json* window = objectMember(*limits, key);
    if (!window) return std::nullopt;
    const auto percent = numberMember(*window, "used_percent");
    if (!percent) return std::nullopt;
    // The answer gives seconds, while CodexUsage holds minutes: 18000 becomes 300, and 90 is cut
    // to 1. A missing length gives 0, which codexPresentWindows drops.
    return Window{*percent, clampedInt(integerMember(*window, "limit_window_seconds").value_or(0) / 60),
                  codexResetDate(resetValue(*window, "reset_at"), iso)};
  };
  const auto primary = win("primary_window");
  const auto secondary = win("secondary_window");
  if (!primary && !secondary) return std::nullopt;
  CodexUsage usage;
  // One window is enough. If only the secondary came, the primary fields keep the defaults of
  // CodexUsage.
  if (primary) {
    usage.primaryPercent = primary->percent;
    usage.primaryResetsAt = primary->reset;
    usage.primaryWindowMinutes = primary->minutes;
  }
  if (secondary) {
    usage.secondaryPercent = secondary->percent;
    usage.secondaryResetsAt = secondary->reset;
    usage.secondaryWindowMinutes = secondary->minutes;
  }
  usage.planType = stringMember(root, "plan_type");
  usage.asOf = asOf;
  // Gives live readings the same id that latestCodexUsage prefers among log lines.
  usage.limitId = "codex";
  return usage;
}

std::optional<std::int64_t> CodexMath::codexResetsAvailable(std::string_view answer) {
  const Json root = parseObject(answer);
  const Json* credits = objectMember(root, "rate_limit_reset_credits");
  if (!credits) return std::nullopt;
  const Json* count = member(*credits, "available_count");
  if (!count) return std::nullopt;
  if (count->is_number()) return JsonNumbers::int64(*count);
  if (!count->is_string()) return std::nullopt;
  std::string_view text = count->get_ref<const std::string&>();
  // One optional sign, then digits only; from_chars reads a "-" itself but no "+".
  const bool plus = text.starts_with('+');
  // After a plus is removed, a following minus is no longer allowed, so "+-5" fails the digit
  // check while "-5" passes.
  if (plus) text.remove_prefix(1);
  const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The characters are already checked, so what fails here is a count beyond 64 bits.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps one window per length, shortest first. Among equal lengths the earliest in the input wins,
// so the caller's order matters; lengths of zero or less are dropped.
std::vector<CodexWindow> CodexMath::codexPresentWindows(const std::vector<CodexWindow>& windows) {
  std::vector<CodexWindow> kept;
  for (const auto& window : windows) {
    if (window.windowMinutes <= 0) continue;
    const bool seen = std::any_of(kept.begin(), kept.end(),
                                  [&](const CodexWindow& other) { return other.windowMinutes == window.windowMinutes; });
    if (!seen) kept.push_back(window);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const CodexWindow& a, const CodexWindow& b) { return a.windowMinutes < b.windowMinutes; });
  return kept;
}

CodexMath::CardLabel CodexMath::codexCardLabel(int windowMinutes) {
  // 300 minutes are five hours and 10080 are seven days. Other lengths fall through to whole
  // minutes or hours, rounded down: 45 gives "CODEX 45M" and 90 gives "CODEX 1H".
  if (windowMinutes == 300) return {"CODEX 5H", "chevron.left.forwardslash.chevron.right"};
  if (windowMinutes == 10080) return {"CODEX WK", "calendar"};
  if (windowMinutes < 60) return {"CODEX " + std::to_string(windowMinutes) + "M", "clock"};
  return {"CODEX " + std::to_string(windowMinutes / 60) + "H", "clock"};
}

std::string CodexMath::compactDaysHours(double seconds) {
  // Past 2^62 seconds nobody reads the figure; the clamp only keeps the conversion defined.
  const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 4.0e18) : 0.0;
  // Negative and non-finite input has become 0 by now and prints "0m".
  const auto s = static_cast<std::int64_t>(bounded);
  // Shows at most two units and cuts off the rest: 93600 gives "1d 2h", 5400 gives "1h 30m" and 59
  // gives "0m".
  if (s >= 86400) return std::to_string(s / 86400) + "d " + std::to_string(s % 86400 / 3600) + "h";
  if (s < 3600) return std::to_string(s / 60) + "m";
  return std::to_string(s / 3600) + "h " + std::to_string(s % 3600 / 60) + "m";
}

}  // namespace usage
