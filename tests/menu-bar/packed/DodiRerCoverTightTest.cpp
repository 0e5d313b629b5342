// The packed cover's own operations on the simulated desktop: the checks before a photograph,
// showing and remembering a packing, the refreshes and their settle photograph.

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "menu-bar/packed/TightRepaintLogic.h"
#include "menu-bar/packed/PackedPictures.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <optional>
#include <span>

using ::testing::HasSubstr;
using platform::Rect;

namespace {

using LayoutAnswer = DodiRerCoverController::TightLayoutAnswer;
using DoneAnswer = DodiRerCoverController::TightDoneAnswer;
using TightState = cover::TightState;

// Width and height are in pixels, so at the default scale of 2 a 600 x 66 picture stands for 300 x
// 33 pt. The fill is opaque. A different grey for each role makes it easy to tell which picture a
// call handed back.
platform::ImageRef solidPicture(int width, int height, std::uint8_t grey, double scale = 2) {
  auto image = platform::Image::make(width, height, scale);
  image->fill(platform::Image::premultiplied(grey, grey, grey, 255));
  return image;
}

// Tests here drive one shared cover through its public calls and let the simulated driver run the
// pending work. The two counters show when the cover reached out through its hooks, which no
// return value tells.
class CoverTightTest : public covertest::PackedCoverWorldTest {
 protected:
  // The base world is set up before the hooks are put on the cover. The refresh hook only counts,
  // so a settle request stops there unless a test swaps in a hook that really refreshes.
  void SetUp() override {
    PackedCoverWorldTest::SetUp();
    cover.hooks.ownImagesNow = [this] {
      ++ownImageLooks;
      return DodiRerCoverController::ButtonImages{};
    };
    cover.hooks.onNeedsBackdropRefresh = [this] { ++backdropAsks; };
  }

  // A request with no items and no arrow: tests vary just the left edge, or change the returned
  // copy. The stretch runs from regionMinX to the right end of the bar, so a test picks its width
  // by subtracting from the screen's right edge.
  static TightCoverInputs request(double regionMinX, const platform::Screen& on = screen()) {
    TightCoverInputs inputs;
    inputs.screen = on;
    inputs.regionMinX = regionMinX;
    inputs.capPt = 8;
    return inputs;
  }

  // Runs one showTight to its end. `meanwhile` is called after the request is made and before the
  // driver runs, which places it inside the time the photograph is pending. The result is empty if
  // no answer came by the time the driver went idle.
  std::optional<LayoutAnswer> ask(const TightCoverInputs& inputs, const std::function<void()>& meanwhile = {}) {
    std::optional<LayoutAnswer> answer;
    cover.showTight(inputs, false, [&answer](LayoutAnswer got) { answer = std::move(got); });
    // Callers may rely on showTight returning before its answer arrives. An answer given inside
    // the call would also leave `meanwhile` too late to interfere with anything.
    EXPECT_FALSE(answer.has_value()) << "the answer comes on a later turn";
    if (meanwhile) meanwhile();
    driver.runUntilIdle();
    return answer;
  }

  // The default bar of 33 pt is taller than the band cut for it, which is 25 pt, so tests that use
  // it also pass through the case where band and bar height differ.
  DodiRerCoverController::TightLayoutAnswer showPackedBar(double barHeightPt = 33) {
    return PackedCoverWorldTest::showPackedBar(request(0), barHeightPt);
  }

  // The counterpart of ask() for a backdrop refresh, with `meanwhile` again placed between the
  // request and the driver's run. The callback writes to a local, so the answer has to arrive
  // before this returns.
  std::optional<DoneAnswer> refreshBackdrop(const std::function<void()>& meanwhile = {}) {
    std::optional<DoneAnswer> answer;
    cover.refreshTightBackdrop([&answer](DoneAnswer got) { answer = std::move(got); });
    if (meanwhile) meanwhile();
    driver.runUntilIdle();
    return answer;
  }

  // Counts over the whole log text. A test that loops without a reset has to compare with an
  // earlier count, or make the fragment unique to its round.
  int logged(const std::string& fragment) const {
    return occurrences(log(), fragment);
  }

