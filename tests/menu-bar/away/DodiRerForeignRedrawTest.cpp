/*
 * Checks how icons of other applications are redrawn in a photographed bar, first step by step
 * (hash, window pick, tint, crop, resample, offset search) and then through redraw as a whole. The
 * tests draw small RGBA pictures, place icon rectangles over them and read single pixels back. The
 * offset search is also held against a slow reference walk on random pictures. One fixture holds a
 * pair of photos that its tests repaint before calling redraw. The count of tried offsets outlives
 * a call, so a test that reads it resets it first.
 */
#include "menu-bar/away/DodiRerForeignRedraw.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <limits>

using namespace DodiRerForeignRedraw;
using platform::Rect;

namespace {

using Px = std::array<std::uint8_t, 4>;

// Bytes run red, green, blue, alpha, with colour premultiplied by alpha. The icon colours below
// are opaque, so their premultiplied and straight values are the same and can be compared
// directly.
constexpr Px kClear{0, 0, 0, 0};
// Alpha 3 is also below 5, the alpha at which the offset search starts to count a pixel, so this
// background lying over empty bar adds nothing to an offset's score.
constexpr Px kMainBackground{2, 2, 2, 3};  // faint, so it never reads as a tint
constexpr Px kBlackTemplate{0, 0, 0, 255};
constexpr Px kRed{200, 0, 0, 255};
constexpr Px kGreen{0, 150, 0, 255};
constexpr Px kBlue{0, 0, 180, 255};
constexpr Px kYellow{180, 180, 0, 255};

// Rows follow each other without padding, so pixel (x, y) starts at byte (y * width + x) * 4.
// paint and pixel rely on that layout.
Pixels picture(int width, int height, Px fill = kClear) {
  Pixels p{{}, width, height};
  for (int i = 0; i < width * height; ++i) p.rgba.insert(p.rgba.end(), fill.begin(), fill.end());
  return p;
}

// Fills columns x0..x1-1 of rows y0..y1-1.
void paint(Pixels& p, int x0, int x1, int y0, int y1, Px colour) {
  // Nothing is clipped here: the caller must keep the range inside the picture, because the copy
  // writes straight into the byte vector. An empty range paints nothing.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::copy(colour.begin(), colour.end(), p.rgba.begin() + (y * p.width + x) * 4);
    }
  }
}

