/*
 * Builds an item's key from its bundle ID and identifier, or else its detail, and a printable form
 * of that key.
 */
#include "menu-bar/PileKey.h"

#include "menu-bar/DodiRerBarItem.h"
#include "menu-bar/DodiRerItemIdentity.h"

#include <algorithm>

namespace PileKey {

std::string of(const DodiRerBarItem& item) {
  std::string key = item.bundleID + kItemKeySeparator;
  // An identifier that is present but empty still wins over detail.
  if (item.identifier) return key + *item.identifier;
  if (item.detail) return key + *item.detail;
  return key;
}

std::string shown(std::string key) {
  std::ranges::replace(key, kItemKeySeparator, '/');
  return key;
}

}  // namespace PileKey
