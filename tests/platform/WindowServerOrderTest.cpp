// The window server's ordering and key window as a user meets them: a click on another
// application's window brings that application's windows in front of ours, the keyboard goes on
// to the next window when the key window closes, and only the key window shows its default
// button in the accent colour.

#include "platform/Button.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimModalWindow.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace platform;

// Named, not file-local: the unity batches put these tests beside others with the same helpers.
namespace window_server_order_test {

constexpr double kScreenHeight = 900;
constexpr unsigned kStandard = WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable;

// The front window at a global point (top-left, y down).
std::uint32_t frontWindowAt(Point global) {
  return WindowServer::windowNumberAt(Point{global.x, kScreenHeight - global.y}, 0);
}

// The numbers of the ordinary windows on screen, front to back.
std::vector<std::uint32_t> ordinaryWindows() {
  std::vector<std::uint32_t> out;
  for (const auto& window : WindowServer::windowList(WindowListOption::onScreenExcludingDesktop)) {
    if (window.layer == 0) out.push_back(window.number);
  }
  return out;
}

// Whether the button's middle shows the accent's blue in its window's picture.
bool drawnInAccent(Window& window, const Button& button) {
  const ImageRef picture = window.render(1);
  const Rect inWindow = button.convertToWindow(button.bounds());
  const Pixel p = picture->pixel(static_cast<int>(inWindow.minX() + 6),
                                 static_cast<int>(window.frame().height() - inWindow.midY()));
  return p.b > 200 && p.r < 80;
}

Button& addDefaultButton(Window& window, int& pressed) {
  auto made = std::make_unique<Button>("Save", [&pressed] { ++pressed; });
  made->setKeyEquivalent("\r");
  made->setFrame(Rect::make(20, 20, 90, 24));
  return window.contentView()->addSubview(std::move(made));
}

// Whether the sample editor's window shows its blue caret bar at the start of its empty text.
bool editorShowsCaret(sim::Desktop& desktop, std::uint32_t number) {
  const auto held = desktop.lock();
  const auto found = std::ranges::find(desktop.windows(), number, &sim::SimWindow::number);
  if (found == desktop.windows().end() || !found->draw) return false;
  const Pixel p = found->draw(1)->pixel(16, 52);
  return p.b > 200 && p.r < 80;
}

class WindowServerOrderTest : public testsupport::WorldTest {
 protected:
  pid_t own() const { return ProcessInfo::processIdentifier(); }
};

TEST_F(WindowServerOrderTest, AClickOnTheEditorsWindowBringsTheEditorsWindowsInFrontOfOurs) {
  // The editor's window at 80,120 (560 x 300) and a second one of its own further down.
  const pid_t editor = driver.launchEditor();
  const std::uint32_t editorWindow = frontWindowAt(Point{150, 200});
  const std::uint32_t palette = driver.addAppWindow(editor, Rect::make(600, 500, 200, 200));
  // Our settings-like window over both, ours active.
  Window settings(Rect::make(300, 200, 500, 400), kStandard);
  settings.makeKeyAndOrderFront();
  driver.activateApp(own());
  const Point overlap{400, 350};
  const Point overPalette{650, 550};
  ASSERT_EQ(frontWindowAt(overlap), settings.windowNumber());
  ASSERT_EQ(frontWindowAt(overPalette), settings.windowNumber());
  EXPECT_FALSE(editorShowsCaret(driver.desktop(), editorWindow)) << "a window behind shows no caret";

  driver.postClick(Point{150, 200});

  EXPECT_EQ(driver.desktop().frontmostPid(), editor);
  EXPECT_EQ(frontWindowAt(overlap), editorWindow) << "the clicked window lies over ours now";
  EXPECT_EQ(frontWindowAt(overPalette), palette) << "the editor's other window came forward with it";
  const auto order = ordinaryWindows();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], editorWindow);
  EXPECT_EQ(order[2], settings.windowNumber());
  EXPECT_FALSE(settings.isKeyWindow());
  EXPECT_FALSE(settings.drawsTitleBarActive());
  EXPECT_TRUE(editorShowsCaret(driver.desktop(), editorWindow));

  // A click on the part of ours left showing brings it in front again, with the keyboard.
  driver.postClick(Point{700, 450});
  EXPECT_EQ(driver.desktop().frontmostPid(), own());
  EXPECT_EQ(frontWindowAt(overlap), settings.windowNumber());
  EXPECT_TRUE(settings.isKeyWindow());
  EXPECT_TRUE(settings.drawsTitleBarActive());
}