  // Raised each time the cover asks for our own icons' images, which it does just before a
  // photograph.
  int ownImageLooks = 0;
  // Raised each time the cover asks its owner for a new backdrop photograph, as a due settle shot
  // does.
  int backdropAsks = 0;
};

// --- Before the photograph ---

TEST_F(CoverTightTest, RefusalsBeforeThePhotographTakeNoneAndLeaveTheCoverAlone) {
  // `setUp` may spoil either the simulated machine or the request. `line` is matched as a fragment
  // of the log, so a row can leave out figures that depend on the display.
  struct Case {
    const char* why;
    std::function<void(sim::Driver&, TightCoverInputs&)> setUp;
    TightCoverGap::Kind kind;
    std::string line;
  };
  // Rows set the width of the stretch by stepping back from this edge: right - 23.9 leaves 23.9
  // pt, just under the 24 pt that is accepted.
  const double right = bounds().maxX();
  const std::vector<Case> cases = {
      {"no Screen Recording", [](auto& d, auto&) { d.deny(sim::Permission::screenRecording); },
       TightCoverGap::Kind::notGranted, "REFUSED showTight: Screen Recording not granted"},
      {"bar 0.9 pt below the top",
       [](auto&, auto& in) {
         // Screen frames have y growing upwards, so with equal origins a height smaller by 0.9
         // lowers the top of the visible area by 0.9 pt. That is just short of the 1 pt that
         // counts as a bar on screen.
         in.screen.visibleFrame = in.screen.frame;
         in.screen.visibleFrame.size.height -= 0.9;
       },
       TightCoverGap::Kind::barNotOnScreen, "REFUSED showTight: bar not on screen  frame maxY "},
      {"bar window above the display", [](auto& d, auto&) { d.setBarLook(1, sim::BarLook{.hidden = true}); },
       TightCoverGap::Kind::barNotOnScreen, "REFUSED showTight: bar not on screen"},
      {"no display number", [](auto&, auto& in) { in.screen.number.reset(); }, TightCoverGap::Kind::displayNotListed,
       "REFUSED showTight: display not listed"},
      {"stretch 23.9 pt", [right](auto&, auto& in) { in.regionMinX = right - 23.9; }, TightCoverGap::Kind::plan,
       "REFUSED showTight: region too narrow 23.9"},
  };
  // The rows share no controller and each begins with a reset world, so a refusal can come only
  // from that row's own change.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    resetWorld();
    // Granted before the row's own setup runs, so the row that denies the permission has the last
    // word and the other rows get past that check.
    driver.grant(sim::Permission::screenRecording);
    // A controller that has shown nothing yet. The closing check that there is no panel, state or
    // region would mean nothing on a cover that earlier work had already put up.
    DodiRerCoverController fresh;
    int looks = 0;
    fresh.hooks.ownImagesNow = [&looks] {
      ++looks;
      return DodiRerCoverController::ButtonImages{};
    };
    // 300 pt is wide enough to pass the width check, so each row is stopped by the condition it
    // names.
    TightCoverInputs inputs = request(right - 300);
    each.setUp(driver, inputs);
    // Read after the row's setup, so that just the captures made by showTight itself are compared.
    const auto calls = driver.captureCalls().size();
    std::optional<LayoutAnswer> answer;
    fresh.showTight(inputs, false, [&answer](LayoutAnswer got) { answer = std::move(got); });
    driver.runUntilIdle();

    // Two separate facts: the callback did run, and what it carried was a gap and not a layout.
    ASSERT_TRUE(answer && !answer->has_value());
    EXPECT_EQ(answer->error().kind, each.kind);
    EXPECT_THAT(log(), HasSubstr(each.line));
    EXPECT_EQ(driver.captureCalls().size(), calls) << "no photograph";
    EXPECT_EQ(looks, 0) << "own icons are looked at only right before a photograph";
    // The reason is recorded even when the request is refused, since the REFUSED line names the
    // operation that failed.
    EXPECT_EQ(fresh.packed().reason(), "showTight");
    EXPECT_FALSE(fresh.panel() || fresh.packed().state() || fresh.shownRegion());
  }
}

TEST_F(CoverTightTest, TheNarrowRefusalCarriesTheWidthItMeasured) {
  // A half is exact in binary, so subtracting this left edge from the right edge gives back
  // exactly 23.5 and the gap can be compared with plain equality. A width such as 23.9 could come
  // back with a rounding error.
  const TightCoverInputs inputs = request(bounds().maxX() - 23.5);
  const auto answer = ask(inputs);
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), TightCoverGap::plan(DodiRerTightCoverPlan::Gap::tooNarrow(23.5)));
  EXPECT_EQ(logged("REFUSED showTight: region too narrow 23.5\n"), 1);
}

// The accepting side of both limits. 1 pt of bar and 24 pt of stretch are themselves allowed,
// while 0.9 and 23.9 are refused, so turning either comparison into a strict one would break this
// test.
TEST_F(CoverTightTest, ABarExactlyOnePointDownAndAStretch24PointsWideArePhotographed) {
  TightCoverInputs inputs = request(bounds().maxX() - 24);
  inputs.screen.visibleFrame = inputs.screen.frame;
  inputs.screen.visibleFrame.size.height -= 1;
  const auto calls = driver.captureCalls().size();
  const auto answer = ask(inputs);
  // Only the arrival of an answer is required. It may hold a layout or a gap found later in the
  // work, because this test is about the checks ahead of the photograph.
  ASSERT_TRUE(answer.has_value());
  EXPECT_GT(driver.captureCalls().size(), calls);
  EXPECT_EQ(ownImageLooks, 1);
  // Whatever the photograph shows, nothing before it refused.
  EXPECT_EQ(logged("REFUSED showTight: bar not on screen"), 0);
  EXPECT_EQ(logged("REFUSED showTight: region too narrow"), 0);
}

TEST_F(CoverTightTest, AFailedPhotographIsPassedOnWithItsPrintedForm) {
  // The fault strikes at the first listing of shareable content, which the cover reports as
  // contentUnavailable inside a gap of kind capture. The inner gap has to survive, as the log line
  // is built from its printed form.
  driver.setCaptureFault(sim::CaptureStep::shareableContent, sim::CaptureFault{.failure = "stream gone"});
  const auto answer = ask(request(bounds().maxX() - 300));
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error().kind, TightCoverGap::Kind::capture);
  EXPECT_EQ(answer->error().captureGap.kind, CaptureGap::Kind::contentUnavailable);
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: capture " + answer->error().captureGap.printed()));
  // Our own images had already been asked for when the capture failed, so a failed photograph
  // still costs one look.
  EXPECT_EQ(ownImageLooks, 1);
}

// --- Showing and remembering ---

