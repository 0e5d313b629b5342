#include "platform/View.h"

#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>

using namespace platform;

namespace {

class Flipped : public View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
};

class PassThrough : public View {
 public:
  using View::View;
  View* hitTest(Point) override { return nullptr; }
};

TEST(ViewTreeTest, PointsConvertBetweenFlippedAndUnflippedSpacesBothWays) {
  Window window(Rect::make(100, 100, 200, 100), WindowStyle::borderless);
  View& root = *window.contentView();
  Flipped& list = root.addSubview(std::make_unique<Flipped>(Rect::make(10, 10, 100, 80)));
  View& cell = list.addSubview(std::make_unique<View>(Rect::make(5, 20, 50, 30)));
  // The cell's bottom-left: 20 + 30 = 50 down a list whose top is at 10 + 80 = 90 up.
  EXPECT_EQ(cell.convertToWindow(Point{0, 0}), (Point{15, 40}));
  EXPECT_EQ(cell.convertToWindow(Rect::make(0, 0, 50, 30)), Rect::make(15, 40, 50, 30));
  EXPECT_EQ(cell.convertToScreen(Rect::make(0, 0, 50, 30)), Rect::make(115, 140, 50, 30));
  for (const Point p : {Point{0, 0}, Point{12.5, 7}, Point{50, 30}}) {
    EXPECT_EQ(cell.convertFromWindow(cell.convertToWindow(p)), p);
  }
  // Bounds origins (scrolling) shift what a point means inside.
  list.setBoundsOrigin(Point{0, 15});
  EXPECT_EQ(cell.convertToWindow(Point{0, 0}), (Point{15, 55}));
}

TEST(ViewTreeTest, HitTestingFindsTheFrontmostViewAndPassesThroughViewsThatTakeNoClicks) {
  View root(Rect::make(0, 0, 200, 100));
  Flipped& list = root.addSubview(std::make_unique<Flipped>(Rect::make(0, 0, 200, 100)));
  View& top = list.addSubview(std::make_unique<View>(Rect::make(0, 0, 200, 20)));
  list.addSubview(std::make_unique<PassThrough>(Rect::make(0, 0, 200, 100)));
  // 95 up from the bottom of the root is 5 down from the top of the flipped list.
  EXPECT_EQ(root.hitTest(Point{10, 95}), &top);
  EXPECT_EQ(root.hitTest(Point{10, 50}), &list);
  top.setHidden(true);
  EXPECT_EQ(root.hitTest(Point{10, 95}), &list);
  EXPECT_EQ(root.hitTest(Point{300, 50}), nullptr);
}

TEST(ViewTreeTest, FollowingViewsResizeWithTheirSuperviewAndFixedSizesWinTheFit) {
  View root(Rect::make(0, 0, 100, 50));
  View& fill = root.addSubview(std::make_unique<View>(Rect::make(0, 0, 100, 50)));
  fill.setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  View& still = root.addSubview(std::make_unique<View>(Rect::make(5, 5, 10, 10)));
  root.setFrameSize(Size{160, 70});
  EXPECT_EQ(fill.frame(), Rect::make(0, 0, 160, 70));
  EXPECT_EQ(still.frame(), Rect::make(5, 5, 10, 10));
  still.setFixedWidth(240);
  EXPECT_EQ(still.fittingSize(), (Size{240, 10}));
}

TEST(ViewTreeTest, WeakReferencesLetGoWhenTheViewGoes) {
  auto view = std::make_unique<View>();
  WeakRef<View> weak = view.get();
  EXPECT_EQ(weak.get(), view.get());
  view.reset();
  EXPECT_EQ(weak.get(), nullptr);
}

}  // namespace
