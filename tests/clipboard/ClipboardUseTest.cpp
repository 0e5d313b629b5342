#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "platform/Files.h"
#include "platform/InputMonitoring.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SystemEvents.h"
#include "platform/ThreadRunLoop.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/clipboard/ClipboardPanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;

// A listening tap's callback: the key codes of the key-downs it hears.
platform::SystemEvent* hearKey(platform::EventTapProxy, std::uint32_t type, platform::SystemEvent* event, void* userInfo) {
  if (type == static_cast<std::uint32_t>(platform::EventType::keyDown)) {
    static_cast<std::vector<std::uint32_t>*>(userInfo)->push_back(event->keyCode);
  }
  return event;
}

class ClipboardUseTest : public ClipboardPanelFixture {
 protected:
  std::vector<std::string> fileURLItems() {
    std::vector<std::string> urls;
    for (const auto& item : sim::PasteboardWorld::shared().items()) {
      if (const auto found = item.data.find(std::string(platform::Pasteboard::typeFileURL)); found != item.data.end()) {
        urls.push_back(found->second);
      }
    }
    return urls;
  }
};

TEST_F(ClipboardUseTest, PickingCopiesAndOnlyAForcedOrDirectPasteTypesCommandV) {
  record({"older", "newer"});
  const ClipboardEntry older = store().entries()[1];
  driver.setAccessibilityTrusted(true);
  driver.setFocusedText(front, "");
  // The paste is typed at the HID point: a tap there hears it, as it hears the keyboard.
  driver.setInputMonitoring(platform::InputMonitoring::Access::granted);
  std::vector<std::uint32_t> heardAtHID;
  auto tap = platform::EventTap::create(platform::EventTapLocation::hid, platform::EventTapPlacement::tailAppend,
                                        platform::EventTapOptions::listenOnly, platform::eventMask(platform::EventType::keyDown),
                                        hearKey, &heardAtHID);
  ASSERT_TRUE(tap);
  const auto source = tap->createRunLoopSource();
  platform::ThreadRunLoop::main()->addSource(*source, platform::RunLoopMode::common);

  controller->use(older, false);
  EXPECT_EQ(pasteboardText(), "older");
  driver.advance(1);
  EXPECT_TRUE(driver.deliveredKeyEvents().empty());
  // The watch does not take our own write as a copy: order and count stay.
  EXPECT_EQ(store().entries().size(), 2u);
  EXPECT_EQ(store().displayEntries(std::nullopt, std::nullopt).front().text, "newer");
  EXPECT_EQ(store().entries()[1].numberOfCopies, 1);

  controller->use(older, true);
  driver.advance(0.11);
  EXPECT_TRUE(driver.deliveredKeyEvents().empty());
  driver.advance(0.01);
  const auto keys = driver.deliveredKeyEvents();
  ASSERT_EQ(keys.size(), 2u);
  for (const auto& delivered : keys) {
    EXPECT_EQ(delivered.keyCode, platform::KeyCode::v);
    EXPECT_EQ(delivered.flags, platform::ModifierFlag::command);
    EXPECT_EQ(delivered.sourceStateID, static_cast<std::int64_t>(platform::EventSourceStateID::combinedSessionState));
    EXPECT_EQ(delivered.sourceUnixProcessID, platform::ProcessInfo::processIdentifier());
  }
  EXPECT_EQ(keys[0].type, static_cast<std::uint32_t>(platform::EventType::keyDown));
  EXPECT_EQ(keys[1].type, static_cast<std::uint32_t>(platform::EventType::keyUp));
  driver.runUntilIdle();
  EXPECT_EQ(heardAtHID, std::vector<std::uint32_t>{platform::KeyCode::v});
  EXPECT_EQ(driver.focusedText(front)->text, "older");

  // With the setting on, a plain pick pastes too; without Accessibility nothing is typed.
  setSetting("settings.clipboardPasteDirectly", true);
  controller->use(older, false);
  driver.advance(0.2);
  EXPECT_EQ(driver.deliveredKeyEvents().size(), 4u);
  driver.setAccessibilityTrusted(false);
  controller->pasteEntry(older.id);
  driver.advance(0.2);
  EXPECT_EQ(driver.deliveredKeyEvents().size(), 4u);
  EXPECT_EQ(driver.focusedText(front)->text, "olderolder");
  EXPECT_EQ(pasteboardText(), "older");
}