TEST_F(CoverTightTest, APackingIsShownOverItsStretchAndRememberedForRefreshesCopiesAndClicks) {
  // A plain cover goes up first so that it leaves lastInputs behind. Showing the packing has to
  // clear that, and the dim-refused id set just below, or later decisions would rest on a cover
  // that is no longer shown.
  ASSERT_NE(cover.show(plainRequest(820, 1100)).asShown(), nullptr);
  ASSERT_TRUE(cover.lastInputs().has_value());
  cover.inkReading().setDimRefusedIDsForTesting({"old"});

  const platform::Screen on = screen();
  // 300 x 33 pt at scale 2 gives the 600 x 66 pixel pictures below. All pixel figures in this test
  // are counted from x 900, the left edge of the region.
  const Rect region = Rect::make(900, 0, 300, 33);
  DodiRerCaptureSet set;
  set.background = solidPicture(600, 66, 90);
  set.glyphs = solidPicture(600, 66, 0);
  set.scale = 2;
  // The packing phase has already set the adopted boxes on the record.
  TightState state{request(900), region, 2, 33, {}, {}, {{"unlisted@1", Rect::make(930, 6, 6, 10)}}};
  TightInkReading reading;
  // Two traps: "gone" has a peak but is not drawn, so it must be left out, and "a" appears twice,
  // where the first value, 200, must win over the later 10.
  reading.inkPeaks = {{"b", 150}, {"a", 200}, {"gone", 90}, {"a", 10}};
  TightPacking packing;
  // `x` is where the icon stood in the photograph and `to` is where the packing draws it. Both
  // boxes are 18 pt wide, so only the place changes.
  const auto at = [](const char* id, double x, double to) {
    return DodiRerTightPlan::Placement{id, Rect::make(x, 4, 18, 16), Rect::make(to, 4, 18, 16)};
  };
  packing.layout.hidden = {"gone"};
  // The plan's placements include the hidden icon, while `drawn` leaves it out and lists "a"
  // before "b" although "b" lands further left. Code that took the wrong list, or trusted its
  // order, would store a wrong row.
  packing.layout.plan.placements = {at("gone", 960, 960), at("b", 1000, 1080), at("a", 1040, 1100)};
  packing.layout.drawn = {at("a", 1040, 1100), at("b", 1000, 1080)};
  packing.layout.coverMinX = 950;
  packing.layout.coverMaxX = 1130;
  packing.composed = solidPicture(600, 66, 91);
  packing.cutOut = solidPicture(360, 50, 92);
  // The cover starts 950 - 900 = 50 pt into the region, hence 100 pixels, and is 1130 - 950 = 180
  // pt wide, hence 360. The 50 rows are the 25 pt band of a 33 pt bar.
  packing.cutOutPx = Rect::make(100, 0, 360, 50);

  // Called directly with a hand-made packing, so neither a capture nor the planner has a part in
  // what follows, and each expected figure can be worked out from the values above.
  const auto shown = cover.packed().showPacking(set, state, reading, packing);

  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, packing.layout);
  ASSERT_TRUE(cover.packed().state().has_value());
  EXPECT_EQ(cover.packed().state()->layout, packing.layout);
  EXPECT_EQ(cover.packed().state()->background, set.background);
  EXPECT_EQ(cover.packed().state()->unlisted, state.unlisted);
  // The region spans the cover (950 to 1130) and not the photographed stretch (900 to 1200), and
  // its height is the full bar, not the shorter band.
  EXPECT_EQ(cover.shownRegion(), (CoverRegion{950, 1130, 33}));
  EXPECT_FALSE(cover.lastInputs().has_value());
  ASSERT_TRUE(cover.panel() && cover.view());
  EXPECT_TRUE(cover.panel()->isVisible());
  // The panel is placed in screen coordinates, where y grows upwards, so its origin lies one bar
  // height below the top of the display. The view inside it starts from 0, 0.
  EXPECT_EQ(cover.panel()->frame(), Rect::make(950, on.frame.maxY() - 33, 180, 33));
  EXPECT_EQ(cover.placedFrame(), cover.panel()->frame());
  EXPECT_EQ(cover.view()->frame(), Rect::make(0, 0, 180, 33));
  // Ink reaches below the band, so the panel shows the picture continued down to the bar's foot.
  ASSERT_TRUE(cover.packedPictures().shownBright());
  EXPECT_EQ(cover.view()->layer().contents, cover.packedPictures().shownBright());
  // The continued picture is kept beside the cut-out and does not replace it, so the band as it
  // was cut is still there for later use.
  EXPECT_EQ(cover.packedPictures().bright(), packing.cutOut);
  ASSERT_TRUE(cover.packedPictures().background());
  EXPECT_EQ(cover.packedPictures().background()->width(), 360) << "the background cut at the crop";
  EXPECT_EQ(cover.packedPictures().background()->height(), 50);
  EXPECT_EQ(cover.inkReading().acceptedPeaks(), (std::map<std::string, int>{{"a", 200}, {"b", 150}}));
  EXPECT_TRUE(cover.inkReading().dimRefusedIDs().empty());
  EXPECT_EQ(cover.packed().shot().screenID, on.number);
  ASSERT_TRUE(cover.packed().shot().mainID.has_value());
  // Remembered bar photographs are filed by display number together with the shot's main display,
  // so both have to be known before one can be looked up.
  const cover::BarKey key{*on.number, *cover.packed().shot().mainID};
  ASSERT_TRUE(cover.lastBarPhotos().contains(key));
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].image, cover.packedPictures().background());
  // The offset is taken from the display's right edge, which makes it negative here.
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].fromRight, 950 - on.frame.maxX());
  EXPECT_EQ(cover.lastBarPhotosForTesting()[key].width, 180);
  EXPECT_EQ(cover.watches().lastStoreStamp(), cover.fillForTesting().storeStamp());
  EXPECT_TRUE(cover.watches().storePolled());

  // The packed row is also written to the user defaults under the screen's name. One list holds
  // the screens with a plan of their own, the other the row for each screen.
  auto& defaults = platform::Defaults::standard();
  const auto own = defaults.array("Tarnfold.packedRowOwnScreens");
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(*own, (platform::ValueArray{on.name}));
  const auto rows = defaults.dictionary("Tarnfold.packedRowByScreen");
  ASSERT_TRUE(rows && rows->contains(on.name));
  // "b" is drawn at 1080..1098, centre 1089, and "a" at 1100..1118, centre 1109. "b" therefore
  // comes first, and each entry holds the centre's distance from this edge followed by the width,
  // 18.
  const double maxX = on.frame.maxX();
  // Left to right by where they are drawn; centres from the right edge, in half points.
  EXPECT_EQ(rows->at(on.name), platform::Value(platform::ValueArray{
                                   platform::ValueArray{std::round((maxX - 1089) * 2) / 2, 18.0},
                                   platform::ValueArray{std::round((maxX - 1109) * 2) / 2, 18.0}}));
  // Clicks are matched against the drawn places: 1105 falls in 1100..1118, where "a" now is, and
  // not in its old place from 1040. 965 lies inside "gone", which is covered and so answers to
  // nothing.
  EXPECT_EQ(cover.drawnGlyph(1105), "a");
  EXPECT_EQ(cover.drawnGlyph(965), std::nullopt) << "hidden icons are not drawn";
}

