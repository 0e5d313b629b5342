// The bar colours, demoted bars, column photos and glyph rows remembered per screen in a
// temporary defaults domain, and the per-display state of this process.

#include "tests/menu-bar/colour/CoverColourTestWorld.h"

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "platform/Defaults.h"
#include "platform/sim/Driver.h"

#include <gmock/gmock.h>

namespace {

using covertest::CoverColourTest;
using platform::Rect;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;
using RGB = std::vector<int>;

// Builds a colour in its stored form, to be written straight into the defaults or compared with
// what the code wrote there.
Value rgb(int r, int g, int b) { return ValueArray{Value(r), Value(g), Value(b)}; }

class CoverColourMemoryTest : public CoverColourTest {
 protected:
  void SetUp() override {
    CoverColourTest::SetUp();
    // These maps are static and outlive a test, so they are emptied before and after each one.
    // Otherwise a display number used again would bring along another test's looks.
    BarColourMemory::greySeen().clear();
    BarColourMemory::lookLanded().clear();
    BarColourMemory::connectNotedFor().clear();
    DodiRerCapture::resetForTesting();
    // Noting the screens right after the reset makes the first display one that was already there,
    // with its appearance in the distant past. Displays added and noted later get the current
    // time, and many rules below depend on that difference.
    DodiRerCapture::noteScreens();
    first = screen();
  }
  void TearDown() override {
    BarColourMemory::greySeen().clear();
    BarColourMemory::lookLanded().clear();
    BarColourMemory::connectNotedFor().clear();
    CoverColourTest::TearDown();
  }
  // A display that appears now, as the capture service notes it.
  platform::Screen appearNow() {
    const auto number = addSecondDisplay();
    // The display must be added before the screens are noted, or it wouldn't yet have an
    // appearance time.
    DodiRerCapture::noteScreens();
    return screenNumbered(number);
  }
  static platform::Defaults& defaults() { return platform::Defaults::standard(); }
  static std::optional<Value> stored(const char* key, const std::string& name) {
    // A missing dictionary and a missing screen both give an empty result, so a test can't tell
    // them apart here.
    const auto byScreen = defaults().dictionary(key);
    if (!byScreen || !byScreen->contains(name)) return std::nullopt;
    return byScreen->at(name);
  }
  platform::Screen first;
};

TEST_F(CoverColourMemoryTest, TheFlatColourIsWrittenOnlyOnAChangeOfThirteenOrARemoval) {
  BarColourMemory::rememberFlatColour(std::nullopt, first);
  EXPECT_FALSE(defaults().object("Tarnfold.flatBarColourByScreen")) << "nothing to forget";
  BarColourMemory::rememberFlatColour(RGB{30, 30, 30}, first);
  // The differences are 8, 6 and 5, all below 13, so the stored colour stays. The next one is 14
  // in red and is written, which makes two log lines for three calls.
  BarColourMemory::rememberFlatColour(RGB{38, 36, 35}, first);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), (RGB{30, 30, 30}));
  BarColourMemory::rememberFlatColour(RGB{44, 30, 30}, first);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), (RGB{44, 30, 30}));
  EXPECT_EQ(logged("QUICK " + first.name + "'s bar remembered flat ["), 2);
  EXPECT_EQ(logged("QUICK " + first.name + "'s bar remembered flat [44, 30, 30]"), 1);
  BarColourMemory::rememberFlatColour(std::nullopt, first);
  EXPECT_EQ(logged("QUICK " + first.name + "'s bar forgotten - not flat"), 1);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), std::nullopt);
  // The value is put into the defaults directly, because this checks how the reader treats stored
  // data that the writer might never produce.
  defaults().set("Tarnfold.flatBarColourByScreen", ValueDictionary{{first.name, rgb(300, 0, 0)}});
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), std::nullopt) << "a channel above 255";
}

