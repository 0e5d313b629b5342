/*
 * Checks how a copy's icons are moved onto the row that its display remembers, first as plain
 * arithmetic and then through the cover. The arithmetic tests fill an Inputs, ask for a plan and
 * compare its kind, note, moves and excess; one hands the plan on to repaint a pixel buffer. The
 * later tests write rows to the defaults, let CopyPhotos read them and look at the returned
 * glyphs, the stored excess and the log. A remembered slot is a pair: the distance from the
 * display's right edge to the icon's centre, and a width.
 */
#include "menu-bar/copies/DodiRerRelayLogic.h"
#include "menu-bar/copies/CopyPhotos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using DodiRerRelayLogic::Icon;
using DodiRerRelayLogic::Inputs;
using DodiRerRelayLogic::Plan;
using DodiRerRelayLogic::Slot;
using platform::Rect;

// A copy at 1000...1100 on a display ending at 1200, its picture 2 px a point; the layout's
// points are the copy's own.
Inputs copyWith(std::vector<Icon> icons, std::vector<Slot> row, std::optional<double> stored = std::nullopt) {
  Inputs in;
  in.icons = std::move(icons);
  in.row = std::move(row);
  in.storedExcess = stored;
  in.displayMaxX = 1200;
  in.placed = Rect::make(1000, 0, 100, 24);
  in.layoutMaxX = 1100;
  in.pictureWidth = 200;
  in.widenUpToPt = 6;
  return in;
}

// Both sets draw 16 pt icons 14 pt apart. On a display ending at 1200 the centres 1028 and 1058
// lie 172 and 142 from the right edge, so a slot of 170 asks for a shift of 2 pt.
const std::vector<Icon> kTwo = {{"a", 1020, 1036}, {"b", 1050, 1066}};
const std::vector<Icon> kThree = {{"a", 1020, 1036}, {"b", 1050, 1066}, {"c", 1080, 1096}};

TEST(CoverCopiesRelayTest, ARowMovesTheIconsOrRefusesWithItsNote) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    Inputs in;
    Plan::Kind kind;
    std::string note;
    std::optional<double> stored;
    std::vector<double> spanMinX;
    double widenedPt;
  };
  // The excess is the median of remembered minus drawn widths: 17, 17 and 21 over 16 still give 1.
  // In that case the last slot is centred at 1090 and is 21 - 1 = 20 wide, so it ends at 1100 and
  // the 16 pt icon starts at 1084; the 14 pt gaps then give 1054 and 1024. The last two cases keep
  // 1 pt free after the icon: an end at 1104 needs 5 pt more picture, while 1106 needs 7, over the
  // 6 allowed, so the icon goes back to 1091.
  const std::vector<Case> cases = {
      {"same count, consistent widths: the remembered centres",
       copyWith(kTwo, {{170, 17}, {140, 17}}), Plan::Kind::moved,
       "2 glyphs moved onto its own row, first by 2.0 pt, last by 2.0 pt", 1, {1022, 1052}, 0},
      {"the median already stored within 0.25 is not stored again",
       copyWith(kTwo, {{170, 17}, {140, 17}}, 1.2), Plan::Kind::moved,
       "2 glyphs moved onto its own row, first by 2.0 pt, last by 2.0 pt", std::nullopt, {1022, 1052}, 0},
      {"one icon 4 pt wider: built from the right edge with widths and gaps",
       copyWith(kThree, {{170, 17}, {140, 17}, {110, 21}}), Plan::Kind::moved,
       "3 glyphs moved onto its own row, first by 4.0 pt, last by 4.0 pt, the picture widened 1.0 pt right for its "
       "last glyph",
       1, {1024, 1054, 1084}, 1},
      {"another count and no stored excess", copyWith(kThree, {{170, 17}, {140, 17}}), Plan::Kind::refused,
       "its own row does not match (2 remembered, 3 drawn) and no measure of it - picture kept", std::nullopt, {}, 0},
      {"another count and a stored excess that is not a number", copyWith(kThree, {{170, 17}, {140, 17}}, nan),
       Plan::Kind::refused,
       "its own row does not match (2 remembered, 3 drawn) and no measure of it - picture kept", std::nullopt, {}, 0},
      {"every shift under 0.75 pt", copyWith(kTwo, {{171.5, 16}, {141.5, 16}}), Plan::Kind::nothingToMove, "", 0, {},
       0},
      {"80 pt or more is another row", copyWith(kTwo, {{72, 16}, {42, 16}}), Plan::Kind::refused,
       "shift 100.0 pt is not a row difference - picture kept", 0, {}, 0},
      {"the last icon 5 pt over the end with 6 pt to widen", copyWith({{"z", 1090, 1098}}, {{100, 8}}),
       Plan::Kind::moved,
       "1 glyphs moved onto its own row, first by 6.0 pt, last by 6.0 pt, the picture widened 5.0 pt right for its "
       "last glyph",
       0, {1096}, 5},
      {"7 pt over: the row is held left", copyWith({{"z", 1090, 1098}}, {{98, 8}}), Plan::Kind::moved,
       "1 glyphs moved onto its own row, first by 8.0 pt, last by 8.0 pt, the row held 7.0 pt left - its last glyph "
       "at the copy's right end",
       0, {1091}, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    const Plan plan = DodiRerRelayLogic::plan(each.in);
    EXPECT_EQ(plan.kind, each.kind);
    EXPECT_EQ(plan.note, each.note);
    EXPECT_EQ(plan.excessToStore, each.stored);
    std::vector<double> spans;
    for (const auto& move : plan.moves) spans.push_back(move.minX);
    EXPECT_EQ(spans, each.spanMinX);
    EXPECT_DOUBLE_EQ(plan.widenedPt, each.widenedPt);
  }
}