TEST_F(CoverTightTest, ReshowingWithoutAPictureOnlySyncsAndAnotherScreensShotIsNotRecorded) {
  // With no packed picture there is nothing to put on screen, so the call must neither create a
  // panel nor record a photograph.
  cover.packed().showTight();
  EXPECT_FALSE(cover.panel());
  EXPECT_TRUE(cover.lastBarPhotos().empty());

  ASSERT_TRUE(showPackedBar().has_value());
  cover.lastBarPhotosForTesting().clear();
  // A display number other than that of the screen being shown. The picture still goes up, but
  // filing this shot would put one display's bar under another's key.
  cover.packed().shotForTesting().screenID = 99;
  const auto fresh = solidPicture(100, 50, 40);
  cover.packedPictures().picturesForTesting().bright = fresh;
  cover.packed().showTight();
  EXPECT_EQ(cover.view()->layer().contents, fresh);
  EXPECT_TRUE(cover.lastBarPhotos().empty());
}

TEST_F(CoverTightTest, RememberingARowWritesOnlyWhenThereIsOneAndListsTheScreenOnce) {
  const platform::Screen on = screen();
  auto& defaults = platform::Defaults::standard();
  // An empty row must not be written, even with the own-plan flag set, so neither key comes into
  // being.
  GlyphRowMemory::rememberPackedRow({}, on, true);
  EXPECT_FALSE(defaults.object("Tarnfold.packedRowOwnScreens").has_value());
  EXPECT_FALSE(defaults.object("Tarnfold.packedRowByScreen").has_value());

  // Source and drawn place differ by 0.2 pt on purpose. With a whole-number right edge, the
  // distance to the drawn centre, 1008.85, ends in .15 and rounds to .0, while the one to the
  // source centre, 1008.65, ends in .35 and would round to .5. The width 17.3 rounds to 17.5.
  const DodiRerTightPlan::Placement icon{"a", Rect::make(1000, 4, 17.3, 16), Rect::make(1000.2, 4, 17.3, 16)};
  GlyphRowMemory::rememberPackedRow({icon}, on, false);
  EXPECT_FALSE(defaults.object("Tarnfold.packedRowOwnScreens").has_value()) << "not the screen's own plan";
  GlyphRowMemory::rememberPackedRow({icon}, on, true);
  // Repeating the same call must leave a single entry for the screen in the list, as a row is
  // remembered each time a packing is shown.
  GlyphRowMemory::rememberPackedRow({icon}, on, true);
  EXPECT_EQ(defaults.array("Tarnfold.packedRowOwnScreens"), (platform::ValueArray{on.name}));
  const auto rows = defaults.dictionary("Tarnfold.packedRowByScreen");
  ASSERT_TRUE(rows && rows->contains(on.name));
  EXPECT_EQ(rows->at(on.name),
            platform::Value(platform::ValueArray{platform::ValueArray{
                std::round((on.frame.maxX() - icon.dest.midX()) * 2) / 2, 17.5}}));
}

TEST_F(CoverTightTest, TheBarPictureFallsBackToTheBrightOneWhereNoVariantIsMade) {
  const auto bright = solidPicture(10, 10, 1);
  const auto shown = solidPicture(10, 10, 2);
  const auto dim = solidPicture(10, 10, 3);
  const auto revealed = solidPicture(10, 10, 4);
  // With no variant made, the picture passed in comes straight back. The steps below add one
  // variant or one condition at a time, and the answer may change only once everything that
  // variant needs is in place.
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), bright);
  cover.packedPictures().picturesForTesting().shownBright = shown;
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), shown);
  cover.packedPictures().picturesForTesting().dim = dim;
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), shown) << "a lone display's bar is never dimmed";
  cover.barBrightness().setDesktopRevealedForTesting(true);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), shown);
  // The desktop is already marked as revealed and the picture now exists, but a third condition is
  // still open: this screen's bar must be known to darken when the desktop is revealed. Only then
  // is the revealed picture used.
  cover.packedPictures().picturesForTesting().revealed = revealed;
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), shown)
      << "not yet known to darken under the revealed desktop";
  // That knowledge is stored per reveal key, so setting it for one screen says nothing about
  // another. The second display gets its own entry further down.
  cover.barBrightness().setRevealDarkensForTesting(cover.barBrightness().revealKey(screen()), true);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), revealed);

  driver.addDisplay(Rect::make(screen().frame.maxX(), 0, 1440, 900));
  // The first display holds the active bar, so the added one is the inactive one whose bar is
  // dimmed. The last check confirms that the active display still gets its undimmed picture.
  driver.setActiveBarDisplay(*screen().number);
  driver.runUntilIdle();
  const platform::Screen other = platform::Screens::all().back();
  cover.barBrightness().setRevealDarkensForTesting(cover.barBrightness().revealKey(other), true);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, other), dim)
      << "dimmed and revealed: the dimmed picture stands in";
  cover.barBrightness().setDesktopRevealedForTesting(false);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, other), dim);
  EXPECT_EQ(cover.packedPictures().barPicture(bright, screen()), shown);
}

