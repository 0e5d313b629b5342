/*
 * Checks the name and icon shown for a menu bar item, and the stored looks that let an item be
 * listed while it is not on the bar. The first two tests run raw readings through the naming and
 * icon rules. The world tests then rebuild items from looks, update the looks from a census and
 * read them back from the defaults. A look is a small dictionary of strings per item key, and a
 * flag in it is the text "1".
 */
#include "menu-bar/census/DodiRerItemNames.h"

#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using namespace DodiRerItemNames;

namespace {

// Builds a reading with just the fields the naming rules look at. The icon is left unset, and the
// icon test adds one where a case needs it.
DodiRerRawReading raw(std::string bundleID, std::optional<std::string> identifier, std::optional<std::string> detail,
                  bool isSystem, std::string appName = "App") {
  DodiRerRawReading r;
  r.bundleID = std::move(bundleID);
  r.appName = std::move(appName);
  r.identifier = std::move(identifier);
  r.detail = std::move(detail);
  r.isSystem = isSystem;
  return r;
}

// A non-empty custom name comes first, then a menu extra identifier, then the rules for system
// items, and last the application's name. For an unnamed system item the last identifier piece
// loses its dashes and is cut to four characters: "foo-bar" becomes "foobar", then "foob".
TEST(DodiRerItemNames, DisplayNameRulesInOrder) {
  const CustomNames custom{{"named", "My Clock"}, {"blank", ""}};
  const struct {
    const char* why;
    std::string key;
    DodiRerRawReading r;
    // Decides whether the detail is added to the application's name. With the detail "Sync" the
    // name is "Tool - Sync" when this is true and plain "Tool" when it is false.
    bool multi;
    std::string name;
  } cases[] = {
      {"custom name wins over a system item", "named", raw("com.apple.controlcenter", "com.apple.menuextra.clock",
                                                           "Clock", true), false, "My Clock"},
      {"an empty custom name is no name", "blank", raw("com.example.tool", std::nullopt, "Sync", false, "Tool"), true,
       "Tool - Sync"},
      {"menu extra prettified, Wifi spelt out", "k", raw("com.apple.controlcenter", "com.apple.menuextra.wifi",
                                                         "Wi-Fi status", true), false, "Wi-Fi"},
      {"menu extra of any owner", "k", raw("com.example.tool", "com.apple.menuextra.now-playing", std::nullopt, false),
       false, "Now Playing"},
      {"system detail", "k", raw("com.apple.controlcenter", "com.apple.controlcenter.focus", "Focus", true), false,
       "Focus"},
      {"system item of the UI server", "k", raw("com.apple.systemuiserver", "x.y", "", true), false, "Time Machine"},
      {"system item without identifier", "k", raw("com.apple.controlcenter", std::nullopt, std::nullopt, true), false,
       "System item"},
      {"dashes out, then four characters", "k", raw("com.apple.controlcenter", "com.apple.foo-bar", std::nullopt, true),
       false, "System item (foob)"},
      {"short last piece", "k", raw("com.apple.controlcenter", "a.b-c", std::nullopt, true), false, "System item (bc)"},
      {"single application item", "k", raw("com.example.tool", std::nullopt, "Sync", false, "Tool"), false, "Tool"},
      {"weather's own name", "k", raw("com.apple.weather.menu", std::nullopt, "Sunny", false, "WeatherMenu"), true,
       "Weather - Sunny"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayName(custom, c.key, c.r, c.multi), c.name) << c.why;
}

// The words of a name pick a symbol only if the user chose that name or the item is a system one.
// An application's item that happens to be called "Battery" therefore keeps the application's
// picture. For system items the identifier is tried before the name, and gearshape is the last
// resort.
TEST(DodiRerItemNames, RowIconRules) {
  const auto appIcon = platform::Image::make(32, 32, 2);
  const CustomNames custom{{"renamed", "My Wi-Fi"}, {"plain", "Thing"}};
  // Takes the reading by value, so adding the picture touches only that case.
  auto withIcon = [&](DodiRerRawReading r) {
    r.appIcon = appIcon;
    return r;
  };
  const struct {
    const char* why;
    std::string key;
    std::string name;
    DodiRerRawReading r;
    BarRowIcon icon;
  } cases[] = {
      {"custom name with a word", "renamed", "My Wi-Fi", withIcon(raw("com.example.tool", std::nullopt, "x", false)),
       BarRowIcon::symbol("wifi")},
      {"custom name without one", "plain", "Thing", withIcon(raw("com.example.tool", std::nullopt, "x", false)),
       BarRowIcon::app(appIcon)},
      {"application item named like a system one", "k", "Battery",
       withIcon(raw("com.example.tool", std::nullopt, "x", false)), BarRowIcon::app(appIcon)},
      {"application item without icon", "k", "Tool", raw("com.example.tool", std::nullopt, "x", false),
       BarRowIcon::app(nullptr)},
      {"identifier first", "k", "Focus", raw("com.apple.controlcenter", "com.apple.menuextra.clock", "Focus", true),
       BarRowIcon::symbol("clock")},
      {"then the name", "k", "Focus", raw("com.apple.controlcenter", "com.apple.menuextra.focusmode", "Focus", true),
       BarRowIcon::symbol("moon")},
      {"bluetooth glyph", "k", "BT", raw("com.apple.controlcenter", "com.apple.menuextra.bluetooth", std::nullopt, true),
       BarRowIcon::bluetooth()},
      {"nothing matches", "k", "System item (cont)",
       raw("com.apple.controlcenter", "com.apple.menuextra.controlcenter", std::nullopt, true),
       BarRowIcon::symbol("gearshape")},
  };
  for (const auto& c : cases) EXPECT_EQ(rowIcon(custom, c.key, c.name, c.r), c.icon) << c.why;
}

class DodiRerItemNamesWorld : public testsupport::WorldTest {
 protected:
  static DodiRerBarItem item(std::string key, std::string bundleID, std::optional<std::string> detail,
                             std::optional<std::string> identifier = std::nullopt, bool isSystem = false) {
    DodiRerBarItem entry;
    entry.key = std::move(key);
    entry.bundleID = std::move(bundleID);
    // A name derived from the bundle identifier lets the stored looks show that the item's own
    // appName was copied.
    entry.appName = "Name of " + entry.bundleID;
    entry.detail = std::move(detail);
    entry.identifier = std::move(identifier);
    entry.isSystem = isSystem;
    return entry;
  }
  static platform::Defaults& defaults() { return platform::Defaults::standard(); }
};

TEST_F(DodiRerItemNamesWorld, RememberedItemFromItsLookAndTheRunningOwner) {
  driver.launchApp("com.example.tool", "Tool");
  // The four looks cover a complete one with a running owner, one without an application name, one
  // whose owner is not running, and one without a bundle identifier.
  const MemberLooks looks{
      {"tool", {{"bundleID", "com.example.tool"}, {"appName", "Tool"}, {"detail", "Sync"}, {"multi", "1"}}},
      {"unnamed", {{"bundleID", "com.example.tool"}, {"system", "yes"}}},
      {"gone", {{"bundleID", "com.example.gone"}, {"identifier", "com.example.gone.item"}, {"system", "1"}}},
      {"ownerless", {{"appName", "Tool"}}},
  };
  const auto tool = rememberedItem({}, looks, "tool");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->displayName, "Tool - Sync");
  // A look records no position or hidden state, so a remembered item has an empty frame and is not
  // marked hidden.
  EXPECT_FALSE(tool->hidden);
  EXPECT_EQ(tool->frame, platform::Rect{});
  ASSERT_EQ(tool->rowIcon.kind, BarRowIcon::Kind::app);
  ASSERT_TRUE(tool->rowIcon.image);
  // 16 by 16 points at scale 2 make 32 by 32 pixels, so the pixel read below at (16, 16) lies in
  // the middle of the picture.
  EXPECT_EQ(tool->rowIcon.image->size(), (platform::Size{16, 16}));
  EXPECT_EQ(tool->rowIcon.image->scale(), 2);
  EXPECT_GT(tool->rowIcon.image->pixel(16, 16).a, 0);  // the running application's picture, drawn small

  const auto unnamed = rememberedItem({}, looks, "unnamed");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->appName, "Tool");  // the running application's name
  EXPECT_FALSE(unnamed->isSystem);      // only "1" counts

