/*
 * Checks the decisions of the re-home as plain functions, with literal icons, frames and times in
 * place of a bar or a clock. The cases run from reading the bar, over judging which cut-off icons
 * to trust or keep, to choosing a start placement and the x to aim for. Most are tables whose rows
 * sit on both sides of a limit, with the reason printed on failure. The neighbour tests share a
 * fixture that records which foreign icons the walk asks about, since the questions matter as much
 * as the answer.
 */
#include "launch/own-icons/OwnIconRehomeLogic.h"

#include <gmock/gmock.h>

#include <map>

using namespace OwnIconRehomeLogic;
using OwnIconRehomePlan::Icon;
using platform::Rect;

namespace {

TEST(OwnIconRehomeLogic, ListsAndIconsAreWrittenAsTheLogReadsThem) {
  EXPECT_EQ(listText(std::vector<std::string>{}), "[]");
  EXPECT_EQ(listText(std::vector<std::string>{"Tarnfold.usage", "Tarnfold.notes"}),
            R"(["Tarnfold.usage", "Tarnfold.notes"])");
  // A vector keeps its order, which carries meaning for a layout. A set is written in its own
  // sorted order.
  EXPECT_EQ(listText(std::set<std::string>{"b", "a"}), R"(["a", "b"])");
  // An autosave name is outside input: it cannot close the list or start a line of its own.
  EXPECT_EQ(listText(std::vector<std::string>{"x\"], \"y", "a\nREHOME"}), R"(["x\"], \"y", "a\nREHOME"])");
  // Sorted by minX, fractions dropped (not rounded), a negative x towards zero.
  EXPECT_EQ(iconsText({{"b", 120.9, 140.5}, {"a", 100.2, 119.99}, {"c", -3.7, 10}}),
            "c -3..10, a 100..119, b 120..140");
  // Icons with the same minX keep the order they were given in: b stays ahead of a, though sorting
  // by id would swap them.
  EXPECT_EQ(idsByMinX({{"b", 10, 20}, {"a", 10, 20}, {"c", 5, 9}}), (std::vector<std::string>{"c", "b", "a"}));
}