TEST_F(CoverTightTest, APixelRefreshPhotographsTheShownStretchForAFullPresentation) {
  ASSERT_TRUE(showPackedBar().has_value());
  const auto calls = driver.captureCalls().size();
  const int looks = ownImageLooks;
  std::optional<LayoutAnswer> answer;
  cover.refreshTightPixels([&answer](LayoutAnswer got) { answer = std::move(got); });
  // The reason is set inside the call, before the driver runs, and so is the look at our own
  // images. Log lines written once the photograph arrives can therefore name the right operation.
  EXPECT_EQ(cover.packed().reason(), "refreshPixels");
  EXPECT_EQ(ownImageLooks, looks + 1);
  driver.runUntilIdle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_GT(driver.captureCalls().size(), calls);
  // The gap ruled out here is the one a refresh gets when there is no cover to refresh. Any other
  // outcome of the full presentation will do.
  EXPECT_FALSE(!answer->has_value() && answer->error() == TightCoverGap::barNotOnScreen());

  cover.hide();
  // Emptied so that the answer of the first refresh cannot be taken for that of the second.
  answer.reset();
  cover.refreshTightPixels([&answer](LayoutAnswer got) { answer = std::move(got); });
  driver.runUntilIdle();
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), TightCoverGap::barNotOnScreen()) << "nothing to refresh";
}

// --- A hide while the first photograph is taken ---

