/*
 * Checks a copy's window itself and the way of a click on it. The fixture writes the cover's three
 * click hooks into one list of words, so a test sees which hook ran, for which glyph and in what
 * order. A press is carried back to the main cover by the offset kept under the window's number,
 * unless glyph spans are kept for that display, which then answer for the copy directly. Other
 * tests take away the layout or the offset, or lay a screen-filling window over the copy.
 */
#include "menu-bar/cover/LogText.h"
#include "menu-bar/packed/PackedCover.h"
#include "tests/menu-bar/copies/CoverCopiesWorld.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;

class CoverCopiesWindowTest : public covertest::CopiesWorldTest {
 protected:
  void SetUp() override {
    CopiesWorldTest::SetUp();
    // The words read like `press row right`: the glyph's id, then `right` for the right button
    // only, with `none` for a release over no glyph.
    cover.hooks.onClicked = [this] { clicks.push_back("plain"); };
    cover.hooks.onTightClicked = [this](const std::string& id, bool right) {
      clicks.push_back("press " + id + (right ? " right" : ""));
    };
    cover.hooks.onTightReleased = [this](const std::optional<std::string>& id, bool right) {
      clicks.push_back("release " + id.value_or("none") + (right ? " right" : ""));
    };
  }

  // The drawn glyph's middle, moved onto the copy on `side`.
  Point glyphOnCopy(std::uint32_t side) {
    const Rect dest = cover.packed().state()->layout.drawn.front().dest;
    // The offset leads from the main cover to the copy, so it is added here and taken off again by
    // the click. Call this only once the cover is shown and the copy synced.
    const Point offset = cover.copyWindows().offsets().at(static_cast<int>(copyOn(side).panel->windowNumber()));
    const Rect frame = copyOn(side).panel->frame();
    return {dest.midX() + offset.x, frame.midY()};
  }

  std::vector<std::string> clicks;
};

TEST_F(CoverCopiesWindowTest, ACopyWindowLiesAboveTheStatusItemsAndItsTestSwitchesApplyInOrder) {
  struct Case {
    const char* switches;
    int level;
    bool opaque;
    platform::Window::SharingType sharing;
  };
  using Sharing = platform::Window::SharingType;
  // With both words given, copylow has the last say: 25, not 101.
  const std::vector<Case> cases = {
      {"", 26, false, Sharing::readOnly},
      {"copyhigh", 101, false, Sharing::readOnly},
      {"copyhigh copylow", 25, false, Sharing::readOnly},
      {"copyopaque copynoshare", 26, true, Sharing::none},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.switches);
    testSwitches(each.switches);
    const auto copy = cover.copyWindows().makeWindow();
    EXPECT_EQ(copy.panel->level(), each.level);
    EXPECT_EQ(copy.panel->isOpaque(), each.opaque);
    EXPECT_EQ(copy.panel->sharingType(), each.sharing);
    EXPECT_EQ(copy.panel->styleMask(), 128u);
    EXPECT_EQ(copy.panel->collectionBehavior(), 81u);
    EXPECT_FALSE(copy.panel->hasShadow());
    EXPECT_EQ(copy.panel->colorSpace(), platform::ColorSpace::displayP3);
    EXPECT_FALSE(copy.panel->isVisible()) << "placed, filled and shown by the caller";
    EXPECT_EQ(copy.view->toolTip(), "Hidden menu bar icons - click to show them");
    EXPECT_EQ(copy.view->layer().contentsGravity, platform::ContentsGravity::top);
  }
  // Making the windows was enough to start it; no copy was synced to a display here.
  EXPECT_TRUE(cover.screenFillers().timer()) << "the screen-filler watch runs whenever copies exist";
}

TEST_F(CoverCopiesWindowTest, APressOnACopyReachesTheGlyphUnderItOnTheMainCover) {
  const auto side = addSide();
  showPacked();
  cover.copyPhotos().forgetAll();
  cover.syncMirrors();
  const Point at = glyphOnCopy(side);
  const Point offset = cover.copyWindows().offsets().at(static_cast<int>(copyOn(side).panel->windowNumber()));

  copyOn(side).view->onMouseDown(at, true);
  EXPECT_EQ(clicks, (std::vector<std::string>{"press row right"}));
  // The y part changes sign, so the shift runs the other way up from the window's offset.
  EXPECT_EQ(cover.clickShift(), (Point{offset.x, -offset.y}));
  EXPECT_EQ(logged("MIRROR click at x " + LogText::decimalText(at.x) + " -> main x " +
                   LogText::decimalText(at.x - offset.x) + " glyph row\n"),
            1);
  copyOn(side).view->onMouseUp(at, true);
  EXPECT_EQ(clicks.back(), "release row right");

  // Where the copy's glyphs were moved onto its own row, the spans answer, inside the copy only.
  const Rect frame = copyOn(side).panel->frame();
  // The span covers the copy's left 20 pt, so a press 5 pt in hits it. The release has the same x
  // but lies 10 pt above the frame, where the span alone would still match.
  cover.copyWindows().keepGlyphSpans(side, {{"moved", frame.minX(), frame.minX() + 20}});
  copyOn(side).view->onMouseDown({frame.minX() + 5, frame.midY()}, false);
  EXPECT_EQ(clicks.back(), "press moved");
  EXPECT_EQ(logged(" glyph moved (as drawn on its own row)"), 1);
  copyOn(side).view->onMouseUp({frame.minX() + 5, frame.maxY() + 10}, false);
  EXPECT_EQ(clicks.back(), "release none") << "released outside the copy";
}

TEST_F(CoverCopiesWindowTest, WithoutAPackedLayoutAPressRevealsAndItsReleaseDoesNothing) {
  const auto side = addSide();
  showPacked();
  // Worked out while the packed layout is still there, since glyphOnCopy reads it.
  const Point at = glyphOnCopy(side);
  cover.shownRegionForTesting().reset();
  copyOn(side).view->onMouseDown(at, false);
  copyOn(side).view->onMouseUp(at, false);
  EXPECT_EQ(clicks, (std::vector<std::string>{"plain"}));
  EXPECT_EQ(logged(" glyph none\n"), 1);
}

TEST_F(CoverCopiesWindowTest, ACopyWithoutAnOffsetTakesNoClicks) {
  showPacked();
  // makeWindow alone keeps no offset for the window, so a click on it has no way back to the main
  // cover.
  auto copy = cover.copyWindows().makeWindow();
  copy.panel->orderFrontRegardless();
  // Read after the window is shown, so a difference could come only from the two clicks.
  const std::string before = log();
  copy.view->onMouseDown({10, 10}, false);
  copy.view->onMouseUp({10, 10}, false);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(log(), before) << "not even the log line";
}

TEST_F(CoverCopiesWindowTest, AfterASpaceChangeACopyUnderAScreenFillingWindowStepsAside) {
  const auto side = addSide();
  showPacked();
  const Rect bounds = *platform::Screens::displayBounds(side);
  driver.addOverlayWindow(bounds, "com.example.Player", 0);
  driver.runUntilIdle();
  // No sync is called here: the copy turns clear and lets clicks pass through refreshVisibility.
  cover.copyWindows().refreshVisibility();
  EXPECT_EQ(copyOn(side).panel->alphaValue(), 0);
  EXPECT_TRUE(copyOn(side).panel->ignoresMouseEvents());
}

}  // namespace
