#pragma once

#include "app/AppSettings.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SettingsWindowController.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the settings pane tests share: finding views in a pane, and a world with one settings
// window open on a pane.
namespace settingstest {

// Every view of type T at or below `view`, in tree order.
template <typename T>
void collect(platform::View& view, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(&view)) out.push_back(found);
  for (const auto& child : view.subviews()) collect(*child, out);
}

// The first view of type T at or below `view`, in tree order.
template <typename T>
T* firstOf(platform::View& view) {
  if (auto* found = dynamic_cast<T*>(&view)) return found;
  for (const auto& child : view.subviews()) {
    if (auto* found = firstOf<T>(*child)) return found;
  }
  return nullptr;
}

// The first button titled `title` at or below `view`.
inline platform::Button* buttonTitled(platform::View& view, const std::string& title) {
  if (auto* button = dynamic_cast<platform::Button*>(&view); button && button->title() == title) return button;
  for (const auto& child : view.subviews()) {
    if (auto* found = buttonTitled(*child, title)) return found;
  }
  return nullptr;
}

// The texts of every text field at or below `view`, in tree order.
inline std::vector<std::string> texts(platform::View& view) {
  std::vector<platform::TextField*> fields;
  collect(view, fields);
  std::vector<std::string> out;
  for (auto* field : fields) out.push_back(field->stringValue());
  return out;
}

// A point of `view` (in its own space) in the driver's global space, y down from the top of the
// first screen.
inline platform::Point globalPoint(const platform::View& view, platform::Point local) {
  const platform::Rect onScreen = view.convertToScreen(platform::Rect::make(local.x, local.y, 0, 0));
  return {onScreen.minX(), platform::Screens::all().front().frame.height() - onScreen.minY()};
}
inline platform::Point globalCentre(const platform::View& view) {
  return globalPoint(view, {view.bounds().midX(), view.bounds().midY()});
}

// The screen rectangle of `view` lies wholly inside that of `around`.
inline bool wholeInside(const platform::View& view, const platform::View& around) {
  const platform::Rect inner = view.convertToScreen(view.bounds());
  const platform::Rect outer = around.convertToScreen(around.bounds());
  return inner.minX() >= outer.minX() - 0.5 && inner.maxX() <= outer.maxX() + 0.5 && inner.minY() >= outer.minY() - 0.5 &&
         inner.maxY() <= outer.maxY() + 0.5;
}

// Turns the wheel over `scroll` until `view` is wholly in sight in it; answers whether it is.
inline bool scrollIntoSight(sim::Driver& driver, platform::ScrollView& scroll, const platform::View& view) {
  for (int turn = 0; turn < 100 && !wholeInside(view, scroll); ++turn) {
    const platform::Rect inner = view.convertToScreen(view.bounds());
    const platform::Rect outer = scroll.convertToScreen(scroll.bounds());
    // Screen space has y up: a view below the visible part needs the content moved up.
    driver.postScroll(globalCentre(scroll), inner.minY() < outer.minY() ? -20 : 20);
  }
  return wholeInside(view, scroll);
}

// A settings window made and shown on `tab`.
inline std::shared_ptr<SettingsWindowController> showSettings(PreferencesTab tab, SettingsWindowArguments arguments = {}) {
  arguments.initialTab = tab;
  auto controller = std::make_shared<SettingsWindowController>(std::move(arguments));
  controller->showWindow();
  return controller;
}

// A world whose test opens one settings window, closed again before the world goes.
class SettingsPaneFixture : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    window.reset();
    WorldTest::TearDown();
  }
  static AppSettings& settings() { return AppSettings::shared(); }
  static platform::Defaults& store() { return AppSettings::shared().store(); }

  SettingsDetailController& openPane(PreferencesTab tab, SettingsWindowArguments arguments = {}) {
    window = showSettings(tab, std::move(arguments));
    return window->split().detail();
  }
  platform::View& paneOf(PreferencesTab tab) { return *window->split().detail().pane(tab); }

  std::shared_ptr<SettingsWindowController> window;
};

}  // namespace settingstest
