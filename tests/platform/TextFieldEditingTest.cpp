#include <gtest/gtest.h>

#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TokenField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <ostream>
#include <vector>

namespace platform {
// Failures show a selection as its bytes: from where, how many.
static void PrintTo(const TextField::Selection& selection, std::ostream* out) {
  *out << "{" << selection.start << ", " << selection.length << "}";
}
}  // namespace platform

namespace {

using platform::KeyCode::deleteKey;
using platform::KeyCode::downArrow;
using platform::KeyCode::forwardDelete;
using platform::KeyCode::leftArrow;
using platform::KeyCode::rightArrow;
using platform::KeyCode::upArrow;
using platform::ModifierFlag::command;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;
using Selection = platform::TextField::Selection;

constexpr std::uint16_t kHome = platform::KeyCode::home;
constexpr std::uint16_t kEnd = platform::KeyCode::end;
constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyZ = 6;
constexpr std::uint16_t kKeyX = 7;
constexpr std::uint16_t kKeyC = 8;
constexpr std::uint16_t kKeyV = 9;

// A window with a plain field, a password field and a token field, in front and with the
// keyboard; everything reaches them through the simulated keyboard and mouse.
class FieldEditingTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<platform::Window>(platform::Rect::make(100, 500, 360, 140), platform::WindowStyle::titled);
    auto plain = platform::TextField::field();
    plain->setFrame(platform::Rect::make(20, 100, 300, 24));
    field = &window->contentView()->addSubview(std::move(plain));
    auto secret = platform::SecureTextField::make();
    secret->setFrame(platform::Rect::make(20, 60, 300, 24));
    secure = &window->contentView()->addSubview(std::move(secret));
    auto tokens = std::make_unique<platform::TokenField>();
    tokens->setFrame(platform::Rect::make(20, 20, 300, 24));
    tokenField = &window->contentView()->addSubview(std::move(tokens));
    window->makeKeyAndOrderFront();
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    window->makeFirstResponder(field);
  }
  void TearDown() override {
    window.reset();
    WorldTest::TearDown();
  }

  // Puts `text` in the focused field with the caret at its end, as typing it would leave it.
  void start(platform::TextField& target, const std::string& text) {
    window->makeFirstResponder(&target);
    target.setStringValue(text);
    target.setSelection({text.size(), 0});
  }
  void press(std::uint16_t keyCode, std::uint64_t flags = 0) { driver.pressKey(keyCode, flags); }
  // Where a point `x` along the view's middle line lies on the screen, top-left and y down.
  static platform::Point global(const platform::View& view, double x) {
    const platform::Rect inScreen = view.convertToScreen(platform::Rect::make(x, view.frame().height() / 2, 0, 0));
    return platform::ScreenSpace::globalFromAppKit(inScreen.origin, 900);
  }
  // A click between characters: after `before` as the field measures its text.
  void clickAfter(const platform::TextField& target, const std::string& before, std::uint64_t flags = 0) {
    driver.postClick(global(target, 4 + platform::TextLayout::width(before, target.font())), sim::MouseButton::left, flags);
  }
  static std::optional<std::string> pasteboardText() { return platform::Pasteboard::general().string(); }

  std::unique_ptr<platform::Window> window;
  platform::TextField* field = nullptr;
  platform::SecureTextField* secure = nullptr;
  platform::TokenField* tokenField = nullptr;
};

// One step a user takes: a key with modifiers, or text typed on the keyboard.
struct Step {
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;
  std::string typed;
};
Step key(std::uint16_t keyCode, std::uint64_t flags = 0) { return {keyCode, flags, ""}; }
Step type(std::string text) { return {0, 0, std::move(text)}; }

struct EditingCase {
  const char* what;
  std::string text;  // in the field, caret at its end
  std::vector<Step> steps;
  std::string expected;
  Selection selection;  // bytes
};

