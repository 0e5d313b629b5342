/*
 * Drives a usage tracker controller with simulated clicks, keys and clock steps, and checks what
 * is shown, what is recorded and what still watches for events afterwards. A test builds its
 * controller through makeSettled, which also wires the window callbacks into two vectors, then
 * sends input or calls the controller and lets the shared driver run until idle where work is
 * pending. The history window lives as long as the fixture holds its controller, so clearing that
 * vector is how a test lets the window go. The month tests write dated log files for the scans to
 * find.
 */
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/PopoverEscWatch.h"
#include "app/RowsPanelController.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/EventMonitor.h"
#include "platform/InputState.h"
#include "platform/Paths.h"
#include "platform/Popover.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "tests/usage/UsageTrackerWorld.h"
#include "usage/ScanResult.h"
#include "usage/UsageBreakdownDisplay.h"
#include "usage/UsageHistoryModel.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsageHistoryWindowController.h"
#include "usage/RangePickerControl.h"
#include "usage/UsageNoticeView.h"
#include "usage/UsagePopoverViewController.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace usage;

namespace {

// Plays the part of the window coordinator: the tracker asks for a window through the callbacks,
// and the fixture decides how long it lives.
class UsageItemClicksTest : public UsageTrackerWorldTest {
 protected:
  // Replaces the fixture's tracker and returns it once its start-up work has run. The reference
  // dies with the next call or with tracker.reset().
  UsageTrackerController& makeSettled() {
    // The stored back-off keeps the first scan from running the live probe.
    defaults().set("settings.usageLiveBackoffUntil", platform::Value(platform::DateValue{now() + 7200}));
    tracker = std::make_unique<UsageTrackerController>();
    // Both callbacks are set before the loop first runs, so a request made during start-up would
    // already find them.
    tracker->onPresentHistoryWindow = [this](ManagedWindowController& controller) {
      // shared_from_this needs a controller that a shared_ptr already owns. The copy kept here is
      // what keeps the controller alive after the callback returns.
      presented.push_back(controller.shared_from_this());
      // As the window coordinator presents a window that takes the keyboard.
      platform::SharedApplication::activateIgnoringOtherApps();
      controller.window()->makeKeyAndOrderFront();
    };
    tracker->onBringForwardHistoryWindow = [this](ManagedWindowController& controller) {
      // A bare pointer, kept to compare identity. It adds no owner and must not be followed once
      // presented is cleared.
      broughtForward.push_back(&controller);
    };
    driver.runUntilIdle();
    return *tracker;
  }
  void TearDown() override {
    // The window controllers go before the base class takes the test world down.
    presented.clear();
    UsageTrackerWorldTest::TearDown();
  }

  // The item's middle in global points (top-left origin, y down).
  platform::Point item() const {
    // Needs a settled tracker whose item is on a screen, because the optional frame is
    // dereferenced directly.
    const auto frame = tracker->statusItem()->button()->frameOnScreen();
    const auto screens = platform::Screens::all();
    // AppKit frames measure y upwards from the bottom of the first screen, so its height is needed
    // to turn them over. On a screen 900 high, a button at y 876 with height 24 gets the global y
    // 900 - 876 - 24 = 0, and its middle lies at 12.
    const platform::Rect global = platform::ScreenSpace::globalFromAppKit(*frame, screens.front().frame.height());
    return {global.midX(), global.midY()};
  }
  void click(platform::Point at, sim::MouseButton button = sim::MouseButton::left, std::uint64_t modifiers = 0) {
    // The loop is drained before returning, so callers can check state straight after a click.
    driver.postClick(at, button, modifiers);
    driver.runUntilIdle();
  }
  bool shown() const { return tracker->popover().isShown(); }
  bool panelShown() const { return tracker->commandPanel().shown; }

