/*
 * Checks the rules that decide when the app's own menu bar icons are arranged and when an owed
 * tidy hide runs, by handing plain facts to free functions and comparing the answers, with no
 * application launched. Yes-or-no gates are tested from a baseline that passes, with a case
 * altering a copy of it. Rules with memory are played through as sequences: NewAppLooks goes from
 * noteOwners to mayLook to recordLook, and runWatch feeds a TidyWatch one look at a time. Limits
 * are tried on both sides, for example 7.99 and 8 seconds.
 */
#include "launch/own-icons/FirstArrangeLogic.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace FirstArrangeLogic;
using ::testing::ElementsAre;
using Icon = OwnIconRehomePlan::Icon;

namespace {

// Everything holds: a first hide on 27 by a copy that never hid, our icons from x = 1200.
FirstHideFacts openFirstHide() {
  // The closed cases each spoil one field of this baseline, so a false answer there can be put
  // down to that field only as long as the untouched baseline is accepted, which the test also
  // checks.
  return FirstHideFacts{.mac27 = true,
                        .arrangedThisRun = false,
                        .neverHidden = true,
                        .rehomeRunning = false,
                        .trusted = true,
                        .pending = false,
                        .ownMinX = 1200.0};
}

TEST(FirstArrangeLogic, TheFirstHideArrangesOnlyWhenEveryConditionHoldsAndReadsTheBarLast) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(FirstHideFacts&);
  };
  const Case closed[] = {
      {"before 27 nothing is arranged", [](FirstHideFacts& f) { f.mac27 = false; }},
      {"a second hide in the same run hides at once", [](FirstHideFacts& f) { f.arrangedThisRun = true; }},
      {"a copy that hid before", [](FirstHideFacts& f) { f.neverHidden = false; }},
      {"a re-home run is moving our icons", [](FirstHideFacts& f) { f.rehomeRunning = true; }},
      {"no Accessibility trust", [](FirstHideFacts& f) { f.trusted = false; }},
      {"an arrangement is already due", [](FirstHideFacts& f) { f.pending = true; }},
      {"none of our buttons stands on a bar", [](FirstHideFacts& f) { f.ownMinX.reset(); }},
  };
  for (const Case& c : closed) {
    SCOPED_TRACE(c.why);
    FirstHideFacts facts = openFirstHide();
    c.change(facts);
    // The reader would answer 1300, which lies right of our icons at 1200, so a gate that let a
    // case through would return true as well as raise this counter.
    int reads = 0;
    EXPECT_FALSE(firstHideArranges(facts, [&](double) {
      ++reads;
      return std::optional<double>(1300);
    }));
    EXPECT_EQ(reads, 0) << "the bar is read only once the cheap conditions hold";
  }

  // The reader must be asked once, with the left edge of our leftmost icon: ownMinX is 1200, so
  // the list ends as exactly one 1200.
  std::vector<double> askedAt;
  EXPECT_TRUE(firstHideArranges(openFirstHide(), [&](double x) {
    askedAt.push_back(x);
    return std::optional<double>(1300);
  }));
  EXPECT_THAT(askedAt, ElementsAre(1200));
  EXPECT_FALSE(firstHideArranges(openFirstHide(), [](double) { return std::optional<double>(); }))
      << "nobody right of our icons";
  // A missing reader also gives false, so it has to be tested before it is called.
  EXPECT_FALSE(firstHideArranges(openFirstHide(), {}));
}

TEST(FirstArrangeLogic, NewApplicationsOpenFourLooksAndTheFirstPassCountsEveryoneAsNew) {
  NewAppLooks looks;
  // The set of known owners starts empty, so both applications are new and four looks open. The
  // values after the owners are looks left, yes answers in a row and arrangements in this run.
  noteOwners(looks, {"com.a", "com.b"});
  EXPECT_EQ(looks, (NewAppLooks{{"com.a", "com.b"}, 4, 0, 0}));

  // The same applications again, or fewer of them, open nothing new.
  looks.arrangeLooksLeft = 1;
  looks.arrangeLooksYes = 1;
  // The owner set is replaced, not merged: com.b drops out while the look left and the one yes
  // stay as they were.
  noteOwners(looks, {"com.a"});
  EXPECT_EQ(looks, (NewAppLooks{{"com.a"}, 1, 1, 0}));

  // One that quit and started again is new against the last look.
  noteOwners(looks, {"com.a", "com.b"});
  EXPECT_EQ(looks, (NewAppLooks{{"com.a", "com.b"}, 4, 0, 0}));
}