TEST_F(FieldEditingTest, KeysMoveTheCaretExtendTheSelectionAndEditAtIt) {
  const std::string flag = "\U0001F1EB\U0001F1F7";  // two regional indicators: one character
  const std::string accented = "e\u0301";            // e and a combining acute: one character
  const std::vector<EditingCase> cases = {
      {"typing goes in at the caret", "abc", {key(leftArrow), type("X")}, "abXc", {3, 0}},
      {"Right moves back", "abc", {key(leftArrow), key(leftArrow), key(rightArrow), type("X")}, "abXc", {3, 0}},
      {"Shift-Right selects a character", "abc", {key(leftArrow), key(leftArrow), key(rightArrow, shift)}, "abc", {1, 1}},
      {"typing replaces the selection", "abc", {key(leftArrow, shift), key(leftArrow, shift), type("Z")}, "aZ", {2, 0}},
      {"Left collapses a selection to its start", "abc", {key(leftArrow, shift), key(leftArrow, shift), key(leftArrow)},
       "abc", {1, 0}},
      {"Right collapses it to its end", "abc", {key(kHome), key(rightArrow, shift), key(rightArrow)}, "abc", {1, 0}},
      {"Option-Left to the word's start", "abc def", {key(leftArrow, option)}, "abc def", {4, 0}},
      {"and on over the blank", "abc def", {key(leftArrow, option), key(leftArrow, option)}, "abc def", {0, 0}},
      {"Option-Right to the word's end", "abc def", {key(kHome), key(rightArrow, option)}, "abc def", {3, 0}},
      {"Shift-Option-Left selects the word", "abc def", {key(leftArrow, option | shift)}, "abc def", {4, 3}},
      {"Command-Left to the start", "abc def", {key(leftArrow, command), type("X")}, "Xabc def", {1, 0}},
      {"Shift-Command-Right selects to the end", "abc def", {key(leftArrow, command), key(rightArrow, command | shift)},
       "abc def", {0, 7}},
      {"Home and End", "abc", {key(kHome), type("<"), key(kEnd), type(">")}, "<abc>", {5, 0}},
      {"Up and Down to the field's ends", "abc", {key(upArrow), type("1"), key(downArrow), type("2")}, "1abc2", {5, 0}},
      {"Shift-Home selects to the start", "abc", {key(leftArrow), key(kHome, shift)}, "abc", {0, 2}},
      {"Delete at the caret", "abc", {key(leftArrow), key(deleteKey)}, "ac", {1, 0}},
      {"Delete at the start does nothing", "abc", {key(kHome), key(deleteKey)}, "abc", {0, 0}},
      {"Forward Delete", "abc", {key(kHome), key(forwardDelete)}, "bc", {0, 0}},
      {"Forward Delete at the end does nothing", "abc", {key(forwardDelete)}, "abc", {3, 0}},
      {"Delete takes the selection", "one two", {key(leftArrow, option | shift), key(deleteKey)}, "one ", {4, 0}},
      {"Command-A then typing replaces all", "one two", {key(kKeyA, command), type("x")}, "x", {1, 0}},
      {"a flag is one character to Delete", "a" + flag + "b", {key(leftArrow), key(deleteKey)}, "ab", {1, 0}},
      {"and to Left", "a" + flag + "b", {key(leftArrow), key(leftArrow), type("X")}, "aX" + flag + "b", {2, 0}},
      {"an accent goes with its letter", "caf" + accented, {key(deleteKey)}, "caf", {3, 0}},
      {"Forward Delete too", accented + "x", {key(kHome), key(forwardDelete)}, "x", {0, 0}},
      {"Shift-Left selects the whole cluster", "caf" + accented, {key(leftArrow, shift)}, "caf" + accented, {3, 3}},
  };
  for (const EditingCase& c : cases) {
    start(*field, c.text);
    for (const Step& step : c.steps) {
      if (!step.typed.empty()) {
        driver.typeText(step.typed);
      } else {
        press(step.keyCode, step.flags);
      }
    }
    EXPECT_EQ(field->stringValue(), c.expected) << c.what;
    EXPECT_EQ(field->selection(), c.selection) << c.what;
  }
}

