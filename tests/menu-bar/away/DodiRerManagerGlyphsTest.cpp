// Glyph changes of other applications and the redraws while our icons are on another display's
// bar, on the virtual clock with the cover's redraws answered by a script.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/away/AwayGlyphRedraws.h"
#include "menu-bar/away/ForeignGlyphRefreshes.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/Icon.h"
#include "platform/Image.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Cover = DodiRerCoverController;
using Redraw = cover::ForeignAwayRedraw;
using Layout = DodiRerTightCoverPlan::Layout;
using platform::Rect;

// Two calls give icons that count as different even with equal arguments, and the own-icon tests
// rely on that: a button set to a fresh icon() reads as changed against a recorded one. For an
// unchanged look the same Icon value has to be used on both sides.
platform::Icon icon(bool isTemplate = true) { return platform::Icon{platform::Image::make(36, 32, 2), isTemplate, {}}; }

// A layout that draws `id` at `destMinX`.
Layout drawing(const std::string& id, double destMinX, double width = 20) {
  // The first rectangle lies 40 to the left of the second, so drawing("f1", 712) holds 672 and 712
  // and a test can tell which of the two reached the broadcast. The cover bounds match the
  // 600...900 region that packedPictureUp sets.
  Layout layout;
  layout.drawn.push_back({id, Rect::make(destMinX - 40, 0, width, 24), Rect::make(destMinX, 0, width, 24)});
  layout.coverMinX = 600;
  layout.coverMaxX = 900;
  return layout;
}

// Builds the away state by hand, in steps: the manager with the bar on the second display, then
// the packed picture, then a route for each icon drawn in it. The order matters, because
// packedPictureUp, drawForeign and drawOwn write into the manager and need it to exist.
class DodiRerManagerGlyphsTest : public managertest::LoggingManagerWorldTest {
 protected:
  // The script and the extra status items go before the base class tears its world down, so
  // neither a scripted answer nor an item of this test outlives the world it was made in.
  void TearDown() override {
    awayRedrawScript() = {};
    extraItems.clear();
    LoggingManagerWorldTest::TearDown();
  }

  // The open parenthesis at the end is part of the match: it counts refreshes that ran and leaves
  // out the "foreign glyph refresh for ... over budget - skipped" line, which begins the same way.
  static int refreshesRun() { return systemLogged("Tarnfold: foreign glyph refresh ("); }

  // A second display whose bar holds our icons, and the manager made there.
  void makeManagerWithOurIconsAway() {
    // The side display starts at x 1440 and takes the active bar before the manager is made, so
    // the manager finds its icons away from its very first look instead of living through a move.
    // Idling on both sides of makeManager lets queued work settle first.
    const std::uint32_t side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
    driver.setActiveBarDisplay(side);
    driver.runUntilIdle();
    makeManager();
    driver.runUntilIdle();
  }

  // A packed picture up over 600...900 of the first display, hiding the icons: what a packed
  // hide leaves, without photographing anything.
  Cover& packedPictureUp() {
    // The three pieces of state go together: collapsed, a shown region and a packed state. The
    // redraws check for them, and clearing just the collapsed flag or the region is enough to hold
    // our own icons back. The packed state is left empty, so no photo stands behind it.
    manager->hideReveal().setCollapsedForTesting(true);
    Cover& cover = manager->ensureCover();
    cover.shownRegionForTesting() = CoverRegion{600, 900, 24};
    cover.packed().stateForTesting().emplace();
    return cover;
  }