TEST_F(CoverColourMemoryTest, TheFlatColourFollowsTheLastPhotoUnlessGreyOrTooNarrow) {
  const auto id = *first.number;
  const Rect frame = Rect::make(1000, 0, 300, 24);
  // Photos are kept under a pair of the display shown and the display holding the bar. Here both
  // are the same display.
  cover.lastBarPhotosForTesting()[{id, id}] = *DodiRerBarMeasure::flatBarPhoto({30, 30, 30}, first.frame, frame);
  // 17 pixels is the narrowest picture that is still judged, one more than the width refused
  // below.
  cover.lastBarPhotosForTesting()[{id, id}].image = solid(17, 24, 30, 30, 30);
  cover.colourLooks().setBarOverWallpaperForTesting({id});
  cover.colourMemory().updateRememberedFlatColour(id);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), std::nullopt) << "a grey bar over the desktop picture";
  cover.colourLooks().setBarOverWallpaperForTesting({});
  cover.colourMemory().updateRememberedFlatColour(id);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), (RGB{30, 30, 30}));
  // The narrow picture has another colour on purpose: if it were judged, 90 would replace the
  // remembered 30. It leaves the memory as it was and doesn't clear it.
  cover.lastBarPhotosForTesting()[{id, id}].image = solid(16, 24, 90, 90, 90);
  cover.colourMemory().updateRememberedFlatColour(id);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), (RGB{30, 30, 30})) << "16 px is too narrow to judge";
  auto striped = solid(40, 24, 30, 30, 30);
  // The right half is painted 200 against 30 on the left, so the bar isn't flat and its old colour
  // no longer describes it. The cast is needed because the helper returns a read-only picture.
  std::const_pointer_cast<platform::Image>(striped)->fill(platform::PixelRect{20, 0, 20, 24},
                                                          platform::Pixel{200, 200, 200, 255});
  cover.lastBarPhotosForTesting()[{id, id}].image = striped;
  cover.colourMemory().updateRememberedFlatColour(id);
  EXPECT_EQ(BarColourMemory::rememberedFlatColour(first), std::nullopt) << "not flat: forgotten";
}

TEST_F(CoverColourMemoryTest, ConnectColoursKeepTheLastEightOneAFreshAppearance) {
  // The first display's appearance is the distant past: every call counts as a new connect.
  for (int k = 0; k < 9; ++k) BarColourMemory::rememberConnectColour(RGB{k * 20, 0, 0}, first, *first.number);
  // Nine colours went in with reds from 0 to 160, so the first was dropped and the list starts at
  // 20.
  const auto history = BarColourMemory::connectHistory(first);
  ASSERT_EQ(history.size(), 8u);
  EXPECT_EQ(history.front(), (RGB{20, 0, 0}));
  EXPECT_EQ(logged("QUICK " + first.name + "'s bar came up [160, 0, 0] at its connect - last 8: [[20, 0, 0], "), 1);

  const platform::Screen fresh = appearNow();
  // This display appeared just now, so the three calls belong to one appearance and share a single
  // entry. A change of 12 leaves it, a change of 13 replaces it.
  BarColourMemory::rememberConnectColour(RGB{50, 50, 50}, fresh, *fresh.number);
  BarColourMemory::rememberConnectColour(RGB{62, 50, 50}, fresh, *fresh.number);
  EXPECT_EQ(BarColourMemory::connectHistory(fresh), (std::vector<RGB>{{50, 50, 50}})) << "within 12: nothing written";
  BarColourMemory::rememberConnectColour(RGB{63, 50, 50}, fresh, *fresh.number);
  EXPECT_EQ(BarColourMemory::connectHistory(fresh), (std::vector<RGB>{{63, 50, 50}})) << "the same appearance's entry";
}

