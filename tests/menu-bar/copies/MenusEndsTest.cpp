/*
 * Exercises how the end of the menus on a bar is picked when several candidate x positions are
 * given. rawMenusEndOnBar answers at once, from a stored answer if one matches and otherwise with
 * the first candidate on the bar, and may queue a check by photo. The check runs on a later turn,
 * and drawnEndShot compares the ink in the photo with the candidates and stores the outcome per
 * display under a key of ends and menu owner. Most tests therefore ask, let the driver run until
 * idle, and then look at the stored entry, the log and the number of captures.
 */
#include "tests/menu-bar/colour/CoverLooksWorld.h"

#include "menu-bar/copies/MenusEnds.h"
#include "platform/sim/CaptureWorld.h"

namespace {

using covertest::CoverLooksWorldTest;
using DisplayID = DodiRerCoverController::DisplayID;

class CoverLooksMenusEndTest : public CoverLooksWorldTest {
 protected:
  void SetUp() override {
    CoverLooksWorldTest::SetUp();
    side = addSide();
    driver.advance(5);
    busy = driver.launchApp("Busy", 1);
    // The front application is part of the key of a stored answer, so the tests need a known one.
    driver.activateApp(busy);
    driver.runUntilIdle();
  }
  platform::Screen sideScreen() const { return screenOf(side); }
  // Ends on the side display's bar, in its own x (it starts at 1440).
  static std::vector<double> onSide(std::vector<double> xs) {
    for (double& x : xs) x += 1440;
    return xs;
  }
  // Counts from the start of the world, set-up included, so tests compare it with a count taken
  // earlier.
  std::size_t shots() const { return driver.captureCalls().size(); }
  DisplayID side = 0;
  pid_t busy = 0;
};

TEST_F(CoverLooksMenusEndTest, TheFrontMenusEndKeepsItsOffsetOnlyInsideAScreen) {
  // 1940 lies on the side display, which starts at 1440, so the offset is 500.
  cover.menusEnds().setFrontMenusEndSeen(1940);
  ASSERT_TRUE(cover.menusEnds().frontMenusOffsetSeen());
  EXPECT_EQ(cover.menusEnds().frontMenusOffsetSeen()->pid, busy);
  EXPECT_EQ(cover.menusEnds().frontMenusOffsetSeen()->offset, 500);
  // Each of these replaces the end itself but leaves the offset alone. 0.0 is the left edge of the
  // main display and does not count as inside it.
  for (const double x : {0.0, -5.0, 99999.0}) {
    cover.menusEnds().setFrontMenusEndSeen(x);
    EXPECT_EQ(cover.menusEnds().frontMenusEndSeen(), x);
    EXPECT_EQ(cover.menusEnds().frontMenusOffsetSeen()->offset, 500) << x;
  }
}

TEST_F(CoverLooksMenusEndTest, EndsOffTheBarOrMergedAnswerTheFirstWithoutAPhoto) {
  const std::size_t before = shots();
  // 1500 lies beyond the 1440 pt wide bar, which leaves a single candidate and nothing to check.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(screen(), {500, 1500}), 500);
  // Ends 1.5 pt apart count as one, and the answer is the first given, not the lower.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(screen(), {1001.5, 1000}), 1001.5);
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(screen(), {1500, 2000}), std::nullopt);
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().empty());
  EXPECT_EQ(shots(), before);
  // 2.5 pt apart they are two ends. The first is answered for now and a photo has to decide.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(screen(), {1000, 1002.5}), 1000);
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().contains(*screen().number)) << "two distinct ends: a check";
}

TEST_F(CoverLooksMenusEndTest, AStoredAnswerFollowsDriftsUntilTheSituationChanges) {
  // The key sorts the ends and rounds them to half points: 1180.7 becomes 1180.5 and 1000.2
  // becomes 1000.
  const auto key = cover.menusEnds().drawnEndKey(sideScreen(), onSide({1180.7, 1000.2}));
  EXPECT_EQ(key.ends, onSide({1000, 1180.5}));
  EXPECT_EQ(key.owner, busy);
  // The index 1 refers to the sorted ends in the key, here 1180.5, and not to the order in which a
  // caller gives them.
  cover.menusEnds().setDrawnEndForTesting(side, {key, 1});
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({1000.2, 1180.7})), 1440 + 1180.5);
  // The ends moved by 10 and 14.5 pt, so the stored index still holds and picks 1195. The key
  // takes over the new ends, so the next drift is measured from these.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({1010, 1195})), 1440 + 1195) << "within 16 pt";
  EXPECT_EQ(cover.menusEnds().drawnEnds().at(side).key.ends, onSide({1010, 1195}));
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().empty());

  cover.menusEnds().setDrawnEndForTesting(side, {cover.menusEnds().drawnEndKey(sideScreen(), onSide({1000, 1180})), 1});
  // One end did not move at all. The other moving by 17 pt is enough to reject the stored answer.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({1000, 1197})), 1440 + 1000)
      << "17 pt: the fallback";
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().contains(side));
  // Lets the check just queued finish, so that it is not still pending in the next part.
  driver.runUntilIdle();

  // Another front application: no match, a new check.
  cover.menusEnds().setDrawnEndForTesting(side, {cover.menusEnds().drawnEndKey(sideScreen(), onSide({1000, 1180})), 1});
  driver.activateApp(driver.launchApp("Other", 1));
  // The ends are the very ones stored, so the changed owner alone makes the entry fail.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({1000, 1180})), 1440 + 1000);
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().contains(side));
}

