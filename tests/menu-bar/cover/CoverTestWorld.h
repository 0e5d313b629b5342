#pragma once

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/WallpaperStore.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/TightPresentationWork.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/StatusItem.h"
#include "platform/sim/Wallpaper.h"
#include "tests/menu-bar/cover/CoverScripts.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace covertest {

// The default display with a 180 pt notch and a 33 pt dark bar, its wallpaper in the store,
// diagnostics on, and one status item of our own whose button stands for the bar's look.
class CoverWorldTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    setUpWorld();
  }
  void TearDown() override {
    ownItem_.reset();
    WorldTest::TearDown();
  }

  // A fresh world in the same home, for tables that need one per row.
  void resetWorld() {
    ownItem_.reset();
    sim::Driver::resetWorldForTesting(home());
    setUpWorld();
  }

  platform::StatusButton* ownButton() const { return ownItem_ ? ownItem_->button() : nullptr; }

  std::string storePath() const {
    return home() + "/Library/Application Support/com.apple.wallpaper/Store/Index.plist";
  }
  void removeStore() const { std::filesystem::remove(storePath()); }
  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }

  // The request the manager makes for menus ending at `menusEnd` and our icon at `ownIconMinX`.
  // Shows one of the system's named colours on the first display; the store follows.
  void showColour(const std::string& name) {
    const auto& rgb = wallpaperSystemColors().at(name);
    ASSERT_TRUE(driver.setWallpaper(1, sim::Wallpaper::systemColour(name, rgb.r, rgb.g, rgb.b)).has_value());
  }

  static CoverPlanInputs plainRequest(double menusEnd, double ownIconMinX) {
    CoverPlanInputs request;
    request.screen = platform::Screens::all().front();
    request.notchRightEdge = request.screen.notchRightEdge;
    request.frontmostMenusMaxX = menusEnd;
    request.ownIconMinXs = {ownIconMinX};
    return request;
  }

  // A packed cover whose plan holds an undrawn icon at 840 and a drawn one at 990.
  static cover::TightState packedState() {
    cover::TightState state;
    state.inputs.screen = platform::Screens::all().front();
    const auto at = [](const char* id, double x) {
      return DodiRerTightPlan::Placement{id, platform::Rect::make(x, 0, 20, 24), platform::Rect::make(x, 0, 20, 24)};
    };
    state.layout.plan.placements = {at("gone", 840), at("icon", 990)};
    state.layout.drawn = {at("icon", 990)};
    state.region = platform::Rect::make(820, 0, 330, 24);
    return state;
  }

 private:
  void setUpWorld() {
    DodiRerDiag::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    driver.setNotch(1, 180, 33);
    driver.setDarkMode(true);
    ownItem_ = platform::StatusBar::system().statusItem(24);
    driver.runUntilIdle();
  }
  std::unique_ptr<platform::StatusItem> ownItem_;
};

// The cover's world with Screen Recording granted, for packed covers made from real photographs.
class PackedCoverWorldTest : public CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    packedScript() = {};
    driver.grant(sim::Permission::screenRecording);
  }

  static platform::Screen screen() { return platform::Screens::all().front(); }
  static platform::Rect bounds() { return *platform::Screens::displayBounds(*screen().number); }

  DodiRerCaptureSet photograph(const platform::Rect& region) {
    std::optional<DodiRerCapture::SetResult> got;
    cover.capture().set(region, screen(), {}, false,
                        [&got](DodiRerCapture::SetResult result) { got = std::move(result); });
    driver.runUntilIdle();
    EXPECT_TRUE(got && got->has_value());
    return got && *got ? **got : DodiRerCaptureSet{};
  }

  // The right end of the bar, photographed for real and packed as one drawn run of ink that
  // stays where it is, so that a repaint of an unchanged bar finds every icon in its place.
  DodiRerCoverController::TightLayoutAnswer showPackedBar(TightCoverInputs inputs, double barHeightPt) {
    const platform::Rect region =
        platform::Rect::make(bounds().maxX() - 300, bounds().minY(), 300, screen().barHeight);
    const DodiRerCaptureSet set = photograph(region);
    const auto pixels = DodiRerCapture::rgba(set.glyphs);
    const DodiRerGlyphBoxes::Photo photo{pixels, set.glyphs->width(), set.glyphs->height(), region.origin, set.scale};
    const auto found = DodiRerGlyphBoxes::boxes(photo, {{"row", region}});
    EXPECT_EQ(found.size(), 1u) << "the bar's right end holds ink";
    const platform::Rect ink = found.empty() ? platform::Rect::make(region.maxX() - 40, 4, 20, 16) : found.front().rect;
    inputs.regionMinX = region.minX();
    cover::TightState state{inputs, region, set.scale, barHeightPt, {}, set.background, {}};
    TightInkReading reading;
    reading.inkPeaks = {{"row", 255}};
    TightPacking packing;
    const DodiRerTightPlan::Placement placement{"row", ink, ink};
    packing.layout.plan.placements = {placement};
    packing.layout.drawn = {placement};
    packing.layout.coverMinX = region.minX();
    packing.layout.coverMaxX = region.maxX();
    packing.composed = set.background;
    packing.cutOut = set.background;
    packing.cutOutPx = platform::Rect::make(0, 0, set.background->width(), set.background->height());
    return cover.packed().showPacking(set, state, reading, packing);
  }

  DodiRerCoverController cover;
};

}  // namespace covertest