  // Another application's icon drawn in the packed picture, announced in the broadcast.
  void drawForeign(const std::string& id, const std::string& bundleID, double minX) {
    // A foreign icon has to be known in two places: the route maps the drawn id to the bundle,
    // which is how a notice naming a bundle finds "f1", and the broadcast holds the bundle's
    // position.
    replay::TightRoute route;
    route.kind = replay::TightRoute::Kind::foreign;
    route.key = bundleID + "|0";
    route.bundleID = bundleID;
    route.minX = minX;
    manager->drawnIcons().routesForTesting()[id] = route;
    // Starts from the last broadcast and adds to it, so a second call keeps the first icon: after
    // "f1" at 700 and "f2" at 740 both bundles are announced. The first number of an entry is its
    // left edge.
    auto anchors = DodiRerAnchorBroadcast::last();
    anchors[bundleID] = {minX, 0, 20, 33};
    DodiRerAnchorBroadcast::publish(anchors);
  }

  // One of our buttons drawn under `id`.
  void drawOwn(const std::string& id, platform::StatusButton* button) {
    // Routes are stored by id, not by button, so calling this twice with one button and two ids
    // produces an icon drawn twice in the picture.
    replay::TightRoute route;
    route.kind = replay::TightRoute::Kind::own;
    route.button = button;
    route.frame = Rect::make(800, 0, 30, 24);
    manager->drawnIcons().routesForTesting()[id] = route;
  }

  // A further status item of ours; its button is what the redraws are keyed by.
  platform::StatusButton* extraButton() {
    // The fixture keeps the item and hands out a bare pointer to its button. The pointer stays
    // good until TearDown clears extraItems, which is what lets tests use it as a key.
    extraItems.push_back(platform::StatusBar::system().statusItem(30));
    return extraItems.back()->button();
  }

  // Records the foreign redraws asked of the cover and answers each from `answers` in turn
  // (the last one again when they run out); with `hold`, keeps the answer for the test.
  struct ForeignCalls {
    // One entry is added for each call, held or answered, so ids.size() is the number of redraws
    // asked for so far.
    std::vector<std::set<std::string>> ids;
    std::vector<std::set<std::string>> templates;
    std::vector<Redraw> answers;
    bool hold = false;
    // Filled only while hold is set. The test calls it itself to decide when the redraw ends, and
    // until then the redraw stays in flight.
    std::function<void(Redraw)> held;
  };
  // The script and the test share one ForeignCalls, so a test may change hold or answers between
  // two redraws. The list of answers may be empty only while hold is set, because that path
  // returns before an answer is looked up.
  std::shared_ptr<ForeignCalls> scriptForeign(std::vector<Redraw> answers, bool hold = false) {
    auto calls = std::make_shared<ForeignCalls>();
    calls->answers = std::move(answers);
    calls->hold = hold;
    awayRedrawScript().foreign = [calls](const std::set<std::string>& ids,
                                                          const std::set<std::string>& templates,
                                                          std::function<void(Redraw)> answer) {
      // The count is read before this call is recorded, so it is the index of this call. With two
      // answers, call 0 gets the first and calls 1, 2, 3 and so on get the second.
      const std::size_t n = calls->ids.size();
      calls->ids.push_back(ids);
      calls->templates.push_back(templates);
      if (calls->hold) {
        calls->held = std::move(answer);
        return;
      }
      answer(calls->answers[std::min(n, calls->answers.size() - 1)]);
    };
    return calls;
  }

  static Redraw answer(Redraw::Kind kind, std::set<std::string> ids = {}, std::optional<Layout> layout = {}) {
    return Redraw{kind, std::move(layout), std::move(ids)};
  }

  // Owns the items behind the pointers that extraButton returns.
  std::vector<std::unique_ptr<platform::StatusItem>> extraItems;
};

// --- Glyph announcements ---