Px pixel(const Pixels& p, int x, int y) {
  const auto i = static_cast<std::size_t>((y * p.width + x) * 4);
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

// Every row of columns x0..x1-1 equals `colour` in rows y0..y1-1.
::testing::AssertionResult painted(const Pixels& p, int x0, int x1, int y0, int y1, Px colour) {
  // An empty range succeeds without reading a pixel, so a range computed from a test case must
  // hold at least one column and one row to prove anything.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Px got = pixel(p, x, y);
      if (got != colour) {
        // The channels are cast to int because a uint8_t would be streamed as a character. The
        // first mismatch, going row by row from the left, ends the check.
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                                             << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

Glyph glyph(std::string id, double mainX, double mainWidth, double awayX, double awayWidth, bool resized = false) {
  // The height of 24 is taller than the photos used with redraw (4 or 8 rows), and redraw accepts
  // it: the position and width of a rectangle decide whether it lies in a photo.
  return Glyph{std::move(id), Rect::make(mainX, 0, mainWidth, 24), Rect::make(awayX, 0, awayWidth, 24), resized};
}

// --- records and hashes -------------------------------------------------------------------

TEST(DodiRerForeignRedraw, RefusalDescriptions) {
  const std::vector<std::pair<Refusal, std::string>> cases = {
      {Refusal::outsidePhoto("com.example.clock"), "com.example.clock lies outside a photo"},
      {Refusal::noPhoto(), "no photo"},
      {Refusal::solidBar(), "the other bar photographed solid (a full-screen bar) - no glyph can be lifted from it"},
      {Refusal::tintUnknown(), "no template icon of ours in a photo to read the bar's colour from"},
  };
  for (const auto& [refusal, text] : cases) EXPECT_EQ(refusal.description(), text);
}

TEST(DodiRerForeignRedraw, StripHashIsFnv1aOverSizeThenBytes) {
  // A picture without bytes still has a hash of its own, since the size goes in before the bytes.
  // The pinned values fail if the order or the encoding of the size changes.
  EXPECT_EQ(stripHash(Pixels{}), 0x88201fb960ff6465ull);
  EXPECT_EQ(stripHash(Pixels{{1, 2, 3, 4}, 1, 1}), 0x72f1aab31b792d7dull);
  // The same bytes in another shape are another strip.
  const std::vector<std::uint8_t> bytes = {9, 9, 9, 9, 7, 7, 7, 7};
  EXPECT_NE(stripHash(Pixels{bytes, 2, 1}), stripHash(Pixels{bytes, 1, 2}));
}

// --- hidden window pick -------------------------------------------------------------------

TEST(DodiRerForeignRedraw, HiddenPickTakesTheFirstChangedWindowWithSteadyIds) {
  // Each entry is a window id, its present hash and the icons it shows, each with a number. A
  // window has changed when its hash differs from the baseline stored under its id, as 301 against
  // 300 for window 3.
  const std::vector<HiddenWindow> windows = {
      {1, 100, {{"clock", 1}, {"wifi", 2}}},             // no baseline: never counts
      {2, 200, {{"clock", 1}, {"wifi", 2}}},             // unchanged
      {3, 301, {{"battery", 5}, {"clock", 1}}},          // changed
      {4, 401, {{"clock", 9}, {"wifi", 2}, {"vpn", 3}}},  // changed; its clock disagrees with window 3
  };
  const std::map<std::uint32_t, std::uint64_t> baselines = {{2, 200}, {3, 300}, {4, 400}};

  // Window 3 is the first changed one, but of the wanted icons it has just "clock", which is 1
  // there and 9 in window 4. That icon is dropped as unsteady, so the pick moves on to window 4
  // and keeps "wifi".
  EXPECT_EQ(hiddenPick(windows, baselines, {"clock", "wifi"}), (Pick{4, {"wifi"}}));
  // Windows are not merged: window 3 comes first with a steady "battery", so "wifi" from window 4
  // is left out of the pick.
  EXPECT_EQ(hiddenPick(windows, baselines, {"battery", "wifi"}), (Pick{3, {"battery"}}));
  EXPECT_EQ(hiddenPick(windows, baselines, {"clock"}), std::nullopt);
  EXPECT_EQ(hiddenPick(windows, baselines, {"elsewhere"}), std::nullopt);
  // With no baselines no window can be shown to have changed, so the result is no pick rather than
  // the first window.
  EXPECT_EQ(hiddenPick(windows, {}, {"clock", "wifi"}), std::nullopt);
}

// --- tint, crop, resample -----------------------------------------------------------------

TEST(DodiRerForeignRedraw, TemplateTintNeedsAlpha64AndReadsStraightColour) {
  struct Case {
    Px faintest;
    std::optional<Tint> tint;
    const char* why;
  };
  // Straight colour is channel * 255 / alpha, cut to a whole number: 32 * 255 / 64 is 127.5 and
  // gives 127, and 32 * 255 / 128 is 63.75 and gives 63. The last case would reach 508 without the
  // cap.
  const std::vector<Case> cases = {
      {{63, 0, 0, 63}, std::nullopt, "alpha 63 is too faint to tell the bar's colour"},
      {{64, 32, 0, 64}, Tint{255, 127, 0, 64}, "alpha 64 counts; whole-number division"},
      {{32, 64, 128, 128}, Tint{63, 127, 255, 128}, "straight colour from premultiplied"},
      {{255, 255, 255, 128}, Tint{255, 255, 255, 128}, "an overbright channel is capped at 255"},
  };
  for (const Case& c : cases) {
    Pixels p = picture(4, 2);
    // One pixel at (1, 1) is the sole candidate in an otherwise clear picture, so the tint comes
    // from it or there is none.
    paint(p, 1, 2, 1, 2, c.faintest);
    EXPECT_EQ(templateTint(p, {{0, 4}}), c.tint) << c.why;
  }
}

TEST(DodiRerForeignRedraw, TemplateTintKeepsTheFirstMostOpaquePixel) {
  // Red at (0, 1) and green at (5, 0) tie at alpha 200, while blue at (3, 0) has 100. The three
  // lookups below therefore show which of two equals is met first, and that a fainter pixel wins
  // when its range holds nothing stronger.
  Pixels p = picture(6, 2);
  paint(p, 0, 1, 1, 2, {100, 0, 0, 200});
  paint(p, 5, 6, 0, 1, {0, 100, 0, 200});
  paint(p, 3, 4, 0, 1, {0, 0, 100, 100});
  EXPECT_EQ(templateTint(p, {{0, 1}, {5, 6}}), (Tint{127, 0, 0, 200})) << "ranges are scanned in the order given";
  // The range is cut to columns 0 to 5. Row 0 is read in full before row 1, so green at (5, 0) is
  // met before red at (0, 1), although it lies further right, and an equal alpha later does not
  // replace it.
  EXPECT_EQ(templateTint(p, {{-4, 100}}), (Tint{0, 127, 0, 200})) << "ranges are clipped; rows before columns";
  EXPECT_EQ(templateTint(p, {{2, 2}, {3, 4}}), (Tint{0, 0, 255, 100})) << "an empty range adds nothing";
  EXPECT_EQ(templateTint(p, {}), std::nullopt);
}

TEST(DodiRerForeignRedraw, ColumnsCropEveryRowAndClip) {
  Pixels p = picture(4, 2);
  paint(p, 1, 2, 0, 2, kRed);
  paint(p, 3, 4, 1, 2, kBlue);

  // The end 9 is cut to the width 4, which leaves columns 1 to 3, so column 3 of the source
  // becomes column 2 of the cut.
  const Pixels cut = columns(p, {1, 9});
  ASSERT_EQ(cut.width, 3);
  ASSERT_EQ(cut.height, 2);
  EXPECT_TRUE(painted(cut, 0, 1, 0, 2, kRed));
  EXPECT_EQ(pixel(cut, 2, 1), kBlue);
  EXPECT_EQ(pixel(cut, 2, 0), kClear);

  // The start -2 is cut to 0, leaving column 0 alone: two rows of one clear pixel, eight zero
  // bytes.
  EXPECT_EQ(columns(p, {-2, 1}), (Pixels{{0, 0, 0, 0, 0, 0, 0, 0}, 1, 2}));
  const Pixels none = columns(p, {3, 3});
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.rgba.empty());
}

TEST(DodiRerForeignRedraw, ResampledIsABoxFilter) {
  struct Case {
    std::vector<std::uint8_t> row;  // one grey value per pixel, all four channels alike
    int width;
    std::vector<std::uint8_t> expected;
    const char* why;
  };
  // Each result pixel averages the stretch of source it covers. From 3 to 2 that stretch is 1.5
  // pixels: (0 + 90 / 2) / 1.5 is 30 and (90 / 2 + 180) / 1.5 is 150. In the last case 855 / 4 is
  // 213.75 and rounds to 214.
  const std::vector<Case> cases = {
      {{0, 90, 180}, 2, {30, 150}, "3 to 2: halves of the middle pixel go to each side"},
      {{1, 2}, 1, {2}, "1.5 rounds away from zero"},
      {{10, 40}, 4, {10, 10, 40, 40}, "doubling repeats each pixel"},
      {{200, 200, 200, 255}, 1, {214}, "channels average independently"},
  };
  for (const Case& c : cases) {
    Pixels source{{}, static_cast<int>(c.row.size()), 1};
    for (std::uint8_t v : c.row) source.rgba.insert(source.rgba.end(), {v, v, v, v});
    const Pixels result = resampled(source, c.width, 1);
    ASSERT_EQ(result.width, c.width) << c.why;
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(pixel(result, x, 0)[0], c.expected[x]) << c.why << " at " << x;
  }

  Pixels two = picture(2, 2, {8, 8, 8, 8});
  paint(two, 0, 1, 0, 1, {40, 40, 40, 40});
  // One pixel of 40 and three of 8 average to 64 / 4 = 16.
  EXPECT_EQ(resampled(two, 1, 1), (Pixels{{16, 16, 16, 16}, 1, 1})) << "an area average in both directions";
  EXPECT_EQ(resampled(two, 2, 2), two);
  // A zero target size or an empty source gives a default picture, with width and height 0 too, so
  // a caller can test the result without knowing which side was empty.
  EXPECT_EQ(resampled(two, 0, 2), Pixels{});
  EXPECT_EQ(resampled(two, 2, 0), Pixels{});
  EXPECT_EQ(resampled(Pixels{}, 3, 3), Pixels{});
}

// --- best offset ----------------------------------------------------------------------------

TEST(DodiRerForeignRedraw, BestOffsetFindsTheShiftAndPrefersTheNearer) {
  Pixels icon = picture(6, 6);
  paint(icon, 2, 4, 1, 4, kRed);
  EXPECT_EQ(bestOffset(icon, icon, 3, 4), (Offset{0, 0, 0.0}));

  Pixels lower = picture(6, 6);
  paint(lower, 3, 5, 2, 5, kRed);  // one right, one down
  // The offset says where the second picture's ink lies relative to the first: pixel (x, y) of the
  // first is compared with (x + dx, y + dy) of the second. Swapping the arguments would flip both
  // signs.
  EXPECT_EQ(bestOffset(icon, lower, 3, 4), (Offset{1, 1, 0.0}));
  EXPECT_EQ(bestOffset(icon, lower, 0, 0)->dx, 0) << "only (0, 0) is tried";

  // One pixel of ink against three: shifts of -1, 0 and 1 score alike (2 of 3 positions off).
  Pixels dot = picture(3, 1);
  // At shift 0 the middle pixels match and the two outer ones differ by 255 in alpha, so the score
  // is 510 / 3 = 170. A shift of one either way still leaves three counted positions with two
  // mismatches, hence the same 170.
  paint(dot, 1, 2, 0, 1, kBlue);
  const Pixels bar = picture(3, 1, kBlue);
  EXPECT_EQ(bestOffset(dot, bar, 3, 0), (Offset{0, 0, 170.0})) << "equal scores go to the smaller |dx| + |dy|";

  // Alpha 4 is below the threshold of 5 and the other picture is clear, so no position counts.
  // There is no mean to take, and the result is empty instead of a perfect score.
  EXPECT_EQ(bestOffset(picture(4, 4), picture(4, 4, {9, 9, 9, 4}), 3, 4), std::nullopt) << "nothing to compare";
  EXPECT_EQ(bestOffset(icon, icon, -1, 0), std::nullopt);
}

TEST(DodiRerForeignRedraw, BestOffsetTriesEveryOffsetWithinTheLimits) {
  Pixels icon = picture(6, 6);
  paint(icon, 2, 4, 1, 4, kRed);
  resetOffsetsTriedForTesting();
  (void)bestOffset(icon, icon, 3, 4);
  // Limits 3 and 4 give -3..3 by -4..4. The perfect score at (0, 0) does not end the search, so
  // the full 63 are counted.
  EXPECT_EQ(offsetsTriedForTesting(), 7u * 9u);
}

TEST(DodiRerForeignRedraw, BestOffsetScoresTheMeanOfTheLargestChannelGap) {
  Pixels a = picture(2, 1);
  paint(a, 0, 1, 0, 1, {10, 20, 30, 255});
  Pixels b = picture(2, 1);
  paint(b, 0, 1, 0, 1, {10, 25, 30, 255});
  paint(b, 1, 2, 0, 1, {0, 0, 0, 4});  // too faint on both sides: not counted
  // The first pixel differs most in green, 25 against 20, which gives 5. Had the faint second
  // pixel counted, with its gap of 4, the mean would have been 4.5.
  EXPECT_EQ(bestOffset(a, b, 0, 0), (Offset{0, 0, 5.0}));
}

// The search skips work (tables for the non-overlapping parts, boxes of ink, giving up on an
// offset that can no longer win); a plain walk over the union of both pictures must agree.
std::optional<Offset> bestOffsetByWalking(const Pixels& a, const Pixels& b, int maxDX, int maxDY) {
  // Reading outside a picture gives a clear pixel, so ink that sticks out past the other picture
  // counts against an offset instead of being ignored.
  const auto at = [](const Pixels& p, int x, int y) {
    return x >= 0 && y >= 0 && x < p.width && y < p.height ? pixel(p, x, y) : kClear;
  };
  std::optional<Offset> best;
  for (int dy = -maxDY; dy <= maxDY; ++dy) {
    for (int dx = -maxDX; dx <= maxDX; ++dx) {
      double sum = 0;
      int counted = 0;
      // The bounds are in coordinates of the first picture and span both. With dx = 2 the second
      // picture's column 0 lies at x = -2, so the walk starts there.
      for (int y = std::min(0, -dy); y < std::max(a.height, b.height - dy); ++y) {
        for (int x = std::min(0, -dx); x < std::max(a.width, b.width - dx); ++x) {
          const Px p = at(a, x, y);
          const Px q = at(b, x + dx, y + dy);
          // A position is skipped when both sides are faint. One pixel of alpha 5 or more on
          // either side makes it count.
          if (p[3] < 5 && q[3] < 5) continue;
          int difference = 0;
          for (int c = 0; c < 4; ++c) difference = std::max(difference, std::abs(p[c] - q[c]));
          sum += difference;
          ++counted;
        }
      }
      if (counted == 0) continue;
      const double score = sum / counted;
      // After score and distance, a remaining tie goes to the offset met first, so lower dy wins
      // and then lower dx. The comparison test needs the same choice from bestOffset, since it
      // compares whole offsets.
      if (!best || score < best->score ||
          (score == best->score && std::abs(dx) + std::abs(dy) < std::abs(best->dx) + std::abs(best->dy))) {
        best = Offset{dx, dy, score};
      }
    }
  }
  return best;
}

TEST(DodiRerForeignRedraw, BestOffsetAgreesWithAPlainWalk) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be run again by
  // its number.
  std::uint32_t seed = 12345;
  const auto next = [&seed](int below) {
    // Unsigned arithmetic wraps by definition. The low bits of such a generator repeat after a
    // short period, so they are shifted out before the remainder is taken.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  for (int round = 0; round < 300; ++round) {
    const auto make = [&] {
      Pixels p = picture(1 + next(9), 1 + next(9));
      // Zero blobs is a possible draw and leaves a blank picture, which covers the case where an
      // offset has nothing to compare.
      const int blobs = next(4);
      for (int i = 0; i < blobs; ++i) {
        const int x = next(p.width), y = next(p.height);
        const auto alpha = static_cast<std::uint8_t>(next(256));
        // Grey is at most alpha, as premultiplied colour requires: alpha 100 with a draw of 255
        // gives 100, and with 51 gives 20.
        const auto grey = static_cast<std::uint8_t>(alpha * next(256) / 255);
        paint(p, x, std::min(p.width, x + 1 + next(4)), y, std::min(p.height, y + 1 + next(4)), {grey, grey, grey, alpha});
      }
      return p;
    };
    const Pixels a = make();
    const Pixels b = make();
    const int maxDX = next(4), maxDY = next(5);
    EXPECT_EQ(bestOffset(a, b, maxDX, maxDY), bestOffsetByWalking(a, b, maxDX, maxDY)) << "round " << round;
  }
}

// --- redraw ---------------------------------------------------------------------------------

// A 40 x 8 bar at 1x: "far" (a foreign icon left of ours), "own" (our template icon) and
// "clock" (the foreign icon that went stale). The other photo shows far and own unchanged.
class ForeignRedrawBar : public ::testing::Test {
 protected:
  // "clock" is left undrawn in the other photo. A test that expects a new look paints it there
  // itself, at the place and width it needs.
  void SetUp() override {
    main = picture(40, 8, kMainBackground);
    paint(main, 2, 6, 2, 6, kRed);
    paint(main, 10, 14, 2, 6, kBlackTemplate);
    paint(main, 20, 28, 2, 6, kGreen);
    away = picture(40, 8);
    paint(away, 2, 6, 2, 6, kRed);
    paint(away, 10, 14, 2, 6, kBlackTemplate);
  }

  std::expected<std::optional<Outcome>, Refusal> run(std::vector<Glyph> glyphs, std::set<std::string> redrawIDs,
                                                     double mainScale = 1, double awayScale = 1) {
    // "own" is the one template icon named here, so the tints of both bars are read from it unless
    // a test also asks for it to be redrawn.
    return redraw(main, mainScale, 0, away, awayScale, 0, glyphs, redrawIDs, {"own"}, 7);
  }

  std::vector<Glyph> glyphsWithClock(double awayX, double awayWidth, bool resized) {
    return {glyph("far", 2, 4, 2, 4), glyph("own", 10, 4, 10, 4), glyph("clock", 20, 8, awayX, awayWidth, resized)};
  }

  Pixels main;
  Pixels away;
};

TEST_F(ForeignRedrawBar, RedrawsAnIconInPlace) {
  paint(away, 20, 28, 2, 6, kBlue);
  resetOffsetsTriedForTesting();
  const auto result = run(glyphsWithClock(20, 8, false), {"clock"});
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->has_value());
  const Outcome& outcome = **result;

  Pixels expected = main;
  // The whole height of the old icon is replaced by the strip, not just its inked rows. Rows 0, 1,
  // 6 and 7 turn clear like the other photo and lose the main background.
  paint(expected, 20, 28, 0, 8, kClear);
  paint(expected, 20, 28, 2, 6, kBlue);
  EXPECT_EQ(outcome.pixels, expected);
  EXPECT_EQ(outcome.changes, (std::vector<Change>{{"clock", 8, 8, 0}}));
  EXPECT_EQ(outcome.rowOffsetPx, 0);
  EXPECT_FALSE(outcome.retinted);
  // "far" and "own" are searched and "clock" is not, since a stale icon cannot tell how the two
  // bars are aligned: 2 * 63 = 126.
  EXPECT_EQ(offsetsTriedForTesting(), 2u * 7u * 9u) << "7 x 9 offsets for each unchanged icon at equal scales";
}

