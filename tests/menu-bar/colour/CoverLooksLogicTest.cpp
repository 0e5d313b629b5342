/*
 * Checks the rules that decide when and where the bar's colours are looked at, as plain functions
 * without a display or a driver. Most tests run a table of inputs through one function. The rules
 * build on each other: a colour difference is one kind of evidence that a copy needs its own
 * picture, while ranks, columns and ends settle which screen and which part of its bar is
 * measured, and the watch rules settle how long this goes on.
 */
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"

#include "menu-bar/capture/DodiRerBarMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace DodiRerCoverLooksLogic;

// Channels are compared one by one, not added up: 112 and 88 against 100 are 12 off each, 24
// together, and still match, while a single channel 13 off differs. An empty colour means nothing
// was measured and must not count as a change.
TEST(CoverLooksLogicTest, ColoursDifferFromThirteenOnAndEmptyListsMatch) {
  struct Row {
    RGB a, b;
    bool differ;
  };
  const std::vector<Row> rows{
      {{100, 100, 100}, {112, 88, 100}, false},
      {{100, 100, 100}, {113, 100, 100}, true},
      {{100, 100, 100}, {}, false},
      {{0, 0, 0}, {0, 0, 13, 99}, true},
  };
  for (const auto& row : rows) EXPECT_EQ(coloursDiffer(row.a, row.b), row.differ) << colourText(row.b);
}

// The flat photo is in the column's own space, Display P3 when the column has none, and keeps
// the column's pixels: it measures as the column does.
TEST(CoverLooksLogicTest, TheFlatPhotoIsInTheColumnsOwnSpaceOrDisplayP3) {
  // A column without a colour space still needs one for its flat photo, and gets Display P3.
  for (const auto space : {platform::ColorSpace::sRGB, platform::ColorSpace::displayP3, platform::ColorSpace::none}) {
    auto column = platform::Image::make(1, 48, 2, space);
    column->fill(platform::Image::premultiplied(255, 0, 0, 255));
    const auto flat = flatPhoto(column);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->width(), 16);
    EXPECT_EQ(flat->height(), 48);
    EXPECT_EQ(flat->colorSpace(), space == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : space);
    // The single column is repeated over 16 columns, so the last one must hold the same pixel as
    // the source.
    EXPECT_EQ(flat->pixel(15, 47), column->pixel(0, 47));
    EXPECT_EQ(DodiRerBarMeasure::midRowMedianRGB(flat), DodiRerBarMeasure::midRowMedianRGB(column));
  }
  // Pure sRGB red measures as 234, 51, 35, its Display P3 values. Measurements are thus made in
  // one space, and colours from different sources can be compared.
  EXPECT_EQ(DodiRerBarMeasure::midRowMedianRGB(flatPhoto([] {
              auto srgb = platform::Image::make(1, 48, 2, platform::ColorSpace::sRGB);
              srgb->fill(platform::Image::premultiplied(255, 0, 0, 255));
              return srgb;
            }())),
            (DodiRerBarMeasure::RGB{234, 51, 35}));
}

TEST(CoverLooksLogicTest, FreshScreensComeFirstThenGreyOnesInTheirOwnOrder) {
  // The first flag outranks the second: a fresh screen gets 0 whether grey or not, a grey one 1,
  // the rest 2. Equal ranks keep their order, so the zeros at 2 and 4 come first, then the ones at
  // 1 and 3, then 0.
  const std::vector<int> ranks{lookRank(false, false), lookRank(false, true), lookRank(true, true),
                               lookRank(false, true), lookRank(true, false)};
  EXPECT_EQ(ranks, (std::vector<int>{2, 1, 0, 1, 0}));
  EXPECT_EQ(rankedOrder(ranks), (std::vector<std::size_t>{2, 4, 1, 3, 0}));
}