TEST_F(DodiRerManagerGlyphsTest, NoticesAFifthOfASecondApartRefreshOnceNowAndOnceWhenTheSecondIsUp) {
  makeManager();
  driver.advance(2);
  DodiRerAnchorBroadcast::publish({{"com.example.meter", {1300, 0, 20, 33}}});
  // The clock stands still until the next advance, so t0 is also the moment of the first refresh
  // and the base for the due time checked at the end.
  const platform::Date t0 = platform::Clock::now();

  driver.postGlyphChanged("com.example.meter", false);
  driver.runUntilIdle();
  EXPECT_EQ(refreshesRun(), 1) << "the first notice refreshes at once";
  EXPECT_EQ(systemLogged("Tarnfold: foreign glyph refresh (resized=0 collapsed=0 "), 1);
  EXPECT_FALSE(manager->foreignGlyphs().foreignGlyphRefreshTimer());

  // At 0.2 s this notice comes too early for a refresh of its own, so a timer takes the remaining
  // 0.8 s. It is also the one notice that reports a size change.
  driver.advance(0.2);
  driver.postGlyphChanged("com.example.meter", true);
  driver.runUntilIdle();
  EXPECT_EQ(refreshesRun(), 1);
  ASSERT_TRUE(manager->foreignGlyphs().foreignGlyphRefreshTimer()) << "the second notice waits for the rest of the second";
  const auto timer = manager->foreignGlyphs().foreignGlyphRefreshTimer();

  // At 0.4 s the timer is already set. This notice reports no size change, and it must not wipe
  // out the one reported before it: the refresh that follows still has to say resized=1.
  driver.advance(0.2);
  driver.postGlyphChanged("com.example.meter", false);
  driver.runUntilIdle();
  EXPECT_EQ(manager->foreignGlyphs().foreignGlyphRefreshTimer(), timer) << "a third notice adds no timer";
  EXPECT_EQ(refreshesRun(), 1);

  driver.advance(0.55);  // 0.95 s after the first refresh
  EXPECT_EQ(refreshesRun(), 1);
  driver.advance(0.1);
  EXPECT_EQ(refreshesRun(), 2) << "one refresh for the two notices that waited";
  EXPECT_EQ(systemLogged("Tarnfold: foreign glyph refresh (resized=1"), 1) << "the waiting size change is told";
  ASSERT_TRUE(manager->foreignGlyphs().lastForeignGlyphRefreshAt());
  EXPECT_NEAR(*manager->foreignGlyphs().lastForeignGlyphRefreshAt(), t0 + 1.0, 1e-6) << "when the second was up";
  EXPECT_TRUE(manager->foreignGlyphs().foreignGlyphPendingLayout().empty());
  // Five quiet seconds show that the refresh left no timer behind to run again.
  driver.advance(5);
  EXPECT_EQ(refreshesRun(), 2);
}

TEST_F(DodiRerManagerGlyphsTest, TheTwentyFirstRefreshOfAKeyInAMinuteIsSkippedWhileOtherKeysGoThrough) {
  makeManager();
  driver.runUntilIdle();
  const platform::Date t0 = platform::Clock::now();
  // The time is passed in, so the clock need not move: the 20 refreshes are stamped t0, t0 + 2 and
  // so on up to t0 + 38, all inside one minute. The pending set is filled anew in each round
  // because a refresh that runs empties it.
  for (int i = 0; i < 20; ++i) {
    manager->foreignGlyphs().setForeignGlyphPendingLayoutForTesting({"com.example.meter"});
    manager->foreignGlyphs().runForeignGlyphRefresh(t0 + 2.0 * i);
  }
  EXPECT_EQ(refreshesRun(), 20);

  manager->foreignGlyphs().setForeignGlyphPendingLayoutForTesting({"com.example.meter"});
  // At t0 + 40 all 20 stamps are less than a minute old, so the budget of this key is spent.
  manager->foreignGlyphs().runForeignGlyphRefresh(t0 + 40);
  EXPECT_EQ(refreshesRun(), 20);
  EXPECT_EQ(systemLogged("Tarnfold: foreign glyph refresh for com.example.meter over budget - skipped"), 1);
  EXPECT_EQ(manager->foreignGlyphs().foreignGlyphPendingLayout(), std::set<std::string>{"com.example.meter"})
      << "the size change waits for the next notice";
  EXPECT_EQ(*manager->foreignGlyphs().lastForeignGlyphRefreshAt(), t0 + 38) << "a skipped refresh is not a refresh";

  manager->foreignGlyphs().setForeignGlyphPendingLayoutForTesting({"com.example.clock"});
  manager->foreignGlyphs().runForeignGlyphRefresh(t0 + 40);
  // With no size change pending there is no bundle to charge, so the refresh is counted under the
  // key "repaint".
  manager->foreignGlyphs().setForeignGlyphPendingLayoutForTesting({});
  manager->foreignGlyphs().runForeignGlyphRefresh(t0 + 41);
  EXPECT_EQ(refreshesRun(), 22) << "another application's key and the repaint key have their own budgets";
  EXPECT_EQ(manager->foreignGlyphs().foreignGlyphRefreshTimes().at("repaint").size(), 1u);

  // The first stamp ages out a minute after it was spent.
  manager->foreignGlyphs().setForeignGlyphPendingLayoutForTesting({"com.example.meter"});
  // At t0 + 61 the stamp of t0 is 61 s old and drops out, while that of t0 + 2 is 59 s old and
  // stays. That leaves 19, and the new refresh makes it 20 again.
  manager->foreignGlyphs().runForeignGlyphRefresh(t0 + 61);
  EXPECT_EQ(refreshesRun(), 23);
  EXPECT_EQ(manager->foreignGlyphs().foreignGlyphRefreshTimes().at("com.example.meter").size(), 20u);
}