TEST_F(WindowServerOrderTest, WhenTheKeyWindowClosesTheNextWindowTakesTheKeyboard) {
  Window reader(Rect::make(100, 100, 500, 400), kStandard);
  int closedByEscape = 0;
  auto close = std::make_unique<Button>("Close", [&] {
    ++closedByEscape;
    reader.close();
  });
  close->setKeyEquivalent("\x1b");
  close->setFrame(Rect::make(20, 20, 80, 24));
  reader.contentView()->addSubview(std::move(close));
  Window settings(Rect::make(200, 200, 500, 400), kStandard);
  Window neverShown(Rect::make(50, 50, 100, 100), kStandard);
  reader.makeKeyAndOrderFront();
  settings.makeKeyAndOrderFront();
  driver.activateApp(own());
  ASSERT_TRUE(settings.isKeyWindow());

  settings.performClose();
  EXPECT_TRUE(reader.isKeyWindow()) << "the next window in order, not the one never shown";
  EXPECT_TRUE(reader.isMainWindow());
  EXPECT_TRUE(reader.drawsTitleBarActive());
  driver.pressKey(KeyCode::escape);
  EXPECT_EQ(closedByEscape, 1);
  EXPECT_FALSE(reader.isVisible());
  EXPECT_EQ(SharedApplication::keyWindow(), nullptr) << "no window left to take it";

  // Coming back to the front without a key window, the front window takes the keyboard.
  reader.orderFront();
  settings.orderFront();
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  driver.activateApp(other);
  ASSERT_EQ(SharedApplication::keyWindow(), nullptr);
  driver.activateApp(own());
  EXPECT_TRUE(settings.isKeyWindow());
  EXPECT_TRUE(settings.drawsTitleBarActive());
}

TEST_F(WindowServerOrderTest, ADefaultButtonShowsTheAccentOnlyInTheKeyWindowOfTheActiveProgram) {
  Window window(Rect::make(200, 300, 420, 260), kStandard);
  int saved = 0;
  Button& save = addDefaultButton(window, saved);
  window.makeKeyAndOrderFront();
  EXPECT_FALSE(save.showsAsDefault()) << "the program is not active";
  EXPECT_FALSE(drawnInAccent(window, save));
  driver.activateApp(own());
  EXPECT_TRUE(save.showsAsDefault());
  EXPECT_TRUE(drawnInAccent(window, save));

  // A sheet comes down over the window: its own default button is the blue one.
  auto sheet = std::make_unique<sim::ModalWindow>(Size{300, 120});
  int confirmed = 0;
  Button& confirm = addDefaultButton(*sheet, confirmed);
  sim::ModalWindow& shown = *sheet;
  int answer = 0;
  sim::ModalWindow::beginSheet(std::move(sheet), window, [&](int response) { answer = response; });
  confirm.setAction([&] { shown.finish(7); });
  ASSERT_TRUE(shown.isKeyWindow());
  EXPECT_TRUE(confirm.showsAsDefault());
  EXPECT_TRUE(drawnInAccent(shown, confirm));
  EXPECT_FALSE(save.showsAsDefault()) << "the window under the sheet draws its default button plain";
  EXPECT_FALSE(drawnInAccent(window, save));
  EXPECT_TRUE(window.drawsTitleBarActive()) << "still the main window";

  // Return answers the sheet, not the window beneath it; the window's button is blue again.
  driver.pressKey(KeyCode::returnKey);
  driver.runUntilIdle();
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_TRUE(drawnInAccent(window, save));
}

}  // namespace window_server_order_test