TEST_F(CoverColourMemoryTest, AHistoryUnderTheOldKeyIsReadAndTheNewKeyWritten) {
  // The old key holds a single colour per screen, the new one a list of them. The reader turns the
  // single colour into a list of one, and the first write carries it over ahead of the new colour.
  defaults().set("Tarnfold.connectBarColourByScreen", ValueDictionary{{first.name, rgb(1, 2, 3)}});
  EXPECT_EQ(BarColourMemory::connectHistory(first), (std::vector<RGB>{{1, 2, 3}}));
  BarColourMemory::rememberConnectColour(RGB{100, 100, 100}, first, *first.number);
  EXPECT_EQ(stored("Tarnfold.connectBarColoursByScreen", first.name),
            Value(ValueArray{rgb(1, 2, 3), rgb(100, 100, 100)}));
  EXPECT_EQ(stored("Tarnfold.connectBarColourByScreen", first.name), rgb(1, 2, 3)) << "never written";
}

TEST_F(CoverColourMemoryTest, AFreshDisplayStartsFromItsConnectsOrItsGreyAndAnOldOneFromItsFlatColour) {
  EXPECT_FALSE(BarColourMemory::awaitingFirstLook(*first.number)) << "appeared in the distant past";
  const platform::Screen fresh = appearNow();
  const auto id = *fresh.number;
  EXPECT_TRUE(BarColourMemory::awaitingFirstLook(id));
  BarColourMemory::lookLanded()[id] = platform::Clock::now() - 1;
  EXPECT_TRUE(BarColourMemory::awaitingFirstLook(id)) << "a look before it appeared";
  BarColourMemory::lookLanded()[id] = platform::Clock::now();
  EXPECT_TRUE(BarColourMemory::awaitingFirstLook(id)) << "nor one at the same instant";
  // The look has to come strictly after the display appeared, so the clock is moved on before it
  // is noted again.
  driver.advance(1);
  BarColourMemory::lookLanded()[id] = platform::Clock::now();
  EXPECT_FALSE(BarColourMemory::awaitingFirstLook(id));

  // Two of the three connects are near 200, which outweighs the newest at 60, so 200 is the likely
  // start.
  defaults().set("Tarnfold.connectBarColoursByScreen",
                 ValueDictionary{{fresh.name, ValueArray{rgb(200, 200, 200), rgb(200, 200, 200), rgb(60, 60, 60)}}});
  defaults().set("Tarnfold.flatBarColourByScreen", ValueDictionary{{fresh.name, rgb(30, 30, 30)}});
  EXPECT_EQ(BarColourMemory::rememberedStartColour(fresh), (RGB{200, 200, 200})) << "fresh: its connects";
  // With this marker a fresh display starts from grey even though it has a connect history. A grey
  // actually seen on that display goes ahead of the marker's.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "startgrey\n");
  EXPECT_EQ(BarColourMemory::rememberedStartColour(fresh), (RGB{123, 123, 123}));
  BarColourMemory::greySeen()[id] = {150, 150, 150};
  EXPECT_EQ(BarColourMemory::rememberedStartColour(fresh), (RGB{150, 150, 150})) << "the grey seen wins";
  // The seen grey is removed so that the age alone explains the next result. The marker and the
  // connects are still there but count only while the display is fresh, and by now it is 16 s old.
  BarColourMemory::greySeen().clear();
  driver.advance(15);
  EXPECT_EQ(BarColourMemory::rememberedStartColour(fresh), (RGB{30, 30, 30})) << "no longer fresh";
  // Without a number the screen's appearance can't be looked up, so it is treated like an old
  // display and gets its flat colour.
  platform::Screen unnumbered = fresh;
  unnumbered.number.reset();
  EXPECT_EQ(BarColourMemory::rememberedStartColour(unnumbered), (RGB{30, 30, 30}));
}

