/*
 * Exercises a single status item that shows several glyphs side by side and behaves as if each
 * were a button of its own. Setting the slots cuts the glyphs to their ink, lays them out with a
 * gap, composes one template picture and registers one tooltip rectangle per slot. Clicks and
 * tooltips then travel the other way, from a point on the button back to the slot whose stretch of
 * x holds it. The fixture makes the strip and records what the slots' handlers receive, and the
 * tests compare that with the layout.
 */
#include "menu-bar/own-icons/DodiRerStripItem.h"

#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Icon;
using platform::Image;
using platform::ImageRef;
using platform::Pixel;
using platform::PixelRect;
using platform::Point;
using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A template picture carries its shape in the alpha channel, which is why the pixel checks below
// look at alpha alone.
constexpr Pixel kInk{0, 0, 0, 255};

// A glyph of `width` × `height` points at 2×, inked in the given pixel rectangle (whole when none).
Icon glyph(int width, int height, std::optional<PixelRect> ink = std::nullopt, Pixel colour = kInk) {
  // The size is in points but the ink rectangle is in pixels, so a 16 by 16 glyph is 32 by 32
  // pixels. Giving no rectangle inks the whole picture, while an empty rectangle leaves it fully
  // clear.
  auto image = Image::make(width * 2, height * 2, 2);
  image->fill(ink.value_or(PixelRect{0, 0, width * 2, height * 2}), colour);
  return Icon{std::move(image), true, ""};
}

// What a slot's handler was given: whether the click was a secondary one, and the rectangle the
// slot is drawn in.
struct Click {
  bool secondary = false;
  Rect draw;
};

class DodiRerStripItemTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    strip = std::make_unique<DodiRerStripItem>("Tarnfold.strip");
    // The button needs a frame on the screen before a test can aim at it.
    driver.runUntilIdle();
  }
  void TearDown() override {
    // The strip holds a status item and handlers that point back into this fixture, so it goes
    // first, while the world under it still stands.
    strip.reset();
    WorldTest::TearDown();
  }

  DodiRerStripItem::Slot slot(std::string id, std::optional<Icon> image, std::string tooltip) {
    // The handler needs its own copy of the id. Braced initialisers run left to right, so by the
    // time the lambda is built the id has already been moved into the slot.
    const std::string name = id;
    return DodiRerStripItem::Slot{std::move(id), std::move(image), std::move(tooltip),
                                  [this, name](bool secondary, Rect draw) { clicks[name].push_back({secondary, draw}); }};
  }

  // The apps glyph 16 pt wide and the folders glyph 20 pt wide, 4 pt apart.
  void layAppsAndFolders() {
    // With these widths apps covers 0 to 16 and folders 20 to 40. The middle of the gap, 18, is
    // the boundary that the tooltip and click tests aim at.
    strip->setGap(4);
    strip->setSlots({slot("apps", glyph(16, 16), "Apps"), slot("folders", glyph(20, 15), "Folders")});
    driver.runUntilIdle();
  }

  platform::StatusButton& button() { return *strip->item->button(); }

  // The global point (top-left, y down) at layout x, halfway down the button.
  Point atLayoutX(double x) {
    // Screen frames count y upwards from the bottom while the driver wants it downwards from the
    // top, hence the subtraction: a button centred at 889 on a screen 900 high gives 11. The apps
    // slot starts at layout 0, so its left edge in the button is the inset of the whole picture.
    // That slot must be laid out, as localRect has no value for an absent one.
    const Rect onScreen = *button().frameOnScreen();
    const double height = platform::Screens::all().front().frame.height();
    const double buttonX = strip->localRect("apps")->minX() + x;
    return Point{onScreen.minX() + buttonX, height - onScreen.midY()};
  }

  std::unique_ptr<DodiRerStripItem> strip;
  std::map<std::string, std::vector<Click>> clicks;
};

