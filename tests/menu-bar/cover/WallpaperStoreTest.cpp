/*
 * Checks how a wallpaper store is turned into one choice for a display, or into a gap that says
 * why there is none. Builder functions at the top assemble store entries in the nested shape the
 * reader expects, and tables of cases vary one detail at a time. Most outcomes are compared as
 * text, through choose and outcomeText. Later tests cover the set of live Spaces, reading the
 * preferences and the store file from disk, and the helpers for URLs, nested lookups and image
 * rectangles. The file-based tests run in a simulated home directory, while the others work on
 * values in memory.
 */
#include <gtest/gtest.h>

#include "menu-bar/cover/WallpaperStore.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"
#include "tests/support/TestWorld.h"

namespace {

using platform::Bytes;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// Written in upper case on purpose of the cases below: keys under "Displays" must match it
// exactly, while a monitor's identifier may differ in case.
const std::string kDisplay = "0A1B2C3D-0000-4000-8000-00000000ABCD";

// The store nests property lists inside property lists: a choice's configuration, the image
// options and the colour space are each held as data that contains a binary list of its own.
Bytes encoded(const Value& value) {
  const auto text = platform::PropertyList::write(value, platform::PropertyList::Format::binary);
  EXPECT_TRUE(text.has_value());
  return Bytes(text->begin(), text->end());
}

// One "Choices" element inside its "Content"; `extra` adds or overrides content keys.
Value content(const std::string& provider, const ValueDictionary& configuration, ValueDictionary extra = {}) {
  // "$null" is the text that stands for no shuffling. Another value under that key, even the
  // number 0, is reported as a shuffling wallpaper.
  ValueDictionary result{
      {"Choices", ValueArray{ValueDictionary{{"Provider", provider}, {"Configuration", encoded(configuration)}}}},
      {"Shuffle", "$null"},
  };
  // Applied last, so an extra entry replaces a default of the same key.
  for (auto& [key, value] : extra) result[key] = value;
  return result;
}

// The colour is named by the key of the inner dictionary, and the value beneath it does not
// matter: it is an empty dictionary here and 1 in some cases below. Exactly one key is expected.
Value colourContent(const std::string& name) {
  return content("com.apple.wallpaper.choice.color",
                 {{"type", "systemColor"}, {"systemColor", ValueDictionary{{name, ValueDictionary{}}}}});
}

// An absent argument leaves its whole branch out, which lets a case tell a missing placement or
// fill from a malformed one. The colour space is encoded a second time inside options that are
// themselves encoded by the caller.
ValueDictionary imageOptions(std::optional<std::string> placement, std::optional<ValueArray> fill = std::nullopt) {
  ValueDictionary values;
  if (placement)
    values["placement"] = ValueDictionary{{"picker", ValueDictionary{{"_0", ValueDictionary{{"id", *placement}}}}}};
  if (fill)
    values["color"] = ValueDictionary{
        {"color",
         ValueDictionary{
             {"_0",
              ValueDictionary{{"color", ValueDictionary{{"components", *fill},
                                                        {"colorSpace", encoded(Value("kCGColorSpaceDisplayP3"))}}}}}}}};
  return {{"values", values}};
}

// The options sit beside "Choices" in the content, not inside the single choice, so they are
// passed as an extra key.
Value imageContent(const std::string& url, std::optional<std::string> placement = "Crop",
                   std::optional<ValueArray> fill = std::nullopt) {
  return content("com.apple.wallpaper.choice.image",
                 {{"type", "imageFile"}, {"url", ValueDictionary{{"relative", url}}}},
                 {{"EncodedOptionValues", encoded(imageOptions(placement, fill))}});
}

// The two entry types keep their content under different keys: "Linked" here, "Desktop" for an
// individual entry. A reader that looked under the wrong one would report the entry as unreadable.
Value linked(const Value& inner) {
  return ValueDictionary{{"Type", "linked"}, {"Linked", ValueDictionary{{"Content", inner}}}};
}
Value individual(const Value& inner) {
  return ValueDictionary{{"Type", "individual"}, {"Desktop", ValueDictionary{{"Content", inner}}}};
}
// An idle entry makes no decision; the search goes on to the next place in the store.
const Value kIdle = ValueDictionary{{"Type", "idle"}};

// A store whose only entry for the display is `entry` under "Displays", with a SystemDefault
// behind it that must not be reached unless the entry is idle.
ValueDictionary displayStore(const Value& entry) {
  // If a broken entry were skipped instead of reported, the outcome would be black from
  // SystemDefault, and the case would fail visibly.
  return {{"Displays", ValueDictionary{{kDisplay, entry}}}, {"SystemDefault", linked(colourContent("black"))}};
}

// Disagreeing Spaces are reduced to one fixed word, recognised by kind, so these cases do not
// depend on the wording of that gap. Other gaps are compared by their full description.
std::string outcomeText(const std::expected<WallpaperChoice, CoverFillGap>& outcome) {
  if (outcome) return "choice: " + outcome->described();
  if (outcome.error().kind == CoverFillGap::Kind::multipleSpacesInStore) return "multipleSpacesInStore";
  return "gap: " + outcome.error().description;
}

// Without a live set, the Spaces listed in the store itself are compared.
std::expected<WallpaperChoice, CoverFillGap> choose(const ValueDictionary& root,
                                                    std::optional<std::set<std::string>> live = std::nullopt) {
  return wallpaperStoreChoice(root, kDisplay, live, wallpaperDecodeEmbeddedPlist);
}

TEST(WallpaperStore, ResolvesTheFirstEntryThatIsNotIdleAndWordsEveryFailure) {
  const std::string label = "unreadable entry Displays/" + kDisplay;
  // Starts from a valid teal entry and changes one key of its content, so the failure a case
  // expects can come from that key alone.
  auto withContent = [](const std::string& key, const Value& value) {
    Value inner = colourContent("teal");
    ValueDictionary changed = *inner.as<ValueDictionary>();
    changed[key] = value;
    return linked(changed);
  };
  const ValueDictionary emptyDictionary;
  // The places are tried in order: the display's own entry, then AllSpacesAndDisplays, then
  // SystemDefault. The first that is not idle decides, even if it cannot be read: an individual
  // entry without "Desktop" gives a gap for Displays, not the black of SystemDefault. `why` is
  // printed when a case fails.
  struct Case {
    const char* why;
    ValueDictionary root;
    std::string expected;
  } cases[] = {
      {"SystemDefault alone",
       {{"SystemDefault", linked(colourContent("teal"))}},
       "choice: SystemDefault (linked) systemColor teal"},
      {"idle display entry falls through",
       {{"Displays", ValueDictionary{{kDisplay, kIdle}}},
        {"AllSpacesAndDisplays", individual(colourContent("plum"))},
        {"SystemDefault", linked(colourContent("teal"))}},
       "choice: AllSpacesAndDisplays (individual) systemColor plum"},
      {"individual without Desktop decides", displayStore(ValueDictionary{{"Type", "individual"}}), "gap: " + label},
      {"linked content not a dictionary",
       displayStore(ValueDictionary{{"Type", "linked"}, {"Linked", ValueDictionary{{"Content", "x"}}}}),
       "gap: " + label},
      {"entry not a dictionary", displayStore(Value("linked")), "gap: " + label},
      {"Type not text", displayStore(ValueDictionary{{"Type", 3}}), "gap: " + label},
      {"unknown type", displayStore(ValueDictionary{{"Type", "dynamic"}}), "gap: entry type dynamic"},
      {"shuffling", displayStore(withContent("Shuffle", "everyHour")), "gap: shuffling wallpaper"},
      {"shuffle of another kind", displayStore(withContent("Shuffle", 0)), "gap: shuffling wallpaper"},
      {"two choices",
       displayStore(
           withContent("Choices", ValueArray{ValueDictionary{{"Provider", "p"}}, ValueDictionary{{"Provider", "p"}}})),
       "gap: " + label},
      {"no choices", displayStore(withContent("Choices", ValueArray{})), "gap: " + label},
      {"empty choice", displayStore(withContent("Choices", ValueArray{emptyDictionary})), "gap: " + label},
      {"choice not a dictionary", displayStore(withContent("Choices", ValueArray{Value("x")})), "gap: " + label},
      {"provider not text", displayStore(withContent("Choices", ValueArray{ValueDictionary{{"Provider", 1}}})),
       "gap: " + label},
      {"other provider", displayStore(linked(content("com.apple.wallpaper.choice.aerial", {{"type", "systemColor"}}))),
       "gap: provider com.apple.wallpaper.choice.aerial"},
      {"colour not named", displayStore(linked(colourContent("mauve"))), "gap: colour mauve"},
      {"colour of another form",
       displayStore(linked(content("com.apple.wallpaper.choice.color",
                                   {{"type", "customColor"}, {"systemColor", ValueDictionary{{"teal", 1}}}}))),
       "gap: colour form not handled"},
      {"two colour names",
       displayStore(
           linked(content("com.apple.wallpaper.choice.color",
                          {{"type", "systemColor"}, {"systemColor", ValueDictionary{{"teal", 1}, {"plum", 1}}}}))),
       "gap: colour form not handled"},
      {"configuration that does not decode",
       displayStore(withContent("Choices", ValueArray{ValueDictionary{{"Provider", "com.apple.wallpaper.choice.color"},
                                                                      {"Configuration", Bytes{'b', 'a', 'd'}}}})),
       "gap: colour form not handled"},
      {"image with placement",
       displayStore(linked(imageContent("file:///Users/me/Pictures/Lake%20View.heic", "SizeToFit"))),
       "choice: Displays/" + kDisplay + " (linked) Lake View.heic placement SizeToFit"},
      {"image placement missing", displayStore(linked(imageContent("file:///a.png", std::nullopt))),
       "gap: placement ?"},
      {"image placement unknown", displayStore(linked(imageContent("file:///a.png", "Stretch"))),
       "gap: placement Stretch"},
      {"image on the web", displayStore(linked(imageContent("https://example.com/a.png"))), "gap: image not readable"},
      {"image URL relative", displayStore(linked(imageContent("file:a.png"))), "gap: image not readable"},
      {"image URL not a URL", displayStore(linked(imageContent("/Users/me/a.png"))), "gap: image not readable"},
      {"image without url", displayStore(linked(content("com.apple.wallpaper.choice.image", {{"type", "imageFile"}}))),
       "gap: image not readable"},
      {"upper-case key under Displays only",
       {{"Displays", ValueDictionary{{"0a1b2c3d-0000-4000-8000-00000000abcd", linked(colourContent("teal"))}}},
        {"SystemDefault", linked(colourContent("yellow"))}},
       "choice: SystemDefault (linked) systemColor yellow"},
      {"only idle entries",
       {{"Displays", ValueDictionary{{kDisplay, kIdle}}}, {"SystemDefault", kIdle}},
       "gap: no desktop choice in the store"},
      {"empty store", {}, "gap: no desktop choice in the store"},
      {"Spaces of the wrong kind read as none",
       {{"Spaces", ValueArray{}}, {"SystemDefault", linked(colourContent("teal"))}},
       "choice: SystemDefault (linked) systemColor teal"},
  };
  // Descriptions of images use the last part of the path with its escapes undone, so
  // Lake%20View.heic is shown as "Lake View.heic". The case with a lower-case display key ends at
  // yellow because that key is not matched.
  for (const Case& c : cases) EXPECT_EQ(outcomeText(choose(c.root)), c.expected) << c.why;
}

TEST(WallpaperStore, ChoicesCarryTheColourOrTheImageAndItsFill) {
  EXPECT_EQ(choose({{"SystemDefault", linked(colourContent("yellow"))}}),
            WallpaperChoice::solid({253, 184, 19}, "SystemDefault (linked) systemColor yellow"));
  // Ties the size of the table of named colours; adding or removing a name has to be matched here.
  EXPECT_EQ(wallpaperSystemColors().size(), 19u);

  const std::string url = "file:///Users/me/a.png";
  // The fill takes its colour space from the options, where imageOptions stores Display P3, and
  // the integer 1 is read as 1.0.
  EXPECT_EQ(choose({{"SystemDefault", linked(imageContent(url, "Centered", ValueArray{0.1, 0.2, 0.3, 1}))}}),
            WallpaperChoice::image(url, WallpaperPlacement::centered, {0.1, 0.2, 0.3, 1.0}, "kCGColorSpaceDisplayP3",
                                   "SystemDefault (linked) a.png placement Centered"));
  // A missing or malformed fill is the default, never a failure.
  const auto defaultFill =
      WallpaperChoice::image(url, WallpaperPlacement::tile, {0.2549, 0.4118, 0.6667, 1.0}, "kCGColorSpaceGenericRGB",
                             "SystemDefault (linked) a.png placement Tile");
  EXPECT_EQ(choose({{"SystemDefault", linked(imageContent(url, "Tile"))}}), defaultFill);
  // One component that is not a number discards the whole fill. The valid 0.1 is not kept, and the
  // colour space returns to the default along with the components.
  EXPECT_EQ(choose({{"SystemDefault", linked(imageContent(url, "Tile", ValueArray{0.1, "x"}))}}), defaultFill);
}

// A store with one entry per Space, under the Space's own display key or its Default.
ValueDictionary spacesStore(const Value& first, const Value& second, bool secondUnderDefault = true) {
  // `first` belongs to S-A and `second` to S-B, although S-B is written first. The expected paths
  // name S-A, because Spaces are taken in sorted order and the first one supplies the label of the
  // result.
  return {{"Spaces",
           ValueDictionary{
               {"S-B", secondUnderDefault ? ValueDictionary{{"Default", second}}
                                          : ValueDictionary{{"Displays", ValueDictionary{{kDisplay, second}}}}},
               {"S-A", ValueDictionary{{"Displays", ValueDictionary{{kDisplay, first}}}}},
           }},
          {"SystemDefault", linked(colourContent("black"))}};
}

TEST(WallpaperStore, EverySpaceMustShowTheSameWallpaper) {
  const Value lake = linked(imageContent("file:///p/lake.heic", "Crop", ValueArray{0.0, 0.0, 0.0, 1.0}));
  // Differs from lake in the entry type and in writing the fill with integers. Neither makes it
  // another wallpaper, so the two have to agree.
  const Value lakeAgain = individual(imageContent("file:///p/lake.heic", "Crop", ValueArray{0, 0, 0, 1}));
  // The same file and fill with another placement looks different on screen, so it has to count as
  // a disagreement.
  const Value lakeFitted = individual(imageContent("file:///p/lake.heic", "SizeToFit", ValueArray{0, 0, 0, 1}));
  ValueDictionary shufflingContent = *colourContent("teal").as<ValueDictionary>();
  shufflingContent["Shuffle"] = "on";
  const Value shuffling = linked(shufflingContent);
  const std::set<std::string> both{"S-B", "S-A"};
  // The first Space is resolved on its own, and its gap is returned as it is. After that, a later
  // Space that shows something else or cannot be resolved gives multipleSpacesInStore. That is why
  // a shuffling wallpaper gives one outcome in S-A and another in S-B.
  struct Case {
    const char* why;
    ValueDictionary root;
    std::optional<std::set<std::string>> live;
    std::string expected;
  } cases[] = {
      {"same image, different labels", spacesStore(lake, lakeAgain), both,
       "choice: Spaces/S-A/Displays/" + kDisplay + " (linked) lake.heic placement Crop (all 2 Spaces agree)"},
      {"store's own Spaces when no live set", spacesStore(lake, lakeAgain), std::nullopt,
       "choice: Spaces/S-A/Displays/" + kDisplay + " (linked) lake.heic placement Crop (all 2 Spaces agree)"},
      {"an empty live set counts as none", spacesStore(lake, lakeAgain), std::set<std::string>{},
       "choice: Spaces/S-A/Displays/" + kDisplay + " (linked) lake.heic placement Crop (all 2 Spaces agree)"},
      {"other placement", spacesStore(lake, lakeFitted), both, "multipleSpacesInStore"},
      {"different colours", spacesStore(linked(colourContent("teal")), linked(colourContent("plum"))), both,
       "multipleSpacesInStore"},
      {"colour against image", spacesStore(linked(colourContent("teal")), lake), both, "multipleSpacesInStore"},
      {"second Space shuffles", spacesStore(linked(colourContent("teal")), shuffling), both, "multipleSpacesInStore"},
      {"first Space shuffles", spacesStore(shuffling, linked(colourContent("teal"))), both, "gap: shuffling wallpaper"},
      {"one live Space: no count", spacesStore(lake, linked(colourContent("plum"))), std::set<std::string>{"S-A"},
       "choice: Spaces/S-A/Displays/" + kDisplay + " (linked) lake.heic placement Crop"},
      {"a live Space the store lacks uses the display chain", spacesStore(kIdle, kIdle), std::set<std::string>{"S-C"},
       "choice: SystemDefault (linked) systemColor black"},
      {"live Spaces agree through the display chain",
       {{"SystemDefault", linked(colourContent("stone"))}},
       std::set<std::string>{"S-1", "S-2", "S-3"},
       "choice: SystemDefault (linked) systemColor stone (all 3 Spaces agree)"},
  };
  // The count of agreeing Spaces is added from two Spaces up. A live Space without an entry falls
  // back to the display's own chain, so S-1, S-2 and S-3 all arrive at stone and agree although
  // the store has no "Spaces" at all.
  for (const Case& c : cases) EXPECT_EQ(outcomeText(choose(c.root, c.live)), c.expected) << c.why;

  // Only the second Space has nothing to show: the Spaces disagree; only the first: nothing to show.
  ValueDictionary onlyIdle{
      {"Spaces", ValueDictionary{{"S-A", ValueDictionary{{"Default", linked(colourContent("teal"))}}},
                                 {"S-B", ValueDictionary{{"Default", kIdle}}}}}};
  // This store has no SystemDefault, so the idle S-B has nothing to fall back on, while S-A shows
  // teal.
  EXPECT_EQ(outcomeText(choose(onlyIdle, both)), "multipleSpacesInStore");
  onlyIdle["Spaces"] = ValueDictionary{{"S-A", ValueDictionary{{"Default", kIdle}}},
                                       {"S-B", ValueDictionary{{"Default", linked(colourContent("teal"))}}}};
  // With the two swapped, S-A fails first and its own gap is returned; S-B's teal is not used in
  // its place.
  EXPECT_EQ(outcomeText(choose(onlyIdle, both)), "gap: no desktop choice in the store");
}

// Builds one entry of the Spaces preferences. Because of the element without a uuid, a monitor
// given no Spaces still has a list that is not empty, so these cases check that uuids are counted
// and not list elements. An absent identifier leaves its key out.
Value monitor(std::optional<std::string> identifier, std::vector<std::string> spaces) {
  ValueArray list;
  for (const auto& uuid : spaces) list.push_back(ValueDictionary{{"uuid", uuid}});
  list.push_back(ValueDictionary{{"type", 0}});  // no uuid: skipped
  ValueDictionary result{{"Spaces", list}};
  if (identifier) result["Display Identifier"] = *identifier;
  return result;
}

using UUIDs = std::optional<std::set<std::string>>;

// A monitor that names the display decides, whatever the case of its identifier, and even when it
// lists no uuid. Otherwise the monitor called "Main" is used if the display is the main one, or if
// no other monitor lists a Space. For example, Main with M and another with O gives M to the main
// display and nothing to the rest, since O might be theirs.
TEST(WallpaperStore, LiveSpacesFollowTheMonitorThatNamesTheDisplay) {
  const std::string lower = "0a1b2c3d-0000-4000-8000-00000000abcd";
  struct Case {
    const char* why;
    ValueArray monitors;
    bool isMain;
    UUIDs expected;
  } cases[] = {
      {"no monitors", {}, true, std::nullopt},
      {"identifier in lower case",
       {monitor("Main", {"M"}), monitor(lower, {"A", "B"})},
       false,
       std::set<std::string>{"A", "B"}},
      {"named monitor without Spaces does not fall back",
       {monitor(kDisplay, {}), monitor("Main", {"M"})},
       true,
       std::nullopt},
      {"only Main lists Spaces: any display",
       {monitor("Main", {"M"}), monitor("other", {})},
       false,
       std::set<std::string>{"M"}},
      {"another monitor lists Spaces: not main",
       {monitor("Main", {"M"}), monitor("other", {"O"})},
       false,
       std::nullopt},
      {"another monitor lists Spaces: main",
       {monitor("Main", {"M"}), monitor("other", {"O"})},
       true,
       std::set<std::string>{"M"}},
      {"a monitor without identifier counts as another",
       {monitor(std::nullopt, {"O"}), monitor("Main", {"M"})},
       false,
       std::nullopt},
      {"Main is matched exactly", {monitor("main", {"M"})}, true, std::nullopt},
      {"Main without Spaces", {monitor("Main", {})}, true, std::nullopt},
      {"Spaces of the wrong kind",
       {ValueDictionary{{"Display Identifier", "Main"}, {"Spaces", "M"}}},
       true,
       std::nullopt},
  };
  // This overload works on a given list of monitors; the one without that argument, tested below,
  // reads the list from the preferences.
  for (const Case& c : cases) EXPECT_EQ(liveSpaceUUIDs(c.monitors, kDisplay, c.isMain), c.expected) << c.why;
}

// For tests that need real files and preferences: the fixture supplies the home directory and the
// means to write below it.
class WallpaperStoreFiles : public testsupport::WorldTest {};

TEST_F(WallpaperStoreFiles, LiveSpacesReadTheSpacesPreferences) {
  auto& spaces = platform::Defaults::suite("com.apple.spaces");
  // UUIDs() is an optional without a value, which means that the live Spaces are unknown. It
  // differs from a known but empty set.
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs());
  // Each call replaces the whole configuration, so no monitor is carried over from the step
  // before.
  const auto configure = [&](Value monitors) {
    spaces.set("SpacesDisplayConfiguration",
               ValueDictionary{{"Management Data", ValueDictionary{{"Monitors", std::move(monitors)}}}});
  };
  configure(ValueArray{monitor("Main", {"M1", "M2"})});
  // Main is the only monitor listed, so it answers for a display that is not the main one too.
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, false), UUIDs(std::set<std::string>{"M1", "M2"}));
  configure(ValueArray{monitor("Main", {"M1"}), Value("junk")});
  // One element that is not a dictionary makes the whole list unusable: M1 is not returned,
  // although Main's entry is well formed.
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs());
  configure(Value("junk"));
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs());
}

