/*
 * Exercises screen capture against a simulated desktop: permission, listing of displays and
 * windows, filters, injected faults and captures of a plain rectangle. A capture call returns
 * before its answer exists; the answer arrives through a callback once the driver drains the loop
 * or advances the clock. The fixture's helpers gather these answers into values that the tests can
 * inspect. Apart from the first test, each grants the screen recording permission before
 * capturing.
 */
#include "platform/ScreenCapture.h"

#include "platform/Screen.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using namespace platform;

namespace {

class ScreenCaptureTest : public testsupport::WorldTest {
 protected:
  // The outcome of one capture. `answered` is kept apart from the other two because an answer may
  // carry neither a picture nor an error.
  struct Shot {
    bool answered = false;
    ImageRef picture;
    std::optional<CaptureError> error;
  };
  // `source` is in points and the picture in pixels: 100 by 24 at the default scale of 2 gives 200
  // by 48. The result is empty until the caller lets the loop run.
  std::shared_ptr<Shot> shoot(const ContentFilter& filter, const Rect& source, double scale = 2) {
    auto shot = std::make_shared<Shot>();
    StreamConfiguration configuration;
    configuration.sourceRect = source;
    configuration.width = static_cast<int>(source.width() * scale);
    configuration.height = static_cast<int>(source.height() * scale);
    // Keeps transparency in the picture, so that tests can tell uncovered pixels (alpha 0) from
    // black ones.
    configuration.shouldBeOpaque = false;
    // The callback shares ownership of the shot, which therefore exists until the answer arrives
    // even if the test has let go of it.
    ScreenCapture::captureImage(filter, configuration, [shot](ImageRef picture, std::optional<CaptureError> error) {
      shot->answered = true;
      shot->picture = std::move(picture);
      shot->error = std::move(error);
    });
    return shot;
  }
  std::optional<ShareableContent> content(bool onScreenOnly = true) {
    std::optional<ShareableContent> out;
    // Unlike shoot, this drains the loop before returning, so capturing the local by reference
    // works. A refused listing comes back as nullopt.
    ScreenCapture::shareableContent(false, onScreenOnly, [&](auto listed, auto) { out = std::move(listed); });
    driver.runUntilIdle();
    return out;
  }
};

TEST_F(ScreenCaptureTest, NothingWithoutTheGrantAndTheAskRecordsTheRequest) {
  EXPECT_FALSE(ScreenCapture::preflightAccess());
  EXPECT_FALSE(content().has_value());
  auto shot = shoot(ContentFilter::displayExcludingWindows(1, {}), Rect::make(0, 0, 100, 24));
  EXPECT_FALSE(shot->answered);  // never inside the call
  driver.runUntilIdle();
  EXPECT_FALSE(shot->picture);
  ASSERT_TRUE(shot->error.has_value());
  EXPECT_EQ(shot->error->code, -3801);

  EXPECT_FALSE(ScreenCapture::requestAccess());
  // From here on a request is granted; the one above was turned down.
  driver.setGrantOnRequest(sim::Permission::screenRecording, true);
  EXPECT_TRUE(ScreenCapture::requestAccess());
  EXPECT_TRUE(ScreenCapture::preflightAccess());
  // Only the two requestAccess calls count. The preflight checks, the listing and the capture made
  // without the grant are not recorded as requests.
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 2);
}

TEST_F(ScreenCaptureTest, ContentListsDisplaysAndWindowsWithTheirApplications) {
  driver.grant(sim::Permission::screenRecording);
  const pid_t app = driver.launchApp("Weather", 1);
  const auto listed = content();
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->displays.size(), 1u);
  EXPECT_EQ(listed->displays[0].frame, Rect::make(0, 0, 1440, 900));
  const auto bar = std::ranges::find_if(listed->windows, [](auto& w) { return w.windowLayer == 24; });
  ASSERT_NE(bar, listed->windows.end());
  // The bar belongs to no application, which is why the search below tests owningApplication
  // before reading its process.
  EXPECT_FALSE(bar->owningApplication.has_value());
  const auto item = std::ranges::find_if(listed->windows, [&](auto& w) {
    return w.owningApplication && w.owningApplication->processID == app;
  });
  ASSERT_NE(item, listed->windows.end());
  EXPECT_EQ(item->owningApplication->bundleIdentifier, "com.example.weather");
  EXPECT_TRUE(std::ranges::any_of(listed->applications, [&](auto& a) { return a.processID == app; }));
}

