#include "platform/TextView.h"

#include "platform/Event.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

Event key(std::uint16_t code, std::string characters = "") {
  Event event;
  event.type = EventType::keyDown;
  event.keyCode = code;
  event.characters = std::move(characters);
  return event;
}

TEST(TextViewCommandTest, DeleteRemovesTheWholeCharacterBeforeTheCaretOrTheSelection) {
  TextView view;
  view.setString("ab\u00E9");
  int changes = 0;
  view.onTextDidChange = [&] { ++changes; };
  EXPECT_TRUE(view.keyDown(key(KeyCode::deleteKey)));
  EXPECT_EQ(view.string(), "ab");
  view.setSelectedRange(TextRange{0, 2});
  EXPECT_TRUE(view.deleteBackward());
  EXPECT_EQ(view.string(), "");
  EXPECT_FALSE(view.deleteBackward());
  EXPECT_EQ(changes, 2);
  view.setEditable(false);
  view.setString("x");
  EXPECT_FALSE(view.deleteBackward());
  EXPECT_EQ(view.string(), "x");
}

TEST(TextViewCommandTest, TheOwnerHearsEscapeEvenReadOnlyAndMayTakeDelete) {
  TextView view;
  view.setString("text");
  std::vector<TextViewCommand> heard;
  bool take = false;
  view.doCommandBy = [&](TextViewCommand command) {
    heard.push_back(command);
    return take;
  };
  // Not taken: Escape types nothing and goes on.
  EXPECT_FALSE(view.keyDown(key(KeyCode::escape, "\x1b")));
  EXPECT_EQ(view.string(), "text");
  take = true;
  EXPECT_TRUE(view.keyDown(key(KeyCode::deleteKey)));
  EXPECT_EQ(view.string(), "text");
  view.setEditable(false);
  EXPECT_TRUE(view.keyDown(key(KeyCode::escape, "\x1b")));
  EXPECT_EQ(heard, (std::vector<TextViewCommand>{TextViewCommand::cancelOperation, TextViewCommand::deleteBackward,
                                                 TextViewCommand::cancelOperation}));
}

}  // namespace
