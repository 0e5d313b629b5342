/*
 * Drives menu bar picture taking against a simulated desktop, where windows, permissions, delays
 * and the clock are all set by the test. A capture set is a chain of steps (window list, optional
 * as-seen picture, background, glyphs) that answers through a callback, so tests start a request,
 * run the driver and then look at the answer. Two further records back up the answer: the driver's
 * list of capture calls shows which steps ran and with what rectangle, and the cover log shows
 * which outcomes were written down. Rectangles are in points and pictures in pixels, so on the
 * main display at scale 2 each expected size is doubled.
 */
#include "menu-bar/capture/DodiRerCapture.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCaptureLogic.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using platform::Rect;

namespace {

// Shared ground for the capture tests: each one starts with the screen recording grant in place
// and no capture state carried over. Tests that need a refusal, a fault or another system version
// set it up themselves.
class DodiRerCaptureTest : public testsupport::WorldTest {
 protected:
  // The static state of both classes is cleared first, because it outlives a single test. The
  // screens are noted last, after the reset, so display 1 is already known and tests can capture
  // at once. A display that turns up later has to wait out a quiet time, as the test with the side
  // display shows.
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    DodiRerCapture::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    driver.grant(sim::Permission::screenRecording);
    DodiRerCapture::noteScreens();
  }
  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }
  platform::Screen screen(std::size_t index = 0) const { return platform::Screens::all().at(index); }

  // Turns the callback into a return value. The callback writes to a local through a reference, so
  // the wait has to happen in here, before the function returns. Running until idle is enough when
  // no step is delayed; otherwise the clock moves on 10 seconds, which covers the longest delay
  // used here, 2.5 s. An answer that never comes fails the test and returns a gap of its own
  // instead of reading an empty optional.
  DodiRerCapture::SetResult capture(const Rect& rect, std::vector<std::uint32_t> excluding = {}, bool asSeen = false,
                                    std::size_t screenIndex = 0) {
    std::optional<DodiRerCapture::SetResult> result;
    // The capture object is a temporary that is gone at the end of this statement, while the
    // answer comes later. Pending work must therefore not depend on the object that started it.
    DodiRerCapture().set(rect, screen(screenIndex), std::move(excluding), asSeen, [&](auto answer) { result = answer; });
    EXPECT_FALSE(result.has_value());  // always later
    driver.runUntilIdle();
    if (!result) driver.advance(10);  // slow steps
    EXPECT_TRUE(result.has_value());
    return result.value_or(std::unexpected(CaptureGap::failed("never answered")));
  }
  // Gives the number of the first window on the main menu layer, or 0 when there is none. Asking
  // for the list also has an effect: the system's windows join it at the first look, which the
  // test without a bar window relies on.
  std::uint32_t barWindow() {
    for (const auto& w : platform::WindowServer::windowList(platform::WindowListOption::all)) {
      if (w.layer == platform::WindowLayer::mainMenu) return w.number;
    }
    return 0;
  }
  // Scans every pixel for the strongest alpha, so a picture with any ink gives a high value
  // wherever the ink lies. An empty or fully clear picture gives 0.
  static int maxAlpha(const platform::Image& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) most = std::max<int>(most, image.pixel(x, y).a);
    }
    return most;
  }
};

// --- The window rules ---

platform::ShareableWindow window(std::uint32_t id, int layer, Rect frame, std::optional<std::string> bundle = {},
                                 pid_t pid = 4000) {
  // Without a bundle identifier the window gets no owning application at all and the pid is
  // ignored. The overlay rules need that case, since a window of unknown owner must not count as
  // foreign.
  platform::ShareableWindow out{id, frame, "", layer, true, std::nullopt};
  if (bundle) out.owningApplication = platform::ShareableApplication{pid, *bundle, "App"};
  return out;
}

