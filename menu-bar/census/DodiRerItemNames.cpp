/*
 * Chooses the name and then the picture of another application's bar item, and keeps a small
 * dictionary of strings for each listed item from which such a row can be rebuilt. Looks flow from
 * a census through refreshedLooks and rememberMemberLooks into the defaults, and come back through
 * readMemberLooks. rememberedItem turns a look into a reading and sends it through displayName and
 * rowIcon. Nothing is held here between calls: custom names, listed keys and looks belong to the
 * caller.
 */
#include "menu-bar/census/DodiRerItemNames.h"

#include "app/UnicodeText.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "platform/Canvas.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "platform/Workspace.h"

#include <cmath>

namespace DodiRerItemNames {
namespace {

constexpr std::string_view kMenuExtraPrefix = "com.apple.menuextra.";

std::optional<std::string> lookValue(const MemberLook& look, const std::string& field) {
  const auto found = look.find(field);
  if (found == look.end()) return std::nullopt;
  return found->second;
}

// The empty string stands for a missing entry as well as for an empty name, so callers treat both
// as "not renamed".
std::string customName(const CustomNames& customNames, const std::string& key) {
  const auto found = customNames.find(key);
  return found == customNames.end() ? std::string() : found->second;
}

// "com.example.clock" gives "clock"; an identifier that ends in a dot gives an empty piece.
std::string lastDotPiece(const std::string& identifier) {
  const auto dot = identifier.find_last_of('.');
  return dot == std::string::npos ? identifier : identifier.substr(dot + 1);
}

// A non-empty detail wins. Without one, an identifier "com.example.ab-cdef" loses its hyphen and
// is cut to four characters: "System item (abcd)".
std::string systemItemName(const DodiRerRawReading& r) {
  if (r.detail && !r.detail->empty()) return *r.detail;
  if (r.bundleID == "com.apple.systemuiserver") return "Time Machine";
  if (!r.identifier) return "System item";
  std::string piece = lastDotPiece(*r.identifier);
  std::erase(piece, '-');
  return "System item (" + UnicodeText::characterPrefix(piece, 4) + ")";
}

// Absent fields are left out instead of being stored empty, so an absent detail and an empty one
// stay different when the look is read back.
MemberLook lookOf(const DodiRerBarItem& item, bool multi) {
  MemberLook look{{"bundleID", item.bundleID}, {"appName", item.appName}};
  if (item.detail) look["detail"] = *item.detail;
  if (item.identifier) look["identifier"] = *item.identifier;
  if (item.isSystem) look["system"] = "1";
  if (multi) look["multi"] = "1";
  return look;
}

platform::Value valueOf(const MemberLooks& looks) {
  platform::ValueDictionary outer;
  for (const auto& [key, look] : looks) {
    platform::ValueDictionary inner;
    for (const auto& [field, text] : look) inner.emplace(field, platform::Value(text));
    outer.emplace(key, platform::Value(std::move(inner)));
  }
  return platform::Value(std::move(outer));
}

}  // namespace

// The order matters: a custom name beats everything, and the menu-extra prefix is tested before
// isSystem so that such an item gets its readable name and not the generic system one.
std::string displayName(const CustomNames& customNames, const std::string& key, const DodiRerRawReading& r, bool multi) {
  if (std::string custom = customName(customNames, key); !custom.empty()) return custom;
  if (r.identifier && r.identifier->starts_with(kMenuExtraPrefix)) {
    const std::string pretty = DodiRerIconOwners::prettifyIdentifier(*r.identifier);
    return pretty == "Wifi" ? std::string("Wi-Fi") : pretty;
  }
  if (r.isSystem) return systemItemName(r);
  return DodiRerCoverItems::barItemOwnerName(r.bundleID, r.appName, r.detail, multi);
}

BarRowIcon rowIcon(const CustomNames& customNames, const std::string& key, const std::string& name,
                   const DodiRerRawReading& r) {
  // Only a name given by the user is matched against known icons ahead of the application's own
  // icon. A name without a match falls through to the usual choice.
  if (!customName(customNames, key).empty()) {
    if (auto icon = DodiRerIconOwners::iconForName(name)) return *icon;
  }
  if (!r.isSystem) return BarRowIcon::app(r.appIcon);
  // For system items the identifier is tried before the name, and the gear is the last resort.
  if (r.identifier) {
    if (auto icon = DodiRerIconOwners::iconForIdentifier(*r.identifier)) return *icon;
  }
  if (auto icon = DodiRerIconOwners::iconForName(name)) return *icon;
  return BarRowIcon::symbol("gearshape");
}

std::optional<DodiRerBarItem> rememberedItem(const CustomNames& customNames, const MemberLooks& memberLooks,
                                             const std::string& key) {
  const auto found = memberLooks.find(key);
  if (found == memberLooks.end()) return std::nullopt;
  const MemberLook& look = found->second;
  const auto bundleID = lookValue(look, "bundleID");
  if (!bundleID) return std::nullopt;

  // The running application only supplies a fallback name and the icon. When it is not running,
  // the row is still built, without an icon image.
  std::optional<platform::RunningApplication> app;
  const auto owners = DodiRerIconOwners::runningOwners();
  if (const auto pid = owners.find(*bundleID); pid != owners.end()) app = platform::Workspace::application(pid->second);

  DodiRerRawReading r;
  r.bundleID = *bundleID;
  if (auto appName = lookValue(look, "appName")) {
    r.appName = *appName;
  } else if (app && !app->localizedName.empty()) {
    r.appName = app->localizedName;
  } else {
    r.appName = *bundleID;
  }
  r.detail = lookValue(look, "detail");
  r.identifier = lookValue(look, "identifier");
  // A missing field reads as nullopt, which does not equal "1", so flags that were never stored
  // come back false.
  r.isSystem = lookValue(look, "system") == "1";
  r.appIcon = app ? iconSized16(app->icon) : nullptr;
  const bool multi = lookValue(look, "multi") == "1";

  const std::string name = displayName(customNames, key, r, multi);
  // The name is settled first because rowIcon takes it. The empty frame marks an item without a
  // place on the bar, so its left edge reads as 0.
  return DodiRerBarItem{key,  r.bundleID, r.appName, r.detail, r.identifier, r.isSystem, false,
                        name, rowIcon(customNames, key, name, r), platform::Rect{}};
}

MemberLooks refreshedLooks(const std::vector<DodiRerBarItem>& cache, const std::set<std::string>& members,
                           const MemberLooks& memberLooks) {
  // Counted over the whole cache, not just the listed items: an owner with two items of which one
  // is listed still gives that one "multi".
  std::map<std::string, int> perOwner;
  for (const auto& item : cache) ++perOwner[item.bundleID];
  MemberLooks looks;
  // Old looks go in first and are then overwritten, so a listed item missing from this cache keeps
  // its last look while the looks of unlisted keys drop out.
  for (const auto& [key, look] : memberLooks) {
    if (members.contains(key)) looks.emplace(key, look);
  }
  for (const auto& item : cache) {
    if (members.contains(item.key)) looks[item.key] = lookOf(item, perOwner[item.bundleID] >= 2);
  }
  return looks;
}

bool rememberMemberLooks(const std::vector<DodiRerBarItem>& cache, const std::set<std::string>& members,
                         MemberLooks& memberLooks, const std::string& looksKey) {
  MemberLooks looks = refreshedLooks(cache, members, memberLooks);
  // The comparison keeps an unchanged census from writing to the defaults.
  if (looks == memberLooks) return false;
  memberLooks = std::move(looks);
  platform::Defaults::standard().set(looksKey, valueOf(memberLooks));
  return true;
}

std::optional<std::map<std::string, std::string>> stringsOf(const platform::Value& value) {
  const auto* dictionary = value.as<platform::ValueDictionary>();
  if (!dictionary) return std::nullopt;
  std::map<std::string, std::string> strings;
  for (const auto& [key, entry] : *dictionary) {
    const auto* text = entry.as<std::string>();
    // One entry that is not text rejects the whole dictionary.
    if (!text) return std::nullopt;
    strings.emplace(key, *text);
  }
  return strings;
}

MemberLooks readMemberLooks(const std::string& looksKey) {
  const auto stored = platform::Defaults::standard().dictionary(looksKey);
  if (!stored) return {};
  MemberLooks looks;
  for (const auto& [key, value] : *stored) {
    auto look = stringsOf(value);
    // A single malformed look discards the looks already read as well; a partial set is never
    // returned.
    if (!look) return {};
    looks[key] = std::move(*look);
  }
  return looks;
}

platform::ImageRef iconSized16(const platform::ImageRef& icon) {
  if (!icon) return nullptr;
  // The scale is kept within a usable range: non-finite, zero or negative becomes 1 and anything
  // above 8 becomes 8. Scale 2 gives a canvas 32 pixels wide, and the largest is 128.
  const double scale = std::isfinite(icon->scale()) && icon->scale() > 0 ? std::min(icon->scale(), 8.0) : 1.0;
  const int pixels = static_cast<int>(std::lround(16 * scale));
  platform::Canvas canvas(pixels, pixels, scale, icon->colorSpace());
  canvas.drawImage(*icon, platform::Rect::make(0, 0, 16, 16));
  return canvas.finish();
}

}  // namespace DodiRerItemNames
