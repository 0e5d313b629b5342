#include <gtest/gtest.h>

#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TextView.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace platform::TextEditingLogic {
// Failures show a selection as where it was started and where it was extended to.
static void PrintTo(const Selection& selection, std::ostream* out) {
  *out << "{anchor " << selection.anchor << ", caret " << selection.caret << "}";
}
}  // namespace platform::TextEditingLogic

namespace {

namespace Edit = platform::TextEditingLogic;
using platform::KeyCode::deleteKey;
using platform::KeyCode::downArrow;
using platform::KeyCode::forwardDelete;
using platform::KeyCode::leftArrow;
using platform::KeyCode::rightArrow;
using platform::KeyCode::upArrow;
using platform::ModifierFlag::command;
using platform::ModifierFlag::option;
using platform::ModifierFlag::shift;
using Selection = Edit::Selection;

constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyZ = 6;
constexpr std::uint16_t kKeyX = 7;
constexpr std::uint16_t kKeyC = 8;
constexpr std::uint16_t kKeyV = 9;
constexpr double kInset = 5;

// A window holding a text view in a scroll view, as the features put theirs, in front and with
// the keyboard; everything reaches the view through the simulated keyboard and mouse.
class TextViewEditingTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<platform::Window>(platform::Rect::make(100, 400, 420, 200), platform::WindowStyle::titled);
    auto scrollView = std::make_unique<platform::ScrollView>(platform::Rect::make(10, 10, 300, 120));
    scrollView->setHasVerticalScroller(true);
    auto text = std::make_unique<platform::TextView>(platform::Rect::make(0, 0, 300, 120));
    text->setRichText(false);
    text->setTextContainerInset(platform::Size{kInset, kInset});
    text->setAutoresizingMask(platform::Autoresizing::widthSizable);
    view = &scrollView->setDocumentView(std::move(text));
    scroll = &window->contentView()->addSubview(std::move(scrollView));
    window->makeKeyAndOrderFront();
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    window->makeFirstResponder(view);
  }
  void TearDown() override {
    window.reset();
    WorldTest::TearDown();
  }

  void start(const std::string& text, std::size_t caret) {
    view->setString(text);
    view->setSelectedRange(platform::TextRange{caret, 0});
  }
  void press(std::uint16_t keyCode, std::uint64_t flags = 0) { driver.pressKey(keyCode, flags); }
  // A point of the view (top-left, y down) on the screen, top-left and y down.
  platform::Point global(platform::Point inView) const {
    const platform::Rect inScreen = view->convertToScreen(platform::Rect::make(inView.x, inView.y, 0, 0));
    return platform::ScreenSpace::globalFromAppKit(inScreen.origin, platform::Screens::all().front().frame.height());
  }
  // Where the text before `offset` on the first line ends, in the middle of that line.
  platform::Point afterOnFirstLine(const std::string& before) const {
    const platform::Font font{13};
    return platform::Point{kInset + platform::TextLayout::width(before, font),
                           kInset + platform::TextLayout::lineHeight(font) / 2};
  }
  void click(platform::Point inView, std::uint64_t flags = 0) {
    // Apart in time, so that clicks in a row stay single clicks.
    driver.advance(1);
    driver.postClick(global(inView), sim::MouseButton::left, flags);
  }
  static std::optional<std::string> pasteboardText() { return platform::Pasteboard::general().string(); }

  std::unique_ptr<platform::Window> window;
  platform::ScrollView* scroll = nullptr;
  platform::TextView* view = nullptr;
};

struct MoveCase {
  const char* what;
  std::string text;
  std::size_t caret;  // bytes, counted from the characters' sizes
  std::uint16_t key;
  std::uint64_t flags;
  Selection expected;
};