TEST_F(CoverTightTest, ACoverTakenDownWhileThePhotographIsTakenStaysDown) {
  // `meanwhile` acts on the cover while the new request waits for its photograph. The presentation
  // must notice this when it resumes, or a cover that was just taken down would come back up.
  struct Case {
    const char* why;
    std::function<void(DodiRerCoverController&)> meanwhile;
  };
  const std::vector<Case> cases = {
      {"hidden", [](DodiRerCoverController& c) { c.hide(); }},
      {"torn down", [](DodiRerCoverController& c) { c.tearDown(); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    // Shown anew for each row, because the row before it left the cover hidden or torn down.
    ASSERT_TRUE(showPackedBar().has_value());
    const auto answer = ask(request(bounds().maxX() - 300), [&] { each.meanwhile(cover); });
    ASSERT_TRUE(answer && !answer->has_value());
    EXPECT_EQ(answer->error(), TightCoverGap::barNotOnScreen());
    EXPECT_FALSE(cover.shownRegion() || cover.packed().state());
    // Hiding may leave a panel that is out of sight, and tearing down may leave none. Either
    // counts as down.
    EXPECT_FALSE(cover.panel() && cover.panel()->isVisible());
  }
}

// The same steps as above without the interruption. It shows that the refusal there comes from the
// hide and not from the request itself.
TEST_F(CoverTightTest, WithTheCoverLeftUpThePhotographGoesOnToThePresentation) {
  ASSERT_TRUE(showPackedBar().has_value());
  const auto answer = ask(request(bounds().maxX() - 300));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(!answer->has_value() && answer->error() == TightCoverGap::barNotOnScreen());
}

// --- Refreshes ---

TEST_F(CoverTightTest, ABackdropRefreshOfAnUnchangedBarRepaintsTheBandWithTheSameLayout) {
  ASSERT_TRUE(showPackedBar().has_value());
  const auto layout = cover.packed().state()->layout;
  // Kept to prove that the refresh really made a new picture: the bar looks the same, so only a
  // different image object gives the repaint away.
  const auto before = cover.packedPictures().bright();
  const auto answer = refreshBackdrop();
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->has_value()) << tightCoverGapText(answer->error());
  EXPECT_EQ(cover.packed().reason(), "refreshBackdrop");
  EXPECT_EQ(cover.packed().state()->layout, layout);
  ASSERT_TRUE(cover.packedPictures().bright());
  EXPECT_NE(cover.packedPictures().bright(), before);
  // The 600 pixels are the 300 pt of the shown cover at 2x. The refresh must cut the same crop as
  // the first presentation, or the picture would be stretched in the panel.
  EXPECT_EQ(cover.packedPictures().bright()->width(), 600);
  EXPECT_EQ(cover.packedPictures().bright()->height(), 50) << "a 33 pt bar shows its 25 pt band";
  EXPECT_EQ(cover.view()->layer().contents,
            cover.packedPictures().barPicture(cover.packedPictures().bright(), screen()));
  EXPECT_EQ(cover.inkReading().acceptedPeaks().size(), 1u);
  EXPECT_EQ(logged("REPAINT refreshBackdrop  drawn 1"), 1);
  EXPECT_EQ(backdropAsks, 0);
}

// The first refresh sees the overlay and orders another photograph for later, when the overlay may
// be gone. If that later shot could order one too, an overlay that stays open would keep the cover
// photographing every two seconds.
TEST_F(CoverTightTest, AnOverlayOrdersOneSettlePhotographAndTheSettleShotOrdersNone) {
  ASSERT_TRUE(showPackedBar().has_value());
  driver.addOverlayWindow(Rect::make(bounds().maxX() - 250, 0, 120, 30), "com.example.dropdown");
  // The manager answers the cover's ask with a backdrop refresh.
  std::optional<DoneAnswer> settled;
  // Replaces the counting hook of the fixture with one that also refreshes, which closes the loop
  // from a due settle shot back into the cover. `settled` is declared before it because the
  // callback writes to it on a later turn.
  cover.hooks.onNeedsBackdropRefresh = [&] {
    ++backdropAsks;
    cover.refreshTightBackdrop([&settled](DoneAnswer got) { settled = std::move(got); });
  };

  const auto first = refreshBackdrop();
  ASSERT_TRUE(first && first->has_value()) << tightCoverGapText(first->error());
  EXPECT_EQ(logged("WHY settle shot ordered - overlay from com.example.dropdown"), 1);
  EXPECT_TRUE(cover.packed().settleWork() != nullptr);

  // 1.99 s and then 0.02 s step across the 2 s delay, so the test fails if the shot comes early as
  // well as if it comes late.
  driver.advance(1.99);
  EXPECT_EQ(backdropAsks, 0);
  driver.advance(0.02);
  driver.runUntilIdle();
  EXPECT_EQ(backdropAsks, 1);
  ASSERT_TRUE(settled.has_value());
  EXPECT_TRUE(settled->has_value());
  // The flag marks the refresh in progress as the settle shot, which is how that refresh knows to
  // order none. It has to be lowered at the end, or later ordinary refreshes would be treated the
  // same way.
  EXPECT_FALSE(cover.packed().settleShotInFlight());
  EXPECT_EQ(logged("WHY settle shot ordered"), 1) << "the overlay is still up, but a settle shot orders none";
  driver.advance(10);
  EXPECT_EQ(backdropAsks, 1);
}

TEST_F(CoverTightTest, ABurstOfSettleReasonsGivesOnePhotographTwoSecondsAfterTheLast) {
  ASSERT_TRUE(showPackedBar().has_value());
  // Asked at 0, 0.4 and 0.8 s, the photograph is due at 2.8 s. The clock stands at 2.79 s for the
  // first check, past the 2.0 and 2.4 s of the earlier requests, so those must have been replaced
  // and not merely joined.
  cover.packed().scheduleSettleRefresh();
  driver.advance(0.4);
  cover.packed().scheduleSettleRefresh();
  driver.advance(0.4);
  cover.packed().scheduleSettleRefresh();
  driver.advance(1.99);
  EXPECT_EQ(backdropAsks, 0);
  driver.advance(0.02);
  EXPECT_EQ(backdropAsks, 1);
  // Still raised because the fixture's hook only counts: no refresh has run that could lower it.
  EXPECT_TRUE(cover.packed().settleShotInFlight());
  driver.advance(5);
  EXPECT_EQ(backdropAsks, 1);
}

// A photograph describes the stretch it was taken of. If the cover is gone or its region has
// changed by the time the photograph arrives, even by 1 pt, painting it would show the wrong part
// of the bar.
TEST_F(CoverTightTest, ARefreshWhoseCoverWentOrMovedDuringThePhotographChangesNothing) {
  struct Case {
    const char* why;
    bool pixels;
    std::function<void(DodiRerCoverController&)> meanwhile;
  };
  const std::vector<Case> cases = {
      {"backdrop, hidden", false, [](DodiRerCoverController& c) { c.hide(); }},
      {"pixels, hidden", true, [](DodiRerCoverController& c) { c.hide(); }},
      {"backdrop, moved", false, [](DodiRerCoverController& c) { c.packed().stateForTesting()->region.origin.x -= 1; }},
      {"pixels, moved", true, [](DodiRerCoverController& c) { c.packed().stateForTesting()->region.origin.x -= 1; }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    // Showing the bar again also undoes the row before, whether it hid the cover or shifted the
    // stored region.
    ASSERT_TRUE(showPackedBar().has_value());
    const auto picture = cover.packedPictures().bright();
    // The log runs on from row to row, so the count is compared with this value and not with zero.
    const auto repaints = logged("REPAINT ");
    // Empty both when no answer came and when the refresh succeeded, so the check below accepts
    // neither.
    std::optional<TightCoverGap> gap;
    if (each.pixels) {
      cover.refreshTightPixels([&gap](LayoutAnswer got) { gap = got ? std::nullopt : std::optional(got.error()); });
    } else {
      cover.refreshTightBackdrop([&gap](DoneAnswer got) { gap = got ? std::nullopt : std::optional(got.error()); });
    }
    each.meanwhile(cover);
    driver.runUntilIdle();
    EXPECT_EQ(gap, TightCoverGap::barNotOnScreen());
    EXPECT_EQ(cover.packedPictures().bright(), picture);
    EXPECT_EQ(logged("REPAINT "), repaints);
  }
}

TEST_F(CoverTightTest, ThreeBlackPhotographsAreRefusedAndTheFourthIsAccepted) {
  ASSERT_TRUE(showPackedBar().has_value());
  // A clear bar over a black desktop: every photograph from now on comes out black.
  showColour("black");
  // With a clear material the bar takes its colour from the desktop behind it, which is what makes
  // the photographs black.
  sim::BarLook clear;
  clear.material = sim::BarGround::clear;
  driver.setBarLook(1, clear);
  driver.runUntilIdle();
  // A black photograph is doubted only while the bar known so far was visibly not black. Without
  // this grey background there would be nothing for the new picture to contradict.
  cover.packedPictures().picturesForTesting().background = solidPicture(600, 66, 90);  // the bar shown is a real one
  for (int look = 1; look <= 3; ++look) {
    SCOPED_TRACE(look);
    const auto picture = cover.packedPictures().bright();
    const auto answer = refreshBackdrop();
    ASSERT_TRUE(answer && !answer->has_value());
    EXPECT_EQ(answer->error(), TightCoverGap::barDimmed({}));
    // The look number is part of the fragment, so each round matches its own line exactly once
    // although the log keeps the earlier ones.
    EXPECT_EQ(logged(") - picture kept, look " + std::to_string(look) + " of 3"), 1);
    EXPECT_EQ(cover.packedPictures().bright(), picture);
  }
  EXPECT_EQ(logged("COVER a photo with no bar in it (black, the bar was [0, 0, 0])"), 3);
  // After three refusals in a row the black is believed, since a bar over a black desktop really
  // can look like this. Accepting it sets the count back to 0, so the next black photograph after
  // a normal bar is doubted afresh.
  const auto fourth = refreshBackdrop();
  ASSERT_TRUE(fourth.has_value());
  EXPECT_TRUE(fourth->has_value());
  EXPECT_EQ(cover.inkReading().blackPhotoLooks(), 0);
}

TEST_F(CoverTightTest, ASolidBarPausesTheCoverAndKeepsItsPicture) {
  ASSERT_TRUE(showPackedBar().has_value());
  const auto picture = cover.packedPictures().bright();
  // From here the captures show the solid bar of a full-screen app. The cover must not paint that
  // into its own picture, so it pauses and keeps the old one.
  driver.setSolidBarShots(true);
  const auto answer = refreshBackdrop();
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), TightCoverGap::solidBar());
  EXPECT_EQ(logged("REPAINT skipped - solid bar (full-screen app's bar)"), 1);
  EXPECT_TRUE(cover.solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(cover.packedPictures().bright(), picture);

  // Nothing else lifts the pause in this test: the next refresh that sees an ordinary bar both
  // repaints and ends the suspension.
  driver.setSolidBarShots(false);
  const auto back = refreshBackdrop();
  ASSERT_TRUE(back && back->has_value());
  EXPECT_FALSE(cover.solidBarPause().suspendedForSolidBar());
}

TEST_F(CoverTightTest, IconsThatLeftTheirPlaceRefuseTheRepaintAndKeepThePicture) {
  ASSERT_TRUE(showPackedBar().has_value());
  // The plan is altered directly because the world draws no such icon. Its source lies 40 pt past
  // the right end of the stretch, so the photograph cannot hold its ink. One missing icon is
  // enough to refuse the whole repaint, while the real icon is not reported.
  auto& drawn = cover.packed().stateForTesting()->layout.drawn;
  // Planned where the photograph now holds no ink at all.
  drawn.push_back(
      {"ghost", Rect::make(cover.packed().state()->region.maxX() + 40, 4, 16, 16), Rect::make(0, 0, 16, 16)});
  const auto picture = cover.packedPictures().bright();
  const auto answer = refreshBackdrop();
  ASSERT_TRUE(answer && !answer->has_value());
  EXPECT_EQ(answer->error(), TightCoverGap::lostInk({"ghost"}));
  EXPECT_EQ(logged("REFUSED refreshBackdrop: lost ink ghost - picture kept"), 1);
  EXPECT_EQ(cover.packedPictures().bright(), picture);
}

// --- The repaint's arithmetic ---

TEST(TightRepaintLogicTest, InkCountsAsMovedOnlyBeyondOnePoint) {
  // The ink is looked for at the source place, 100..120, and not at the drawn place from 60,
  // because the real icon still stands at its source beneath the cover.
  const DodiRerTightPlan::Placement icon{"a", Rect::make(100, 4, 20, 16), Rect::make(60, 4, 20, 16)};
  struct Case {
    const char* why;
    std::optional<Rect> box;
    std::vector<std::string> reports;
  };
  const std::vector<Case> cases = {
      {"in place", Rect::make(100, 5, 20, 14), {}},
      {"1 pt left: accepted", Rect::make(99, 5, 20, 14), {}},
      {"right edge 1 pt further: accepted", Rect::make(100, 5, 21, 14), {}},
      {"1.5 pt right", Rect::make(101.5, 5, 20, 14), {"a moved 100.0..120.0 -> 101.5..121.5"}},
      {"narrower by 1.5 pt", Rect::make(100, 5, 18.5, 14), {"a moved 100.0..120.0 -> 100.0..118.5"}},
      {"no ink", std::nullopt, {"a"}},
  };
  // Each edge is compared on its own, left and right, with exactly 1 pt allowed. The boxes also
  // differ from the plan in top and height (5 and 14 against 4 and 16), and that is not reported.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    std::map<std::string, Rect> boxes;
    if (each.box) boxes["a"] = *each.box;
    // The two reports differ in form: an icon without ink gives its bare id, a shifted one its old
    // and new spans.
    EXPECT_EQ(TightRepaintLogic::lostOrMovedInk({icon}, boxes), each.reports);
  }
  // The frame searched is 2 pt wider on each side, 98..122, with the height unchanged. Being wider
  // than the 1 pt tolerance, it lets a slightly shifted icon be found and reported as moved and
  // not as lost.
  EXPECT_EQ(TightRepaintLogic::searchFrames({icon}).front().rect, Rect::make(98, 4, 24, 16));
}

