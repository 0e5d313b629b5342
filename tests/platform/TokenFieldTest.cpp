#include "platform/TokenField.h"

#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/ProcessInfo.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Strings = std::vector<std::string>;

// Completes from a fixed list by what an entry starts with; shows the part before " <".
class Addresses : public TokenFieldDelegate {
 public:
  Strings entries = {"Ann Lee <ann@x.org>", "Anna <anna@x.org>", "annette@y.org", "bob@z.org"};
  Strings asked;

  Strings completionsForSubstring(const TokenField&, const std::string& typed) override {
    asked.push_back(typed);
    Strings found;
    for (const std::string& entry : entries) {
      if (entry.rfind(typed, 0) == 0 || entry.find("<" + typed) != std::string::npos) found.push_back(entry);
    }
    return found;
  }
  std::string displayStringForRepresentedObject(const TokenField&, const std::string& token) override {
    return token.substr(0, token.find(" <"));
  }
};

class TokenFieldTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<Window>(Rect::make(200, 300, 400, 120), WindowStyle::titled);
    auto content = std::make_unique<View>(Rect::make(0, 0, 400, 120));
    auto made = std::make_unique<TokenField>();
    made->setFrame(Rect::make(10, 80, 300, 22));
    made->setDelegate(&addresses);
    field = &content->addSubview(std::move(made));
    auto next = TextField::field();
    next->setFrame(Rect::make(10, 40, 300, 22));
    other = &content->addSubview(std::move(next));
    window->setContentView(std::move(content));
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(field);
    driver.activateApp(ProcessInfo::processIdentifier());
  }
  void TearDown() override {
    window.reset();
    WorldTest::TearDown();
  }

  void key(std::uint16_t keyCode, std::string characters = "") {
    Event event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode;
    event.characters = std::move(characters);
    window->sendEvent(event);
  }
  // One key event per character, as a keyboard types them.
  void type(const std::string& text) {
    for (const char c : text) key(c == ',' ? 43 : 0, std::string(1, c));
  }
  void clickField(double x, int clicks = 1) {
    Event event;
    event.type = EventType::leftMouseDown;
    event.clickCount = clicks;
    event.locationInWindow = field->convertToWindow(Point{x, 11});
    window->sendEvent(event);
    event.type = EventType::leftMouseUp;
    window->sendEvent(event);
  }
  // Global points are top-left of the main display, y down.
  static Point global(Point appKit) { return Point{appKit.x, 900 - appKit.y}; }

  Addresses addresses;
  std::unique_ptr<Window> window;
  TokenField* field = nullptr;
  TextField* other = nullptr;
};

TEST_F(TokenFieldTest, ReturnCommaAndTabFinishWhatWasTyped) {
  type("ann@x.org");
  EXPECT_EQ(field->stringValue(), "ann@x.org");
  EXPECT_TRUE(field->tokens().empty()) << "typing alone makes no token";
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(field->tokens(), Strings{"ann@x.org"});
  EXPECT_EQ(field->stringValue(), "");

  type(" bob@z.org ,\"Lee, Ann\" <lee@x.org>,");
  EXPECT_EQ(field->tokens(), (Strings{"ann@x.org", "bob@z.org", "\"Lee, Ann\" <lee@x.org>"}))
      << "trimmed, and a comma inside quotes stays in the name";

  type("  ,");
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(field->tokens().size(), 3u) << "blank text makes no token";

  type("cy@x.org");
  key(KeyCode::tab, "\t");
  EXPECT_EQ(field->tokens().back(), "cy@x.org");
  EXPECT_EQ(window->firstResponder(), other) << "Tab still moves on";

  window->makeFirstResponder(field);
  type("dee@x.org");
  window->makeFirstResponder(other);
  EXPECT_EQ(field->tokens().back(), "dee@x.org") << "leaving the field ends the editing";
}

TEST_F(TokenFieldTest, DeleteEditsTheTextThenRemovesOneTokenAtATime) {
  field->setTokens({"Ann Lee <ann@x.org>", "bob@z.org", "annette@y.org"});
  EXPECT_EQ(field->tokenDisplayStrings(), (Strings{"Ann Lee", "bob@z.org", "annette@y.org"}));
  type("xy");
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_EQ(field->stringValue(), "x");
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_EQ(field->tokens().size(), 3u) << "the last character goes first";
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_EQ(field->tokens(), (Strings{"Ann Lee <ann@x.org>", "bob@z.org"}));

  // A click selects a token; Delete then removes that one and no other.
  clickField(TextField::kPadding + 8);
  EXPECT_EQ(field->selectedToken(), 0u);
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_EQ(field->tokens(), Strings{"bob@z.org"});
  EXPECT_EQ(field->selectedToken(), std::nullopt);
  key(KeyCode::deleteKey, "\x7f");
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_TRUE(field->tokens().empty()) << "Delete in an empty field does nothing more";
}

