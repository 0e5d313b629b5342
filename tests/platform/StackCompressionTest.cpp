#include "platform/StackCompressionMath.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class StackCompressionTest : public testsupport::WorldTest {};

struct Span {
  double start;
  double length;
  friend bool operator==(const Span&, const Span&) = default;
};

void PrintTo(const Span& span, std::ostream* out) { *out << "{" << span.start << ", " << span.length << "}"; }

View& fixedView(StackView& stack, double width) {
  View& view = stack.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, width, 20)));
  view.setFixedWidth(width);
  return view;
}

// A bar as a window's foot has one: a truncating message 100 wide, a spacer, and two buttons
// 60 wide, 8 apart (natural width 100 + 8 + 60 + 8 + 60 = 236). Widths in, frames out.
TEST_F(StackCompressionTest, ARowShrinksTheLeastResistingViewsFirstAndTheTextBeforeTheButtons) {
  struct Case {
    std::string what;
    double width;
    std::optional<float> secondButtonResistance;
    std::vector<Span> spans;  // message, spacer, first button, second button
  };
  const std::vector<Case> cases = {
      {"room to spare goes to the spacer", 300, {}, {{0, 100}, {108, 56}, {172, 60}, {240, 60}}},
      {"exactly enough", 236, {}, {{0, 100}, {108, 0}, {108, 60}, {176, 60}}},
      {"the message gives way alone", 200, {}, {{0, 64}, {72, 0}, {72, 60}, {140, 60}}},
      {"past the message, the buttons share the rest", 120, {}, {{0, 0}, {8, 0}, {8, 52}, {68, 52}}},
      {"a more resisting button keeps its width", 120, 1000, {{0, 0}, {8, 0}, {8, 44}, {60, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StackView stack(Orientation::horizontal);
    stack.setSpacing(8);
    auto message = TextField::label("Could not send: the server refused the message");
    message->setLineBreakMode(LineBreakMode::truncatingTail);
    message->setFixedWidth(100);
    View& text = stack.addArrangedSubview(std::move(message));
    View& spacer = stack.addArrangedSubview(std::make_unique<View>());
    spacer.setHuggingPriority(1, Orientation::horizontal);
    View& first = fixedView(stack, 60);
    View& second = fixedView(stack, 60);
    if (c.secondButtonResistance) stack.setCompressionResistance(*c.secondButtonResistance, second);
    stack.setFrame(Rect::make(0, 0, c.width, 30));
    stack.layout();
    std::vector<Span> spans;
    for (const View* view : {&text, &spacer, &first, &second}) spans.push_back({view->frame().minX(), view->frame().width()});
    EXPECT_EQ(spans, c.spans);
    EXPECT_LE(second.frame().maxX(), c.width);
  }
}

TEST_F(StackCompressionTest, AColumnShrinksItsViewsAlikeAndTheMathNeverGoesBelowZero) {
  StackView column(Orientation::vertical);
  column.setSpacing(10);
  View& top = column.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 40, 50)));
  View& bottom = column.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 40, 50)));
  column.setFrame(Rect::make(0, 0, 40, 80));
  column.layout();
  EXPECT_DOUBLE_EQ(top.frame().height(), 35);
  EXPECT_DOUBLE_EQ(bottom.frame().minY(), 45);
  EXPECT_DOUBLE_EQ(bottom.frame().height(), 35);

  using StackCompressionMath::compressedLengths;
  EXPECT_EQ(compressedLengths({{30, 750, false}, {20, 250, false}}, 100), (std::vector<double>{0, 0}));
  EXPECT_EQ(compressedLengths({{30, 750, false}, {20, 250, false}}, 0), (std::vector<double>{30, 20}));
  // A view that runs out passes the rest of its share to the others of its group.
  EXPECT_EQ(compressedLengths({{4, 500, false}, {40, 500, false}, {40, 900, false}}, 20), (std::vector<double>{0, 24, 40}));
}

}  // namespace