// The tolerance is strict: offsets of 0.5 in x, y and width pass, but an x of exactly 1 fails. A
// height of 1 is too low for a bar, and layer 25 is the wrong layer even with a perfect frame. For
// a hidden bar the window may sit above the display, but only so far: 100 points up still counts,
// 130 does not.
TEST(DodiRerCaptureLogic, TheBarWindowMustSitOnTheDisplaysTopWithinOnePoint) {
  const Rect display = Rect::make(0, 0, 1440, 900);
  EXPECT_TRUE(DodiRerCaptureLogic::isBarWindow(window(1, 24, Rect::make(0.5, 0.5, 1440.5, 24)), display));
  EXPECT_FALSE(DodiRerCaptureLogic::isBarWindow(window(1, 24, Rect::make(1, 0, 1440, 24)), display));
  EXPECT_FALSE(DodiRerCaptureLogic::isBarWindow(window(1, 24, Rect::make(0, 0, 1440, 1)), display));
  EXPECT_FALSE(DodiRerCaptureLogic::isBarWindow(window(1, 25, Rect::make(0, 0, 1440, 24)), display));
  EXPECT_TRUE(DodiRerCaptureLogic::isHiddenBarCandidate(window(1, 24, Rect::make(0, -100, 1440, 24)), display));
  EXPECT_FALSE(DodiRerCaptureLogic::isHiddenBarCandidate(window(1, 24, Rect::make(0, -130, 1440, 24)), display));
}

// Each window fails the foreign test for one reason, except 15, which spans 1000 to 1050 inside
// the strip's 800 to 1100. Window 10 is over the strip but belongs to the system, 11 has no owner,
// 12 is ours, 13 lies too far left and 14 is on the normal layer.
TEST(DodiRerCaptureLogic, OnlyOtherAppsWindowsOverTheStripAreForeignOverlays) {
  const Rect display = Rect::make(0, 0, 1440, 900);
  const Rect strip = Rect::make(800, 0, 300, 24);
  const pid_t own = 77;
  const std::vector<platform::ShareableWindow> list{
      window(10, 25, Rect::make(800, 0, 50, 24), "com.apple.controlcenter", 5),
      window(11, 25, Rect::make(850, 0, 50, 24)),  // no application
      window(12, 101, Rect::make(900, 0, 50, 24), "com.ovtek.Quorvel", own),
      window(13, 25, Rect::make(100, 0, 50, 24), "com.example.far", 6),  // not over the strip
      window(14, 0, Rect::make(800, 0, 300, 300), "com.example.normal", 7),
      window(15, 25, Rect::make(1000, 0, 50, 24), "com.example.overlay", 8),
  };
  // Number 99 is in no list entry, so one exclusion counts as missed. Window 13 still shows among
  // the floating ones, because that list goes by layer and not by the strip. No window is on layer
  // 24, hence no bar.
  const auto picked = DodiRerCaptureLogic::pick(list, display, {12, 99}, strip, own);
  EXPECT_EQ(picked.missedExclusions, 1);
  ASSERT_EQ(picked.own.size(), 1u);
  std::vector<std::uint32_t> floating;
  for (const auto& w : picked.floating) floating.push_back(w.windowID);
  EXPECT_THAT(floating, ElementsAre(10, 11, 13, 15));
  ASSERT_TRUE(picked.foreignOverlay.has_value());
  EXPECT_EQ(picked.foreignOverlay->windowID, 15u);
  EXPECT_FALSE(picked.bar.has_value());
}

// --- A capture set ---

TEST_F(DodiRerCaptureTest, WithoutTheGrantTheAnswerIsNotGrantedEvenWithNocapture) {
  // The grant is checked before the nocapture switch. With both in force the answer must name the
  // grant; once it is given, the same switch makes the display count as not listed. Neither way
  // reaches the capture service, so the call list stays empty.
  driver.deny(sim::Permission::screenRecording);
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nocapture");
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24)).error(), CaptureGap::notGranted());
  EXPECT_TRUE(driver.captureCalls().empty());
  driver.grant(sim::Permission::screenRecording);
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24)).error(), CaptureGap::displayNotListed());
  EXPECT_TRUE(driver.captureCalls().empty());
}