TEST_F(ForeignRedrawBar, AShrunkIconMovesEverythingLeftOfItRight) {
  // The new look is 4 wide against 8 before. The right edge stays at 28, so the strip fills
  // columns 24 to 27 and what lies left of it moves by 4: "far" from 2 to 6 and "own" from 10 to
  // 14.
  paint(away, 30, 34, 2, 6, kBlue);
  const auto result = run(glyphsWithClock(30, 4, true), {"clock"});
  ASSERT_TRUE(result.has_value() && result->has_value());
  const Outcome& outcome = **result;

  EXPECT_EQ(outcome.changes, (std::vector<Change>{{"clock", 8, 4, 4}}));
  EXPECT_TRUE(painted(outcome.pixels, 0, 4, 0, 8, kMainBackground)) << "the far left takes the background";
  EXPECT_TRUE(painted(outcome.pixels, 6, 10, 2, 6, kRed));
  EXPECT_TRUE(painted(outcome.pixels, 14, 18, 2, 6, kBlackTemplate));
  EXPECT_TRUE(painted(outcome.pixels, 24, 28, 2, 6, kBlue)) << "the right edge stays put";
  EXPECT_TRUE(painted(outcome.pixels, 24, 28, 0, 2, kClear)) << "the strip's own clear rows come along";
  EXPECT_TRUE(painted(outcome.pixels, 28, 40, 0, 8, kMainBackground));
}

