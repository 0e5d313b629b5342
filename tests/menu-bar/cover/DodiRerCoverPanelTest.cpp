#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"

#include "app/WindowSpaceRepair.h"
#include "platform/Image.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

struct Report {
  Point point;
  bool rightClick = false;
  friend bool operator==(const Report&, const Report&) = default;
};

class DodiRerCoverPanelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    WindowSpaceRepair::resetForTesting();
  }
  void TearDown() override {
    WindowSpaceRepair::resetForTesting();
    WorldTest::TearDown();
  }

  // A cover panel over the bar of the primary display, its view reporting into downs/ups.
  std::unique_ptr<DodiRerCoverPanel> coverOverBar(const Rect& frame) {
    auto panel = std::make_unique<DodiRerCoverPanel>(
        frame, platform::WindowStyle::borderless | platform::WindowStyle::nonactivatingPanel);
    panel->setLevel(26);
    auto& view = static_cast<DodiRerCoverView&>(panel->setContentView(std::make_unique<DodiRerCoverView>()));
    view.onMouseDown = [this](Point p, bool right) { downs.push_back({p, right}); };
    view.onMouseUp = [this](Point p, bool right) { ups.push_back({p, right}); };
    return panel;
  }

  static double screenTop() { return platform::Screens::all().front().frame.maxY(); }

  static int putBacks() {
    int count = 0;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.starts_with("PUTBACK")) ++count;
    }
    return count;
  }

  std::vector<Report> downs;
  std::vector<Report> ups;
};

// Hears what a cover view might hand on to its parent.
class Parent : public platform::View {
 public:
  using View::View;
  int heard = 0;
  void mouseDown(const Event&) override { ++heard; }
  void mouseUp(const Event&) override { ++heard; }
};

TEST_F(DodiRerCoverPanelTest, FootMaskIsOneColumnRebuiltOnlyWhenTheRoundedRowCountChanges) {
  DodiRerCoverView view(Rect::make(0, 0, 300, 25));
  view.footFade = DodiRerGlyphBoxes::FootFade{40, 50, 2};
  view.updateFootMask();
  ASSERT_TRUE(view.layer().mask);
  EXPECT_EQ(view.footMaskRows, 50);
  const platform::ImageRef first = view.layer().mask->contents;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 1);
  EXPECT_EQ(first->height(), 50);
  const std::vector<std::uint8_t> alphas = view.footFade->alphas(50);
  for (int row = 0; row < 50; ++row) {
    const std::uint8_t a = alphas[static_cast<std::size_t>(row)];
    EXPECT_EQ(first->pixel(0, row), (platform::Pixel{a, a, a, a})) << "row " << row;
  }
  EXPECT_EQ(view.layer().mask->contentsGravity, platform::ContentsGravity::resize);
  EXPECT_EQ(view.layer().mask->magnificationFilter, platform::MagnificationFilter::nearest);
  EXPECT_EQ(view.layer().mask->frame, view.bounds());

  // 50.4 rows round to 50: the same column, moved onto the new bounds.
  view.setFrameSize(platform::Size{320, 25.2});
  EXPECT_EQ(view.footMaskRows, 50);
  EXPECT_EQ(view.layer().mask->contents, first);
  EXPECT_EQ(view.layer().mask->frame, view.bounds());

  // 50.6 rows round to 51: a new column.
  view.setFrameSize(platform::Size{320, 25.3});
  EXPECT_EQ(view.footMaskRows, 51);
  ASSERT_TRUE(view.layer().mask->contents);
  EXPECT_NE(view.layer().mask->contents, first);
  EXPECT_EQ(view.layer().mask->contents->height(), 51);

  // No height still gets one row.
  view.setFrameSize(platform::Size{320, 0});
  EXPECT_EQ(view.footMaskRows, 1);
  EXPECT_EQ(view.layer().mask->contents->height(), 1);

  // Without a fade the mask goes.
  view.footFade.reset();
  view.updateFootMask();
  EXPECT_FALSE(view.layer().mask);
  EXPECT_EQ(view.footMaskRows, 0);
  view.setFrameSize(platform::Size{320, 25});
  EXPECT_FALSE(view.layer().mask);
}