TEST_F(DodiRerCaptureTest, AQuietDisplayOrOneWithoutANumberIsNotListed) {
  // This display appears after the fixture noted the screens, so noting them again starts its
  // quiet time. The first capture falls inside it and is refused, and four seconds later the same
  // request works.
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 1, "Side");
  DodiRerCapture::noteScreens();
  // The side display is 800 points high beside a main one of 900, both with their bottoms at 0, so
  // its top lies 900 − 800 = 100 points down. That is why the strip starts at y 100.
  EXPECT_EQ(capture(Rect::make(1440, 100, 100, 24), {}, false, 1).error(), CaptureGap::displayNotListed());
  driver.advance(4);
  EXPECT_TRUE(capture(Rect::make(1440, 100, 100, 24), {}, false, 1).has_value());
  // A screen that has lost its number gives the same gap as a quiet one, even though its quiet
  // time is long over.
  driver.display(side)->number.reset();
  EXPECT_EQ(capture(Rect::make(1440, 100, 100, 24), {}, false, 1).error(), CaptureGap::displayNotListed());
  EXPECT_THAT(log(), Not(HasSubstr("CAPTURE set")));  // ended before the service: no line
}

TEST_F(DodiRerCaptureTest, ASetHasTheBackgroundTheGlyphsAndTheAsSeenPicture) {
  driver.launchApp("Weather", 3);
  // The strip is 640 by 24 points, so at scale 2 all three pictures must be 1280 by 48 pixels. The
  // launched application's status items supply both the ink for the glyphs and the foreign
  // overlay.
  const auto result = capture(Rect::make(800, 0, 640, 24), {}, true);
  ASSERT_TRUE(result.has_value()) << result.error().printed();
  const DodiRerCaptureSet& set = *result;
  EXPECT_EQ(set.scale, 2);
  EXPECT_EQ(set.rectPt, Rect::make(800, 0, 640, 24));
  for (const auto& picture : {set.background, set.glyphs, set.asSeen}) {
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 48);
  }
  EXPECT_GT(maxAlpha(*set.glyphs), 200);         // ink
  EXPECT_EQ(set.glyphs->pixel(10, 2).a, 0);      // on a clear ground
  EXPECT_EQ(set.background->pixel(1100, 20), set.background->pixel(1250, 20));  // no icons in the background
  EXPECT_EQ(set.asSeen->pixel(0, 20), set.background->pixel(0, 20));  // the bar's ground is in both
  // Looks for the pixel with the strongest ink in the glyph picture. The strict comparison keeps
  // the first of equals, and the start at 0,0 is a valid pixel. At that spot the as-seen picture
  // must differ from the background, which proves that the icons are in one and not in the other.
  int inkX = 0;
  int inkY = 0;
  for (int y = 0; y < set.glyphs->height(); ++y) {
    for (int x = 0; x < set.glyphs->width(); ++x) {
      if (set.glyphs->pixel(x, y).a > set.glyphs->pixel(inkX, inkY).a) {
        inkX = x;
        inkY = y;
      }
    }
  }
  EXPECT_NE(set.asSeen->pixel(inkX, inkY), set.background->pixel(inkX, inkY));  // the icons only as seen
  // One note for the window list, one for the geometry and one for each picture, in the order the
  // steps ran. The call list below shows the same order from the driver's side: list, display with
  // bar, display without bar, bar window.
  ASSERT_EQ(set.notes.size(), 5u);
  EXPECT_EQ(set.notes[0], "window list at 0 ms");
  EXPECT_THAT(set.notes[1], HasSubstr("rect 800.0,0.0 640.0x24.0 scale 2.0; excluded 0 of 0; floating above bar "));
  EXPECT_THAT(set.notes[1], HasSubstr(" (FOREIGN overlay over the strip); bar window id " +
                                      std::to_string(barWindow()) + " 0.0,0.0 1440.0x24.0"));
  EXPECT_EQ(set.notes[2], "asSeen 1280x48 at 0 ms");
  EXPECT_EQ(set.notes[3], "background 1280x48 at 0 ms");
  EXPECT_EQ(set.notes[4], "glyphs 1280x48 at 0 ms");
  // The other application's status windows lie over the strip.
  EXPECT_TRUE(set.foreignOverlayWasUp);
  EXPECT_EQ(set.foreignOverlayOwner, "com.example.weather");
  EXPECT_FALSE(set.stretched.has_value());
  EXPECT_THAT(driver.captureCalls(), ElementsAre("content", "display 1 with bar 800,0 640x24",
                                                 "display 1 without bar 800,0 640x24",
                                                 "window " + std::to_string(barWindow()) + " 800,0 640x24"));
}

