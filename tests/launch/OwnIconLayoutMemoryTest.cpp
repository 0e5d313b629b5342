// What the delegate learns of how the user arranged our icons, and the small reads every
// own-icon step shares.

#include "tests/launch/AppDelegateFixture.h"

#include "app/StatusItemPositions.h"
#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/screens/ScreenChanges.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Clock.h"
#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using Icon = OwnIconRehomePlan::Icon;
using List = std::vector<std::string>;
using platform::Rect;

// The id of our chevron. Every full layout is read from this icon rightwards, and without it in
// the given icons there is no layout at all.
constexpr const char* kControl = "DodiRerManager.control";

class OwnIconLayoutMemoryTest : public AppDelegateTest {
 protected:
  // Quorvel launched on macOS 27, trusted, diagnostics on, with one other application's icon.
  AppDelegate& launchedOn27() {
    // Everything down to launchApp is in place before launch(), so the delegate starts into this
    // setting instead of seeing it change afterwards.
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    driver.setAccessibilityTrusted(true);
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    // The re-home watch would learn by itself while the clock runs; these tests learn by hand.
    writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "norehome");
    driver.launchApp("Other", 1);
    launch();
    driver.runUntilIdle();
    return *delegate;
  }
  DodiRerManagerController& manager() { return *delegate->dodiRerManager(); }
  int loggedLines(const std::string& fragment) const {
    // Counts over the whole log of the test, so a test that loops must compare with the count it
    // took at the start of the round.
    return occurrences(readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"), fragment);
  }
  // An absent value and one that is not a list both come back as an empty list here, so comparing
  // with List{} means that no usable list is stored.
  static List stored(const char* key) { return OwnIconLayoutLogic::stringList(defaults().object(key)); }

  // Our chevron at the bar's left end, so every foreign icon of the main bar is right of it,
  // and the hub either at the far right or right beside the chevron.
  static std::vector<Icon> chevronAtLeftEnd(bool hubFarRight = true) {
    // At 5000 the hub follows all foreign icons and closes the layout. At 30 it starts 8 points
    // after the chevron's right edge at 22 and comes ahead of them, which gives a different layout
    // from the same bar.
    const double hub = hubFarRight ? 5000 : 30;
    return {{kControl, 0, 22}, {"Tarnfold.hub", hub, hub + 22}};
  }
};

// --- The own-icon order ---

TEST_F(OwnIconLayoutMemoryTest, AnOrderIsStoredWhenTheNextPassSeesItAgain) {
  // The first argument is the order showing now, the second the one already remembered. A
  // differing order is held in orderSeen() and is written to the defaults only when the very next
  // call brings the same one.
  AppDelegate& app = launchedOn27();
  const List remembered = {"Tarnfold.usage", kControl};
  const List changed = {kControl, "Tarnfold.usage"};
  const List other = {"Tarnfold.hub", kControl};

  app.layoutMemory().learnOwnIconOrder(changed, remembered);
  EXPECT_EQ(stored(OwnIconLayoutLogic::kOwnIconOrderKey), List{}) << "seen once: waits";
  app.layoutMemory().learnOwnIconOrder(other, remembered);
  // This is the second sighting of this order but not two in a row: the other order replaced the
  // waiting one, so the count begins again here and only the call after it stores.
  app.layoutMemory().learnOwnIconOrder(changed, remembered);
  EXPECT_EQ(stored(OwnIconLayoutLogic::kOwnIconOrderKey), List{}) << "an order that keeps changing waits on";

  app.layoutMemory().learnOwnIconOrder(changed, remembered);
  EXPECT_EQ(stored(OwnIconLayoutLogic::kOwnIconOrderKey), changed);
  EXPECT_EQ(loggedLines("REHOME learned his order [\"DodiRerManager.control\", \"Tarnfold.usage\"]"), 1);
  // Storing uses up the waiting order, so a later change again needs two sightings.
  EXPECT_TRUE(app.layoutMemory().orderSeen().empty());
}

TEST_F(OwnIconLayoutMemoryTest, NothingShowingOrTheRememberedOrderClearsTheWaitingOne) {
  AppDelegate& app = launchedOn27();
  const List remembered = {"Tarnfold.usage", kControl};
  const List changed = {kControl, "Tarnfold.usage"};
  for (const List& clearing : {List{}, remembered}) {
    app.layoutMemory().learnOwnIconOrder(changed, remembered);
    ASSERT_EQ(app.layoutMemory().orderSeen(), changed);
    // An empty list, when none of our icons shows, and a return to the remembered order both drop
    // the waiting order. The next sighting is then a first one and stores nothing.
    app.layoutMemory().learnOwnIconOrder(clearing, remembered);
    EXPECT_TRUE(app.layoutMemory().orderSeen().empty());
    app.layoutMemory().learnOwnIconOrder(changed, remembered);
    EXPECT_EQ(stored(OwnIconLayoutLogic::kOwnIconOrderKey), List{}) << "counted afresh";
    // The call above left the changed order waiting. Without this reset the second round would
    // open with its second sighting, store it and fail the checks.
    app.layoutMemory().setOrderSeenForTesting({});
  }
  EXPECT_EQ(loggedLines("REHOME learned his order"), 0);
}