TEST_F(TextViewEditingTest, ArrowsMoveByCharacterWordLineAndTextAndShiftExtends) {
  const std::string latin = "hello world";                                  // 11 bytes
  const std::string accents = "e\u0301e\u0301e\u0301";                        // three characters of 3 bytes
  const std::string devanagari = "\u0915\u093F\u0924\u093E\u092C";            // कि ता ब: 6, 6 and 3 bytes
  const std::string family = "a\U0001F468\u200D\U0001F469\u200D\U0001F467b";  // a, an 18-byte family, b
  const std::string flags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";       // two flags of 8 bytes
  const std::string lines = "abc\nabcdef\nab";                                // paragraphs at 0, 4 and 11
  const std::vector<MoveCase> cases = {
      {"Left", latin, 5, leftArrow, 0, Selection::at(4)},
      {"Shift-Left", latin, 5, leftArrow, shift, {5, 4}},
      {"Option-Left", latin, 8, leftArrow, option, Selection::at(6)},
      {"Option-Shift-Left", latin, 8, leftArrow, option | shift, {8, 6}},
      {"Command-Left", latin, 8, leftArrow, command, Selection::at(0)},
      {"Command-Shift-Left", latin, 8, leftArrow, command | shift, {8, 0}},
      {"Right", latin, 5, rightArrow, 0, Selection::at(6)},
      {"Shift-Right", latin, 5, rightArrow, shift, {5, 6}},
      {"Option-Right", latin, 5, rightArrow, option, Selection::at(11)},
      {"Option-Shift-Right", latin, 0, rightArrow, option | shift, {0, 5}},
      {"Command-Right", latin, 2, rightArrow, command, Selection::at(11)},
      {"Command-Shift-Right", latin, 2, rightArrow, command | shift, {2, 11}},
      {"Left over a letter and its accent", accents, 6, leftArrow, 0, Selection::at(3)},
      {"Shift-Right over a letter and its accent", accents, 3, rightArrow, shift, {3, 6}},
      {"Left over a Devanagari syllable", devanagari, 15, leftArrow, 0, Selection::at(12)},
      {"Right over a Devanagari syllable", devanagari, 0, rightArrow, 0, Selection::at(6)},
      {"Option-Left over a Devanagari word", devanagari, 15, leftArrow, option, Selection::at(0)},
      {"Right over a family emoji", family, 1, rightArrow, 0, Selection::at(19)},
      {"Shift-Left over a family emoji", family, 19, leftArrow, shift, {19, 1}},
      {"Left over a flag", flags, 16, leftArrow, 0, Selection::at(8)},
      {"Down keeps the caret's x", lines, 2, downArrow, 0, Selection::at(6)},
      {"Shift-Down", lines, 2, downArrow, shift, {2, 6}},
      {"Down onto a shorter line ends there", lines, 6, downArrow, 0, Selection::at(13)},
      {"Down on the last line goes to the text's end", lines, 12, downArrow, 0, Selection::at(13)},
      {"Up keeps the caret's x", lines, 6, upArrow, 0, Selection::at(2)},
      {"Shift-Up", lines, 6, upArrow, shift, {6, 2}},
      {"Up on the first line goes to the text's start", lines, 2, upArrow, 0, Selection::at(0)},
      {"Option-Up to the paragraph's start", lines, 7, upArrow, option, Selection::at(4)},
      {"Option-Shift-Down to the paragraph's end", lines, 5, downArrow, option | shift, {5, 10}},
      {"Command-Up to the text's start", lines, 7, upArrow, command, Selection::at(0)},
      {"Command-Shift-Down to the text's end", lines, 5, downArrow, command | shift, {5, 13}},
  };
  for (const MoveCase& c : cases) {
    start(c.text, c.caret);
    press(c.key, c.flags);
    EXPECT_EQ(view->selection(), c.expected) << c.what;
  }
  // Up and Down in a row keep the x they started from, past a shorter line.
  start(lines, 6);
  press(downArrow);
  press(upArrow);
  EXPECT_EQ(view->selection(), Selection::at(6));
  // Without Shift a selection collapses to the side the arrow points to.
  start(latin, 0);
  view->setSelectedRange(platform::TextRange{2, 5});
  press(leftArrow);
  EXPECT_EQ(view->selection(), Selection::at(2));
  view->setSelectedRange(platform::TextRange{2, 5});
  press(rightArrow);
  EXPECT_EQ(view->selection(), Selection::at(7));
}