TEST_F(TokenFieldTest, ADoubleClickTakesATokenBackAsItsEditingString) {
  field->setTokens({"Ann Lee <ann@x.org>", "bob@z.org"});
  clickField(TextField::kPadding + 8, 2);
  EXPECT_EQ(field->tokens(), Strings{"bob@z.org"});
  EXPECT_EQ(field->stringValue(), "Ann Lee <ann@x.org>") << "the whole entry, not its short name";
  type("m");
  EXPECT_EQ(field->stringValue(), "Ann Lee <ann@x.org>m") << "the caret is at the end";
}

TEST_F(TokenFieldTest, TheSuggestionListFollowsTheTypedTextAndOpensUnderTheField) {
  type("an");
  EXPECT_EQ(addresses.asked, (Strings{"a", "an"}));
  EXPECT_EQ(field->completions(), (Strings{"Ann Lee <ann@x.org>", "Anna <anna@x.org>", "annette@y.org"}));
  EXPECT_EQ(field->highlightedCompletion(), std::nullopt) << "none is chosen at first";
  Window* list = field->completionWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->parentWindow(), window.get());
  const Rect under = field->convertToScreen(field->bounds());
  EXPECT_EQ(list->frame().maxY(), under.minY() - 2);
  EXPECT_EQ(list->frame().minX(), under.minX());
  EXPECT_EQ(list->frame().height(), 3 * TokenField::kRowHeight + 2 * TokenField::kListPadding);
  EXPECT_FALSE(list->isKeyWindow()) << "typing stays in the field";

  type("ne");
  EXPECT_EQ(field->completions(), Strings{"annette@y.org"});
  EXPECT_EQ(list->frame().height(), TokenField::kRowHeight + 2 * TokenField::kListPadding);
  type("q");
  EXPECT_TRUE(field->completions().empty());
  EXPECT_FALSE(list->isVisible());
  key(KeyCode::deleteKey, "\x7f");
  EXPECT_EQ(field->completions(), Strings{"annette@y.org"}) << "Delete asks again";
  EXPECT_TRUE(list->isVisible());
}

TEST_F(TokenFieldTest, ArrowsChooseASuggestionAndReturnOrCommaTakesIt) {
  type("an");
  key(KeyCode::downArrow);
  key(KeyCode::downArrow);
  EXPECT_EQ(field->highlightedCompletion(), 1u);
  key(KeyCode::downArrow);
  key(KeyCode::downArrow);
  EXPECT_EQ(field->highlightedCompletion(), 2u) << "stops at the last";
  key(KeyCode::upArrow);
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(field->tokens(), Strings{"Anna <anna@x.org>"});
  EXPECT_EQ(field->stringValue(), "");
  EXPECT_FALSE(field->completionWindow()->isVisible());

  type("bo");
  key(KeyCode::downArrow);
  type(",");
  EXPECT_EQ(field->tokens().back(), "bob@z.org");

  type("an");
  key(KeyCode::downArrow);
  key(KeyCode::upArrow);
  EXPECT_EQ(field->highlightedCompletion(), std::nullopt);
  key(KeyCode::returnKey, "\r");
  EXPECT_EQ(field->tokens().back(), "an") << "with none chosen, the typed text is the token";
  key(KeyCode::downArrow);
  EXPECT_EQ(window->firstResponder(), field) << "arrows without a list are left to others";
}

