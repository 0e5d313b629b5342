#pragma once

#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "tests/menu-bar/cover/CoverScripts.h"
#include "tests/support/TestWorld.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace managertest {

// A world for the hide manager: macOS 27 unless a test says otherwise, the default display
// with a 180 pt notch and a 33 pt dark bar, its wallpaper in the store, diagnostics on, trusted
// for Accessibility, and one status item of our own ("Quorvel") beside the manager's chevron.
class ManagerWorldTest : public testsupport::WorldTest {
 protected:
  using Manager = DodiRerManagerController;

  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    // Drawn anchors are keyed by button addresses, which a later test's buttons may reuse.
    DodiRerDrawnAnchor::clear();
    DodiRerAnchorBroadcast::resetForTesting();
    DodiRerCapture::resetForTesting();
    Manager::resetForTesting();
    packedScript() = {};
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    driver.setDarkMode(true);
    driver.setAccessibilityTrusted(true);
    ownItem_ = platform::StatusBar::system().statusItem(24);
    ownItem_->button()->setTitle("Q");  // ink of its own, as every icon of ours has
    driver.runUntilIdle();
  }
  void TearDown() override {
    letGoOfManager();
    ownItem_.reset();
    packedScript() = {};
    DodiRerDrawnAnchor::clear();
    DodiRerAnchorBroadcast::resetForTesting();
    WorldTest::TearDown();
  }

  // A task the manager started (a pile reading, a shield read) holds it until the task ends, and
  // the next test's world drops the task's pending steps: the manager, with its windows and
  // timers, would live on into that world. Tears it down, as every deferred step checks, and
  // lets its tasks end on this world's clock.
  void letGoOfManager() {
    if (!manager) return;
    manager->isTornDown = true;
    const std::weak_ptr<Manager> held = manager;
    manager.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!held.expired() && std::chrono::steady_clock::now() < deadline) {
      driver.advance(0.1);
      std::this_thread::yield();
    }
    EXPECT_TRUE(held.expired()) << "a task of the manager still holds it at the test's end";
  }

  // Sets the system version before the manager is made (the manager reads it once).
  void useMacOS(int major) {
    driver.setOSVersion(major);
    Manager::resetForTesting();
  }

  // Makes the manager and gives it our own icons (the fixture's item and the chevron) as the
  // application would; runs nothing on the clock.
  Manager& makeManager() {
    manager = std::make_unique<Manager>();
    Manager* made = manager.get();
    made->makeCover = [] { return std::make_unique<DodiRerCoverController>(scriptedCoverOperations()); };
    made->hooks.coverOwnIconEdges = [this, made] {
      std::vector<ownicons::OwnIconEdge> edges;
      for (const auto& button : ownButtons(*made)) {
        edges.push_back({button.label, button.frame.minX(), button.frame.maxX()});
      }
      return edges;
    };
    made->hooks.coverOwnIconButtons = [this, made] { return ownButtons(*made); };
    made->hooks.onHideNotice = [this](const HideNotice& notice) { notices.push_back(notice); };
    return *made;
  }

  // Our own buttons on the bar, with their frames in global points.
  std::vector<ownicons::OwnIconButton> ownButtons(const Manager& made) const {
    std::vector<ownicons::OwnIconButton> buttons;
    const auto add = [&buttons](const std::string& label, const platform::StatusItem* item) {
      if (!item || !item->button() || !item->window() || !item->window()->isVisible()) return;
      const auto screens = platform::Screens::all();
      const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
      buttons.push_back({label, item->button(), platform::ScreenSpace::globalFromAppKit(item->window()->frame(), primaryHeight)});
    };
    add("Quorvel", ownItem_.get());
    add("the ‹ control", made.controlItem.get());
    return buttons;
  }

  // A crowded bar parks Busy's leftmost items off screen, where the chooser offers them; answers
  // the first one the manager read there.
  std::optional<DodiRerBarItem> crowdTheBar() {
    driver.launchApp("Busy", 80);
    driver.runUntilIdle();
    manager->refreshCache();
    for (const auto& item : manager->barCache().items()) {
      if (item.appName == "Busy" && item.frame.minX() < 0) return item;
    }
    return std::nullopt;
  }

  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }
  // How many lines of the diagnostics log hold `fragment`.
  int logged(const std::string& fragment) const {
    return occurrences(log(), fragment);
  }
  static platform::Defaults& defaults() { return platform::Defaults::standard(); }

  // Crowds the bar as crowdTheBar does, for tests that need only the system's overflow pile on
  // 27: a closed pile gives Accessibility no frame, so its items cannot be found by place.
  // Answers whether some of Busy's items went into the pile.
  bool crowdTheBarIntoThePile() {
    driver.launchApp("Busy", 80);
    driver.runUntilIdle();
    manager->refreshCache();
    for (const auto& layout : driver.desktop().bar().layouts(driver.desktop())) {
      for (const auto& placed : layout.items) {
        if (placed.spot == sim::ItemSpot::pile) return true;
      }
    }
    return false;
  }

  // Hidden under a packed cover over 600..900, which is all room making and reading ask of it.
  void packUnderCover() {
    manager->hideReveal().setCollapsedForTesting(true);
    auto& cover = manager->ensureCover();
    cover.shownRegionForTesting() = CoverRegion{600, 900, 24};
    cover.packed().stateForTesting().emplace();
  }

  // The packed cover's photograph agrees with the request: a show answers the layout planned
  // from the request's own frames (a 0.5 pt quantum, at least 24 pt wide).
  static DodiRerCoverController::TightLayoutAnswer planFromRequest(const TightCoverInputs& inputs) {
    std::vector<DodiRerTightCoverPlan::Item> items;
    for (const auto& item : inputs.items) items.push_back({item.id, item.frame, item.isOwn, 0, 0, item.key});
    auto planned = DodiRerTightCoverPlan::layout(items, inputs.regionMinX, inputs.capPt, 0.5, 24, std::nullopt);
    if (!planned) return std::unexpected(TightCoverGap::plan(planned.error()));
    return *planned;
  }
  static void scriptAgreeingPhotographs() {
    packedScript().showTight = [](const TightCoverInputs& inputs, bool, auto done) {
      done(planFromRequest(inputs));
    };
  }
  // A packed hide that succeeds whenever the bar allows one: Screen Recording granted and the
  // cover's photographs agreeing with the request.
  void scriptPackedHide() {
    driver.grant(sim::Permission::screenRecording);
    scriptAgreeingPhotographs();
  }

  // With Tight Icon Spacing on, Busy's `items` icons hidden under a packed cover as the
  // application hides them; makes the manager first when there is none. Answers Busy's pid.
  pid_t hideBusyUnderPackedCover(int items) {
    defaults().set(HideSettings::kTightSpacingKey, true);
    if (!manager) makeManager();
    const pid_t busy = driver.launchApp("Busy", items);
    driver.runUntilIdle();
    scriptPackedHide();
    manager->collapse(false, true, {});
    driver.runUntilIdle();
    return busy;
  }

  bool coverUp() const { return manager && manager->cover && manager->cover->shownRegion().has_value(); }

  // Hidden under the plain cover: no Screen Recording, so the manager falls back to it.
  Manager& hiddenUnderPlainCover() {
    Manager& hider = makeManager();
    driver.runUntilIdle();
    hider.collapse(false, false, nullptr);
    EXPECT_TRUE(hider.collapsed());
    EXPECT_TRUE(coverUp());
    return hider;
  }
  // Busy's three icons hidden under a packed cover, with the hide's own fallback retry stopped
  // so that it does not run into what a test watches.
  Manager& hiddenUnderPackedCover() {
    hideBusyUnderPackedCover(3);
    Manager& hider = *manager;
    EXPECT_TRUE(hider.sweepStart().packedLayoutShowing());
    hider.hideReveal().retries().dropRetryTimer();
    return hider;
  }

  // Shared, as the application holds it: a task the manager started may keep it alive.
  std::shared_ptr<Manager> manager;
  std::vector<HideNotice> notices;

 private:
  std::unique_ptr<platform::StatusItem> ownItem_;
};

// The manager's world with the system log captured, for tests that read its lines.
class LoggingManagerWorldTest : public ManagerWorldTest {
 protected:
  void SetUp() override {
    ManagerWorldTest::SetUp();
    platform::SystemLog::startCaptureForTesting();
  }
  void TearDown() override {
    platform::SystemLog::stopCaptureForTesting();
    ManagerWorldTest::TearDown();
  }
  // How many system-log lines so far contain `fragment`.
  static int systemLogged(const std::string& fragment) {
    int count = 0;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
  }
};

}  // namespace managertest