TEST_F(ForeignRedrawBar, TargetsAreDrawnRightToLeftWithARunningShift) {
  // "clock" shrinks by 4 first, which takes the old "far" from 2..5 to 6..9. "far" must then be
  // replaced at its moved place; at its old columns the yellow would miss the icon.
  paint(away, 30, 34, 2, 6, kBlue);
  paint(away, 2, 6, 2, 6, kYellow);
  // "far" is listed first but drawn after "clock", where the shrink moved it.
  const auto result = run({glyph("far", 2, 4, 2, 4), glyph("own", 10, 4, 10, 4), glyph("clock", 20, 8, 30, 4, true),
                           glyph("mid", 15, 2, 15, 2)},
                          {"far", "clock"});
  ASSERT_TRUE(result.has_value() && result->has_value());
  const Outcome& outcome = **result;
  // The last number is the shift that one change causes, not the running total, so "far" reports 0
  // although it was drawn 4 to the right of its old place.
  EXPECT_EQ(outcome.changes, (std::vector<Change>{{"clock", 8, 4, 4}, {"far", 4, 4, 0}}));
  EXPECT_TRUE(painted(outcome.pixels, 0, 4, 0, 8, kMainBackground));
  EXPECT_TRUE(painted(outcome.pixels, 6, 10, 2, 6, kYellow));
  EXPECT_TRUE(painted(outcome.pixels, 14, 18, 2, 6, kBlackTemplate));
  EXPECT_TRUE(painted(outcome.pixels, 24, 28, 2, 6, kBlue));
}

