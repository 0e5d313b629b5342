/*
 * Tests the shield that covers Apple's overflow arrow, through a cover controller on a simulated
 * desktop. A show turns the arrow's frame and a screen into a panel with a picture, which comes
 * from a stored band photo if that still fits the bar, or else from the wallpaper model. A refused
 * show leaves its reason in lastRefusal. Photos are answered later, so a test has to run the
 * driver until idle before a show can use one. The log tells which source was used, and the
 * controller's hook counts the hides.
 */
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using platform::Rect;

namespace {

class DodiRerCoverShieldTest : public covertest::CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    cover.hooks.onOverflowShieldHidden = [this] { ++hiddenCalls; };
  }

  static platform::Screen screen() { return platform::Screens::all().front(); }
  // An arrow 30 pt wide, 200 pt from the first screen's right edge, as tall as the bar.
  static Rect arrowAt(double fromRight = 200) {
    const auto first = screen();
    return Rect::make(first.frame.maxX() - fromRight, 0, 30, first.barHeight);
  }
  // With preserve set, a refused show leaves a shield that is already up in place; without it, the
  // refusal also hides that shield.
  bool show(std::optional<Rect> frame, bool preserve = true) { return cover.shield().show(frame, screen(), preserve); }

  // Takes the band photo and waits for it; answers whether it was stored.
  bool takeBackdrop() {
    std::optional<bool> stored;
    // The callback writes to a local variable, so the driver must run until idle before this
    // returns. No answer counts as not stored.
    cover.shield().refreshBackdrop(screen(), [&stored](bool taken) { stored = taken; });
    driver.runUntilIdle();
    return stored.value_or(false);
  }
  int logged(const std::string& fragment) const {
    return occurrences(log(), fragment);
  }

  DodiRerCoverController cover;
  int hiddenCalls = 0;
};

TEST_F(DodiRerCoverShieldTest, OnA33PointBarTheShieldIsTheCoverBandWithoutAFade) {
  ASSERT_TRUE(show(arrowAt()));
  ASSERT_TRUE(cover.shield().panel() && cover.shield().view());
  const Rect placed = cover.shield().panel()->frame();
  // The arrow is measured from the top of the screen and the panel from the bottom, so the band's
  // lower edge is the screen's maxY minus 25. The band covers 25 of the bar's 33 points.
  EXPECT_EQ(placed, Rect::make(arrowAt().minX(), screen().frame.maxY() - 25, 30, 25));
  EXPECT_EQ(cover.shield().placedFrame(), placed);
  EXPECT_EQ(cover.shield().view()->frame(), Rect::make(0, 0, 30, 25));
  ASSERT_TRUE(cover.shield().view()->layer().contents);
  // The picture holds two pixels for each point: 25 points give 50 and 30 points give 60.
  EXPECT_EQ(cover.shield().view()->layer().contents->height(), 50);
  EXPECT_EQ(cover.shield().view()->layer().contents->width(), 60);
  EXPECT_EQ(cover.shield().footFade(), std::nullopt);
  EXPECT_TRUE(cover.shield().panel()->isVisible());
  EXPECT_EQ(cover.shield().panel()->level(), 26);
  EXPECT_EQ(cover.shield().panel()->collectionBehavior(), 81u);
  EXPECT_FALSE(cover.shield().panel()->hasShadow());
  // The panel has to receive the mouse, since a click on it is how the user asks for the hidden
  // icons.
  EXPECT_FALSE(cover.shield().panel()->ignoresMouseEvents());
  EXPECT_EQ(cover.shield().view()->toolTip(), "Hidden menu bar icons - click to show them");
  EXPECT_TRUE(cover.shield().isShowing());
  EXPECT_EQ(cover.shield().frame(), arrowAt());
  EXPECT_EQ(logged("SHIELD shown  x " + std::to_string(static_cast<int>(arrowAt().minX())) + ".0  from wallpaper model"), 1);
}