TEST_F(DodiRerStripItemTest, AStripWithoutSlotsShowsNothingAndAnswersNothing) {
  strip->setSlots({});
  EXPECT_FALSE(button().image().has_value());
  EXPECT_THAT(button().toolTipRects(), IsEmpty());
  EXPECT_EQ(button().toolTip(), "");
  EXPECT_THAT(strip->placements(), IsEmpty());
  EXPECT_EQ(strip->tooltip(Point{0, 5}), std::nullopt);
  EXPECT_EQ(strip->localRect("apps"), std::nullopt);
  EXPECT_THAT(strip->anchorRects(), IsEmpty());
  strip->buttonClicked();  // nothing to route to
  EXPECT_THAT(clicks, IsEmpty());
}

TEST_F(DodiRerStripItemTest, TwoGlyphsAreComposedIntoOneTemplateAtTheirOwnHeights) {
  layAppsAndFolders();
  ASSERT_EQ(strip->placements().size(), 2u);
  EXPECT_EQ(strip->placements()[0].draw, Rect::make(0, 0, 16, 22));
  EXPECT_EQ(strip->placements()[1].draw, Rect::make(20, 0, 20, 22));
  // The hit rectangles meet at 18 and leave no dead space in the gap, while the drawn ones stay 4
  // apart. The outer ends get no extra room: the strip stops at 40, where the last glyph does.
  EXPECT_EQ(strip->placements()[0].hit, Rect::make(0, 0, 18, 22));
  EXPECT_EQ(strip->placements()[1].hit, Rect::make(18, 0, 22, 22));

  const auto& image = button().image();
  ASSERT_TRUE(image && image->image);
  EXPECT_TRUE(image->isTemplate);
  // 16 + 4 + 20 makes 40 points across, and the height is the bar's 22, whatever the glyphs' own
  // heights are.
  EXPECT_EQ(image->size(), (platform::Size{40, 22}));
  EXPECT_EQ(button().title(), "");
  // The picture draws itself; here as a 2x display draws it.
  platform::Canvas canvas(80, 44, 2);
  canvas.drawImage(*image->image, Rect::make(0, 0, 40, 22));
  const Image& drawn = *canvas.finish();
  // y is measured up from the bottom edge: the 16 pt glyph at y = 3 has its top 22 - 3 - 16 =
  // 3 pt below the image's top; the 15 pt one at y = round(3.5) = 4 has its top 22 - 4 - 15 =
  // 3 pt down too, its bottom 4 pt above the image's bottom (rows counted from the top, at 2x).
  EXPECT_EQ(drawn.pixel(2, 5).a, 0);
  EXPECT_EQ(drawn.pixel(2, 6).a, 255);
  // The 16 pt glyph starts 3 pt down and ends at 19 pt, so at 2x its rows are 6 to 37. The 15 pt
  // one ends at 18 pt, so its last row is 35.
  EXPECT_EQ(drawn.pixel(2, 37).a, 255);
  EXPECT_EQ(drawn.pixel(2, 38).a, 0);
  EXPECT_EQ(drawn.pixel(42, 5).a, 0);
  EXPECT_EQ(drawn.pixel(42, 6).a, 255);
  EXPECT_EQ(drawn.pixel(42, 35).a, 255);
  EXPECT_EQ(drawn.pixel(42, 36).a, 0);
  // Nothing in the gap.
  EXPECT_EQ(drawn.pixel(34, 20).a, 0);
}