TEST_F(FieldEditingTest, ClicksPlaceTheCaretShiftExtendsAndADoubleClickTakesAWord) {
  start(*field, "one two three");
  clickAfter(*field, "one t");
  EXPECT_EQ(field->selection(), (Selection{5, 0}));
  driver.advance(1);  // the next click is a click of its own
  clickAfter(*field, "one two th", shift);
  EXPECT_EQ(field->selection(), (Selection{5, 5}));
  driver.advance(1);
  clickAfter(*field, "o", shift);  // before the selection: it grows from its far end
  EXPECT_EQ(field->selection(), (Selection{1, 9}));
  driver.advance(1);
  clickAfter(*field, "one tw");
  clickAfter(*field, "one tw");
  EXPECT_EQ(field->selection(), (Selection{4, 3}));
  driver.typeText("2");
  EXPECT_EQ(field->stringValue(), "one 2 three");

  // A click into another field moves the keyboard there and puts the caret at the click.
  secure->setStringValue("hunter2");
  driver.advance(1);
  driver.postClick(global(*secure, 4 + platform::TextLayout::width("\u2022\u2022", secure->font())));
  EXPECT_EQ(window->firstResponder(), secure);
  EXPECT_EQ(secure->selection(), (Selection{2, 0}));
}

TEST_F(FieldEditingTest, CutCopyAndPasteGoThroughTheGeneralPasteboardAndEachChangeIsReported) {
  int changes = 0;
  field->setOnTextChange([&] { ++changes; });
  start(*field, "hello world");
  press(leftArrow, option | shift);
  press(kKeyC, command);
  EXPECT_EQ(pasteboardText(), "world");
  EXPECT_EQ(changes, 0) << "copying changes nothing";
  press(kKeyX, command);
  EXPECT_EQ(field->stringValue(), "hello ");
  EXPECT_EQ(changes, 1);
  press(kHome);
  press(kKeyV, command);
  EXPECT_EQ(field->stringValue(), "worldhello ");
  EXPECT_EQ(field->selection(), (Selection{5, 0}));
  EXPECT_EQ(changes, 2);

  // Text another application copied replaces the selection.
  driver.anotherApplicationCopiesText("bob@example.com");
  press(kKeyA, command);
  press(kKeyV, command);
  EXPECT_EQ(field->stringValue(), "bob@example.com");
  EXPECT_EQ(changes, 3);
  press(deleteKey);
  EXPECT_EQ(changes, 4) << "Delete reports too";

  // Nothing selected: Copy and Cut leave the pasteboard as it was.
  const auto count = platform::Pasteboard::general().changeCount();
  press(kKeyC, command);
  press(kKeyX, command);
  EXPECT_EQ(platform::Pasteboard::general().changeCount(), count);
  EXPECT_EQ(field->stringValue(), "bob@example.co");
}

TEST_F(FieldEditingTest, UndoTakesBackTheLastEditAndRedoPutsItBack) {
  int changes = 0;
  field->setOnTextChange([&] { ++changes; });
  start(*field, "draft");
  driver.typeText(" one");
  EXPECT_EQ(changes, 4);
  press(kKeyZ, command);
  EXPECT_EQ(field->stringValue(), "draft") << "the typing run goes back as one edit";
  EXPECT_EQ(field->selection(), (Selection{5, 0}));
  EXPECT_EQ(changes, 5) << "undo reports the change";
  press(kKeyZ, command | shift);
  EXPECT_EQ(field->stringValue(), "draft one");

  // A cut comes back with its selection; a move between edits starts a new one.
  press(leftArrow, option | shift);
  press(kKeyX, command);
  EXPECT_EQ(field->stringValue(), "draft ");
  press(kKeyZ, command);
  EXPECT_EQ(field->stringValue(), "draft one");
  EXPECT_EQ(field->selection(), (Selection{6, 3}));

  driver.anotherApplicationCopiesText("two");
  press(kKeyV, command);
  driver.typeText("!");
  EXPECT_EQ(field->stringValue(), "draft two!");
  press(kKeyZ, command);
  EXPECT_EQ(field->stringValue(), "draft two") << "only the typing after the paste";
  // A value set by the program ends what can be undone.
  field->setStringValue("set");
  press(kKeyZ, command);
  EXPECT_EQ(field->stringValue(), "set");
}

