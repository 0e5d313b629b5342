#include "platform/ByteCountFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

namespace platform {
namespace {

constexpr std::array<const char*, 7> kUnits = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

// Adaptive: whole bytes and kilobytes, one digit for megabytes, two from gigabytes on.
int fractionDigits(std::size_t unit) { return unit <= 1 ? 0 : unit == 2 ? 1 : 2; }

// Rounded half to even, as the system's number formatter does by default.
double rounded(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::nearbyint(value * scale) / scale;
}

// Thousands grouped with commas, as in "1,000 bytes" (only memory counts get that far).
std::string grouped(const std::string& text) {
  const std::size_t whole = std::min(text.find('.'), text.size());
  std::string out;
  out.reserve(text.size() + whole / 3);
  for (std::size_t at = 0; at < whole; ++at) {
    if (at > 0 && (whole - at) % 3 == 0) out += ',';
    out += text[at];
  }
  out.append(text, whole, std::string::npos);
  return out;
}

std::string withoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

std::string ByteCountFormat::string(std::int64_t byteCount, CountStyle style) {
  if (byteCount == 0) return "Zero KB";
  const double base = style == CountStyle::file || style == CountStyle::decimal ? 1000.0 : 1024.0;
  const double magnitude = std::fabs(static_cast<double>(byteCount));
  const char* sign = byteCount < 0 ? "-" : "";
  if (magnitude < base) {
    return fmt::format("{}{} {}", sign, grouped(std::to_string(static_cast<int>(magnitude))), magnitude == 1 ? "byte" : "bytes");
  }

  std::size_t unit = 1;
  while (unit + 1 < kUnits.size() && magnitude >= std::pow(base, static_cast<double>(unit + 1))) ++unit;
  double value = rounded(magnitude / std::pow(base, static_cast<double>(unit)), fractionDigits(unit));
  // 999,999 bytes round to 1000 KB: the system writes the next unit instead.
  if (value >= base && unit + 1 < kUnits.size()) {
    ++unit;
    value = rounded(magnitude / std::pow(base, static_cast<double>(unit)), fractionDigits(unit));
  }
  return fmt::format("{}{} {}", sign, grouped(withoutTrailingZeros(fmt::format("{:.{}f}", value, fractionDigits(unit)))), kUnits[unit]);
}

}  // namespace platform