TEST_F(WallpaperStoreFiles, LiveSpacesFollowTheSystemRewritingItsSpacesPreferences) {
  // The simulated desktop writes its Spaces through this process's store: let that land first,
  // so that from here on only the file changes, as when the system rewrites it.
  platform::Defaults::synchronize();
  const std::string relative = "Library/Preferences/com.apple.spaces.json";
  // Writes the file directly and goes around the preferences store, so a value held in memory from
  // an earlier read would be noticed as stale.
  const auto written = [&](Value monitors) {
    const Value root(ValueDictionary{{"SpacesDisplayConfiguration",
                                      ValueDictionary{{"Management Data", ValueDictionary{{"Monitors", std::move(monitors)}}}}}});
    writeFile(relative, root.toJson(true));
  };
  written(ValueArray{monitor("Main", {"M1"})});
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs(std::set<std::string>{"M1"}));
  // A Space added, then the display's own entry: each read sees the file as it is now.
  written(ValueArray{monitor("Main", {"M1", "M2"})});
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs(std::set<std::string>{"M1", "M2"}));
  written(ValueArray{monitor("Main", {"M1"}), monitor(kDisplay, {"D1"})});
  // The display's own entry is preferred over Main's as soon as it appears.
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, false), UUIDs(std::set<std::string>{"D1"}));
  ASSERT_TRUE(platform::Files::remove(home() + "/" + relative).has_value());
  // Once the file is gone the answer is unknown again; D1 and M1 must not survive from the last
  // read.
  EXPECT_EQ(liveSpaceUUIDs(kDisplay, true), UUIDs());
}