TEST_F(DodiRerCoverShieldTest, OnA24PointBarThePictureStopsAPixelShortAndFadesAtTheFoot) {
  driver.setNotch(1, 0);  // no notch: a 24 pt bar
  driver.grant(sim::Permission::screenRecording);
  EXPECT_TRUE(cover.shield().needsBackdrop(arrowAt()));
  ASSERT_TRUE(takeBackdrop());
  EXPECT_FALSE(cover.shield().needsBackdrop(arrowAt()));

  ASSERT_TRUE(show(arrowAt()));
  EXPECT_EQ(cover.shield().panel()->frame().height(), 24);
  // A 24 point bar is 48 pixels high. The picture has 47, which is 23.5 points, and the view is
  // raised by 0.5 so that the missing pixel is at the foot.
  EXPECT_EQ(cover.shield().view()->frame(), Rect::make(0, 0.5, 30, 23.5));
  EXPECT_EQ(cover.shield().view()->layer().contents->height(), 47);
  const DodiRerGlyphBoxes::FootFade fade{38, 48, 2};
  EXPECT_EQ(cover.shield().footFade(), fade);
  EXPECT_EQ(cover.shield().view()->footFade, fade);
  EXPECT_EQ(logged("from band photo"), 1);
}

TEST_F(DodiRerCoverShieldTest, RefusalsNameTheirReasonAndKeepOrDropTheShieldAsAsked) {
  struct Case {
    const char* why;
    std::function<void(sim::Driver&)> setUp;
    std::optional<Rect> frame;
    std::string refusal;
  };
  // This frame starts 40 points past the first screen's right edge, so it cannot belong to that
  // screen's bar.
  const Rect offScreen = Rect::make(screen().frame.maxX() + 40, 0, 30, 33);
  // The arrowAt() frames are computed here, before any setUp runs. In the 40 point case the arrow
  // is therefore still as tall as the original bar, and the refusal comes from the changed screen
  // that is passed to show.
  const std::vector<Case> cases = {
      {"no arrow", [](sim::Driver&) {}, std::nullopt, "Apple's chevron has no frame"},
      {"a flat arrow", [](sim::Driver&) {}, Rect::make(900, 0, 30, 0.5), "no band for this bar"},
      {"a 40 pt bar is 80 pixels", [](sim::Driver& d) { d.setNotch(1, 180, 40); }, arrowAt(), "no band for this bar"},
      {"an arrow on another screen's bar", [](sim::Driver&) {}, offScreen, "Apple's chevron is on another screen's bar"},
      {"no picture anywhere", [](sim::Driver& d) { d.setIncreaseContrast(true); }, arrowAt(),
       "no photo (Screen Recording off), wallpaper model: increasedContrast"},
  };
  for (const auto& c : cases) {
    // Display changes from one case would leak into the next, so the world is reset and a new
    // controller is made each time.
    resetWorld();
    DodiRerCoverController fresh;
    int hidden = 0;
    fresh.hooks.onOverflowShieldHidden = [&hidden] { ++hidden; };
    // A shield has to be up first, or there would be nothing to keep or drop.
    ASSERT_TRUE(fresh.shield().show(arrowAt(), screen(), true)) << c.why;
    c.setUp(driver);
    EXPECT_FALSE(fresh.shield().show(c.frame, screen(), true)) << c.why;
    EXPECT_EQ(fresh.shield().lastRefusal(), c.refusal) << c.why;
    EXPECT_TRUE(fresh.shield().isShowing()) << c.why << ": kept when asked to";
    EXPECT_EQ(hidden, 0) << c.why;
    // The same refusal is asked for again without preserve. This time the shield goes, and the
    // hook fires once.
    EXPECT_FALSE(fresh.shield().show(c.frame, screen(), false)) << c.why;
    EXPECT_FALSE(fresh.shield().isShowing()) << c.why;
    EXPECT_FALSE(fresh.shield().panel()->isVisible()) << c.why;
    EXPECT_EQ(hidden, 1) << c.why;
  }
}

TEST_F(DodiRerCoverShieldTest, ThePlainCoverTakesTheShieldDown) {
  ASSERT_TRUE(show(arrowAt()));
  cover.shownRegionForTesting() = CoverRegion{300, 600, 25};
  // Passing false makes the refusal take the shield down as well, which is what brings the first
  // hook call.
  EXPECT_FALSE(show(arrowAt(), false));
  EXPECT_EQ(cover.shield().lastRefusal(), "the plain cover is up");
  EXPECT_FALSE(cover.shield().isShowing());
  EXPECT_EQ(cover.shield().frame(), std::nullopt);
  EXPECT_EQ(hiddenCalls, 1);
  EXPECT_EQ(logged("SHIELD hidden"), 1);
  // Every hide tells the manager, even with no shield up; only a real one is logged.
  cover.shield().hide();
  EXPECT_EQ(hiddenCalls, 2);
  EXPECT_EQ(logged("SHIELD hidden"), 1);
}

