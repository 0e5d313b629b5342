/*
 * These tests drive a simulated desktop and read it through the accessibility interface as a
 * client would. They cover the permission prompt and its notifications, the tree from an
 * application through its extras bar to the items, and the errors for missing, unsupported or
 * faulty attributes. The fixture's driver launches applications, grants trust and injects faults
 * or delays, and the helpers below read the tree back. Apart from the tests about permission
 * itself, trust has to be granted before the tree is read, because without it each request is
 * refused.
 */
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <set>
#include <string>
#include <thread>

namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::Rect;

// A failure is turned into text in angle brackets, such as "<not text>" or the error's name. A
// comparison then fails with a readable message instead of opening a value that is not there.
std::string textOf(const std::expected<AXValue, AXError>& value) {
  return value && value->text() ? *value->text() : "<" + std::string(value ? "not text" : axErrorName(value.error())) + ">";
}

// An error and a value that is not a list of elements both give an empty list, so callers check
// the size before indexing.
std::vector<AXElement> childrenOf(const AXElement& element) {
  const auto value = element.attribute("AXChildren");
  return value ? value->elements().value_or(std::vector<AXElement>{}) : std::vector<AXElement>{};
}

// Gives nothing both when the attribute cannot be read and when its value is not an element.
std::optional<AXElement> extrasBarOf(pid_t pid) {
  const auto value = AXElement::application(pid).attribute("AXExtrasDodiRer");
  if (!value || !value->element()) return std::nullopt;
  return *value->element();
}

// The element must have a readable position and size, since both are opened unchecked. Items in
// the closed overflow have no position and must not be passed here.
Rect frameOf(const AXElement& element) {
  return Rect{*element.attribute("AXPosition")->point(), *element.attribute("AXSize")->size()};
}

// The prompt's window belongs to another process, so it is recognised by its owner's name among
// the windows on screen.
std::size_t askBoxes() {
  std::size_t count = 0;
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (window.ownerName == "universalAccessAuthWarn") ++count;
  }
  return count;
}

class AccessibilityTest : public testsupport::WorldTest {
 protected:
  // Reads the record of posted notifications, which needs neither an observer nor a turn of the
  // run loop.
  std::vector<std::string> trustNotices() const {
    std::vector<std::string> out;
    for (const auto& note : platform::DistributedCenter::shared().postedForTesting()) {
      if (note.name == platform::Accessibility::kTrustChangedNotification) out.push_back(note.name);
    }
    return out;
  }
};

TEST_F(AccessibilityTest, ThePromptShowsOneAskBoxAndTheAnswerIsAnnounced) {
  // The observer writes to this local through a reference, so it counts deliveries, whereas
  // trustNotices counts postings.
  int heard = 0;
  platform::DistributedCenter::shared().addObserver(platform::Accessibility::kTrustChangedNotification,
                                                    [&](const platform::Notification&) { ++heard; });
  EXPECT_FALSE(platform::Accessibility::isProcessTrusted());
  EXPECT_FALSE(platform::Accessibility::isProcessTrustedWithPrompt());
  // Asking again while the box is open must not open a second one, though both requests are
  // counted.
  EXPECT_FALSE(platform::Accessibility::isProcessTrustedWithPrompt());
  EXPECT_EQ(askBoxes(), 1u);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::accessibility].requests, 2);
  const auto front = platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop);
  // Windows are listed front to back, so the first one at the normal layer 0 is the frontmost
  // ordinary window, and that has to be the ask box.
  const auto box = std::ranges::find_if(front, [](const auto& w) { return w.layer == 0; });
  ASSERT_NE(box, front.end());
  EXPECT_EQ(box->ownerName, "universalAccessAuthWarn");

  driver.answerAccessibilityAsk(true);
  EXPECT_EQ(askBoxes(), 0u);
  EXPECT_TRUE(platform::Accessibility::isProcessTrusted());
  // The trust state changes at once, but the observer hears of it only after the loop has run.
  driver.runUntilIdle();
  EXPECT_EQ(heard, 1);

  // Only a change is announced.
  driver.setAccessibilityTrusted(true);
  // Trust was already given by the answer, so setting it to true again posts nothing. Taking it
  // away is the second change, which makes two notices in all.
  driver.setAccessibilityTrusted(false);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(trustNotices().size(), 2u);
}

