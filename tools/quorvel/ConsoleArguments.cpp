#include "tools/quorvel/ConsoleArguments.h"

#include <charconv>
#include <cmath>

namespace ConsoleArguments {
namespace {

std::optional<double> finiteNumber(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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

}  // namespace ConsoleArguments