TEST_F(FieldEditingTest, APasswordFieldEditsButNeverLetsItsTextOut) {
  int changes = 0;
  secure->setOnTextChange([&] { ++changes; });
  driver.anotherApplicationCopiesText("kept");
  start(*secure, "pass word");
  press(kKeyA, command);
  press(kKeyC, command);
  press(kKeyX, command);
  EXPECT_EQ(pasteboardText(), "kept") << "copy and cut are refused";
  EXPECT_EQ(secure->stringValue(), "pass word");
  EXPECT_EQ(changes, 0);

  // Word moves stop at the field's ends only, so the bullets tell nothing of the words.
  press(kEnd);
  press(leftArrow, option);
  EXPECT_EQ(secure->selection(), (Selection{0, 0}));
  press(rightArrow, option | shift);
  EXPECT_EQ(secure->selection(), (Selection{0, 9}));

  driver.anotherApplicationCopiesText("abcd efgh");
  press(kKeyV, command);
  EXPECT_EQ(secure->stringValue(), "abcd efgh");
  press(deleteKey);
  press(kKeyZ, command);
  EXPECT_EQ(secure->stringValue(), "abcd efgh");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(window->contentView()->dumpTree().find("abcd"), std::string::npos);
}

TEST_F(FieldEditingTest, APasteIntoATokenFieldTypesItsTextAndItsCommasMakeTokens) {
  start(*tokenField, "");
  driver.anotherApplicationCopiesText("bob@example.com");
  press(kKeyV, command);
  EXPECT_EQ(tokenField->stringValue(), "bob@example.com");
  press(platform::KeyCode::returnKey);
  EXPECT_EQ(tokenField->tokens(), std::vector<std::string>{"bob@example.com"});

  driver.anotherApplicationCopiesText("a@x.com, b@y.com,");
  press(kKeyV, command);
  EXPECT_EQ(tokenField->tokens(), (std::vector<std::string>{"bob@example.com", "a@x.com", "b@y.com"}));
  EXPECT_EQ(tokenField->stringValue(), "");

  // The typed text has a caret of its own.
  driver.typeText("ac");
  press(leftArrow);
  driver.typeText("b");
  EXPECT_EQ(tokenField->stringValue(), "abc");
  press(kKeyZ, command);
  EXPECT_EQ(tokenField->stringValue(), "ac");
  EXPECT_EQ(tokenField->tokens().size(), 3u);
}

TEST_F(FieldEditingTest, TheCaretAndTheSelectionShowOnlyInTheKeyWindow) {
  start(*field, "abc");
  const platform::Rect inWindow = field->convertToWindow(field->bounds());
  const double lineHeight = platform::TextLayout::lineHeight(field->font());
  // The picture runs down from the window's top; the text line sits in the field's middle.
  const auto column = [&](double xInField) {
    const platform::ImageRef picture = window->render(1);
    const int x = static_cast<int>(std::floor(inWindow.minX() + xInField));
    const int middle = static_cast<int>(picture->height() - inWindow.midY());
    int dark = 0;
    for (int y = middle - static_cast<int>(lineHeight / 2) + 1; y < middle + static_cast<int>(lineHeight / 2) - 1; ++y) {
      const platform::Pixel p = picture->pixel(x, y);
      if (p.r + p.g + p.b < 300) ++dark;
    }
    return dark;
  };
  const double caretX = std::round(4 + platform::TextLayout::width("abc", field->font())) + 0.5;
  EXPECT_GE(column(caretX), static_cast<int>(lineHeight) - 4) << "a full-height caret after the text";
  press(kHome);
  EXPECT_EQ(column(caretX), 0) << "the caret moved away";

  press(rightArrow, shift | command);
  const platform::ImageRef picture = window->render(1);
  const platform::Pixel under = picture->pixel(static_cast<int>(inWindow.minX() + caretX - 1),
                                               static_cast<int>(picture->height() - inWindow.midY()));
  EXPECT_GT(under.b, under.r + 20) << "the selection is tinted with the accent";

  platform::Window other(platform::Rect::make(600, 100, 100, 100), platform::WindowStyle::titled);
  other.makeKeyAndOrderFront();
  press(kEnd);
  EXPECT_EQ(column(caretX), 0) << "no caret while another window has the keyboard";
}