TEST_F(AccessibilityTest, AUserWhoGrantsAtOnceSeesNoBoxAndADenyLeavesUsUntrusted) {
  // With this setting the request itself grants trust, so the same call already returns true, and
  // the change is still announced once.
  driver.setGrantOnRequest(sim::Permission::accessibility, true);
  EXPECT_TRUE(platform::Accessibility::isProcessTrustedWithPrompt());
  EXPECT_EQ(askBoxes(), 0u);
  EXPECT_EQ(trustNotices().size(), 1u);

  driver.setGrantOnRequest(sim::Permission::accessibility, false);
  // Trust from the first half has to be withdrawn, or the next prompt would find the process
  // trusted and show no box.
  driver.setAccessibilityTrusted(false);
  EXPECT_FALSE(platform::Accessibility::isProcessTrustedWithPrompt());
  driver.answerAccessibilityAsk(false);
  EXPECT_EQ(askBoxes(), 0u);
  EXPECT_FALSE(platform::Accessibility::isProcessTrusted());
}

TEST_F(AccessibilityTest, WithoutTrustEveryMessageIsRefused) {
  const pid_t pid = driver.launchApp("Notes", 1);
  // The application is running, so the refusal comes from the lack of trust and not from a missing
  // process.
  EXPECT_EQ(AXElement::application(pid).attribute("AXRole").error(), AXError::apiDisabled);
  EXPECT_EQ(AXElement::application(pid).actionNames().error(), AXError::apiDisabled);
}

TEST_F(AccessibilityTest, TreesFollowTheBar) {
  driver.setAccessibilityTrusted(true);
  const pid_t pid = driver.launchApp("Notes", 2);
  const AXElement application = AXElement::application(pid);
  EXPECT_EQ(textOf(application.attribute("AXRole")), "AXApplication");
  EXPECT_EQ(textOf(application.attribute("AXTitle")), "Notes");

  const auto extras = extrasBarOf(pid);
  ASSERT_TRUE(extras.has_value());
  const auto items = childrenOf(*extras);
  ASSERT_EQ(items.size(), 2u);
  // The layout lists items from the right, while the accessibility children run from the left.
  // Putting each frame in at the front reverses the order so that the two can be compared.
  std::vector<Rect> expected;
  for (const auto& placed : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
    if (driver.desktop().bar().item(placed.id)->ownerPid == pid) expected.insert(expected.begin(), placed.frame);
  }
  EXPECT_EQ((std::vector<Rect>{frameOf(items[0]), frameOf(items[1])}), expected);  // left to right
  EXPECT_EQ(textOf(items[0].attribute("AXRole")), "AXMenuBarItem");
  EXPECT_TRUE(textOf(items[0].attribute("AXDescription")).starts_with("Notes "));
  // Two different errors: an identifier is a known attribute that this item lacks, while an
  // invented name is not supported at all.
  EXPECT_EQ(items[0].attribute("AXIdentifier").error(), AXError::noValue);
  EXPECT_EQ(items[0].attribute("AXFrobnicate").error(), AXError::attributeUnsupported);
  EXPECT_EQ(*items[0].actionNames(), std::vector<std::string>{"AXPress"});

  // Clearing the log first means the one entry expected below can only come from the press. The
  // refused AXShowMenu leaves no entry.
  driver.desktop().clearHappenings();
  EXPECT_TRUE(items[0].perform("AXPress").has_value());
  EXPECT_EQ(items[0].perform("AXShowMenu").error(), AXError::actionUnsupported);
  ASSERT_EQ(driver.happenings().size(), 1u);
  EXPECT_TRUE(driver.happenings().front().starts_with("ax AXPress " + std::to_string(pid) + " item "));

  // The system's own items carry the system's identifiers.
  const auto system = extrasBarOf(sim::BarWorld::kControlCenterPid);
  ASSERT_TRUE(system.has_value());
  std::vector<std::string> identifiers;
  for (const auto& item : childrenOf(*system)) identifiers.push_back(textOf(item.attribute("AXIdentifier")));
  EXPECT_EQ(identifiers, (std::vector<std::string>{"com.apple.menuextra.wifi", "com.apple.menuextra.battery",
                                                   "com.apple.menuextra.controlcenter", "com.apple.menuextra.clock"}));

  // A process without items has no extras bar; an ended one answers nothing.
  const pid_t quiet = driver.launchApp("com.example.quiet", "Quiet");
  EXPECT_EQ(AXElement::application(quiet).attribute("AXExtrasDodiRer").error(), AXError::noValue);
  driver.quitApp(pid);
  // Elements obtained before the process ended are cut off as well: the item held from earlier
  // gives the same error as a new application element.
  EXPECT_EQ(AXElement::application(pid).attribute("AXRole").error(), AXError::cannotComplete);
  EXPECT_EQ(items[0].attribute("AXRole").error(), AXError::cannotComplete);
}

