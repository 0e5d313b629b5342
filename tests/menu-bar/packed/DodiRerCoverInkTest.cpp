/*
 * Drives the step that reads icon ink out of a photograph of the bar and decides whether the cover
 * may use it. Each test paints a synthetic photograph, builds a matching request and reads it; the
 * result is either boxes and peaks or a refusal with its reason. Readings depend on what the
 * controller remembers, such as the previous presentation, accepted peaks, learnt boxes and
 * pending re-reads, so the order of calls matters and many cases start from a new controller. Time
 * moves only through the driver, and the log is checked along with the results.
 */
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "platform/Clock.h"
#include "platform/Image.h"
#include "platform/WindowServer.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using platform::Rect;
using Box = DodiRerGlyphBoxes::Box;
using Frame = DodiRerGlyphBoxes::Frame;
using Kind = TightCoverGap::Kind;

// A run of ink columns (global points) from 4 to 20 pt down the bar, at one alpha.
struct Ink {
  double minX = 0;
  double maxX = 0;
  int alpha = 255;
};

// The region runs from 1000 pt to the screen's right edge at 1440, which is 440 pt or 880 px. At
// two pixels per point, a half point such as 1375.5 still falls exactly on a column.
constexpr double kRegionMinX = 1000;
constexpr double kScale = 2;

// Holds one controller that starts without a cover up, with counters in place of the refresh
// hooks. A test that needs an earlier presentation calls shown() before it reads.
class DodiRerCoverInkTest : public covertest::CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    DodiRerCapture::resetForTesting();
    (void)DodiRerCapture::lastScreenChange();  // the screens were last seen changing now
    // A screen change holds highlight re-reads back for 8 seconds. Moving 60 seconds on gets past
    // that wait, so the tests see the ordinary delays unless they note a new change themselves.
    driver.advance(60);
    cover.hooks.onNeedsPixelRefresh = [this] { ++pixelRefreshes; };
    cover.hooks.onNeedsBackdropRefresh = [this] { ++backdropRefreshes; };
  }

  static platform::Screen screen() { return platform::Screens::all().front(); }

  // The glyph picture of the stretch from 1000 pt to the screen's right edge, 24 pt high.
  // `opaque` paints the whole picture first, as a full-screen app's solid bar comes back.
  static DodiRerCaptureSet photo(const std::vector<Ink>& runs, int heightPx = 48, bool opaque = false) {
    // Columns count from the region's left edge, so ink at 1104 pt starts at column (1104 - 1000)
    // * 2 = 208.
    const int widthPx = static_cast<int>((screen().frame.maxX() - kRegionMinX) * kScale);
    auto glyphs = platform::Image::make(widthPx, heightPx, kScale);
    if (opaque) glyphs->fill(platform::Pixel{30, 30, 30, 255});
    for (const auto& run : runs) {
      const int c0 = static_cast<int>((run.minX - kRegionMinX) * kScale);
      const int c1 = static_cast<int>((run.maxX - kRegionMinX) * kScale);
      const auto a = static_cast<std::uint8_t>(run.alpha);
      // Rows 8 to 40 are 4 to 20 pt, which is why the expected boxes start at y 4 and are 16 high.
      // Runs are painted in the order given, so a faint wide run has to come before the strong one
      // inside it.
      glyphs->fill(platform::PixelRect{c0, 8, c1 - c0, std::min(32, heightPx - 8)}, platform::Pixel{0, 0, 0, a});
    }
    DodiRerCaptureSet set;
    set.glyphs = glyphs;
    set.background = platform::Image::make(widthPx, heightPx, kScale);
    set.scale = kScale;
    set.rectPt = Rect::make(kRegionMinX, 0, widthPx / kScale, heightPx / kScale);
    return set;
  }

  static TightBarItem item(const std::string& id, double minX, double width, bool own = false) {
    return TightBarItem{id, Rect::make(minX, 0, width, 24), own, std::nullopt};
  }

  // The layout's drawn list stays empty, so a reading has nothing to compare with until shown()
  // has put a previous state into the controller.
  static cover::TightState request(std::vector<TightBarItem> items) {
    cover::TightState state;
    state.inputs.screen = screen();
    state.inputs.regionMinX = kRegionMinX;
    state.inputs.items = std::move(items);
    state.region = Rect::make(kRegionMinX, 0, screen().frame.maxX() - kRegionMinX, 24);
    state.scale = kScale;
    state.barHeightPt = 24;
    return state;
  }

  // A presentation already shown for `state` that drew these items with these source widths.
  void shown(const cover::TightState& state,
             const std::vector<std::pair<std::string, double>>& drawn) {
    // Copies the request and adds a drawn entry for each named item it contains; an id the request
    // lacks is skipped. The copy keeps the icon frames unchanged, so a later reading sees the same
    // icons in the same places.
    auto previous = state;
    for (const auto& [id, width] : drawn) {
      for (const auto& each : state.inputs.items) {
        if (each.id != id) continue;
        const Rect source = Rect::make(each.frame.minX(), 0, width, 24);
        previous.layout.drawn.push_back({id, source, source});
      }
    }
    cover.packed().stateForTesting() = previous;
    // The shown region is what makes the cover count as up. Without it, pending follow-ups and
    // highlight re-reads fire but ask for no refresh.
    cover.shownRegionForTesting() = CoverRegion{kRegionMinX, screen().frame.maxX(), 24};
  }

  // Counts over the whole log so far, not since the last check, so expected numbers add up across
  // the steps of a test and across several controllers.
  int logged(const std::string& fragment) const {
    return occurrences(log(), fragment);
  }

  static std::vector<std::string> ids(const std::vector<Box>& boxes) {
    std::vector<std::string> out;
    for (const auto& box : boxes) out.push_back(box.id);
    return out;
  }

  DodiRerCoverController cover;
  int pixelRefreshes = 0;
  int backdropRefreshes = 0;
};