TEST_F(DodiRerStripItemTest, InkTightCutsAGlyphToItsInkAtHalfTheDrawnSize) {
  // Ink in pixels 10..19 × 4..23 of a 20 × 20 pt glyph at 2×: 5 × 10 pt of ink.
  const Icon wide = glyph(20, 20, PixelRect{10, 4, 10, 20});
  const auto ink = DodiRerStripItem::inkTight(*wide.image, 10);
  ASSERT_TRUE(ink && ink->image);
  EXPECT_TRUE(ink->isTemplate);
  EXPECT_EQ(ink->image->width(), 10);
  EXPECT_EQ(ink->image->height(), 20);
  EXPECT_EQ(ink->size(), (platform::Size{5, 10}));
  // An inked corner pixel shows that the cut starts where the ink does and leaves no clear margin.
  EXPECT_EQ(ink->image->pixel(0, 0).a, 255);

  // A 1× glyph is drawn at 2× too (smoothing may widen its ink by a pixel on each side).
  auto single = Image::make(8, 8, 1);
  // Three pixels at 1x are 3 pt of ink. Drawn at 2x, a smoothed pixel on each side adds half a
  // point, which is where the upper limit of 4 comes from.
  single->fill(PixelRect{2, 2, 3, 3}, kInk);
  const auto doubled = DodiRerStripItem::inkTight(*single, 10);
  ASSERT_TRUE(doubled && doubled->image);
  EXPECT_EQ(doubled->image->scale(), 2);
  EXPECT_GE(doubled->size().width, 3);
  EXPECT_LE(doubled->size().width, 4);

  // Alpha has to be above the threshold to count as ink.
  EXPECT_FALSE(DodiRerStripItem::inkTight(*glyph(8, 8, std::nullopt, Pixel{0, 0, 0, 10}).image, 10));
  EXPECT_TRUE(DodiRerStripItem::inkTight(*glyph(8, 8, std::nullopt, Pixel{0, 0, 0, 11}).image, 10));
  // Nothing to draw, or less than a point after rounding.
  EXPECT_FALSE(DodiRerStripItem::inkTight(Image(0, 10), 10));
  auto sliver = Image::make(2, 20, 2);  // 1 pt wide
  sliver->fill(kInk);
  EXPECT_TRUE(DodiRerStripItem::inkTight(*sliver, 10));
  auto thin = Image::make(2, 20, 5);  // 0.4 pt wide rounds to 0
  thin->fill(kInk);
  EXPECT_FALSE(DodiRerStripItem::inkTight(*thin, 10));
}

TEST_F(DodiRerStripItemTest, AGlyphWithoutInkAboveTheThresholdIsDrawnUncropped) {
  // Neither glyph has ink that counts: the first is clear all over, the second has alpha 10, which
  // has to be exceeded. Each then keeps its full width, 14 and 12, so the second starts at 14 + 4
  // = 18.
  const Icon clear = glyph(14, 18, PixelRect{0, 0, 0, 0});
  const Icon faint = glyph(12, 18, std::nullopt, Pixel{0, 0, 0, 10});
  strip->setGap(4);
  strip->setSlots({slot("clear", clear, "Clear"), slot("faint", faint, "Faint")});
  ASSERT_EQ(strip->placements().size(), 2u);
  EXPECT_EQ(strip->placements()[0].draw, Rect::make(0, 0, 14, 22));
  EXPECT_EQ(strip->placements()[1].draw, Rect::make(18, 0, 12, 22));
  // The cache then holds the uncut glyph itself as the ink.
  EXPECT_EQ(strip->inkCache().at("clear").ink, clear);
  EXPECT_EQ(strip->inkCache().at("faint").ink, faint);
  // A slot without a picture takes no room.
  strip->setSlots({slot("none", std::nullopt, "None"), slot("faint", faint, "Faint")});
  // The empty slot keeps its place in the order and the gap after it, so the next glyph starts at
  // 0 + 4 and not at 0.
  EXPECT_EQ(strip->placements()[0].draw, Rect::make(0, 0, 0, 22));
  EXPECT_EQ(strip->placements()[1].draw, Rect::make(4, 0, 12, 22));
}