// The focus ring: a field that takes the keyboard by a click or by Tab shows the ring round its
// frame unless its focus ring type is none; the ring goes with the keyboard.
TEST_F(FieldEditingTest, AFocusedFieldShowsTheRingItsTypeAsksFor) {
  // Whether the ring's blue shows just inside the top edge of `target`, halfway along.
  const auto ringed = [&](const platform::TextField& target) {
    const platform::Rect inWindow = target.convertToWindow(target.bounds());
    const platform::ImageRef picture = window->render(1);
    const platform::Pixel p = picture->pixel(static_cast<int>(inWindow.midX()),
                                             static_cast<int>(picture->height() - inWindow.maxY()) + 1);
    return p.b > p.r + 40;
  };
  window->makeFirstResponder(nullptr);
  EXPECT_EQ(field->focusRingType(), platform::FocusRingType::defaultType);
  EXPECT_FALSE(ringed(*field));
  driver.postClick(global(*field, 10));
  ASSERT_EQ(window->firstResponder(), field);
  EXPECT_TRUE(ringed(*field)) << "clicked into: the system's ring";

  secure->setFocusRingType(platform::FocusRingType::none);
  press(platform::KeyCode::tab);
  ASSERT_EQ(window->firstResponder(), secure);
  EXPECT_FALSE(ringed(*secure)) << "a field of type none draws no ring";
  EXPECT_FALSE(ringed(*field)) << "the ring went with the keyboard";
  press(platform::KeyCode::tab, shift);
  ASSERT_EQ(window->firstResponder(), field);
  EXPECT_TRUE(ringed(*field));
  field->setFocusRingType(platform::FocusRingType::exterior);
  EXPECT_TRUE(ringed(*field)) << "the ring round the frame, drawn inside it";
  field->setFocusRingType(platform::FocusRingType::none);
  EXPECT_FALSE(ringed(*field));

  // A token field draws the same ring while it has the keyboard, and none for the type none.
  EXPECT_FALSE(ringed(*tokenField));
  press(platform::KeyCode::tab);
  press(platform::KeyCode::tab);
  ASSERT_EQ(window->firstResponder(), tokenField);
  EXPECT_TRUE(ringed(*tokenField)) << "tabbed into: the system's ring";
  tokenField->setFocusRingType(platform::FocusRingType::none);
  EXPECT_FALSE(ringed(*tokenField));
  tokenField->setFocusRingType(platform::FocusRingType::defaultType);
  press(platform::KeyCode::tab, shift);
  EXPECT_FALSE(ringed(*tokenField)) << "the ring went with the keyboard";
}

// Typed before a character it joins (an accent, a joiner, a Hangul vowel, a second regional
// indicator), a letter becomes part of it and the caret goes after the whole character; Delete
// then takes that character.
TEST_F(FieldEditingTest, TypingBeforeAJoiningCharacterLeavesTheCaretAfterTheNewCharacter) {
  struct Case {
    const char* what;
    std::string text;  // the caret at its start
    std::string typed;
    std::size_t caret;  // bytes of the joined character
  };
  const std::vector<Case> cases = {
      {"e before an accent", "\u0301x", "e", 3},
      {"a letter before a joiner", "\u200Dx", "a", 4},
      {"a Hangul lead before its vowel", "\u1161x", "\u1100", 6},
      {"a regional indicator before another", "\U0001F1F7x", "\U0001F1EB", 8},
  };
  for (const Case& c : cases) {
    start(*field, c.text);
    press(kHome);
    driver.typeText(c.typed);
    EXPECT_EQ(field->stringValue(), c.typed + c.text) << c.what;
    EXPECT_EQ(field->selection(), (Selection{c.caret, 0})) << c.what;
    press(deleteKey);
    EXPECT_EQ(field->stringValue(), "x") << c.what << ": Delete takes the joined character";
    EXPECT_EQ(field->selection(), (Selection{0, 0})) << c.what;
  }
}