TEST_F(DodiRerManagerGlyphsTest, TheSimulatedApplicationsChangeReachesTheRefreshWithItsNewWidth) {
  makeManager();
  const pid_t meter = driver.launchApp("Meter", 1);
  driver.runUntilIdle();
  const std::uint64_t item = driver.itemsOf(meter).front();
  // Looks through the bar layouts of the simulated desktop and gives the first frame found for the
  // item, or nothing if no layout holds it. It has to be asked again after a change, as the frame
  // it returns is a copy.
  const auto frameOf = [this](std::uint64_t id) -> std::optional<Rect> {
    for (const auto& layout : driver.desktop().bar().layouts(driver.desktop())) {
      for (const auto& placed : layout.items) {
        if (placed.id == id) return placed.frame;
      }
    }
    return std::nullopt;
  };
  const auto before = frameOf(item);
  ASSERT_TRUE(before);
  const std::uint64_t version = driver.desktop().bar().item(item)->contentVersion;
  const std::string look = driver.desktop().bar().item(item)->label;

  ASSERT_TRUE(driver.setItemContent(item, 30));
  const auto after = frameOf(item);
  ASSERT_TRUE(after);
  // The check is on the growth: from 16 to 30 the frame must become 14 wider.
  EXPECT_DOUBLE_EQ(after->width() - before->width(), 30 - 16) << "laid out again at the new width";
  EXPECT_EQ(driver.desktop().bar().item(item)->contentVersion, version + 1);
  EXPECT_NE(driver.desktop().bar().item(item)->label, look) << "the look changed too";

  // Neither an item the bar does not hold, the system's arrow, our own item nor a bad width.
  EXPECT_FALSE(driver.setItemContent(999999, 20));
  EXPECT_FALSE(driver.setItemContent(driver.desktop().bar().arrowId(), 20));
  EXPECT_FALSE(driver.setItemContent(manager->controlItem->barId(), 20));
  EXPECT_FALSE(driver.setItemContent(item, std::numeric_limits<double>::quiet_NaN()));
  // Four refused changes must leave no trace, so the version is still just one above where it
  // began.
  EXPECT_EQ(driver.desktop().bar().item(item)->contentVersion, version + 1);

  // The test announces the new frame and posts the notice itself, with the layout flag set because
  // the width changed. The flag has to come out as layout=1 in the notice's line and as resized=1
  // in the refresh's line.
  DodiRerAnchorBroadcast::publish({{"com.example.meter", {after->minX(), 0, after->width(), 33}}});
  driver.postGlyphChanged("com.example.meter", true);
  driver.runUntilIdle();
  EXPECT_EQ(systemLogged("Tarnfold: glyph change from com.example.meter layout=1"), 1);
  EXPECT_EQ(systemLogged("Tarnfold: foreign glyph refresh (resized=1"), 1);
}

