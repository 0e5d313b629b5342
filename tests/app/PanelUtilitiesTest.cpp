#include "app/PanelSolidBase.h"
#include "app/PopoverEscWatch.h"
#include "app/PopoverTooltip.h"

#include "platform/EventMonitor.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>

using namespace platform;

namespace {

class PanelUtilitiesTest : public testsupport::WorldTest {};

class Target : public View {
 public:
  using View::View;
  int clicks = 0;
  void mouseDown(const Event&) override { ++clicks; }
};

TEST_F(PanelUtilitiesTest, TheSolidBaseLetsClicksThroughAndFollowsTheAppearance) {
  Panel panel(Rect::make(0, 800, 200, 100), WindowStyle::borderless);
  View& content = *panel.contentView();
  Target& beneath = content.addSubview(std::make_unique<Target>(Rect::make(0, 0, 200, 100)));
  PanelSolidBase& base = content.addSubview(std::make_unique<PanelSolidBase>(content.bounds()));
  panel.orderFront();
  driver.activateApp(ProcessInfo::processIdentifier());  // the first click would only bring it forward
  driver.postClick(Point{50, 50});
  EXPECT_EQ(beneath.clicks, 1);

  (void)panel.render(1);
  EXPECT_EQ(base.layer().backgroundColor, DynamicColor(Color::white(0.85)));
  driver.setDarkMode(true);
  EXPECT_TRUE(base.needsDisplay());
  (void)panel.render(1);
  EXPECT_EQ(base.layer().backgroundColor, DynamicColor(Color::rgb(30, 30, 30, 0.85)));
  content.setFrameSize(Size{300, 150});
  EXPECT_EQ(base.frame(), Rect::make(0, 0, 300, 150));
}

TEST_F(PanelUtilitiesTest, EscapeClosesLocallyWithoutTrustAndEverywhereWithIt) {
  int closes = 0;
  PopoverEscWatch watch;
  watch.start(true, [&] { ++closes; });
  EXPECT_EQ(watch.monitors().size(), 1u);  // no trust: no global monitor
  SharedApplication::activateIgnoringOtherApps();
  int passedOn = 0;
  EventMonitor::addLocal(eventMask(EventType::keyDown), [&](const Event& e) -> std::optional<Event> {
    ++passedOn;
    return e;
  });
  driver.postKey(KeyCode::escape, "\x1b", ModifierFlag::command);  // modifiers are not looked at
  driver.postKey(0, "a");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(passedOn, 1);  // Escape was consumed, the other key went on
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  driver.activateApp(other);
  driver.postKey(KeyCode::escape, "\x1b");
  EXPECT_EQ(closes, 1);

  driver.setAccessibilityTrusted(true);
  watch.start(false, [&] { ++closes; });
  EXPECT_EQ(watch.monitors().size(), 1u);
  driver.postKey(KeyCode::escape, "\x1b");
  driver.postKey(0, "b");
  EXPECT_EQ(closes, 2);
  watch.stop();
  EXPECT_TRUE(watch.monitors().empty());
  EXPECT_EQ(EventMonitor::countForTesting(), 1u);  // only the test's own
}

class TooltipTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<Panel>(Rect::make(400, 300, 400, 300), WindowStyle::borderless);
    window->orderFront();
    tooltip = std::make_unique<PopoverTooltip>();
  }
  void TearDown() override {
    tooltip.reset();
    window.reset();
    WorldTest::TearDown();
  }
  std::unique_ptr<Panel> window;
  std::unique_ptr<PopoverTooltip> tooltip;
};

