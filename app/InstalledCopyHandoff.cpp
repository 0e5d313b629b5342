/*
 * Decides whether the running copy should give way to the installed one, by a chain of checks that
 * answers no as soon as one fails or a needed value is absent. Build numbers are compared as
 * integers, so 100 counts as newer than 99, which a text comparison would reverse.
 */
#include "app/InstalledCopyHandoff.h"

#include <charconv>

namespace InstalledCopyHandoff {

std::optional<std::int64_t> parseBuildNumber(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    // `std::from_chars` accepts a minus but no plus, so the sign is taken off here and only a
    // minus is put back: "+0042" reads as 42.
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  // Parse with the sign attached so the most negative value still fits.
  const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
  // The characters are already checked, so what fails here is the range: 9223372036854775808 gives
  // nothing, while its negative still fits.
  if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
  return value;
}

bool isTranslocatedPath(std::string_view path) { return path.find("/AppTranslocation/") != std::string_view::npos; }

bool shouldHandOff(const std::string& runningPath, const std::string& installedPath,
                   const std::optional<std::string>& runningBundleID, const std::optional<std::string>& installedBundleID,
                   const std::optional<std::string>& runningBuild, const std::optional<std::string>& installedBuild,
                   const std::optional<std::string>& runningOriginalPath) {
  if (runningPath == installedPath) return false;
  if (isTranslocatedPath(runningPath) && (!runningOriginalPath || *runningOriginalPath == installedPath)) return false;
  if (!runningBundleID || runningBundleID->empty() || !installedBundleID || *installedBundleID != *runningBundleID) {
    return false;
  }
  if (!runningBuild || runningBuild->empty() || !installedBuild) return false;
  const auto running = parseBuildNumber(*runningBuild);
  const auto installed = parseBuildNumber(*installedBuild);
  if (!running || !installed) return false;
  // Equal builds hand off too: with 41 running, an installed 41 or 42 gives true and 40 gives
  // false.
  return *installed >= *running;
}

}  // namespace InstalledCopyHandoff
