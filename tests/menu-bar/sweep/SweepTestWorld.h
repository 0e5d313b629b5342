#pragma once

#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/Paths.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sweeptest {

// The sweep on macOS 27 against the simulated bar, with stub answers in place of the manager:
// two icons of our own (usage at 330, hub at 260), the front application's menus ending at
// 300 pt, diagnostics on. The target is our icons' left edge plus `targetOffset`; the arrow is
// the one the bar shows; the shield answers `shieldAnswer`.
class SweepWorldTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    driver.setOSVersion(27);
    driver.setMenusEnd(300);
    usage_ = makeOwn("Tarnfold.usage", 330);
    hub_ = makeOwn("Tarnfold.hub", 260);
    driver.runUntilIdle();
  }
  void TearDown() override {
    sweep.reset();
    usage_.reset();
    hub_.reset();
    WorldTest::TearDown();
  }

  DodiRerSweep& makeSweep() {
    sweep = std::make_unique<DodiRerSweep>();
    sweep->ownMinX = [this]() -> std::optional<double> {
      ++ownReads;
      if (ownMinXOverride) return ownMinXOverride();
      return ownLeft() + targetOffset;
    };
    sweep->chevronFrame = [this]() -> std::optional<platform::Rect> {
      if (chevronOverride) return chevronOverride();
      return arrowFrame();
    };
    sweep->shieldChevron = [this] {
      ++shields;
      return shieldAnswer;
    };
    sweep->closeApplePile = [this] { return pileOpen; };
    sweep->onSettled = [this] { settledAt.push_back(platform::Clock::now()); };
    sweep->reSweep = [this] { ++reSweeps; };
    sweep->notchRightX = [this] { return notchX; };
    return *sweep;
  }

  static platform::Defaults& defaults() { return platform::Defaults::standard(); }
  static std::string positionKey(const std::string& base) {
    return StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(base));
  }

  // The left edge of our icons on the bar.
  double ownLeft() const {
    return std::min(usage_->window()->frame().minX(), hub_->window()->frame().minX());
  }
  // The overflow arrow on the active bar, while the bar shows one.
  std::optional<platform::Rect> arrowFrame() {
    auto& desktop = driver.desktop();
    auto& bar = desktop.bar();
    const auto active = bar.activeDisplay(desktop);
    for (const auto& layout : bar.layouts(desktop)) {
      if (layout.display != active) continue;
      for (const auto& placed : layout.items) {
        if (placed.id == bar.arrowId() && placed.spot == sim::ItemSpot::bar) return placed.frame;
      }
    }
    return std::nullopt;
  }
  // Where an item of another application sits now.
  std::optional<sim::ItemSpot> spotOf(std::uint64_t id) {
    auto& desktop = driver.desktop();
    for (const auto& placed : desktop.bar().layouts(desktop).front().items) {
      if (placed.id == id) return placed.spot;
    }
    return std::nullopt;
  }

  // Moves the clock in small steps until the log holds `fragment`; answers whether it came.
  bool advanceUntilLogged(const std::string& fragment, double most = 60) {
    for (double waited = 0; waited < most; waited += 0.05) {
      if (logged(fragment) > 0) return true;
      driver.advance(0.05);
    }
    return logged(fragment) > 0;
  }

  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }
  int logged(const std::string& fragment) const {
    return occurrences(log(), fragment);
  }

  std::unique_ptr<DodiRerSweep> sweep;
  double targetOffset = 0;
  std::function<std::optional<double>()> ownMinXOverride;
  std::function<std::optional<platform::Rect>()> chevronOverride;
  std::optional<double> notchX;
  bool shieldAnswer = true;
  bool pileOpen = false;
  int ownReads = 0;
  int shields = 0;
  int reSweeps = 0;
  std::vector<platform::Date> settledAt;

 private:
  std::unique_ptr<platform::StatusItem> makeOwn(const std::string& base, double position) {
    defaults().set(positionKey(base), position);
    auto own = platform::StatusBar::system().statusItem(24);
    own->setAutosaveName(StatusItemPositions::liveName(base));
    return own;
  }

  std::unique_ptr<platform::StatusItem> usage_;
  std::unique_ptr<platform::StatusItem> hub_;
};

}  // namespace sweeptest
