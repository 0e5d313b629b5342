#include "settings/OtherShortcutApps.h"
#include "settings/ShortcutRecorderView.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/EventMonitor.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

namespace {

constexpr int kShift = 0x20000;
constexpr int kControl = 0x40000;
constexpr int kOption = 0x80000;
constexpr int kCommand = 0x100000;
constexpr std::uint64_t kCapsLock = 0x10000;
constexpr std::uint64_t kFunction = 0x800000;

class ShortcutRecorderTest : public testsupport::WorldTest {
 protected:
  // A key-down as the program's local monitors see it; answers whether it went on.
  static bool press(std::uint16_t keyCode, std::uint64_t modifiers) {
    platform::Event event;
    event.type = platform::EventType::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = modifiers;
    return platform::EventMonitor::runLocal(event).has_value();
  }
  static void setHotKey(const std::string& feature, bool on, int keyCode, int modifiers) {
    auto& store = platform::Defaults::standard();
    store.set("settings." + feature + "HotkeyEnabled", on);
    store.set("settings." + feature + "HotkeyKeyCode", keyCode);
    store.set("settings." + feature + "HotkeyModifiers", modifiers);
  }
};

TEST_F(ShortcutRecorderTest, DescribesCombinationsInModifierOrder) {
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {9, 0x120000, "⇧⌘V"},     {49, kOption, "⌥Space"},        {45, 0x1C0000, "⌃⌥⌘N"},
      {45, 0xC0000, "⌃⌥N"},     {0, kShift, "⇧A"},              {51, kCommand, "⌘⌫"},
      {122, kControl, "⌃Key 122"}, {126, kCommand | 0x10000, "⌘↑"}, {29, kOption, "⌥0"},
  };
  for (const auto& [keyCode, modifiers, text] : cases) {
    EXPECT_EQ(ShortcutRecorderView::describe(keyCode, modifiers), text) << keyCode << " " << modifiers;
  }
}

TEST_F(ShortcutRecorderTest, RecordsTheFirstKeyWithAModifierAndSwallowsEveryKeyMeanwhile) {
  ShortcutRecorderView recorder(9, 0x120000);
  std::vector<std::pair<int, int>> changes;
  recorder.onChange = [&](int code, int mods) {
    EXPECT_TRUE(recorder.isRecording());  // reported before recording stops
    EXPECT_EQ(recorder.keyCode(), code);
    changes.emplace_back(code, mods);
  };
  EXPECT_EQ(recorder.title(), "⇧⌘V");
  EXPECT_EQ(recorder.fixedWidth(), 150);

  recorder.performClick();
  EXPECT_EQ(recorder.title(), "Type Shortcut…");
  EXPECT_FALSE(press(0, 0));    // a plain letter: ignored, still consumed
  EXPECT_FALSE(press(36, 0));   // Return
  EXPECT_FALSE(press(51, 0));   // Delete
  EXPECT_FALSE(press(0, kCapsLock | kFunction));  // caps lock and fn are not among the four
  EXPECT_TRUE(recorder.isRecording());
  EXPECT_FALSE(press(0, kShift | kCapsLock | kFunction));
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.title(), "⇧A");
  EXPECT_THAT(changes, ::testing::ElementsAre(std::pair{0, kShift}));
  EXPECT_TRUE(press(0, kShift));  // the monitor is gone
  EXPECT_EQ(platform::EventMonitor::countForTesting(), 0u);
}

TEST_F(ShortcutRecorderTest, EscapeAndASecondClickStopWithoutChange) {
  ShortcutRecorderView recorder(45, 0xC0000);
  int calls = 0;
  recorder.onChange = [&](int, int) { ++calls; };
  for (const std::uint64_t modifiers : {std::uint64_t{0}, std::uint64_t(kCommand)}) {
    recorder.performClick();
    EXPECT_FALSE(press(53, modifiers));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.title(), "⌃⌥N");
  }
  recorder.performClick();
  recorder.performClick();
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.title(), "⌃⌥N");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(platform::EventMonitor::countForTesting(), 0u);
}

TEST_F(ShortcutRecorderTest, AGoneRecorderLetsKeysThrough) {
  auto recorder = std::make_unique<ShortcutRecorderView>(9, 0x120000);
  recorder->performClick();
  recorder.reset();
  EXPECT_TRUE(press(0, kShift));
}