// --- Reading a clean photograph ---

TEST_F(DodiRerCoverInkTest, AFirstPresentationReadsBoxesPeaksAndFaintEdgesWithoutRefusing) {
  const auto state = request({item("a", 1100, 20), item("b", 1200, 20), item("own", 1400, 24, true)});
  // The ink of b has a fringe of alpha 30 from 1203 to 1204 before its body of alpha 200. The box
  // includes the fringe, 1203 to 1216, and the fringe is also reported as a faint edge of 1 pt on
  // the left and 0 on the right.
  const auto set = photo({{1104, 1116, 255}, {1203, 1204, 30}, {1204, 1216, 200}, {1404, 1420, 255}});

  // Asking to refuse dimmed icons has no effect here: no peaks have been accepted yet, so there is
  // nothing to call fainter.
  const auto ink = cover.inkReading().readTightInk(set, state, /*refuseDimmed=*/true);

  ASSERT_TRUE(ink.has_value()) << log();
  EXPECT_EQ(ink->widthPx, 880);
  EXPECT_EQ(ink->heightPx, 48);
  EXPECT_EQ(ink->glyphBytes.size(), 880u * 48 * 4);
  EXPECT_THAT(ink->ownIDs, ElementsAre("own"));
  EXPECT_THAT(ids(ink->inkBoxes), ElementsAre("a", "b", "own"));
  EXPECT_EQ(ink->inkBoxes[0].rect, Rect::make(1104, 4, 12, 16));
  EXPECT_EQ(ink->inkBoxes[1].rect, Rect::make(1203, 4, 13, 16));
  EXPECT_THAT(ink->highlightBoxes, IsEmpty());
  ASSERT_EQ(ink->inkPeaks.size(), 3u);
  EXPECT_EQ(ink->inkPeaks[0].peak, 255);
  EXPECT_EQ(ink->inkPeaks[1].peak, 200);
  EXPECT_EQ(ink->keptBoxes, ink->inkBoxes);
  EXPECT_EQ(ink->faintEdges.at("b"), (DodiRerGlyphBoxes::FaintEdge{1, 0}));
  EXPECT_FALSE(cover.packed().lastPresentSawWidthChange());
  EXPECT_EQ(logged("REFUSED"), 0);
}

TEST_F(DodiRerCoverInkTest, APictureWithoutRowsOrWithoutAPictureGivesNoBoxesAndNoPeaks) {
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  // A picture of zero rows and a missing picture both give an empty reading, not a refusal, so a
  // caller must not take a returned value as proof that ink was found.
  for (const bool missing : {false, true}) {
    auto set = photo({}, /*heightPx=*/0);
    if (missing) set.glyphs.reset();
    const auto ink = cover.inkReading().readTightInk(set, state, true);
    ASSERT_TRUE(ink.has_value());
    EXPECT_THAT(ink->inkBoxes, IsEmpty());
    EXPECT_THAT(ink->inkPeaks, IsEmpty());
    EXPECT_THAT(ink->faintEdges, IsEmpty());
  }
}

// --- The solid bar of a full-screen application ---

TEST_F(DodiRerCoverInkTest, ASolidBarSuspendsTheCoverAndLearnsItsBarUntilAClearBarResumesIt) {
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  // The paint covers every pixel with alpha 255, so the whole bar reads as ink; that is what
  // separates a solid bar from icons on a clear one.
  const auto solid = photo({}, 48, /*opaque=*/true);

  const auto refused = cover.inkReading().readTightInk(solid, state, false);

  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, Kind::solidBar);
  EXPECT_EQ(logged("REFUSED showTight: solid bar (full-screen app's bar)"), 1);
  EXPECT_TRUE(cover.solidBarPause().suspendedForSolidBar());
  ASSERT_EQ(cover.fullScreenBar().bars().size(), 1u);
  const auto bar = platform::WindowServer::window(*cover.fullScreenBar().bars().begin());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->name, "Dodirer");

  // One clear photograph is enough to undo both effects of the solid one: the pause ends and the
  // learnt bar window is forgotten.
  ASSERT_TRUE(cover.inkReading().readTightInk(photo({{1104, 1116}, {1404, 1420}}), state, false).has_value());
  EXPECT_FALSE(cover.solidBarPause().suspendedForSolidBar());
  EXPECT_THAT(cover.fullScreenBar().bars(), IsEmpty());
  EXPECT_EQ(logged("COVER resumed - desktop bar back"), 1);
}