TEST(CoverCopiesRelayTest, ARememberedRowMustBePairsOfFiniteNumbers) {
  using platform::Value;
  using platform::ValueArray;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const auto pair = [](Value a, Value b) { return Value(ValueArray{std::move(a), std::move(b)}); };
  const auto good = DodiRerRelayLogic::row({pair(170.0, 17.0), pair(140.5, 16.0)});
  ASSERT_TRUE(good.has_value());
  ASSERT_EQ(good->size(), 2u);
  EXPECT_DOUBLE_EQ((*good)[1].distance, 140.5);
  // A slot is turned down for its form as well as its value: a NaN, text that reads as a number, a
  // list of one and a bare number each give an empty optional, not an empty row.
  EXPECT_FALSE(DodiRerRelayLogic::row({pair(170.0, nan)}).has_value()) << "a NaN width";
  EXPECT_FALSE(DodiRerRelayLogic::row({pair(170.0, std::string("17"))}).has_value());
  EXPECT_FALSE(DodiRerRelayLogic::row({Value(ValueArray{Value(1.0)})}).has_value()) << "a single number";
  EXPECT_FALSE(DodiRerRelayLogic::row({Value(3.0)}).has_value());
}

TEST(CoverCopiesRelayTest, TheIconsColumnsMoveAndTheirOldPlaceTakesTheBarAroundIt) {
  // One row of 20 columns at 1 px a point: bar 10, the icon 200 at columns 8 and 9, moved 3 right.
  Inputs in;
  // The slot puts the centre at 20 - 8 = 12 and the icon's is at 9, so the shift is 3 and columns
  // 8 and 9 land on 11 and 12.
  in.icons = {{"i", 8, 10}};
  in.row = {{8, 2}};
  in.displayMaxX = 20;
  in.placed = Rect::make(0, 0, 20, 1);
  in.layoutMaxX = 20;
  in.pictureWidth = 20;
  const Plan plan = DodiRerRelayLogic::plan(in);
  ASSERT_EQ(plan.kind, Plan::Kind::moved);
  std::vector<std::uint8_t> pixels(20 * 4, 10);
  for (int x : {8, 9}) std::fill_n(pixels.begin() + x * 4, 4, 200);
  const auto moved = DodiRerRelayLogic::relaid(pixels, 20, 1, plan);
  ASSERT_TRUE(moved.has_value());
  std::vector<int> reds;
  for (int x = 0; x < 20; ++x) reds.push_back((*moved)[static_cast<std::size_t>(x) * 4]);
  EXPECT_EQ(reds, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 200, 200, 10, 10, 10, 10, 10, 10, 10}));
  // The 20 by 1 picture takes 80 bytes, four a pixel; with 79 the answer is empty.
  pixels.pop_back();
  EXPECT_FALSE(DodiRerRelayLogic::relaid(pixels, 20, 1, plan).has_value()) << "a buffer of the wrong length";
}

}  // namespace

// --- On the cover, from the rows remembered in the defaults ---

#include "platform/Defaults.h"
#include "tests/menu-bar/copies/CoverCopiesWorld.h"

