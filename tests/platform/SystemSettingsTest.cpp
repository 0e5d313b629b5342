/*
 * Drives a simulated desktop through its settings window, its permission ask box and the clock in
 * its bar, and checks both what is drawn and what the program's own platform calls then report.
 * Pages are opened by address through platform::Workspace::open and read back through
 * sim::systemSettingsContent. Clicks go to points worked out from the SystemSettingsArt and
 * AskBoxArt frames, shifted by where the window stands. Desktop and ShellWorld are reached as
 * shared objects, so a step in a loop sees what the step before it left behind.
 */
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Event.h"
#include "platform/InputMonitoring.h"
#include "platform/ProcessInfo.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/UserNotificationCenter.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using Page = sim::SystemSettingsArt::Page;
using SystemSettingsTest = testsupport::WorldTest;

// Ends in the question mark, so an anchor such as Privacy_Accessibility can follow directly. It is
// a plain pointer, so one side must become a std::string before the two can be joined with +.
constexpr const char* kPrivacy = "x-apple.systempreferences:com.apple.preference.security?";

// Matches the settings window's number against the desktop's window list. The answer is null both
// when no such window is open and when the list lacks its number. The pointer is to an element of
// that list, so look it up again after a step that may open, close or reorder windows.
const sim::SimWindow* settingsWindow() {
  const auto number = sim::systemSettingsWindow();
  if (!number) return nullptr;
  for (const auto& window : sim::Desktop::shared().windows()) {
    if (window.number == *number) return &window;
  }
  return nullptr;
}

// Turns a frame measured from the window's top-left corner into the global point at its centre.
// With the window at (200, 100), a frame spanning 10 to 30 across and 20 to 40 down gives (220,
// 130). The settings window must be open, because its bounds are read without a check.
platform::Point inSettings(platform::Rect inWindow) {
  const sim::SimWindow* window = settingsWindow();
  return platform::Point{window->bounds.minX() + inWindow.midX(), window->bounds.minY() + inWindow.midY()};
}

// Row 0 is the program's own only while it is the sole row, hence the size check first. A failed
// ASSERT leaves just this helper, not the test that called it, and it needs a function returning
// void.
void clickOwnSwitch(sim::Driver& driver) {
  const auto content = sim::systemSettingsContent();
  ASSERT_EQ(content.rows.size(), 1u);
  driver.postClick(inSettings(sim::SystemSettingsArt::switchFrame(content, 0)));
}

TEST_F(SystemSettingsTest, OpensAtThePageItsAddressNamesInFrontAndDrawnWhole) {
  struct Case {
    std::string url;
    Page page;
    std::string title;
  };
  const std::vector<Case> cases{
      {std::string(kPrivacy) + "Privacy_Accessibility", Page::accessibility, "Accessibility"},
      {std::string(kPrivacy) + "Privacy_ScreenCapture", Page::screenRecording, "Screen & System Audio Recording"},
      {std::string(kPrivacy) + "Privacy_ListenEvent", Page::inputMonitoring, "Input Monitoring"},
      {std::string(kPrivacy) + "Privacy_Automation", Page::automation, "Automation"},
      {std::string(kPrivacy) + "Privacy_AllFiles", Page::fullDiskAccess, "Full Disk Access"},
      {"x-apple.systempreferences:com.apple.LoginItems-Settings.extension", Page::loginItems, "Login Items & Extensions"},
      {"x-apple.systempreferences:com.apple.Notifications-Settings.extension", Page::notifications, "Notifications"},
      // An anchor it does not know, or one that only starts like a known one.
      {std::string(kPrivacy) + "Privacy_AccessibilityX", Page::privacyAndSecurity, "Privacy & Security"},
      {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension", Page::privacyAndSecurity,
       "Privacy & Security"},
  };
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  for (const Case& c : cases) {
    // Another application is put in front before each address, so the frontmost check below cannot
    // pass merely because the previous case left the settings there.
    driver.activateApp(editor);
    ASSERT_TRUE(platform::Workspace::open(c.url)) << c.url;
    ASSERT_TRUE(sim::systemSettingsPid()) << c.url;
    EXPECT_EQ(sim::Desktop::shared().frontmostPid(), sim::systemSettingsPid()) << c.url;
    EXPECT_EQ(sim::systemSettingsContent().page, c.page) << c.url;
    const sim::SimWindow* window = settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, c.title);
    // The window list runs from front to back, so its first element is the one nearest the user.
    EXPECT_EQ(sim::Desktop::shared().windows().front().number, window->number) << "in front of every normal window";
    // Drawn opaque inside its rounded corners: nothing behind it shows through.
    ASSERT_TRUE(window->draw);
    // At scale 1 a point is one pixel, which is why the picture's width can be compared with the
    // bounds directly.
    const auto picture = window->draw(1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), static_cast<int>(window->bounds.width()));
    // Counts pixels that are not fully opaque, leaving out a 12-pixel margin on every side so the
    // rounded corners do not count. In a picture 700 wide, x runs from 12 to 687.
    int seeThrough = 0;
    for (int y = 12; y < picture->height() - 12; ++y) {
      for (int x = 12; x < picture->width() - 12; ++x) seeThrough += picture->pixel(x, y).a < 255 ? 1 : 0;
    }
    EXPECT_EQ(seeThrough, 0) << c.title;
  }
  // The settings stay running through all nine cases, so a window opened anew for each address
  // would show up here as a count above one.
  EXPECT_EQ(std::ranges::count_if(sim::Desktop::shared().windows(),
                                  [](const sim::SimWindow& w) { return w.ownerPid == *sim::systemSettingsPid(); }),
            1)
      << "one window, whichever page was asked for";
}