TEST_F(TextViewEditingTest, TypingGoesInAtTheCaretOverTheSelectionAndDeleteKeysTakeCharactersAndWords) {
  driver.typeText("Helo world");
  for (int i = 0; i < 7; ++i) press(leftArrow);
  driver.typeText("l");
  EXPECT_EQ(view->string(), "Hello world");
  EXPECT_EQ(view->selection(), Selection::at(4));

  struct Case {
    const char* what;
    std::string text;
    Selection selection;
    std::uint16_t key;
    std::uint64_t flags;
    std::string expected;
    std::size_t caret;
  };
  const std::vector<Case> cases = {
      {"Delete", "hello world", Selection::at(5), deleteKey, 0, "hell world", 4},
      {"Delete over a selection", "hello world", {2, 8}, deleteKey, 0, "herld", 2},
      {"Delete a letter with its accent", "ae\u0301b", Selection::at(4), deleteKey, 0, "ab", 1},
      {"Delete a family emoji", "a\U0001F468\u200D\U0001F469\u200D\U0001F467b", Selection::at(19), deleteKey, 0, "ab", 1},
      {"Forward Delete", "hello world", Selection::at(5), forwardDelete, 0, "helloworld", 5},
      {"Forward Delete a Devanagari syllable", "\u0915\u093F\u0924\u093E", Selection::at(0), forwardDelete, 0,
       "\u0924\u093E", 0},
      {"Option-Delete a word", "hello world", Selection::at(11), deleteKey, option, "hello ", 6},
      {"Option-Forward Delete a word", "hello world", Selection::at(0), forwardDelete, option, " world", 0},
  };
  for (const Case& c : cases) {
    view->setString(c.text);
    view->setSelectedRange(platform::TextRange{c.selection.start(), c.selection.length()});
    press(c.key, c.flags);
    EXPECT_EQ(view->string(), c.expected) << c.what;
    EXPECT_EQ(view->selection(), Selection::at(c.caret)) << c.what;
  }

  // Typing replaces the selection; Return and Tab are text; Shift-Tab leaves the text alone.
  start("one two", 0);
  view->setSelectedRange(platform::TextRange{4, 3});
  driver.typeText("2\n");
  press(platform::KeyCode::tab);
  press(platform::KeyCode::tab, shift);
  EXPECT_EQ(view->string(), "one 2\n\t");
}

TEST_F(TextViewEditingTest, ClicksPlaceTheCaretDragsSelectAndDoubleAndTripleClicksTakeAWordAndAParagraph) {
  start("hello world\nsecond line", 0);
  click(afterOnFirstLine("hel"));
  EXPECT_EQ(view->selection(), Selection::at(3));
  click(platform::Point{250, afterOnFirstLine("").y});
  EXPECT_EQ(view->selection(), Selection::at(11)) << "past the line's end: at its end";
  click(platform::Point{250, 110});
  EXPECT_EQ(view->selection(), Selection::at(23)) << "below the text: at its end";
  click(afterOnFirstLine("hel"));
  click(afterOnFirstLine("hello wo"), shift);
  EXPECT_EQ(view->selection(), (Selection{3, 8})) << "Shift-click extends";

  driver.advance(1);
  driver.postMouseDown(global(afterOnFirstLine("he")));
  driver.postMouseMove(global(afterOnFirstLine("hello w")));
  driver.postMouseUp(global(afterOnFirstLine("hello w")));
  EXPECT_EQ(view->selection(), (Selection{2, 7})) << "a drag selects";

  driver.advance(1);
  driver.postClick(global(afterOnFirstLine("hello wo")));
  driver.postClick(global(afterOnFirstLine("hello wo")));
  EXPECT_EQ(view->selection(), (Selection{6, 11})) << "a double click takes the word";
  driver.postClick(global(afterOnFirstLine("hello wo")));
  EXPECT_EQ(view->selection(), (Selection{0, 12})) << "a triple click takes the paragraph and its break";

  // A drag after a double press goes by whole words.
  driver.advance(1);
  driver.postClick(global(afterOnFirstLine("hel")));
  driver.postMouseDown(global(afterOnFirstLine("hel")));
  driver.postMouseMove(global(afterOnFirstLine("hello wo")));
  driver.postMouseUp(global(afterOnFirstLine("hello wo")));
  EXPECT_EQ(view->selection(), (Selection{0, 11}));
}