TEST_F(ForeignRedrawBar, AGrownIconMovesTheLeftPartLeft) {
  // Growing from 8 to 10 with the right edge held at 28 starts the strip at 18. The left part
  // moves by -2 to make room, and "own" goes from 10 to 8.
  paint(away, 28, 38, 2, 6, kBlue);
  const auto result = run(glyphsWithClock(28, 10, true), {"clock"});
  ASSERT_TRUE(result.has_value() && result->has_value());
  const Outcome& outcome = **result;
  EXPECT_EQ(outcome.changes, (std::vector<Change>{{"clock", 8, 10, -2}}));
  EXPECT_TRUE(painted(outcome.pixels, 0, 4, 2, 6, kRed)) << "far moved from 2 to 0";
  EXPECT_TRUE(painted(outcome.pixels, 8, 12, 2, 6, kBlackTemplate));
  EXPECT_TRUE(painted(outcome.pixels, 18, 28, 2, 6, kBlue));
}

TEST_F(ForeignRedrawBar, RowOffsetIsTheMedianOfTheUnchangedIcons) {
  // In the other photo "far" and "mid" sit 2 rows higher, "own" where it was.
  away = picture(40, 8);
  // Ink in rows 0 to 3 here against rows 2 to 5 in the main photo asks for a move of 2 down. "own"
  // votes 0, and the mean of the three would be 4 / 3, so the expected 2 tells the median from the
  // mean.
  paint(away, 2, 6, 0, 4, kRed);
  paint(away, 10, 14, 2, 6, kBlackTemplate);
  paint(away, 15, 17, 0, 4, kYellow);
  paint(away, 20, 28, 0, 4, kBlue);
  paint(main, 15, 17, 2, 6, kYellow);
  const auto result =
      run({glyph("far", 2, 4, 2, 4), glyph("own", 10, 4, 10, 4), glyph("mid", 15, 2, 15, 2), glyph("clock", 20, 8, 20, 8)},
          {"clock"});
  ASSERT_TRUE(result.has_value() && result->has_value());
  EXPECT_EQ((*result)->rowOffsetPx, 2) << "sorted {0, 2, 2}: the middle one";
  EXPECT_TRUE(painted((*result)->pixels, 20, 28, 2, 6, kBlue)) << "the new strip is moved down to our rows";
  EXPECT_TRUE(painted((*result)->pixels, 20, 28, 0, 2, kMainBackground)) << "rows the strip does not reach";
}