TEST_F(DodiRerCoverPanelTest, PressesAndReleasesArriveInScreenPointsWithTheButton) {
  // Over the bar: 24 pt tall at the very top, from x 700 to 1000.
  const auto panel = coverOverBar(Rect::make(700, screenTop() - 24, 300, 24));
  panel->orderFrontRegardless();
  // A non-activating app: the first click counts, and the panel never takes the keyboard.
  EXPECT_FALSE(platform::SharedApplication::isActive());

  driver.postClick(Point{750, 10}, sim::MouseButton::right);
  driver.postClick(Point{800, 5});
  const Point rightAt{750, screenTop() - 10};
  const Point leftAt{800, screenTop() - 5};
  EXPECT_EQ(downs, (std::vector<Report>{{rightAt, true}, {leftAt, false}}));
  EXPECT_EQ(ups, (std::vector<Report>{{rightAt, true}, {leftAt, false}}));
  EXPECT_FALSE(panel->isKeyWindow());
  EXPECT_FALSE(panel->isMainWindow());
  EXPECT_TRUE(panel->contentView()->acceptsFirstMouse(Event{}));
}

TEST_F(DodiRerCoverPanelTest, ReplayedClicksAndMissingCallbacksReachNothing) {
  Parent parent(Rect::make(0, 0, 100, 30));
  auto& view = parent.addSubview(std::make_unique<DodiRerCoverView>(Rect::make(0, 0, 100, 30)));
  int calls = 0;
  view.onMouseDown = [&](Point, bool) { ++calls; };
  view.onMouseUp = [&](Point, bool) { ++calls; };

  Event replayed;
  replayed.type = EventType::leftMouseDown;
  replayed.systemEvent = platform::SystemEvent(platform::ProcessInfo::processIdentifier(), 1);
  replayed.systemEvent->type = 1;
  view.mouseDown(replayed);
  replayed.type = EventType::rightMouseUp;
  replayed.systemEvent->type = 4;
  view.rightMouseUp(replayed);
  EXPECT_EQ(calls, 0);

  // A person's press without a window reports the window-relative point.
  Event press;
  press.type = EventType::leftMouseDown;
  press.locationInWindow = Point{12, 7};
  press.systemEvent = platform::SystemEvent{};
  Point reported;
  view.onMouseDown = [&](Point p, bool) { reported = p; };
  view.mouseDown(press);
  EXPECT_EQ(reported, (Point{12, 7}));

  view.onMouseDown = nullptr;
  view.onMouseUp = nullptr;
  view.mouseDown(press);
  view.rightMouseDown(press);
  view.mouseUp(press);
  view.rightMouseUp(press);
  EXPECT_EQ(parent.heard, 0);
}

TEST_F(DodiRerCoverPanelTest, PanelKeepsItsFrameAndShowsItsPicture) {
  DodiRerCoverPanel panel(Rect::make(0, 0, 1, 1), platform::WindowStyle::nonactivatingPanel);
  EXPECT_FALSE(panel.underScreenFiller);
  EXPECT_EQ(panel.homeLevel, std::nullopt);
  EXPECT_FALSE(panel.canBecomeKey());
  EXPECT_FALSE(panel.canBecomeMain());

  // Wholly above the top of the screen, and across the bar: both kept as given.
  const platform::Screen screen = platform::Screens::all().front();
  const Rect above = Rect::make(100, screenTop() + 40, 200, 24);
  EXPECT_EQ(panel.constrainFrameRect(above, &screen), above);
  const Rect overBar = Rect::make(600, screenTop() - 24, 400, 24);
  panel.setFrame(overBar);
  panel.setLevel(26);
  panel.orderFrontRegardless();
  EXPECT_EQ(panel.frame(), overBar);

  // The picture in the view's layer is what the desktop shows there.
  // In the built-in panel's Display P3, as the cover paints: shown as it stands.
  auto picture = platform::Image::make(800, 48, 2, platform::ColorSpace::displayP3);
  picture->fill(platform::Pixel{0, 0, 200, 255});
  auto& view = static_cast<DodiRerCoverView&>(panel.setContentView(std::make_unique<DodiRerCoverView>()));
  view.layer().contents = picture;
  view.layer().contentsScale = 2;
  const platform::ImageRef shot = sim::DesktopRenderer::render(driver.desktop().displays().front());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->pixel(1200, 20), (platform::Pixel{0, 0, 200, 255}));
  EXPECT_NE(shot->pixel(1180, 20), (platform::Pixel{0, 0, 200, 255}));
}

TEST_F(DodiRerCoverPanelTest, SpaceRepairIsAskedOnlyWhenComingFromHidden) {
  const auto panel = coverOverBar(Rect::make(700, screenTop() - 24, 300, 24));
  panel->orderFrontRegardless();
  driver.advance(1);

  // Already visible: a stranded panel is not looked at.
  sim::strandWindow(panel->windowNumber());
  panel->orderFrontRegardless();
  driver.advance(1);
  EXPECT_EQ(putBacks(), 0);

  // From hidden: checked and put back.
  panel->orderOut();
  panel->orderFrontRegardless();
  driver.advance(1);
  EXPECT_EQ(putBacks(), 1);
}

}  // namespace