TEST_F(DodiRerCaptureTest, OwnWindowsAreLeftOutAndMissedOnesCounted) {
  const auto ours = driver.addOverlayWindow(Rect::make(0, 0, 200, 24), "com.ovtek.Quorvel");
  // Relies on the overlay just added being first in the window list. Its owner has to be this very
  // process, or it would count as another application's window over the strip. The second number
  // passed below, 424242, matches no window, which gives one missed exclusion and the note 1 of 2.
  driver.desktop().windows().front().ownerPid = platform::ProcessInfo::processIdentifier();
  const auto result = capture(Rect::make(0, 0, 300, 24), {ours, 424242}, true);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->missedExclusions, 1);
  EXPECT_THAT(result->notes[1], HasSubstr("excluded 1 of 2"));
  EXPECT_FALSE(result->foreignOverlayWasUp);  // only system items and our own window there
  // Our panel is not in the as-seen picture: the bar's material shows there, as beyond it.
  EXPECT_EQ(result->asSeen->pixel(300, 2), result->asSeen->pixel(500, 2));
}

TEST_F(DodiRerCaptureTest, WithoutTheBarWindowOrBefore14Point2ThereIsNoSet) {
  sim::BarLook hidden;
  hidden.hidden = true;
  driver.setBarLook(1, hidden);
  const auto unlisted = capture(Rect::make(0, 0, 100, 24));
  EXPECT_EQ(unlisted.error(), CaptureGap::barWindowNotListed());
  // A failed set is logged even when it was quick, with the notes collected up to the failure. The
  // line therefore still shows the rectangle and the window counts, and ends with the bar window
  // that was not found.
  EXPECT_THAT(log(), HasSubstr("CAPTURE set of display 1 FAILED barWindowNotListed after 0.00 s  window list at 0 ms; "
                               "rect 0.0,0.0 100.0x24.0 scale 2.0; excluded 0 of 0; floating above bar "));
  EXPECT_THAT(log(), HasSubstr("; bar window NOT LISTED"));

  // The bar has to be back before the version changes; otherwise the hidden bar could be the cause
  // of the next failure.
  driver.setBarLook(1, {});
  driver.setOSVersion(14, 1);
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24)).error(), CaptureGap::failed("macOS 14.2 needed"));
  EXPECT_THAT(log(), HasSubstr("FAILED failed(\"macOS 14.2 needed\")"));
}