TEST_F(WallpaperStoreFiles, TheStoreFileIsReadWithinLimits) {
  const std::string relative = "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
  EXPECT_EQ(wallpaperStorePath(), home() + "/" + relative);
  const auto unreadable = CoverFillGap::noWallpaperSource("store unreadable");
  ASSERT_TRUE(platform::Files::remove(wallpaperStorePath()).has_value());  // the simulated world starts with one
  EXPECT_EQ(wallpaperReadStore(wallpaperStorePath()).error(), unreadable);  // missing

  const ValueDictionary store{{"SystemDefault", linked(colourContent("teal"))}};
  const auto binary = platform::PropertyList::write(store, platform::PropertyList::Format::binary);
  writeFile(relative, *binary);
  const auto read = wallpaperReadStore(wallpaperStorePath());
  ASSERT_TRUE(read.has_value());
  // The list read from disk goes through the same choice as the in-memory stores, which shows that
  // the embedded configuration came through the file unharmed.
  EXPECT_EQ(outcomeText(choose(*read)), "choice: SystemDefault (linked) systemColor teal");

  // Three ways to fail: text that does not parse, a valid list whose root is an array and not a
  // dictionary, and a file one byte over the size limit. They all give the same gap as a missing
  // file.
  for (const std::string& bad :
       {std::string("not a list"), *platform::PropertyList::write(ValueArray{1}, platform::PropertyList::Format::xml),
        std::string(platform::PropertyList::kMaxBytes + 1, ' ')}) {
    writeFile(relative, bad);
    // The message shows at most 40 characters, since the last text is longer than kMaxBytes.
    EXPECT_EQ(wallpaperReadStore(wallpaperStorePath()).error(), unreadable) << bad.substr(0, 40);
  }
}

