#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Screen.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;
using platform::Image;
using platform::Rect;

namespace {

// A bar stretch from x 100 to 300 photographed at 2x (400 x 80 pixels): "hid" left of our own
// icon is covered, our "own" icon packs up against "keep", which stays live. With a gap cap of
// 4 pt, "own" is drawn at 220..236 and the cover spans 100..236.
class DodiRerCoverPackTest : public covertest::CoverWorldTest {
 protected:
  static constexpr double kScale = 2;
  static constexpr int kWidthPx = 400;
  static constexpr int kHeightPx = 80;
  static constexpr int kStrayRow = 40;

  struct Icon {
    std::string id;
    double x = 0;
    double width = 16;
    bool own = false;
    std::optional<std::string> key = {};
    bool inked = true;
    double minY = 4;  // where its ink box starts
    int peak = 255;
  };

  void SetUp() override {
    CoverWorldTest::SetUp();
    PackedCover::spacingReference().reset();
  }
  void TearDown() override {
    PackedCover::spacingReference().reset();
    CoverWorldTest::TearDown();
  }

  // One column of stray ink, `alpha` strong, in the middle row.
  void stray(int column, std::uint8_t alpha = 255) {
    glyphs->setPixel(column, kStrayRow, Image::premultiplied(0, 0, 0, alpha));
  }
  void strays(int first, int count) {
    for (int c = first; c < first + count; ++c) stray(c);
  }

  static Rect inkRect(const Icon& icon) { return Rect::make(icon.x, icon.minY, icon.width, 16); }

  TightInkReading inkReading() {
    for (const auto& icon : icons) {
      if (!icon.inked || icon.minY < 0) continue;
      glyphs->fill(platform::PixelRect{px(icon.x), static_cast<int>(icon.minY * kScale), static_cast<int>(icon.width * kScale),
                                       32},
                   Image::premultiplied(255, 255, 255, 255));
    }
    TightInkReading ink;
    ink.glyphBytes = DodiRerCapture::rgba(glyphs);
    ink.widthPx = glyphs->width();
    ink.heightPx = glyphs->height();
    for (const auto& icon : icons) {
      ink.itemFrames.push_back({icon.id, Rect::make(icon.x - 2, 0, icon.width + 4, 24)});
      if (icon.own) ink.ownIDs.insert(icon.id);
      if (!icon.inked) continue;
      ink.inkBoxes.push_back({icon.id, inkRect(icon)});
      ink.inkPeaks.push_back({icon.id, icon.peak});
    }
    ink.keptBoxes = ink.inkBoxes;
    return ink;
  }

  cover::TightState request(const platform::Screen& screen) const {
    cover::TightState state;
    state.inputs.screen = screen;
    state.inputs.regionMinX = 100;
    state.inputs.capPt = 4;
    state.inputs.appleArrow = appleArrow;
    for (const auto& icon : icons) state.inputs.items.push_back({icon.id, inkRect(icon), icon.own, icon.key});
    state.inputs.items.insert(state.inputs.items.end(), extraItems.begin(), extraItems.end());
    state.region = Rect::make(100, 0, 200, kHeightPx / kScale);
    state.scale = kScale;
    state.barHeightPt = barHeightPt;
    return state;
  }

  std::expected<TightPacking, TightCoverGap> pack(bool adoptUnlisted = false) {
    return packOn(platform::Screens::all().front(), adoptUnlisted);
  }
  std::expected<TightPacking, TightCoverGap> packOn(const platform::Screen& screen, bool adoptUnlisted = false) {
    auto background = Image::make(backgroundWidthPx, kHeightPx, kScale);
    background->fill(Image::premultiplied(90, 90, 90, 255));
    DodiRerCaptureSet set;
    set.background = background;
    set.glyphs = glyphs;
    set.rectPt = Rect::make(100, 0, 200, kHeightPx / kScale);
    set.scale = kScale;
    ink = inkReading();
    state = request(screen);
    return cover.packed().packTight(set, state, ink, adoptUnlisted);
  }