TEST_F(DodiRerStripItemTest, TheInkIsReusedOnlyForTheVeryPictureItWasCutFrom) {
  // The ink stops 2 pixels short of each edge, so cutting gives a picture of its own that can be
  // told from the source.
  const Icon apps = glyph(16, 16, PixelRect{2, 2, 28, 28});
  strip->setSlots({slot("apps", apps, "Apps")});
  const ImageRef firstInk = strip->inkCache().at("apps").ink->image;
  EXPECT_EQ(strip->inkCache().at("apps").source, apps.image);

  strip->setSlots({slot("apps", apps, "Apps")});
  // Image references compare by identity, so this proves that the earlier cut was handed back and
  // not made again with equal pixels.
  EXPECT_EQ(strip->inkCache().at("apps").ink->image, firstInk);

  // Equal pixels in another picture are cut again.
  const Icon copy{std::make_shared<Image>(*apps.image), true, ""};
  strip->setSlots({slot("apps", copy, "Apps")});
  EXPECT_NE(strip->inkCache().at("apps").ink->image, firstInk);
  EXPECT_EQ(strip->inkCache().at("apps").source, copy.image);
  // An entry stays under its id while the slot is away.
  strip->setSlots({});
  EXPECT_EQ(strip->inkCache().count("apps"), 1u);
}

TEST_F(DodiRerStripItemTest, SlotsAlwaysRebuildAndTheGapOnlyWhenItChanges) {
  // The count is taken after set-up and compared by difference, so rebuilds made while the strip
  // was created do not matter.
  const int start = strip->rebuildCountForTesting();
  EXPECT_EQ(strip->gap(), DodiRerStripItem::kDefaultGap);
  strip->setGap(DodiRerStripItem::kDefaultGap);
  EXPECT_EQ(strip->rebuildCountForTesting(), start);
  strip->setGap(7);
  EXPECT_EQ(strip->rebuildCountForTesting(), start + 1);
  strip->setGap(7);
  EXPECT_EQ(strip->rebuildCountForTesting(), start + 1);
  // Two empty lists in a row are no change in content, yet both rebuild: one from the gap of 7 and
  // two from here make 3.
  strip->setSlots({});
  strip->setSlots({});
  EXPECT_EQ(strip->rebuildCountForTesting(), start + 3);
}

TEST_F(DodiRerStripItemTest, EachSlotHasItsOwnToolTipRectangleAnsweredByTheStrip) {
  layAppsAndFolders();
  const auto& tips = button().toolTipRects();
  ASSERT_EQ(tips.size(), 2u);
  const Rect bounds = button().bounds();
  const double origin = strip->localRect("apps")->minX();
  // The tooltip rectangles use the hit widths, 18 and 22, and the button's full height, so resting
  // in the gap still names a slot.
  EXPECT_EQ(tips[0].rect, Rect::make(origin, bounds.minY(), 18, bounds.height()));
  EXPECT_EQ(tips[1].rect, Rect::make(origin + 18, bounds.minY(), 22, bounds.height()));
  EXPECT_EQ(tips[0].owner.lock(), strip->tooltipOwner());
  // The button's own tooltip stays empty, leaving the answer to the rectangles.
  EXPECT_EQ(button().toolTip(), "");

  EXPECT_EQ(strip->tooltip(Point{origin + 17.5, 100}), "Apps");  // only x counts
  // A slot's stretch includes its left end and not its right one: 18 already belongs to folders,
  // and 40 belongs to nobody.
  EXPECT_EQ(strip->tooltip(Point{origin + 18, 0}), "Folders");
  EXPECT_EQ(strip->tooltip(Point{origin + 40, 0}), std::nullopt);

  // Where the pointer rests on the bar.
  EXPECT_EQ(driver.toolTipAt(atLayoutX(8)), "Apps");
  EXPECT_EQ(driver.toolTipAt(atLayoutX(30)), "Folders");

  // The owner answers nothing once the strip is gone.
  const auto owner = strip->tooltipOwner();
  platform::StatusButton* shown = &button();
  EXPECT_EQ(owner->stringForToolTip(*shown, tips[0].tag, Point{origin + 1, 5}), "Apps");
  // The test holds its own reference to the owner, so the owner outlives the strip and can still
  // be asked.
  strip.reset();
  EXPECT_EQ(owner->stringForToolTip(*shown, 1, Point{origin + 1, 5}), "");
}