TEST_F(ScreenCaptureTest, FiltersPickWhatThePictureShows) {
  driver.grant(sim::Permission::screenRecording);
  const auto listed = content();
  // These iterators point into `listed`, which has to stay alive while the window IDs are read
  // through them.
  const auto bar = std::ranges::find_if(listed->windows, [](auto& w) { return w.windowLayer == 24; });
  const auto wallpaper = std::ranges::find_if(listed->windows, [](auto& w) { return w.windowLayer < -2000000000; });
  ASSERT_NE(bar, listed->windows.end());
  ASSERT_NE(wallpaper, listed->windows.end());

  // All three captures are requested before the loop runs once; each has its own Shot, so the
  // answers cannot mix.
  auto alone = shoot(ContentFilter::desktopIndependentWindow(bar->windowID), Rect::make(1200, 0, 40, 24));
  auto none = shoot(ContentFilter::displayIncludingWindows(1, {}), Rect::make(0, 100, 10, 10));
  auto desktop = shoot(ContentFilter::displayIncludingWindows(1, {wallpaper->windowID}), Rect::make(0, 0, 10, 10));
  driver.runUntilIdle();
  ASSERT_TRUE(alone->picture && none->picture && desktop->picture);
  // 40 points at scale 2.
  EXPECT_EQ(alone->picture->width(), 80);
  EXPECT_EQ(alone->picture->pixel(5, 5).a, 0);  // a clear ground
  EXPECT_EQ(none->picture->pixel(5, 5), (Pixel{0, 0, 0, 255}));  // nothing shown: black
  EXPECT_EQ(desktop->picture->pixel(5, 5).a, 255);
  // Opaque but not black: the wallpaper really was drawn, unlike in the capture with no windows.
  EXPECT_NE(desktop->picture->pixel(5, 5), (Pixel{0, 0, 0, 255}));
  EXPECT_THAT(driver.captureCalls(), ::testing::Contains(::testing::HasSubstr("window ")));
}

TEST_F(ScreenCaptureTest, StepsCanBeMadeSlowFailingEmptyOrSqueezed) {
  driver.grant(sim::Permission::screenRecording);
  driver.setCaptureFault(sim::CaptureStep::displayWithBar, sim::CaptureFault{2.5, std::nullopt, false, 1});
  auto slow = shoot(ContentFilter::displayExcludingWindows(1, {}), Rect::make(0, 0, 100, 24));
  driver.advance(2.4);
  EXPECT_FALSE(slow->answered);
  // 2.4 + 0.1 reaches the delay of 2.5, and the picture arrives at that moment.
  driver.advance(0.1);
  EXPECT_TRUE(slow->picture);

  driver.setCaptureFault(sim::CaptureStep::displayWithBar, sim::CaptureFault{0, "stream failed", false, 1});
  auto failed = shoot(ContentFilter::displayExcludingWindows(1, {}), Rect::make(0, 0, 100, 24));
  // Replaces the fault before `failed` has been answered, yet that capture still reports its
  // error: a capture takes its fault when it is called, not when it answers.
  driver.setCaptureFault(sim::CaptureStep::displayWithBar, sim::CaptureFault{0, std::nullopt, true, 1});
  auto empty = shoot(ContentFilter::displayExcludingWindows(1, {}), Rect::make(0, 0, 100, 24));
  driver.setSqueezedCaptures(0.75);
  // No new fault is set for this capture and it does get a picture, so the last fault was used up
  // by `empty`.
  auto squeezed = shoot(ContentFilter::displayExcludingWindows(1, {}), Rect::make(0, 0, 100, 24));
  driver.runUntilIdle();
  EXPECT_EQ(failed->error->description, "stream failed");
  EXPECT_TRUE(empty->answered);
  // Neither a picture nor an error is a third outcome, so code that receives an answer has to
  // check for both being absent.
  EXPECT_FALSE(empty->picture || empty->error);
  ASSERT_TRUE(squeezed->picture);
  // The picture is 200 pixels wide and 200 * 0.75 = 150, so column 149 is the last one drawn and
  // column 150 is clear.
  EXPECT_EQ(squeezed->picture->pixel(149, 10).a, 255);
  EXPECT_EQ(squeezed->picture->pixel(150, 10).a, 0);
  EXPECT_EQ(squeezed->picture->pixel(199, 47).a, 0);
}

TEST_F(ScreenCaptureTest, ARectangleNeedsMacOS15Point2AndSpansDisplays) {
  driver.grant(sim::Permission::screenRecording);
  driver.addDisplay(Rect::make(1440, 0, 800, 900), 1, "Side");
  // Drains the loop itself, so the Shot it returns already holds the answer; `answered` is not set
  // here.
  auto take = [&](const Rect& rect) {
    auto shot = std::make_shared<Shot>();
    ScreenCapture::captureImage(rect, [shot](ImageRef picture, std::optional<CaptureError> error) {
      shot->picture = picture;
      shot->error = error;
    });
    driver.runUntilIdle();
    return shot;
  };
  driver.setOSVersion(15, 1);
  // The older system version is reported through the callback as an error, like any other failed
  // capture.
  EXPECT_TRUE(take(Rect::make(0, 0, 10, 10))->error.has_value());
  driver.setOSVersion(15, 2);
  // Spans x 1400 to 1480, and the second display begins at 1440, so each display supplies 40
  // points of the picture.
  const auto across = take(Rect::make(1400, 0, 80, 24));
  ASSERT_TRUE(across->picture);
  EXPECT_EQ(across->picture->width(), 160);  // the larger of the two scales
  EXPECT_EQ(Screens::displaysWithRect(Rect::make(1400, 0, 80, 24), 16), (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
