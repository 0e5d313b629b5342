/*
 * Builds the world that clipboard panel tests run in and gives them ways to fill, drive and read
 * the panel. Set-up resets the shared hot-key and power state, names a main bundle, adds a display
 * and brings an editor to the front, and only then creates the controller. Tests record texts on
 * the virtual clock, open the panel, act on it through posted keys or global points, and check the
 * listed texts or the pasteboard.
 */
#pragma once

#include "app/GlobalHotKey.h"
#include "app/PowerMonitor.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardPanelController.h"
#include "clipboard/ClipboardTableView.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "tests/clipboard/ClipboardTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace clipboardtest {

// A clipboard controller on a 1440 × 900 display with a real history in a temporary home.
class ClipboardPanelFixture : public ClipboardWorldTest {
 protected:
  // Must equal the height of the display added in SetUp, since iconPoint and rowPoint flip y
  // against it.
  static constexpr double kScreenHeight = 900;

  void SetUp() override {
    ClipboardWorldTest::SetUp();
    GlobalHotKey::resetForTesting();
    PowerMonitor::restartSharedForTesting();
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
    driver.addDisplay({0, 0, 1440, 900}, 2);
    front = driver.launchApp("com.example.editor", "Editor");
    driver.activateApp(front);
    controller = std::make_unique<ClipboardController>();
  }
  void TearDown() override {
    // The controller goes while the bundle override and the world it was built in still stand. As
    // a member it would otherwise live on until after TearDown.
    controller.reset();
    platform::Bundle::setMainForTesting(std::nullopt);
    ClipboardWorldTest::TearDown();
  }

  ClipboardPanelController& panel() { return controller->panel(); }
  ClipboardHistoryStore& store() { return controller->store(); }
  // A second later on the virtual clock, so every copy has a time of its own.
  platform::Date later() {
    driver.advance(1);
    return platform::Clock::now();
  }
  // Texts recorded oldest first, so the last one is listed first.
  void record(const std::vector<std::string>& texts) {
    // later() runs once for each text, so the times rise by a second from one to the next and no
    // two copies tie.
    for (const auto& text : texts) store().record(text, later(), std::nullopt);
  }
  platform::Uuid idOf(const std::string& text) {
    for (const auto& entry : store().entries()) {
      if (entry.kind == ClipboardKind::text && entry.text == text) return entry.id;
    }
    // This failure does not stop the test: the caller goes on with a default Uuid.
    ADD_FAILURE() << "no entry " << text;
    return {};
  }
  void openFromHotKey() {
    // The cast gives the null pointer a type for overload resolution. The loop then runs until
    // idle, so work queued by the opening is done before the test looks.
    controller->openPanel(static_cast<platform::StatusButton*>(nullptr));
    driver.runUntilIdle();
  }
  // The status button's middle in global space (top-left, y down).
  platform::Point iconPoint() {
    const platform::Rect frame = *controller->statusItem()->button()->frameOnScreen();
    // The frame is measured from the bottom of the screen, so a middle at 888 becomes 900 - 888 =
    // 12 from the top.
    return platform::Point{frame.midX(), kScreenHeight - frame.midY()};
  }
  void key(std::uint16_t code, std::string characters = "", std::uint64_t modifiers = 0) {
    driver.postKey(code, std::move(characters), modifiers);
  }
  void type(const std::string& text) {
    // Sends one key for each byte, all with key code 0, so the text must be ASCII: a two-byte
    // letter would arrive as two halves.
    for (const char c : text) key(0, std::string(1, c));
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& entry : panel().filtered) out.push_back(entry.kind == ClipboardKind::text ? entry.text : "<other>");
    return out;
  }
  // A global point inside the table's row.
  platform::Point rowPoint(int row) {
    ClipboardTableView& table = panel().tableView();
    const platform::Rect onScreen = table.convertToScreen(table.rectOfRow(row));
    return platform::Point{onScreen.midX(), kScreenHeight - onScreen.midY()};
  }
  std::optional<std::string> pasteboardText() { return platform::Pasteboard::general().string(); }

  pid_t front = 0;
  std::unique_ptr<ClipboardController> controller;
};

}  // namespace clipboardtest