  const auto gone = rememberedItem({}, looks, "gone");
  ASSERT_TRUE(gone);
  // With no name in the look and no running owner to ask, the bundle identifier stands in for the
  // application's name.
  EXPECT_EQ(gone->appName, "com.example.gone");
  EXPECT_TRUE(gone->isSystem);
  // There is no detail, so the name comes from the last identifier piece, "item", which is exactly
  // four characters long. None of its words has a symbol, hence the gearshape below.
  EXPECT_EQ(gone->displayName, "System item (item)");
  EXPECT_EQ(gone->rowIcon, BarRowIcon::symbol("gearshape"));

  // The bundle identifier is the one field a look cannot do without; an application name alone
  // gives no item.
  EXPECT_FALSE(rememberedItem({}, looks, "ownerless"));
  EXPECT_FALSE(rememberedItem({}, looks, "unknown"));
}

TEST_F(DodiRerItemNamesWorld, LooksKeepListedKeysAndAreWrittenOnlyWhenTheyChange) {
  // Two items belong to the same application, but only Sync is on the members list. Mail gets no
  // look of its own, yet it still counts, which is why the look of Sync says "multi" is "1".
  const std::vector<DodiRerBarItem> cache{
      item("tool\x01Sync", "com.example.tool", "Sync"),
      item("tool\x01Mail", "com.example.tool", "Mail"),
      item("clock", "com.apple.controlcenter", std::nullopt, "com.apple.menuextra.clock", true),
  };
  const std::set<std::string> members{"tool\x01Sync", "clock", "absent"};
  // "absent" is listed but not in the census, so its old look must survive. "unlisted" is not on
  // the list and must go.
  MemberLooks looks{{"absent", {{"bundleID", "com.example.old"}, {"appName", "Old"}}},
                    {"unlisted", {{"bundleID", "com.example.x"}, {"appName", "X"}}}};

  // The result tells whether the looks changed. The map passed in is updated as well as the stored
  // copy, so both are compared below.
  EXPECT_TRUE(rememberMemberLooks(cache, members, looks));
  const MemberLooks expected{
      {"absent", {{"bundleID", "com.example.old"}, {"appName", "Old"}}},
      {"tool\x01Sync",
       {{"bundleID", "com.example.tool"}, {"appName", "Name of com.example.tool"}, {"detail", "Sync"}, {"multi", "1"}}},
      {"clock",
       {{"bundleID", "com.apple.controlcenter"},
        {"appName", "Name of com.apple.controlcenter"},
        {"identifier", "com.apple.menuextra.clock"},
        {"system", "1"}}},
  };
  EXPECT_EQ(looks, expected);
  EXPECT_EQ(readMemberLooks(), expected);

  // The same census again writes nothing: a marker put in their place stays.
  defaults().set(kLooksKey, platform::Value("marker"));
  // The comparison is made against the map passed in and not against the stored value, so the
  // marker goes unnoticed and nothing is written over it.
  EXPECT_FALSE(rememberMemberLooks(cache, members, looks));
  EXPECT_EQ(defaults().string(kLooksKey), "marker");

  // Taking a key off the list drops its look at the next census.
  EXPECT_TRUE(rememberMemberLooks(cache, {"clock"}, looks));
  EXPECT_EQ(readMemberLooks(), (MemberLooks{{"clock", expected.at("clock")}}));
}