TEST_F(ClipboardUseTest, AForcedPasteFromThePanelLandsInTheEditorInFront) {
  driver.setAccessibilityTrusted(true);
  const pid_t editor = driver.launchEditor();
  for (const char* text : {"alpha", "beta"}) {
    driver.anotherApplicationCopiesText(text);
    driver.advance(1);
  }
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command | platform::ModifierFlag::shift);
  driver.runUntilIdle();
  ASSERT_TRUE(panel().shown);
  ASSERT_EQ(listed(), (std::vector<std::string>{"beta", "alpha"}));
  // The search field's Control-N and Control-P move the list as Down and Up do.
  constexpr std::uint16_t kN = 45;
  constexpr std::uint16_t kP = 35;
  driver.pressKey(kN, platform::ModifierFlag::control);
  EXPECT_EQ(panel().selectedRow(), 1);
  driver.pressKey(kP, platform::ModifierFlag::control);
  EXPECT_EQ(panel().selectedRow(), 0);
  driver.pressKey(platform::KeyCode::downArrow);
  driver.pressKey(platform::KeyCode::returnKey, platform::ModifierFlag::command);
  EXPECT_FALSE(panel().shown);
  EXPECT_EQ(driver.focusedText(editor)->text, "");
  driver.advance(0.12);
  EXPECT_EQ(driver.focusedText(editor)->text, "alpha");
  EXPECT_EQ(pasteboardText(), "alpha");
}

TEST_F(ClipboardUseTest, FileListsPasteEveryPathAndDragTheFirst) {
  store().recordFiles({"/Users/me/a b.txt", "/Users/me/b.txt", "/Users/me/c.txt"}, later(), std::nullopt);
  controller->use(store().entries().front(), false);
  EXPECT_THAT(fileURLItems(), ElementsAre("file:///Users/me/a%20b.txt", "file:///Users/me/b.txt", "file:///Users/me/c.txt"));

  openFromHotKey();
  const std::uint32_t window = driver.addAppWindow(front, {100, 300, 300, 300});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(driver.dragTableRow(rowPoint(0), {200, 450}));
  const auto drops = driver.drops();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].targetPid, front);
  EXPECT_THAT(drops[0].data, ElementsAre(std::pair<std::string, std::string>("public.file-url", "file:///Users/me/a%20b.txt")));
  EXPECT_FALSE(panel().isDragging);
  driver.runUntilIdle();
  EXPECT_TRUE(panel().shown);  // still key after the drop: it stays
  // Dropped back on the panel itself: nothing is taken.
  EXPECT_FALSE(driver.dragTableRow(rowPoint(0), rowPoint(0)));
  EXPECT_EQ(driver.drops().size(), 1u);
}

TEST_F(ClipboardUseTest, APictureWhoseFileIsGoneLeavesThePasteboardEmptyAndDragsNothing) {
  store().recordImage(png(8, 6), "8\u00D76", later(), std::nullopt);
  const ClipboardEntry picture = store().entries().front();
  controller->use(picture, false);
  EXPECT_NE(platform::Pasteboard::general().image(), nullptr);
  openFromHotKey();
  const std::uint32_t window = driver.addAppWindow(front, {100, 300, 300, 300});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(driver.dragTableRow(rowPoint(0), {200, 450}));
  const auto drops = driver.drops();
  std::vector<std::string> types;
  for (const auto& [type, bytes] : drops.back().data) types.push_back(type);
  EXPECT_THAT(types, ElementsAre("public.tiff", "public.png", "public.file-url"));

  ASSERT_TRUE(platform::Files::remove(*store().imageURL(picture)).has_value());
  controller->use(picture, false);
  EXPECT_TRUE(platform::Pasteboard::general().types().empty());
  openFromHotKey();
  EXPECT_FALSE(driver.dragTableRow(rowPoint(0), {200, 450}));
}

TEST_F(ClipboardUseTest, SnippetsPasteOnlyAsTextAndUnknownIdsDoNothing) {
  record({"plain"});
  const auto snippet = store().addSnippet("signature", later());
  ASSERT_TRUE(snippet);
  controller->pasteSnippet(idOf("plain"));
  controller->pasteEntry(platform::Uuid::random());
  EXPECT_EQ(pasteboardText(), std::nullopt);
  controller->pasteSnippet(*snippet);
  EXPECT_EQ(pasteboardText(), "signature");
}

