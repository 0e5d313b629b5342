#include "platform/NotificationCenter.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Every notification of the given names, in the order heard.
class Heard {
 public:
  explicit Heard(std::vector<std::string> names) {
    for (const auto& name : names) {
      NotificationCenter::shared().addObserver(name, [this](const Notification& note) { notes.push_back(note); });
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& note : notes) out.push_back(note.name);
    return out;
  }
  std::vector<Notification> notes;
};

class WorkspaceNotificationsTest : public testsupport::WorldTest {};

const char* const kLaunched = Workspace::kDidLaunchApplicationNotification;
const char* const kTerminated = Workspace::kDidTerminateApplicationNotification;

TEST_F(WorkspaceNotificationsTest, LaunchAndQuitAnnounceTheApplicationOnALaterTurnWithItsEntry) {
  Heard heard({kLaunched, kTerminated});
  std::size_t itemsWhenHeard = 0;
  NotificationCenter::shared().addObserver(kLaunched, [&](const Notification& note) {
    itemsWhenHeard = driver.itemsOf(Workspace::notifiedApplication(note.userInfo)->processIdentifier).size();
  });
  const pid_t busy = driver.launchApp("Busy", 2);
  EXPECT_TRUE(heard.notes.empty());  // as the system delivers them: never inside the launch
  driver.runUntilIdle();
  ASSERT_EQ(heard.names(), std::vector<std::string>{kLaunched});
  EXPECT_EQ(itemsWhenHeard, 2u);  // the application's items are on the bar by then
  const auto launched = Workspace::notifiedApplication(heard.notes[0].userInfo);
  ASSERT_TRUE(launched);
  EXPECT_EQ(launched->processIdentifier, busy);
  EXPECT_EQ(launched->bundleIdentifier, "com.example.busy");
  EXPECT_EQ(launched->localizedName, "Busy");
  EXPECT_EQ(launched->bundlePath, "/Applications/Busy.app");
  EXPECT_EQ(launched->executablePath, "/Applications/Busy.app/Contents/MacOS/Busy");

  driver.quitApp(busy);
  driver.quitApp(busy);  // already gone: nothing more
  driver.quitApp(4242);  // never ran
  EXPECT_EQ(heard.notes.size(), 1u);
  driver.runUntilIdle();
  ASSERT_EQ(heard.names(), (std::vector<std::string>{kLaunched, kTerminated}));
  // The entry survives the process: the observer can no longer ask the workspace.
  EXPECT_FALSE(Workspace::application(busy));
  const auto ended = Workspace::notifiedApplication(heard.notes[1].userInfo);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->processIdentifier, busy);
  EXPECT_EQ(ended->bundlePath, "/Applications/Busy.app");
  EXPECT_EQ(ended->executablePath, "/Applications/Busy.app/Contents/MacOS/Busy");
}

TEST_F(WorkspaceNotificationsTest, ProcessesWithoutABundleCarryOnlyWhatTheyHave) {
  Heard heard({kLaunched, kTerminated});
  const pid_t tool = driver.launchApp("com.example.tool", "tool");
  driver.makeBareProcess(tool, "/usr/local/bin/tool");
  const pid_t nameless = driver.launchApp("com.example.nameless", "");
  driver.makeBareProcess(nameless, std::nullopt);
  driver.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 2u);
  const ValueDictionary toolInfo = heard.notes[0].userInfo;
  EXPECT_FALSE(toolInfo.contains(Workspace::kBundlePathKey));
  EXPECT_FALSE(toolInfo.contains(Workspace::kBundleIdentifierKey));
  EXPECT_EQ(toolInfo.at(Workspace::kExecutablePathKey), Value("/usr/local/bin/tool"));
  // Only the pid: no bundle, no executable, no name.
  EXPECT_EQ(heard.notes[1].userInfo,
            (ValueDictionary{{Workspace::kPidKey, Value(static_cast<std::int64_t>(nameless))}}));

  // Quitting before the launch was heard: both arrive, in order, the launch with its first entry.
  const pid_t brief = driver.launchApp("com.example.brief", "Brief");
  driver.quitApp(brief);
  driver.runUntilIdle();
  ASSERT_EQ(heard.names(), (std::vector<std::string>{kLaunched, kLaunched, kLaunched, kTerminated}));
  EXPECT_EQ(Workspace::notifiedApplication(heard.notes[2].userInfo)->bundlePath, "/Applications/Brief.app");
  EXPECT_EQ(Workspace::notifiedApplication(heard.notes[3].userInfo)->processIdentifier, brief);
}

TEST_F(WorkspaceNotificationsTest, AnEntryFromAnotherProcessIsReadDefensively) {
  const auto pid = [](Value value) { return ValueDictionary{{Workspace::kPidKey, std::move(value)}}; };
  const std::int64_t tooBig = static_cast<std::int64_t>(std::numeric_limits<pid_t>::max()) + 1;
  const struct {
    const char* why;
    ValueDictionary info;
  } noApplication[] = {
      {"nothing at all", {}},
      {"no pid", {{Workspace::kBundlePathKey, Value("/Applications/A.app")}}},
      {"a pid as text", pid(Value("42"))},
      {"a pid as a fraction", pid(Value(42.5))},
      {"pid 0", pid(Value(0))},
      {"a negative pid", pid(Value(-3))},
      {"a pid beyond pid_t", pid(Value(tooBig))},
  };
  for (const auto& c : noApplication) EXPECT_FALSE(Workspace::notifiedApplication(c.info)) << c.why;

  // Paths of the wrong type read as absent; the rest of the entry stays.
  ValueDictionary odd = pid(Value(42));
  odd[Workspace::kBundlePathKey] = Value(7);
  odd[Workspace::kExecutablePathKey] = Value("/opt/a");
  const auto app = Workspace::notifiedApplication(odd);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->processIdentifier, 42);
  EXPECT_FALSE(app->bundlePath);
  EXPECT_EQ(app->executablePath, "/opt/a");
}