TEST_F(DodiRerCaptureTest, AFailedAsSeenStepStopsTheChain) {
  // The first field is the delay in seconds and the second the error text. Only the as-seen step
  // is hit here, and the chain must end there: background and glyphs are not asked for, so two
  // calls remain. The later captures leave the as-seen picture out and so cannot run into this
  // fault.
  driver.setCaptureFault(sim::CaptureStep::displayWithBar, sim::CaptureFault{0, "stream stopped", false, -1});
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24), {}, true).error(), CaptureGap::failed("asSeen"));
  EXPECT_EQ(driver.captureCalls().size(), 2u);  // content and the as-seen shot only
  EXPECT_THAT(log(), HasSubstr("asSeen FAILED stream stopped at 0 ms"));

  driver.setCaptureFault(sim::CaptureStep::shareableContent, sim::CaptureFault{0, "no list", false, 1});
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24)).error(), CaptureGap::contentUnavailable("no list"));
  // A step can also come back with neither picture nor error. The log then says so, and the gap
  // names the step just as it does for a real error.
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0, std::nullopt, true, 1});
  EXPECT_EQ(capture(Rect::make(0, 0, 100, 24)).error(), CaptureGap::failed("glyphs"));
  EXPECT_THAT(log(), HasSubstr("glyphs FAILED no error given"));
}

// The limit for a slow set lies between the two delays: 0.3 s leaves no line, 2.5 s does. Times in
// the notes count from the start of the set, so the glyphs also read 2500 ms although only the
// background step before them was slow.
TEST_F(DodiRerCaptureTest, SlowSetsAreLoggedAndQuickOnesAreNot) {
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{0.3, std::nullopt, false, 1});
  ASSERT_TRUE(capture(Rect::make(0, 0, 100, 24)).has_value());
  EXPECT_THAT(log(), Not(HasSubstr("CAPTURE set")));
  driver.setCaptureFault(sim::CaptureStep::displayWithoutBar, sim::CaptureFault{2.5, std::nullopt, false, 1});
  ASSERT_TRUE(capture(Rect::make(0, 0, 100, 24)).has_value());
  EXPECT_THAT(log(), HasSubstr("CAPTURE set of display 1 slow after 2.50 s  window list at 0 ms; "));
  EXPECT_THAT(log(), HasSubstr("background 200x48 at 2500 ms; glyphs 200x48 at 2500 ms"));
}

TEST_F(DodiRerCaptureTest, ASqueezedPictureIsStretchedBackAndNoted) {
  // The strip is 400 points or 800 pixels wide, and a factor of 0.9 fills only 720 of them. Column
  // 799, the last one, is opaque only if the picture was stretched back over the full width.
  driver.setSqueezedCaptures(0.9);
  const auto result = capture(Rect::make(1000, 0, 400, 24), {}, true);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->stretched,
            "as seen drawn 720 of 800 px, stretched back; background drawn 720 of 800 px, stretched back");
  EXPECT_EQ(result->background->pixel(799, 30).a, 255);
  EXPECT_EQ(result->asSeen->pixel(799, 30).a, 255);
}

// --- Hidden bars ---

TEST_F(DodiRerCaptureTest, HiddenBarShotsNeedTheBarOffScreen) {
  std::optional<DodiRerCapture::HiddenBarResult> result;
  // No delay is set in this test, so running until idle is enough for the answer to arrive before
  // it is read. The old answer is cleared first, so that a call which never answers cannot pass
  // with the previous one.
  auto shoot = [&](const Rect& rect) {
    result.reset();
    DodiRerCapture().hiddenBarGlyphs(rect, screen(), [&](auto answer) { result = std::move(answer); });
    driver.runUntilIdle();
    return *result;
  };
  EXPECT_EQ(shoot(Rect::make(300, 0, 200, 24)).note, "a bar of display 1 is on screen");

  sim::BarLook hidden;
  hidden.hidden = true;
  driver.setBarLook(1, hidden);
  // Asks for 40 points of height although the bar window has only 24, so the shot must be cut to
  // 24 points or 48 pixels. The hidden window is parked at y −24, yet the strip is still taken
  // from the window's own top.
  const auto shots = shoot(Rect::make(300, 0, 200, 40));
  EXPECT_EQ(shots.note, "1 hidden bar window(s) on display 1");
  ASSERT_EQ(shots.shots.size(), 1u);
  const auto& shot = shots.shots[0];
  EXPECT_EQ(shot.note, "window " + std::to_string(barWindow()) + " Window Server at y -24.0");
  ASSERT_TRUE(shot.glyphs && shot.again);
  EXPECT_EQ(shot.glyphs->height(), 48);  // cut to the window's 24 pt
  EXPECT_EQ(shot.glyphs->width(), 400);
  EXPECT_THAT(driver.captureCalls().back(), HasSubstr("300,0 200x24"));  // x relative to the window

  // A failed shot does not drop the window from the answer: its entry stays, and the error is
  // added to its note.
  driver.setCaptureFault(sim::CaptureStep::window, sim::CaptureFault{0, "gone", false, 1});
  EXPECT_EQ(shoot(Rect::make(300, 0, 200, 24)).shots.at(0).note,
            "window " + std::to_string(barWindow()) + " Window Server at y -24.0 shot FAILED gone");

  driver.deny(sim::Permission::screenRecording);
  EXPECT_EQ(shoot(Rect::make(300, 0, 200, 24)).note, "no screen recording grant");
}