TEST_F(CoverLooksMenusEndTest, InkThatProvesNoEndIsStoredAndNotPhotographedAgain) {
  // Far right of the side bar's menus, where nothing is drawn.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})), 1440 + 900);
  driver.runUntilIdle();
  EXPECT_EQ(linesWith("MIRROR drawn bar on display 2: ends [2340.0, 2440.0]  ink   -> none certain, the first end "
                      "stays"),
            1)
      << log();
  ASSERT_TRUE(cover.menusEnds().drawnEnds().contains(side));
  // An entry without an index means that the check was made and proved nothing. It differs from
  // having no entry, which would lead to another photo.
  EXPECT_FALSE(cover.menusEnds().drawnEnds().at(side).index);
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().empty());
  const std::size_t before = shots();
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})), 1440 + 900);
  EXPECT_EQ(shots(), before);
}

TEST_F(CoverLooksMenusEndTest, AFailedShotIsRememberedWithoutAnEnd) {
  driver.setCaptureFault(sim::CaptureStep::shareableContent, sim::CaptureFault{0, "refused", false, -1});
  static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  driver.runUntilIdle();
  EXPECT_EQ(linesWith("MIRROR drawn bar on display 2: no photo - the first end stays"), 1) << log();
  EXPECT_TRUE(cover.menusEnds().drawnEnds().contains(side));
  // A failed shot leaves the same kind of entry as a photo without proof.
  EXPECT_FALSE(cover.menusEnds().drawnEnds().at(side).index);
}

TEST_F(CoverLooksMenusEndTest, ShotsOfABarThatChangedAreDroppedAndCountedUntilOneLands) {
  const pid_t other = driver.launchApp("Other", 1);
  for (int drop = 1; drop <= 4; ++drop) {
    // Odd rounds go from Busy to Other and even rounds back, so each round changes the owner
    // during its shot and logs its own line. A dropped shot stores nothing, which is why the next
    // round can start another.
    const pid_t from = drop % 2 ? busy : other;
    const pid_t to = drop % 2 ? other : busy;
    driver.activateApp(from);
    static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
    driver.activateApp(to);  // while the shot is taken
    driver.runUntilIdle();
    EXPECT_EQ(linesWith("MIRROR drawn bar on display 2: dropped - the bar changed during the shot (" +
                        std::to_string(drop) + ")  menus of pid " + std::to_string(from) + " -> " +
                        std::to_string(to) + "  dimmed true -> true  screen moved false"),
              1)
        << log();
  }
  EXPECT_EQ(cover.menusEnds().drawnEndDrops().at(side), 4);
  EXPECT_FALSE(cover.menusEnds().drawnEnds().contains(side));
  // This time the front application stays the same until the shot lands.
  static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  driver.runUntilIdle();
  // A landed shot sets the count back to 0 and keeps the entry in the map.
  EXPECT_EQ(cover.menusEnds().drawnEndDrops().at(side), 0);
  EXPECT_TRUE(cover.menusEnds().drawnEnds().contains(side));
}

TEST_F(CoverLooksMenusEndTest, NoCheckWithoutScreenRecordingAndADeferredOneWhilePhotosWait) {
  cover.hooks.canPhotograph = [] { return false; };
  static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().contains(side));
  // The deferred check is gone after 1.6 s and has stored nothing, so a later call is free to ask
  // again.
  driver.advance(1.6);
  EXPECT_FALSE(cover.menusEnds().drawnEndChecks().contains(side)) << "handed back to the copies 1.5 s later";
  EXPECT_FALSE(cover.menusEnds().drawnEnds().contains(side));

  cover.hooks.canPhotograph = nullptr;
  // With the permission denied, no check is even noted, unlike the deferred one above.
  driver.deny(sim::Permission::screenRecording);
  static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().empty());
}