TEST_F(ClipboardUseTest, RightAndControlClicksToggleTheCommandsAndPlainClicksThePanel) {
  record({"one"});
  struct Case {
    const char* name;
    sim::MouseButton button;
    std::uint64_t modifiers;
    bool commands;
  };
  const Case cases[] = {
      {"right click", sim::MouseButton::right, 0, true},
      {"control click", sim::MouseButton::left, platform::ModifierFlag::control, true},
      {"plain click", sim::MouseButton::left, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.postClick(iconPoint(), c.button, c.modifiers);
    EXPECT_EQ(controller->hasCommandPanel() && controller->commandPanel().shown, c.commands);
    EXPECT_EQ(panel().shown, !c.commands);
    driver.postClick(iconPoint(), c.button, c.modifiers);
    EXPECT_FALSE(controller->hasCommandPanel() && controller->commandPanel().shown);
    EXPECT_FALSE(panel().shown);
  }
  driver.postClick(iconPoint(), sim::MouseButton::right);
  std::vector<std::string> titles;
  for (const auto& row : controller->commandPanel().currentRows()) titles.push_back(row.title);
  EXPECT_THAT(titles, ElementsAre("Clear History", "Clipboard Settings\u2026", "", "Quit Quorvel"));
}

TEST_F(ClipboardUseTest, OnlyTheGuardOfThePanelBeingOpenedCounts) {
  const platform::Rect icon = *controller->statusItem()->button()->frameOnScreen();
  const auto justDismissed = [&] {
    return AnchorDismissGuard::Record{platform::RunLoop::main().uptime(), icon};
  };
  // The commands were just dismissed by this click: a plain click still opens the panel.
  controller->commandPanel().dismissGuard.record = justDismissed();
  driver.postClick(iconPoint());
  EXPECT_TRUE(panel().shown);
  EXPECT_FALSE(controller->commandPanel().dismissGuard.record);
  driver.postClick(iconPoint());
  ASSERT_FALSE(panel().shown);
  // The panel was: the same click does not reopen it, and a right click opens the commands.
  panel().dismissGuard.record = justDismissed();
  driver.postClick(iconPoint());
  EXPECT_FALSE(panel().shown);
  panel().dismissGuard.record = justDismissed();
  driver.postClick(iconPoint(), sim::MouseButton::right);
  EXPECT_TRUE(controller->commandPanel().shown);
  EXPECT_FALSE(panel().dismissGuard.record);
}

TEST_F(ClipboardUseTest, TheHotKeyTogglesAndAsksTheOwnerToClearTheWayOnlyWhenOpening) {
  int clearings = 0;
  controller->onShortcutOpen = [&] { ++clearings; };
  controller->openPanel(static_cast<platform::StatusButton*>(nullptr));
  EXPECT_FALSE(panel().shown);  // deferred by one turn
  driver.runUntilIdle();
  EXPECT_TRUE(panel().shown);
  EXPECT_EQ(clearings, 1);
  controller->openPanel(static_cast<platform::StatusButton*>(nullptr));
  driver.runUntilIdle();
  EXPECT_FALSE(panel().shown);
  EXPECT_EQ(clearings, 1);
  // Gone before the deferred turn: nothing happens.
  controller->openPanel(static_cast<platform::StatusButton*>(nullptr));
  controller.reset();
  driver.runUntilIdle();
  EXPECT_EQ(clearings, 1);
}

TEST_F(ClipboardUseTest, CommandRowsClearTheHistoryButPinsAndSnippetsAndOpenTheSettings) {
  record({"keep pinned", "drop me", "drop me too"});
  store().togglePin(idOf("keep pinned"));
  ASSERT_TRUE(store().addSnippet("keep snippet", later()));
  int settingsOpened = 0;
  controller->onOpenSettings = [&] { ++settingsOpened; };
  const auto rows = RowProviders::clipboardCommandRows();
  controller->dispatchCommand(rows[0]);
  std::vector<std::string> left;
  for (const auto& entry : store().entries()) left.push_back(entry.text);
  EXPECT_THAT(left, ::testing::UnorderedElementsAre("keep pinned", "keep snippet"));
  controller->dispatchCommand(rows[1]);
  EXPECT_EQ(settingsOpened, 1);
  // The panel's gear closes the panel and opens the settings too.
  openFromHotKey();
  panel().openSettingsTapped();
  EXPECT_FALSE(panel().shown);
  EXPECT_EQ(settingsOpened, 2);
}

}  // namespace
}  // namespace clipboardtest
