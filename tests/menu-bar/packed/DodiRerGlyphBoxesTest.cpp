/*
 * Checks the geometry that turns photographed menu bar ink into one box per item, using small
 * synthetic pixel buffers and exact expected rectangles. The first tests follow a box through its
 * stages: frames are freed of overlaps, ink is searched inside them, then boxes are trimmed, grown
 * or split against their neighbours. The later ones feed hand-written frames, boxes, alphas and
 * column positions to the checks that judge such results. Nothing is shared between tests, since
 * each one builds its own canvas. Canvas drawing is in pixels while frames and boxes are in
 * points, so the two differ wherever a canvas has a scale of 2.
 */
#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include <gtest/gtest.h>

namespace {

using namespace DodiRerGlyphBoxes;
using platform::Rect;

// A glyph photograph drawn by hand: transparent, with ink painted where a test wants it.
struct Canvas {
  int w;
  int h;
  double scale = 1;
  platform::Point origin{0, 0};
  // Sized from w and h, which must stay declared above it because members are initialised in
  // declaration order. Each pixel takes four bytes with alpha last.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 0);

  // Both ranges are half-open, and a negative y1 means down to the bottom row. Only alpha is
  // written, replacing what was there, so a later call can overpaint an earlier one. Nothing is
  // clipped, so the ranges must lie inside the canvas.
  Canvas& ink(int x0, int x1, int y0 = 0, int y1 = -1, std::uint8_t alpha = 255) {
    if (y1 < 0) y1 = h;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) bytes[static_cast<std::size_t>((y * w + x) * 4 + 3)] = alpha;
    return *this;
  }
  Photo photo() const { return {bytes, w, h, origin, scale}; }
};

// Takes edges rather than a size, as box() below does, so that expected results can be read as
// spans. The default bottom of 10 is lower than the 4-row canvases reach.
Frame frame(std::string id, double x0, double x1, double y0 = 0, double y1 = 10) {
  return {std::move(id), Rect::make(x0, y0, x1 - x0, y1 - y0)};
}
Box box(std::string id, double x0, double x1, double y0 = 0, double y1 = 10) {
  return {std::move(id), Rect::make(x0, y0, x1 - x0, y1 - y0)};
}

TEST(GlyphBoxesSeed, OverlapsBelongToNeitherAndContainmentIsLeftAlone) {
  // The shared strip 16 to 20 is taken from both: a ends where b began, and b starts where a
  // ended.
  EXPECT_EQ(seedFrames({frame("a", 0, 20), frame("b", 16, 40)}),
            (std::vector<Frame>{frame("a", 0, 16), frame("b", 20, 40)}));
  EXPECT_EQ(seedFrames({frame("a", 0, 40), frame("b", 10, 20)}),
            (std::vector<Frame>{frame("a", 0, 40), frame("b", 10, 20)}));
  // A frame squeezed from both sides to nothing keeps its own rectangle.
  EXPECT_EQ(seedFrames({frame("a", 0, 15), frame("b", 10, 20), frame("c", 14, 30)})[1], frame("b", 10, 20));
}

TEST(GlyphBoxesSearch, FindsInkInsideEachFrameSortedByLeftEdge) {
  Canvas c{40, 10, 2};
  // At scale 2, pixel column 9 in rows 2 to 5 becomes 4.5 to 5 by 1 to 3 points, and columns 30 to
  // 33 become 15 to 17. The frames are passed right to left to show that the result is sorted.
  c.ink(9, 10, 2, 6).ink(30, 34, 1, 9);
  const auto found = boxes(c.photo(), {frame("right", 14, 18, 0, 5), frame("edge", 0, 5, 0, 5), frame("blank", 6, 8)});
  ASSERT_EQ(found.size(), 2u);
  // Ink on the frame's last column only gives a box one pixel wide there.
  EXPECT_EQ(found[0], box("edge", 4.5, 5, 1, 3));
  EXPECT_EQ(found[1], box("right", 15, 17, 0.5, 4.5));
  EXPECT_TRUE(boxes(c.photo(), {}).empty());
  EXPECT_TRUE(boxes(c.photo(), {frame("off", 50, 60)}).empty());
  // Ten bytes cannot hold 40 by 10 pixels, and such a photo gives no boxes at all.
  EXPECT_TRUE(boxes(Photo{std::span(c.bytes).first(10), 40, 10, {}, 2}, {frame("a", 0, 20)}).empty());
}