TEST_F(TextViewEditingTest, CommandKeysSelectAllCopyCutPasteAndUndoTypingRunsBackToTheLoadedText) {
  int changes = 0;
  view->onTextDidChange = [&] { ++changes; };
  start("draft", 5);
  driver.typeText(" one");
  press(kKeyZ, command);
  EXPECT_EQ(view->string(), "draft") << "the typing run goes back as one step";
  EXPECT_FALSE(view->canUndo()) << "the loaded text is as far as undo goes";
  press(kKeyZ, command | shift);
  EXPECT_EQ(view->string(), "draft one");

  press(kKeyA, command);
  EXPECT_EQ(view->selection(), (Selection{0, 9}));
  press(kKeyC, command);
  EXPECT_EQ(pasteboardText(), "draft one");
  press(leftArrow, option | shift);  // from the selection's caret, back over "one"
  view->setSelectedRange(platform::TextRange{6, 3});
  press(kKeyX, command);
  EXPECT_EQ(view->string(), "draft ");
  EXPECT_EQ(pasteboardText(), "one");
  driver.anotherApplicationCopiesText("two");
  press(kKeyV, command);
  driver.typeText("!");
  EXPECT_EQ(view->string(), "draft two!");
  // Each step back in turn: the typing, the paste, the cut, the first typing run.
  for (const char* expected : {"draft two", "draft ", "draft one", "draft"}) {
    press(kKeyZ, command);
    EXPECT_EQ(view->string(), expected);
  }
  EXPECT_FALSE(view->canUndo());
  EXPECT_GT(changes, 0);
}

TEST_F(TextViewEditingTest, UndoGivesBackBrokenUtf8InTheViewAndInAField) {
  // Bytes that are no UTF-8 (F4 90 80 80) before a Thai letter; Delete, Forward Delete and
  // Option-Delete then Undo, from every byte offset, give the text back byte for byte.
  const std::string broken = std::string("\xF4\x90\x80\x80") + "\u0E01";
  start(broken, broken.size());
  press(deleteKey);
  EXPECT_EQ(view->string(), "\xF4\x90\x80\x80");
  press(kKeyZ, command);
  EXPECT_EQ(view->string(), broken);

  auto made = platform::TextField::field();
  made->setFrame(platform::Rect::make(10, 150, 300, 24));
  auto& field = window->contentView()->addSubview(std::move(made));
  for (const auto& [key, flags] : {std::pair{deleteKey, std::uint64_t{0}}, std::pair{forwardDelete, std::uint64_t{0}},
                                   std::pair{deleteKey, option}}) {
    for (std::size_t caret = 0; caret <= broken.size(); ++caret) {
      window->makeFirstResponder(view);
      start(broken, caret);
      press(key, flags);
      press(kKeyZ, command);
      EXPECT_EQ(view->string(), broken) << "text view, key " << key << ", caret " << caret;
      window->makeFirstResponder(&field);
      field.setStringValue(broken);
      field.setSelection({caret, 0});
      press(key, flags);
      press(kKeyZ, command);
      EXPECT_EQ(field.stringValue(), broken) << "field, key " << key << ", caret " << caret;
    }
  }
}

TEST_F(TextViewEditingTest, TheContextMenuCutsCopiesAndPastes) {
  start("alpha beta", 0);
  view->setSelectedRange(platform::TextRange{6, 4});
  const auto choose = [&](const std::string& title) {
    platform::MainQueue::asyncAfter(0.1, [title] {
      platform::Menu* tracking = platform::Menu::trackingMenu();
      if (!tracking) return;
      if (auto index = tracking->indexOfItem(*tracking->itemWithTitle(title))) (void)tracking->performActionForItem(*index);
      if (platform::Menu::trackingMenu()) platform::Menu::trackingMenu()->cancelTracking();
    });
    driver.postClick(global(afterOnFirstLine("alpha be")), sim::MouseButton::right);
    driver.runUntilIdle();
    driver.advance(0.2);
  };
  choose("Copy");
  EXPECT_EQ(pasteboardText(), "beta");
  choose("Cut");
  EXPECT_EQ(view->string(), "alpha ");
  choose("Paste");
  EXPECT_EQ(view->string(), "alpha beta");
}

