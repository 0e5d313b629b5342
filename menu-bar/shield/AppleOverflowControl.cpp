/*
 * Tells the overflow control from other menu bar elements by its role, then by what it holds, and
 * last by its identifier.
 */
#include "menu-bar/shield/AppleOverflowControl.h"

#include <algorithm>

namespace AppleOverflowControl {

bool matches(const std::optional<std::string>& role, const std::optional<std::string>& identifier,
             const std::vector<std::string>& innerIdentifiers) {
  if (role != "AXButton") return false;
  // One inner identifier with the prefix is enough to reject the button, whatever its own
  // identifier.
  const bool holdsSystemItems = std::ranges::any_of(
      innerIdentifiers, [](const std::string& inner) { return inner.starts_with(kSystemItemPrefix); });
  if (holdsSystemItems) return false;
  if (!identifier || identifier->empty()) return true;
  return isOwnIdentifier(identifier);
}

bool isOwnIdentifier(const std::optional<std::string>& identifier) {
  return identifier == kIdentifier || identifier == kExpandedIdentifier;
}

}  // namespace AppleOverflowControl
