/*
 * Runs a real AppDelegate against the simulated desktop and gives tests the means to look at what
 * it did. Singletons such as the settings, the hot keys and the hide manager outlive a test, so
 * they are reset both before and after it. In between, a test stores settings through set(),
 * builds the delegate with make() or launch(), and reads the outcome back from the bar, the
 * happenings, the log or the windows.
 */
#pragma once

#include "app/AXTrustRefresh.h"
#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/GlobalHotKey.h"
#include "app/WindowSpaceRepair.h"
#include "launch/AppDelegate.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/MainMenu.h"
#include "platform/SharedApplication.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/SystemServices.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh delegate on a fresh desktop, as the process entry makes it: accessory policy, the
// application's own state put back.
class AppDelegateTest : public WorldTest {
 protected:
  // The base is set up first and torn down last, so both resets run while its world exists.
  void SetUp() override {
    WorldTest::SetUp();
    resetProcessState();
    platform::SharedApplication::setActivationPolicy(platform::ActivationPolicy::accessory);
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "120", "quorvel"));
  }
  void TearDown() override {
    // Dropped before the resets and the base's teardown; left in the member, the delegate would
    // live until the fixture itself is destroyed, after its world was torn down.
    delegate.reset();
    resetProcessState();
    platform::Bundle::setMainForTesting(std::nullopt);
    WorldTest::TearDown();
  }

  static void resetProcessState() {
    AppSettings& settings = AppSettings::shared();
    // The shared settings outlive the delegate, so a callback left here could still run in the
    // next test, when the object it was made for is gone.
    settings.onFeaturesChange = {};
    settings.onUsageChange = {};
    settings.onClipboardHotKeyChange = {};
    settings.onNotesHotKeyChange = {};
    settings.onQuickSearchHotKeyChange = {};
    settings.onStripGapChange = {};
    settings.declutterHotkeyConflict = false;
    GlobalHotKey::resetForTesting();
    DodiRerManagerController::resetForTesting();
    AXTrustRefresh::resetForTesting();
    WindowSpaceRepair::resetForTesting();
    DodiRerCapture::resetForTesting();
    DodiRerDiag::resetForTesting();
    platform::MainMenu::set(nullptr);
    platform::Volumes::resetForTesting();
    for (platform::Window* window : platform::Window::all()) window->orderOut();
  }

  // Attaches without launching. The reference holds only as long as the object: another make() or
  // launch() drops the fixture's share of the earlier delegate.
  AppDelegate& make() {
    delegate = std::make_shared<AppDelegate>();
    delegate->attachToApplication();
    return *delegate;
  }
  AppDelegate& launch() {
    make().applicationDidFinishLaunching();
    return *delegate;
  }

  static AppSettings& settings() { return AppSettings::shared(); }
  static platform::Defaults& defaults() { return platform::Defaults::standard(); }
  static void set(const std::string& key, platform::Value value) { defaults().set(key, std::move(value)); }

  // The program's own items on the first bar, by autosave name, right to left.
  std::vector<std::string> ownItemsOnBar() {
    std::vector<std::string> names;
    auto& desktop = sim::Desktop::shared();
    for (const auto& layout : desktop.bar().layouts(desktop)) {
      for (const auto& placed : layout.items) {
        const auto* item = desktop.bar().item(placed.id);
        // A placement carries an id, not the item; an id with no item, an unnamed item and a
        // hidden one are left out.
        if (item && !item->autosaveName.empty() && item->visible) names.push_back(item->autosaveName);
      }
    }
    return names;
  }
  // The feature items among them, in the same order: all but the hide manager's two.
  std::vector<std::string> featureItemsOnBar() {
    std::vector<std::string> names = ownItemsOnBar();
    std::erase_if(names, [](const std::string& name) { return name.starts_with("DodiRerManager."); });
    return names;
  }
  // Takes the first placement found and, unlike ownItemsOnBar, does not ask whether the item is
  // visible.
  std::optional<platform::Rect> frameOnBar(const std::string& autosaveName) {
    auto& desktop = sim::Desktop::shared();
    for (const auto& layout : desktop.bar().layouts(desktop)) {
      for (const auto& placed : layout.items) {
        const auto* item = desktop.bar().item(placed.id);
        if (item && item->autosaveName == autosaveName) return placed.frame;
      }
    }
    return std::nullopt;
  }
  // Compares the whole line, where logged() accepts a fragment anywhere in an entry.
  static bool happened(const std::string& line) {
    for (const auto& happening : sim::Desktop::shared().happenings()) {
      if (happening == line) return true;
    }
    return false;
  }
  static bool logged(const std::string& fragment) {
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  // Hidden windows are passed over; null means that no visible window has this exact title.
  static platform::Window* windowTitled(const std::string& title) {
    for (platform::Window* window : platform::Window::all()) {
      if (window->isVisible() && window->title() == title) return window;
    }
    return nullptr;
  }

  std::shared_ptr<AppDelegate> delegate;
};

}  // namespace testsupport
