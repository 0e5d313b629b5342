/*
 * Builds the settings window around the split view, opens it on the requested tab and keeps its
 * frame in the defaults. The constructor centres the window first and then applies the saved frame
 * if that is still usable. The frame is written when the window stops being key and when it
 * closes, as the four numbers that parseFrame reads back. Tab selection goes through the sidebar,
 * while the shown tab and the arguments are read from the detail.
 */
#include "settings/SettingsWindowController.h"

#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSidebarViewController.h"
#include "settings/SettingsSplitViewController.h"

#include <cstdio>
#include <optional>

namespace {

std::unique_ptr<platform::Window> makeWindow() {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(
      platform::Rect::make(0, 0, SettingsWindowController::kWidth, SettingsWindowController::kHeight),
      titled | closable | miniaturizable | resizable);
  window->setTitle(SettingsWindowController::kTitle);
  window->setContentMinSize({SettingsWindowController::kMinContentWidth, SettingsWindowController::kMinContentHeight});
  return window;
}

// Reads x, y, width and height in that order: "10 20 900 700" gives a 900 by 700 frame at 10, 20.
// With fewer than four numbers there is no result.
std::optional<platform::Rect> parseFrame(const std::string& text) {
  double x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h) != 4) return std::nullopt;
  return platform::Rect::make(x, y, w, h);
}

}  // namespace

SettingsWindowController::SettingsWindowController(Arguments arguments)
    : ManagedWindowController(makeWindow()) {
  // Copied out before the arguments are moved into the split controller.
  const PreferencesTab initialTab = arguments.initialTab;
  split_ = std::make_unique<SettingsSplitViewController>(std::move(arguments));
  platform::Window& window = *this->window();
  window.setContentView(split_->takeViewForHosting());
  // Comes after the content view is taken, because loading it connects the sidebar's onSelect to
  // the detail.
  select(initialTab);
  // This position stands when no frame is saved or the saved text cannot be read, as
  // restoreSavedFrame then returns without touching the window.
  fitAndCenterOnDodiRerScreen();
  restoreSavedFrame();
}

SettingsWindowController::~SettingsWindowController() = default;

std::string SettingsWindowController::frameDefaultsKey() {
  // Appended to a string that already holds the prefix: this compiler's array-bounds check
  // misreads a concatenation of two literals' copies as overlapping.
  std::string key = "NSWindow Frame ";
  key.append(kFrameAutosaveName);
  return key;
}

void SettingsWindowController::restoreSavedFrame() {
  const auto text = platform::Defaults::standard().string(frameDefaultsKey());
  if (!text) return;
  const auto saved = parseFrame(*text);
  if (!saved) return;
  platform::Window& window = *this->window();
  // The minimums apply to the content area, whereas the saved frame includes the title bar, so it
  // is converted before the comparison.
  const platform::Rect content = window.contentRectForFrameRect(*saved);
  const bool bigEnough = content.width() >= kMinContentWidth && content.height() >= kMinContentHeight;
  bool onScreen = false;
  for (const platform::Screen& screen : platform::Screens::all()) {
    // Overlapping one screen is enough, so a window that was partly off the edge returns to its
    // place. A frame on a display that is no longer connected fails unless it overlaps another.
    if (screen.visibleFrame.intersects(*saved)) onScreen = true;
  }
  if (bigEnough && onScreen) {
    window.setFrame(*saved);
    return;
  }
  // Out of reach or too small: back on the main screen at the smallest size.
  window.setContentSize({kMinContentWidth, kMinContentHeight});
  fitAndCenterOnDodiRerScreen();
}

void SettingsWindowController::saveFrame() const {
  const platform::Rect frame = window()->frame();
  char text[128];
  // The order must match parseFrame. %g keeps six significant digits, so 1440.5 is stored
  // unchanged, and four such numbers fit easily in the buffer.
  std::snprintf(text, sizeof text, "%g %g %g %g", frame.minX(), frame.minY(), frame.width(), frame.height());
  platform::Defaults::standard().set(frameDefaultsKey(), std::string(text));
}

void SettingsWindowController::select(PreferencesTab tab) { split_->sidebar().select(tab); }

PreferencesTab SettingsWindowController::selectedTab() const {
  // Falls back to the general tab while the detail has not shown one.
  return split_->detail().shownTab().value_or(PreferencesTab::general);
}

const SettingsWindowController::Arguments& SettingsWindowController::arguments() const {
  return split_->detail().arguments();
}

void SettingsWindowController::showWindow() {
  ManagedWindowController::showWindow();
  // The detail is told by hand after the window is shown; windowWillClose sends the matching
  // viewDidDisappear.
  split_->detail().viewDidAppear();
}

void SettingsWindowController::focusInitialField() {
  platform::TableView& table = split_->sidebar().table();
  // With the table as first responder, the arrow keys move between panes. A table that is not in a
  // window yet is skipped.
  if (table.window()) table.window()->makeFirstResponder(&table);
}

void SettingsWindowController::windowDidResignKey(platform::Window& window) {
  ManagedWindowController::windowDidResignKey(window);
  saveFrame();
}

void SettingsWindowController::windowWillClose(platform::Window& window) {
  // Saved before the detail and the base class respond to the closing, while the frame is still
  // the one the user left.
  saveFrame();
  split_->detail().viewDidDisappear();
  ManagedWindowController::windowWillClose(window);
}