// One bad entry spoils the whole value: in the second case "k" is well formed, yet the text under
// "j" makes everything read as empty.
TEST_F(DodiRerItemNamesWorld, LooksOfTheWrongShapeReadAsNone) {
  using platform::Value;
  using platform::ValueDictionary;
  const Value good = ValueDictionary{{"k", Value(ValueDictionary{{"bundleID", Value("com.example.a")}})}};
  const struct {
    const char* why;
    Value stored;
  } wrong[] = {
      {"not a dictionary", Value(platform::ValueArray{good})},
      {"a look that is text", ValueDictionary{{"k", Value(ValueDictionary{{"bundleID", Value("a")}})}, {"j", Value("x")}}},
      {"a field that is a number", ValueDictionary{{"k", Value(ValueDictionary{{"bundleID", Value(7)}})}}},
  };
  for (const auto& c : wrong) {
    defaults().set(kLooksKey, c.stored);
    EXPECT_TRUE(readMemberLooks().empty()) << c.why;
  }
  defaults().set(kLooksKey, good);
  // The well-formed value is read back last, to show that the empty results above come from the
  // shape and not from the key or the way of storing.
  EXPECT_EQ(readMemberLooks(), (MemberLooks{{"k", {{"bundleID", "com.example.a"}}}}));

  // Read as empty and with nothing listed, the looks do not change, so the stored value stays.
  defaults().set(kLooksKey, wrong[2].stored);
  MemberLooks looks = readMemberLooks();
  // The cache holds an item, but an empty members list means that no look is made for it.
  EXPECT_FALSE(rememberMemberLooks({item("a", "com.example.a", std::nullopt)}, {}, looks));
  EXPECT_EQ(defaults().object(kLooksKey), wrong[2].stored);
}

}  // namespace