namespace {

// Runs the relay through the world's cover and the defaults. A test must set `side` before calling
// relay(), which passes it on as the copy's display.
class CoverCopiesRelayWorldTest : public covertest::CopiesWorldTest {
 protected:
  // A copy at 1000...1100 on the side display, its picture 2 px a point, two icons drawn in it.
  std::optional<CopyPhotos::Relaid> relay(bool quiet = false) {
    auto picture = platform::Image::make(200, 48, 2);
    picture->fill(platform::Image::premultiplied(40, 40, 40, 255));
    // The icons go in from right to left, so a test that finds `a` first also shows that the
    // glyphs come back ordered from the left.
    const std::vector<DodiRerTightPlan::Placement> drawn = {
        {"b", Rect::make(1050, 4, 16, 16), Rect::make(1050, 4, 16, 16)},
        {"a", Rect::make(1020, 4, 16, 16), Rect::make(1020, 4, 16, 16)}};
    return cover.copyPhotos().relaidOntoOwnRow(picture, Rect::make(1000, 0, 100, 24), 1100, drawn, side, quiet, 6);
  }
  void remember(const char* key, const std::string& entry, platform::ValueArray row) {
    platform::Defaults::standard().set(key, platform::ValueDictionary{{entry, std::move(row)}});
  }
  static platform::Value pair(double a, double b) { return platform::ValueArray{a, b}; }

  platform::Screen side;
};

TEST_F(CoverCopiesRelayWorldTest, TheCopysIconsMoveOntoTheRowItsDisplayRemembersAndTheExcessIsKept) {
  side = screenOf(addSide(Rect::make(0, 0, 1200, 800)));
  EXPECT_FALSE(relay().has_value()) << "no remembered row";
  EXPECT_EQ(logged("RELAY "), 0);

  // The frame ends at 1200, so the distances are 170 and 140 and the centres 1030 and 1060: both
  // icons move 2 pt, and 17 against a drawn 16 leaves an excess of 1.
  const double right = side.frame.maxX();
  remember("Tarnfold.packedRowByScreen", side.name, {pair(right - 1030, 17), pair(right - 1060, 17)});
  const auto relaid = relay();
  ASSERT_TRUE(relaid.has_value());
  ASSERT_EQ(relaid->glyphs.size(), 2u);
  EXPECT_EQ(relaid->glyphs[0].id, "a");
  EXPECT_DOUBLE_EQ(relaid->glyphs[0].minX, 1022);
  const auto excess = platform::Defaults::standard().dictionary("Tarnfold.packedRowExcess");
  ASSERT_TRUE(excess.has_value());
  EXPECT_EQ(excess->at(side.name + "|?").doubleValue(), 1.0) << "no packed state: '?'";
  ASSERT_TRUE(relay().has_value());
  (void)relay(true);
  EXPECT_EQ(logged("RELAY Side: 2 glyphs moved onto its own row, first by 2.0 pt, last by 2.0 pt"), 1)
      << "an unchanged note and a quiet relay are not logged again";

  // The shown row for that many icons comes first, unless the display has a row of its own.
  remember("Tarnfold.shownRowByScreenAndCount", side.name + "#2", {pair(right - 1040, 16), pair(right - 1070, 16)});
  // The shown row centres `a` at 1040, 12 pt right of its drawn 1028, hence 1032.
  EXPECT_DOUBLE_EQ(relay()->glyphs[0].minX, 1032);
  // Naming the display here brings back the packed row's 2 pt shift although the shown row is
  // still stored.
  platform::Defaults::standard().set("Tarnfold.packedRowOwnScreens", platform::ValueArray{side.name});
  EXPECT_DOUBLE_EQ(relay()->glyphs[0].minX, 1022);
}

TEST_F(CoverCopiesRelayWorldTest, AMalformedRememberedRowMovesNothing) {
  side = screenOf(addSide(Rect::make(0, 0, 1200, 800)));
  const double right = side.frame.maxX();
  // In both rows one slot is sound and the other is not: a NaN width, then bare text in place of a
  // pair. One bad slot is enough to drop the row, with no excess stored and no line logged.
  for (const auto& row : {platform::ValueArray{pair(right - 1030, std::numeric_limits<double>::quiet_NaN()),
                                               pair(right - 1060, 17)},
                          platform::ValueArray{pair(right - 1030, 17), platform::Value(std::string("17"))}}) {
    remember("Tarnfold.packedRowByScreen", side.name, row);
    EXPECT_FALSE(relay().has_value());
  }
  EXPECT_FALSE(platform::Defaults::standard().dictionary("Tarnfold.packedRowExcess").has_value());
  EXPECT_EQ(logged("RELAY "), 0);
}

}  // namespace