TEST(CoverLooksLogicTest, EndColumnsStandFourAndFivePointsInAndColumnsOutsideThePictureGiveNone) {
  // Scale is pixel width over point width. At 2880 / 1440 = 2 the left column is 4 x 2 = 8 and the
  // right one 2880 - 1 - 5 x 2 = 2869. At 100 / 20 = 5 they are 20 and 74. A 12 pixel picture one
  // point wide would need column 48, so it has none.
  struct Row {
    int width;
    double rectWidth;
    std::optional<EndColumns> columns;
  };
  const std::vector<Row> rows{
      {2880, 1440, EndColumns{8, 2869}},
      {1920, 1920, EndColumns{4, 1914}},
      {3, 1440, EndColumns{0, 2}},  // a narrow picture still has both columns
      {0, 1440, std::nullopt},
      {4, 0.5, std::nullopt},  // narrower than a point counts as one, so the columns lie outside
      {100, 20, EndColumns{20, 74}},
      {12, 1, std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(endColumns(row.width, row.rectWidth), row.columns) << row.width;
}

TEST(CoverLooksLogicTest, EndsOnABarAreTheStrictlyInsideOnesMergedWithinTwoPoints) {
  // The fallback is the first inside end in the order given, while the distinct ends are sorted
  // and a merged pair keeps the smaller. So 1001.5, 1000 gives a fallback of 1001.5 but the single
  // end 1000.
  struct Row {
    std::vector<double> ends;
    std::optional<double> fallback;
    std::vector<double> distinct;
  };
  const std::vector<Row> rows{
      {{500, 1500}, 500, {500}},
      {{1001.5, 1000}, 1001.5, {1000}},
      {{1000, 1002}, 1000, {1000}},  // exactly 2 pt merges
      {{1000, 1002.5}, 1000, {1000, 1002.5}},
      {{0, 1440}, std::nullopt, {}},  // the edges are not inside
  };
  for (const auto& row : rows) {
    const auto got = endsOnBar(row.ends, 0, 1440);
    ASSERT_EQ(got.has_value(), row.fallback.has_value());
    if (!got) continue;
    EXPECT_EQ(got->fallback, *row.fallback);
    EXPECT_EQ(got->distinct, row.distinct);
  }
}

TEST(CoverLooksLogicTest, KeysRoundToHalfPointsAndFollowDriftsWithinSixteenPoints) {
  EXPECT_EQ(keyEnds({1180.7, 1000.2}), (std::vector<double>{1000.0, 1180.5}));
  // Ties round away from zero, on the negative side too: 1000.25 becomes 1000.5 and -0.25 becomes
  // -0.5.
  EXPECT_EQ(halfPoint(1000.25), 1000.5);
  EXPECT_EQ(halfPoint(-0.25), -0.5);
  // Each end may drift on its own by up to 16 points inclusive: 1196 against 1180 still matches,
  // 1197 does not. The other two fields must be equal, and so must the number of ends.
  const EndKey stored{{1000, 1180}, 7, false};
  struct Row {
    EndKey now;
    bool matches;
  };
  const std::vector<Row> rows{
      {{{1010, 1195}, 7, false}, true},
      {{{1016, 1196}, 7, false}, true},
      {{{1000, 1197}, 7, false}, false},
      {{{1000, 1180}, 8, false}, false},  // another front application
      {{{1000, 1180}, 7, true}, false},
      {{{1000}, 7, false}, false},
  };
  for (const auto& row : rows) EXPECT_EQ(keysMatch(stored, row.now), row.matches) << row.now.ends.back();
}

TEST(CoverLooksLogicTest, TheDrawnEndStretchRunsFromTwoLeftToTwentyFourAndAHalfRight) {
  // From 1000 - 2 = 998 to 1180 + 24.5 = 1204.5, a width of 206.5. The next case would run from -1
  // to 1454.5 and is cut to the bar, 0 to 1440.
  EXPECT_EQ(drawnEndRect({1000, 1180}, 0, 1440, 0, 24), platform::Rect::make(998, 0, 206.5, 24));
  EXPECT_EQ(drawnEndRect({1, 1430}, 0, 1440, 10, 33), platform::Rect::make(0, 10, 1440, 33));
  EXPECT_EQ(drawnEndRect({1000}, 0, 1440, std::nan(""), 24), std::nullopt) << "a non-finite edge is not captured";
  EXPECT_EQ(drawnEndRect({}, 0, 1440, 0, 24), std::nullopt);
}

TEST(CoverLooksLogicTest, InkIsAlphaTwoOrMoreAndShortBuffersGiveNone) {
  // 4 x 2 at 2 px/pt from x = 100: alpha 1 in column 0, 2 in column 1, 255 in column 3.
  std::vector<std::uint8_t> pixels(4 * 2 * 4, 0);
  pixels[0 * 4 + 3] = 1;
  // The ink of column 1 lies only in the second row, so one inked pixel in any row marks the
  // column. Column 1 at 2 px/pt stands at 100 + 0.5.
  pixels[(4 + 1) * 4 + 3] = 2;
  pixels[3 * 4 + 3] = 255;
  EXPECT_EQ(inkColumns(pixels, 4, 2, 2, 100), (std::vector<double>{100.5, 101.5}));
  // The empty column at 101.0 is bridged, so both columns form one run. It ends at the right edge
  // of its last column, 101.5 + 0.5.
  EXPECT_EQ(inkRunsText({100.5, 101.5}, 4, 2, 100), "100.5..102.0");
  EXPECT_EQ(inkRunsText({100, 110}, 40, 2, 100), "100.0..100.5, 110.0..110.5");
  // One byte short of the 32 that 4 x 2 pixels need, so the buffer is refused instead of being
  // read past its end.
  pixels.pop_back();
  EXPECT_TRUE(inkColumns(pixels, 4, 2, 2, 100).empty());
  EXPECT_TRUE(inkColumns(pixels, 0, 2, 2, 100).empty());
}

TEST(CoverLooksLogicTest, TheLeftTrimCutsRoundedPixelsAndNeverTheWholePicture) {
  EXPECT_EQ(leftTrimPixels(400, 10, 200), 20);
  EXPECT_EQ(leftTrimPixels(400, 0, 200), 0);
  // 401 x 10.1 / 200 is about 20.25 and rounds to 20. Trimming all 200 points would leave no
  // picture, so that gives no value instead of 400.
  EXPECT_EQ(leftTrimPixels(401, 10.1, 200), 20);
  EXPECT_EQ(leftTrimPixels(400, 200, 200), std::nullopt);
}

TEST(CoverLooksLogicTest, ACopyWantsItsOwnPictureByTheFirstEvidenceAtHand) {
  struct Row {
    const char* name;
    OwnPictureEvidence evidence;
    bool wants;
  };
  // Each row changes only the fields it names, so every other field keeps its default.
  const auto with = [](auto change) {
    OwnPictureEvidence evidence;
    change(evidence);
    return evidence;
  };
  // Order decides. The main screen and unknown ids rule it out first. A recorded yes beats equal
  // wallpapers, but a recorded no holds only if the wallpapers are known to be equal. Bar photos
  // settle it before wallpapers are asked, so photos 12 apart say no although the wallpapers are
  // not marked equal. With no other evidence, an unknown wallpaper counts as different.
  const std::vector<Row> rows{
      {"the main screen", with([](auto& e) { e.isMainScreen = true; }), false},
      {"no display id", with([](auto& e) { e.idsKnown = false; }), false},
      {"recorded yes, equal wallpapers", with([](auto& e) { e.recordedDiffers = true; e.choicesEqual = true; }), true},
      {"recorded no, equal wallpapers", with([](auto& e) { e.recordedDiffers = false; e.choicesEqual = true; }), false},
      {"recorded no, other wallpapers", with([](auto& e) { e.recordedDiffers = false; }), true},
      {"recorded no, main wallpaper unknown",
       with([](auto& e) { e.recordedDiffers = false; e.mainChoiceKnown = false; }), true},
      {"photos 12 apart", with([](auto& e) { e.barPhotos = {{100, 100, 100}, {112, 100, 100}}; }), false},
      {"photos 13 apart", with([](auto& e) { e.barPhotos = {{100, 100, 100}, {113, 100, 100}}; }), true},
      {"start colour against the main bar",
       with([](auto& e) { e.startAgainstMain = {{100, 100, 100}, {130, 100, 100}}; e.choicesEqual = true; }), true},
      {"no evidence, copy wallpaper unknown",
       with([](auto& e) { e.copyChoiceKnown = false; e.choicesEqual = true; }), true},
      {"no evidence, equal wallpapers", with([](auto& e) { e.choicesEqual = true; }), false},
  };
  for (const auto& row : rows) EXPECT_EQ(wantsOwnPicture(row.evidence), row.wants) << row.name;
}

TEST(CoverLooksLogicTest, TheWatchGoesOnWhileWantedAndStopsWithoutItsCover) {
  // The base stands at 100, inside a window that ends at 110, with the hard end at 280. At 120 the
  // window is over, and only a mismatch (until 280) or a grey bar (here until 200) keeps the watch
  // going. The later rows stay at 100, so they show that a missing condition stops it even inside
  // the window.
  const WatchState base{100, 110, 280, 0, false, false, 2, true, true, false, false};
  struct Row {
    const char* name;
    WatchState state;
    bool goesOn;
  };
  const auto with = [&](auto change) {
    WatchState state = base;
    change(state);
    return state;
  };
  const std::vector<Row> rows{
      {"inside the window", base, true},
      {"past the window", with([](auto& s) { s.now = 120; }), false},
      {"a mismatch until the hard end", with([](auto& s) { s.now = 120; s.mismatch = true; }), true},
      {"a mismatch past the hard end", with([](auto& s) { s.now = 281; s.mismatch = true; }), false},
      {"grey until the grey watch ends", with([](auto& s) { s.now = 120; s.grey = true; s.greyEnds = 200; }), true},
      {"one screen", with([](auto& s) { s.screens = 1; }), false},
      {"no packed cover", with([](auto& s) { s.tight = false; }), false},
      {"the panel hidden", with([](auto& s) { s.panelShown = false; }), false},
      {"the main screen gone", with([](auto& s) { s.mainGone = true; }), false},
      {"a solid bar", with([](auto& s) { s.solid = true; }), false},
  };
  for (const auto& row : rows) EXPECT_EQ(watchGoesOn(row.state), row.goesOn) << row.name;
  // With the flag set, tick 4 is a full pass. Without it tick 4 is not, but tick 6 is.
  EXPECT_TRUE(fullPass(true, 4));
  EXPECT_FALSE(fullPass(false, 4));
  EXPECT_TRUE(fullPass(false, 6));
}

TEST(CoverLooksLogicTest, TwoActionsPerCopyThenTheStopThenNothing) {
  EXPECT_EQ(copyAction(0), CopyAction::lookOrReshoot);
  EXPECT_EQ(copyAction(1), CopyAction::lookOrReshoot);
  // The stop is answered at a count of 2 alone; past it the copy is ignored, so stopping is not
  // repeated.
  EXPECT_EQ(copyAction(2), CopyAction::stop);
  EXPECT_EQ(copyAction(3), CopyAction::ignore);
}

TEST(CoverLooksLogicTest, LogTextsOfColoursIdsAndAlphas) {
  EXPECT_EQ(colourText(RGB{1, 2, 3}), "[1, 2, 3]");
  EXPECT_EQ(colourText(std::nullopt), "?");
  // Ids are printed in ascending order, so equal sets give equal log lines that tests can search
  // for.
  EXPECT_EQ(idsText({3, 1}), "[1, 3]");
  EXPECT_EQ(idsText({}), "[]");
  // Whole numbers keep their ".0", and 0.1 prints without the digits of its binary rounding error.
  EXPECT_EQ(shortestDecimal(1), "1.0");
  EXPECT_EQ(shortestDecimal(0.5), "0.5");
  EXPECT_EQ(shortestDecimal(1187), "1187.0");
  EXPECT_EQ(shortestDecimal(0.1), "0.1");
}

}  // namespace