TEST(GlyphBoxesSpill, CutsInkThatRunsIntoANeighbourAtTheFirstBlankColumn) {
  Canvas c{60, 4};
  // Item a's glyph is 5..12, a blank at 13, then ink runs on without a gap from 14 into b's frame.
  c.ink(5, 13).ink(14, 30).ink(35, 40);
  const std::vector<Frame> frames{frame("a", 4, 20), frame("b", 20, 32)};
  // The last argument limits how far the ink is followed past a box's edge.
  const auto trimmed = spillTrimmed({box("a", 5, 20, 0, 4), box("b", 20, 30, 0, 4)}, frames, c.photo(), 24);
  EXPECT_EQ(trimmed[0], box("a", 5, 13, 0, 4));
  // b's left ink is joined to a's frame, but no blank column follows inside b, so it stays.
  EXPECT_EQ(trimmed[1], box("b", 20, 30, 0, 4));

  // Ink that stops at a blank column before the neighbour keeps the width.
  Canvas clean{60, 4};
  clean.ink(5, 18).ink(22, 30);
  EXPECT_EQ(spillTrimmed({box("a", 5, 18, 0, 4)}, frames, clean.photo(), 24)[0], box("a", 5, 18, 0, 4));
  EXPECT_EQ(spillTrimmed({box("a", 5, 18, 0, 4)}, {}, clean.photo(), 24)[0], box("a", 5, 18, 0, 4));
}

TEST(GlyphBoxesSpill, LeftSpillsWalkedJoinsAndPhotoEdges) {
  // a's glyph spills right into b's frame and meets b's glyph after one blank column.
  Canvas c{60, 4};
  c.ink(10, 25).ink(26, 35);
  const std::vector<Frame> frames{frame("a", 0, 20), frame("b", 20, 40)};
  // The search stops at the frames, so it yields a at 10 to 20 and b at 20 to 35. Column 25 is
  // blank, hence b is cut to start at 26, while a has no blank column of its own and stays.
  const auto found = boxes(c.photo(), frames);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(spillTrimmed(found, frames, c.photo(), 24),
            (std::vector<Box>{box("a", 10, 20, 0, 4), box("b", 26, 35, 0, 4)}));

  // Ink that reaches the neighbour's frame only through a walk beyond the box's edge.
  Canvas w{60, 4};
  w.ink(5, 12).ink(13, 32);
  const std::vector<Frame> apart{frame("a", 0, 20), frame("b", 30, 50)};
  // From a's edge at 20 the ink must be followed for 10 columns to reach b's frame at 30. A limit
  // of 24 allows that and the box is cut at blank column 12; a limit of 5 does not, so the box
  // stays whole.
  EXPECT_EQ(spillTrimmed({box("a", 5, 20, 0, 4)}, apart, w.photo(), 24)[0], box("a", 5, 12, 0, 4));
  EXPECT_EQ(spillTrimmed({box("a", 5, 20, 0, 4)}, apart, w.photo(), 5)[0], box("a", 5, 20, 0, 4));

  // A box past the photograph's edge is cut to it.
  EXPECT_EQ(spillTrimmed({box("a", -5, 12, 0, 4)}, apart, w.photo(), 24)[0], box("a", 0, 12, 0, 4));
}

TEST(GlyphBoxesSpill, InkEverywhereChangesNothing) {
  Canvas c{40, 4};
  c.ink(0, 40);
  const std::vector<Frame> frames{frame("a", 0, 20), frame("b", 20, 40)};
  const auto found = boxes(c.photo(), frames);
  // Without a single blank column there is no place to cut, although both boxes touch each other's
  // frame.
  EXPECT_EQ(spillTrimmed(found, frames, c.photo(), 24), found);
}

TEST(GlyphBoxesGrow, ExtendsOverTouchingInkWithinTheLimitAndNeighbours) {
  Canvas c{200, 4};
  c.ink(0, 200);
  // Reach 4 px each side; never into the next box as it came in, nor past the previous grown edge.
  const auto out = grown({box("b", 50, 60, 0, 4), box("a", 10, 20, 0, 4), box("c", 62, 70, 0, 4)}, c.photo(), 4);
  EXPECT_EQ(out, (std::vector<Box>{box("a", 6, 24, 0, 4), box("b", 46, 62, 0, 4), box("c", 62, 74, 0, 4)}));

  Canvas gap{100, 4};
  gap.ink(10, 30);
  // The limit of 100 is never used up, since growth ends where the ink does, at 10 and 30.
  EXPECT_EQ(grown({box("a", 15, 20, 0, 4)}, gap.photo(), 100)[0], box("a", 10, 30, 0, 4));
}