TEST_F(CoverColourMemoryTest, ALookFoundNeedsAPhotoUnderTheCurrentHolder) {
  const platform::Screen fresh = appearNow();
  const auto id = *fresh.number;
  driver.advance(1);
  BarColourMemory::lookLanded()[id] = platform::Clock::now();
  // The look is recent enough, but there is no photo of this display to compare with, so the
  // answer is no.
  EXPECT_FALSE(cover.colourMemory().lookFound(id, {40, 40, 40}));
  // The photo is stored under the first display as the bar's holder. Its red is 5 away from the
  // picture's colour, close enough to accept.
  cover.lastBarPhotosForTesting()[{id, *first.number}] =
      *DodiRerBarMeasure::flatBarPhoto({45, 40, 40}, fresh.frame, fresh.frame);
  EXPECT_TRUE(cover.colourMemory().lookFound(id, {40, 40, 40}));
  EXPECT_EQ(logged("MIRROR copy on display " + std::to_string(id) +
                   " takes the main picture - a look since its screen appeared found its bar [45, 40, 40], the "
                   "picture's colour [40, 40, 40]"),
            1);
  // 58 - 45 = 13 is already too much, so the main picture isn't taken.
  EXPECT_FALSE(cover.colourMemory().lookFound(id, {58, 40, 40}));
}

TEST_F(CoverColourMemoryTest, TheDemotionCommitStoresTheColourSeenDuringItsEightSeconds) {
  const platform::Screen other = appearNow();
  const auto id = *other.number;
  // This demotion would commit at 8 s and the second one, noted at 4 s, at 12 s. The colour is
  // seen at 4 s. The history is still empty at 8 s, since the later demotion has replaced the
  // earlier, and filled at 12 s.
  cover.colourMemory().noteDemoted(id);
  driver.advance(4);
  cover.colourMemory().noteDemoted(id);  // a second demotion within the 8 s: only its commit stores
  cover.colourMemory().setSeenWhileDemotedForTesting(id, {60, 60, 60}, std::vector<int>(24, 60));
  driver.advance(4);
  driver.runUntilIdle();
  EXPECT_TRUE(BarColourMemory::demotedHistory(other).empty());
  driver.advance(4);
  driver.runUntilIdle();
  EXPECT_EQ(BarColourMemory::demotedHistory(other), (std::vector<RGB>{{60, 60, 60}}));
  EXPECT_EQ(logged("QUICK " + other.name + " came up [60, 60, 60] after it stopped being the main screen - last 1: "
                   "[[60, 60, 60]]"),
            1);
  EXPECT_TRUE(cover.colourMemory().demotionsSettled());
  // {62, 58, 60} isn't the stored colour but is within the limit of it, so the column kept for
  // {60, 60, 60} is found.
  const auto photo = BarColourMemory::rememberedDemotedPhoto({62, 58, 60}, other, Rect::make(2000, 0, 300, 24));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->image->width(), 16);
  // The 24 stored numbers are eight rows, and each gives one pixel row of the picture. In points
  // that is eight divided by the screen's scale.
  EXPECT_EQ(photo->image->height(), 8);
  EXPECT_DOUBLE_EQ(*photo->heightPt, 8 / other.backingScaleFactor);
  // The position is counted from the screen's right edge to the frame's left edge.
  EXPECT_DOUBLE_EQ(photo->fromRight, 2000 - other.frame.maxX());
}

TEST_F(CoverColourMemoryTest, ADemotedLookWithoutColumnRowsKeepsTheColumnPhotoOfItsColour) {
  const platform::Screen other = appearNow();
  const auto id = *other.number;
  // The stored rows are 61 while the colour is 60, so the check at the end can tell the old column
  // from one rebuilt out of the new look.
  BarColourMemory::rememberDemotedColumn(std::vector<int>(24, 61), {60, 60, 60}, other);
  cover.colourMemory().noteDemoted(id);
  // 201 pixel rows is too tall to give column rows; the colour is still seen.
  cover.colourMemory().seenWhileDemoted(id, {60, 60, 60}, solid(4, 201, 60, 60, 60), platform::Clock::now());
  driver.advance(8);
  driver.runUntilIdle();
  EXPECT_EQ(BarColourMemory::demotedHistory(other), (std::vector<RGB>{{60, 60, 60}}));
  // The expected entry is the colour followed by the 24 old numbers: the commit added the colour
  // to the history but neither replaced nor dropped the column.
  ValueArray entry{Value(60), Value(60), Value(60)};
  for (int k = 0; k < 24; ++k) entry.emplace_back(61);
  EXPECT_EQ(stored("Tarnfold.demotedBarColumnsByScreen", other.name), Value(ValueArray{Value(entry)}));
}