TEST_F(DodiRerCaptureTest, ABarOnScreenOutweighsFurtherHiddenBarsOfTheDisplay) {
  const Rect bounds = platform::Screens::displayBounds(1).value();
  // A second bar window, as wide as the display and parked 100 points above its top, which is
  // still near enough to count as a hidden bar. While the real bar is on screen it must not be
  // pictured.
  sim::SimWindow parked;
  parked.number = driver.desktop().nextWindowNumber();
  parked.ownerPid = 4321;
  parked.bundleIdentifier = "com.example.bars";
  parked.layer = 24;
  parked.bounds = Rect::make(bounds.minX(), bounds.minY() - 100, bounds.width(), 24);
  parked.onScreen = false;
  driver.desktop().windows().push_back(parked);
  std::optional<DodiRerCapture::HiddenBarResult> result;
  auto shoot = [&] {
    result.reset();
    DodiRerCapture().hiddenBarGlyphs(Rect::make(0, 0, 100, 24), screen(), [&](auto answer) { result = std::move(answer); });
    driver.runUntilIdle();
    return *result;
  };
  const auto shown = shoot();
  EXPECT_EQ(shown.note, "a bar of display 1 is on screen");
  EXPECT_TRUE(shown.shots.empty());
  EXPECT_THAT(driver.captureCalls(), ElementsAre("content"));  // the window list only, no picture

  sim::BarLook hidden;
  hidden.hidden = true;
  driver.setBarLook(1, hidden);
  const auto both = shoot();
  EXPECT_EQ(both.note, "2 hidden bar window(s) on display 1");
  // Searches by window number, since the order of the two shots is not part of what is promised.
  const auto parkedShot = std::ranges::find(both.shots, parked.number, &DodiRerCapture::HiddenBarShot::windowID);
  ASSERT_NE(parkedShot, both.shots.end());
  EXPECT_THAT(parkedShot->note, testing::StartsWith("window " + std::to_string(parked.number) +
                                                    " com.example.bars at y -100.0"));
}

TEST_F(DodiRerCaptureTest, ADisplayWithNoBarWindowHasNoHiddenOnes) {
  // This look has to come before the erase. Without it the system's windows would not be in the
  // list yet, nothing would be removed, and the bar would join later.
  ASSERT_NE(barWindow(), 0u);  // the system's windows join the list at the first look
  std::erase_if(driver.desktop().windows(), [&](const sim::SimWindow& w) { return w.layer == 24; });
  std::optional<DodiRerCapture::HiddenBarResult> result;
  DodiRerCapture().hiddenBarGlyphs(Rect::make(0, 0, 100, 24), screen(), [&](auto answer) { result = answer; });
  driver.runUntilIdle();
  EXPECT_EQ(result->note, "0 hidden bar window(s) on display 1");
}

// --- Quick and desktop-only shots ---

