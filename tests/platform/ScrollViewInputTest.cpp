#include "platform/Event.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class FlippedDocument : public View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
  void mouseDown(const Event&) override { ++downs; }
  int downs = 0;
};

// A view that takes the keyboard and leaves every key to the views around it.
class Focusable : public View {
 public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
};

// A window whose content is one scroll view 200 pt tall over a flipped document 1000 pt tall,
// with a field at the document's top, one 900 pt down and a view that takes the keyboard below it. The window's content spans global
// x 100 to 400 and y 100 to 300, under the title bar.
class ScrollViewInputTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    const double primary = driver.desktop().displays().front().frame.height();
    window = std::make_unique<Window>(Rect::make(100, primary - 300, 300, 200), WindowStyle::titled);
    auto scrollView = std::make_unique<ScrollView>(Rect::make(0, 0, 300, 200));
    scrollView->setHasVerticalScroller(true);
    auto document = std::make_unique<FlippedDocument>(Rect::make(0, 0, 300, 1000));
    topField = &document->addSubview(TextField::field("top"));
    topField->setFrame(Rect::make(10, 10, 200, 22));
    lowField = &document->addSubview(TextField::field("low"));
    lowField->setFrame(Rect::make(10, 900, 200, 22));
    focusable = &document->addSubview(std::make_unique<Focusable>(Rect::make(10, 960, 20, 20)));
    documentView = document.get();
    scroll = scrollView.get();
    scroll->setDocumentView(std::move(document));
    window->contentView()->addSubview(std::move(scrollView));
    window->makeKeyAndOrderFront();
    driver.setAppActiveOverride(true);
  }

  // A global point in the scroller's strip, `fromTop` points below the scroll view's top.
  static Point onTrack(double fromTop) { return Point{395, 100 + fromTop}; }

  std::unique_ptr<Window> window;
  ScrollView* scroll = nullptr;
  TextField* topField = nullptr;
  TextField* lowField = nullptr;
  View* focusable = nullptr;
  FlippedDocument* documentView = nullptr;
};

// The document is 1000 tall in 200 of view: the knob is 200 * 200 / 1000 = 40 long and travels
// 160 for 800 of offset (5 per point); a page is 200 - 10 = 190.
TEST_F(ScrollViewInputTest, TheWheelTheTrackTheKnobAndThePageKeysScrollIt) {
  struct Case {
    std::string how;
    double startOffset;
    std::function<void()> act;
    double offset;
  };
  const std::vector<Case> cases = {
      {"wheel down", 0, [this] { driver.postScroll({200, 200}, -120); }, 120},
      {"wheel up past the top", 50, [this] { driver.postScroll({200, 200}, 120); }, 0},
      {"track below the knob", 0, [this] { driver.postClick(onTrack(150)); }, 190},
      {"track above the knob", 400, [this] { driver.postClick(onTrack(20)); }, 210},
      {"track at the bottom end", 700, [this] { driver.postClick(onTrack(199)); }, 800},
      {"knob dragged 20 down", 0, [this] {
         driver.postMouseDown(onTrack(10));
         driver.postMouseMove(onTrack(20));
         driver.postMouseMove(onTrack(30));
         driver.postMouseUp(onTrack(30));
       }, 100},
      {"knob dragged far past the end, off the window", 0, [this] {
         driver.postMouseDown(onTrack(10));
         driver.postMouseMove({395, 600});
         driver.postMouseUp({395, 600});
       }, 800},
      {"page down", 0, [this] { driver.postKey(KeyCode::pageDown); }, 190},
      {"page up", 300, [this] { driver.postKey(KeyCode::pageUp); }, 110},
      {"end", 0, [this] { driver.postKey(KeyCode::end); }, 800},
      {"home", 500, [this] { driver.postKey(KeyCode::home); }, 0},
  };
  // The keys reach the scroll view from the view in it that has the keyboard and leaves them alone.
  ASSERT_TRUE(window->makeFirstResponder(focusable));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    scroll->scrollTo(c.startOffset);
    c.act();
    EXPECT_DOUBLE_EQ(scroll->scrollOffset(), c.offset);
  }
  // Once the button is up, moves no longer drag the knob.
  scroll->scrollTo(0);
  driver.postMouseMove(onTrack(150));
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 0);
}

TEST_F(ScrollViewInputTest, TheTrackTakesItsClicksOnlyWhileTheDocumentOverflows) {
  driver.postClick(onTrack(150));
  EXPECT_EQ(documentView->downs, 0);
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 190);
  // A document that fits shows no scroller: the strip is the document's again.
  documentView->setFrameSize(Size{300, 150});
  scroll->scrollTo(0);
  EXPECT_FALSE(scroll->showsVerticalScroller());
  driver.postClick(onTrack(100));
  EXPECT_EQ(documentView->downs, 1);
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 0);
}

// A list inside the document whose rows all fit leaves the wheel to the document's scroll view.
TEST_F(ScrollViewInputTest, TheWheelOverANestedViewThatFitsScrollsTheOuterOne) {
  auto inner = std::make_unique<ScrollView>(Rect::make(10, 100, 200, 50));
  inner->setDocumentView(std::make_unique<View>(Rect::make(0, 0, 200, 40)));
  ScrollView& list = documentView->addSubview(std::move(inner));
  driver.postScroll({150, 220}, -100);  // over the list: global y 200 to 250
  EXPECT_DOUBLE_EQ(list.scrollOffset(), 0);
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 100);
}

// Moving the keyboard to a field below the visible part brings it into view, and back up again.
TEST_F(ScrollViewInputTest, RevealingAFieldScrollsItIntoView) {
  ASSERT_TRUE(window->makeFirstResponder(topField));
  ScrollView::revealInEnclosingScrollViews(*lowField);
  // The field's bottom (922) at the view's bottom: 922 - 200.
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 722);
  ScrollView::revealInEnclosingScrollViews(*topField);
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 10);
  // Tab moves the focus there as the user would, and the field shows.
  scroll->scrollTo(0);
  driver.postKey(KeyCode::tab, "\t");
  EXPECT_EQ(window->firstResponder(), lowField);
  EXPECT_DOUBLE_EQ(scroll->scrollOffset(), 722);
}

}  // namespace
