// Icons redrawn into the packed photo while our icons are on another display's bar, on a packed
// picture presented for real: one of ours from its images (refusals, an unchanged drawing, a
// narrower icon), and another application's from a photo of the other bar.

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/away/AwayRedraws.h"

#include "menu-bar/packed/PackedCover.h"
#include "platform/Screen.h"
#include "tests/menu-bar/cover/CoverTestWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>

namespace {

using platform::Rect;
using Layout = DodiRerTightCoverPlan::Layout;

constexpr double kRegionMinX = 1000;
constexpr double kScale = 2;
// White, so that ink also stands out from a clear ground by colour.
const platform::Pixel kInk{255, 255, 255, 255};

class CoverAwayOwnRedrawTest : public covertest::CoverWorldTest {
 protected:
  void SetUp() override {
    CoverWorldTest::SetUp();
    DodiRerCapture::resetForTesting();
    (void)DodiRerCapture::lastScreenChange();
    driver.advance(60);
  }

  static platform::Screen screen() { return platform::Screens::all().front(); }

  // The glyphs of 1000 pt to the screen's right edge: a hidden app's icon at 1100...1112, ours
  // at 1204...1216 and a kept one at 1404...1416, 16 pt tall from 4 pt down; plus any `stray` run.
  static DodiRerCaptureSet photo(std::optional<double> stray = std::nullopt, platform::Pixel ink = kInk) {
    const int widthPx = static_cast<int>((screen().frame.maxX() - kRegionMinX) * kScale);
    auto glyphs = platform::Image::make(widthPx, 48, kScale);
    const auto run = [&glyphs, ink](double minX, double maxX) {
      const int c0 = static_cast<int>((minX - kRegionMinX) * kScale);
      const int c1 = static_cast<int>((maxX - kRegionMinX) * kScale);
      glyphs->fill(platform::PixelRect{c0, 8, c1 - c0, 32}, ink);
    };
    run(1100, 1112);
    run(1204, 1216);
    run(1404, 1416);
    if (stray) run(*stray, *stray + 4);
    DodiRerCaptureSet set;
    set.glyphs = glyphs;
    set.background = platform::Image::make(widthPx, 48, kScale);
    set.scale = kScale;
    set.rectPt = Rect::make(kRegionMinX, 0, widthPx / kScale, 24);
    return set;
  }

  static cover::TightState request() {
    cover::TightState state;
    state.inputs.screen = screen();
    state.inputs.regionMinX = kRegionMinX;
    state.inputs.items = {{"h", Rect::make(1096, 0, 20, 24), false, "kh"},
                          {"own", Rect::make(1200, 0, 20, 24), true, std::nullopt},
                          {"b", Rect::make(1400, 0, 20, 24), false, "kb"}};
    state.region = Rect::make(kRegionMinX, 0, screen().frame.maxX() - kRegionMinX, 24);
    state.scale = kScale;
    state.barHeightPt = 24;
    return state;
  }

  // A drawing `widthPt` wide and 16 pt tall, of one colour.
  static platform::Icon block(double widthPt, platform::Pixel colour = kInk, bool isTemplate = false) {
    auto image = platform::Image::make(static_cast<int>(widthPt * kScale), 32, kScale);
    image->fill(colour);
    return platform::Icon{image, isTemplate, {}};
  }

  void presentPackedPicture() {
    auto state = request();
    const auto shown = cover.packed().present(photo(), state, false, false);
    ASSERT_TRUE(shown.has_value()) << shown.error().printed();
    ASSERT_TRUE(cover.packed().photo() && cover.shownRegion() && cover.packed().state());
    cover.packed().ownImagesInPhotoForTesting()[key] = was;
  }

  std::optional<Layout> redraw(const platform::Icon& now, double nowLength, const platform::Icon* old = nullptr,
                               std::vector<std::string> templates = {}) {
    return cover.awayRedraws().redrawOwnIcon("own", key, old ? *old : was, now, nowLength, std::nullopt, templates);
  }

  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }

  DodiRerCoverController cover;
  const platform::StatusButton* key = reinterpret_cast<const platform::StatusButton*>(0x10);
  const platform::Icon was = block(12);
};

TEST_F(CoverAwayOwnRedrawTest, ANarrowerIconIsDrawnInPlaceAndWhatLiesLeftOfItMovesRight) {
  presentPackedPicture();
  const platform::Icon now = block(8);
  const auto layout = redraw(now, 16);
  ASSERT_TRUE(layout);
  EXPECT_EQ(logged("OWNDRAW own redrawn while our icons are on another screen's bar: old found at x 408 y 8 score 0.0 "
                   "(expected x 408), 20.0 -> 16.0 pt wide, items left of it moved 4.0 pt"),
            1);
  const auto& items = cover.packed().state()->inputs.items;
  EXPECT_EQ(items[0].frame.minX(), 1100) << "moved 4 pt right";
  EXPECT_FALSE(items[0].key);
  EXPECT_EQ(items[1].frame, Rect::make(1204, 0, 16, 24)) << "its right edge stays";
  EXPECT_EQ(items[2].frame.minX(), 1400) << "right of it nothing moves";
  EXPECT_EQ(cover.packed().ownImagesInPhoto().at(key), now) << "the picture shows the new image now";
  EXPECT_EQ(cover.packed().reason(), "ownIconRedraw");

  // The photo behind the picture is the edited one: the new drawing at 416 px, the bar around it.
  const auto& glyphs = cover.packed().photo()->glyphs;
  EXPECT_EQ(glyphs->pixel(416, 20), kInk);
  EXPECT_EQ(glyphs->pixel(412, 20).a, 0) << "the old drawing's edge is bar now";
  EXPECT_EQ(glyphs->pixel(208, 20), kInk) << "the other icon 4 pt (8 px) further right";
  EXPECT_EQ(glyphs->pixel(200, 20).a, 0);

  // The same image again is nothing to do.
  EXPECT_FALSE(cover.awayRedraws().redrawOwnIcon("own", key, now, now, 16, std::nullopt, {}));
  EXPECT_EQ(logged("OWNDRAW own"), 1);
}

TEST_F(CoverAwayOwnRedrawTest, ATemplateIconIsDrawnInTheBarsColourReadFromAnotherTemplateIconOfOurs) {
  // The bar draws template icons in grey: 100 premultiplied at alpha 200, ours among them.
  const platform::Pixel grey{100, 100, 100, 200};
  auto state = request();
  state.inputs.items[2] = {"mine", Rect::make(1400, 0, 20, 24), true, std::nullopt};
  const auto shown = cover.packed().present(photo(std::nullopt, grey), state, false, false);
  ASSERT_TRUE(shown.has_value()) << shown.error().printed();
  const platform::Icon old = block(12, kInk, true);
  cover.packed().ownImagesInPhotoForTesting()[key] = old;

  // The tint is 100 * 255 / 200 = 127 at alpha 200; drawn again, 127 * 200 / 255 = 99: the old
  // drawing differs from the photo by 1 in every byte of colour.
  const platform::Icon now = block(8, kInk, true);
  ASSERT_TRUE(redraw(now, 16, &old, {"mine"}));
  EXPECT_EQ(logged("OWNDRAW own redrawn while our icons are on another screen's bar: old found at x 408 y 8 score 1.0 "
                   "(expected x 408), 20.0 -> 16.0 pt wide, items left of it moved 4.0 pt"),
            1);
  EXPECT_EQ(logged("OWNDRAW own not redrawn"), 0);
  const auto& glyphs = cover.packed().photo()->glyphs;
  EXPECT_EQ(glyphs->pixel(416, 20), (platform::Pixel{99, 99, 99, 200})) << "the new drawing in the bar's grey";
  EXPECT_EQ(glyphs->pixel(808, 20), grey) << "the other icon of ours right of it stays";
}