  // A Claude log of one assistant line written `at`, the file dated the same.
  void writeOldLog(const std::string& name, platform::Date at) {
    // The stamp holds whole seconds and a literal Z, hence the formatting in UTC. Callers pass a
    // floored time, so the line and the file's date name the same instant.
    const std::string line = R"({"type":"assistant","timestamp":")" +
                             platform::DateFormat::format(at, "yyyy-MM-dd'T'HH:mm:ss'Z'", "UTC") +
                             R"(","message":{"model":"claude-sonnet-4","usage":{"input_tokens":1000}}})" + "\n";
    const std::string path = writeFile(".claude/projects/p/" + name + ".jsonl", line);
    // Element 0 is the access time and element 1 the modification time. Without this step the file
    // would carry the date of its writing, however old its line is.
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(platform::unixTimeFromDate(at));
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Shared owners of the presented controllers. After the last one is gone, the tracker's
  // historyWindowController() is empty.
  std::vector<std::shared_ptr<ManagedWindowController>> presented;
  std::vector<ManagedWindowController*> broughtForward;
};

TEST_F(UsageItemClicksTest, PrimaryClicksToggleThePopoverAndEveryCloseTakesItsWatchesAlong) {
  makeSettled();
  ASSERT_TRUE(tracker->statusItem()->button()->frameOnScreen());
  // Counted after settling and before the first click, so monitors that exist with the popover
  // closed belong to the baseline.
  const std::size_t monitorsBefore = platform::EventMonitor::countForTesting();
  click(item());
  ASSERT_TRUE(shown());
  EXPECT_TRUE(tracker->hasPopoverMonitors());
  EXPECT_FALSE(tracker->popoverEscWatch().monitors().empty());
  click(item());
  EXPECT_FALSE(shown());
  EXPECT_FALSE(tracker->hasPopoverMonitors());
  // The total also catches a monitor that stays installed after the tracker has stopped reporting
  // it.
  EXPECT_EQ(platform::EventMonitor::countForTesting(), monitorsBefore);

  // Esc closes it, and nothing stays watching.
  click(item());
  ASSERT_TRUE(shown());
  // The program is in front, so the key reaches its local watch.
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  driver.runUntilIdle();
  driver.postKey(53, "\x1b");
  driver.runUntilIdle();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(tracker->hasPopoverMonitors());
  EXPECT_TRUE(tracker->popoverEscWatch().monitors().empty());
  EXPECT_EQ(platform::EventMonitor::countForTesting(), monitorsBefore);
}

TEST_F(UsageItemClicksTest, TheClickThatDismissedThePopoverOverTheItemDoesNotReopenItWithinThreeQuartersOfASecond) {
  makeSettled();
  // The limit itself counts as outside: after 0.74 seconds the click is swallowed, after 0.75 it
  // opens the popover again.
  for (const double later : {0.74, 0.75}) {
    // In the second round this click follows the swallowed one with no step of the clock between
    // them, and it still has to open the popover.
    click(item());
    ASSERT_TRUE(shown());
    // A mouse-down in another program's window over the item reaches the global monitor.
    driver.postMouseMove(item());
    platform::Event down;
    down.type = platform::EventType::leftMouseDown;
    down.timestamp = platform::Clock::uptime();
    down.locationInWindow = platform::InputState::mouseLocation();
    // Handed straight to the global monitors, since a click posted at this point would land on the
    // item and toggle the popover instead of dismissing it from outside.
    platform::EventMonitor::deliverGlobal(down);
    driver.runUntilIdle();
    EXPECT_FALSE(shown());
    ASSERT_TRUE(tracker->dismissGuard().record.has_value());
    driver.advance(later);
    click(item());
    EXPECT_EQ(shown(), later >= 0.75) << later;
    // After the 0.75 round the popover is open, and this closes it through the item.
    if (shown()) click(item());
  }
}