// --- Our own icons while away ---

TEST_F(DodiRerManagerGlyphsTest, OnlyOurChangedIconsDrawnUnderOneIdAreRedrawn) {
  makeManagerWithOurIconsAway();
  Cover& cover = packedPictureUp();
  platform::StatusButton* changed = extraButton();
  platform::StatusButton* unchanged = extraButton();
  platform::StatusButton* twice = extraButton();
  platform::StatusButton* unphotographed = extraButton();
  platform::StatusButton* noWidth = extraButton();
  // The hook reports a frame for four of the five buttons. noWidth is left out on purpose: it has
  // a route and an outdated image, and the missing width alone must keep it from being redrawn.
  manager->hooks.coverOwnIconButtons = [=] {
    std::vector<ownicons::OwnIconButton> buttons;
    for (auto* button : {changed, unchanged, twice, unphotographed}) {
      buttons.push_back({"ours", button, Rect::make(800, 0, 34, 24)});
    }
    return buttons;
  };
  drawOwn("o1", changed);
  drawOwn("o2", unchanged);
  // One button under "o3" and "o4" is the drawn-twice case, where a button does not lead to a
  // single place in the picture.
  drawOwn("o3", twice);
  drawOwn("o4", twice);
  drawOwn("o5", unphotographed);
  drawOwn("o6", noWidth);
  const platform::Icon old = icon();
  const platform::Icon kept = icon(false);
  // These three now show something other than what is recorded for the photo, so each would count
  // as changed. Only "o1" also has a single id and a reported width.
  for (auto* button : {changed, twice, noWidth}) {
    button->setImage(icon());
    cover.packed().ownImagesInPhotoForTesting()[button] = old;
  }
  unchanged->setImage(kept);
  cover.packed().ownImagesInPhotoForTesting()[unchanged] = kept;
  // The image is set but nothing is recorded for the photo, so there is no old look to compare
  // with.
  unphotographed->setImage(icon());

  // No photo stands behind this picture, so the cover answers each redraw it is asked for with
  // its refusal line: the lines tell which icons were asked.
  manager->awayGlyphRedraws().redrawOwnIconsWhileAway();

  EXPECT_EQ(logged("OWNDRAW o1 not redrawn - no photo behind the picture up; the picture up stays until our icons "
                   "come back"),
            1);
  EXPECT_EQ(logged("OWNDRAW "), 1) << "unchanged, drawn twice, never photographed or without a width: left alone";
  ASSERT_TRUE(cover.packed().state());

  // Had the first attempt recorded the new image despite the refusal, the icon would now read as
  // unchanged and no second line would appear.
  manager->awayGlyphRedraws().redrawOwnIconsWhileAway();
  EXPECT_EQ(logged("OWNDRAW o1 not redrawn"), 2) << "a refused redraw leaves the old image recorded";
  EXPECT_EQ(cover.packed().ownImagesInPhoto().at(changed), old);
}

