/*
 * Checks how a menu bar item's name or identifier is turned into an icon, how an identifier
 * becomes readable words, and under which keys running applications are listed as owners. The
 * first three tests are tables of input and expected output run straight through free functions.
 * The world test launches simulated applications and compares the icon map with the running map,
 * which list different sets of keys. The last test fills one application record field by field to
 * show which field decides its key.
 */
#include "menu-bar/census/DodiRerIconOwners.h"

#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using namespace DodiRerIconOwners;

namespace {

// Flattens an optional icon to one string so that the tables can hold plain literals. Bluetooth is
// tested first because it is a kind of its own, told by kind and not by symbol name.
std::string symbolOf(const std::optional<BarRowIcon>& icon) {
  if (!icon) return "none";
  if (icon->kind == BarRowIcon::Kind::bluetooth) return "bluetooth";
  return icon->symbolName;
}

TEST(DodiRerIconOwners, NameRulesTakeTheFirstWordInTableOrder) {
  const struct {
    const char* name;
    const char* symbol;
  } cases[] = {
      {"AirPlay Audio", "airplayvideo"},             // airplay comes before audio
      {"Menu Bar Battery", "dodirer.rectangle"},     // menu bar comes before battery
      {"Do Not Disturb", "moon"},                    // "not disturb" inside the lower-cased name
      {"Notes", "note.text"},                        // plain substring: note
      {"Printer Queue", "printer"},                  // print
      {"Time Machine", "externaldrive.badge.timemachine"},
      {"Wireless Diagnostics", "wifi"},
      {"BLUETOOTH", "bluetooth"},
      {"Now Playing", "music.note"},
      {"Date & Time", "clock"},
      {"Weather", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(symbolOf(iconForName(c.name)), c.symbol) << c.name;
}

// Identifiers have a table of their own, and its answers can differ from those for names:
// now-playing gives play.circle here, while the name "Now Playing" gives music.note above.
TEST(DodiRerIconOwners, IdentifierRules) {
  const struct {
    const char* identifier;
    const char* symbol;
  } cases[] = {
      {"com.apple.menuextra.controlcenter", "none"},
      {"com.apple.menuextra.clock", "clock"},
      {"com.apple.menuextra.now-playing", "play.circle"},
      {"com.apple.menuextra.airport", "wifi"},
      {"com.apple.menuextra.bluetooth", "bluetooth"},
      {"com.apple.menuextra.TimeMachine", "externaldrive.badge.timemachine"},
      {"com.apple.menuextra.display", "display"},
      {"com.apple.menuextra.focusmode", "none"},  // the name table's words do not apply here
  };
  for (const auto& c : cases) EXPECT_EQ(symbolOf(iconForIdentifier(c.identifier)), c.symbol) << c.identifier;
}

// Only the piece after the last dot is used. It is split at dashes, empty pieces are dropped, and
// each word gets an upper-case first character while the rest stays as it was, so "a--b" gives "A
// B" and "mIXed" gives "MIXed". An underscore does not split.
TEST(DodiRerIconOwners, PrettifiedIdentifiers) {
  // Some literals are cut after a hex escape because such an escape takes in every hex digit that
  // follows: without the cut, the c of "clair" would be read as part of the number.
  const struct {
    const char* identifier;
    const char* pretty;
  } cases[] = {
      {"com.apple.menuextra.now-playing", "Now Playing"},
      {"com.apple.menuextra.wifi", "Wifi"},
      {"a--b", "A B"},
      {"com.apple.", ""},
      {"x.snake_case", "Snake_case"},
      {"  lead  -trail- ", "Lead Trail"},
      {"x.\xC3\x9F" "ig", "SSig"},  // ß upper-cases in full
      {"x.\xC3\xA9" "clair", "\xC3\x89" "clair"},
      {"x.e\xCC\x81" "t\xC3\xA9", "E\xCC\x81" "t\xC3\xA9"},  // the first character keeps its mark
      {"x.mIXed", "MIXed"},
  };
  for (const auto& c : cases) EXPECT_EQ(prettifyIdentifier(c.identifier), c.pretty) << c.identifier;
}

using DodiRerIconOwnersWorld = testsupport::WorldTest;

TEST_F(DodiRerIconOwnersWorld, OwnersByBundleIdentifierOrExecutable) {
  const pid_t weather = driver.launchApp("com.example.weather", "Weather");
  const pid_t tool = driver.launchApp("com.example.tool", "Tool");
  // From here on the process has no bundle identifier, so its key falls back to the file name at
  // the end of the path.
  driver.makeBareProcess(tool, "/usr/local/bin/Tool");
  const pid_t nameless = driver.launchApp("com.example.nameless", "Nameless");
  // With neither bundle identifier nor path, only the process number is left to build a key from.
  driver.makeBareProcess(nameless, std::nullopt);
  const pid_t helper = driver.launchApp("com.example.helper", "Helper");
  driver.setActivationPolicy(helper, platform::ActivationPolicy::prohibited);
  const pid_t twin = driver.launchApp("com.example.twin", "Twin");
  // Both twins share one bundle identifier and one executable name, so they compete for the same
  // keys. The expected map below holds the first one launched.
  const pid_t secondTwin = driver.launchApp("com.example.twin", "Twin");
  ASSERT_NE(twin, secondTwin);

  const auto icons = iconOwners();
  const std::string namelessKey = "exe:pid" + std::to_string(nameless);
  for (const std::string key : {"com.example.weather", "exe:Tool", namelessKey.c_str(), "com.example.twin"}) {
    EXPECT_TRUE(icons.contains(key)) << key;
  }
  EXPECT_FALSE(icons.contains("com.example.helper"));  // background-only
  EXPECT_FALSE(icons.contains("exe:Weather"));          // only one key per application here

  // Unlike the icon map, this one lists an application under its bundle identifier and its
  // executable name alike, and it includes background-only ones.
  const auto running = runningOwners();
  const std::map<std::string, pid_t> expected{
      {"com.example.weather", weather}, {"exe:Weather", weather}, {"exe:Tool", tool},
      {namelessKey, nameless},          {"com.example.helper", helper}, {"exe:Helper", helper},
      {"com.example.twin", twin},       {"exe:Twin", twin},
  };
  for (const auto& [key, pid] : expected) {
    // The assertion must come first, since at() throws on a missing key.
    ASSERT_TRUE(running.contains(key)) << key;
    EXPECT_EQ(running.at(key), pid) << key;
  }
  EXPECT_FALSE(running.contains("com.example.tool"));
}

// A non-empty bundle identifier wins, then the last part of the executable path, then the process
// number. An empty path counts the same as no path.
TEST(DodiRerIconOwners, ExecutableKeys) {
  platform::RunningApplication app;
  app.processIdentifier = 4242;
  EXPECT_EQ(executableOwnerKey(app), "exe:pid4242");
  app.executablePath = "";
  EXPECT_EQ(executableOwnerKey(app), "exe:pid4242");
  app.executablePath = "/opt/tools/agent";
  EXPECT_EQ(executableOwnerKey(app), "exe:agent");
  EXPECT_EQ(ownerKey(app), "exe:agent");
  app.bundleIdentifier = "";  // an empty identifier names nothing
  EXPECT_EQ(ownerKey(app), "exe:agent");
  app.bundleIdentifier = "com.example.agent";
  EXPECT_EQ(ownerKey(app), "com.example.agent");
}

}  // namespace