TEST_F(TextViewEditingTest, AReadOnlyViewSelectsAndCopiesAndOneNotSelectableDoesNeither) {
  view->setEditable(false);
  start("read only text", 0);
  driver.typeText("x");
  press(deleteKey);
  EXPECT_EQ(view->string(), "read only text");
  click(afterOnFirstLine("read"));
  press(rightArrow, option | shift);
  EXPECT_EQ(view->selection(), (Selection{4, 9}));
  press(kKeyC, command);
  EXPECT_EQ(pasteboardText(), " only");
  press(kKeyX, command);
  driver.anotherApplicationCopiesText("pasted");
  press(kKeyV, command);
  EXPECT_EQ(view->string(), "read only text");

  view->setSelectable(false);
  window->makeFirstResponder(nullptr);
  click(afterOnFirstLine("read"));
  EXPECT_NE(window->firstResponder(), view);
  EXPECT_TRUE(view->selection().isEmpty());
  press(kKeyA, command);
  press(kKeyC, command);
  EXPECT_EQ(pasteboardText(), "pasted");
}

TEST_F(TextViewEditingTest, LinesWrapAtTheContainersWidthTheViewGrowsAndTheCaretStaysInView) {
  const std::string paragraph = "The quick brown fox jumps over the lazy dog and runs on past the edge of the view.";
  start(paragraph + "\n" + paragraph, 0);
  // The same breaks as the paragraph layout's, at the view's width less its insets.
  const std::vector<std::string> expected = platform::TextLayout::wrap(view->string(), platform::Font{13}, 300 - 2 * kInset);
  const std::vector<platform::TextRange> ranges = view->lineRanges();
  ASSERT_EQ(ranges.size(), expected.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(view->string().substr(ranges[i].location, ranges[i].length), expected[i]) << "line " << i;
  }
  // Down moves by a laid-out line within a paragraph.
  press(downArrow);
  EXPECT_EQ(view->selection(), Selection::at(ranges[1].location));

  // Typing lines at the end grows the view in its scroll view and scrolls the caret into sight.
  press(downArrow, command);
  for (int i = 0; i < 8; ++i) driver.typeText("\nmore");
  const double lineHeight = platform::TextLayout::lineHeight(platform::Font{13});
  EXPECT_NEAR(view->frame().height(), std::ceil(static_cast<double>(expected.size() + 8) * lineHeight + 2 * kInset), 1);
  const platform::Rect visible = scroll->documentVisibleRect();
  const platform::Rect caret = view->caretRect();
  EXPECT_GE(caret.minY(), visible.minY());
  EXPECT_LE(caret.maxY(), visible.maxY());
  EXPECT_GT(scroll->scrollOffset(), 0);
  // Command-Up goes back to the top, and the view scrolls there with it.
  press(upArrow, command);
  EXPECT_EQ(scroll->scrollOffset(), 0);
  // Home, End and the page keys scroll and leave the caret; with Shift they select.
  press(platform::KeyCode::end);
  EXPECT_EQ(scroll->scrollOffset(), scroll->maxScrollOffset());
  EXPECT_EQ(view->selection(), Selection::at(0));
  press(platform::KeyCode::home);
  EXPECT_EQ(scroll->scrollOffset(), 0);
  press(platform::KeyCode::pageDown);
  EXPECT_GT(scroll->scrollOffset(), 0);
  EXPECT_EQ(view->selection(), Selection::at(0));
  press(platform::KeyCode::end, shift);
  EXPECT_EQ(view->selection(), (Selection{0, view->string().size()}));
}

// Edits lay out again only the lines around them; the lines must stay those of a layout of the
// whole new text.
TEST_F(TextViewEditingTest, EditsInsideAParagraphKeepTheLinesOfAWholeLayout) {
  std::string paragraph;
  for (int i = 0; i < 12; ++i) paragraph += "words of a long paragraph that wraps ";
  start("first\n" + paragraph + "\nlast", 6 + paragraph.size() / 2);
  const auto linesMatch = [&](const char* what) {
    const std::vector<std::string> expected = platform::TextLayout::wrap(view->string(), platform::Font{13}, 300 - 2 * kInset);
    const std::vector<platform::TextRange> ranges = view->lineRanges();
    ASSERT_EQ(ranges.size(), expected.size()) << what;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_EQ(view->string().substr(ranges[i].location, ranges[i].length), expected[i]) << what << ", line " << i;
    }
  };
  (void)view->lineRanges();
  driver.typeText("Supercalifragilisticexpialidocious ");
  linesMatch("a long word typed in the middle");
  press(deleteKey, option);
  press(deleteKey, option);
  linesMatch("words deleted");
  driver.typeText("a b c d e f g h i j k l m n o p q r s t u v w x y z ");
  linesMatch("many short words");
  press(upArrow, command);
  driver.typeText("x");
  linesMatch("typing at the start");
  view->setSelectedRange(platform::TextRange{8, 200});
  press(deleteKey);
  linesMatch("a selection over lines deleted");
  press(kKeyZ, command);
  linesMatch("and undone");
}