// Each permission is checked from two sides: the page's row, and the call or state the program
// reads. Both must change together when the switch is clicked, first on and then off.
TEST_F(SystemSettingsTest, QuorvelsSwitchGrantsAndWithdrawsExactlyAsTheConsoleDoes) {
  struct Case {
    std::string name;
    std::string url;
    std::function<void()> ask;  // the program asks, so the page lists it
    std::function<bool()> granted;
  };
  // The first two cases ask through the platform's request calls. The other two set the status to
  // denied directly, which is enough for the page to list the program with its switch off.
  const std::vector<Case> cases{
      {"accessibility", std::string(kPrivacy) + "Privacy_Accessibility",
       [] { (void)platform::Accessibility::isProcessTrustedWithPrompt(); },
       [] { return platform::Accessibility::isProcessTrusted(); }},
      {"screen recording", std::string(kPrivacy) + "Privacy_ScreenCapture",
       [] { (void)platform::ScreenCapture::requestAccess(); }, [] { return platform::ScreenCapture::preflightAccess(); }},
      {"input monitoring", std::string(kPrivacy) + "Privacy_ListenEvent",
       [this] { driver.setInputMonitoring(platform::InputMonitoring::Access::denied); },
       [] { return platform::InputMonitoring::checkListenAccess() == platform::InputMonitoring::Access::granted; }},
      {"notifications", "x-apple.systempreferences:com.apple.Notifications-Settings.extension",
       [] { sim::ShellWorld::shared().notificationStatus = platform::NotificationAuthorizationStatus::denied; },
       [] {
         return sim::ShellWorld::shared().notificationStatus == platform::NotificationAuthorizationStatus::authorized;
       }},
  };
  int trustNews = 0;
  // The observer holds trustNews by reference, so it has to be removed before this function's
  // locals go away.
  const auto token = platform::DistributedCenter::shared().addObserver(
      platform::Accessibility::kTrustChangedNotification, [&](const platform::Notification&) { ++trustNews; });
  for (const Case& c : cases) {
    // A page lists only the applications that asked.
    ASSERT_TRUE(platform::Workspace::open(c.url));
    EXPECT_TRUE(sim::systemSettingsContent().rows.empty()) << c.name;
    c.ask();
    // The same address is opened again after asking, and only then are the rows read.
    ASSERT_TRUE(platform::Workspace::open(c.url));
    const auto rows = sim::systemSettingsContent().rows;
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0], (sim::SystemSettingsArt::Row{"Quorvel", "", false})) << c.name;

    clickOwnSwitch(driver);
    EXPECT_TRUE(c.granted()) << c.name;
    EXPECT_TRUE(sim::systemSettingsContent().rows[0].on) << c.name;
    if (c.name == "accessibility") {
      EXPECT_FALSE(sim::askBoxUp()) << "the grant closes the box that asked for it";
    }
    clickOwnSwitch(driver);
    EXPECT_FALSE(c.granted()) << c.name;
    EXPECT_FALSE(sim::systemSettingsContent().rows[0].on) << c.name;
    // Quitting here makes the next case start the settings afresh.
    driver.quitApp(*sim::systemSettingsPid());
    // A box that the switch did not close is answered with a refusal, so it cannot stand over the
    // next case's clicks.
    if (sim::askBoxUp()) sim::answerAskBox(sim::Permission::screenRecording, false);
  }
  // Pending work is run out before the observer goes, so an announcement still on its way is
  // counted.
  driver.runUntilIdle();
  platform::DistributedCenter::shared().removeObserver(token);
  // One for switching on and one for switching off; the other three permissions must add nothing
  // to the count.
  EXPECT_EQ(trustNews, 2) << "the Accessibility switch announced its grant and its withdrawal";
}