TEST(GlyphBoxesSplit, SharesOverlapsAtTheMiddle) {
  Canvas c{100, 4};
  c.ink(0, 100);
  struct Case {
    double a0, a1, b0, b1, cut;
  };
  // The overlaps have their middles at 25, 20.5 and 20.5, yet the cuts are 25, 20 and 21. A half
  // pixel therefore does not always go the same way, and a change to the rounding will show up
  // here.
  for (const Case& k : {Case{10, 30, 20, 40, 25}, Case{10, 30, 11, 31, 20}, Case{10, 21, 20, 40, 21}}) {
    // The boxes go in 10 high and come out 4 high, the height of the inked photo.
    const auto out = splitOverlaps({box("b", k.b0, k.b1), box("a", k.a0, k.a1)}, c.photo());
    EXPECT_EQ(out, (std::vector<Box>{box("a", k.a0, k.cut, 0, 4), box("b", k.cut, k.b1, 0, 4)})) << k.cut;
  }
  // A containment anywhere leaves every box unsplit, only sorted.
  const std::vector<Box> contained{box("a", 10, 30), box("b", 20, 40), box("c", 35, 38)};
  EXPECT_EQ(splitOverlaps(contained, c.photo()), contained);
}

TEST(GlyphBoxesOverlaps, OnlyDirectNeighboursAreCompared) {
  // Sorted by left edge the order is A, B, C. A and C share 9 to 10, but B stands between them, so
  // that pair is not reported.
  EXPECT_EQ(overlaps({box("C", 9, 20), box("A", 0, 10), box("B", 5, 8)}),
            (std::vector<std::pair<std::string, std::string>>{{"A", "B"}}));
  EXPECT_TRUE(overlaps({box("A", 0, 10)}).empty());
}

TEST(GlyphBoxesFootFade, RampsDownToTheLastBarRow) {
  const auto alphas = FootFade{32, 48, 2}.alphas(50);
  ASSERT_EQ(alphas.size(), 50u);
  EXPECT_EQ(alphas[0], 255);
  EXPECT_EQ(alphas[31], 255);
  // The values fit 255 × (47 − row) / 16, rounded: row 32 gives 239.06 and row 46 gives 15.94.
  // Zero is thus reached on row 47, one before the end value of 48.
  EXPECT_EQ(alphas[32], 239);
  EXPECT_EQ(alphas[46], 16);
  EXPECT_EQ(alphas[47], 0);
  EXPECT_EQ(alphas[49], 0);
  EXPECT_TRUE((FootFade{32, 48, 2}.alphas(0).empty()));
}