TEST_F(ForeignRedrawBar, RecoloursOnlyWhenTheTintsDifferByMoreThan24) {
  struct Case {
    std::uint8_t awayGrey;
    bool retinted;
  };
  for (const Case c : {Case{24, false}, Case{25, true}}) {
    // The loop reuses one fixture object, so the photos are built anew to keep paint from the
    // first case out of the second.
    SetUp();
    // The own icon and the left half of "clock" share this grey, while the main bar's template is
    // black. The grey is thus also the tint difference: 24 is tolerated and 25 is recoloured.
    const Px awayTemplate{c.awayGrey, c.awayGrey, c.awayGrey, 255};
    paint(away, 10, 14, 2, 6, awayTemplate);
    paint(away, 20, 24, 2, 6, awayTemplate);
    paint(away, 24, 28, 2, 6, kRed);
    const auto result = run(glyphsWithClock(20, 8, false), {"clock"});
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ((*result)->retinted, c.retinted) << int(c.awayGrey);
    EXPECT_TRUE(painted((*result)->pixels, 20, 24, 2, 6, c.retinted ? kBlackTemplate : awayTemplate)) << int(c.awayGrey);
    EXPECT_TRUE(painted((*result)->pixels, 24, 28, 2, 6, kRed)) << "a coloured pixel keeps its colour";
  }
}