// A long text shows from its start while the caret is near it and ends at the caret once that
// would run past the right edge; clicks land where the text shows, and only the part that shows
// is drawn.
TEST_F(FieldEditingTest, ALongTextScrollsToTheCaretAndClicksLandInWhatShows) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "word" + std::to_string(i) + " ";
  start(*field, text);
  press(kHome);
  driver.advance(1);
  clickAfter(*field, "wor");
  EXPECT_EQ(field->selection(), (Selection{3, 0})) << "unscrolled: from the text's start";
  press(kEnd);
  // The caret at the right edge (300 wide, 4 in from each side, a point before the edge): the
  // characters just before it show to its left.
  const std::string tail = "word3999 ";
  const double rightEdge = 300 - 4 - 1;
  driver.advance(1);
  driver.postClick(global(*field, rightEdge - platform::TextLayout::width("3999 ", field->font())));
  EXPECT_EQ(field->selection(), (Selection{text.size() - 5, 0})) << "scrolled: the click counts from the end";
  driver.typeText("!");
  EXPECT_EQ(field->stringValue(), text.substr(0, text.size() - 5) + "!3999 ");
}

TEST(TextFieldEditingTest, InsertingReplacesTheSelectionAndLeavesTheCaretAfterIt) {
  auto field = platform::TextField::field("one two");
  int changes = 0;
  field->setOnTextChange([&] { ++changes; });
  field->setSelection({4, 3});
  EXPECT_EQ(field->insertText("2"), 4u);
  EXPECT_EQ(field->stringValue(), "one 2");
  EXPECT_EQ(field->selection(), (platform::TextField::Selection{5, 0}));
  EXPECT_EQ(changes, 1);
  // Out-of-range selections are clamped to the text.
  field->setSelection({40, 9});
  EXPECT_EQ(field->selection(), (platform::TextField::Selection{5, 0}));
  field->setStringValue("ab");
  EXPECT_EQ(field->insertText("c"), 2u);  // no selection: appended
  EXPECT_EQ(field->stringValue(), "abc");
}

TEST(TextFieldEditingTest, MiddleTruncationKeepsBothEnds) {
  const platform::Font font{11, platform::FontWeight::regular};
  const std::string path = "~/Documents/Projects/Quarterly/Reports";
  EXPECT_EQ(platform::TextLayout::truncateMiddle(path, font, 1000), path);
  const std::string cut = platform::TextLayout::truncateMiddle(path, font, platform::TextLayout::width(path, font) / 2);
  EXPECT_TRUE(cut.starts_with("~/Doc")) << cut;
  EXPECT_TRUE(cut.ends_with("orts")) << cut;
  EXPECT_NE(cut.find("…"), std::string::npos);
  EXPECT_LE(platform::TextLayout::width(cut, font), platform::TextLayout::width(path, font) / 2);
}

TEST(TextFieldEditingTest, APullDownKeepsItsFirstItemAsTitleAndPicksTheOthers) {
  platform::PopUpButton menu({"Add A Fill-In", "Today's Date", "Current Time"});
  menu.setPullsDown(true);
  int picked = -1;
  menu.setAction([&] { picked = menu.indexOfSelectedItem(); });
  menu.pick(2);
  EXPECT_EQ(picked, 2);
  EXPECT_TRUE(menu.pullsDown());
}

}  // namespace