TEST_F(DodiRerCoverShieldTest, OneShownLinePerFrame) {
  ASSERT_TRUE(show(arrowAt()));
  ASSERT_TRUE(show(arrowAt()));
  // The second show has the same frame as the first and adds no line.
  EXPECT_EQ(logged("SHIELD shown"), 1);
  ASSERT_TRUE(show(arrowAt(260)));
  EXPECT_EQ(logged("SHIELD shown"), 2);
  EXPECT_EQ(cover.shield().panel()->frame().minX(), arrowAt(260).minX());
  cover.shield().hide();
  // The frame is the one shown last, but the hide in between makes this a new showing, so it is
  // logged.
  ASSERT_TRUE(show(arrowAt(260)));
  EXPECT_EQ(logged("SHIELD shown"), 3) << "shown again after a hide";
}

TEST_F(DodiRerCoverShieldTest, ABackdropFromBeforeAWallpaperChangeIsNotUsed) {
  driver.grant(sim::Permission::screenRecording);
  ASSERT_TRUE(takeBackdrop());
  ASSERT_TRUE(show(arrowAt()));
  EXPECT_EQ(logged("from band photo"), 1);
  cover.shield().hide();

  showColour("plum");
  EXPECT_TRUE(cover.shield().needsBackdrop(arrowAt()));
  // The show does not wait for a new photo. With the stored one out of date it falls back to the
  // wallpaper model at once.
  ASSERT_TRUE(show(arrowAt()));
  EXPECT_EQ(logged("from wallpaper model"), 1) << "the stale photo was passed over";
  // A frame outside the photographed band needs a new photo too.
  ASSERT_TRUE(takeBackdrop());
  EXPECT_FALSE(cover.shield().needsBackdrop(arrowAt()));
  // The photo covers the bar at the top of the screen, and a frame at y 200 lies wholly below it.
  EXPECT_TRUE(cover.shield().needsBackdrop(Rect::make(arrowAt().minX(), 200, 30, 33)));
}

TEST_F(DodiRerCoverShieldTest, DisplayOptionsSetTheBackdropAside) {
  driver.grant(sim::Permission::screenRecording);
  ASSERT_TRUE(takeBackdrop());
  driver.setReduceTransparency(true);
  driver.runUntilIdle();
  // False here does not mean that a usable photo is at hand. It is also the answer when no photo
  // could help, as with this display option, or when there is no permission to take one.
  EXPECT_FALSE(cover.shield().needsBackdrop(arrowAt())) << "no photo would match the bar";
  // The wallpaper model is the only source left, and it declines too.
  EXPECT_FALSE(show(arrowAt()));
  EXPECT_EQ(cover.shield().lastRefusal(), "no photo (Screen Recording on), wallpaper model: reducedTransparency");
  EXPECT_EQ(logged("from band photo"), 0);
}

TEST_F(DodiRerCoverShieldTest, BackdropPhotosAreOneAtATimeAndNeedTheGrant) {
  EXPECT_FALSE(takeBackdrop()) << "no Screen Recording";
  EXPECT_FALSE(cover.shield().needsBackdrop(arrowAt())) << "nothing to photograph with";
  driver.grant(sim::Permission::screenRecording);
  std::vector<bool> answers;
  cover.shield().refreshBackdrop(screen(), [&answers](bool taken) { answers.push_back(taken); });
  cover.shield().refreshBackdrop(screen(), [&answers](bool taken) { answers.push_back(taken); });
  driver.runUntilIdle();
  // The second request is turned away with false while the first is still in flight, so its answer
  // comes first. The true belongs to the first request.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  ASSERT_TRUE(cover.shield().backdrop());
  // The photo spans the whole width of the bar, so one serves an arrow anywhere along it.
  EXPECT_EQ(cover.shield().backdrop()->region, Rect::make(0, 0, screen().frame.width(), 33));
  EXPECT_FALSE(cover.shield().backdropInFlight());
}

TEST_F(DodiRerCoverShieldTest, APressOnTheShieldIsAClickOnTheCover) {
  int clicks = 0;
  cover.hooks.onClicked = [&clicks] { ++clicks; };
  ASSERT_TRUE(show(arrowAt()));
  const Rect placed = cover.shield().panel()->frame();
  const double primaryHeight = screen().frame.height();
  // Panel frames count up from the bottom and posted clicks count down from the top, so y is
  // flipped with the screen's height. A 25 point band has its middle 12.5 points below the top
  // edge.
  driver.postClick(platform::Point{placed.midX(), primaryHeight - placed.midY()});
  driver.runUntilIdle();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