TEST_F(ForeignRedrawBar, RecolouringScalesAlphaByTheTints) {
  paint(main, 10, 14, 2, 6, {0, 0, 0, 200});  // our bar: black at 200
  paint(away, 10, 14, 2, 6, {100, 100, 100, 100});  // theirs: white at 100
  // The tints have alpha 200 against 100, so alpha is doubled on recolouring: 50 becomes 100, and
  // the colour becomes our black.
  paint(away, 20, 28, 2, 6, {50, 50, 50, 50});      // white at 50 becomes black at 100
  // Straight grey is 40 * 255 / 200 = 51, against a tint of 255, so this pixel is taken for the
  // icon's own colour and keeps its bytes, alpha included.
  paint(away, 20, 21, 2, 3, {40, 40, 40, 200});     // grey 51 is far from white: stays
  const auto result = run(glyphsWithClock(20, 8, false), {"clock"});
  ASSERT_TRUE(result.has_value() && result->has_value());
  EXPECT_TRUE((*result)->retinted);
  EXPECT_EQ(pixel((*result)->pixels, 21, 2), (Px{0, 0, 0, 100}));
  EXPECT_EQ(pixel((*result)->pixels, 20, 2), (Px{40, 40, 40, 200}));
}

TEST_F(ForeignRedrawBar, RefusesInTheOrderOfItsChecks) {
  Pixels solid = away;
  // One pixel of alpha 5 in the corner, outside the icons, is enough for the other bar to count as
  // solid.
  paint(solid, 0, 1, 0, 1, {30, 30, 30, 5});
  Pixels faintOwn = main;
  paint(faintOwn, 10, 14, 2, 6, {0, 0, 0, 63});
  const auto glyphs = glyphsWithClock(20, 8, false);

  struct Case {
    const char* why;
    std::expected<std::optional<Outcome>, Refusal> result;
    Refusal refusal;
  };
  // The rectangles miss by little: 36 + 5 ends at 41 in a photo 40 wide, and with the other
  // photo's origin at 5 an icon at 2 starts at -3. The refusal names the icon that failed.
  const std::vector<Case> cases = {
      {"solid other bar, though every icon lies inside it", redraw(main, 1, 0, solid, 1, 0, glyphs, {"clock"}, {"own"}, 0),
       Refusal::solidBar()},
      {"main range one column beyond the photo",
       redraw(main, 1, 0, away, 1, 0, {glyph("far", 2, 4, 2, 4), glyph("wide", 36, 5, 2, 4), glyph("clock", 20, 8, 20, 8)},
              {"clock"}, {"own"}, 0),
       Refusal::outsidePhoto("wide")},
      {"away range left of the photo", redraw(main, 1, 0, away, 1, 5, glyphs, {"clock"}, {"own"}, 0),
       Refusal::outsidePhoto("far")},
      {"a non-finite rectangle is outside",
       redraw(main, 1, 0, away, 1, 0, {glyph("nan", std::nan(""), 4, 2, 4), glyph("clock", 20, 8, 20, 8)}, {"clock"},
              {"own"}, 0),
       Refusal::outsidePhoto("nan")},
      {"no template icon of ours in view", redraw(main, 1, 0, away, 1, 0, glyphs, {"clock"}, {}, 0),
       Refusal::tintUnknown()},
      {"our template icon is the one redrawn", redraw(main, 1, 0, away, 1, 0, glyphs, {"clock", "own"}, {"own"}, 0),
       Refusal::tintUnknown()},
      {"only a faint template icon", redraw(faintOwn, 1, 0, away, 1, 0, glyphs, {"clock"}, {"own"}, 0),
       Refusal::tintUnknown()},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result.has_value()) << c.why;
    EXPECT_EQ(c.result.error(), c.refusal) << c.why;
  }
}

TEST_F(ForeignRedrawBar, BadPhotosAndScalesAreNoPhotoEvenWithNothingToRedraw) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Pixels shortBytes = main;
  shortBytes.rgba.pop_back();
  // 65536 x 16384 x 4 bytes is 2^32: a 32-bit count would wrap to the 0 bytes it holds.
  const Pixels wraps{{}, 65536, 16384};

  struct Case {
    const char* why;
    Pixels main;
    double mainScale;
    Pixels away;
    double awayScale;
  };
  const std::vector<Case> cases = {
      {"bytes missing", shortBytes, 1, away, 1},  {"empty main", Pixels{}, 1, away, 1},
      {"empty away", main, 1, Pixels{}, 1},       {"no rows", Pixels{{}, 4, 0}, 1, away, 1},
      {"wrapping size", wraps, 1, away, 1},            {"zero scale", main, 0, away, 1},
      {"negative scale", main, 1, away, -2},      {"NaN scale", main, nan, away, 1},
      {"infinite scale", main, 1, away, inf},
  };
  for (const Case& c : cases) {
    // The empty set matters as much as "clock": with nothing to redraw the call would otherwise
    // succeed, so it shows that photos and scales are checked before the targets.
    for (const std::set<std::string>& ids : {std::set<std::string>{"clock"}, std::set<std::string>{}}) {
      const auto result =
          redraw(c.main, c.mainScale, 0, c.away, c.awayScale, 0, glyphsWithClock(20, 8, false), ids, {"own"}, 0);
      ASSERT_FALSE(result.has_value()) << c.why;
      EXPECT_EQ(result.error(), Refusal::noPhoto()) << c.why;
    }
  }
}