TEST_F(TooltipTest, ShowsAfterASecondCentredBelowTheElementAsAChildWindow) {
  View& content = *window->contentView();
  tooltip->request("Resets in 2 hours", content, Rect::make(100, 100, 40, 20));
  driver.advance(0.99);
  EXPECT_FALSE(tooltip->isVisible());
  driver.advance(0.02);
  ASSERT_TRUE(tooltip->isVisible());
  const Rect frame = tooltip->panel().frame();
  // The element is at 500..540 x 400..420 on screen; the tooltip sits 4 pt below it.
  EXPECT_EQ(frame.midX(), 520);
  EXPECT_EQ(frame.maxY(), 396);
  EXPECT_EQ(tooltip->panel().parentWindow(), window.get());
  EXPECT_EQ(tooltip->panel().level(), PopoverTooltip::kLevel);
  EXPECT_TRUE(tooltip->panel().ignoresMouseEvents());
  EXPECT_EQ(tooltip->label().stringValue(), "Resets in 2 hours");
  EXPECT_EQ(tooltip->label().frame().origin, (Point{7, 4}));
  EXPECT_EQ(frame.width(), tooltip->label().frame().width() + 14);
}

TEST_F(TooltipTest, MovingToANeighbourWithinTheHideDelayMovesItAtOnce) {
  View& content = *window->contentView();
  tooltip->request("First", content, Rect::make(100, 100, 40, 20));
  driver.advance(1.0);
  ASSERT_TRUE(tooltip->isVisible());
  tooltip->cancel();
  driver.advance(0.05);
  tooltip->request("Second", content, Rect::make(200, 100, 40, 20));
  EXPECT_TRUE(tooltip->isVisible());
  EXPECT_EQ(tooltip->label().stringValue(), "Second");
  EXPECT_EQ(tooltip->panel().frame().midX(), 620);
  driver.advance(0.1);
  EXPECT_TRUE(tooltip->isVisible());  // the hide was called off

  tooltip->cancel();
  driver.advance(0.06);
  EXPECT_FALSE(tooltip->isVisible());
  EXPECT_FALSE(tooltip->panel().isVisible());
  tooltip->request("Third", content, Rect::make(100, 100, 40, 20));
  driver.advance(0.5);
  EXPECT_FALSE(tooltip->isVisible());  // a fresh wait
  // A pending show keeps its start and shows the latest request.
  tooltip->request("Fourth", content, Rect::make(100, 100, 40, 20));
  driver.advance(0.51);
  EXPECT_TRUE(tooltip->isVisible());
  EXPECT_EQ(tooltip->label().stringValue(), "Fourth");
}

TEST_F(TooltipTest, NearTheScreenEdgesItFlipsAboveAndStaysFourPointsInside) {
  window->setFrame(Rect::make(1300, 0, 140, 60));
  View& content = *window->contentView();
  tooltip->request("A tooltip with a fairly long text", content, Rect::make(120, 2, 20, 10));
  driver.advance(1);
  const Rect frame = tooltip->panel().frame();
  EXPECT_EQ(frame.maxX(), 1440 - 4);
  EXPECT_EQ(frame.minY(), 12 + 4);  // above the element, whose top is at 12
  // Empty texts and views in no window do nothing.
  tooltip->hideNow();
  tooltip->request("", content, Rect::make(0, 0, 10, 10));
  View loose;
  tooltip->request("x", loose, Rect::make(0, 0, 10, 10));
  driver.advance(2);
  EXPECT_FALSE(tooltip->isVisible());
  EXPECT_FALSE(tooltip->pending());
}

TEST_F(TooltipTest, OnAVeryNarrowScreenTheTextWrapsAt66Points) {
  driver.addDisplay(Rect::make(1440, 0, 110, 400), 1);
  window->setFrame(Rect::make(1445, 100, 100, 100));
  tooltip->request("several short words that must wrap", *window->contentView(), Rect::make(10, 10, 20, 20));
  driver.advance(1);
  ASSERT_TRUE(tooltip->isVisible());
  EXPECT_EQ(tooltip->label().preferredMaxLayoutWidth(), 66);
  EXPECT_LE(tooltip->label().frame().width(), 66);
  EXPECT_GT(tooltip->label().layoutLines().size(), 2u);
}

}  // namespace