TEST_F(CoverColourMemoryTest, ColumnRowsAndShading) {
  for (const int rows : {7, 8, 200, 201}) {
    EXPECT_EQ(BarColourMemory::columnRows(solid(4, rows, 9, 9, 9)).has_value(), rows >= 8 && rows <= 200) << rows;
  }
  auto shaded = solid(4, 40, 50, 50, 50);
  // Only the bottom 10 of 40 rows are lighter, by 30. The rows above match the flat picture, so
  // the difference has to be found by comparing row by row and not from the middle of the bar.
  for (int y = 30; y < 40; ++y) {
    std::const_pointer_cast<platform::Image>(shaded)->fill(platform::PixelRect{0, y, 4, 1},
                                                           platform::Pixel{80, 80, 80, 255});
  }
  const auto flat = solid(20, 40, 50, 50, 50);
  EXPECT_TRUE(BarColourMemory::shadingDiffers(shaded, 20, flat, 3, 20));
  EXPECT_FALSE(BarColourMemory::shadingDiffers(flat, 20, flat, 3, 20));
  // Columns of a 20 pixel wide picture run from 0 to 19, so 20 lies outside. Nothing can be
  // compared there, and that counts as no difference.
  EXPECT_FALSE(BarColourMemory::shadingDiffers(shaded, 20, flat, 20, 20)) << "x at the shown picture's width";
  EXPECT_FALSE(BarColourMemory::shadingDiffers(shaded, 20, flat, 3, 0)) << "a height of 0";
}

TEST_F(CoverColourMemoryTest, ADemotedBarStartsFromTheColourItMostlyComesUpIn) {
  const Rect frame = Rect::make(1000, 0, 300, 24);
  const auto last = *DodiRerBarMeasure::flatBarPhoto({200, 200, 200}, first.frame, frame);
  // Two of three entries are near 60, so the bar mostly comes up in {62, 60, 60}, the newest of
  // them. The last photo at 200 is far from that, and a new flat picture is made.
  defaults().set("Tarnfold.demotedBarColoursByScreen",
                 ValueDictionary{{first.name, ValueArray{rgb(60, 60, 60), rgb(200, 200, 200), rgb(62, 60, 60)}}});
  const auto started = cover.colourMemory().startingPhoto(last, first, frame, true);
  EXPECT_NE(started.image, last.image);
  EXPECT_EQ(DodiRerBarMeasure::midRowMedianRGB(started.image), (RGB{62, 60, 60}));
  EXPECT_EQ(logged("COVER on " + first.name +
                   " starts from the colour it mostly comes up in when it stops being main [62, 60, 60]"),
            1);
  // A last photo at 60 is only 2 away from 62, so the same image is returned. A real photo is kept
  // where it already fits.
  const auto already = *DodiRerBarMeasure::flatBarPhoto({60, 60, 60}, first.frame, frame);
  EXPECT_EQ(cover.colourMemory().startingPhoto(already, first, frame, true).image, already.image);
  EXPECT_EQ(logged("stops being main [62, 60, 60] - its last photo"), 1);

  // Not demoted: its own flat colour wins over a last photo of another colour.
  defaults().set("Tarnfold.flatBarColourByScreen", ValueDictionary{{first.name, rgb(30, 30, 30)}});
  // The history of demotions is still stored, but it counts only when the last argument says the
  // bar is demoted. The flat colour at 30 is far from the photo's 200 and takes its place.
  const auto own = cover.colourMemory().startingPhoto(last, first, frame, false);
  EXPECT_EQ(DodiRerBarMeasure::midRowMedianRGB(own.image), (RGB{30, 30, 30}));
  EXPECT_EQ(logged("COVER on " + first.name + " starts from its own colour [30, 30, 30], not the last photo's "
                   "[200, 200, 200]"),
            1);
}