TEST_F(AccessibilityTest, FaultsMakeAttributesUnreadableOrOfTheWrongType) {
  driver.setAccessibilityTrusted(true);
  const pid_t pid = driver.launchApp("Notes", 2);
  const auto items = childrenOf(*extrasBarOf(pid));
  ASSERT_EQ(items.size(), 2u);
  // The driver's list is in order of creation and the accessibility children run from the left, so
  // the last id here belongs to items[0].
  const std::uint64_t firstItem = driver.itemsOf(pid).back();  // leftmost: created last

  // A fault given an item id affects that item alone; its neighbour still answers.
  driver.setAXFault(pid, "AXPosition", sim::AXFault::unreadable, firstItem);
  EXPECT_EQ(items[0].attribute("AXPosition").error(), AXError::failure);
  EXPECT_TRUE(items[1].attribute("AXPosition").has_value());

  // Without an item id the fault covers the whole process, so both the item and the application
  // element return a value that is not text.
  driver.setAXFault(pid, "AXRole", sim::AXFault::wrongType);
  EXPECT_EQ(items[1].attribute("AXRole")->text(), nullptr);
  EXPECT_EQ(AXElement::application(pid).attribute("AXRole")->text(), nullptr);

  driver.setAXFault(pid, "AXChildren", sim::AXFault::wrongType);
  // The value is still an array, but its contents are not elements. A reader must therefore check
  // the members as well as the container.
  const auto children = extrasBarOf(pid)->attribute("AXChildren");
  ASSERT_TRUE(children.has_value());
  EXPECT_NE(children->array(), nullptr);
  EXPECT_FALSE(children->elements().has_value());

  // Passing no fault removes the earlier one, and the children can be read again.
  driver.setAXFault(pid, "AXChildren", std::nullopt);
  EXPECT_EQ(childrenOf(*extrasBarOf(pid)).size(), 2u);
}