TEST(WallpaperStore, EmbeddedListsThatDoNotParseReadAsNone) {
  // The root of an embedded list may be a bare string; it need not be a dictionary.
  EXPECT_EQ(wallpaperDecodeEmbeddedPlist(encoded(Value("kCGColorSpaceSRGB"))), Value("kCGColorSpaceSRGB"));
  EXPECT_EQ(wallpaperDecodeEmbeddedPlist(Value("kCGColorSpaceSRGB")), std::nullopt);  // not data
  // Only the first six letters of the binary header, so there is no list to read.
  EXPECT_EQ(wallpaperDecodeEmbeddedPlist(Bytes{'b', 'p', 'l', 'i', 's', 't'}), std::nullopt);
  std::string deep = "<plist version=\"1.0\">";
  // The arrays are properly closed, so it is the depth of 300 that gets this list refused.
  for (int i = 0; i < 300; ++i) deep += "<array>";
  for (int i = 0; i < 300; ++i) deep += "</array>";
  deep += "</plist>";
  EXPECT_EQ(wallpaperDecodeEmbeddedPlist(Bytes(deep.begin(), deep.end())), std::nullopt);
}

TEST(WallpaperStore, OnlyFileURLsWithAnAbsolutePathNameAnImage) {
  // The scheme may be in either case, the host must be empty or localhost, and a query or fragment
  // is dropped. Escapes are decoded, but a cut-off or non-hexadecimal one rejects the whole URL.
  // So does %00, as a zero byte would end the path early in C calls, and a space that is not
  // escaped.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///Users/me/Lake%20View.heic", "/Users/me/Lake View.heic"},
      {"FILE://localhost/a/b.png", "/a/b.png"},
      {"file:/a.png", "/a.png"},
      {"file:///a.png?x#y", "/a.png"},
      {"file://server/a.png", std::nullopt},
      {"file:a.png", std::nullopt},
      {"file://", std::nullopt},
      {"http://localhost/a.png", std::nullopt},
      {"/a.png", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%zz.png", std::nullopt},
      {"file:///a%00.png", std::nullopt},
      {"file:///a b.png", std::nullopt},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(wallpaperFileURLPath(url), path) << url;
}

// An array can be the value found at the end of a path but cannot be stepped into, which is why
// adding "c" after "b" finds nothing.
TEST(WallpaperStore, DigFollowsDictionariesOnly) {
  const Value nested = ValueDictionary{{"a", ValueDictionary{{"b", ValueArray{1}}}}};
  EXPECT_EQ(wallpaperDig(nested, {"a", "b"}), Value(ValueArray{1}));
  // An empty path gives back the value itself.
  EXPECT_EQ(wallpaperDig(nested, {}), nested);
  EXPECT_EQ(wallpaperDig(nested, {"a", "b", "c"}), std::nullopt);
  EXPECT_EQ(wallpaperDig(nested, {"b"}), std::nullopt);
  // A missing start value is accepted and stays missing, so the result of one lookup can be passed
  // straight to the next.
  EXPECT_EQ(wallpaperDig(std::nullopt, {}), std::nullopt);
}

TEST(WallpaperStore, ImageRectanglesByPlacement) {
  using P = WallpaperPlacement;
  // Rectangles are centred on the screen. Crop scales by the larger ratio of screen to image: for
  // the large image max(2000/4000, 1200/2000) = 0.6, giving 2400 by 1200 at x = (2000 - 2400) / 2
  // = -200. SizeToFit takes the smaller, 0.5, giving 2000 by 1000 at y = 100. A centred image
  // keeps its size unless it exceeds the screen both ways.
  const platform::Size screen{2000, 1200};
  const platform::Size large{4000, 2000};
  const platform::Size small{1000, 500};
  struct Case {
    P placement;
    platform::Size image;
    platform::Rect expected;
  } cases[] = {
      {P::crop, large, platform::Rect::make(-200, 0, 2400, 1200)},               // scale 0.6
      {P::sizeToFit, large, platform::Rect::make(0, 100, 2000, 1000)},           // scale 0.5
      {P::centered, small, platform::Rect::make(500, 350, 1000, 500)},           // scale 1
      {P::centered, large, platform::Rect::make(-200, 0, 2400, 1200)},           // larger both ways: as crop
      {P::centered, {3000, 1000}, platform::Rect::make(-500, 100, 3000, 1000)},  // wider only: scale 1
      {P::fillScreen, small, platform::Rect::make(0, 0, 2000, 1200)},
      {P::crop, small, platform::Rect::make(-200, 0, 2400, 1200)},  // scale 2.4
  };
  for (const Case& c : cases)
    EXPECT_EQ(wallpaperImageRect(c.placement, c.image, screen), c.expected) << wallpaperPlacementRaw(c.placement);

  const auto empty = CoverFillGap::noWallpaperSource("empty image");
  EXPECT_EQ(wallpaperImageRect(P::crop, {0, 0}, screen).error(), empty);
  // A negative height of the screen is refused with the same gap as an empty image.
  EXPECT_EQ(wallpaperImageRect(P::fillScreen, large, {2000, -1}).error(), empty);
  // The sizes are checked before the placement, so an empty tiled image is reported as empty and
  // not as tiled.
  EXPECT_EQ(wallpaperImageRect(P::tile, {0, 0}, screen).error(), empty);
  // A tiled image has no single rectangle to return, so the placement itself is the gap.
  EXPECT_EQ(wallpaperImageRect(P::tile, small, screen).error(), CoverFillGap::noWallpaperSource("Tile placement"));
}

TEST(WallpaperStore, PlacementsReadOnlyTheirRawTexts) {
  for (const auto placement : {WallpaperPlacement::crop, WallpaperPlacement::sizeToFit, WallpaperPlacement::fillScreen,
                               WallpaperPlacement::centered, WallpaperPlacement::tile})
    EXPECT_EQ(wallpaperPlacementFromRaw(wallpaperPlacementRaw(placement)), placement);
  // The round trip above would pass with any set of distinct texts; this pins one to the spelling
  // used in the store.
  EXPECT_EQ(wallpaperPlacementRaw(WallpaperPlacement::sizeToFit), "SizeToFit");
  // Matching is exact: the store's text is "Crop", and the lower-case form is not accepted.
  EXPECT_EQ(wallpaperPlacementFromRaw("crop"), std::nullopt);
  // "?" is what the gap prints for a missing placement, and it must not be read as a placement
  // itself.
  EXPECT_EQ(wallpaperPlacementFromRaw("?"), std::nullopt);
}

}  // namespace