// --- Comparison with the presentation shown before ---

TEST_F(DodiRerCoverInkTest, AnIconDrawnBeforeThatLostItsInkInPlaceRefuses) {
  const auto state = request({item("a", 1100, 20), item("b", 1200, 20), item("own", 1400, 24, true)});
  // The lost-ink check needs b to have been drawn before and its frame to be unmoved. The new
  // photograph has ink for a and own only, so b alone is named.
  shown(state, {{"a", 20}, {"b", 20}, {"own", 24}});
  // The stored reason becomes the word after REFUSED in the log; the other tests leave it alone
  // and see showTight.
  cover.packed().reasonForTesting() = "refreshTightPixels";

  const auto refused = cover.inkReading().readTightInk(photo({{1104, 1116}, {1404, 1420}}), state, false);

  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), TightCoverGap::lostInk({"b"}));
  EXPECT_EQ(logged("REFUSED refreshTightPixels: lost ink b"), 1);
}

TEST_F(DodiRerCoverInkTest, WidthsChangeOnlyByMoreThanOnePointAgainstThePreviousSource) {
  struct Case {
    const char* what;
    double previousWidth;  // the box reads 12 pt wide
    bool changed;
  };
  const std::vector<Case> cases = {
      {"same width", 12, false},
      {"1.0 pt narrower than before", 13, false},
      {"1.01 pt narrower than before", 13.01, true},
      {"1.0 pt wider than before", 11, false},
      {"1.01 pt wider than before", 10.99, true},
  };
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  for (const auto& c : cases) {
    // Own is drawn 16 pt wide, the same as its ink from 1404 to 1420, so only the width of a can
    // set the flag. Exactly 1.0 pt either way must not count.
    shown(state, {{"a", c.previousWidth}, {"own", 16}});
    ASSERT_TRUE(cover.inkReading().readTightInk(photo({{1104, 1116}, {1404, 1420}}), state, false).has_value())
        << c.what;
    EXPECT_EQ(cover.packed().lastPresentSawWidthChange(), c.changed) << c.what;
  }
}

TEST_F(DodiRerCoverInkTest, DimmedIconsRefuseOnlyWhenAskedAndASecondLookThatReadsThemTheSameIsAccepted) {
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  shown(state, {{"a", 12}, {"own", 16}});
  cover.inkReading().setAcceptedPeaksForTesting({{"a", 200}, {"own", 255}});
  const auto faint = photo({{1104, 1116, 100}, {1404, 1420}});

  // Accepting the faint picture without the check must not lower the accepted peak of a: the
  // refusal below still compares against 200, and 100 is under 0.6 * 200 = 120.
  EXPECT_TRUE(cover.inkReading().readTightInk(faint, state, /*refuseDimmed=*/false).has_value());
  EXPECT_EQ(logged("bar dimmed"), 0);

  const auto refused = cover.inkReading().readTightInk(faint, state, true);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), TightCoverGap::barDimmed({"a"}));
  EXPECT_EQ(logged("REFUSED showTight: bar dimmed a 200->100 - picture kept"), 1);
  // The refusal leaves two things behind: the refused ids and an ordered settle shot. They let the
  // next reading tell a lasting change from a passing dim.
  EXPECT_THAT(cover.inkReading().dimRefusedIDs(), ElementsAre("a"));
  EXPECT_TRUE(cover.packed().settleWork());

  // The same picture again counts as the second look: a was refused before and reads 100 once
  // more, so the fainter peak is taken as real.
  EXPECT_TRUE(cover.inkReading().readTightInk(faint, state, true).has_value());
  EXPECT_EQ(logged("REPAINT uses fainter icons - a second look read them the same: a 200->100"), 1);
}

// --- Fainter icons, checked on their own ---

TEST_F(DodiRerCoverInkTest, FainterMeansBelowSixTenthsOfAnAcceptedPeakAboveOne) {
  struct Case {
    const char* what;
    int accepted;
    int now;
    bool drawn;
    bool fainter;
  };
  const std::vector<Case> cases = {
      {"59 against 100", 100, 59, true, true},
      {"60 against 100", 100, 60, true, false},
      {"an accepted peak of 1", 1, 0, true, false},
      {"an icon not drawn last time", 100, 10, false, false},
  };
  const auto set = photo({});
  for (const auto& c : cases) {
    // A refusal is remembered and makes an equal second look pass, so each case needs its own
    // controller to be judged as a first look.
    DodiRerCoverController fresh;
    fresh.inkReading().setAcceptedPeaksForTesting({{"a", c.accepted}});
    const std::set<std::string> drawn = c.drawn ? std::set<std::string>{"a"} : std::set<std::string>{};
    const auto gap = fresh.inkReading().dimmedRefusal({{"a", c.now}}, drawn, screen(), false, set);
    EXPECT_EQ(gap.has_value(), c.fainter) << c.what;
  }
  DodiRerCoverController fresh;
  fresh.inkReading().setAcceptedPeaksForTesting({{"a", 100}});
  EXPECT_FALSE(fresh.inkReading().dimmedRefusal({}, {"a"}, screen(), false, set)) << "no peaks at all";
}