TEST(GlyphInkChecks, LostAndOffFrameInk) {
  const std::vector<Frame> before{frame("a", 0, 10), frame("b", 20, 30), frame("c", 40, 50)};
  const std::vector<Frame> now{frame("a", 0.4, 10.4), frame("b", 20.5, 30.5), frame("c", 40, 50.5), frame("d", 60, 70)};
  // An item counts as lost only if its frame stayed put while its ink vanished. A shift of 0.4
  // still counts as staying, whereas b's shift of 0.5 and c's widening by 0.5 excuse them.
  EXPECT_EQ(lostInk(before, {"a", "b", "c"}, now, {}), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(lostInk(before, {"b"}, {frame("a", 0, 10)}, {}).empty());
  EXPECT_TRUE(lostInk(before, {"a"}, {frame("a", 0, 10)}, {box("a", 1, 2)}).empty());

  const std::vector<Frame> own{frame("q", 100, 120), frame("n", 200, 207)};
  // Here n has no box, and an item without one is not reported.
  EXPECT_TRUE(ownInkOffFrame({box("q", 104, 116)}, own, {"q", "n"}).empty());
  // The gap between frame and ink is 9.5 on the left here and 9.5 on the right in the next case,
  // and either is reported. The 6 points left of n's ink are accepted.
  EXPECT_EQ(ownInkOffFrame({box("q", 109.5, 116)}, own, {"q"}), (std::vector<std::string>{"q"}));
  EXPECT_EQ(ownInkOffFrame({box("q", 104, 110.5)}, own, {"q"}), (std::vector<std::string>{"q"}));
  EXPECT_TRUE(ownInkOffFrame({box("n", 206, 207)}, own, {"n"}).empty());
}

TEST(GlyphInkChecks, UnresolvedOverlaps) {
  using Kind = UnresolvedOverlapDisposition::Kind;
  EXPECT_EQ(unresolvedOverlapDisposition({box("x", 0, 10)}, {"own"}).kind, Kind::refuse);
  EXPECT_EQ(unresolvedOverlapDisposition({box("x", 0, 10), box("own", 500, 520)}, {"own"}).kind, Kind::none);
  // x and y overlap, but both end before the own icon at 500, so the answer carries their right
  // end, 430. Once y reaches 501 there is no such clear side.
  EXPECT_EQ(unresolvedOverlapDisposition({box("x", 400, 420), box("y", 415, 430), box("own", 500, 520)}, {"own"}),
            (UnresolvedOverlapDisposition{Kind::leftOfOwnIcons, 430}));
  EXPECT_EQ(unresolvedOverlapDisposition({box("x", 400, 420), box("y", 415, 501), box("own", 500, 520)}, {"own"}).kind,
            Kind::refuse);
}

TEST(GlyphInkChecks, RestingRightEdge) {
  // The recorded right edge is 1400 + 24 = 1424, and 30 matches the width of r's frame below.
  const RestingRightEdge rest{1512, Rect::make(1400, 2, 24, 18), 30};
  const std::vector<Frame> frames{frame("r", 1395, 1425)};
  // 12 pt short with the same frame width: x and width come back from the record.
  auto out = restoringRestingRightEdge({box("l", 1300, 1320), box("r", 1390, 1412, 3, 19)}, frames, 1512, rest);
  // Only x and width come from the record; y and height stay those of the new box.
  EXPECT_EQ(out.boxes[1].rect, Rect::make(1400, 3, 24, 16));
  EXPECT_EQ(out.resting, rest);
  // With a changed frame width the box only moves right.
  out = restoringRestingRightEdge({box("r", 1390, 1412, 3, 19)}, {frame("r", 1395, 1420)}, 1512, rest);
  // The box keeps its width of 22 and moves by 12, so its right edge lands on 1424 again.
  EXPECT_EQ(out.boxes[0].rect, Rect::make(1402, 3, 22, 16));
  // 12.5 pt short, at the edge, or another screen: the record is replaced.
  for (const double maxX : {1411.5, 1424.0}) {
    out = restoringRestingRightEdge({box("r", 1390, maxX)}, frames, 1512, rest);
    EXPECT_EQ(out.boxes[0], box("r", 1390, maxX));
    EXPECT_EQ(out.resting, (RestingRightEdge{1512, Rect::make(1390, 0, maxX - 1390, 10), 30}));
  }
  EXPECT_EQ(restoringRestingRightEdge({box("r", 1390, 1412)}, frames, 1728, rest).resting->screenMaxX, 1728);
  EXPECT_EQ(restoringRestingRightEdge({}, frames, 1512, std::nullopt).resting, std::nullopt);
}

TEST(GlyphInkChecks, FaintEdgesAndUnlistedInk) {
  Canvas c{40, 10, 2};
  // Alpha 40 is still faint and 41 is not, so pixel column 4 is the only firm ink in a. That
  // leaves four faint pixels on either side within 0 to 9, which is 2 points each. The second box
  // has no firm ink and gets no entry.
  c.ink(0, 10, 0, 10, 40).ink(4, 5, 3, 4, 41).ink(20, 30, 0, 10, 30);
  const auto edges = faintEdges({box("a", 0, 4.5), box("faint", 10, 15)}, c.photo());
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges.at("a"), (FaintEdge{2, 2}));

  Canvas u{60, 10, 2};
  u.ink(20, 28, 2, 6).ink(40, 41, 1, 2);
  // The positions are in points and unsorted. Those at 10, 11 and 13.5 join into one box ending at
  // 14, as the last column is half a point wide, while the lone 20 yields nothing.
  const auto found = unlistedInkBoxes(u.photo(), {20, 13.5, 10, 11}, 3, 4);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], box("u0", 10, 14, 1, 3));
}