  static int px(double x) { return static_cast<int>((x - 100) * kScale); }

  DodiRerCoverController cover;
  std::vector<Icon> icons = {{"hid", 120, 16, false, "k-hid"}, {"own", 200, 16, true, "k-own"},
                             {"keep", 240, 16, false, "k-keep"}};
  std::shared_ptr<Image> glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  int backgroundWidthPx = kWidthPx;
  double barHeightPt = 24;
  std::optional<Rect> appleArrow;
  std::vector<TightBarItem> extraItems;  // listed in the request only
  TightInkReading ink;
  cover::TightState state;
};

TEST_F(DodiRerCoverPackTest, PacksOurIconUpToTheLiveOneAndCutsTheBand) {
  const auto packed = pack();
  ASSERT_TRUE(packed) << static_cast<int>(packed.error().kind);
  EXPECT_EQ(packed->layout.hidden, std::vector<std::string>{"hid"});
  ASSERT_EQ(packed->layout.drawn.size(), 1u);
  EXPECT_EQ(packed->layout.drawn[0].dest, Rect::make(220, 4, 16, 16));
  EXPECT_EQ(packed->layout.live, std::vector<std::string>{"keep"});
  EXPECT_EQ(packed->layout.coverMinX, 100);
  EXPECT_EQ(packed->layout.coverMaxX, 236);
  EXPECT_TRUE(packed->unlisted.empty());
  EXPECT_TRUE(state.unlisted.empty());

  // The band is the bar (24 pt) from the cover's left edge to its right, cut from the picture.
  EXPECT_EQ(packed->cutOutPx, Rect::make(0, 0, 272, 48));
  ASSERT_TRUE(packed->composed && packed->cutOut);
  EXPECT_EQ(packed->composed->width(), kWidthPx);
  EXPECT_EQ(packed->cutOut->width(), 272);
  EXPECT_EQ(packed->cutOut->height(), 48);
  const platform::Pixel white = Image::premultiplied(255, 255, 255, 255);
  const platform::Pixel grey = Image::premultiplied(90, 90, 90, 255);
  EXPECT_EQ(packed->cutOut->pixel(px(221), 20), white);  // our icon at its packed place
  EXPECT_EQ(packed->cutOut->pixel(px(201), 20), grey);   // and gone from where it was
  EXPECT_EQ(packed->cutOut->pixel(px(121), 20), grey);   // the covered icon is not drawn

  const std::string text = log();
  EXPECT_THAT(text, HasSubstr("COVER showTight  items 3  boxed 3  drawn 1  span 100.0..236.0"));
  EXPECT_THAT(text, Not(HasSubstr("REFUSED")));
  EXPECT_THAT(text, Not(HasSubstr("SPACING")));
  EXPECT_EQ(cover.packed().settleWork(), nullptr);
}

TEST_F(DodiRerCoverPackTest, UnclaimedInkRefusesFromFourColumns) {
  // Three stray columns stand between our icon's packed place and the live icon; each row adds
  // one more column of its own (or none) and says whether the cover refuses.
  struct Case {
    const char* why;
    std::optional<int> column;
    std::uint8_t alpha;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"three columns", std::nullopt, 255, false},
      {"a fourth column", 260, 255, true},
      {"alpha 1 is no ink", 260, 1, false},
      {"alpha 2 is ink", 260, 2, true},
      {"one column left of our box is its fringe", px(200) - 1, 255, false},
      {"two columns left is not", px(200) - 2, 255, true},
      {"one column right of our box is its fringe", px(216), 255, false},
      {"two columns right is not", px(216) + 1, 255, true},
      {"past the cover's right edge is not scanned", px(236), 255, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    resetWorld();
    glyphs = Image::make(kWidthPx, kHeightPx, kScale);
    stray(250);
    stray(252);
    stray(254);
    if (c.column) stray(*c.column, c.alpha);
    const auto packed = pack();
    EXPECT_EQ(!packed.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(packed.error(), TightCoverGap::unclaimedInk(4));
    }
  }
}

TEST_F(DodiRerCoverPackTest, InkFarLeftOfOurIconsIsNotScannedAndTheArrowIsClaimed) {
  // 4 columns ending more than 2 pt left of our ink: inside the cover, but not looked at.
  strays(px(200) - 8, 4);
  EXPECT_TRUE(pack());

  // Under the system's overflow arrow the ink is the arrow's.
  resetWorld();
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  strays(250, 6);
  appleArrow = Rect::make(225, 2, 4, 20);
  EXPECT_TRUE(pack());
  appleArrow.reset();
  EXPECT_EQ(pack().error(), TightCoverGap::unclaimedInk(6));
}

TEST_F(DodiRerCoverPackTest, UnclaimedLineGivesEightPositionsTheCoverAndTheBoxes) {
  strays(px(220), 10);  // x 220.0 to 224.5
  const auto packed = pack();
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error(), TightCoverGap::unclaimedInk(10));
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: unclaimed ink, 10 columns at 220.0 220.5 221.0 221.5 222.0 222.5 "
                               "223.0 223.5 (cover 100.0..236.0) boxes hid 120.0..136.0, own 200.0..216.0, keep "
                               "240.0..256.0\n"));
  EXPECT_THAT(log(), Not(HasSubstr("COVER showTight")));
}