TEST_F(DodiRerManagerGlyphsTest, OurIconsWaitWhileAPlanRunsOrTheSweepHoldsRoom) {
  makeManagerWithOurIconsAway();
  Cover& cover = packedPictureUp();
  platform::StatusButton* button = extraButton();
  manager->hooks.coverOwnIconButtons = [=] { return std::vector<ownicons::OwnIconButton>{{"ours", button, Rect::make(800, 0, 30, 24)}}; };
  drawOwn("o1", button);
  button->setImage(icon());
  // The recorded icon differs from the one the button shows, so a redraw is due from here on and
  // whatever holds it back in the cases below is the block alone.
  cover.packed().ownImagesInPhotoForTesting()[button] = icon();
  // Each redraw asked of the cover writes one line (refused: no photo stands behind the picture).
  const auto calls = [this] { return logged("OWNDRAW o1 not redrawn"); };

  struct Case {
    const char* name;
    std::function<void()> block;
    std::function<void()> unblock;
  };
  const std::vector<Case> cases = {
      {"a plan in flight", [&] { manager->sweepStart().setTightInFlight(true); }, [&] { manager->sweepStart().setTightInFlight(false); }},
      {"room held", [&] { manager->pileRoom().setHeldSinceForTesting(platform::Clock::now()); },
       [&] { manager->pileRoom().setHeldSinceForTesting(std::nullopt); }},
      {"revealed", [&] { manager->hideReveal().setCollapsedForTesting(false); },
       [&] { manager->hideReveal().setCollapsedForTesting(true); }},
      {"no packed picture", [&] { cover.shownRegionForTesting().reset(); },
       [&] { cover.shownRegionForTesting() = CoverRegion{600, 900, 24}; }},
  };
  // Each block is lifted before the next is set, so a case tests one condition at a time. The
  // count stays at 0 through all four, since a blocked call writes no line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    manager->awayGlyphRedraws().redrawOwnIconsWhileAway();
    EXPECT_EQ(calls(), 0);
    c.unblock();
  }
  // The counter-check: with the blocks lifted the same call does reach the cover, so the zeros
  // above do not come from a setup that could never redraw.
  manager->awayGlyphRedraws().redrawOwnIconsWhileAway();
  EXPECT_EQ(calls(), 1) << "nothing left blocking it";
}

// --- Other applications' icons while away ---

TEST_F(DodiRerManagerGlyphsTest, AnIconThatChangesAgainDuringItsRedrawIsRedrawnByTheNextAttempt) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  drawForeign("f2", "com.example.clock", 740);
  platform::StatusButton* ours = extraButton();
  // icon() makes a template image by default, which is why "o1" is expected among the templates
  // passed along with the foreign redraw.
  ours->setImage(icon());
  drawOwn("o1", ours);
  // No answers are needed yet, as the first redraw is held open until the test ends it.
  const auto calls = scriptForeign({}, true);

  // The notice itself asks for the refresh, which the bar being away turns into a redraw.
  manager->foreignGlyphs().foreignGlyphChanged("com.example.meter", false);
  ASSERT_EQ(calls->ids.size(), 1u);
  EXPECT_EQ(calls->ids[0], std::set<std::string>{"f1"});
  EXPECT_EQ(calls->templates[0], std::set<std::string>{"o1"});
  EXPECT_TRUE(manager->awayGlyphRedraws().foreignInFlight());
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 1);

  // More than a second has passed since the first refresh, so this notice refreshes at once
  // instead of waiting on the timer, and it meets the redraw still in flight.
  driver.advance(1.5);
  manager->foreignGlyphs().foreignGlyphChanged("com.example.meter", false);
  EXPECT_EQ(calls->ids.size(), 1u) << "one redraw at a time";
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChangedDuringShot(), std::set<std::string>{"f1"});

  // The answer says "f1" was drawn, which would normally take it off the changed list. As it
  // changed again during the shot it stays there, while its place moves from 700 to 712 in the
  // broadcast.
  calls->held(answer(Redraw::Kind::drawn, {"f1"}, drawing("f1", 712)));
  driver.runUntilIdle();
  EXPECT_FALSE(manager->awayGlyphRedraws().foreignInFlight());
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChanged(), std::set<std::string>{"f1"})
      << "its newer look is not in the picture";
  EXPECT_EQ(DodiRerAnchorBroadcast::last().at("com.example.meter").front(), 712) << "the redrawn layout is published";

  calls->hold = false;
  // This is call 1 with a single answer in the list, so the lookup stops at index 0 and gives this
  // one.
  calls->answers = {answer(Redraw::Kind::drawn, {"f1"}, drawing("f1", 714))};
  driver.advance(2.95);
  EXPECT_EQ(calls->ids.size(), 1u);
  driver.advance(0.1);
  ASSERT_EQ(calls->ids.size(), 2u) << "the next attempt 3 s after the answer";
  EXPECT_EQ(calls->ids[1], std::set<std::string>{"f1"});
  driver.runUntilIdle();
  EXPECT_TRUE(manager->awayGlyphRedraws().foreignChanged().empty());
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 2);
  driver.advance(10);
  EXPECT_EQ(calls->ids.size(), 2u) << "nothing left to redraw";
}