TEST_F(ForeignRedrawBar, NoTargetsIsSuccessWithoutAnOutcomeBeforeOtherChecks) {
  // Three refusals are set up at once: a solid other bar, an icon at 100 in a photo 40 wide and no
  // template icon. With no target among the icons none of them is reported. "elsewhere" matches no
  // icon and counts as no target.
  Pixels solid = picture(40, 8, kBlackTemplate);
  for (const std::set<std::string>& ids : {std::set<std::string>{}, std::set<std::string>{"elsewhere"}}) {
    const auto result = redraw(main, 1, 0, solid, 1, 0, {glyph("off", 100, 4, 100, 4)}, ids, {}, 0);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
  }
}

// Our bar at 2x, the other at 1x: strips are doubled and the offsets searched twice as far.
TEST(DodiRerForeignRedraw, RedrawAcrossPixelDensities) {
  // At 2x this photo is 10 points wide, as the other is at 1x. An icon at point 6 with width 2
  // takes pixels 12 to 15 here and 6 to 7 there.
  Pixels main = picture(20, 8);
  paint(main, 2, 6, 2, 6, kBlackTemplate);
  paint(main, 12, 16, 2, 6, kGreen);
  Pixels away = picture(10, 4);
  paint(away, 1, 3, 1, 3, kBlackTemplate);
  paint(away, 6, 8, 1, 3, kBlue);

  resetOffsetsTriedForTesting();
  const auto result =
      redraw(main, 2, 0, away, 1, 0, {glyph("own", 1, 2, 1, 2), glyph("clock", 6, 2, 6, 2)}, {"clock"}, {"own"}, 0);
  ASSERT_TRUE(result.has_value() && result->has_value());
  // The limits double to 6 and 8, giving 13 by 17 offsets, for the one unchanged icon.
  EXPECT_EQ(offsetsTriedForTesting(), 13u * 17u);
  EXPECT_EQ((*result)->rowOffsetPx, 0);
  // Widths are reported in points: the strip is 4 pixels wide here but the change says 2.
  EXPECT_EQ((*result)->changes, (std::vector<Change>{{"clock", 2, 2, 0}}));
  EXPECT_TRUE(painted((*result)->pixels, 12, 16, 2, 6, kBlue));
  EXPECT_TRUE(painted((*result)->pixels, 12, 16, 0, 2, kClear));
  EXPECT_TRUE(painted((*result)->pixels, 2, 6, 2, 6, kBlackTemplate));
}

// The strip is placed so that where the icon's ink really ends in the other photo lands on the
// old right edge; the cut runs to the next whole column.
TEST(DodiRerForeignRedraw, StripRightEdgeKeepsTheSubPixelRemainder) {
  struct Case {
    double awayWidth;
    int firstStripColumn;
  };
  // The cut takes three columns in both cases, since 12.6 and 12.4 both run on to 13. Putting the
  // true end on the old right edge 14 starts the strip at 14 - 2.6 = 11.4, rounded to 11, or at 14
  // - 2.4 = 11.6, rounded to 12.
  for (const Case c : {Case{2.6, 11}, Case{2.4, 12}}) {
    Pixels main = picture(20, 4);
    paint(main, 2, 4, 0, 4, kBlackTemplate);
    paint(main, 10, 14, 0, 4, kGreen);
    Pixels away = picture(20, 4);
    paint(away, 2, 4, 0, 4, kBlackTemplate);
    paint(away, 10, 13, 1, 3, kBlue);
    const auto result = redraw(main, 1, 0, away, 1, 0, {glyph("own", 2, 2, 2, 2), glyph("clock", 10, 4, 10, c.awayWidth)},
                               {"clock"}, {"own"}, 0);
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_TRUE(painted((*result)->pixels, 10, c.firstStripColumn, 0, 4, kClear)) << c.awayWidth;
    EXPECT_TRUE(painted((*result)->pixels, c.firstStripColumn, 14, 1, 3, kBlue)) << c.awayWidth;
    // With width 2.4 the third column would land on 14, past the old right edge. It is cut off
    // there, so what stands right of the icon is not overwritten.
    EXPECT_TRUE(painted((*result)->pixels, 14, 20, 0, 4, kClear)) << c.awayWidth;
  }
}

}  // namespace