// --- The full layout ---

TEST_F(OwnIconLayoutMemoryTest, TheCurrentLayoutStartsAtTheChevronAndListsEveryForeignItem) {
  AppDelegate& app = launchedOn27();
  // The hub alone gives no starting point, and the answer is nullopt, which callers must tell
  // apart from a layout that is merely short.
  EXPECT_EQ(app.layoutMemory().currentFullLayout({{"Tarnfold.hub", 0, 22}}, 0), std::nullopt) << "no chevron, no layout";

  const auto all = app.layoutMemory().currentFullLayout(chevronAtLeftEnd(), 0);
  ASSERT_TRUE(all);
  ASSERT_FALSE(all->foreign.empty());
  EXPECT_EQ(all->layout.front(), kControl);
  EXPECT_EQ(all->layout.back(), "Tarnfold.hub");
  // With the chevron at x 0 no foreign icon is left of it, so the layout holds all of them plus
  // our two: the chevron in front and the hub at the end.
  EXPECT_EQ(all->layout.size(), all->foreign.size() + 2);

  // The chevron right of the leftmost foreign icon: that icon leaves the layout, not the list.
  const auto leftmost = *std::min_element(all->foreign.begin(), all->foreign.end(),
                                          [](const auto& a, const auto& b) { return a.minX < b.minX; });
  // The chevron's left edge is 1.5 points right of the icon's, which is enough to count the icon
  // as left of it. At 0.5 points, further down, the icon still belongs to the layout and even
  // sorts ahead of the chevron, so the layout's first entry need not be the chevron.
  const auto fromThere = app.layoutMemory().currentFullLayout({{kControl, leftmost.minX + 1.5, leftmost.minX + 20}}, 0);
  ASSERT_TRUE(fromThere);
  EXPECT_EQ(fromThere->foreign, all->foreign);
  EXPECT_EQ(std::count(fromThere->layout.begin(), fromThere->layout.end(), leftmost.key), 0);
  const auto halfAPoint = app.layoutMemory().currentFullLayout({{kControl, leftmost.minX + 0.5, leftmost.minX + 20}}, 0);
  ASSERT_TRUE(halfAPoint);
  EXPECT_EQ(halfAPoint->layout.front(), leftmost.key);
}

// The four cases fix the edge: 15 s and 19.9 s are late enough for a second read but too early to
// store, while exactly 20 s stores.
TEST_F(OwnIconLayoutMemoryTest, AChangedLayoutIsStoredOnlyWhenLearnedAgainTwentySecondsLater) {
  struct Case {
    double secondRead;
    bool stored;
  };
  AppDelegate& app = launchedOn27();
  for (const Case c : {Case{15, false}, Case{19.9, false}, Case{20, true}, Case{21, true}}) {
    SCOPED_TRACE(c.secondRead);
    // Forget everything learned so far.
    defaults().remove(OwnIconLayoutLogic::kFullLayoutKey);
    // Removing the stored list is not enough. A candidate left by the 15 s case would be 34.9 s
    // old at the second read of the 19.9 s case and would be stored there.
    app.layoutMemory().forgetFullLayoutForTesting();
    const int linesBefore = loggedLines("REHOME learned his layout right of the arrow [\"DodiRerManager.control\", ");

    const platform::Date start = platform::Clock::now();
    app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
    EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), start);
    ASSERT_TRUE(app.layoutMemory().fullLayoutCandidate());
    driver.advance(c.secondRead);
    app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
    // A read that stores nothing still moves the read time, because the pause between reads is
    // separate from the age of the candidate.
    EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), platform::Clock::now());
    const List layout = stored(OwnIconLayoutLogic::kFullLayoutKey);
    EXPECT_EQ(!layout.empty(), c.stored);
    EXPECT_EQ(loggedLines("REHOME learned his layout right of the arrow [\"DodiRerManager.control\", ") - linesBefore,
              c.stored ? 1 : 0);
    if (c.stored) {
      EXPECT_EQ(layout, app.layoutMemory().currentFullLayout(chevronAtLeftEnd(), 0)->layout);
      // The candidate has become the stored layout, so nothing is left waiting.
      EXPECT_FALSE(app.layoutMemory().fullLayoutCandidate());
    }
  }
}

