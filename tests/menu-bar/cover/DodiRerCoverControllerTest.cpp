/*
 * Drives a cover controller through a simulated desktop and checks what it leaves behind: the
 * panel, the shown region, the log text and the hooks it ran. A test plans a stretch with
 * plainRequest(left, right), hands it to show or replan, then changes the simulated bar, windows
 * or mouse through the driver. After posting input the tests run or advance the driver, so that
 * queued work and timed watches are done before they look. Hook calls are tallied in fixture
 * fields once countHooks has run, so a test that counts calls it first.
 */
#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Paths.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// GoogleTest builds a new fixture object for every test, so the controller and the tallies start
// fresh and no test sees another's cover.
class DodiRerCoverControllerTest : public covertest::CoverWorldTest {
 protected:
  // Counts every hook call, so tests can tell what the controller asked for.
  void countHooks() {
    cover.hooks.onTakedown = [this] { ++takedowns; };
    cover.hooks.onClicked = [this] { ++clicks; };
    // A right press gets a suffix, such as "icon right", and another press the bare id, so one
    // list shows both target and button.
    cover.hooks.onTightClicked = [this](const std::string& id, bool right) {
      tightClicks.push_back(id + (right ? " right" : ""));
    };
    // A release that names no icon is stored as "-", which keeps it apart from no release at all.
    // The bool is not recorded.
    cover.hooks.onTightReleased = [this](const std::optional<std::string>& id, bool) {
      releases.push_back(id.value_or("-"));
    };
  }

  DodiRerCoverController cover;
  int takedowns = 0;
  int clicks = 0;
  std::vector<std::string> tightClicks;
  std::vector<std::string> releases;
};

// --- show: every refusal comes before anything changes ---