TEST_F(ShortcutRecorderTest, NotesNameRunningAppsAndShadowedMenuKeys) {
  const std::vector<std::string> both = {"com.raycast.macos", "com.apple.finder", "com.runningwithcrayons.Alfred"};
  EXPECT_THAT(OtherShortcutApps::names(49, kOption, both), ::testing::ElementsAre("Alfred", "Raycast"));
  EXPECT_THAT(OtherShortcutApps::names(49, kOption | kCapsLock, both), ::testing::ElementsAre("Alfred", "Raycast"));
  EXPECT_THAT(OtherShortcutApps::names(49, kCommand, both), ::testing::IsEmpty());
  const std::vector<std::string> clipy = {"com.clipy-app.Clipy"};
  EXPECT_THAT(OtherShortcutApps::names(9, 0x120000, clipy), ::testing::ElementsAre("Clipy"));
  EXPECT_THAT(OtherShortcutApps::names(11, 0x120000, clipy), ::testing::ElementsAre("Clipy"));
  EXPECT_THAT(OtherShortcutApps::names(9, 0x120000, {}), ::testing::IsEmpty());

  EXPECT_EQ(OtherShortcutApps::note({"Alfred", "Raycast"}, "⌥Space"),
            "Alfred and Raycast are also running, and ⌥Space is their shortcut too unless you changed it.  One press "
            "opens them all, so pick a different combination above or change it in those apps.");
  EXPECT_EQ(OtherShortcutApps::note({"Clipy"}, "⇧⌘V"),
            "Clipy is also running, and ⇧⌘V is its shortcut too unless you changed it.  One press opens both, so pick "
            "a different combination above or change it in Clipy.");
  EXPECT_EQ(OtherShortcutApps::note({"A", "B", "C"}, "K").value().substr(0, 12), "A, B and C a");
  EXPECT_EQ(OtherShortcutApps::note({}, "⇧⌘V"), std::nullopt);

  EXPECT_EQ(OtherShortcutApps::menuNote(45, 0x120000, "⇧⌘N"),
            "⇧⌘N is also Finder's New Folder and Chrome's Incognito window, and while this shortcut is on, Quorvel "
            "gets those keys instead.  Pick a different combination above to give them back.");
  EXPECT_THAT(OtherShortcutApps::menuNote(45, 0x140000, "⌃⌘N").value(),
              ::testing::StartsWith("⌃⌘N is also Finder's New Folder with Selection, and"));
  EXPECT_EQ(OtherShortcutApps::menuNote(45, kOption, "⌥N"), std::nullopt);
}

TEST_F(ShortcutRecorderTest, ClashWarningsNameTheOwnHotKeyHoldingTheSameKeys) {
  const std::string another = "\u26A0\uFE0E Another shortcut already uses those keys.  Pick a different combination above.";
  const std::string tail = "The clipboard is still reachable from the menu bar icon.";
  setHotKey("clipboard", true, 45, 0xC0000);
  setHotKey("notes", true, 45, 0xC0000);
  EXPECT_EQ(shortcutClashWarning("Clipboard", tail),
            "\u26A0\uFE0E That shortcut is also set for Notes.  Pick a different combination above.  " + tail);
  // A switched-off hot key never clashes; the asking one may be off.
  setHotKey("notes", false, 45, 0xC0000);
  EXPECT_EQ(shortcutClashWarning("Clipboard", tail), another + "  " + tail);
  setHotKey("clipboard", false, 45, 0xC0000);
  setHotKey("notes", true, 45, 0xC0000);
  EXPECT_THAT(shortcutClashWarning("Clipboard", ""), ::testing::EndsWith("set for Notes.  Pick a different combination above."));
  // Modifiers compare as stored: an extra caps-lock bit is another combination.
  setHotKey("quickSearch", true, 45, 0xC0000 | 0x10000);
  EXPECT_EQ(shortcutClashWarning("Quick Search", ""), another);
  // "Reveal" finds the hide-icons hot key whatever the system calls it.
  setHotKey("declutter", false, 49, kOption);
  setHotKey("quickSearch", true, 49, kOption);
  EXPECT_EQ(shortcutClashWarning("Reveal", "x"),
            "\u26A0\uFE0E That shortcut is also set for Quick Search.  Pick a different combination above.  x");
  EXPECT_EQ(shortcutClashWarning("Nobody", ""), another);
}

}  // namespace