TEST_F(DodiRerCoverInkTest, ASettleShotAcceptsFainterIconsOnABrightBarButADimmedBarRefusesEveryTime) {
  const auto set = photo({});
  cover.inkReading().setAcceptedPeaksForTesting({{"a", 100}});
  // On a bright bar a settle shot is itself the second look: it is accepted without an earlier
  // refusal and orders no further shot.
  EXPECT_FALSE(cover.inkReading().dimmedRefusal({{"a", 10}}, {"a"}, screen(), /*settleShot=*/true, set));
  EXPECT_FALSE(cover.packed().settleWork());

  const auto other = driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  // With the active bar on the other display, the cover's own bar is dimmed by the system.
  // Repeated looks then prove nothing about the icons, so even settle shots are refused.
  driver.setActiveBarDisplay(other);
  for (const bool settleShot : {false, true, true}) {
    cover.packed().settleWorkForTesting().reset();
    const auto gap = cover.inkReading().dimmedRefusal({{"a", 10}}, {"a"}, screen(), settleShot, set);
    ASSERT_TRUE(gap.has_value());
    // Only an ordinary reading orders a settle shot. A refused settle shot orders no other, which
    // would otherwise repeat for as long as the bar stays dimmed.
    EXPECT_EQ(static_cast<bool>(cover.packed().settleWork()), !settleShot);
  }
  EXPECT_EQ(logged("REFUSED showTight: bar dimmed a 100->10 (active bar on another screen) - picture kept"), 3);
}

// A click on another display's bar makes that bar the active one before the window server says
// so; until the prediction runs out, the cover's bar counts as dimmed.
TEST_F(DodiRerCoverInkTest, APredictedActiveBarElsewhereDimsTheCoversBarUntilThePredictionRunsOut) {
  const auto set = photo({});
  const auto other = driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  driver.setActiveBarDisplay(screen().number);
  // The prediction holds for 5 seconds and outranks the active display set just above. The settle
  // shot below, which a bright bar would accept, is therefore refused.
  cover.barBrightness().predictActiveBar(other, platform::Clock::now() + 5);
  cover.inkReading().setAcceptedPeaksForTesting({{"a", 100}});
  EXPECT_TRUE(cover.inkReading().dimmedRefusal({{"a", 10}}, {"a"}, screen(), /*settleShot=*/true, set));
  EXPECT_EQ(logged("REFUSED showTight: bar dimmed a 100->10 (active bar on another screen) - picture kept"), 1);

  // Six seconds pass the 5 second limit, so the same call with the same peaks is now accepted.
  driver.advance(6);
  EXPECT_FALSE(cover.inkReading().dimmedRefusal({{"a", 10}}, {"a"}, screen(), /*settleShot=*/true, set))
      << "an expired prediction is ignored: the window server's own bar is bright";
  EXPECT_EQ(logged("REPAINT uses fainter icons - a second look read them the same: a 100->10"), 1);
}

// --- An overlay over the bar, and overlapping ink ---

TEST_F(DodiRerCoverInkTest, AnOverlayOrdersASettleShotNamingItsOwnerOrAQuestionMarkAndGoesOn) {
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  for (const auto& owner : std::vector<std::optional<std::string>>{"Screen Ruler", std::nullopt}) {
    auto set = photo({{1104, 1116}, {1404, 1420}});
    set.foreignOverlayWasUp = true;
    set.foreignOverlayOwner = owner;
    // Clears the order left by the pass before, so the check below proves that this overlay
    // ordered its own settle shot.
    cover.packed().settleWorkForTesting().reset();
    EXPECT_TRUE(cover.inkReading().readTightInk(set, state, false).has_value());
    EXPECT_TRUE(cover.packed().settleWork());
  }
  // The line break in the fragment pins the end of the log line, so a longer owner name would not
  // match.
  EXPECT_EQ(logged("WHY settle shot ordered - overlay from Screen Ruler\n"), 1);
  EXPECT_EQ(logged("WHY settle shot ordered - overlay from ?\n"), 1);
}