TEST_F(UsageItemClicksTest, AClickOnTheDesktopClosesThePopoverAndAClickInAnotherWindowOfTheProgramStillReachesIt) {
  makeSettled();
  click(item());
  ASSERT_TRUE(shown());
  click({300, 500});
  EXPECT_FALSE(shown());
  // The bare desktop is far from the item: nothing is recorded, the next click opens.
  EXPECT_FALSE(tracker->dismissGuard().record.has_value());

  int pressed = 0;
  platform::Window other(platform::Rect::make(100, 100, 200, 120), platform::WindowStyle::titled);
  auto& button = other.contentView()->addSubview(std::make_unique<platform::Button>("Go", [&] { ++pressed; }));
  button.setFrame(platform::Rect::make(0, 0, 200, 120));
  // Ordered front without being made key, so the first click below has a window to bring forward.
  other.orderFront();
  click(item());
  ASSERT_TRUE(shown());
  const auto screens = platform::Screens::all();
  const platform::Rect global = platform::ScreenSpace::globalFromAppKit(other.frame(), screens.front().frame.height());
  // Global y grows downwards, so maxY is the window's bottom edge. Thirty points above it lies the
  // button, well away from the title bar at the top.
  click({global.midX(), global.maxY() - 30});
  EXPECT_FALSE(shown());
  EXPECT_TRUE(other.isKeyWindow()) << "the click reached the window";
  EXPECT_EQ(pressed, 0) << "as a first click, it only brought the window forward";
  // The window is key by now, so the same click presses the button.
  click({global.midX(), global.maxY() - 30});
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(tracker->hasPopoverMonitors());
}

TEST_F(UsageItemClicksTest, ASecondaryClickClosesThePopoverAndTogglesTheCommandRows) {
  struct Case {
    sim::MouseButton button;
    std::uint64_t modifiers;
  };
  // A right click and a left click with control held have to behave alike, so both go through the
  // same steps with a fresh tracker.
  for (const Case c : {Case{sim::MouseButton::right, 0}, Case{sim::MouseButton::left, platform::ModifierFlag::control}}) {
    makeSettled();
    click(item());
    ASSERT_TRUE(shown());
    click(item(), c.button, c.modifiers);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(panelShown());
    // The popover was closed by a click on the item, yet no dismissal is recorded, so the next
    // click is free to act on the rows.
    EXPECT_FALSE(tracker->dismissGuard().record.has_value());
    click(item(), c.button, c.modifiers);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(shown());
    // Assigning a new tracker in makeSettled constructs it before the old one is destroyed. The
    // reset keeps two controllers from existing side by side.
    tracker.reset();
    driver.runUntilIdle();
  }
}

TEST_F(UsageItemClicksTest, CommandRowsRefreshQuietlyWhileThePopoversRefreshIsTheUsersOwn) {
  makeSettled();
  const auto rows = tracker->commandPanel().rowsProvider();
  // Returns a copy of the row. The id has to be among the rows, because the found position is
  // dereferenced directly.
  const auto row = [&](const std::string& id) { return *std::ranges::find(rows, id, &RowsPanelRow::id); };
  // A user refresh clears the failure count; a quiet one keeps it.
  tracker->applyForTesting([] {
    ScanResult failed;
    failed.claudeStatus = ClaudeProbeStatus::parseFailed;
    return failed;
  }());
  ASSERT_GT(tracker->consecutiveLiveFailures(), 0);
  tracker->commandPanel().onSelect(row("usage.refresh"));
  // Checked before the loop runs, as is the next count, so both show what the call itself did and
  // not what a finished scan reported.
  EXPECT_GT(tracker->consecutiveLiveFailures(), 0);
  tracker->popoverViewController().onRefresh();
  EXPECT_EQ(tracker->consecutiveLiveFailures(), 0);
  driver.runUntilIdle();

  int settings = 0;
  tracker->onOpenSettings = [&] { ++settings; };
  tracker->commandPanel().onSelect(row("usage.settings"));
  EXPECT_EQ(settings, 1);
  tracker->commandPanel().onSelect(row("usage.history"));
  EXPECT_TRUE(tracker->historyWindowController());
  // Comes last. The driver records the termination as a happening, so the test goes on to look for
  // it.
  tracker->commandPanel().onSelect(RowsPanelRow::quit());
  EXPECT_NE(std::ranges::find(driver.happenings(), "terminate"), driver.happenings().end());
}