TEST_F(TextViewEditingTest, TheCaretBlinksWhileKeyAndTheSelectionShowsInTheSelectedTextColour) {
  start("blink", 5);
  EXPECT_TRUE(view->isCaretShown());
  driver.advance(0.5);
  EXPECT_FALSE(view->isCaretShown());
  driver.advance(0.5);
  EXPECT_TRUE(view->isCaretShown());
  driver.advance(0.5);
  driver.typeText("s");
  EXPECT_TRUE(view->isCaretShown()) << "typing shows the caret at once";

  const auto pixelAt = [&](const platform::Image& image, platform::Point inView) {
    const platform::Point inWindow = view->convertToWindow(inView);
    const double titleBar = window->frame().height() - window->contentRectForFrameRect(window->frame()).height();
    const auto x = static_cast<std::size_t>(std::floor(inWindow.x * image.scale()));
    const auto y = static_cast<std::size_t>(std::floor((window->contentRectForFrameRect(window->frame()).height() - inWindow.y + titleBar) * image.scale()));
    const std::uint8_t* p = image.data() + y * image.bytesPerRow() + x * 4;
    return platform::Color{p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1};
  };
  const auto near = [](platform::Color a, platform::Color b) {
    return std::abs(a.red - b.red) < 0.04 && std::abs(a.green - b.green) < 0.04 && std::abs(a.blue - b.blue) < 0.04;
  };
  // Caret and selection, looked at in the window's picture.
  const platform::Rect caret = view->caretRect();
  const platform::ImageRef withCaret = window->render(2);
  EXPECT_TRUE(near(pixelAt(*withCaret, platform::Point{caret.minX() + 0.5, caret.midY()}),
                   platform::Appearance::resolve(platform::NamedColor::text, window->effectiveAppearance())));
  view->setSelectedRange(platform::TextRange{0, 6});
  const platform::Point inSelection{kInset + 1, caret.minY() + 2};
  const platform::ImageRef selected = window->render(2);
  EXPECT_TRUE(near(pixelAt(*selected, inSelection),
                   platform::Appearance::resolve(platform::NamedColor::selectedTextBackground, window->effectiveAppearance())));
  window->makeFirstResponder(nullptr);
  const platform::ImageRef unfocused = window->render(2);
  EXPECT_TRUE(near(pixelAt(*unfocused, inSelection),
                   platform::Appearance::resolve(platform::NamedColor::unemphasizedSelectedContentBackground,
                                                 window->effectiveAppearance())));
}


TEST_F(TextViewEditingTest, TheCaretStopsBlinkingWhileAnotherWindowIsKeyAndBlinksAgainOnItsReturn) {
  start("blink", 5);
  auto other = std::make_unique<platform::Window>(platform::Rect::make(600, 400, 200, 100), platform::WindowStyle::titled);
  other->makeKeyAndOrderFront();
  driver.advance(1);
  EXPECT_FALSE(view->isCaretShown());
  // No blink is left running for a window that is not key: the view giving up the keyboard
  // then finds nothing of its own on the run loop to stop.
  const std::size_t waiting = platform::RunLoop::main().pendingCountForTesting();
  window->makeFirstResponder(nullptr);
  EXPECT_EQ(platform::RunLoop::main().pendingCountForTesting(), waiting);
  window->makeFirstResponder(view);
  window->makeKeyAndOrderFront();
  driver.advance(0.1);
  EXPECT_TRUE(view->isCaretShown());
  driver.advance(0.5);
  EXPECT_FALSE(view->isCaretShown()) << "blinking again";
  driver.advance(0.5);
  EXPECT_TRUE(view->isCaretShown());
}

}  // namespace