// The result is a set of screen indices, so two windows on one bar give one entry, and a window
// whose middle lies on no screen adds nothing. More than one entry means our icons are spread over
// several bars.
TEST(OwnIconRehomeLogic, EachWindowCountsForTheFirstScreenHoldingItsMiddle) {
  // The screens meet at x 1440. A 24 point window at 1430 has its middle at 1442 and counts for
  // the second screen, although its left edge is still on the first.
  const std::vector<Rect> screens{Rect::make(0, 0, 1440, 900), Rect::make(1440, 0, 1280, 800)};
  struct Case {
    const char* why;
    std::vector<Rect> windows;
    std::set<std::size_t> indices;
  };
  const Case cases[] = {
      {"all on the main bar", {Rect::make(1300, 876, 24, 24), Rect::make(1330, 876, 24, 24)}, {0}},
      {"one on each", {Rect::make(1300, 876, 24, 24), Rect::make(2600, 776, 24, 24)}, {0, 1}},
      {"all away", {Rect::make(2600, 776, 24, 24)}, {1}},
      {"middle past the main screen's right edge", {Rect::make(1430, 776, 24, 24)}, {1}},
      {"on no screen", {Rect::make(-500, 876, 24, 24)}, {}},
      {"no windows", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(screenIndices(c.windows, screens), c.indices) << c.why;
}

// Here y grows upwards, and a 33 point bar on this screen covers y 867 to 900. The window at 834
// ends exactly where the bar begins and is below it. The one at 851 reaches up to 884, its middle
// at 867.5 still within the bar's row, and is not.
TEST(OwnIconRehomeLogic, AWindowInTheRowBelowTheBarIsNotOnIt) {
  const Rect screen = Rect::make(0, 0, 1440, 900);
  struct Case {
    const char* why;
    Rect window;
    bool below;
  };
  const Case cases[] = {
      {"on the bar", Rect::make(1300, 867, 29, 33), false},
      {"in the open pile's row", Rect::make(217, 834, 29, 33), true},
      {"half a row down still reads on the bar", Rect::make(217, 851, 29, 33), false},
      {"on a shorter bar's row", Rect::make(217, 876, 29, 24), false},
  };
  for (const Case& c : cases) EXPECT_EQ(belowTheBar(c.window, screen, 33), c.below) << c.why;
}

// The second argument holds the keys on the bar, the third the running applications without the
// "app:" prefix. Keys without that prefix are our own icons and are not judged.
TEST(OwnIconRehomeLogic, TheUsableLayoutDropsOnlyApplicationsNeitherRunningNorOnTheBar) {
  const std::vector<std::string> stored{"app:com.a", "Tarnfold.notes", "app:com.gone", "app:item-7",
                                        "DodiRerManager.control"};
  // No cached items yet: nothing can be judged, everything stays.
  EXPECT_EQ(usableLayout(stored, std::nullopt, {}), stored);
  // com.a stays because it runs, item-7 because it is on the bar, and com.gone has neither to keep
  // it.
  EXPECT_EQ(usableLayout(stored, std::set<std::string>{"app:item-7"}, {"com.a"}),
            (std::vector<std::string>{"app:com.a", "Tarnfold.notes", "app:item-7", "DodiRerManager.control"}));
  // An empty set is not the same as nullopt: the bar was read and held nothing, so every
  // application entry goes.
  EXPECT_EQ(usableLayout(stored, std::set<std::string>{}, {}),
            (std::vector<std::string>{"Tarnfold.notes", "DodiRerManager.control"}));
}

// A reveal later than the last screen change is enough. Otherwise 90 s must have passed since both
// the change and the launch. A layout that was never learned lifts the wait after launch but not
// the one after a screen change, as the 60 s row shows.
TEST(OwnIconRehomeLogic, ACutOffIsTrustedAfterARevealOrOnceTheQuietWindowsPassed) {
  const platform::Date launched = 1000;
  struct Case {
    const char* why;
    // In the rows with -2e9 and -1e9 both events are long past and the reveal is the older one, so
    // only the time since launch decides.
    platform::Date now, revealed, change;
    bool layoutEmpty;
    bool trusted;
  };
  const Case cases[] = {
      {"revealed after the last screen change", 1060, 1050, 1000, false, true},
      {"60 s after a screen change", 1300, 0, 1240, true, false},
      {"90 s after a screen change and after launch", 1330, 0, 1240, false, true},
      {"89 s after launch, never learned", 1089, -2e9, -1e9, true, true},
      {"89 s after launch, a layout learned", 1089, -2e9, -1e9, false, false},
      {"90 s after launch", 1090, -2e9, -1e9, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutOffTrusted(Moments{c.now, c.revealed, c.change, launched}, c.layoutEmpty), c.trusted) << c.why;
  }
}

// The decision has two parts: what to do with the remembered set, and which icons to move. A
// trusted cut-off is remembered, an untrusted one is moved unless it equals the remembered set.
TEST(OwnIconRehomeLogic, TheKeptCutOffRule) {
  using Store = KeptDecision::Store;
  const std::set<std::string> notes{"Tarnfold.notes"};
  // The fields are now, reveal, screen change and launch: 2000 - 1900 makes the reveal 100 s old,
  // and it came after the change at 1000. Both must hold before a vanished gap clears the memory;
  // the next two values each break one of them.
  const Moments revealed100sAgo{2000, 1900, 1000, 0};
  const Moments revealed300sAgo{2000, 1700, 1000, 0};
  const Moments revealedBeforeChange{2000, 900, 1000, 0};
  struct Case {
    const char* why;
    std::set<std::string> split, kept;
    bool trusted;
    Moments moments;
    KeptDecision expected;
  };
  const Case cases[] = {
      {"trusted and new: stored, not moved", notes, {}, true, revealedBeforeChange, {Store::keep, {}}},
      {"the kept set again: not moved, nothing written", notes, notes, false, revealedBeforeChange,
       {Store::unchanged, {}}},
      {"untrusted and not kept: moved", notes, {"Tarnfold.usage"}, false, revealedBeforeChange,
       {Store::unchanged, notes}},
      {"gap gone after a recent reveal: forgotten", {}, notes, false, revealed100sAgo, {Store::forget, {}}},
      {"gap gone, reveal 300 s ago: kept", {}, notes, false, revealed300sAgo, {Store::unchanged, {}}},
      {"gap gone, reveal before the screen change: kept", {}, notes, false, revealedBeforeChange,
       {Store::unchanged, {}}},
      {"nothing cut off, nothing kept", {}, {}, true, revealed100sAgo, {Store::unchanged, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(keptCutOff(c.split, c.kept, c.trusted, c.moments), c.expected) << c.why;
}

// A stored placement counts from 1 to 2000, both included. Outside that the seed is used, and 400
// when there is none. In a first arrange the last placement plus 0.5 goes before all of these; a
// larger placement lies further left.
TEST(OwnIconRehomeLogic, StartPlacementsOutOfTheBandFallBackToTheSeed) {
  struct Case {
    const char* why;
    bool firstArrange;
    std::optional<double> lastPlaced;
    double now;
    std::optional<double> seed;
    double start;
  };
  const Case cases[] = {
      {"believable", false, std::nullopt, 512, 400, 512},
      {"0.5 is too low", false, std::nullopt, 0.5, 330, 330},
      {"2500 is too high", false, std::nullopt, 2500, 330, 330},
      {"1 and 2000 are the band's edges", false, std::nullopt, 1, 330, 1},
      {"", false, std::nullopt, 2000, 330, 2000},
      {"no seed", false, std::nullopt, 0.5, std::nullopt, 400},
      {"first arrange: just left of the last one", true, 610, 512, 330, 610.5},
      {"first arrange, nothing placed yet", true, std::nullopt, 2500, 330, 330},
      {"the last placement outside a first arrange is not used", false, 610, 512, 330, 512},
  };
  for (const Case& c : cases) EXPECT_EQ(startPlacement(c.firstArrange, c.lastPlaced, c.now, c.seed), c.start) << c.why;
}

// Around a target of 1000 a landing from 988 to 1004 is accepted and becomes the target itself, so
// the item is not moved again for a few points. A landing in the pile, no landing, or anchors
// already in place leave the target at 1000.
TEST(OwnIconRehomeLogic, TheFirstArrangedItemIsTakenWhereItLandedNearTheTarget) {
  struct Case {
    std::optional<double> landed;
    bool inPile, anchorsEmpty;
    double target;
  };
  const Case cases[] = {
      {988, false, true, 988},     {1004, false, true, 1004}, {1004.1, false, true, 1000},
      {987.9, false, true, 1000},  {1000, true, true, 1000},  {995, false, false, 1000},
      {std::nullopt, false, true, 1000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstArrangeTarget(1000, c.landed, c.inPile, c.anchorsEmpty), c.target)
        << (c.landed ? *c.landed : -1) << " pile " << c.inPile;
  }
}

// Numbers carry one decimal. 1200.25 and 1222.75 are exact halves at that digit and go to the even
// one, hence 1200.2 and 1222.8.
TEST(OwnIconRehomeLogic, TheLandingLine) {
  EXPECT_EQ(landingLine("Tarnfold.usage", 330, Icon{"Tarnfold.usage", 1200.25, 1222.75}, false, 1223),
            "REHOME Tarnfold.usage placement 330.0 landed 1200.2..1222.8 target 1223.0");
  EXPECT_EQ(landingLine("Tarnfold.usage", 340.5, Icon{"Tarnfold.usage", 900, 922}, true, 1223),
            "REHOME Tarnfold.usage placement 340.5 landed 900.0..922.0 IN PILE target 1223.0");
  EXPECT_EQ(landingLine("Tarnfold.notes", 0, std::nullopt, true, 1000),
            "REHOME Tarnfold.notes placement 0.0 landed NONE IN PILE target 1000.0");
}

// Our icons: notes 1000..1020 (left neighbour), clipboard moving, usage 1100..1120 (right).
class NeighbourTargetTest : public ::testing::Test {
 protected:
  std::optional<double> target(const std::vector<std::string>& layout, std::set<std::string> anchors = {
                                                                          "Tarnfold.notes", "Tarnfold.usage"}) {
    // Cleared on each call, so asked holds the questions of the latest call only and asked[0] is
    // its first.
    asked.clear();
    return neighbourTarget("Tarnfold.clipboard", layout, icons, anchors, arrowMaxX,
                           [this](const std::string& key, double rightOfX) -> std::optional<double> {
                             // Noted before the lookup, so a key that gets no answer is recorded
                             // too.
                             asked.emplace_back(key, rightOfX);
                             const auto found = foreign.find(key);
                             // A foreign icon must start more than 1 point right of the floor,
                             // otherwise it is treated like an absent one.
                             if (found == foreign.end() || !(found->second > rightOfX + 1)) return std::nullopt;
                             return found->second;
                           });
  }

  std::vector<Icon> icons{{"Tarnfold.notes", 1000, 1020}, {"Tarnfold.clipboard", 600, 620}, {"Tarnfold.usage", 1100, 1120}};
  std::map<std::string, double> foreign;
  std::optional<double> arrowMaxX;
  std::vector<std::pair<std::string, double>> asked;
};

// The right neighbour starts at 1100, so the limit is 1104: 1103 is taken as the target, while
// 1105 is dropped and the neighbour's own left edge, 1100, is used.
TEST_F(NeighbourTargetTest, AForeignIconIsAcceptedUpToFourPointsPastTheRightNeighbour) {
  const std::vector<std::string> layout{"Tarnfold.notes", "Tarnfold.clipboard", "app:com.weather", "Tarnfold.usage"};
  foreign["app:com.weather"] = 1103;
  EXPECT_EQ(target(layout), 1103);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<std::string, double>{"app:com.weather", 1020}))
      << "the floor is the left neighbour's right edge";
  foreign["app:com.weather"] = 1105;
  EXPECT_EQ(target(layout), 1100) << "too far right: directly left of the right neighbour";
  foreign["app:com.weather"] = 1060;
  EXPECT_EQ(target(layout), 1060);
}

// The floor is the larger of the left neighbour's right edge, 1020, and the arrow's. No foreign
// icon is set up, because only the x handed to the lookup is checked.
TEST_F(NeighbourTargetTest, TheFloorIsTheArrowWhenItStandsFurtherRight) {
  arrowMaxX = 1040;
  target({"Tarnfold.notes", "Tarnfold.clipboard", "app:com.weather", "Tarnfold.usage"});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, 1040);
  arrowMaxX = 900;
  target({"Tarnfold.notes", "Tarnfold.clipboard", "app:com.weather", "Tarnfold.usage"});
  EXPECT_EQ(asked[0].second, 1020);
  // Without a left neighbour only the arrow bounds it.
  target({"Tarnfold.clipboard", "app:com.weather", "Tarnfold.usage"});
  EXPECT_EQ(asked[0].second, 900);
}

TEST_F(NeighbourTargetTest, WithoutALearnedPlaceThereIsNoTarget) {
  EXPECT_EQ(target({"Tarnfold.notes", "Tarnfold.usage"}), std::nullopt) << "not in the layout";
  EXPECT_EQ(target({"Tarnfold.notes", "Tarnfold.usage", "Tarnfold.clipboard"}), std::nullopt) << "last in the layout";
  // The right neighbour shows on the bar, but an icon that is not anchored may still move itself,
  // so the walk passes it and reaches the end of the layout.
  EXPECT_EQ(target({"Tarnfold.clipboard", "Tarnfold.usage"}, {"Tarnfold.notes"}), std::nullopt)
      << "the right neighbour is not anchored";
}

TEST_F(NeighbourTargetTest, TheWalkSkipsWhatIsNotThereAndStopsAtTheFirstAnchoredIcon) {
  // An unanchored own icon and an absent application are passed over.
  EXPECT_EQ(target({"Tarnfold.clipboard", "Tarnfold.gmail", "app:com.gone", "Tarnfold.usage", "Tarnfold.notes"}), 1100);
  // The one question was for the application. The own icon without an anchor is skipped without
  // asking.
  EXPECT_EQ(asked.size(), 1u);
  // An application past the right neighbour is never asked about.
  foreign["app:com.late"] = 1110;
  // The walk ends at usage with its left edge, 1100, so the application at 1110 behind it cannot
  // change the target.
  EXPECT_EQ(target({"Tarnfold.clipboard", "Tarnfold.usage", "app:com.late"}), 1100);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