TEST_F(CoverAwayOwnRedrawTest, RefusalsSayWhyAndLeaveThePictureUp) {
  presentPackedPicture();
  const auto pictureBefore = cover.packed().photo()->glyphs;
  const platform::Icon black = block(12, platform::Pixel{0, 0, 0, 255});
  const platform::Icon templated = block(8, kInk, true);
  const platform::Icon empty{};
  struct Case {
    const char* reason;
    std::function<std::optional<Layout>()> run;
  };
  const Case cases[] = {
      {"image not drawable", [&] { return redraw(empty, 16); }},
      {"image not drawable", [&] { return redraw(block(8), std::nan("")); }},
      {"no template icon of ours in the photo to read the bar's colour from", [&] { return redraw(templated, 16); }},
      {"old image found only at score 255.0 (x 400, expected 408)", [&] { return redraw(block(8), 16, &black); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const int before = logged(std::string("OWNDRAW own not redrawn - ") + c.reason +
                              "; the picture up stays until our icons come back");
    EXPECT_FALSE(c.run());
    EXPECT_EQ(logged(std::string("OWNDRAW own not redrawn - ") + c.reason +
                     "; the picture up stays until our icons come back"),
              before + 1);
    EXPECT_EQ(cover.packed().photo()->glyphs, pictureBefore);
  }

  cover.packed().photoForTesting()->region = cover.packed().photo()->region.offsetBy(1, 0);
  EXPECT_FALSE(redraw(block(8), 16));
  EXPECT_EQ(logged("OWNDRAW own not redrawn - no photo behind the picture up"), 1);
}

TEST_F(CoverAwayOwnRedrawTest, ARefusedPictureKeepsTheImagesOfTheOldOne) {
  presentPackedPicture();
  // A run of ink that belongs to no item turns up in the photo behind the picture.
  cover.packed().photoForTesting()->glyphs = photo(1300).glyphs;
  const platform::Icon now = block(8);
  EXPECT_FALSE(redraw(now, 16));
  EXPECT_EQ(logged("OWNDRAW own not redrawn - the picture refused: "), 1);
  EXPECT_EQ(cover.packed().ownImagesAtShot(), cover.packed().ownImagesInPhoto());
  EXPECT_EQ(cover.packed().ownImagesInPhoto().at(key), was);
}

}  // namespace

namespace {

// Another application's icon drawn on the packed picture, redrawn from a photo of the same
// stretch on the bar our icons stand on.
class CoverAwayForeignFromPhotoTest : public CoverAwayOwnRedrawTest {
 protected:
  static DodiRerCaptureSet photoWithMeter(double meterMaxX) {
    DodiRerCaptureSet set = photo();
    auto glyphs = std::make_shared<platform::Image>(*set.glyphs);
    glyphs->fill(platform::PixelRect{static_cast<int>((1304 - kRegionMinX) * kScale), 8,
                                     static_cast<int>((meterMaxX - 1304) * kScale), 32},
                 kInk);
    set.glyphs = glyphs;
    return set;
  }
  void presentWithMeter() {
    auto state = request();
    state.inputs.items.insert(state.inputs.items.begin() + 2, {"meter", Rect::make(1300, 0, 20, 24), false, "km"});
    const auto shown = cover.packed().present(photoWithMeter(1316), state, false, false);
    ASSERT_TRUE(shown.has_value()) << shown.error().printed();
  }
};

TEST_F(CoverAwayForeignFromPhotoTest, AChangedIconIsCopiedFromTheOtherBarsPhotoAndPresented) {
  presentWithMeter();
  ASSERT_EQ(cover.packed().state()->layout.drawn.size(), 2u);
  // The meter now shows a gap in its middle; its extent is the same.
  auto changed = std::make_shared<platform::Image>(*photoWithMeter(1316).glyphs);
  changed->fill(platform::PixelRect{static_cast<int>((1309 - kRegionMinX) * kScale), 8, 4, 32},
                platform::Pixel{0, 0, 0, 0});
  // Our own drawn icon is named as a template one: the bar's ink colour is read from it.
  const auto answer =
      cover.awayRedraws().redrawForeignFromPhoto(changed, kScale, cover.packed().state()->region, screen(), 2, 0,
                                                 {"meter", "elsewhere"}, {"meter"}, {"meter"}, {"own"}, "");
  ASSERT_EQ(answer.kind, cover::ForeignAwayRedraw::Kind::drawn) << log();
  EXPECT_EQ(answer.ids, (std::set<std::string>{"elsewhere", "meter"}));
  ASSERT_TRUE(answer.layout);
  EXPECT_EQ(*answer.layout, cover.packed().state()->layout);
  EXPECT_EQ(logged("AWAYDRAW redrawn from display 2 while our icons are on its bar: meter 12.0 -> 12.0 pt (left moved "
                   "0.0)  rows +0 px  matched: moved [] resized []"),
            1);
  EXPECT_EQ(cover.packed().reason(), "foreignIconRedraw");
  EXPECT_EQ(cover.packed().photo()->glyphs->pixel(static_cast<int>((1310 - kRegionMinX) * kScale), 20).a, 0)
      << "the photo behind the picture shows the new look";
  EXPECT_EQ(cover.packed().photo()->glyphs->pixel(static_cast<int>((1305 - kRegionMinX) * kScale), 20), kInk);
  for (const auto& item : cover.packed().state()->inputs.items) EXPECT_FALSE(item.key) << item.id;
  EXPECT_EQ(cover.packed().state()->inputs.items[0].frame.minX(), 1096) << "a change of look alone moves nothing";
}

TEST_F(CoverAwayForeignFromPhotoTest, AWiderIconMovesWhatLiesLeftOfIt) {
  // A clock right of the meter keeps the meter inside the drawn row, so its width may change.
  auto state = request();
  state.inputs.items.insert(state.inputs.items.begin() + 2,
                            {{"meter", Rect::make(1300, 0, 20, 24), false, "km"},
                             {"clock", Rect::make(1340, 0, 20, 24), false, "kc"}});
  auto withClock = photoWithMeter(1316);
  auto glyphs = std::make_shared<platform::Image>(*withClock.glyphs);
  glyphs->fill(platform::PixelRect{static_cast<int>((1344 - kRegionMinX) * kScale), 8, 24, 32}, kInk);
  withClock.glyphs = glyphs;
  const auto shown = cover.packed().present(withClock, state, false, false);
  ASSERT_TRUE(shown.has_value()) << shown.error().printed();
  ASSERT_EQ(cover.packed().state()->layout.drawn.size(), 3u) << log();

  // On the other bar the meter reaches 4 pt further left.
  auto wider = std::make_shared<platform::Image>(*glyphs);
  wider->fill(platform::PixelRect{static_cast<int>((1300 - kRegionMinX) * kScale), 8, 8, 32}, kInk);
  const auto answer = cover.awayRedraws().redrawForeignFromPhoto(
      wider, kScale, cover.packed().state()->region, screen(), 2, 0, {"meter"}, {"meter"}, {"meter"}, {"own"}, "");
  ASSERT_EQ(answer.kind, cover::ForeignAwayRedraw::Kind::drawn) << log();
  EXPECT_EQ(logged("AWAYDRAW redrawn from display 2 while our icons are on its bar: meter 12.0 -> 16.0 pt (left moved "
                   "-4.0)  rows +0 px  matched: moved [] resized [\"meter\"]"),
            1);
  const auto frame = [this](const std::string& id) {
    for (const auto& item : cover.packed().state()->inputs.items) {
      if (item.id == id) return item.frame;
    }
    return Rect{};
  };
  EXPECT_EQ(frame("meter"), Rect::make(1296, 0, 24, 24)) << "its right edge stays";
  EXPECT_EQ(frame("own").minX(), 1196) << "left of it: moved 4 pt left";
  EXPECT_EQ(frame("h").minX(), 1092);
  EXPECT_EQ(frame("clock").minX(), 1340) << "right of it: stays";
}

}  // namespace
