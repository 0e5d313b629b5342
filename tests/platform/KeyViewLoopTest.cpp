#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/ScrollView.h"
#include "platform/KeyViewLoop.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A form in a grid (y up): two columns of fields on three rows, a hidden and a disabled field,
// a label, a field inside a container and a multi-line text view at the bottom. The views are
// added out of reading order so only their places can give the order.
class KeyViewLoopTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<Window>(Rect::make(100, 100, 420, 320), WindowStyle::titled);
    View& content = *window->contentView();
    add(content, "city", Rect::make(220, 200, 160, 22));
    add(content, "name", Rect::make(20, 240, 160, 22));
    // A little taller and lower than its neighbour, still on the same row.
    add(content, "mail", Rect::make(220, 238, 160, 26));
    add(content, "street", Rect::make(20, 200, 160, 22));
    add(content, "hidden", Rect::make(20, 160, 160, 22))->setHidden(true);
    add(content, "disabled", Rect::make(220, 160, 160, 22))->setEnabled(false);
    content.addSubview(TextField::label("Notes:")).setFrame(Rect::make(20, 130, 60, 18));
    auto box = std::make_unique<View>(Rect::make(200, 120, 200, 30));
    add(*box, "zip", Rect::make(20, 4, 80, 22));
    content.addSubview(std::move(box));
    auto notes = std::make_unique<TextView>(Rect::make(20, 10, 380, 100));
    notes->setIdentifier("notes");
    textView = notes.get();
    content.addSubview(std::move(notes));
  }

  TextField* add(View& parent, const std::string& name, const Rect& frame) {
    auto field = TextField::field(name + " text");
    field->setFrame(frame);
    field->setIdentifier(name);
    return &parent.addSubview(std::move(field));
  }

  void press(std::uint16_t keyCode, std::uint64_t flags = 0, std::string characters = "\t") {
    Event event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    event.characters = std::move(characters);
    window->sendEvent(event);
  }

  std::string focused() const {
    const View* responder = window->firstResponder();
    return responder ? responder->identifier() : "";
  }

  std::vector<std::string> walk(int presses, std::uint64_t flags) {
    std::vector<std::string> seen;
    for (int i = 0; i < presses; ++i) {
      press(KeyCode::tab, flags);
      seen.push_back(focused());
    }
    return seen;
  }

  std::unique_ptr<Window> window;
  TextView* textView = nullptr;
};

TEST_F(KeyViewLoopTest, TabReadsTheFormRowByRowSkippingWhatCannotTakeTheFocusAndWraps) {
  EXPECT_EQ(walk(6, 0), (std::vector<std::string>{"name", "mail", "street", "city", "zip", "notes"}));
  // The text view takes Tab as text; Control-Tab leaves it, wrapping to the top.
  press(KeyCode::tab);
  EXPECT_EQ(focused(), "notes");
  EXPECT_EQ(textView->string(), "\t");
  press(KeyCode::tab, ModifierFlag::control);
  EXPECT_EQ(focused(), "name");
  // Shift-Tab walks back, wrapping from the first to the last, and leaves the text view too.
  EXPECT_EQ(walk(3, ModifierFlag::shift), (std::vector<std::string>{"notes", "zip", "city"}));
  window->makeFirstResponder(textView);
  press(KeyCode::tab, ModifierFlag::shift);
  EXPECT_EQ(focused(), "zip");
  EXPECT_EQ(textView->string(), "\t");
}

TEST_F(KeyViewLoopTest, WithNoFocusTabStartsAtEitherEndAndATabbedIntoFieldIsSelectedForTyping) {
  press(KeyCode::tab, ModifierFlag::shift);
  EXPECT_EQ(focused(), "notes");
  window->makeFirstResponder(nullptr);
  press(KeyCode::tab);
  ASSERT_EQ(focused(), "name");
  press(KeyCode::a, 0, "A");
  press(KeyCode::tab);
  auto* name = dynamic_cast<TextField*>(window->contentView()->findView("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->stringValue(), "A");
  // A field shown again joins the loop where it stands; Command-Tab is not ours.
  window->contentView()->findView("hidden")->setHidden(false);
  press(KeyCode::tab);
  EXPECT_EQ(focused(), "street");
  press(KeyCode::tab);
  EXPECT_EQ(focused(), "city");
  press(KeyCode::tab);
  EXPECT_EQ(focused(), "hidden");
  press(KeyCode::tab, ModifierFlag::command);
  EXPECT_EQ(focused(), "hidden");
}

TEST_F(KeyViewLoopTest, TabScrollsAFieldOutOfSightIntoView) {
  // Ten fields of 30 points in a flipped document, 100 points of it in view.
  Window tall(Rect::make(0, 0, 200, 100), WindowStyle::titled);
  auto scroll = std::make_unique<ScrollView>(Rect::make(0, 0, 200, 100));
  auto document = std::make_unique<View>(Rect::make(0, 0, 200, 300));
  std::vector<TextField*> fields;
  for (int i = 0; i < 10; ++i) {
    auto field = TextField::field();
    field->setFrame(Rect::make(10, 300 - 30.0 * (i + 1), 180, 24));  // y up: the first on top
    fields.push_back(&document->addSubview(std::move(field)));
  }
  ScrollView& scroller = tall.contentView()->addSubview(std::move(scroll));
  scroller.setDocumentView(std::move(document));
  ASSERT_EQ(scroller.scrollOffset(), 0);
  for (int i = 0; i < 7; ++i) KeyViewLoop::select(tall, true);
  ASSERT_EQ(tall.firstResponder(), fields[6]);
  // The seventh field stands 186 to 210 points below the top: scrolled the least, to 110.
  EXPECT_EQ(scroller.scrollOffset(), 110);
  for (int i = 0; i < 4; ++i) KeyViewLoop::select(tall, true);
  EXPECT_EQ(tall.firstResponder(), fields[0]);
  EXPECT_EQ(scroller.scrollOffset(), 6);  // the first, 6 points below the top
}

TEST_F(KeyViewLoopTest, AWindowWithoutControlsThatTakeTheFocusKeepsNone) {
  Window bare(Rect::make(0, 0, 200, 100), WindowStyle::titled);
  bare.contentView()->addSubview(TextField::label("Only a label"));
  EXPECT_FALSE(KeyViewLoop::select(bare, true));
  EXPECT_FALSE(KeyViewLoop::select(bare, false));
  EXPECT_EQ(bare.firstResponder(), nullptr);
}

}  // namespace