TEST_F(DodiRerCoverInkTest, OverlappingInkPassesOnlyWhollyLeftOfOurOwnInk) {
  // One icon's frame holds another's; their ink runs together from 1102 to 1138.
  const std::vector<TightBarItem> pair = {item("a", 1100, 40), item("b", 1110, 29.5)};
  struct Case {
    const char* what;
    std::optional<TightBarItem> own;
    std::vector<Ink> ownInk;
    bool refused;
  };
  // The pair may pass only if our own ink exists and starts to the right of both boxes. Own ink at
  // 1404 allows it; no own ink, or own ink at 1024, leads to a refusal.
  const std::vector<Case> cases = {
      {"own ink right of both", item("own", 1400, 24, true), {{1404, 1420}}, false},
      {"own icon without ink", item("own", 1400, 24, true), {}, true},
      {"own ink left of the pair", item("own", 1020, 24, true), {{1024, 1040}}, true},
  };
  for (const auto& c : cases) {
    auto items = pair;
    items.push_back(*c.own);
    auto runs = c.ownInk;
    runs.push_back({1102, 1138});
    DodiRerCoverController fresh;
    const auto ink = fresh.inkReading().readTightInk(photo(runs), request(items), false);
    EXPECT_EQ(!ink.has_value(), c.refused) << c.what;
    if (c.refused && !ink.has_value()) {
      EXPECT_EQ(ink.error(), TightCoverGap::overlappingBoxes({"a / b"})) << c.what;
    }
  }
  EXPECT_EQ(logged("REFUSED showTight: overlapping boxes a/b\n"), 2);
}

// --- Our own ink off its frame ---

TEST_F(DodiRerCoverInkTest, OwnInkOffItsFrameIsLoggedOncePerNewSetAndAsksForAnotherRead) {
  // The ink of own is centred at 1403 in a frame centred at 1412, while own2 has both centres at
  // 1382. In the second photograph the ink of own2 shrinks to 1370 to 1375.5 and is off as well.
  const auto oneOff = request({item("a", 1100, 20), item("own", 1400, 24, true), item("own2", 1370, 24, true)});
  const auto set = photo({{1104, 1116}, {1400, 1406}, {1374, 1390}});
  const auto bothOff = photo({{1104, 1116}, {1400, 1406}, {1370, 1375.5}});

  ASSERT_TRUE(cover.inkReading().readTightInk(set, oneOff, false).has_value());
  EXPECT_TRUE(cover.packed().lastPresentSawWidthChange());
  // The width-change flag is what asks for another read. Setting it again for an unchanged set
  // would ask without end, so only a new set of off-frame ink raises it.
  ASSERT_TRUE(cover.inkReading().readTightInk(set, oneOff, false).has_value());
  EXPECT_FALSE(cover.packed().lastPresentSawWidthChange()) << "the same icon off its frame again";
  ASSERT_TRUE(cover.inkReading().readTightInk(bothOff, oneOff, false).has_value());
  EXPECT_TRUE(cover.packed().lastPresentSawWidthChange());

  EXPECT_EQ(logged("WHY own ink off its frame: own 1400.0..1406.0 - one more read once the bar settles"), 1);
  EXPECT_EQ(
      logged("WHY own ink off its frame: own 1400.0..1406.0, own2 1370.0..1375.5 - one more read once the bar settles"),
      1);
  // The remembered entries carry the positions as well as the ids, in the same form as the log
  // lines.
  EXPECT_EQ(cover.inkReading().ownInkOffFrame(), (std::set<std::string>{"own 1400.0..1406.0", "own2 1370.0..1375.5"}));
}

// --- The resting right edge ---

TEST_F(DodiRerCoverInkTest, AFirstRightEdgeIsRememberedAndPhotographedAgainOnceWhileACoverIsUp) {
  const auto state = request({item("a", 1100, 20), item("own", 1400, 24, true)});
  const auto set = photo({{1104, 1116}, {1404, 1420}});

  ASSERT_TRUE(cover.inkReading().readTightInk(set, state, false).has_value());
  ASSERT_TRUE(cover.inkReading().restingRightEdge());
  EXPECT_EQ(cover.inkReading().restingRightEdge()->box, Rect::make(1404, 4, 16, 16));
  EXPECT_EQ(cover.inkReading().restingRightEdge()->screenMaxX, screen().frame.maxX());
  // The cover is put up only after the reading that ordered the follow-up. That is enough, because
  // the follow-up looks for a cover when it fires, 4.5 seconds later, not when it is ordered.
  shown(state, {{"a", 12}, {"own", 16}});
  driver.advance(4.49);
  EXPECT_EQ(pixelRefreshes, 0);
  driver.advance(0.01);
  EXPECT_EQ(pixelRefreshes, 1);
  EXPECT_EQ(logged("WHY resting-edge follow-up photo"), 1);

  // The same edge on the same screen orders nothing more.
  ASSERT_TRUE(cover.inkReading().readTightInk(set, state, false).has_value());
  driver.advance(10);
  EXPECT_EQ(pixelRefreshes, 1);
}

TEST_F(DodiRerCoverInkTest, ARestingEdgeFollowUpWithNoCoverUpDoesNothing) {
  ASSERT_TRUE(cover.inkReading()
                  .readTightInk(photo({{1404, 1420}}), request({item("own", 1400, 24, true)}), false)
                  .has_value());
  // Five seconds are past the 4.5 second delay, so the follow-up has had its turn and left neither
  // a refresh nor a log line.
  driver.advance(5);
  EXPECT_EQ(pixelRefreshes, 0);
  EXPECT_EQ(logged("WHY resting-edge"), 0);
}

// --- Highlights in a photograph ---