TEST_F(OwnIconLayoutMemoryTest, ReadsComeAtMostEveryTenSecondsAndAStillArrangementRestsTwoMinutes) {
  AppDelegate& app = launchedOn27();
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  const platform::Date first = app.layoutMemory().fullLayoutReadAt();
  driver.advance(9.5);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), first) << "a candidate waits, but not sooner than 10 s";
  // Exactly 10 s after the first read the next one is made. The candidate keeps the time of its
  // first sighting, so this read finds it 10 s old and the one after it, at 20 s, stores it.
  driver.advance(0.5);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), first + 10);
  driver.advance(10);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  ASSERT_FALSE(stored(OwnIconLayoutLogic::kFullLayoutKey).empty());
  const platform::Date storedAt = app.layoutMemory().fullLayoutReadAt();

  // The long pause includes its edge: at exactly 120 s nothing is read, at 120.5 s it is. The
  // short pause is the other way round and already ends at exactly 10 s.
  driver.advance(120);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), storedAt) << "unmoved icons, a read 120 s old is recent enough";
  driver.advance(0.5);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), storedAt + 120.5);
  EXPECT_FALSE(app.layoutMemory().fullLayoutCandidate()) << "the same layout again";

  // Moved icons read again after 10 s.
  driver.advance(10);
  // The hub moves from 5000 to 30, so the arrangement differs from the last one read and the 10 s
  // pause applies instead of the two minutes.
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd(false));
  EXPECT_DOUBLE_EQ(app.layoutMemory().fullLayoutReadAt(), platform::Clock::now());
  EXPECT_EQ(app.layoutMemory().fullLayoutSignature(), (List{"DodiRerManager.control,"}));
}

// Passes are 15 s apart, so the 10 s pause holds none of them back. Each finds the other layout
// and replaces the candidate. The same layout does return after 30 s, but its age was lost in
// between.
TEST_F(OwnIconLayoutMemoryTest, ALayoutThatKeepsChangingIsNeverStored) {
  AppDelegate& app = launchedOn27();
  for (int pass = 0; pass < 8; ++pass) {
    app.layoutMemory().learnFullLayout(chevronAtLeftEnd(pass % 2 == 0));
    driver.advance(15);
  }
  EXPECT_EQ(stored(OwnIconLayoutLogic::kFullLayoutKey), List{});
  EXPECT_EQ(loggedLines("REHOME learned his layout"), 0);
}

TEST_F(OwnIconLayoutMemoryTest, RememberedForeignKeysStayOnlyWhileTheirIconIsOffTheBar) {
  AppDelegate& app = launchedOn27();
  const auto all = app.layoutMemory().currentFullLayout(chevronAtLeftEnd(), 0);
  ASSERT_TRUE(all);
  const auto leftmost = *std::min_element(all->foreign.begin(), all->foreign.end(),
                                          [](const auto& a, const auto& b) { return a.minX < b.minX; });
  // The chevron starts 5 points right of the leftmost foreign icon's right edge, so that icon is
  // on the bar but outside the layout.
  const std::vector<Icon> icons = {{kControl, leftmost.maxX + 5, leftmost.maxX + 27}};
  defaults().set(OwnIconLayoutLogic::kFullLayoutKey,
                 platform::Value(platform::ValueArray{kControl, "app:com.example.gone", leftmost.key, "Tarnfold.gone"}));

  // Two reads 20 s apart, because the merged list has to pass the same wait as any other layout.
  app.layoutMemory().learnFullLayout(icons);
  driver.advance(20);
  app.layoutMemory().learnFullLayout(icons);

  const List layout = stored(OwnIconLayoutLogic::kFullLayoutKey);
  // Stops the test before the two index reads below if the list came back too short.
  ASSERT_GE(layout.size(), 2u);
  EXPECT_EQ(layout[0], kControl);
  EXPECT_EQ(layout[1], "app:com.example.gone") << "its application has no icon on the bar now: kept";
  EXPECT_EQ(std::count(layout.begin(), layout.end(), leftmost.key), 0) << "its icon stands left of the chevron";
  EXPECT_EQ(std::count(layout.begin(), layout.end(), "Tarnfold.gone"), 0) << "our icons are only what shows";
}