TEST(FirstArrangeLogic, ALookIsTakenOnlyWithLooksLeftFewerThanTwoArrangementsNothingPendingAndEightSecondsIn) {
  struct Case {
    const char* why;
    NewAppLooks looks;
    bool pending;
    double sinceLaunch;
    bool look;
  };
  // The owner set is empty in these rows, and the first one still allows a look: mayLook goes by
  // the counters, the pending flag and the time. Eight seconds is inclusive, so 8.0 passes and
  // 7.99 does not.
  const Case cases[] = {
      {"looks left, 8 s after launch", {{}, 4, 0, 0}, false, 8.0, true},
      {"just before 8 s", {{}, 4, 0, 0}, false, 7.99, false},
      {"no looks left", {{}, 0, 0, 0}, false, 60, false},
      {"one arrangement so far", {{}, 2, 0, 1}, false, 60, true},
      {"two arrangements so far: a third never starts", {{}, 2, 0, 2}, false, 60, false},
      {"an arrangement is already due", {{}, 2, 0, 0}, true, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(mayLook(c.looks, c.pending, c.sinceLaunch), c.look);
  }
}

TEST(FirstArrangeLogic, TwoAgreeingLooksInARowWithinTheFourStartAnArrangement) {
  struct Case {
    const char* why;
    std::vector<bool> answers;
    int arrangesAtLook;  // 0: none within the four looks
  };
  // In the second row the streak runs 1, 0, 1, 2 and the arrangement starts at look 4. In the last
  // row the only yes uses up the fourth look with a streak of 1, and nothing starts.
  const Case cases[] = {
      {"two yes at once", {true, true}, 2},
      {"a no between breaks the streak", {true, false, true, true}, 4},
      {"never two in a row", {true, false, true, false}, 0},
      {"the fourth look is the last", {false, false, false, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    NewAppLooks looks;
    noteOwners(looks, {"com.new"});
    int arrangedAt = 0;
    int look = 0;
    for (const bool answer : c.answers) {
      // Asking before each answer keeps the played round within the looks the rules allow, as
      // recordLook is meant to follow a granted look.
      if (!mayLook(looks, false, 60)) break;
      ++look;
      if (recordLook(looks, answer)) arrangedAt = look;
    }
    EXPECT_EQ(arrangedAt, c.arrangesAtLook);
    // The test never touches this count; recordLook raises it itself when it answers true.
    EXPECT_EQ(looks.arrangesThisRun, c.arrangesAtLook ? 1 : 0);
    // Two yes at once end the round at look 2 of 4. Time, pending and the count of 1 would still
    // allow a look, so the arrangement must have cleared the two looks left.
    EXPECT_FALSE(mayLook(looks, false, 60)) << "the round is over either way";
  }
}

TEST(FirstArrangeLogic, AThirdArrangementFromNewApplicationsNeverStarts) {
  NewAppLooks looks;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    // A new name in each round makes noteOwners open four looks again, so in round 3 only the
    // count of two arrangements keeps mayLook closed.
    noteOwners(looks, {"com.new" + std::to_string(round)});
    // In the loop below recordLook stands left of the || so that it runs on every turn. Behind a
    // true arranged it would be skipped, and a round still open would use up no looks and never
    // end.
    bool arranged = false;
    while (mayLook(looks, false, 60)) arranged = recordLook(looks, true) || arranged;
    EXPECT_EQ(arranged, round <= 2);
  }
  EXPECT_EQ(looks.arrangesThisRun, 2);
}

TEST(FirstArrangeLogic, ANewInstallIsOneThatNeverHidAndRemembersNothing) {
  // The flags are, in order: never hid, remembers a layout, remembers an order. Only true, false,
  // false makes a new install.
  EXPECT_TRUE(newInstall(true, false, false));
  EXPECT_FALSE(newInstall(false, false, false)) << "it hid before";
  EXPECT_FALSE(newInstall(true, true, false)) << "it remembers a layout";
  EXPECT_FALSE(newInstall(true, false, true)) << "it remembers an order";
}

TEST(FirstArrangeLogic, AnArrangementStartsWhenDueTrustedEightSecondsInAndNotUnderAPlainHide) {
  struct Case {
    const char* why;
    StartFacts facts;
    bool start;
  };
  // The facts are, in order: due, trusted, hidden, asked for by new applications, and seconds
  // since launch. The fourth matters when the bar is hidden: it alone turns the answer from false
  // to true between the two hidden rows.
  const Case cases[] = {
      {"due and revealed", {true, true, false, false, 8}, true},
      {"not due", {false, true, false, false, 60}, false},
      {"not trusted", {true, false, false, false, 60}, false},
      {"hidden, from a new install", {true, true, true, false, 60}, false},
      {"hidden, from new applications", {true, true, true, true, 60}, true},
      {"just before 8 s", {true, true, false, false, 7.99}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(mayStart(c.facts), c.start);
  }
  // Without icons there is no position at all, the same empty value that keeps firstHideArranges
  // closed.
  EXPECT_EQ(ownMinX({}), std::nullopt);
  // The smallest left edge wins wherever it stands in the list: b at 880, not a at 900.
  EXPECT_EQ(ownMinX({{"a", 900, 922}, {"b", 880, 900}, {"c", 940, 960}}), 880);
}

// The queue is in placing order, rightmost first, while a remembered order reads left to right and
// is therefore walked backwards. With the double id, Tarnfold.apps counts at 900 and so comes
// after Tarnfold.gmail at 950; counted at 990 it would come first.
TEST(FirstArrangeLogic, TheQueuePlacesWhatBelongsFurthestRightFirstAndTheChevronLast) {
  // The chevron, DodiRerManager.control, stands second from the left here, so its last place in
  // each queue cannot come from its position.
  const std::vector<Icon> icons = {
      {"Tarnfold.hub", 1000, 1022},      {"DodiRerManager.control", 1030, 1044},
      {"Tarnfold.usage", 1050, 1090},    {"Tarnfold.folders", 1100, 1122},
      {"Tarnfold.notes", 1130, 1152},
  };
  // Nothing remembered: the seeds' order, the hub rightmost.
  EXPECT_THAT(arrangeQueue(icons, {}), ElementsAre("Tarnfold.hub", "Tarnfold.usage", "Tarnfold.notes",
                                                   "Tarnfold.folders", "DodiRerManager.control"));
  // A remembered order that names every icon but the chevron wins.
  EXPECT_THAT(arrangeQueue(icons, {"Tarnfold.hub", "Tarnfold.notes", "Tarnfold.usage", "Tarnfold.folders"}),
              ElementsAre("Tarnfold.folders", "Tarnfold.usage", "Tarnfold.notes", "Tarnfold.hub",
                          "DodiRerManager.control"));
  // One that misses an icon gives way to where they stand now, rightmost first.
  EXPECT_THAT(arrangeQueue(icons, {"Tarnfold.hub", "Tarnfold.usage"}),
              ElementsAre("Tarnfold.notes", "Tarnfold.folders", "Tarnfold.usage", "Tarnfold.hub",
                          "DodiRerManager.control"));
  // An id seen twice is placed once, where its first icon stands.
  EXPECT_THAT(arrangeQueue({{"Tarnfold.apps", 900, 920}, {"Tarnfold.gmail", 950, 970}, {"Tarnfold.apps", 990, 1010}},
                           {"Tarnfold.hub"}),
              ElementsAre("Tarnfold.gmail", "Tarnfold.apps"));
}

TEST(FirstArrangeLogic, TheTidyHideWaitsForTheArrangementAndForgetsWhatAHiddenBarAlreadyDid) {
  // Owed, trusted, on 27 after an arrangement finished, revealed and not armed.
  const TidyFacts due{.owed = 3,
                      .triedThisRun = false,
                      .trusted = true,
                      .mac27 = true,
                      .pending = false,
                      .collapsed = false,
                      .armed = false};
  struct Case {
    const char* why;
    void (*change)(TidyFacts&);
    // The answers none and forgetOwed both hide nothing, but forgetOwed also gives up the owed
    // count, while none leaves it for a later try.
    TidyStep step;
  };
  const Case cases[] = {
      {"owed and clear", [](TidyFacts&) {}, TidyStep::hide},
      {"nothing owed", [](TidyFacts& f) { f.owed = 0; }, TidyStep::none},
      {"a count below zero owes nothing", [](TidyFacts& f) { f.owed = -2; }, TidyStep::none},
      {"once per run", [](TidyFacts& f) { f.triedThisRun = true; }, TidyStep::none},
      {"not trusted", [](TidyFacts& f) { f.trusted = false; }, TidyStep::none},
      {"on 27 the arrangement is not decided yet", [](TidyFacts& f) { f.pending.reset(); }, TidyStep::none},
      {"on 27 the arrangement is still due", [](TidyFacts& f) { f.pending = true; }, TidyStep::none},
      {"before 27 no arrangement is waited for",
       [](TidyFacts& f) {
         // Pending is set to true as well, the value that stops the hide on 27 in the row above,
         // to show that it is ignored before 27.
         f.mac27 = false;
         f.pending = true;
       },
       TidyStep::hide},
      {"the bar is hidden already", [](TidyFacts& f) { f.collapsed = true; }, TidyStep::forgetOwed},
      {"the user's hide is set up", [](TidyFacts& f) { f.armed = true; }, TidyStep::forgetOwed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TidyFacts facts = due;
    c.change(facts);
    EXPECT_EQ(tidyStep(facts), c.step);
  }
}

TEST(FirstArrangeLogic, TheWatchBelow27StartsOnlyWhenAHideIsOwedAndNotSetUpAlready) {
  const TidyWatchStartFacts owed{.mac27 = false, .watchRunning = false, .triedThisRun = false, .owed = 1, .armed = false};
  struct Case {
    const char* why;
    void (*change)(TidyWatchStartFacts&);
    TidyWatchStart start;
  };
  // Only hiding that is set up already gives up the owed count; the other refusals answer no and
  // leave it alone.
  const Case cases[] = {
      {"one hide owed", [](TidyWatchStartFacts&) {}, TidyWatchStart::start},
      {"on 27 the arrangement does it", [](TidyWatchStartFacts& f) { f.mac27 = true; }, TidyWatchStart::no},
      {"a watch already runs", [](TidyWatchStartFacts& f) { f.watchRunning = true; }, TidyWatchStart::no},
      {"tidied in this run", [](TidyWatchStartFacts& f) { f.triedThisRun = true; }, TidyWatchStart::no},
      {"nothing owed", [](TidyWatchStartFacts& f) { f.owed = 0; }, TidyWatchStart::no},
      {"hiding is set up", [](TidyWatchStartFacts& f) { f.armed = true; }, TidyWatchStart::forgetOwed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TidyWatchStartFacts facts = owed;
    c.change(facts);
    EXPECT_EQ(tidyWatchStart(facts), c.start);
  }
}

// Runs the watch over the looks given as 's' (safe), '.' (not safe) and 'u' (not trusted);
// answers the first look's index (1-based, over every tick) that ended the watch, and how.
struct WatchEnd {
  int tick = 0;
  // A run that uses up its ticks without a decision, or has no ticks, reports wait.
  TidyWatchLook how = TidyWatchLook::wait;
  TidyWatch watch;
};
WatchEnd runWatch(const std::string& ticks) {
  WatchEnd end;
  for (const char tick : ticks) {
    ++end.tick;
    // A 'u' passes neither trust nor safety, and '.' passes trust alone.
    end.how = tidyWatchLook(end.watch, tick != 'u', tick == 's');
    if (end.how != TidyWatchLook::wait) return end;
  }
  return end;
}

TEST(FirstArrangeLogic, TheWatchHidesAfterTwoSafeLooksInARowAndGivesUpAtTheThirtiethLook) {
  // Looks 1 to 4 are unsafe, look 5 makes a streak of 1 and look 6 a streak of 2, which hides.
  const WatchEnd safeAtFifth = runWatch("....ss");
  EXPECT_EQ(safeAtFifth.tick, 6);
  EXPECT_EQ(safeAtFifth.how, TidyWatchLook::hide);

  const WatchEnd neverSafe = runWatch(std::string(40, '.'));
  EXPECT_EQ(neverSafe.tick, 30);
  EXPECT_EQ(neverSafe.how, TidyWatchLook::giveUp);

  // A safe 30th look alone is not two in a row; a safe 29th and 30th are.
  EXPECT_EQ(runWatch(std::string(29, '.') + "s").how, TidyWatchLook::giveUp);
  // Look 30 is both the second safe one and the last one allowed, and the hide wins, so the streak
  // has to be judged before the limit.
  const WatchEnd lastTwo = runWatch(std::string(28, '.') + "ss");
  EXPECT_EQ(lastTwo.tick, 30);
  EXPECT_EQ(lastTwo.how, TidyWatchLook::hide);

  // Looks without trust do not count and break the streak.
  const WatchEnd untrusted = runWatch("suuus" + std::string(30, '.'));
  EXPECT_EQ(untrusted.how, TidyWatchLook::giveUp);
  EXPECT_EQ(untrusted.tick, 33) << "three ticks without trust added nothing to the 30";
  EXPECT_EQ(runWatch("sus.").how, TidyWatchLook::wait);
  // Three looks counted out of four ticks, and the final unsafe one set the streak back to 0.
  EXPECT_EQ(runWatch("sus.").watch, (TidyWatch{3, 0}));
}

}  // namespace