// The system posts its launch and quit notices for ordinary applications only; an observation
// of the running applications hears every start and quit, agents' and background processes' too.
TEST_F(WorkspaceNotificationsTest, AgentsAreHeardByTheRunningApplicationsObservationAloneOrdinaryAppsByBoth) {
  const struct {
    const char* why;
    sim::BundleRole role;
    ActivationPolicy policy;
    bool noticed;
  } cases[] = {
      {"an ordinary application", sim::BundleRole::ordinary, ActivationPolicy::regular, true},
      {"an agent (LSUIElement)", sim::BundleRole::agent, ActivationPolicy::accessory, false},
      {"a background-only process", sim::BundleRole::backgroundOnly, ActivationPolicy::prohibited, false},
  };
  Heard heard({kLaunched, kTerminated});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    heard.notes.clear();
    int changes = 0;
    bool listedWhenHeard = false;
    pid_t pid = 0;
    RunningApplicationsObservation watch([&] {
      ++changes;
      listedWhenHeard = Workspace::application(pid).has_value();
    });
    pid = driver.launchApp("Helper", 1, {}, {c.role});
    EXPECT_EQ(changes, 0) << "heard on a later turn, as the notices are";
    driver.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(listedWhenHeard);
    ASSERT_TRUE(Workspace::application(pid));
    EXPECT_EQ(Workspace::application(pid)->activationPolicy, c.policy) << "as its Info.plist key starts it";

    driver.quitApp(pid);
    driver.runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(listedWhenHeard);
    const std::vector<std::string> noticed{kLaunched, kTerminated};
    EXPECT_EQ(heard.names(), c.noticed ? noticed : std::vector<std::string>{});
  }

  // An observation that ended hears nothing more.
  int late = 0;
  std::optional<RunningApplicationsObservation> ended(std::in_place, [&] { ++late; });
  const pid_t agent = driver.launchApp("Late", 0, {}, {sim::BundleRole::agent});
  ended.reset();
  driver.runUntilIdle();
  driver.quitApp(agent);
  driver.runUntilIdle();
  EXPECT_EQ(late, 0);
}

TEST_F(WorkspaceNotificationsTest, SleepAndWakeAnnouncesTheWakeThenTheScreensOnALaterTurn) {
  Heard heard({Workspace::kDidWakeNotification, Workspace::kScreensDidWakeNotification});
  driver.sleepAndWake();
  EXPECT_TRUE(heard.notes.empty());
  driver.runUntilIdle();
  EXPECT_EQ(heard.names(),
            (std::vector<std::string>{Workspace::kDidWakeNotification, Workspace::kScreensDidWakeNotification}));
}

TEST_F(WorkspaceNotificationsTest, AnItemWindowMovedToAnotherDisplayAnnouncesItsNewScreen) {
  Heard heard({Window::kDidChangeScreenNotification});
  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->button()->setTitle("Q");
  const std::uint32_t second = driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 1, "Side");
  driver.runUntilIdle();
  EXPECT_TRUE(heard.notes.empty());  // a new display alone moves nothing of ours

  const auto windowNumber = Value(static_cast<std::int64_t>(item->window()->windowNumber()));
  driver.setActiveBarDisplay(second);
  EXPECT_TRUE(heard.notes.empty());
  driver.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 1u);
  EXPECT_EQ(heard.notes[0].userInfo.at("window"), windowNumber);

  item->button()->setTitle("Quorvel");  // laid out again on the same display: no news
  driver.runUntilIdle();
  EXPECT_EQ(heard.notes.size(), 1u);

  driver.removeDisplay(second);  // the bar comes back to the first display, and the item with it
  driver.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 2u);
  EXPECT_EQ(heard.notes[1].userInfo.at("window"), windowNumber);
}

TEST_F(WorkspaceNotificationsTest, AnyListedWindowMovedToAnotherDisplayAnnouncesItsNewScreen) {
  Heard heard({Window::kDidChangeScreenNotification});
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 1, "Side");
  Window neverShown(Rect::make(100, 100, 200, 100), WindowStyle::borderless);
  neverShown.setFrame(Rect::make(1600, 100, 200, 100));  // not listed yet: nobody to tell

  Window window(Rect::make(100, 100, 200, 100), WindowStyle::borderless);
  window.orderFront();
  window.setFrame(Rect::make(300, 120, 200, 100));  // same display
  window.setFrame(Rect::make(1600, 100, 200, 100));
  EXPECT_TRUE(heard.notes.empty()) << "told on a later turn";
  driver.runUntilIdle();
  ASSERT_EQ(heard.notes.size(), 1u);
  EXPECT_EQ(heard.notes[0].userInfo.at("window"), Value(static_cast<std::int64_t>(window.windowNumber())));
}

}  // namespace
