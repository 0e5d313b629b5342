/*
 * Checks the rule that holds photos back from a display that has just appeared, first as plain
 * functions and then through DodiRerCapture in a simulated world. Logic::note turns successive
 * lists of display ids into a map of appearance times, and Logic::mustStayQuiet weighs that map
 * against the time, the displays asked about and a set of named switches. The later tests take the
 * same path with simulated displays and a simulated clock, and read the log back. DodiRerCapture
 * keeps its notes between calls, so the fixture resets them before each test.
 */
#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/copies/DodiRerQuietLogic.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <set>

using ::testing::HasSubstr;
using platform::kDistantPast;

namespace {

namespace Logic = DodiRerQuietLogic;

constexpr std::uint32_t kMain = 1;
constexpr std::uint32_t kSide = 2;

// Answers from a fixed set of names and, when given a list, records each name asked in order. The
// query holds the list by plain pointer, so the list must outlive it.
Logic::SwitchQuery switches(std::set<std::string> on, std::vector<std::string>* asked = nullptr) {
  return [on = std::move(on), asked](const std::string& name) {
    if (asked) asked->push_back(name);
    return on.contains(name);
  };
}

struct QuietCase {
  const char* name;
  Logic::Appeared appeared;
  std::vector<std::uint32_t> displays;
  bool filtered;
  double now;
  std::set<std::string> on;
  bool expected;
};

// GoogleTest finds this by its name and argument type. Without it a failing row would be printed
// as raw bytes.
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietTable : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietTable, Decides) {
  const auto& c = GetParam();
  EXPECT_EQ(Logic::mustStayQuiet(c.appeared, c.displays, c.filtered, kMain, c.now, switches(c.on)), c.expected);
}

// The quiet time is half open. A display noted at 100 is held at 103.99, which is 3.99 s later,
// and free at 104.0. With quiet30 the same display is held at 129.9 and free at 130, but just for
// filtered callers and displays other than the main one. When noquiet and quietall are both on,
// noquiet wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietTable,
    ::testing::Values(
        QuietCase{"NothingNoted", {}, {kMain}, true, 100, {}, false},
        QuietCase{"PresentFromTheStart", {{kMain, kDistantPast}}, {kMain}, true, 100, {}, false},
        QuietCase{"NewDisplayAt399", {{kSide, 100}}, {kSide}, true, 103.99, {}, true},
        QuietCase{"NewDisplayAt400", {{kSide, 100}}, {kSide}, true, 104.0, {}, false},
        QuietCase{"OtherDisplayIsNotHeldBack", {{kSide, 100}, {kMain, kDistantPast}}, {kMain}, true, 101, {}, false},
        QuietCase{"QuietAllHoldsEveryDisplay", {{kSide, 100}, {kMain, kDistantPast}}, {kMain}, true, 101, {"quietall"},
                  true},
        QuietCase{"QuietAllWithAnEmptyList", {{kSide, 100}}, {}, false, 101, {"quietall"}, true},
        QuietCase{"EmptyListIsNeverQuiet", {{kSide, 100}}, {}, false, 101, {}, false},
        QuietCase{"NoQuietWins", {{kSide, 100}}, {kSide}, true, 101, {"noquiet", "quietall"}, false},
        QuietCase{"Quiet30HoldsNewSideDisplayForFilteredCallers", {{kSide, 100}}, {kSide}, true, 129.9, {"quiet30"},
                  true},
        QuietCase{"Quiet30EndsAtThirtySeconds", {{kSide, 100}}, {kSide}, true, 130, {"quiet30"}, false},
        QuietCase{"Quiet30LeavesTheQuickShotAtFour", {{kSide, 100}}, {kSide}, false, 104.5, {"quiet30"}, false},
        QuietCase{"Quiet30LeavesTheMainDisplayAtFour", {{kMain, 100}}, {kMain}, true, 104.5, {"quiet30"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuietRule, SwitchesAreAskedOnlyWhereTheStepsReachThem) {
  std::vector<std::string> asked;
  // Neither display is recent here, and quietall does not show up among the names asked.
  Logic::mustStayQuiet({{kMain, kDistantPast}, {kSide, kDistantPast}}, {kMain}, true, kMain, 10, switches({}, &asked));
  EXPECT_EQ(asked, (std::vector<std::string>{"noquiet", "quiet30"}));  // quiet30 for the side display only

  asked.clear();
  // The side display is 1 s old, so this run gets as far as quietall.
  Logic::mustStayQuiet({{kSide, 9}}, {kSide}, false, kMain, 10, switches({}, &asked));
  EXPECT_EQ(asked, (std::vector<std::string>{"noquiet", "quietall"}));  // not filtered: no quiet30
}

TEST(QuietRule, NotesKeepTimesAndForgetDisplaysThatLeft) {
  // The flag marks the first note: a display already there gets the distant past instead of 10 and
  // is not reported as new.
  auto first = Logic::note({}, true, {kMain}, 10);
  EXPECT_EQ(first.appeared.at(kMain), kDistantPast);
  EXPECT_TRUE(first.newlyAppeared.empty());

  auto added = Logic::note(first.appeared, false, {kMain, kSide}, 20);
  EXPECT_EQ(added.newlyAppeared, std::vector<std::uint32_t>{kSide});
  auto again = Logic::note(added.appeared, false, {kMain, kSide}, 22);
  EXPECT_TRUE(again.newlyAppeared.empty());
  EXPECT_EQ(again.appeared.at(kSide), 20);  // not renewed

  // Leaving erases the entry. That is why the return at 40 counts as a new appearance with a new
  // time, not as the display seen at 20.
  auto removed = Logic::note(again.appeared, false, {kMain}, 30);
  EXPECT_FALSE(removed.appeared.contains(kSide));
  auto back = Logic::note(removed.appeared, false, {kMain, kSide}, 40);
  EXPECT_EQ(back.appeared.at(kSide), 40);
  EXPECT_EQ(back.newlyAppeared, std::vector<std::uint32_t>{kSide});
}

class DodiRerCaptureScreensTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Both classes are used through static calls, so what one test noted would otherwise reach the
    // next.
    DodiRerDiag::resetForTesting();
    DodiRerCapture::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
  }
  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }
};