TEST_F(DodiRerCoverInkTest, AHighlightedItemIsPackedAtItsNormalBoxAndItsWideBoxIsKeptAsAHighlightBox) {
  const auto state = request({item("menu", 1100, 20), item("own", 1400, 24, true)});
  // Faint highlight ink from the frame's left edge to 24 pt past its right, the icon within.
  const auto set = photo({{1100, 1144, 40}, {1104, 1116, 255}, {1404, 1420}});

  const auto ink = cover.inkReading().readTightInk(set, state, false);

  ASSERT_TRUE(ink.has_value());
  // Nothing has been learnt for this place yet, so the box is the frame less 6 pt on each side:
  // 1100 + 6 = 1106, and 20 - 12 = 8 wide.
  EXPECT_EQ(ink->inkBoxes[0], (Box{"menu", Rect::make(1106, 4, 8, 16)}));
  EXPECT_THAT(ink->highlightBoxes, ElementsAre(Box{"highlight-menu", Rect::make(1100, 4, 44, 16)}));
  EXPECT_EQ(logged("HIGHLIGHT menu drawn highlighted"), 1);
}

// Feeds boxes and frames straight to the highlight step, without a photograph, and supplies the
// spill peak through a callback.
class DodiRerHighlightTest : public DodiRerCoverInkTest {
 protected:
  // The spill peak every box reads past its frame.
  int peak = 40;
  std::vector<Box> unhighlighted(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                 const std::set<std::string>& own = {}) {
    // The callback reads the peak member when it is called, so a test can change it between calls
    // to turn highlights into pills.
    return cover.inkReading().unhighlighted(boxes, frames, own, screen(),
                                            [this](const Rect&, const Rect&) { return peak; });
  }
  // A 20 pt frame at 1128 and its box, as wide as `boxWidth`, from the frame's left edge.
  static Frame frameAt(const std::string& id, double minX, double width = 20) {
    return {id, Rect::make(minX, 0, width, 24)};
  }
  static Box boxAt(const std::string& id, double minX, double width) { return {id, Rect::make(minX, 3, width, 18)}; }
};

TEST_F(DodiRerHighlightTest, TheSpillShapeIsAHighlightBelowPeak65AndTheIconsOwnPillFrom65) {
  struct Case {
    const char* what;
    double frameWidth;
    double boxMinX;
    double boxWidth;
    int peak;
    bool replaced;
  };
  // All limits are inclusive on the highlight side: at most 0.5 pt in from the frame's left edge,
  // at least 4 pt past its right, a frame of at least 14 pt. In the first case the frame ends at
  // 1148 and the box at 1178, 30 pt past. The peak must stay below 65.
  const std::vector<Case> cases = {
      {"faint ink 30 pt past a 20 pt frame", 20, 1128, 50, 40, true},
      {"peak 64", 20, 1128, 50, 64, true},
      {"peak 65 is a pill", 20, 1128, 50, 65, false},
      {"ink starting 0.5 pt in", 20, 1128.5, 49.5, 40, true},
      {"ink starting 0.6 pt in", 20, 1128.6, 49.4, 40, false},
      {"ink reaching 4 pt past", 20, 1128, 24, 40, true},
      {"ink reaching 3.9 pt past", 20, 1128, 23.9, 40, false},
      {"a 14 pt frame", 14, 1128, 40, 40, true},
      {"a 13 pt frame", 13, 1128, 40, 40, false},
  };
  for (const auto& c : cases) {
    // The step remembers learnt boxes and counts highlights, so a new controller keeps one case
    // from influencing the next.
    DodiRerCoverController fresh;
    const auto box = boxAt("x", c.boxMinX, c.boxWidth);
    const auto out = fresh.inkReading().unhighlighted({box}, {frameAt("x", 1128, c.frameWidth)}, {}, screen(),
                                                      [&](const Rect&, const Rect&) { return c.peak; });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rect != box.rect, c.replaced) << c.what;
  }
}

TEST_F(DodiRerHighlightTest, AHighlightTakesTheBoxLearntForItsPlaceOrItsFrameLessSixPointsEachSide) {
  const auto frame = frameAt("x", 1128);  // 1440 - 1128 = 312 from the right, 20 wide
  const auto wide = boxAt("x", 1128, 50);

  // The height and top come from the box as read; only the left edge and width are replaced, here
  // by 1128 + 6 = 1134 and 20 - 12 = 8.
  EXPECT_EQ(unhighlighted({wide}, {frame}), (std::vector<Box>{{"x", Rect::make(1134, 3, 8, 18)}}));

  // A clean photograph teaches the normal box for "312/20".
  EXPECT_EQ(unhighlighted({boxAt("x", 1130, 15)}, {frame}), (std::vector<Box>{boxAt("x", 1130, 15)}));
  ASSERT_TRUE(cover.inkReading().normalGlyphBoxes().contains("312/20"));
  EXPECT_EQ(unhighlighted({wide}, {frame}), (std::vector<Box>{{"x", Rect::make(1130, 3, 15, 18)}}));

  // A 13 pt frame teaches nothing; a box reaching past its frame teaches nothing.
  (void)unhighlighted({boxAt("y", 1200, 10)}, {frameAt("y", 1200, 13)});
  (void)unhighlighted({boxAt("z", 1300, 21)}, {frameAt("z", 1300)});
  // Frames under 14 pt are never judged as highlights, and a box past its frame may already be
  // touched by one. Learning from the z box, which ends at 1321 against a frame end of 1320, could
  // store a wrong normal box.
  EXPECT_EQ(cover.inkReading().normalGlyphBoxes().size(), 1u);
}

