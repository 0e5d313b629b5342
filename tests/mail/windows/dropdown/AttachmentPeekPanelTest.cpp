/*
 * Tests the peek panel in two parts: the arithmetic that places it beside the pointer, and the
 * window once it is shown. Placement takes its screens as arguments, so it runs without a
 * simulated desktop; the window tests need the test world for application switching and clicks.
 * Rectangles have y growing upwards, so the panel's top is its origin plus 560.
 */
#include "mail/windows/dropdown/AttachmentPeekPanel.h"

#include "platform/QuickLookPreviewView.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/SharedApplication.h"
#include "tests/support/TestWorld.h"

#include <optional>
#include <vector>

using namespace mail;
using platform::Point;
using platform::Rect;

namespace {

platform::Screen screen(Rect frame, Rect visible) {
  platform::Screen out;
  out.frame = frame;
  out.visibleFrame = visible;
  return out;
}

TEST(AttachmentPeekPanelPlacementTest, Placements) {
  // A 1440 × 900 main screen (bar 24 high) and a second one to its right.
  const auto main = screen(Rect::make(0, 0, 1440, 900), Rect::make(0, 0, 1440, 876));
  const auto right = screen(Rect::make(1440, 0, 1000, 800), Rect::make(1440, 50, 1000, 750));
  const std::vector<platform::Screen> screens{main, right};
  const platform::Size size{680, 560};
  const struct {
    const char* what;
    Point near;
    std::optional<Rect> avoiding;
    Point expected;
  } cases[] = {
      {"left of the pointer, top 20 above it", {1000, 700}, std::nullopt, {1000 - 12 - 680, 700 - 560 + 20}},
      {"near the left edge: clamped, even over the avoided rectangle", {100, 700}, Rect::make(50, 300, 300, 500),
       {8, 160}},
      {"near the bottom: bottom at the margin", {1000, 100}, std::nullopt, {308, 8}},
      {"near the top: top at the margin", {1000, 875}, std::nullopt, {308, 876 - 560 - 8}},
      {"right edge 12 left of the avoided rectangle", {1300, 700}, Rect::make(1000, 400, 360, 476), {308, 160}},
      {"on the second screen, kept inside it", {2000, 700}, std::nullopt, {1440 + 8, 160}},
      {"right edge of the main screen counts as the next one", {1440, 700}, std::nullopt, {1440 + 8, 160}},
      {"off every screen: the main screen", {-500, -500}, std::nullopt, {8, 8}},
  };
  for (const auto& c : cases) {
    // For the first case x is 1000 - 12 - 680 = 308 and y is 700 + 20 - 560 = 160. The margins
    // have the last word: at pointer y 875 the plain result 335 is cut to 308, and an avoided
    // rectangle starting at x 50 would give -642, which becomes 8.
    const auto origin = AttachmentPeekPanel::origin(c.near, c.avoiding, size, screens, main);
    ASSERT_TRUE(origin) << c.what;
    EXPECT_DOUBLE_EQ(origin->x, c.expected.x) << c.what;
    EXPECT_DOUBLE_EQ(origin->y, c.expected.y) << c.what;
  }
  // A screen narrower than the panel: the right margin wins.
  const auto narrow = screen(Rect::make(0, 0, 600, 900), Rect::make(0, 0, 600, 900));
  // Both margins cannot hold when 680 points go into 600: the left one would give 8, and the
  // expected -88 shows that the right one decides.
  EXPECT_DOUBLE_EQ(AttachmentPeekPanel::origin({300, 500}, std::nullopt, size, {narrow}, narrow)->x, 600 - 680 - 8);
  // With no screen to place against, the result is empty rather than a made-up point.
  EXPECT_EQ(AttachmentPeekPanel::origin({300, 500}, std::nullopt, size, {}, std::nullopt), std::nullopt);
}

class AttachmentPeekPanelTest : public testsupport::WorldTest {};

TEST_F(AttachmentPeekPanelTest, ShowsTheFileInAFloatingPanelThatSurvivesClosing) {
  AttachmentPeekPanel peek;
  EXPECT_EQ(peek.panel->level(), platform::WindowLevel::floating);
  EXPECT_FALSE(peek.panel->isVisible());
  peek.show("/tmp/x/Report Q1.pdf", {900, 600}, std::nullopt);
  EXPECT_TRUE(peek.panel->isVisible());
  EXPECT_TRUE(peek.panel->isKeyWindow());
  EXPECT_EQ(peek.panel->title(), "Report Q1.pdf");
  EXPECT_EQ(peek.preview->previewItem(), "/tmp/x/Report Q1.pdf");
  EXPECT_EQ(peek.preview->refreshCount(), 1);
  EXPECT_EQ(peek.panel->contentView()->frame().size, (platform::Size{680, 560}));
  EXPECT_DOUBLE_EQ(peek.panel->frame().width(), 680);
  EXPECT_DOUBLE_EQ(peek.panel->frame().maxX(), 900 - 12);

  // The same object is shown again, so closing must leave its window and preview usable; the
  // second show refreshes the preview once more.
  peek.panel->close();
  peek.show("/tmp/y/b.txt", {900, 600}, std::nullopt);
  EXPECT_TRUE(peek.panel->isVisible());
  EXPECT_EQ(peek.preview->refreshCount(), 2);
}

// The user went back to another application with the peek panel up: one click on its close
// button closes it.
TEST_F(AttachmentPeekPanelTest, ItsCloseButtonActsOnTheFirstClickWhileAnotherApplicationIsInFront) {
  AttachmentPeekPanel peek;
  peek.show("/tmp/x/a.pdf", {900, 600}, std::nullopt);
  bringOtherAppForward();
  ASSERT_FALSE(platform::SharedApplication::isActive());
  const platform::Rect button = peek.panel->convertRectToScreen(peek.panel->titleButtonFrame(platform::Window::TitleButton::close));
  // Posted clicks count y down from the top of the first screen, while the button's rectangle
  // counts it up, hence the flip.
  driver.postClick({button.midX(), platform::Screens::all().front().frame.maxY() - button.midY()});
  EXPECT_FALSE(peek.panel->isVisible());
}

}  // namespace