TEST_F(DodiRerCaptureScreensTest, BeforeTheFirstNoteNothingIsQuiet) {
  EXPECT_FALSE(DodiRerCapture::mustStayQuiet({1}, true));
  EXPECT_FALSE(DodiRerCapture::appearedAt(1).has_value());
  EXPECT_FALSE(DodiRerCapture::appeared(1, 100));
}

TEST_F(DodiRerCaptureScreensTest, ConnectedDisplayIsQuietForFourSecondsAndLoggedOnce) {
  DodiRerCapture::noteScreens();
  // A display present at the first note has no appearance time to report here.
  EXPECT_FALSE(DodiRerCapture::appearedAt(1).has_value());
  // The display has to come after the first note. Added earlier, it would count as present from
  // the start and never be held.
  const auto side = driver.addDisplay(platform::Rect::make(1440, 0, 1920, 1080), 1, "Side");
  driver.advance(10);
  DodiRerCapture::noteScreens();
  const auto noted = DodiRerCapture::lastScreenChange();
  EXPECT_EQ(DodiRerCapture::appearedAt(side), noted);
  DodiRerCapture::noteScreens();  // seen again: no second line, same time

  // 3.99 s and then 0.01 s step across the four second limit from both sides.
  driver.advance(3.99);
  EXPECT_TRUE(DodiRerCapture::mustStayQuiet({side}, true));
  EXPECT_TRUE(DodiRerCapture::appeared(side, 4));
  EXPECT_FALSE(DodiRerCapture::mustStayQuiet({1}, true));
  driver.advance(0.01);
  EXPECT_FALSE(DodiRerCapture::mustStayQuiet({side}, true));

  const std::string text = log();
  const std::string expected = "CAPTURE display " + std::to_string(side) +
                               " just appeared - no photo of it for 4 s (macOS clears its grey bar first)";
  EXPECT_THAT(text, HasSubstr(expected));
  // The first and the last match are at the same place, so the line was written exactly once.
  EXPECT_EQ(text.find(expected), text.rfind(expected));
}

TEST_F(DodiRerCaptureScreensTest, TestSwitchesComeFromTheDiagnosticsFolder) {
  DodiRerCapture::noteScreens();
  const auto side = driver.addDisplay(platform::Rect::make(1440, 0, 1920, 1080), 1, "Side");
  DodiRerCapture::noteScreens();
  // The side display has only just appeared and would be held without this file. The word in it
  // lifts the hold, and the log says so.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "noquiet");
  EXPECT_FALSE(DodiRerCapture::mustStayQuiet({side}, true));
  EXPECT_THAT(log(), HasSubstr("TEST_SCREENS skips noquiet"));
}

}  // namespace