TEST_F(DodiRerCoverPackTest, AdoptsUnlistedInkThatPacksAsAnIcon) {
  // A 6 pt icon nobody listed, between our icon and the live one.
  glyphs->fill(platform::PixelRect{px(222), 10, 12, 20}, Image::premultiplied(200, 200, 200, 255));
  EXPECT_EQ(pack().error(), TightCoverGap::unclaimedInk(12));
  EXPECT_THAT(log(), Not(HasSubstr("UNLISTED")));

  const auto packed = pack(true);
  ASSERT_TRUE(packed) << static_cast<int>(packed.error().kind);
  ASSERT_EQ(packed->unlisted.size(), 1u);
  EXPECT_EQ(packed->unlisted[0].rect.minX(), 222);
  EXPECT_EQ(packed->unlisted[0].rect.maxX(), 228);
  EXPECT_EQ(state.unlisted, packed->unlisted);
  // Packed with the row: our icon, the adopted one, then the live icon.
  ASSERT_EQ(packed->layout.drawn.size(), 2u);
  EXPECT_EQ(packed->layout.drawn[0].id, "own");
  EXPECT_EQ(packed->layout.drawn[1].id, packed->unlisted[0].id);
  EXPECT_EQ(packed->layout.drawn[1].dest.minX(), 230);
  EXPECT_THAT(log(), HasSubstr("UNLISTED icons packed from the photo: " + packed->unlisted[0].id + " 222.0..228.0\n"));
  // The report counts the adopted box among the boxes found.
  EXPECT_THAT(log(), HasSubstr("COVER showTight  items 3  boxed 4  drawn 2"));
}

TEST_F(DodiRerCoverPackTest, AdoptionThatStillLeavesInkRefusesWithTheFirstCount) {
  // An adoptable 6 pt run, and a 2 pt run (4 columns) too narrow to be an icon, 4 pt away.
  glyphs->fill(platform::PixelRect{px(218), 10, 12, 20}, Image::premultiplied(200, 200, 200, 255));
  strays(px(228), 4);
  const auto packed = pack(true);
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error(), TightCoverGap::unclaimedInk(16));
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: unclaimed ink, 16 columns at 218.0 "));
  EXPECT_THAT(log(), HasSubstr("(cover 100.0..236.0)"));
  EXPECT_THAT(log(), Not(HasSubstr("UNLISTED")));
  EXPECT_TRUE(state.unlisted.empty());

  // Narrow runs alone give nothing to adopt.
  resetWorld();
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  strays(px(222), 4);
  EXPECT_EQ(pack(true).error(), TightCoverGap::unclaimedInk(4));
}