TEST_F(UsageItemClicksTest, PopoverCallbacksPickRangesDismissTheNoticeAndOpenTheWindow) {
  makeSettled();
  click(item());
  UsagePopoverViewController& vc = tracker->popoverViewController();
  // For -1 the expected range is week, which the pair before it has just picked, so keep the two
  // in this order.
  for (const auto& [raw, range] : std::vector<std::pair<int, UsageRange>>{
           {0, UsageRange::day}, {5, UsageRange::fiveDays}, {6, UsageRange::week}, {-1, UsageRange::week}}) {
    vc.onSelectRange(raw);
    EXPECT_EQ(tracker->popoverRange(), range) << raw;
  }
  vc.onDismissExplainer();
  // The second argument is false, so a true answer has to come from the stored setting.
  EXPECT_TRUE(AppSettings::shared().flag("settings.usageNoticeDismissed", false));
  EXPECT_TRUE(vc.noticeView().isHidden());
  vc.onOpenHistoryWindow();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(tracker->hasPopoverMonitors());
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented.front()->window()->title(), "Usage History");
}

// The popover leaves the other application in front and is not key: one click on a control
// does what it says.
TEST_F(UsageItemClicksTest, ThePopoversControlsActOnTheFirstClickWhileAnotherApplicationIsInFront) {
  makeSettled();
  ScanResult scanned;  // Claude's own cards bring the history section
  scanned.claudeStatus = ClaudeProbeStatus::ok;
  scanned.claudeLive = ClaudeView{};
  scanned.claudeLive->headlinePercent = 40;
  scanned.claudeLive->capturedAt = now();
  tracker->applyForTesting(scanned);
  int settingsOpened = 0;
  tracker->onOpenSettings = [&] { ++settingsOpened; };
  UsagePopoverViewController& vc = tracker->popoverViewController();
  // Targets are functions, so a view is looked up after the popover is open and the case's own
  // preparation has run.
  struct Case {
    const char* what;
    std::function<platform::View&()> target;
    std::function<void()> check;
    std::function<void()> before = {};
  };
  // The cases share one tracker, and neither settingsOpened nor presented is reset between them.
  // The expected counts of 1 therefore hold for the whole table, and a second case that opens
  // either one would have to change them.
  const Case cases[] = {
      {"History", [&]() -> platform::View& { return vc.historyButton(); },
       [&] { EXPECT_TRUE(tracker->historyExpanded()); }},
      {"a range", [&]() -> platform::View& { return vc.rangePicker(); },
       [&] { EXPECT_EQ(tracker->popoverRange(), UsageRange::twoDays) << "the middle segment"; },
       [&] {
         // The breakdown shows once the range holds entries.
         UsagePanelModel model = tracker->panelModel();
         ASSERT_TRUE(model.history);
         model.history->collecting = false;
         model.history->breakdown = UsageBreakdownDisplay{};
         vc.render(model);
       }},
      {"Got It", [&]() -> platform::View& { return vc.noticeView().dismissButton(); },
       [&] { EXPECT_TRUE(AppSettings::shared().flag("settings.usageNoticeDismissed", false)); }},
      {"Settings", [&]() -> platform::View& { return vc.settingsButton(); },
       [&] {
         EXPECT_EQ(settingsOpened, 1);
         EXPECT_FALSE(shown());
       }},
      {"Open Window", [&]() -> platform::View& { return vc.historyWindowButton(); },
       [&] { EXPECT_EQ(presented.size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bringOtherAppForward();
    if (!shown()) click(item());
    ASSERT_TRUE(shown());
    if (c.before) c.before();
    platform::View& target = c.target();
    // These three checks are the premise of the test: a visible control, another application in
    // front and a popover that is not key. If one failed, the click would prove nothing about
    // first clicks.
    ASSERT_FALSE(target.isHiddenOrHasHiddenAncestor());
    ASSERT_FALSE(platform::SharedApplication::isActive());
    ASSERT_FALSE(tracker->popover().window()->isKeyWindow());
    clickOn(target);
    driver.runUntilIdle();
    c.check();
    // Settings and Open Window close the popover themselves; the other cases are closed here so
    // that the next one starts by opening it.
    if (shown()) click(item());
  }
}

TEST_F(UsageItemClicksTest, OpeningTheWindowTwiceBringsTheSameOneForward) {
  makeSettled();
  tracker->openHistoryWindow();
  tracker->openHistoryWindow();
  ASSERT_EQ(presented.size(), 1u);
  ASSERT_EQ(broughtForward.size(), 1u);
  EXPECT_EQ(broughtForward.front(), presented.front().get());
  // Without a forward callback the window itself comes to the front.
  tracker->onBringForwardHistoryWindow = nullptr;
  // Hidden but still owned by presented, so the tracker has an existing window to show again.
  presented.front()->window()->orderOut();
  tracker->openHistoryWindow();
  EXPECT_TRUE(presented.front()->window()->isVisible());
  // Once the coordinator lets it go, the next call makes a new one.
  presented.clear();
  EXPECT_FALSE(tracker->historyWindowController());
  tracker->openHistoryWindow();
  EXPECT_EQ(presented.size(), 1u);
}

TEST_F(UsageItemClicksTest, TheFirstMonthPickStartsOneWalkWhoseResultShowsOnlyWhileMonthIsChosen) {
  // Twenty days back is outside a week but inside thirty days, so the entry can only come from the
  // month's walk.
  writeOldLog("old", std::floor(now()) - 20 * 86400);

  // The first round leaves month before the walk ends, the second stays on it. A new tracker in
  // each round means the walk has to start again.
  for (const bool switchBack : {true, false}) {
    makeSettled();
    tracker->openHistoryWindow();
    // The reference is good while presented holds the window's controller.
    UsageHistoryContentView& content = tracker->historyWindowController()->viewController().content();
    content.onSelectRange(rawValue(UsageRange::month));
    EXPECT_TRUE(tracker->monthWalkInFlight());
    // A second month pick while the walk runs starts none.
    content.onSelectRange(rawValue(UsageRange::week));
    content.onSelectRange(rawValue(UsageRange::month));
    EXPECT_TRUE(tracker->monthWalkInFlight());
    if (switchBack) content.onSelectRange(rawValue(UsageRange::week));
    // Taken while the walk is still running, to compare with the model after it has ended.
    const auto before = content.model();
    driver.runUntilIdle();
    EXPECT_FALSE(tracker->monthWalkInFlight());
    EXPECT_EQ(tracker->monthEntries().size(), 1u);
    if (switchBack) {
      // The walk's entry was kept, as the count above shows, but the view that now shows the week
      // is untouched.
      EXPECT_EQ(content.model(), before);
    } else {
      ASSERT_TRUE(content.model()->breakdown);
      EXPECT_EQ(content.model()->breakdown->selectedIndex, rawValue(UsageRange::month));
      EXPECT_FALSE(content.model()->breakdown->isEmpty);
    }
    // Releases the window before the tracker that its content reports to.
    presented.clear();
    tracker.reset();
  }
}

TEST_F(UsageItemClicksTest, AnOpenMonthWindowReadsItsThirtyDaysAgainOnlyWithAFreshBackfill) {
  writeOldLog("first", std::floor(now()) - 20 * 86400);
  makeSettled();
  tracker->openHistoryWindow();
  UsageHistoryContentView& content = tracker->historyWindowController()->viewController().content();
  content.onSelectRange(rawValue(UsageRange::month));
  driver.runUntilIdle();
  ASSERT_EQ(tracker->monthEntries().size(), 1u);

  // A month-old line appears; the window's Refresh scans within the backfill interval, so the
  // scan brings no backfill and the month is not walked again.
  writeOldLog("second", std::floor(now()) - 25 * 86400);
  const platform::Button& refresh = content.refreshButton();
  const platform::Rect global = platform::ScreenSpace::globalFromAppKit(refresh.convertToScreen(refresh.bounds()),
                                                                        platform::Screens::all().front().frame.height());
  // Five seconds are far short of the backfill interval.
  driver.advance(5);
  const auto scanned = tracker->lastScan();
  click({global.midX(), global.midY()});
  // Shows that the click did start a scan, so the unchanged count below means a skipped walk and
  // not a missed button.
  ASSERT_NE(tracker->lastScan(), scanned);
  EXPECT_EQ(tracker->monthEntries().size(), 1u);

  // Once the backfill is due again the scan carries one, and the month is read with it.
  driver.advance(601);
  click({global.midX(), global.midY()});
  // Both files lie within thirty days, at 20 and 25 days, so reading the month again raises the
  // count from 1 to 2.
  EXPECT_EQ(tracker->monthEntries().size(), 2u);
  EXPECT_FALSE(tracker->monthWalkInFlight());
}

}  // namespace