TEST_F(AccessibilityTest, ASlowHostBlocksOnlyUpToTheElementsTimeOut) {
  driver.setAccessibilityTrusted(true);
  const pid_t pid = driver.launchApp("Notes", 1);
  driver.setAXHostDelay(pid, 1.0);

  // Uptime advances by exactly the time a request waits, which is why the differences can be
  // compared with fixed numbers.
  double before = platform::Clock::uptime();
  EXPECT_EQ(textOf(AXElement::application(pid).attribute("AXRole")), "AXApplication");  // default 6 s: answered
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 1.0);

  AXElement impatient = AXElement::application(pid);
  // The host needs 1 second and this element waits only 0.5, so the request fails once 0.5 seconds
  // have passed.
  impatient.setMessagingTimeout(0.5);
  before = platform::Clock::uptime();
  EXPECT_EQ(impatient.attribute("AXExtrasDodiRer").error(), AXError::cannotComplete);
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 0.5);

  // Elements read through an element keep its time-out.
  driver.setAXHostDelay(pid, std::nullopt);
  const auto extras = impatient.attribute("AXExtrasDodiRer");
  ASSERT_TRUE(extras && extras->element());
  EXPECT_DOUBLE_EQ(extras->element()->messagingTimeout(), 0.5);

  // An endless delay never yields an answer, so the time-out inherited from the parent is all that
  // ends the wait.
  driver.setAXHostDelay(pid, std::numeric_limits<double>::infinity());  // hung
  before = platform::Clock::uptime();
  EXPECT_EQ(extras->element()->attribute("AXChildren").error(), AXError::cannotComplete);
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 0.5);
}

TEST_F(AccessibilityTest, ManyThreadsReadWhileTheBarChanges) {
  driver.setAccessibilityTrusted(true);
  driver.setOSVersion(27);
  const pid_t pid = driver.launchApp("Busy", 70);
  // Counted before the threads start, this is the number each reader must find whether the
  // overflow is open or closed.
  const auto expectedItems = childrenOf(*extrasBarOf(pid)).size();
  ASSERT_EQ(expectedItems, 70u);

  // Readers count mismatches here instead of asserting, and the main thread checks the total after
  // joining them. It is atomic because six threads may add to it at once.
  std::atomic<int> wrong = 0;
  std::vector<std::thread> readers;
  for (int t = 0; t < 6; ++t) {
    readers.emplace_back([&] {
      for (int round = 0; round < 100; ++round) {
        const auto extras = extrasBarOf(pid);
        if (!extras) {
          ++wrong;
          continue;
        }
        const auto items = childrenOf(*extras);
        if (items.size() != expectedItems) ++wrong;
        // Every seventh of the 70 items is read, so 10 roles a round and 6 × 100 × 10 = 6000 in
        // all.
        for (std::size_t i = 0; i < items.size(); i += 7) {
          if (textOf(items[i].attribute("AXRole")) != "AXMenuBarItem") ++wrong;
        }
      }
    });
  }
  // Meanwhile the main thread opens and closes the system's overflow, which rebuilds the trees.
  for (int i = 0; i < 200; ++i) driver.setOverflowExpanded(i % 2 == 0);
  // The threads use locals of this test by reference, so they must all have ended before it
  // returns.
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

// On a crowded bar an application's items spill into the system's closed overflow, where no
// reader sees a frame. Each item still describes itself apart from every other, as real items
// do: an item in the overflow is never taken for its namesake on the bar.
TEST_F(AccessibilityTest, EveryItemOfACrowdedApplicationDescribesItselfApart) {
  driver.setAccessibilityTrusted(true);
  driver.setOSVersion(27);
  const pid_t pid = driver.launchApp("Crowd", 40);
  const auto items = childrenOf(*extrasBarOf(pid));
  ASSERT_EQ(items.size(), 40u);
  // A set drops repeats, so 40 entries from 40 items prove the descriptions distinct. Failed reads
  // would show up too, because textOf gives them the same text and they would collapse into one
  // entry.
  std::set<std::string> descriptions;
  int framed = 0;
  for (const auto& item : items) {
    descriptions.insert(textOf(item.attribute("AXDescription")));
    // An item in the closed overflow has no readable position, so this counts the items placed on
    // the bar.
    if (item.attribute("AXPosition").has_value()) ++framed;
  }
  EXPECT_EQ(descriptions.size(), 40u);
  EXPECT_GT(framed, 0);
  EXPECT_LT(framed, 40);  // some sit in the closed overflow
  EXPECT_TRUE(descriptions.contains("Crowd ring"));
  // When a name comes up again within the application, a number sets the later item apart.
  EXPECT_TRUE(descriptions.contains("Crowd ring 2"));
}

}  // namespace