TEST_F(CoverLooksMenusEndTest, TheShotStartsOnALaterTurnAndNotAtAllOnceTheCoverIsGone) {
  // Work left from the set-up could take photos of its own and would spoil the count.
  driver.runUntilIdle();
  std::size_t before = shots();
  static_cast<void>(cover.menusEnds().rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  EXPECT_EQ(shots(), before) << "nothing asked of the capture yet";
  driver.runUntilIdle();
  EXPECT_GT(shots(), before);
  EXPECT_TRUE(cover.menusEnds().drawnEnds().contains(side));

  // A second family on the same world, released before its task runs.
  DodiRerCapture capture;
  const std::function<double()> noReading;
  // Held by pointer so that the test can destroy it at a chosen moment. Its answers put nothing in
  // the way of a photo, so a missing shot must come from the destruction.
  auto gone = std::make_unique<MenusEnds>(MenusEnds::Needs{
      .capture = capture,
      .frontMenusEndProvider = noReading,
      .displayID = [](const platform::Screen& on) { return on.number; },
      .screenWithID = [](DisplayID) { return std::optional<platform::Screen>{}; },
      .menusOwnerPID = [] { return std::optional<std::int32_t>{}; },
      .barIsDimmed = [](const platform::Screen&) { return false; },
      .barHeightPt = [](double, double) { return std::optional<double>{}; },
      .canPhotographNow = [] { return true; },
      .barsSettling = [] { return false; },
      .copyPlacement = [](DisplayID) { return std::optional<cover::Placement>{}; },
      .shownPanelWindows = [] { return std::vector<std::uint32_t>{}; },
      .hasCopy = [](DisplayID) { return false; },
      .copyMinX = [](DisplayID) { return std::optional<double>{}; },
      .syncCopies = [] {},
      .copyMoved = [](DisplayID, double, double) {},
  });
  driver.runUntilIdle();
  before = shots();
  const int linesBefore = linesWith("MIRROR drawn bar on display 2");
  static_cast<void>(gone->rawMenusEndOnBar(sideScreen(), onSide({900, 1000})));
  // Without a check pending here, the missing shot below would prove nothing.
  ASSERT_TRUE(gone->drawnEndChecks().contains(side));
  gone.reset();
  driver.runUntilIdle();
  EXPECT_EQ(shots(), before);
  EXPECT_EQ(linesWith("MIRROR drawn bar on display 2"), linesBefore);
}

TEST_F(CoverLooksMenusEndTest, InkJustRightOfOneCandidateProvesIt) {
  // The photographed stretch of the side bar from 2 pt left of the lower end, at 2 px a point,
  // with one short run of ink 5 to 15 pt right of the lower end.
  const auto ends = onSide({1000, 1100});
  const auto key = cover.menusEnds().drawnEndKey(sideScreen(), ends);
  // 126.5 pt at 2 px a point give the 253 columns of the image below, and the stretch begins at
  // 2438.
  const platform::Rect rect = platform::Rect::make(ends[0] - 2, 0, 126.5, 24);
  auto glyphs = platform::Image::make(253, 48, 2);
  // Column 14 is 7 pt into the stretch, at 2445, and 20 columns reach to 2455, as the log line
  // says.
  glyphs->fill(platform::PixelRect{14, 10, 20, 20}, platform::Image::premultiplied(255, 255, 255, 255));
  DodiRerCaptureSet set;
  set.glyphs = glyphs;
  // The shot is handed over directly, so the pending check it should clear has to be set by hand.
  cover.menusEnds().setDrawnEndCheckForTesting(side);
  cover.menusEnds().drawnEndShot(side, key, rect, sideScreen().frame, set);
  EXPECT_EQ(linesWith("MIRROR drawn bar on display 2: ends [2440.0, 2540.0]  ink 2445.0..2455.0  -> drawn end 2440.0"),
            1)
      << log();
  ASSERT_TRUE(cover.menusEnds().drawnEnds().contains(side));
  EXPECT_EQ(cover.menusEnds().drawnEnds().at(side).index, 0);
  EXPECT_TRUE(cover.menusEnds().drawnEndChecks().empty());
  // The ends come in reverse order, so answering with the first given would return 2540.
  EXPECT_EQ(cover.menusEnds().rawMenusEndOnBar(sideScreen(), {ends[1], ends[0]}), ends[0])
      << "the proven end, not the first given";
}

}  // namespace