TEST_F(SystemSettingsTest, ItsCloseButtonAndCommandWQuitItAndTheWindowBehindComesForward) {
  const pid_t own = platform::ProcessInfo::processIdentifier();
  platform::Window window(platform::Rect::make(300, 300, 400, 300), platform::WindowStyle::titled);
  window.setContentView(std::make_unique<platform::View>(platform::Rect::make(0, 0, 400, 300)));
  window.setTitle("Welcome");
  driver.activateApp(own);
  window.makeKeyAndOrderFront();
  // The first round closes with the button and the second with the key. Each round opens the
  // settings again, since the one before ended by quitting them.
  for (const bool byKey : {false, true}) {
    ASSERT_TRUE(platform::Workspace::open(std::string(kPrivacy) + "Privacy_Accessibility"));
    ASSERT_TRUE(sim::systemSettingsPid());
    EXPECT_FALSE(platform::SharedApplication::isActive());
    if (byKey) {
      constexpr std::uint16_t kW = 13;
      driver.pressKey(kW, platform::ModifierFlag::shift);  // not Command-W: stays
      ASSERT_TRUE(sim::systemSettingsPid());
      driver.pressKey(kW, platform::ModifierFlag::command);
    } else {
      driver.postClick(inSettings(sim::SystemSettingsArt::closeButtonFrame()));
    }
    EXPECT_FALSE(sim::systemSettingsPid()) << (byKey ? "Command-W" : "the close button");
    EXPECT_FALSE(sim::systemSettingsWindow());
    EXPECT_TRUE(platform::SharedApplication::isActive()) << "our window was the next in front";
    EXPECT_TRUE(window.isKeyWindow());
  }
}

TEST_F(SystemSettingsTest, TheSidebarAndThePrivacyListMoveBetweenPages) {
  ASSERT_TRUE(platform::Workspace::open(std::string(kPrivacy) + "Privacy_Accessibility"));
  driver.postClick(inSettings(*sim::SystemSettingsArt::sidebarFrame(Page::notifications)));
  EXPECT_EQ(sim::systemSettingsContent().page, Page::notifications);
  EXPECT_EQ(settingsWindow()->name, "Notifications");
  driver.postClick(inSettings(*sim::SystemSettingsArt::sidebarFrame(Page::privacyAndSecurity)));
  EXPECT_EQ(sim::systemSettingsContent().page, Page::privacyAndSecurity);
  // This entry belongs to the Privacy & Security page, so the sidebar click that shows that page
  // has to come first.
  driver.postClick(inSettings(*sim::SystemSettingsArt::pageEntryFrame(Page::inputMonitoring)));
  EXPECT_EQ(sim::systemSettingsContent().page, Page::inputMonitoring);
  EXPECT_TRUE(sim::systemSettingsPid());
}

TEST_F(SystemSettingsTest, TheAskBoxStandsWhereSystemAlertsStandAndListsItsButtons) {
  const std::uint32_t number = sim::showAskBox();
  const sim::SimWindow* box = nullptr;
  for (const auto& window : sim::Desktop::shared().windows()) {
    if (window.number == number) box = &window;
  }
  ASSERT_NE(box, nullptr);
  // Centred across the 1440 x 900 display, a third of the room under the 24 pt bar above it.
  const double room = 900 - 24 - sim::AskBoxArt::kSize.height;
  EXPECT_EQ(box->bounds.minX(), (1440 - sim::AskBoxArt::kSize.width) / 2);
  EXPECT_EQ(box->bounds.minY(), std::round(24 + room / 3));
  const auto controls = sim::systemWindowControls(number);
  ASSERT_TRUE(controls);
  ASSERT_EQ(controls->size(), 2u);
  EXPECT_EQ((*controls)[0].description, "Button \"Open System Settings\" key=return");
  EXPECT_EQ((*controls)[1].description, "Button \"Deny\" key=escape");
  // The button's frame is measured inside the box, while the listing gives global frames, so it is
  // moved by the box's origin before comparing.
  const platform::Rect deny = sim::AskBoxArt::buttonFrame(sim::AskBoxArt::Button::deny, box->bounds.size);
  EXPECT_EQ((*controls)[1].global, deny.offsetBy(box->bounds.minX(), box->bounds.minY()));
  driver.postClick(platform::Point{(*controls)[1].global.midX(), (*controls)[1].global.midY()});
  EXPECT_FALSE(sim::askBoxUp());
  // Once the box is gone its number no longer yields a list at all, as opposed to an empty one.
  EXPECT_FALSE(sim::systemWindowControls(number));
}

