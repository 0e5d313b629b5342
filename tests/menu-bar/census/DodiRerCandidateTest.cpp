/*
 * Runs pickDodiRerCandidate over a table of cases. A row gives the remembered identifier, detail
 * and left edge together with the candidates, and states the index and rule name expected back, or
 * no pick. One parameterized test makes the call and the comparison, so a new rule or edge case
 * needs just a new row. The rows show identifier going before detail and detail before position,
 * with two fallbacks behind them that depend on the system and on the owner's other icons.
 */
#include "menu-bar/census/DodiRerCandidate.h"

#include <gtest/gtest.h>

namespace {

using Actions = std::vector<std::string>;
// Three kinds of item the rules tell apart. kPress can be the first pressable, kMenu counts as
// openable but not as pressable, and kNone does have an action, just none that opens it, so a
// non-empty list is not enough to qualify.
const Actions kPress{"AXPress"};
const Actions kMenu{"AXShowMenu"};
const Actions kNone{"AXRaise"};

// The left edge comes first here but third in the struct. An identifier or detail left out stays
// nullopt, which is a different input from the empty string some rows pass.
DodiRerCandidate item(double minX, Actions actions, std::optional<std::string> identifier = {},
                      std::optional<std::string> detail = {}) {
  return DodiRerCandidate{std::move(identifier), std::move(detail), minX, std::move(actions)};
}

// Rows fill this by position. The two bools sit side by side, so swapping them still compiles and
// quietly tests another case.
struct PickCase {
  const char* name;
  std::optional<std::string> identifier;
  std::optional<std::string> detail;
  std::optional<double> recordedMinX;
  std::vector<DodiRerCandidate> candidates;
  bool mac27;
  // When true, a remembered detail that matches nobody rules out the position and only-openable
  // picks; when false it does not.
  bool ownerHasOtherIcons;
  std::optional<DodiRerPick> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PickCase. Without it a failing row would not be reported by its name.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class CandidatePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(CandidatePick, FollowsTheRuleOrder) {
  const PickCase& c = GetParam();
  EXPECT_EQ(pickDodiRerCandidate(c.identifier, c.detail, c.recordedMinX, c.candidates, c.mac27, c.ownerHasOtherIcons),
            c.expected);
}

// Distances are taken between left edges, with 100 remembered in the position rows: 140 and 60 are
// both 40 away and in reach, 140.5 is not, and 88 and 112 tie at 12, so the earlier index wins. No
// name generator is passed, so instances are numbered and a row put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Rules, CandidatePick,
    ::testing::Values(
        PickCase{"identifier beats detail and an exact position", "a", "d", 300,
                 {item(100, kPress, "a", "x"), item(300, kPress, "b", "d")}, false, true, DodiRerPick{0, "identifier"}},
        PickCase{"detail when the identifier matches nothing", "gone", "d", 100,
                 {item(100, kPress, "a", "x"), item(300, kPress, "b", "d")}, false, true, DodiRerPick{1, "detail"}},
        PickCase{"an empty identifier matches nobody", "", "d", std::nullopt,
                 {item(0, kPress, "", "q"), item(200, kPress, "k", "d")}, false, true, DodiRerPick{1, "detail"}},
        PickCase{"an empty detail matches nobody and lets the position rule in", std::nullopt, "", 100,
                 {item(500, kPress, {}, ""), item(110, kPress, {}, "")}, false, true, DodiRerPick{1, "position"}},
        PickCase{"equal distances give the earlier", std::nullopt, std::nullopt, 100,
                 {item(88, kPress), item(112, kPress)}, false, true, DodiRerPick{0, "position"}},
        PickCase{"the nearer wins", std::nullopt, std::nullopt, 100, {item(130, kPress), item(95, kPress)}, false, true,
                 DodiRerPick{1, "position"}},
        PickCase{"exactly 40 pt away is in reach", std::nullopt, std::nullopt, 100,
                 {item(300, kPress), item(140, kPress)}, false, false, DodiRerPick{1, "position"}},
        PickCase{"40.5 pt away is out of reach", std::nullopt, std::nullopt, 100,
                 {item(300, kPress), item(140.5, kPress)}, false, false, DodiRerPick{0, "first pressable"}},
        PickCase{"40.5 pt away on macOS 27 finds nothing", std::nullopt, std::nullopt, 100,
                 {item(300, kPress), item(140.5, kPress)}, true, false, std::nullopt},
        PickCase{"the left side counts the same", std::nullopt, std::nullopt, 100,
                 {item(300, kPress), item(60, kPress)}, false, false, DodiRerPick{1, "position"}},
        PickCase{"a show-menu item is openable for the position", std::nullopt, std::nullopt, 100,
                 {item(300, kPress), item(105, kMenu)}, false, false, DodiRerPick{1, "position"}},
        PickCase{"an item that cannot open is never placed", std::nullopt, std::nullopt, 100,
                 {item(100, kNone), item(500, kMenu), item(600, kPress)}, false, false,
                 DodiRerPick{2, "first pressable"}},
        PickCase{"a show-menu item is never first pressable", std::nullopt, std::nullopt, std::nullopt,
                 {item(500, kMenu), item(600, kPress)}, false, true, DodiRerPick{1, "first pressable"}},
        PickCase{"the only openable item after the position found nothing", std::nullopt, std::nullopt, 100,
                 {item(0, kNone), item(500, kMenu)}, true, true, DodiRerPick{1, "only openable item"}},
        PickCase{"an unmatched detail with other icons skips position and only-openable", std::nullopt, "gone", 100,
                 {item(100, kPress, {}, "other")}, false, true, DodiRerPick{0, "first pressable"}},
        PickCase{"the same on macOS 27 gives none", std::nullopt, "gone", 100, {item(100, kPress, {}, "other")}, true,
                 true, std::nullopt},
        PickCase{"no other icons and no position: the one openable item despite its detail", std::nullopt, "gone",
                 std::nullopt, {item(0, kNone), item(50, kMenu, {}, "other")}, true, false,
                 DodiRerPick{1, "only openable item"}},
        PickCase{"other icons but nothing remembered: the one openable item", std::nullopt, std::nullopt, std::nullopt,
                 {item(0, kNone), item(50, kPress)}, true, true, DodiRerPick{1, "only openable item"}},
        PickCase{"two openable and nothing remembered on macOS 27", std::nullopt, "", std::nullopt,
                 {item(0, kPress), item(50, kPress)}, true, true, std::nullopt},
        PickCase{"two openable and nothing remembered before 27", std::nullopt, "", std::nullopt,
                 {item(0, kMenu), item(50, kPress)}, false, true, DodiRerPick{1, "first pressable"}},
        PickCase{"an empty list", "a", "d", 100, {}, false, false, std::nullopt}));

}  // namespace
