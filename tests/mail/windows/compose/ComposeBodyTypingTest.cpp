/*
 * Sends key events straight to a Window holding a subject field and a compose body, and checks
 * both the text and the focus. The fixture's key helper builds one keyDown event, and the window
 * passes it to whichever view is first responder, so the same Tab key leaves the subject but types
 * a tab in the body.
 */
#include "mail/windows/compose/AttachDropTextView.h"
#include "platform/Event.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>

using namespace platform;

namespace {

class ComposeBodyTypingTest : public testsupport::WorldTest {
 protected:
  void key(std::uint16_t keyCode, std::string characters, std::uint64_t flags = 0) {
    Event event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    event.characters = std::move(characters);
    window.sendEvent(event);
  }

  Window window{Rect::make(100, 100, 400, 300), WindowStyle::titled};
};

TEST_F(ComposeBodyTypingTest, TheBodyTakesTypingAndTabWhileShiftTabGoesBackToTheSubject) {
  auto subject = TextField::field();
  subject->setFrame(Rect::make(10, 260, 380, 22));
  TextField& subjectField = window.contentView()->addSubview(std::move(subject));
  auto made = std::make_unique<mail::AttachDropTextView>();
  made->setFrame(Rect::make(10, 10, 380, 240));
  mail::AttachDropTextView& body = window.contentView()->addSubview(std::move(made));

  window.makeFirstResponder(&subjectField);
  key(KeyCode::tab, "\t");
  ASSERT_EQ(window.firstResponder(), &body);
  // Key code 0 serves for all the letters here: the inserted text comes from the event's
  // characters.
  key(0, "H");
  key(0, "é");
  key(KeyCode::deleteKey, "\x7f");  // the whole two-byte character
  key(0, "é");
  key(KeyCode::tab, "\t");
  key(KeyCode::returnKey, "\r");
  key(0, "a");
  key(KeyCode::escape, "\x1b");
  // Delete removed the first é whole, Return's "\r" was stored as "\n", and Escape added nothing.
  EXPECT_EQ(body.string(), "Hé\t\na");
  // Shift-Tab moves the focus back and must leave the body's text as it was.
  key(KeyCode::tab, "\t", ModifierFlag::shift);
  EXPECT_EQ(window.firstResponder(), &subjectField);
  EXPECT_EQ(body.string(), "Hé\t\na");
}

}  // namespace