TEST_F(OwnIconLayoutMemoryTest, NothingIsReadWithoutTheChevronOrWithAStoredLayoutOfTheWrongType) {
  AppDelegate& app = launchedOn27();
  app.layoutMemory().learnFullLayout({{"Tarnfold.hub", 0, 22}});
  // A call without the chevron does not count as a read. If it did, the next call, made at the
  // same moment, would be held back by the pause and nothing would be stored 20 s later.
  EXPECT_EQ(app.layoutMemory().fullLayoutReadAt(), platform::kDistantPast);
  EXPECT_FALSE(app.layoutMemory().fullLayoutCandidate());

  // A string where the list belongs reads as nothing stored, and is replaced by a real list.
  defaults().set(OwnIconLayoutLogic::kFullLayoutKey, platform::Value("not a list"));
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  driver.advance(20);
  app.layoutMemory().learnFullLayout(chevronAtLeftEnd());
  EXPECT_EQ(stored(OwnIconLayoutLogic::kFullLayoutKey), app.layoutMemory().currentFullLayout(chevronAtLeftEnd(), 0)->layout);
}

// --- Shared reads ---

TEST_F(OwnIconLayoutMemoryTest, PlacementNowReadsTheLiveNameAndFallsBack) {
  AppDelegate& app = launchedOn27();
  // The key is worked out on each call because renewName changes the live name: the same id leads
  // to another key afterwards.
  const auto key = [](const std::string& id) {
    return StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(id));
  };
  struct Case {
    const char* why;
    std::string id;
    std::optional<platform::Value> value;
    double answer;
  };
  const Case cases[] = {
      {"stored real", "Tarnfold.usage", platform::Value(512.5), 512.5},
      {"stored whole number", "Tarnfold.usage", platform::Value(300), 300},
      {"a string counts as absent", "Tarnfold.usage", platform::Value("12"), 330},
      {"not finite counts as absent", "Tarnfold.usage", platform::Value(std::numeric_limits<double>::infinity()), 330},
      {"NaN counts as absent", "Tarnfold.hub", platform::Value(std::nan("")), 260},
      {"nothing stored, no default", "Tarnfold.unknown", std::nullopt, 400},
  };
  for (const Case& c : cases) {
    if (c.value) {
      defaults().set(key(c.id), *c.value);
    } else {
      defaults().remove(key(c.id));
    }
    EXPECT_DOUBLE_EQ(app.placementNow(c.id), c.answer) << c.why;
  }

  // A renewed name: the system remembers nothing for it yet, so the seed answers.
  defaults().set(key("Tarnfold.clipboard"), platform::Value(123.0));
  // From here key() gives the new name's entry. The 123 stays behind under the old name and must
  // not answer any more.
  StatusItemPositions::renewName("Tarnfold.clipboard");
  defaults().remove(key("Tarnfold.clipboard"));
  EXPECT_DOUBLE_EQ(app.placementNow("Tarnfold.clipboard"), 470);
  defaults().set(key("Tarnfold.clipboard"), platform::Value(222.0));
  EXPECT_DOUBLE_EQ(app.placementNow("Tarnfold.clipboard"), 222);
}

TEST_F(OwnIconLayoutMemoryTest, RehomeIconsReadsTheShownItemsInTheGivenOrder) {
  AppDelegate& app = launchedOn27();
  const auto items = app.ownStatusItemsForRehome();
  ASSERT_GE(items.size(), 2u);
  // Reversed, so that a result sorted by position or taken from the delegate's own list would not
  // match. This needs the two items asserted above.
  std::vector<OwnStatusItem> reversed(items.rbegin(), items.rend());
  reversed.push_back({"Tarnfold.none", nullptr});
  const auto icons = app.rehomeIcons(reversed);
  ASSERT_EQ(icons.size(), items.size()) << "an entry without an item drops out";
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].id, reversed[i].id);
    const Rect frame = reversed[i].item->window()->frame();
    EXPECT_EQ(icons[i].minX, frame.minX());
    EXPECT_EQ(icons[i].maxX, frame.maxX());
  }
}

TEST_F(OwnIconLayoutMemoryTest, TheScreenSignatureFollowsTheScreens) {
  driver.setNotch(1, 180, 33);
  AppDelegate& app = launchedOn27();
  EXPECT_EQ(app.screenChanges().lastSignature(), AppDelegate::screenSignature());
  const std::string one = AppDelegate::screenSignature();
  // Each screen is one entry and '|' stands only between entries, so a single screen has none. A
  // second screen is appended and leaves the first entry as it was.
  EXPECT_EQ(one.find('|'), std::string::npos);
  driver.addDisplay(Rect::make(-1280, 100, 1280, 800), 1, "Side");
  const std::string two = AppDelegate::screenSignature();
  EXPECT_TRUE(two.starts_with(one + "|")) << two;
  // The frame is written as x, y, width and height with one decimal, so a display that only moves
  // also changes the signature.
  EXPECT_TRUE(two.ends_with(":-1280.0,100.0,1280.0,800.0@1.0^0.0")) << two;
}

}  // namespace
}  // namespace testsupport
