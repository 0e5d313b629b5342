/*
 * Joins an icon's owner and its item part into one text key; the overload taking an item hands its
 * fields to the other, and shown() changes its own copy.
 */
#include "menu-bar/pile/PileKey.h"

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/census/DodiRerItemIdentity.h"

#include <algorithm>

namespace PileKey {

std::string of(const DodiRerBarItem& item) { return of(item.bundleID, item.identifier, item.detail); }

std::string of(const std::string& bundleID, const std::optional<std::string>& identifier,
               const std::optional<std::string>& detail) {
  std::string key = bundleID + kItemKeySeparator;
  // An identifier that is present but empty still wins over the detail.
  if (identifier) return key + *identifier;
  if (detail) return key + *detail;
  return key;
}

std::string shown(std::string key) {
  std::ranges::replace(key, kItemKeySeparator, '/');
  return key;
}

}  // namespace PileKey