TEST(TightRepaintLogicTest, TheBandIsCutFromTheTopOfTheComposedBar) {
  // `crop` is empty where no cut can be made. Callers must treat that as a refusal.
  struct Case {
    double barHeightPt;
    double bandPt;
    std::optional<Rect> crop;
  };
  // A 300 pt stretch from x = 900 at 2x, the cover from 950 to 1130.
  const std::vector<Case> cases = {
      {33, 25, Rect::make(100, 0, 360, 50)},
      {39.4, 29, Rect::make(100, 0, 360, 58)},
      {24, 24, Rect::make(100, 0, 360, 48)},
      {37, 37, std::nullopt},  // taller than the 66-row picture holds
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.barHeightPt);
    EXPECT_EQ(TightRepaintLogic::bandHeightPt(each.barHeightPt), each.bandPt);
    // For the 33 pt bar: left (950 - 900) x 2 = 100, width 180 x 2 = 360, height 25 x 2 = 50. The
    // 37 pt band would need 74 rows and the picture has 66, so nothing is cut and the crop is not
    // shortened to fit.
    EXPECT_EQ(TightRepaintLogic::cropPx(950, 1130, Rect::make(900, 0, 300, 33), 2, each.bandPt, 600, 66), each.crop);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Four spans that give no crop: an edge that is not a number, a left edge before 900, a right
  // edge past 1200, and a span of no width. None of them is clamped into the region.
  EXPECT_EQ(TightRepaintLogic::cropPx(nan, 1130, Rect::make(900, 0, 300, 33), 2, 25, 600, 66), std::nullopt);
  EXPECT_EQ(TightRepaintLogic::cropPx(890, 1130, Rect::make(900, 0, 300, 33), 2, 25, 600, 66), std::nullopt);
  EXPECT_EQ(TightRepaintLogic::cropPx(950, 1201, Rect::make(900, 0, 300, 33), 2, 25, 600, 66), std::nullopt);
  EXPECT_EQ(TightRepaintLogic::cropPx(950, 950, Rect::make(900, 0, 300, 33), 2, 25, 600, 66), std::nullopt);
}