TEST(GlyphInkChecks, FadedAndDimmedBoundaries) {
  // Alpha 128 is not faded, and neither is 1. The next case shows that 120-like dimness needs a
  // bright item beside it: with 199 as the highest alpha, nothing is reported.
  EXPECT_EQ(fadedIDs({{"a", 255}, {"b", 120}, {"c", 128}, {"d", 1}}), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(fadedIDs({{"a", 199}, {"b", 20}}).empty());
  EXPECT_EQ(fadedDrawnIDs({{"a", 255}, {"b", 120}, {"c", 100}}, {"c"}), (std::vector<std::string>{"c"}));
  // 153 is exactly 60 percent of 255 and passes, while 152 is reported. A fall from 1 to 0 is
  // ignored, as is d, which has no accepted value.
  EXPECT_EQ(dimmedSinceAccepted({{"a", 152}, {"b", 153}, {"c", 0}, {"d", 0}}, {{"a", 255}, {"b", 255}, {"c", 1}}),
            (std::vector<Dimming>{{"a", 255, 152}}));
}

TEST(GlyphSolidShots, SolidDetectionAtTwoPercent) {
  auto shot = [](int pixels, int clearSamples) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pixels * 4), 255);
    // Clears the alpha of every seventh pixel, 28 bytes apart, so that each cleared pixel falls on
    // one that the check samples.
    for (int i = 0; i < clearSamples; ++i) bytes[static_cast<std::size_t>(i * 28 + 3)] = 7;
    return bytes;
  };
  EXPECT_FALSE(barShotIsSolid(std::vector<std::uint8_t>(3, 255)));
  EXPECT_TRUE(barShotIsSolid(shot(700, 0)));
  // One in 50 is exactly 2 percent and already too much; one in 51 is just under it.
  EXPECT_FALSE(barShotIsSolid(shot(50 * 7, 1)));  // 1 clear sample in 50
  EXPECT_TRUE(barShotIsSolid(shot(51 * 7, 1)));   // 1 clear sample in 51
}

TEST(GlyphSolidShots, InkByColourDifference) {
  Canvas c{4, 3};
  for (std::size_t i = 0; i < c.bytes.size(); ++i) c.bytes[i] = 100;
  c.bytes[0] = 148;                  // exactly 48: not ink
  c.bytes[4 * 2 + 1] = 149;          // 49: ink
  c.bytes[(2 * 4 + 3) * 4 + 2] = 0;  // last row, column 3
  EXPECT_EQ(solidShotInk(c.bytes, 4), 2);
  EXPECT_EQ(solidShotInk(c.bytes, 1), 0);
  // With the lower threshold of 16 the difference of 48 in column 0 counts too. Passing a height
  // of 2 leaves out the last row and with it column 3.
  EXPECT_EQ(solidInkColumns(c.bytes, 4, 3, 16), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(solidInkColumns(c.bytes, 4, 2, 16), (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(solidInkColumns(c.bytes, 4, 1, 16).empty());
  // Four rows would need 64 bytes and the canvas has 48, so the result is empty.
  EXPECT_TRUE(solidInkColumns(c.bytes, 4, 4, 16).empty());
}

std::vector<double> columns(double lo, double hi) {
  std::vector<double> out;
  // The upper end is included, and steps of 0.5 are exact in binary, so the last value is not lost
  // to rounding.
  for (double x = lo; x <= hi; x += 0.5) out.push_back(x);
  return out;
}

TEST(GlyphMenusEnd, DrawnAndCoveredEnds) {
  auto ink = columns(110, 120);
  const auto far = columns(230, 270);
  ink.insert(ink.end(), far.begin(), far.end());
  EXPECT_EQ(drawnMenusEnd({200, 100}, ink), 100);
  // The same ink gives no answer when 100 is the only candidate.
  EXPECT_EQ(drawnMenusEnd({100}, ink), std::nullopt);
  auto withMiddle = ink;
  const auto middle = columns(180, 185);
  withMiddle.insert(withMiddle.end(), middle.begin(), middle.end());
  EXPECT_EQ(drawnMenusEnd({100, 200}, withMiddle), 100);
  // Both pass the first pass: no answer.
  EXPECT_EQ(drawnMenusEnd({100, 101}, columns(110, 115)), std::nullopt);

  EXPECT_EQ(coveredMenusEnd({320, 300}, 340, {}), 300);
  // Ink at 299, just left of the lowest candidate, is enough to fall back to 340.
  EXPECT_EQ(coveredMenusEnd({320, 300}, 340, {299}), 340);
  EXPECT_EQ(coveredMenusEnd({}, 340, {}), 340);
  EXPECT_EQ(coveredMenusEnd({340}, 340, {}), 340);
}

}  // namespace