TEST_F(SystemSettingsTest, EitherAnswerToTheAskBoxGivesTheKeyWindowBack) {
  const pid_t own = platform::ProcessInfo::processIdentifier();
  platform::Window window(platform::Rect::make(300, 100, 400, 600), platform::WindowStyle::titled);
  window.setContentView(std::make_unique<platform::View>(platform::Rect::make(0, 0, 400, 600)));
  for (const bool byClick : {true, false}) {
    // Activating and ordering front again gives both rounds the same start, with our window key
    // before the box appears.
    driver.activateApp(own);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(window.isKeyWindow());
    const std::uint32_t number = sim::showAskBox();
    EXPECT_FALSE(platform::SharedApplication::isActive());
    if (byClick) {
      const auto controls = sim::systemWindowControls(number);
      ASSERT_TRUE(controls);
      // The last control listed is Deny, so this click and the Escape key below give the same
      // answer.
      driver.postClick(platform::Point{controls->back().global.midX(), controls->back().global.midY()});
    } else {
      driver.pressKey(platform::KeyCode::escape);
    }
    EXPECT_FALSE(sim::askBoxUp());
    EXPECT_TRUE(platform::SharedApplication::isActive()) << (byClick ? "Deny" : "Escape");
    EXPECT_TRUE(window.isKeyWindow()) << (byClick ? "Deny" : "Escape");
  }
}

// The en_US clock worked out apart from the formatter: weekday, 12-hour time, AM or PM.
std::string expectedClock(platform::Date date) {
  // A Date counts seconds from the start of 2001 and time_t from 1970; the constant is the
  // distance between them. Floor rounds towards the past even for negative values, where a bare
  // cast would round towards zero.
  const std::time_t unix = static_cast<std::time_t>(std::floor(date + 978307200.0));
  std::tm local{};
  localtime_r(&unix, &local);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Hours 0 and 12 both read as 12, while 13 reads as 1, so five past midnight on a Sunday gives
  // "Sun 12:05 AM".
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // Two digits and the terminating zero.
  char minutes[3];
  std::snprintf(minutes, sizeof minutes, "%02d", local.tm_min);
  return std::string(days[local.tm_wday]) + " " + std::to_string(hour) + ":" + minutes + (local.tm_hour < 12 ? " AM" : " PM");
}

TEST_F(SystemSettingsTest, TheBarClockReadsTheLocalesTwelveHourTimeAndItsListingFollowsWhatIsDrawn) {
  sim::Desktop& desktop = sim::Desktop::shared();
  // Finds the clock among the items now laid out in the bar by its owner and the colon in its
  // label. With no such item the answer is an empty string, which never equals an expected time.
  const auto clockLabel = [&]() -> std::string {
    for (const auto& layout : desktop.bar().layouts(desktop)) {
      for (const auto& placed : layout.items) {
        const auto* item = desktop.bar().item(placed.id);
        if (item && item->ownerName == "Control Center" && item->label.find(':') != std::string::npos) return item->label;
      }
    }
    return {};
  };
  for (int step = 0; step < 3; ++step) {
    const platform::Date now = platform::Clock::now();
    EXPECT_EQ(sim::BarWorld::clockText(now), expectedClock(now));
    EXPECT_EQ(clockLabel(), expectedClock(now)) << "the listing says what is drawn now";
    // From 10:00:00 AM the readings fall at 10:00 AM, 4:01 PM and 10:02 PM. The extra 61 seconds
    // make the minutes change as well as the hour.
    driver.advance(6 * 3600 + 61);  // morning and afternoon both come by
  }
}

}  // namespace
