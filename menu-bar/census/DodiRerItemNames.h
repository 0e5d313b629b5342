#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/chevron/BarRowIcon.h"
#include "platform/Image.h"
#include "platform/Value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The names and pictures the lists give other applications' bar items, and the remembered look
// of each listed item that lets the lists show it while it is off the bar. The list memory
// (list/ListMemory) keeps the state (custom names, listed keys, looks) and calls these.
namespace DodiRerItemNames {

// Item key -> the name the user gave it.
using CustomNames = std::map<std::string, std::string>;
// A remembered look: "bundleID", "appName", and when they apply "detail", "identifier",
// "system" = "1" and "multi" = "1".
using MemberLook = std::map<std::string, std::string>;
// Item key -> its remembered look.
using MemberLooks = std::map<std::string, MemberLook>;

// The defaults key the looks are kept under.
inline constexpr const char* kLooksKey = "dodirer.dropdown.seen";

// The name shown for an item with final key `key`; `multi` when its owner shows several items.
[[nodiscard]] std::string displayName(const CustomNames& customNames, const std::string& key, const DodiRerRawReading& r,
                                      bool multi);
// The picture shown for it, given the name `displayName` chose.
[[nodiscard]] BarRowIcon rowIcon(const CustomNames& customNames, const std::string& key, const std::string& name,
                                 const DodiRerRawReading& r);
// An entry for a listed item that is not on the bar now, rebuilt from its look; none without a
// look or without a "bundleID" in it.
[[nodiscard]] std::optional<DodiRerBarItem> rememberedItem(const CustomNames& customNames,
                                                           const MemberLooks& memberLooks, const std::string& key);

// The looks after a census: those of listed keys only, each listed item in `cache` taking a
// fresh look (a later entry with the same key wins).
[[nodiscard]] MemberLooks refreshedLooks(const std::vector<DodiRerBarItem>& cache, const std::set<std::string>& members,
                                         const MemberLooks& memberLooks);
// Brings `memberLooks` up to date from `cache`; only when they change are they stored and written
// to the standard defaults under `looksKey`. Answers whether they changed.
bool rememberMemberLooks(const std::vector<DodiRerBarItem>& cache, const std::set<std::string>& members,
                         MemberLooks& memberLooks, const std::string& looksKey = kLooksKey);
// A stored dictionary of strings; none for a value of any other shape.
[[nodiscard]] std::optional<std::map<std::string, std::string>> stringsOf(const platform::Value& value);
// The looks stored under `looksKey`; anything but a dictionary of dictionaries of strings reads
// as no looks at all.
[[nodiscard]] MemberLooks readMemberLooks(const std::string& looksKey = kLooksKey);

// A copy of an icon drawn at 16 x 16 points, at the icon's own scale; none for none.
[[nodiscard]] platform::ImageRef iconSized16(const platform::ImageRef& icon);

}  // namespace DodiRerItemNames
