/*
 * Turns console words into numbers, on/off values and modifier flags, answering none for a word
 * that does not fit. The readers of decimals share one parser, finiteNumber, and add their own
 * range; whole numbers are parsed apart, and the other two match fixed lower-case names.
 */
#include "tools/quorvel/ConsoleArguments.h"

#include "platform/Event.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace ConsoleArguments {
namespace {

std::optional<double> finiteNumber(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12px" parses as 12 and only the
  // check of `end` refuses it. It also reads "inf" and "nan", which isfinite turns away.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> seconds(const std::string& text) {
  const auto value = finiteNumber(text);
  return value && *value >= 0 ? value : std::nullopt;
}

std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t most) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An unsigned target refuses "-1", and a value past 64 bits comes back as an error, not wrapped.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
  return value;
}

std::optional<double> number(const std::string& text) { return finiteNumber(text); }

std::optional<double> coordinate(const std::string& text) {
  const auto value = finiteNumber(text);
  return value && *value >= -100000 && *value <= 100000 ? value : std::nullopt;
}

std::optional<double> points(const std::string& text, double most) {
  const auto value = finiteNumber(text);
  return value && *value >= 0 && *value <= most ? value : std::nullopt;
}

std::optional<bool> onOff(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

std::optional<std::uint64_t> modifiers(const std::string& text) {
  using namespace platform::ModifierFlag;
  static const std::map<std::string, std::uint64_t> names = {
      {"cmd", command}, {"command", command}, {"shift", shift},    {"opt", option},
      {"option", option}, {"alt", option},    {"ctrl", control},   {"control", control}};
  std::uint64_t flags = 0;
  std::stringstream stream(text);
  bool any = false;
  for (std::string part; std::getline(stream, part, '+');) {
    const auto found = names.find(part);
    if (found == names.end()) return std::nullopt;
    flags |= found->second;
    any = true;
  }
  // getline yields no empty last part for "cmd+", so the trailing plus is tested here;
  // "cmd++shift" has already failed on its empty middle part. `any` comes first because back()
  // needs a non-empty text.
  if (!any || text.back() == '+') return std::nullopt;
  return flags;
}

}  // namespace ConsoleArguments