TEST_F(DodiRerCaptureTest, QuickShotsNeed15Point2AndLogFailuresWithTheDisplaysAndOthersInFlight) {
  std::vector<platform::ImageRef> answers;
  auto quick = [&](const Rect& rect) { DodiRerCapture().quick(rect, [&](auto picture) { answers.push_back(picture); }); };
  // One version below the needed 15.2, the callback still comes but with no picture, and the
  // service is not called.
  driver.setOSVersion(15, 1);
  quick(Rect::make(0, 0, 100, 24));
  driver.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]);
  EXPECT_TRUE(driver.captureCalls().empty());

  driver.setOSVersion(15, 2);
  driver.addDisplay(Rect::make(1440, 0, 800, 900), 1, "Side");
  driver.advance(10);  // past any quiet hold
  // Holds the first two shots back for 2 s, so that they are still open when the third one fails.
  driver.setCaptureFault(sim::CaptureStep::rect, sim::CaptureFault{2, std::nullopt, false, 2});
  quick(Rect::make(0, 0, 100, 24));
  quick(Rect::make(0, 0, 100, 24));
  driver.deny(sim::Permission::screenRecording);
  // This strip runs from 1400 to 1480 and crosses the border at 1440, so the log must name both
  // displays. The grant is taken away only now: this shot fails at once with two others open,
  // while the earlier ones finish after 2 s. The first of those to end still sees one other in
  // flight.
  quick(Rect::make(1400, 0, 80, 24));
  EXPECT_EQ(DodiRerCapture::quickInFlight(), 3);
  driver.advance(3);
  EXPECT_EQ(DodiRerCapture::quickInFlight(), 0);
  EXPECT_THAT(log(), HasSubstr("CAPTURE quick shot of display 1,2 FAILED after 0.00 s  2 other(s) in flight  error: "
                               "com.apple.ScreenCaptureKit.SCStreamErrorDomain -3801 "));
  EXPECT_THAT(log(), HasSubstr("CAPTURE quick shot of display 1 shot after 2.00 s  1 other(s) in flight"));
}

TEST_F(DodiRerCaptureTest, DesktopOnlyShowsTheDesktopPictureAlone) {
  platform::ImageRef picture;
  // Kept apart from the picture because an empty picture is a valid answer. Without this flag, no
  // desktop window and no callback would look the same.
  bool answered = false;
  auto shoot = [&] {
    answered = false;
    DodiRerCapture().desktopOnly(Rect::make(0, 0, 100, 24), screen(), [&](auto shot) {
      picture = shot;
      answered = true;
    });
    driver.runUntilIdle();
  };
  shoot();
  ASSERT_TRUE(answered && picture);
  EXPECT_EQ(picture->width(), 200);
  // The wallpaper's top colour, with no bar over it: sRGB 52, 84, 140 as the built-in Display P3
  // panel shows it.
  const auto seen = DodiRerCapture::rgba(picture);
  // Four bytes for each pixel: 200 × 48 × 4 = 38,400.
  EXPECT_EQ(seen.size(), 200u * 48 * 4);
  EXPECT_EQ((std::vector<std::uint8_t>(seen.begin(), seen.begin() + 4)), (std::vector<std::uint8_t>{59, 83, 136, 255}));

  // Takes away the windows on the very lowest layers, the desktop picture among them. The answer
  // must still come, but with no picture, and not with some other window in its place.
  std::erase_if(driver.desktop().windows(), [](const sim::SimWindow& w) { return w.layer < -2000000000; });
  shoot();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(picture);
}

// Ten by two pixels at four bytes give 80. A picture of zero width and no picture at all both give
// an empty list, so a reader has only one case to handle.
TEST(DodiRerCaptureUtilities, RgbaSizesAndDisplaysTouching) {
  EXPECT_EQ(DodiRerCapture::rgba(platform::Image::make(10, 2)).size(), 80u);
  EXPECT_TRUE(DodiRerCapture::rgba(platform::Image::make(0, 2)).empty());
  EXPECT_TRUE(DodiRerCapture::rgba(nullptr).empty());
}

}  // namespace
