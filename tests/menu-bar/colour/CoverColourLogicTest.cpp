/*
 * Checks the calculations behind bar dimming, picture choice, colour memory, glyph rows and film
 * timing by calling them with plain values. Nothing here needs a display, a stored setting or a
 * clock: times are passed in as numbers, and stored data is written out as nested value lists.
 * Most cases sit just on either side of a limit, such as a colour difference of 12 or 13.
 * Functions that turn data into its stored form are also run back through their readers, since
 * what one session writes has to be understood by the next.
 */
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/colour/DodiRerBarDimLogic.h"
#include "menu-bar/colour/DodiRerBarFilmLogic.h"
#include "menu-bar/packed/DodiRerGlyphRowLogic.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

namespace memory = DodiRerBarColourMemoryLogic;
namespace dim = DodiRerBarDimLogic;
namespace rows = DodiRerGlyphRowLogic;
namespace film = DodiRerBarFilmLogic;
using memory::RGB;
using platform::Value;
using platform::ValueArray;

Value list(std::initializer_list<Value> values) { return ValueArray(values); }

// --- Dimming ---

TEST(CoverColourLogic, WhichBarIsDimmed) {
  // The prediction names display 2 and ends at 110. The rows that use it run at 100, except the
  // expired one, which runs at 110 exactly.
  const dim::Prediction toB{2, 110};
  struct Case {
    const char* what;
    dim::DimFacts facts;
    bool dimmed;
  };
  // The facts stand in this order: number of screens, the number of the display asked about, the
  // prediction, the time now, the active bar's display, and whether our buttons are on this
  // screen. An empty value means unknown.
  const Case cases[] = {
      {"one screen is never dimmed", {1, 2, std::nullopt, 100, 1, false}, false},
      {"the active bar's own display", {2, 1, std::nullopt, 100, 1, std::nullopt}, false},
      {"another display", {2, 2, std::nullopt, 100, 1, std::nullopt}, true},
      {"no number while the active bar is known", {2, std::nullopt, std::nullopt, 100, 1, std::nullopt}, true},
      {"a prediction makes B bright", {2, 2, toB, 100, 1, std::nullopt}, false},
      {"and A dimmed", {2, 1, toB, 100, 1, std::nullopt}, true},
      {"no number under a prediction", {2, std::nullopt, toB, 100, 1, std::nullopt}, true},
      {"an expired prediction is ignored", {2, 2, toB, 110, 1, std::nullopt}, true},
      {"without a reading our buttons decide", {2, 2, std::nullopt, 100, std::nullopt, false}, true},
      {"on the buttons' screen", {2, 2, std::nullopt, 100, std::nullopt, true}, false},
      {"no reading and no answer", {2, 2, std::nullopt, 100, std::nullopt, std::nullopt}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(dim::dimmed(c.facts), c.dimmed) << c.what;
}

// The first argument says dimmed, the second revealed. The lists run from the most specific
// picture to the base, which ends every list so that something is left to show when all variants
// are missing.
TEST(CoverColourLogic, PicturesTriedPerBar) {
  using enum dim::Variant;
  EXPECT_EQ(dim::variantsTried(true, true), (std::vector{shownDimRevealed, dimRevealed, shownDim, dim, base}));
  EXPECT_EQ(dim::variantsTried(true, false), (std::vector{shownDim, dim, base}));
  EXPECT_EQ(dim::variantsTried(false, true), (std::vector{shownRevealed, revealed, base}));
  EXPECT_EQ(dim::variantsTried(false, false), (std::vector{base}));
}

TEST(CoverColourLogic, TheGreyBarDarkensWhenRedAndBlueAreEachThirteenDarker) {
  // Red is 60 - 46 = 14 darker and blue 62 - 48 = 14, both past the limit of 13. Green is only 10
  // darker and isn't asked.
  EXPECT_TRUE(dim::greyBarDarkens({60, 60, 62}, {46, 50, 48}));
  EXPECT_FALSE(dim::greyBarDarkens({60, 60, 62}, {46, 40, 50}));  // blue only 12 darker
  EXPECT_FALSE(dim::greyBarDarkens({60, 60, 62}, {48, 10, 40}));  // red only 12 darker
  // A colour with a channel missing gives no darkening, however dark the other one is.
  EXPECT_FALSE(dim::greyBarDarkens({60, 60}, {0, 0, 0}));
}

TEST(CoverColourLogic, WhereRecolouringStarts) {
  // 400 pixels over 200 pt make a scale of 2, and the start lies 8 pt into the panel: 8 × 2 = 16
  // pixels. In the next case the free area adds its distance from the panel, (700 - 600 + 8) × 2 =
  // 216.
  EXPECT_EQ(dim::recolourFromX(1000, 200, 400, std::nullopt), 16);
  // The notch's free area starts right of the panel: 8 pt right of it.
  EXPECT_EQ(dim::recolourFromX(600, 400, 800, 700.0), 216);
  // The free area starts at 700, left of the panel at 800, so it has no effect and only the 8 pt
  // remain.
  EXPECT_EQ(dim::recolourFromX(800, 400, 800, 700.0), 16);
  // A panel of zero width has no scale to work with, so the start is 0 instead of the result of a
  // division by zero.
  EXPECT_EQ(dim::recolourFromX(800, 0, 800, std::nullopt), 0);
  // 401 / 200 is 2.005, near enough to a whole scale to be taken as 2. 2.025 is too far off and
  // stays as it is.
  EXPECT_DOUBLE_EQ(dim::snappedScale(401, 200), 2);
  EXPECT_DOUBLE_EQ(dim::snappedScale(405, 200), 2.025);
}

TEST(CoverColourLogic, APictureTallerThanTheBandRepeatsThePhotosBottomRow) {
  auto photo = platform::Image::make(40, 44, 2);
  for (int y = 0; y < 44; ++y) {
    // Rows are 5 grey levels apart and end at 43 × 5 = 215, so no two are alike and a row copied
    // from the wrong place shows up.
    const auto v = static_cast<std::uint8_t>(y * 5);
    photo->fill(platform::PixelRect{0, y, 40, 1}, platform::Pixel{v, v, v, 255});
  }
  const auto plain = dim::plainPicture(*photo, 40, 48, 0, 44);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->height(), 48);
  for (int y = 0; y < 44; ++y) EXPECT_EQ(plain->pixel(7, y), photo->pixel(7, y)) << "row " << y;
  for (int y = 44; y < 48; ++y) EXPECT_EQ(plain->pixel(7, y), photo->pixel(7, 43)) << "row " << y;
  // A band starting lower repeats the top row above it.
  const auto lower = dim::plainPicture(*photo, 40, 48, 4, 44);
  EXPECT_EQ(lower->pixel(0, 2), photo->pixel(0, 0));
  EXPECT_EQ(lower->pixel(0, 4), photo->pixel(0, 0));
  // Four rows above the band and 44 in it fill all 48, so here the last row is the photo's own
  // bottom row and none is repeated below.
  EXPECT_EQ(lower->pixel(0, 47), photo->pixel(0, 43));
  // A band without height has no row to repeat, so there is no picture at all.
  EXPECT_EQ(dim::plainPicture(*photo, 40, 48, 0, 0), nullptr);
}

TEST(CoverColourLogic, RevealKeysAndWhenARevealCallsForANewPhoto) {
  EXPECT_EQ(dim::revealKey(3, true, false), "3/dark/false");
  // A display without a number gets a question mark in its key, so it still has a key of its own
  // kind.
  EXPECT_EQ(dim::revealKey(std::nullopt, false, true), "?/light/true");
  struct Case {
    const char* what;
    bool revealedNow, shotRevealed;
    double shotAt;
    bool known, reshoot;
  };
  // The change is at 100. A shot at 99.5 is too close to trust even when the look is known, while
  // one at 95 is retaken only if the desktop is revealed now and that look isn't known yet.
  const Case cases[] = {
      {"back after a revealed shot", false, true, 0, true, true},
      {"shot within 0.8 s of the change", true, false, 99.5, true, true},
      {"back, shot long before", false, false, 95, false, false},
      {"revealed, look known", true, false, 95, true, false},
      {"revealed, look not known", true, false, 95, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dim::reshootAfterReveal(c.revealedNow, c.shotRevealed, c.shotAt, 100, c.known), c.reshoot) << c.what;
  }
  EXPECT_FALSE(dim::backdropStays(false, 99.5, false, 100)) << "0.5 s old";
  EXPECT_FALSE(dim::backdropStays(true, 90, false, 100)) << "shot in the other state";
  // 0.9 s before the change is far enough back, and the shot was taken in the same state, so both
  // conditions for keeping the backdrop hold.
  EXPECT_TRUE(dim::backdropStays(false, 99.1, false, 100));
}

// --- Colour memory ---

TEST(CoverColourLogic, StoredColoursAreExactlyThreeIntegersFrom0To255) {
  EXPECT_EQ(memory::colour(list({30, 30, 30})), (RGB{30, 30, 30}));
  // Whole numbers held as doubles are accepted, but a fraction such as 30.5 is refused and not
  // rounded.
  EXPECT_EQ(memory::colour(list({0.0, 255.0, 7.0})), (RGB{0, 255, 7}));
  for (const Value& bad : {list({30, 30}), list({30, 30, 30, 30}), list({256, 0, 0}), list({-1, 0, 0}),
                           list({30, 30, 30.5}), list({30, "30", 30}),
                           list({std::numeric_limits<std::int64_t>::max(), 0, 0}), Value("30,30,30")}) {
    EXPECT_EQ(memory::colour(bad), std::nullopt) << bad.toJson();
  }
  // One bad entry is dropped and the good ones keep their order. Only a value that isn't a list at
  // all gives no result.
  EXPECT_EQ(memory::colours(list({list({1, 2, 3}), list({1, 2}), list({4, 5, 6})})), (std::vector<RGB>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(memory::colours(Value(3)), std::nullopt);
}

TEST(CoverColourLogic, TheFlatColourChangesOnlyByThirteenOrOnRemoval) {
  using enum memory::FlatChange;
  const std::optional<Value> stored = list({30, 30, 30});
  EXPECT_EQ(memory::flatChange(stored, RGB{38, 36, 35}), keep);
  // 44 - 30 = 14 in a single channel is enough to write. The colour before it differs by 8, 6 and
  // 5 and is left alone.
  EXPECT_EQ(memory::flatChange(stored, RGB{44, 30, 30}), set);
  EXPECT_EQ(memory::flatChange(stored, std::nullopt), remove);
  EXPECT_EQ(memory::flatChange(std::nullopt, std::nullopt), keep) << "nothing to forget";
  // A stored value that can't be read counts as no colour: a new colour replaces it, but a removal
  // finds nothing to forget.
  EXPECT_EQ(memory::flatChange(Value("x"), RGB{1, 2, 3}), set);
  EXPECT_EQ(memory::flatChange(Value("x"), std::nullopt), keep);
}

TEST(CoverColourLogic, ConnectHistories) {
  std::vector<RGB> eight;
  for (int k = 0; k < 8; ++k) eight.push_back({k * 20, 0, 0});
  // The list is already full, so adding a ninth colour pushes out the oldest, {0, 0, 0}, and {20,
  // 0, 0} moves to the front.
  const auto ninth = memory::connectHistoryAfter(eight, {200, 0, 0}, false);
  ASSERT_TRUE(ninth);
  EXPECT_EQ(ninth->size(), 8u);
  EXPECT_EQ(ninth->front(), (RGB{20, 0, 0}));
  EXPECT_EQ(ninth->back(), (RGB{200, 0, 0}));
  // A second look in one appearance replaces its entry only on a change of 13 or more.
  EXPECT_EQ(memory::connectHistoryAfter({{1, 1, 1}, {50, 50, 50}}, {62, 50, 50}, true), std::nullopt);
  // 63 - 50 = 13 replaces the last entry and leaves the older one. The 12 before it gives an empty
  // result, which means there is nothing to write.
  EXPECT_EQ(memory::connectHistoryAfter({{1, 1, 1}, {50, 50, 50}}, {63, 50, 50}, true),
            (std::vector<RGB>{{1, 1, 1}, {63, 50, 50}}));
  // With no history there is no entry to replace, so even a second look adds one.
  EXPECT_EQ(memory::connectHistoryAfter({}, {5, 5, 5}, true), (std::vector<RGB>{{5, 5, 5}}));
  EXPECT_EQ(memory::text(std::vector<RGB>{{1, 2, 3}, {4, 5, 6}}), "[[1, 2, 3], [4, 5, 6]]");
}

TEST(CoverColourLogic, TheColourABarMostlyComesUpIn) {
  struct Case {
    std::vector<RGB> history;
    std::optional<RGB> likely;
  };
  // At least three entries are needed and half of them have to agree. At exactly half, the newest
  // entry must be among them. The answer is the newest colour of the group, not an average, which
  // is why the first row gives {205, 198, 201}.
  const Case cases[] = {
      {{{200, 200, 200}, {60, 60, 60}, {205, 198, 201}}, RGB{205, 198, 201}},
      {{{200, 200, 200}, {60, 60, 60}, {100, 100, 100}, {62, 58, 60}}, RGB{62, 58, 60}},  // exactly half, newest
      {{{200, 200, 200}, {60, 60, 60}, {62, 58, 60}, {100, 100, 100}}, std::nullopt},   // half, not the newest
      {{{200, 200, 200}, {200, 200, 200}}, std::nullopt},                              // two are too few
      {{{10, 10, 10}, {90, 90, 90}, {170, 170, 170}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(memory::likelyDemoted(c.history), c.likely) << memory::text(c.history);
}

TEST(CoverColourLogic, ColumnPhotos) {
  // An entry is one flat list: three numbers for the bar's colour, then three for each pixel row.
  const auto entry = [](int rowCount) {
    ValueArray values{Value(10), Value(20), Value(30)};
    for (int k = 0; k < 3 * rowCount; ++k) values.emplace_back(k % 256);
    return Value(values);
  };
  EXPECT_TRUE(memory::column(entry(200)));
  EXPECT_FALSE(memory::column(entry(201))) << "a tampered entry cannot make a huge picture";
  EXPECT_FALSE(memory::column(list({1, 2, 3})));
  // One number after the colour doesn't make a whole row of three, so the entry is refused.
  EXPECT_FALSE(memory::column(list({1, 2, 3, 4})));
  EXPECT_EQ(memory::column(list({1, 2, 3, std::numeric_limits<std::int64_t>::max(), 0, -5}))->rows,
            (std::vector<int>{std::numeric_limits<int>::max(), 0, -5}))
      << "values beyond an int saturate";
  // Both ends of the range from 8 to 200 rows are allowed.
  for (const int height : {7, 8, 200, 201}) {
    EXPECT_EQ(memory::columnHeightFits(height), height >= 8 && height <= 200) << height;
  }

  // 24 numbers are eight rows of three channels, the least height that fits.
  const std::vector<int> eightRows(24, 40);
  auto columns = memory::withColumn({}, {10, 10, 10}, eightRows);
  columns = memory::withColumn(columns, {100, 100, 100}, eightRows);
  // {20, 10, 10} is only 10 away from {10, 10, 10}, so it takes that entry's place, but it goes to
  // the end of the list as the newest. Its 21 numbers make just seven rows.
  columns = memory::withColumn(columns, {20, 10, 10}, std::vector<int>(21, 50));  // matches the first: replaces it
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns.back().colour, (RGB{20, 10, 10}));
  EXPECT_EQ(memory::rowsFor(columns, {10, 10, 10}), std::nullopt) << "the newest match has 7 rows; none older is tried";
  EXPECT_EQ(memory::rowsFor(columns, {100, 100, 100}), eightRows);
  columns = memory::withColumn(columns, {150, 0, 0}, eightRows);
  columns = memory::withColumn(columns, {250, 0, 0}, eightRows);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns.front().colour, (RGB{20, 10, 10})) << "the oldest of four went";
  EXPECT_EQ(memory::columns(memory::stored(columns)), columns);
}

// --- Glyph rows ---

TEST(CoverColourLogic, RowsRoundToHalvesAndKeepTheirOrder) {
  EXPECT_DOUBLE_EQ(rows::halfRounded(123.25), 123.5);
  EXPECT_DOUBLE_EQ(rows::halfRounded(123.24), 123.0);
  EXPECT_DOUBLE_EQ(rows::halfRounded(17.75), 18.0);
  // Middles 123.25 and 123.24 pt left of a right edge at 1000; equal left edges keep their order.
  const auto row = rows::row({platform::Rect::make(868.0, 0, 17.5, 20), platform::Rect::make(867.885, 0, 17.75, 20),
                              platform::Rect::make(867.885, 0, 17.0, 20)},
                             1000);
  // Each pair is the distance from the right edge to the glyph's middle, and its width. The order
  // comes from the unrounded left edges: 867.885 twice, then 868. Sorting after rounding could
  // swap glyphs whose rounded middles are equal, as the last two are at 123.5.
  EXPECT_EQ(row, (rows::Row{{123.0, 18.0}, {123.5, 17.0}, {123.5, 17.5}}));
  EXPECT_EQ(rows::row(rows::stored(row)), row);
  const double nan = std::nan("");
  // A pair with a number missing or not finite is left out and its neighbours stay.
  EXPECT_EQ(rows::row(list({list({1.0, 2.0}), list({nan, 2.0}), list({1.0}), list({3.0, 4.0})})),
            (rows::Row{{1, 2}, {3, 4}}));
  EXPECT_EQ(rows::row(Value("row")), std::nullopt);
}

TEST(CoverColourLogic, TheColumnSpanOfAGlyph) {
  const auto span = rows::columnSpan(platform::Rect::make(110, 0, 16, 20), 2, 400, 3.2, 100, 2);
  // The glyph starts 10 pt right of the origin at 100: 10 × 2 - 2 = 18. It ends at 26 × 2 + 2 =
  // 54. Its target start is 18 plus the shift of 3.2 × 2 = 6.4, rounded to 24.
  EXPECT_EQ(span, (rows::ColumnSpan{18, 54, 24}));
  // The picture is only 40 pixels wide, so the end is cut from 54 to 40.
  EXPECT_EQ(rows::columnSpan(platform::Rect::make(110, 0, 16, 20), 2, 40, 0, 100, 2), (rows::ColumnSpan{18, 40, 18}));
  EXPECT_EQ(rows::columnSpan(platform::Rect::make(80, 0, 19, 20), 2, 400, 0, 100, 2), std::nullopt)
      << "its right edge lies p pixels left of the origin";
  EXPECT_EQ(rows::columnSpan(platform::Rect::make(110, 0, 16, 20), 2, 400, std::nan(""), 100, 2), std::nullopt);
}

// --- Film ---

TEST(CoverColourLogic, AFilmIsOnlyEverExtendedAndANewOneStartsOnceItHasEnded) {
  film::Film f;
  // The result is true only when a new film starts. A request that lengthens a running film
  // returns false, so the caller knows not to open another folder.
  EXPECT_TRUE(film::request(f, 100, 25, false));
  EXPECT_DOUBLE_EQ(f.until, 125);
  EXPECT_FALSE(film::request(f, 110, 3, true)) << "a request during a film only extends it";
  EXPECT_DOUBLE_EQ(f.until, 125) << "never earlier";
  EXPECT_FALSE(f.full) << "and keeps its width";
  // 120 + 25 = 145 is later than 125, so the end moves. Each later request is measured from its
  // own time, not added to the old end.
  EXPECT_FALSE(film::request(f, 120, 25, false));
  EXPECT_DOUBLE_EQ(f.until, 145);
  EXPECT_FALSE(film::request(f, 140, 25, false));
  EXPECT_DOUBLE_EQ(f.until, 165) << "however long the requests keep it going";
  EXPECT_TRUE(film::running(f, 164.9));
  // The end itself no longer belongs to the film, so a request at exactly 165 starts a new one
  // with its own width.
  EXPECT_FALSE(film::running(f, 165));
  EXPECT_TRUE(film::request(f, 165, 3, true)) << "at its end a request starts a new film";
  EXPECT_TRUE(f.full);
  EXPECT_DOUBLE_EQ(f.startedAt, 165);
  EXPECT_DOUBLE_EQ(f.until, 168);
  EXPECT_EQ(film::folderName("091502"), "s111-091502");
  EXPECT_EQ(film::frameName("123456.7", 2), "123456.7-d2.png");
}

}  // namespace