TEST_F(DodiRerHighlightTest, ThePlaceKeyCountsFromTheScreensRightEdgeAndRoundsHalvesAway) {
  (void)unhighlighted({boxAt("x", 1128, 15)}, {frameAt("x", 1128, 24)});
  (void)unhighlighted({boxAt("y", 1000.5, 10)}, {frameAt("y", 1000.5, 14.5)});
  // The key is the distance from the right edge, 1440 - 1128 = 312, and the width of the frame,
  // 24, not that of the box, 15.
  EXPECT_TRUE(cover.inkReading().normalGlyphBoxes().contains("312/24"));
  EXPECT_TRUE(cover.inkReading().normalGlyphBoxes().contains("440/15"));  // 439.5 and 14.5 round away from zero
}

TEST_F(DodiRerHighlightTest, ANeighbourSpillingTowardsAHighlightIsTouchingUnder14Points) {
  struct Case {
    const char* what;
    double neighbourMinX;  // its 20 pt frame; the highlighted frame starts at 1128
    bool touching;
  };
  const std::vector<Case> cases = {
      {"10 pt apart", 1098, true},
      {"13.9 pt apart", 1094.1, true},
      {"14 pt apart", 1094, false},
  };
  for (const auto& c : cases) {
    DodiRerCoverController fresh;
    // The neighbour's box begins 2 pt into its frame and is 19 wide, so it sticks out 1 pt towards
    // the highlight. With its frame at 1098 the frame ends at 1118, 10 pt before 1128.
    const std::vector<Box> boxes = {boxAt("n", c.neighbourMinX + 2, 19), boxAt("x", 1128, 50)};
    const std::vector<Frame> frames = {frameAt("n", c.neighbourMinX), frameAt("x", 1128)};
    const auto out = fresh.inkReading().unhighlighted(
        boxes, frames, {}, screen(), [](const Rect& box, const Rect&) { return box.minX() >= 1128 ? 40 : 0; });
    EXPECT_EQ(out[0].rect != boxes[0].rect, c.touching) << c.what;
  }
  // Spilling left towards a highlight to its left counts too.
  DodiRerCoverController fresh;
  // Here n starts at 1156, 2 pt left of its frame at 1158, towards the highlighted frame ending at
  // 1148. The frames are 10 pt apart, so n falls back to 1158 + 6 = 1164, 8 wide.
  const auto out =
      fresh.inkReading().unhighlighted({boxAt("x", 1128, 50), boxAt("n", 1156, 10)},
                                       {frameAt("x", 1128), frameAt("n", 1158)}, {}, screen(),
                                       [](const Rect& box, const Rect&) { return box.minX() < 1150 ? 40 : 0; });
  EXPECT_EQ(out[1].rect, Rect::make(1164, 3, 8, 18));
}

TEST_F(DodiRerHighlightTest, OurOwnItemsAndItemsWithoutAFrameAreNeverChanged) {
  // All three boxes have the spill shape. The first is in the set of our own items and the second
  // has no frame to compare with, so only x is replaced, and the output keeps the input order.
  const std::vector<Box> boxes = {boxAt("own", 1128, 50), boxAt("stray", 1300, 50), boxAt("x", 1200, 50)};
  const auto out = unhighlighted(boxes, {frameAt("own", 1128), frameAt("x", 1200)}, {"own"});
  EXPECT_EQ(out[0], boxes[0]);
  EXPECT_EQ(out[1], boxes[1]);
  EXPECT_NE(out[2], boxes[2]);
  EXPECT_EQ(logged("HIGHLIGHT x drawn"), 1);
}

TEST_F(DodiRerHighlightTest, ThePillLineIsWrittenOncePerChangeOfThePillItems) {
  peak = 200;
  const std::vector<Frame> frames = {frameAt("p", 1128), frameAt("q", 1200)};
  (void)unhighlighted({boxAt("p", 1128, 50)}, frames);
  (void)unhighlighted({boxAt("p", 1128, 50)}, frames);
  (void)unhighlighted({boxAt("p", 1128, 50), boxAt("q", 1200, 50)}, frames);
  (void)unhighlighted({}, frames);
  (void)unhighlighted({boxAt("p", 1128, 50)}, frames);
  // The five calls see p, p, p and q, nothing, then p. The line is written when the set differs
  // from the last one and is not empty, so p alone is logged twice: the empty call in between
  // makes it new again.
  EXPECT_EQ(logged("PILL p 200 (alpha past the frame) - its own filled pill, packed whole, not a highlight"), 2);
  EXPECT_EQ(logged("PILL p 200, q 200 (alpha past the frame)"), 1);
  EXPECT_EQ(logged("PILL"), 3);
  EXPECT_EQ(logged("HIGHLIGHT"), 0);
}