TEST_F(DodiRerCoverControllerTest, RefusalsLeaveTheScreenAndTheStateAsTheyWere) {
  // A case changes the simulated system, the request or both, and names the exact refusal that one
  // show must then return.
  struct Case {
    const char* why;
    std::function<void(sim::Driver&, CoverPlanInputs&)> setUp;
    CoverRefusal refusal;
  };
  const std::vector<Case> cases = {
      {"no bar below the screen's top", [](auto&, auto& in) { in.screen.visibleFrame = in.screen.frame; },
       CoverRefusal::barNotOnScreen()},
      {"bar window above the display", [](auto& d, auto&) { d.setBarLook(1, sim::BarLook{.hidden = true}); },
       CoverRefusal::barNotOnScreen()},
      {"37 pt bar", [](auto& d, auto&) { d.setNotch(1, 180, 37); },
       CoverRefusal::fill(CoverFillGap::barHeightNotMeasured(37))},
      {"scale 1", [](auto&, auto& in) { in.screen.backingScaleFactor = 1; },
       CoverRefusal::fill(CoverFillGap::notTwoX(1))},
      {"scale 3", [](auto&, auto& in) { in.screen.backingScaleFactor = 3; },
       CoverRefusal::fill(CoverFillGap::notTwoX(3))},
      {"light bar 39 pt tall",
       [](auto& d, auto&) {
         // Height and appearance are refused as a pair: the same 39 pt bar is covered in
         // DarkBarAt39PtIsCoveredWithA29PtBand, so it takes the light mode as well to get this
         // refusal.
         d.setNotch(1, 180, 39);
         d.setDarkMode(false);
       },
       CoverRefusal::fill(CoverFillGap::lightModeNotMeasuredAtBarHeight(39))},
      {"both display options: reduce wins",
       [](auto& d, auto&) {
         // With both options on, the expected refusal names only reduced transparency, which fixes
         // the order of the two checks.
         d.setReduceTransparency(true);
         d.setIncreaseContrast(true);
       },
       CoverRefusal::fill(CoverFillGap::reducedTransparency())},
      {"increase contrast", [](auto& d, auto&) { d.setIncreaseContrast(true); },
       CoverRefusal::fill(CoverFillGap::increasedContrast())},
      {"no notch edge", [](auto&, auto& in) { in.notchRightEdge.reset(); }, CoverRefusal::notNotched()},
      {"no own icons", [](auto&, auto& in) { in.ownIconMinXs.clear(); }, CoverRefusal::ownFramesUnreadable()},
      {"stretch 23.9 pt", [](auto&, auto& in) { in.ownIconMinXs = {843.9}; },
       CoverRefusal::regionTooNarrow(843.9 - 820)},
      {"an essential inside",
       [](auto&, auto& in) {
         // 900 lies between the stretch's edges 820 and 1150, so the cover would hide this item.
         in.essentials = {{"Clock", 900}};
       },
       CoverRefusal::essentialInside({"Clock"})},
      {"no wallpaper store", [this](auto&, auto&) { removeStore(); },
       CoverRefusal::fill(CoverFillGap::noWallpaperSource("store unreadable"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Driver settings and a removed store outlast a pass of the loop. Without the reset, one
    // case's refusal could be caused by an earlier case.
    resetWorld();
    DodiRerCoverController fresh;
    // Hooks belong to one controller, so the fixture's own do not reach this fresh one.
    fresh.hooks.modeSource = [this] { return ownButton(); };
    int takedownCalls = 0;
    fresh.hooks.onTakedown = [&] { ++takedownCalls; };
    CoverPlanInputs request = plainRequest(820, 1150);
    // The setup runs after the request is built and before show, so it can spoil either the
    // request or the system that show reads.
    c.setUp(driver, request);
    const auto result = fresh.show(request);
    // A fatal assertion, because the next line dereferences the refusal. It ends the whole test,
    // so the cases after a failing one do not run.
    ASSERT_TRUE(result.asRefused());
    EXPECT_EQ(*result.asRefused(), c.refusal);
    // No panel may exist at all, which is stricter than a hidden one: a refused first show must
    // not even create it.
    EXPECT_FALSE(fresh.panel());
    EXPECT_FALSE(fresh.shownRegion());
    EXPECT_FALSE(fresh.lastInputs());
    EXPECT_FALSE(fresh.watches().storePolled());
    EXPECT_EQ(takedownCalls, 0);
  }
}

// --- show: the cover goes up ---

TEST_F(DodiRerCoverControllerTest, StretchFromTheNotchToTheLeftmostOwnIcon) {
  CoverPlanInputs request = plainRequest(650, 1000);
  // Replaces the 650 given to plainRequest, so the stretch has to start at 700.
  request.notchRightEdge = 700;
  // Unsorted on purpose: the right edge must be the smallest value, 980, and not the first or last
  // in the list.
  request.ownIconMinXs = {1000, 980, 1200};
  const auto result = cover.show(request);
  // The text after << is evaluated only when the assertion fails, so the refusal is dereferenced
  // only if there is one.
  ASSERT_TRUE(result.asShown()) << coverRefusalText(*result.asRefused());
  EXPECT_EQ(*result.asShown(), (CoverRegion{700, 980, 25}));
  EXPECT_EQ(cover.shownRegion(), (CoverRegion{700, 980, 25}));
  ASSERT_TRUE(cover.panel());
  // Screen coordinates grow upwards, so a 25 pt band at the top of a 900 pt screen starts at 875.
  // Its width is 980 - 700 = 280.
  EXPECT_EQ(cover.panel()->frame(), platform::Rect::make(700, 900 - 25, 280, 25));
  EXPECT_TRUE(cover.panel()->isVisible());
  EXPECT_EQ(cover.panel()->level(), 26);
  EXPECT_EQ(cover.panel()->collectionBehavior(), 81u);
  EXPECT_FALSE(cover.panel()->ignoresMouseEvents());
  EXPECT_FALSE(cover.panel()->hasShadow());
  ASSERT_TRUE(cover.view());
  EXPECT_EQ(cover.view()->toolTip(), "Hidden menu bar icons - click to show them");
  EXPECT_EQ(cover.view()->layer().contentsGravity, platform::ContentsGravity::top);
  EXPECT_EQ(cover.view()->layer().contentsScale, 2);
  const auto& picture = cover.view()->layer().contents;
  ASSERT_TRUE(picture);
  // Twice the 280 x 25 pt panel, in line with the layer's contentsScale of 2.
  EXPECT_EQ(picture->width(), 560);
  EXPECT_EQ(picture->height(), 50);
  EXPECT_TRUE(cover.lastInputs());
  EXPECT_EQ(cover.placedFrame(), cover.panel()->frame());
  EXPECT_TRUE(cover.watches().storePolled());
  // Right after a show the watch must remember the same stamp that the fill reports, or an
  // unchanged store would look changed.
  EXPECT_EQ(cover.watches().lastStoreStamp(), cover.fillForTesting().storeStamp());
}

TEST_F(DodiRerCoverControllerTest, DarkBarAt39PtIsCoveredWithA29PtBand) {
  driver.setNotch(1, 180, 39);
  cover.hooks.modeSource = [this] { return ownButton(); };
  const auto result = cover.show(plainRequest(820, 1150));
  ASSERT_TRUE(result.asShown()) << coverRefusalText(*result.asRefused());
  // The band is lower than the bar: 29 pt for a bar of 39 pt.
  EXPECT_EQ(result.asShown()->bandPt, 29);
  EXPECT_EQ(cover.panel()->frame().height(), 29);
}

TEST_F(DodiRerCoverControllerTest, APlainShowOverAPackedCoverTakesItDownFirst) {
  countHooks();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // The packed state, the photo and the foot fade are planted by hand, so this tests only the
  // clearing and not how a packed cover comes about.
  cover.packed().stateForTesting() = packedState();
  cover.packed().photoForTesting() = cover::TightPhoto{};
  cover.view()->footFade = DodiRerGlyphBoxes::FootFade{40, 50, 2};
  // Brings the mask in line with the fade just set, so that the zero rows expected below have
  // something to undo.
  cover.view()->updateFootMask();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // One call in total: the first show had nothing to take down and must not have run the hook.
  EXPECT_EQ(takedowns, 1);
  EXPECT_FALSE(cover.packed().state());
  EXPECT_FALSE(cover.packed().photo());
  EXPECT_FALSE(cover.view()->footFade);
  EXPECT_EQ(cover.view()->footMaskRows, 0);
}

// --- replan ---

TEST_F(DodiRerCoverControllerTest, ReplanWithNothingUpNeitherShowsNorHides) {
  countHooks();
  // The request is the one that show accepts elsewhere. It is refused here because replan only
  // updates a cover that is already up.
  const auto result = cover.replan(plainRequest(820, 1150), false);
  EXPECT_EQ(result, CoverShowResult::refused(CoverRefusal::barNotOnScreen()));
  EXPECT_FALSE(cover.panel());
  EXPECT_EQ(takedowns, 0);
  EXPECT_THAT(log(), Not(HasSubstr("TAKEDOWN")));
}

TEST_F(DodiRerCoverControllerTest, ReplanKeepsOrDropsTheCoverOnARefusal) {
  countHooks();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // A replan moves the same cover from 820 to 900 without a take-down, as the count of 0 further
  // down confirms.
  EXPECT_EQ(cover.replan(plainRequest(900, 1150), false), CoverShowResult::shown({900, 1150, 25}));
  EXPECT_EQ(cover.panel()->frame().minX(), 900);

  // 910 - 900 leaves 10 pt, too narrow for a cover. The flag passed to replan then decides: true
  // keeps the old cover, false hides it.
  const auto narrow = plainRequest(900, 910);
  EXPECT_EQ(cover.replan(narrow, true), CoverShowResult::refused(CoverRefusal::regionTooNarrow(10)));
  EXPECT_EQ(cover.shownRegion(), (CoverRegion{900, 1150, 25}));
  EXPECT_TRUE(cover.panel()->isVisible());
  EXPECT_EQ(takedowns, 0);

  EXPECT_EQ(cover.replan(narrow, false), CoverShowResult::refused(CoverRefusal::regionTooNarrow(10)));
  EXPECT_FALSE(cover.shownRegion());
  EXPECT_FALSE(cover.panel()->isVisible());
  EXPECT_EQ(takedowns, 1);
}

TEST_F(DodiRerCoverControllerTest, ABarThatLeftTheScreenPausesTheCoverInsteadOfHidingIt) {
  countHooks();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // The flag below is false, which would hide the cover on other refusals. A bar that is off the
  // screen is the exception and only suspends it.
  driver.setBarLook(1, sim::BarLook{.hidden = true});
  EXPECT_EQ(cover.replan(plainRequest(820, 1150), false), CoverShowResult::refused(CoverRefusal::barNotOnScreen()));
  EXPECT_TRUE(cover.shownRegion());
  EXPECT_TRUE(cover.solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(cover.panel()->alphaValue(), 0);
  // The suspended panel is transparent but still up, so it must also let the mouse through or it
  // would swallow clicks unseen.
  EXPECT_TRUE(cover.panel()->ignoresMouseEvents());
  EXPECT_THAT(log(), HasSubstr("COVER suspended - bar left the screen"));
  EXPECT_EQ(takedowns, 0);

  // The bar is back: the next plan resumes it.
  driver.setBarLook(1, sim::BarLook{});
  ASSERT_TRUE(cover.replan(plainRequest(820, 1150), false).asShown());
  EXPECT_FALSE(cover.solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(cover.panel()->alphaValue(), 1);
  EXPECT_FALSE(cover.panel()->ignoresMouseEvents());
}

// --- take-down ---

TEST_F(DodiRerCoverControllerTest, HideWritesOneTakedownLineWithTheCallersPlace) {
  countHooks();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // The log line names the place of the call, so hide must stay on the very next line. Anything
  // put between the two makes the expected number wrong.
  const int line = __LINE__ + 1;
  cover.hide();
  EXPECT_THAT(log(), HasSubstr("TAKEDOWN hide from DodiRerCoverControllerTest.cpp:" + std::to_string(line) +
                               "  wasVisible true  tight false\n"));
  EXPECT_EQ(takedowns, 1);
  // hide keeps the panel object and only takes it off the screen, whereas tearDown drops the panel
  // itself.
  EXPECT_FALSE(cover.panel()->isVisible());
  EXPECT_FALSE(cover.shownRegion());
  EXPECT_FALSE(cover.lastInputs());
  EXPECT_FALSE(cover.watches().storePolled());
  EXPECT_FALSE(cover.watches().storeFolderWatched());

  // Nothing up: the line and the hook all the same.
  const int again = __LINE__ + 1;
  cover.hidePrimaryPanelPreservingOverflowShield();
  EXPECT_THAT(log(), HasSubstr("TAKEDOWN hidePrimary from DodiRerCoverControllerTest.cpp:" + std::to_string(again) +
                               "  wasVisible false  tight false\n"));
  EXPECT_EQ(takedowns, 2);
}

TEST_F(DodiRerCoverControllerTest, TearDownClosesEverythingAndLeavesTheControllerUsable) {
  countHooks();
  // As in the hide test, the call has to follow directly. With nothing up, tearDown still logs and
  // runs the take-down hook once.
  const int before = __LINE__ + 1;
  cover.tearDown();
  EXPECT_THAT(log(), HasSubstr("TEARDOWN from DodiRerCoverControllerTest.cpp:" + std::to_string(before) + "\n"));
  EXPECT_EQ(takedowns, 1);
  EXPECT_FALSE(cover.panel());

  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // Planted so that the log line has to say "tight true", and so that tearDown has a packed state
  // to clear.
  cover.packed().stateForTesting() = packedState();
  // The number itself does not matter, only that tearDown raises it by exactly one.
  const int generation = cover.copyPhotos().generation();
  cover.tearDown();
  EXPECT_THAT(log(), HasSubstr("wasVisible true  tight true"));
  EXPECT_EQ(takedowns, 2);
  EXPECT_FALSE(cover.panel());
  EXPECT_EQ(cover.view(), nullptr);
  EXPECT_FALSE(cover.shownRegion());
  EXPECT_FALSE(cover.lastInputs());
  EXPECT_FALSE(cover.packed().state());
  EXPECT_FALSE(cover.packed().photo());
  EXPECT_TRUE(cover.copyWindows().windows().empty());
  EXPECT_EQ(cover.copyPhotos().generation(), generation + 1);
  // Lets work queued before the tear-down run out while the controller has no panel.
  driver.runUntilIdle();

  cover.tearDown();  // a second one finds nothing to close
  EXPECT_EQ(takedowns, 3);
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  EXPECT_TRUE(cover.panel()->isVisible());
}

// --- clicks ---

TEST_F(DodiRerCoverControllerTest, APressOnTheCoverIsAClickOnTheStretchOrOnADrawnIcon) {
  countHooks();
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  // A leftover shift is planted to show that the click resets it to zero.
  cover.clickShiftForTesting() = {12, -3};
  // This y counts from the top: 10 falls inside the 25 pt band, which the panel's own frame places
  // at 875 to 900.
  driver.postClick({900, 10});
  driver.runUntilIdle();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cover.clickShift(), (platform::Point{0, 0}));
  EXPECT_TRUE(releases.empty());  // a release on a plain cover does nothing

  // Packed: a press on a drawn icon goes to that icon, a release names the icon under it.
  cover.packed().stateForTesting() = packedState();
  driver.postMouseDown({1000, 10}, sim::MouseButton::right);
  driver.postMouseUp({1000, 10}, sim::MouseButton::right);
  // A press with no release after it, so the list of releases still holds a single entry.
  driver.postMouseDown({850, 10});
  driver.runUntilIdle();
  EXPECT_EQ(tightClicks, std::vector<std::string>{"icon right"});
  EXPECT_EQ(releases, std::vector<std::string>{"icon"});
  EXPECT_EQ(clicks, 2);  // the icon nearest 850 is not drawn
}

TEST_F(DodiRerCoverControllerTest, ACoverWithoutHooksStillShowsAndHides) {
  // countHooks is not called here, so the click and the hide must get by without the hooks it
  // would set.
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  driver.postClick({900, 10});
  driver.runUntilIdle();
  cover.hide();
  EXPECT_FALSE(cover.shownRegion());
}

// --- a screen-filling window ---

TEST_F(DodiRerCoverControllerTest, TheCoverStepsBelowTheBarWhileAFrontWindowFillsItsDisplay) {
  ASSERT_TRUE(cover.show(plainRequest(820, 1150)).asShown());
  const auto filler = driver.addOverlayWindow(platform::Rect::make(0, 0, 1440, 900), "com.example.game");
  const pid_t game = platform::WindowServer::window(filler)->ownerPid;
  // Gives the watch time to see the window. Filling the display is not enough, its application
  // must also be in front.
  driver.advance(1);
  EXPECT_EQ(cover.panel()->level(), 26);  // not the front application's window yet
  driver.activateApp(game);
  driver.advance(1);
  EXPECT_EQ(cover.panel()->level(), 23);
  EXPECT_TRUE(cover.panel()->underScreenFiller);
  // Keeps the level to go back to while the cover is lowered to 23; it is empty again once the
  // cover has returned.
  EXPECT_EQ(cover.panel()->homeLevel, 26);
  EXPECT_THAT(log(), HasSubstr("COVER under a screen-filling window on display 1 - below the bar until it goes"));
  driver.quitApp(game);
  driver.advance(0.2);  // the fast watch runs while the cover is below the bar
  EXPECT_EQ(cover.panel()->level(), 26);
  EXPECT_FALSE(cover.panel()->underScreenFiller);
  EXPECT_FALSE(cover.panel()->homeLevel);
  EXPECT_THAT(log(), HasSubstr("COVER back over the bar - the screen-filling window is gone"));
}

// --- records ---

TEST(DodiRerCoverControllerRecords, AbsentProvidersAllowPhotographsAndMeanNoSettling) {
  DodiRerCoverController cover;
  EXPECT_TRUE(cover.hooks.canPhotographNow());
  EXPECT_FALSE(cover.hooks.barsAreSettling());
  // Both providers answer the opposite of the defaults above, so these results can only come from
  // calling them.
  cover.hooks.canPhotograph = [] { return false; };
  cover.hooks.barsSettling = [] { return true; };
  EXPECT_FALSE(cover.hooks.canPhotographNow());
  EXPECT_TRUE(cover.hooks.barsAreSettling());
}

TEST(DodiRerCoverControllerRecords, BarKeysReadScreenSlashMainInStringOrder) {
  using Key = cover::BarKey;
  EXPECT_EQ((Key{3, 1}).text(), "3/1");
  // Sorting compares text, so "10/1" precedes "2/1" because '1' sorts before '2'. By number the
  // order would be 2, 3, 10.
  EXPECT_EQ(Key::listed({{2, 1}, {10, 1}, {3, 1}}), "10/1 2/1 3/1");
  EXPECT_EQ(Key::listed({}), "");
}

}  // namespace