TEST_F(DodiRerStripItemTest, ClicksReachTheSlotUnderThePointerSplitAtTheMiddleOfTheGap) {
  layAppsAndFolders();
  struct Case {
    const char* name;
    double x;
    sim::MouseButton mouse;
    std::uint64_t modifiers;
    const char* slot;  // none: no slot hears it
    bool secondary;
  };
  // A click at 40.5 still lands on the button but past the strip's end at 40, so no handler runs.
  // A left click with control held counts as secondary, just as a right click does.
  const Case cases[] = {
      {"leftOfTheBoundary", 17.5, sim::MouseButton::left, 0, "apps", false},
      {"onTheBoundary", 18, sim::MouseButton::left, 0, "folders", false},
      {"rightEndOfTheLastGlyph", 39.5, sim::MouseButton::left, 0, "folders", false},
      {"rightOfTheStrip", 40.5, sim::MouseButton::left, 0, nullptr, false},
      {"rightButton", 5, sim::MouseButton::right, 0, "apps", true},
      {"controlClick", 25, sim::MouseButton::left, platform::ModifierFlag::control, "folders", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clicks pile up across cases, and looking up a slot in the map adds an entry, so the map is
    // emptied before the next click.
    clicks.clear();
    driver.postClick(atLayoutX(c.x), c.mouse, c.modifiers);
    driver.runUntilIdle();
    if (!c.slot) {
      EXPECT_THAT(clicks, IsEmpty());
      continue;
    }
    // The size is checked before the lookup below, which would itself add a missing slot and hide
    // a click that went to the wrong one.
    ASSERT_EQ(clicks.size(), 1u);
    ASSERT_EQ(clicks[c.slot].size(), 1u);
    EXPECT_EQ(clicks[c.slot][0].secondary, c.secondary);
    // The handler gets the drawn rectangle, not the hit one: the click at 17.5 lies outside the
    // glyph's 0 to 16 but still reports it.
    const Rect draw = std::string(c.slot) == "apps" ? Rect::make(0, 0, 16, 22) : Rect::make(20, 0, 20, 22);
    EXPECT_EQ(clicks[c.slot][0].draw, draw);
  }
}

TEST_F(DodiRerStripItemTest, WithoutAnEventTheClickGoesWhereThePointerIs) {
  layAppsAndFolders();
  driver.movePointer(atLayoutX(30));
  // This click comes with no mouse event to take a place or a button from. The pointer at 30 falls
  // in folders' stretch of 18 to 40, and the click counts as a primary one.
  button().performClick();
  ASSERT_EQ(clicks["folders"].size(), 1u);
  EXPECT_FALSE(clicks["folders"][0].secondary);
}

TEST_F(DodiRerStripItemTest, AnchorsSpanTheSlotAcrossTheButtonAndVanishWhileHidden) {
  layAppsAndFolders();
  const Rect onScreen = *button().frameOnScreen();
  const double origin = strip->localRect("apps")->minX();
  EXPECT_EQ(strip->localRect("folders"), Rect::make(origin + 20, 0, 20, 22));
  // An anchor takes its x and width from the drawn glyph but its y and height from the button on
  // the screen, so it spans the button from top to bottom.
  const Rect apps = Rect::make(onScreen.minX() + origin, onScreen.minY(), 16, onScreen.height());
  const Rect folders = Rect::make(onScreen.minX() + origin + 20, onScreen.minY(), 20, onScreen.height());
  EXPECT_EQ(strip->anchorRect("apps"), apps);
  EXPECT_EQ(strip->anchorRect("folders"), folders);
  EXPECT_EQ(strip->anchorRect("clock"), std::nullopt);
  EXPECT_THAT(strip->anchorRects(),
              ElementsAre(DodiRerStripItem::Anchor{"apps", apps}, DodiRerStripItem::Anchor{"folders", folders}));

  // Anchors are in screen coordinates, so a hidden item has none, even though its slots are still
  // set.
  strip->item->setVisible(false);
  driver.runUntilIdle();
  EXPECT_EQ(strip->anchorRect("apps"), std::nullopt);
  EXPECT_EQ(strip->anchorRect("folders"), std::nullopt);
  EXPECT_THAT(strip->anchorRects(), IsEmpty());
}

}  // namespace