TEST_F(DodiRerCoverPackTest, PlanRefusals) {
  // Our second icon's frame shows no ink.
  icons.push_back({"own2", 270, 16, true, std::nullopt, false});
  EXPECT_EQ(pack().error(), TightCoverGap::plan(DodiRerTightCoverPlan::Gap::noOwnIcons()));
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: plan noOwnIcons - no ink at our own icons' frames: own2\n"));

  // Already packed and nothing to its left: the planner's own gap, in its printed form.
  resetWorld();
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  icons = {{"own", 220, 16, true}, {"keep", 240, 16}};
  EXPECT_EQ(pack().error(), TightCoverGap::plan(DodiRerTightCoverPlan::Gap::nothingToDo()));
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: plan nothingToDo\n"));

  // The diagnostics reason names the operation that started the presentation.
  resetWorld();
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  icons = {{"own", 101, 10, true}, {"keep", 123.5, 10}};
  cover.packed().reasonForTesting() = "refreshTightPixels";
  EXPECT_EQ(pack().error(), TightCoverGap::plan(DodiRerTightCoverPlan::Gap::tooNarrow(19.5)));
  EXPECT_THAT(log(), HasSubstr("REFUSED refreshTightPixels: plan tooNarrow(19.5)\n"));
}

TEST_F(DodiRerCoverPackTest, ComposeRefusalWritesWhatWasAsked) {
  backgroundWidthPx = 300;
  const auto packed = pack();
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error(), TightCoverGap::compose("sizeMismatch(background 300x80 vs glyphs 400x80)"));
  const std::string text = log();
  EXPECT_THAT(text, HasSubstr("REFUSED showTight: compose sizeMismatch(background 300x80 vs glyphs 400x80)\n"));
  EXPECT_THAT(text, HasSubstr("COMPOSE region (100.0, 0.0, 200.0, 40.0) scale 2.0 glyphs 400x80 background 300x80 "
                              "barH 24.0\n"));
  EXPECT_THAT(text, HasSubstr("      own  source (200.0, 4.0, 16.0, 16.0)  dest (220.0, 4.0, 16.0, 16.0)\n"));
  EXPECT_THAT(text, HasSubstr("COMPOSE plan regionMinX 100.0 cover 100.0..236.0 hidden [\"hid\"] inputs [\"hid\", "
                              "\"own\", \"keep\"] own [\"own\"]\n"));
  EXPECT_THAT(text, HasSubstr("      box hid (120.0, 4.0, 16.0, 16.0)\n"));
  EXPECT_THAT(text, HasSubstr("      box keep (240.0, 4.0, 16.0, 16.0)\n"));
  EXPECT_THAT(text, Not(HasSubstr("COVER showTight")));
}

TEST_F(DodiRerCoverPackTest, DrawingFewerThanPlacedRefuses) {
  // "mid" reaches above the photograph, so its ink cannot be copied.
  icons.insert(icons.begin() + 2, Icon{"mid", 224, 8, false, std::nullopt, true, -2});
  const auto packed = pack();
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error(), TightCoverGap::drewFewer(1, 2));
  EXPECT_THAT(log(), HasSubstr("REFUSED showTight: drew 1 of 2\n"));
}

TEST_F(DodiRerCoverPackTest, FadedDrawnIconOrdersASettleShot) {
  icons[1].peak = 90;  // under half of the live icon's 255
  icons[0].peak = 60;  // faded too, but covered, not drawn
  ASSERT_TRUE(pack());
  EXPECT_THAT(log(), HasSubstr("WHY settle shot ordered - faded own\n"));
  EXPECT_NE(cover.packed().settleWork(), nullptr);
}