TEST_F(DodiRerManagerGlyphsTest, RetriesEveryThreeSecondsGiveUpAfterTenTries) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  drawForeign("f2", "com.example.clock", 740);
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f2", "f1"});
  // Each attempt handles something it cannot keep: f1 needs nothing, f2 never comes right.
  const auto calls = scriptForeign({answer(Redraw::Kind::nothingToDraw, {"f1"}), answer(Redraw::Kind::tryAgain)});

  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  driver.runUntilIdle();
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChanged(), std::set<std::string>{"f2"});
  // Attempts fall at 0, 3, 6 and so on up to 24 s, which makes nine by 26.95 s. The tenth is due
  // at 27 s, and the next step of 0.1 crosses it.
  driver.advance(3.0 * 9 - 0.05);
  EXPECT_EQ(calls->ids.size(), 9u);
  EXPECT_EQ(logged("AWAYDRAW"), 0);
  driver.advance(0.1);
  EXPECT_EQ(calls->ids.size(), 10u);
  EXPECT_EQ(logged("AWAYDRAW [\"f2\"] gave up after 10 tries - left for the re-shoot when our icons come back"), 1);
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChanged(), std::set<std::string>{"f2"}) << "left for the re-shoot";
  driver.advance(30);
  EXPECT_EQ(calls->ids.size(), 10u);

  // A fresh burst counts from one again.
  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  driver.runUntilIdle();
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 1);
  EXPECT_EQ(calls->ids.size(), 11u);
}

TEST_F(DodiRerManagerGlyphsTest, LookAgainLaterTwiceInABurstLooksOnceMoreAfterSixtyFiveSeconds) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f1"});
  // A single answer repeats, so the late look is told to look later as well. That is the case the
  // last check needs.
  const auto calls = scriptForeign({answer(Redraw::Kind::lookAgainLater)});

  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  driver.runUntilIdle();
  EXPECT_EQ(calls->ids.size(), 1u);
  // The burst has now used up its one late look; this mark is what denies it another.
  EXPECT_TRUE(manager->awayWait().relookUsed());
  driver.advance(64.95);
  EXPECT_EQ(calls->ids.size(), 1u) << "no retry after a request to look later";
  driver.advance(0.1);
  EXPECT_EQ(calls->ids.size(), 2u) << "the late look";
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 2) << "it belongs to the same burst";
  driver.advance(300);
  EXPECT_EQ(calls->ids.size(), 2u) << "a second request to look later in the burst gets nothing";
}

TEST_F(DodiRerManagerGlyphsTest, ANewBurstVoidsThePendingLateLook) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f1"});
  // The first burst gets the request to look later, the second gets the refusal, which asks for
  // neither a retry nor a late look.
  const auto calls = scriptForeign({answer(Redraw::Kind::lookAgainLater), answer(Redraw::Kind::refused)});

  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  driver.runUntilIdle();
  driver.advance(10);
  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  driver.runUntilIdle();
  EXPECT_EQ(calls->ids.size(), 2u);
  EXPECT_FALSE(manager->awayWait().relookUsed()) << "the new burst may look later once of its own";
  // The first burst's late look was due at 65 s. The clock now runs from 10 s to 110 s, well past
  // it, so a look that was still live would show up as a third call.
  driver.advance(100);
  EXPECT_EQ(calls->ids.size(), 2u) << "the first burst's late look does nothing, and a refusal stops";
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChanged(), std::set<std::string>{"f1"});
}