TEST_F(CoverColourMemoryTest, AShownRowIsKeptOncePerCountAndRelayNotesOnceUntilTheyChange) {
  DodiRerTightCoverPlan::Layout layout;
  layout.coverMaxX = 1200;
  layout.drawn = {{"a", Rect::make(1100, 4, 20, 16), Rect::make(1100, 4, 20, 16)}};
  const Rect placed = Rect::make(900, 0, 300, 24);
  // The row is stored under the screen's name and the number of glyphs. The second call finds that
  // key filled and neither writes nor logs.
  GlyphRowMemory::rememberShownRowIfNone(layout, placed, first);
  GlyphRowMemory::rememberShownRowIfNone(layout, placed, first);
  const std::string said = "RELAY " + first.name + ": no row of its own for 1 glyphs - keeps the one shown now";
  EXPECT_EQ(logged(said), 1);
  const auto rows = defaults().dictionary("Tarnfold.shownRowByScreenAndCount");
  ASSERT_TRUE(rows && rows->contains(first.name + "#1"));
  // The glyph runs from 1100 to 1120, so its middle is at 1110. The row keeps that middle's
  // distance from the screen's right edge, and the width of 20.
  EXPECT_EQ(rows->at(first.name + "#1"), Value(ValueArray{ValueArray{first.frame.maxX() - 1110.0, 20.0}}));
  // A second glyph makes a new count and so a new key, and the entry for one glyph stays.
  layout.drawn.push_back({"b", Rect::make(1130, 4, 20, 16), Rect::make(1130, 4, 20, 16)});
  GlyphRowMemory::rememberShownRowIfNone(layout, placed, first);
  EXPECT_TRUE(defaults().dictionary("Tarnfold.shownRowByScreenAndCount")->contains(first.name + "#2"));
  // From here the screen has a packed row, noted with two glyphs. The three glyph layout below
  // isn't stored although its own key is empty, so a packed row rules out shown rows for other
  // counts too.
  GlyphRowMemory::rememberPackedRow(layout.drawn, first, true);
  layout.drawn.push_back({"c", Rect::make(1150, 4, 20, 16), Rect::make(1150, 4, 20, 16)});
  GlyphRowMemory::rememberShownRowIfNone(layout, placed, first);
  EXPECT_FALSE(defaults().dictionary("Tarnfold.shownRowByScreenAndCount")->contains(first.name + "#3"))
      << "the screen has a row of its own";

  cover.glyphRows().relayNote(first, "moved 2", false);
  cover.glyphRows().relayNote(first, "moved 2", false);
  // The last argument makes a note quiet. It isn't logged and doesn't become the last note either,
  // so the next "moved 2" still counts as a repeat.
  cover.glyphRows().relayNote(first, "moved 3", true);
  cover.glyphRows().relayNote(first, "moved 2", false);
  EXPECT_EQ(logged("RELAY " + first.name + ": moved 2"), 1) << "a quiet note neither shows nor resets";
  EXPECT_EQ(logged("moved 3"), 0);
  // Only the latest note is remembered. Once "moved 4" has taken its place, "moved 2" is news
  // again and is logged a second time.
  cover.glyphRows().relayNote(first, "moved 4", false);
  cover.glyphRows().relayNote(first, "moved 2", false);
  EXPECT_EQ(logged("RELAY " + first.name + ": moved 2"), 2);
}

}  // namespace