TEST(TightRepaintLogicTest, PeaksAreTheStrongestAlphaInEachBoxsColumns) {
  // 6 x 2 pixels at 1x from x = 10: alphas per column 0, 40, 255, 0, 90, 0 (second row).
  std::vector<std::uint8_t> rgba(6 * 2 * 4, 0);
  // Pixels lie row by row with four bytes each, and alpha is the fourth. Column 2 of row 1 is
  // therefore byte (6 + 2) x 4 + 3 = 35.
  const auto alpha = [&](int x, int y, std::uint8_t a) { rgba[(y * 6 + x) * 4 + 3] = a; };
  alpha(1, 0, 40);
  alpha(2, 1, 255);
  alpha(4, 1, 90);
  const std::vector<DodiRerGlyphBoxes::Box> boxes = {
      {"a", Rect::make(10, 0, 2, 2)},    // columns 0-1
      {"b", Rect::make(11.5, 0, 1, 2)},  // columns 1-2
      {"c", Rect::make(13, 0, 3, 2)},    // columns 3-5
      {"d", Rect::make(20, 0, 3, 2)},    // past the picture
      {"e", Rect::make(0, 0, 10.5, 2)},  // starts left of it
  };
  // Box edges are widened to whole columns: "b" at 11.5..12.5 is 1.5..2.5 from the origin, so it
  // takes columns 1 and 2 and reads 255. "e" ends at 0.5, which leaves it only column 0, whose
  // alpha is 0.
  const auto peaks = TightRepaintLogic::inkPeaks(rgba, 6, 2, 10, 1, boxes);
  // Each box gets an entry in the order given, even "d", which lies wholly outside and reads 0.
  // Callers can thus tell a faint or missing icon from a picture that could not be read.
  ASSERT_EQ(peaks.size(), 5u);
  EXPECT_EQ((std::vector<int>{peaks[0].peak, peaks[1].peak, peaks[2].peak, peaks[3].peak, peaks[4].peak}),
            (std::vector<int>{40, 255, 90, 0, 0}));
  // Input that cannot be measured gives an empty list and not zeros: a buffer of 47 bytes where 48
  // are needed, a picture with no rows, or a scale of 0.
  EXPECT_TRUE(TightRepaintLogic::inkPeaks(std::span(rgba).first(6 * 2 * 4 - 1), 6, 2, 10, 1, boxes).empty());
  EXPECT_TRUE(TightRepaintLogic::inkPeaks(rgba, 6, 0, 10, 1, boxes).empty());
  EXPECT_TRUE(TightRepaintLogic::inkPeaks(rgba, 6, 2, 10, 0, boxes).empty());
}

TEST(TightRepaintLogicTest, ABlackPhotographIsOneWithNoChannelAtThree) {
  using RGB = DodiRerBarMeasure::RGB;
  // All three channels must stay below 3. A single channel at 3 is enough to make the photograph
  // count as not black.
  EXPECT_TRUE(TightRepaintLogic::showsNoBar(RGB{2, 2, 2}));
  EXPECT_TRUE(TightRepaintLogic::showsNoBar(RGB{}));
  EXPECT_FALSE(TightRepaintLogic::showsNoBar(RGB{0, 3, 0}));
  // No measurement is not the same as black, so a failed reading cannot use up one of the looks
  // granted to black photographs.
  EXPECT_FALSE(TightRepaintLogic::showsNoBar(std::nullopt));
  // One channel at 20 is enough to count as a bar. Colours whose strongest channel lies from 3 to
  // 19 satisfy neither test, so the two functions are not opposites and one cannot stand in for
  // the other negated.
  EXPECT_TRUE(TightRepaintLogic::showsABar(RGB{0, 20, 0}));
  EXPECT_FALSE(TightRepaintLogic::showsABar(RGB{19, 19, 19}));
  EXPECT_EQ(TightRepaintLogic::rgbText(RGB{12, 0, 3}), "[12, 0, 3]");
}

}  // namespace