// --- Reading the bar again while a highlight shows ---

TEST_F(DodiRerHighlightTest, AHighlightIsReadAgainAfter2ThenEvery3SecondsAtMost41TimesInARow) {
  cover.shownRegionForTesting() = CoverRegion{1000, 1440, 24};
  const std::vector<Frame> frames = {frameAt("x", 1128)};
  // Each re-read is answered with another highlighted photograph.
  cover.hooks.onNeedsPixelRefresh = [&] {
    ++pixelRefreshes;
    (void)unhighlighted({boxAt("x", 1128, 50)}, frames);
  };
  (void)unhighlighted({boxAt("x", 1128, 50)}, frames);
  driver.advance(1.99);
  EXPECT_EQ(pixelRefreshes, 0);
  driver.advance(0.01);
  EXPECT_EQ(pixelRefreshes, 1);
  driver.advance(2.99);
  EXPECT_EQ(pixelRefreshes, 1);
  driver.advance(0.01);
  EXPECT_EQ(pixelRefreshes, 2);
  // Two re-reads have run by now, and 3 * 39 seconds bring 39 more: 41 in all. The photograph
  // after the last one orders none, which the further 60 seconds confirm.
  driver.advance(3 * 39);
  EXPECT_EQ(pixelRefreshes, 41);
  driver.advance(60);
  EXPECT_EQ(pixelRefreshes, 41);
  EXPECT_EQ(cover.inkReading().highlightRereads(), 41);
  EXPECT_EQ(logged("HIGHLIGHT x drawn highlighted or touching a highlight (menu or panel open) - packed at the normal "
                   "glyph box, bar read again in 2 s"),
            1);
  // The first photograph logs 2 s and the answers to re-reads 1 to 40 log 3 s; the answer to the
  // 41st logs no delay.
  EXPECT_EQ(logged("bar read again in 3 s"), 40);

  // A clean photograph starts the count again.
  (void)unhighlighted({boxAt("x", 1130, 15)}, frames);
  // The count covers highlights in a row, so one clean photograph sets it to 0 and the next
  // highlight starts at 2 seconds again.
  EXPECT_EQ(cover.inkReading().highlightRereads(), 0);
  (void)unhighlighted({boxAt("x", 1128, 50)}, frames);
  EXPECT_EQ(logged("bar read again in 2 s"), 2);
}

TEST_F(DodiRerHighlightTest, AReReadWaitsUntil8SecondsAfterAScreenChange) {
  cover.shownRegionForTesting() = CoverRegion{1000, 1440, 24};
  DodiRerCapture::noteScreens();
  // Three of the 8 seconds have passed, leaving 5. That is longer than the usual first delay of 2
  // seconds, so the longer wait is used.
  driver.advance(3);
  (void)unhighlighted({boxAt("x", 1128, 50)}, {frameAt("x", 1128)});
  EXPECT_EQ(logged("bar read again in 5 s"), 1);
  driver.advance(4.99);
  EXPECT_EQ(pixelRefreshes, 0);
  driver.advance(0.01);
  EXPECT_EQ(pixelRefreshes, 1);
}

TEST_F(DodiRerHighlightTest, EachCallReplacesThePendingReReadAndNoneRunsWithoutACover) {
  const std::vector<Frame> frames = {frameAt("x", 1128)};
  cover.shownRegionForTesting() = CoverRegion{1000, 1440, 24};
  (void)unhighlighted({boxAt("x", 1128, 50)}, frames);
  // One second into the 2 second wait, the clean photograph must cancel the pending re-read and
  // not merely leave it unrepeated.
  driver.advance(1);
  (void)unhighlighted({boxAt("x", 1130, 15)}, frames);  // gone: the pending re-read is cancelled
  driver.advance(10);
  EXPECT_EQ(pixelRefreshes, 0);

  (void)unhighlighted({boxAt("x", 1128, 50)}, frames);
  // The region is cleared while a re-read is pending, so the check for a cover has to be made when
  // the re-read fires.
  cover.shownRegionForTesting().reset();
  driver.advance(10);
  EXPECT_EQ(pixelRefreshes, 0);
}

TEST_F(DodiRerHighlightTest, TheNoHighlightTestSwitchOrdersNoReRead) {
  // The file has to be written before the step runs. The switch stops the re-read, its count and
  // its log line, but not the replacement of the box.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nohl\n");
  cover.shownRegionForTesting() = CoverRegion{1000, 1440, 24};
  const auto out = unhighlighted({boxAt("x", 1128, 50)}, {frameAt("x", 1128)});
  EXPECT_EQ(out[0].rect, Rect::make(1134, 3, 8, 18)) << "the box is still put back";
  driver.advance(10);
  EXPECT_EQ(pixelRefreshes, 0);
  EXPECT_EQ(cover.inkReading().highlightRereads(), 0);
  EXPECT_EQ(logged("HIGHLIGHT"), 0);
}

}  // namespace