TEST_F(TokenFieldTest, AClickOnARowTakesThatSuggestion) {
  type("an");
  const Rect list = field->completionWindow()->frame();
  const double secondRow = list.maxY() - TokenField::kListPadding - 1.5 * TokenField::kRowHeight;
  driver.postClick(global(Point{list.minX() + 30, secondRow}));
  EXPECT_EQ(field->tokens(), Strings{"Anna <anna@x.org>"});
  EXPECT_FALSE(field->completionWindow()->isVisible());
  EXPECT_EQ(window->firstResponder(), field);
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(TokenFieldTest, LeavingTheFieldOrDisablingItStopsTheList) {
  type("an");
  window->makeFirstResponder(other);
  EXPECT_FALSE(field->completionWindow()->isVisible());
  EXPECT_EQ(field->tokens(), Strings{"an"});

  window->makeFirstResponder(field);
  field->setEnabled(false);
  key(0, "b");
  EXPECT_EQ(field->stringValue(), "") << "a disabled field takes no typing";
  EXPECT_NE(field->describe().find("tokens=[an]"), std::string::npos) << field->describe();
}

// A long typed text (a pasted list of 20,000 characters) shows its end while editing, with the
// tokens moved out of view; a click near the right edge puts the caret near the end, and a
// typed letter goes there. Without the keyboard the field shows the tokens again.
TEST_F(TokenFieldTest, ALongTypedTextShowsItsEndAndTakesClicksThere) {
  field->setTokens({"Ann Lee <ann@x.org>"});
  const auto tinted = [&](double x) {
    const Rect inWindow = field->convertToWindow(field->bounds());
    const ImageRef picture = window->render(1);
    const Pixel p = picture->pixel(static_cast<int>(inWindow.minX() + x), static_cast<int>(picture->height() - inWindow.midY()));
    return p.b > p.r + 20;
  };
  EXPECT_TRUE(tinted(8)) << "the token's fill at the left";
  const std::string typed(20000, 'm');
  field->setStringValue(typed);
  field->setSelection({typed.size(), 0});
  EXPECT_FALSE(tinted(8)) << "the token moved out of view";
  clickField(field->frame().width() - 12);
  ASSERT_TRUE(field->selection());
  EXPECT_GT(field->selection()->start, typed.size() - 5);
  EXPECT_LE(field->selection()->start, typed.size());
  field->setSelection({typed.size(), 0});
  type("Q");
  EXPECT_EQ(field->stringValue(), typed + "Q");
  window->makeFirstResponder(other);
  EXPECT_TRUE(tinted(8)) << "the token shows again once the field lets the keyboard go";
}

// Moving the caret through a long typed text keeps it in view: Home brings the text's start
// (and the token before it) back, End the end, and a click lands among what shows.
TEST_F(TokenFieldTest, TheCaretStaysInViewAsTheKeysMoveItThroughALongTypedText) {
  driver.activateApp(ProcessInfo::processIdentifier());
  field->setTokens({"Ann Lee <ann@x.org>"});
  const Rect inWindow = field->convertToWindow(field->bounds());
  const auto tinted = [&](double x) {
    const ImageRef picture = window->render(1);
    const Pixel p = picture->pixel(static_cast<int>(inWindow.minX() + x), static_cast<int>(picture->height() - inWindow.midY()));
    return p.b > p.r + 20;
  };
  std::string typed;
  for (int i = 0; typed.size() < 20000; ++i) typed += "w" + std::to_string(i) + " ";
  field->setStringValue(typed);
  field->setSelection({typed.size(), 0});
  EXPECT_FALSE(tinted(8)) << "typing at the end: the token is out of view";
  driver.pressKey(KeyCode::home);
  ASSERT_TRUE(field->selection());
  EXPECT_EQ(field->selection()->start, 0u);
  EXPECT_TRUE(tinted(8)) << "the caret at the start: the token shows again";
  // A click just after the token lands in the typed text's first characters.
  const auto onScreen = [&](double x) { return global(field->convertToScreen(Rect::make(x, 11, 0, 0)).origin); };
  const double afterToken =
      4 + std::ceil(TextLayout::width("Ann Lee", field->font())) + 2 * TokenField::kTokenPadding + TokenField::kTokenGap;
  driver.postClick(onScreen(afterToken + TextLayout::width("w0", field->font())));
  ASSERT_TRUE(field->selection());
  EXPECT_LE(field->selection()->start, 3u);
  driver.pressKey(KeyCode::end);
  EXPECT_FALSE(tinted(8)) << "the caret at the end: the token is out of view again";
  for (int i = 0; i < 3; ++i) driver.pressKey(KeyCode::leftArrow);
  driver.typeText("Q");
  EXPECT_EQ(field->stringValue(), typed.substr(0, typed.size() - 3) + "Q" + typed.substr(typed.size() - 3));
  driver.advance(1);
  driver.postClick(onScreen(field->frame().width() - 6));
  ASSERT_TRUE(field->selection());
  EXPECT_GE(field->selection()->start, typed.size() - 6) << "the caret sits at the right edge";
}

}  // namespace