TEST_F(DodiRerManagerGlyphsTest, ASpaceChangeLooksAtTheHiddenBarsWithoutStartingABurst) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  const auto calls = scriptForeign({answer(Redraw::Kind::nothingToDraw)});
  // The token moves on when a new burst starts, so comparing it before and after tells a mere look
  // from a burst.
  const int token = manager->awayWait().relookToken();

  manager->awayWait().lookAgainAfterSpaceChangeWhileAway();
  // The look comes 1.5 s after the space change: nothing at 1.45 s, one call at 1.55 s.
  driver.advance(1.45);
  EXPECT_TRUE(calls->ids.empty());
  driver.advance(0.1);
  ASSERT_EQ(calls->ids.size(), 1u);
  EXPECT_TRUE(calls->ids[0].empty()) << "only a look: nothing to redraw";
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 0);
  EXPECT_EQ(manager->awayWait().relookToken(), token);

  // With a change waiting, the look redraws it as a new burst.
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f1"});
  manager->awayWait().lookAgainAfterSpaceChangeWhileAway();
  driver.advance(1.5);
  ASSERT_EQ(calls->ids.size(), 2u);
  EXPECT_EQ(calls->ids[1], std::set<std::string>{"f1"});
  EXPECT_EQ(manager->awayWait().relookToken(), token + 1);
}

TEST_F(DodiRerManagerGlyphsTest, WithoutTheCoversRedrawTheBurstStopsAtItsRefusal) {
  makeManagerWithOurIconsAway();
  packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f1"});
  // No script is set here, so the cover's own redraw answers, and without a photo behind the
  // picture it refuses.
  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  EXPECT_TRUE(manager->awayGlyphRedraws().foreignInFlight()) << "the answer comes on a later turn";
  driver.runUntilIdle();
  EXPECT_FALSE(manager->awayGlyphRedraws().foreignInFlight());
  // Long enough for both a retry after 3 s and a late look after 65 s, so one try means that
  // neither was scheduled.
  driver.advance(100);
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 1);
  EXPECT_EQ(manager->awayGlyphRedraws().foreignChanged(), std::set<std::string>{"f1"});
}

TEST_F(DodiRerManagerGlyphsTest, NothingIsRedrawnBeforeMacOS27) {
  // Set before the manager is made, so it runs under this version from the start.
  useMacOS(26);
  makeManagerWithOurIconsAway();
  Cover& cover = packedPictureUp();
  drawForeign("f1", "com.example.meter", 700);
  platform::StatusButton* button = extraButton();
  manager->hooks.coverOwnIconButtons = [=] { return std::vector<ownicons::OwnIconButton>{{"ours", button, Rect::make(800, 0, 30, 24)}}; };
  drawOwn("o1", button);
  button->setImage(icon());
  cover.packed().ownImagesInPhotoForTesting()[button] = icon();
  // tryAgain would bring a retry every 3 s, so a single redraw slipping through would show up as a
  // whole row of calls. The rest of the setup matches the tests in which redraws do happen.
  const auto calls = scriptForeign({answer(Redraw::Kind::tryAgain)});
  manager->awayGlyphRedraws().setForeignChangedForTesting({"f1"});

  manager->awayGlyphRedraws().redrawOwnIconsWhileAway();
  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, false);
  manager->awayGlyphRedraws().redrawForeignIconsWhileAway(false, true);
  driver.advance(100);
  EXPECT_EQ(logged("OWNDRAW "), 0);
  EXPECT_TRUE(calls->ids.empty());
  EXPECT_EQ(manager->awayGlyphRedraws().foreignTries(), 0);
}

}  // namespace