TEST_F(DodiRerCoverPackTest, BandFollowsTheBarHeight) {
  const std::vector<std::pair<double, double>> cases = {
      {32.6, 25}, {33.5, 25}, {33.6, 33.6}, {38.5, 29}, {39.5, 29}, {24, 24}};
  for (const auto& [bar, band] : cases) {
    SCOPED_TRACE(bar);
    barHeightPt = bar;
    const auto packed = pack();
    ASSERT_TRUE(packed);
    const int rows = static_cast<int>(std::lround(band * kScale));
    EXPECT_EQ(packed->cutOutPx, Rect::make(0, 0, 272, rows));
    EXPECT_EQ(packed->cutOut->height(), rows);
  }

  // A band taller than the photograph cannot be cut, and says nothing in the log.
  resetWorld();
  barHeightPt = 41;
  EXPECT_EQ(pack().error(), TightCoverGap::compose("the cover rect does not fit the capture"));
  EXPECT_THAT(log(), Not(HasSubstr("REFUSED")));
}

TEST_F(DodiRerCoverPackTest, ExternalDisplaysSpacingPlacesTheBuiltInRow) {
  const auto builtIn = platform::Screens::all().front();
  ASSERT_TRUE(builtIn.number && platform::Screens::isBuiltin(*builtIn.number));

  // The first packing on the built-in display plans alone and notes nothing.
  ASSERT_TRUE(packOn(builtIn));
  cover.packed().noteTightSpacing(state, ink);
  EXPECT_FALSE(PackedCover::spacingReference());
  EXPECT_THAT(log(), Not(HasSubstr("SPACING")));

  // On an external display "own" stands 2 pt from "mid", closer than the cap, and keeps that gap
  // when the row packs. "own" is listed again further on: its first key names it.
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  const auto external = platform::Screens::all().at(1);
  ASSERT_FALSE(platform::Screens::isBuiltin(*external.number));
  icons = {{"hid", 120, 16, false, "k-hid"}, {"own", 200, 16, true, "k-own"}, {"mid", 218, 10, false, "k-mid"},
           {"keep", 240, 16, false, "k-keep"}};
  extraItems = {{"own", Rect::make(200, 4, 16, 16), true, "k-late"}};
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  const auto outer = packOn(external);
  ASSERT_TRUE(outer) << static_cast<int>(outer.error().kind);
  state.layout = outer->layout;
  cover.packed().noteTightSpacing(state, ink);
  const auto& reference = PackedCover::spacingReference();
  ASSERT_TRUE(reference);
  EXPECT_TRUE(reference->widths.contains("k-own"));
  EXPECT_FALSE(reference->widths.contains("k-late"));
  EXPECT_EQ(reference->rightOf.at("k-own"), (DodiRerTightPlan::Spacing::Neighbour{"k-mid", 2}));
  EXPECT_THAT(log(), Not(HasSubstr("SPACING")));

  // The built-in display's next layout is planned by that spacing (2 pt, where the cap alone
  // would give 4) and says how well it kept it.
  extraItems.clear();
  icons = {{"hid", 120, 16, false, "k-hid"}, {"own", 200, 16, true, "k-own"}, {"mid", 225, 10, false, "k-mid"},
           {"keep", 240, 16, false, "k-keep"}};
  glyphs = Image::make(kWidthPx, kHeightPx, kScale);
  const auto inner = packOn(builtIn);
  ASSERT_TRUE(inner) << static_cast<int>(inner.error().kind);
  std::vector<DodiRerTightCoverPlan::Item> items;
  for (const auto& box : ink.keptBoxes) {
    const bool own = box.id == "own";
    const auto key = "k-" + box.id;
    items.push_back({box.id, box.rect, own, 0, 0, key});
  }
  const auto followed = DodiRerTightCoverPlan::layout(items, 100, 4, 0.5, 24, reference);
  ASSERT_TRUE(followed);
  EXPECT_EQ(inner->layout, *followed);
  const auto alone = DodiRerTightCoverPlan::layout(items, 100, 4, 0.5, 24, std::nullopt);
  ASSERT_TRUE(alone);
  EXPECT_NE(inner->layout, *alone);

  const auto kept = *reference;
  state.layout = inner->layout;
  cover.packed().noteTightSpacing(state, ink);
  EXPECT_THAT(log(), HasSubstr("SPACING built-in screen placed by the other screen's spacing: 1 of 1 gaps\n"));
  EXPECT_EQ(PackedCover::spacingReference(), kept);
}

}  // namespace
