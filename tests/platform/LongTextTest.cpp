// Text far longer than anything meant to be read whole (a server's refusal of a megabyte):
// breaking it costs one pass over its characters, a label cuts it from what shows, and an
// alert showing it stays on its screen with the text scrolled.

#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TextShaping.h"
#include "platform/Window.h"
#include "platform/sim/SimAlertWindow.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The bound a megabyte may take to be broken into lines or laid out in an alert: generous for
// a loaded two-core machine (it takes about a second on one core), and far below the minutes
// breaking inside a word by the library took.
constexpr double kMegabyteSeconds = 8;

double secondsFor(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One unbroken word of letters, a megabyte long.
std::string megabyteWord() {
  std::string word(1 << 20, 'a');
  for (std::size_t i = 0; i < word.size(); ++i) word[i] = static_cast<char>('a' + i % 26);
  return word;
}

// Pango's own word-and-character breaking of a text, for comparison.
std::vector<std::string> pangoLines(const std::string& text, const Font& font, double width) {
  const TextShaping::Guard guard;
  const TextShaping::Layout layout = TextShaping::makeWrapped(text, font, width);
  std::vector<std::string> lines;
  for (GSList* line = pango_layout_get_lines_readonly(layout.get()); line; line = line->next) {
    const auto* laid = static_cast<const PangoLayoutLine*>(line->data);
    std::string piece = text.substr(static_cast<std::size_t>(laid->start_index), static_cast<std::size_t>(laid->length));
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    lines.push_back(piece);
  }
  return lines;
}

TEST(LongTextTest, ALongWordTooWideForALineBreaksInsideAsTheLibraryBreaksIt) {
  const Font font{11, FontWeight::regular};
  struct Case {
    const char* what;
    std::string text;
    double width;
  };
  const std::string letters = std::string(700, 'x');
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "e\xCC\x81";  // e and a combining acute: one character each
  std::string emoji;
  for (int i = 0; i < 120; ++i) emoji += "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // woman technologist
  for (const Case& c : {Case{"a word alone", letters, 120}, Case{"a word between words", "ab cd " + letters + " ef gh", 120},
                        Case{"two words in a row", letters + "  " + letters + " end", 97},
                        Case{"a word after a hyphen", "start-" + letters + "-tail words", 150},
                        Case{"marks on letters", accented + " after", 80}, Case{"emoji sequences", emoji + " z", 90}}) {
    EXPECT_EQ(TextLayout::wrap(c.text, font, c.width), pangoLines(c.text, font, c.width)) << c.what;
  }
}

TEST(LongTextTest, AMegabyteWordBreaksInOnePassIntoLinesThatFitAndKeepEveryCharacter) {
  const Font font{11, FontWeight::regular};
  const std::string word = megabyteWord();
  std::vector<std::string> lines;
  const double seconds = secondsFor([&] { lines = TextLayout::wrap(word, font, 380); });
  EXPECT_LT(seconds, kMegabyteSeconds);
  ASSERT_GT(lines.size(), 10000u);
  std::string joined;
  joined.reserve(word.size());
  for (const std::string& line : lines) joined += line;
  EXPECT_EQ(joined, word);
  for (const std::size_t i : {std::size_t{0}, lines.size() / 2, lines.size() - 2}) {
    EXPECT_LE(TextLayout::width(lines[i], font), 380) << "line " << i;
    // Full: one more character would not have fitted.
    EXPECT_GT(TextLayout::width(lines[i] + lines[i + 1].substr(0, 1), font), 380) << "line " << i;
  }
}

TEST(LongTextTest, CuttingAMegabyteToOneLineMeasuresOnlyWhatCanShow) {
  const Font font{13, FontWeight::regular};
  const std::string word = megabyteWord();
  std::string tail, middle;
  const double seconds = secondsFor([&] {
    tail = TextLayout::truncateTail(word, font, 300);
    middle = TextLayout::truncateMiddle(word, font, 300);
  });
  EXPECT_LT(seconds, 1.0);
  // The same cuts as of texts holding just the ends that show.
  EXPECT_EQ(tail, TextLayout::truncateTail(word.substr(0, 2000), font, 300));
  EXPECT_EQ(middle, TextLayout::truncateMiddle(word.substr(0, 2000) + word.substr(word.size() - 2000), font, 300));
  EXPECT_TRUE(tail.ends_with("\xE2\x80\xA6"));
}

// A clipped label shows what fits placed by its alignment; a line too long for it starts at its
// left edge whatever the alignment, and only the start that shows is measured and drawn.
TEST(LongTextTest, CentredAndRightAlignedLabelsDrawOnlyTheStartOfALineTooLongForThem) {
  std::string words;
  for (int i = 0; words.size() < (1u << 20); ++i) words += "word" + std::to_string(i) + " ";
  const auto made = [](const std::string& text, TextAlignment alignment) {
    std::unique_ptr<TextField> label = TextField::label(text);
    label->setFrame(Rect::make(0, 0, 300, 20));
    label->setAlignment(alignment);
    label->setLineBreakMode(LineBreakMode::clipping);
    return label;
  };
  const auto drawn = [&made](const std::string& text, TextAlignment alignment) { return made(text, alignment)->renderToImage(1); };
  const auto samePixels = [](const ImageRef& a, const ImageRef& b) {
    return a->width() == b->width() && a->height() == b->height() &&
           std::equal(a->data(), a->data() + a->bytesPerRow() * static_cast<std::size_t>(a->height()), b->data());
  };
  const ImageRef start = drawn(words.substr(0, 4000), TextAlignment::left);
  for (const TextAlignment alignment : {TextAlignment::center, TextAlignment::right}) {
    // Making the label measures it whole, as a label sized to fit its text must; drawing it
    // measures only what shows.
    const std::unique_ptr<TextField> label = made(words, alignment);
    ImageRef picture;
    EXPECT_LT(secondsFor([&] { picture = label->renderToImage(1); }), 0.5);
    EXPECT_TRUE(samePixels(picture, start)) << static_cast<int>(alignment);
  }
  // What fits keeps its place: centred, or against the right edge.
  const ImageRef centred = drawn("Short", TextAlignment::center);
  const ImageRef right = drawn("Short", TextAlignment::right);
  EXPECT_FALSE(samePixels(centred, drawn("Short", TextAlignment::left)));
  EXPECT_FALSE(samePixels(centred, right));
}

class LongAlertTest : public testsupport::WorldTest {
 protected:
  static sim::AlertWindow* shownAlert() {
    for (Window* window : Window::all()) {
      auto* alert = dynamic_cast<sim::AlertWindow*>(window);
      if (alert && alert->isVisible() && alert->isWaiting()) return alert;
    }
    return nullptr;
  }
  static ScrollView* scrollIn(View& view) {
    if (auto* scroll = dynamic_cast<ScrollView*>(&view)) return scroll;
    for (const auto& child : view.subviews()) {
      if (ScrollView* found = scrollIn(*child)) return found;
    }
    return nullptr;
  }
};

TEST_F(LongAlertTest, AnAlertOfAMegabyteStaysOnItsScreenWithItsTextScrolledAndDrawsInAFrame) {
  Alert alert;
  alert.messageText = "Couldn't add your account";
  alert.informativeText = megabyteWord();
  alert.buttons = {"OK"};
  const double screenHeight = driver.desktop().displays().front().frame.height();
  const double barHeight = driver.desktop().displays().front().barHeight;
  double layOutSeconds = 0;
  std::optional<sim::AlertWindow> window;
  layOutSeconds = secondsFor([&] { window.emplace(alert); });
  EXPECT_LT(layOutSeconds, kMegabyteSeconds);
  // Placed a third of the way down the room it leaves, the alert keeps a 20-point margin
  // under the bar.
  const double height = window->frame().height();
  EXPECT_LE(height, screenHeight - 3 * (barHeight + 20));
  EXPECT_GT(height, 400);
  EXPECT_GE((screenHeight - height) / 3, barHeight + 20 - 0.5);
  ScrollView* scroll = scrollIn(*window->contentView());
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(scroll->documentView(), nullptr);
  EXPECT_GT(scroll->documentView()->frame().height(), 100 * scroll->frame().height());
  // Drawing shows the lines in view only: one frame's time, at the top or the end.
  window->orderFront();
  EXPECT_LT(secondsFor([&] { (void)window->render(2); }), 0.1);
  scroll->scrollTo(scroll->maxScrollOffset());
  EXPECT_LT(secondsFor([&] { (void)window->render(2); }), 0.1);
  // The button is still there to answer it, on Return.
  ASSERT_EQ(window->buttons().size(), 1u);
  EXPECT_EQ(window->buttons()[0]->keyEquivalent(), "\r");
}

TEST_F(LongAlertTest, AShortAlertKeepsItsTextsAsLabelsWithNothingScrolled) {
  Alert alert;
  alert.messageText = "Couldn't add your account";
  alert.informativeText = "The server said: LOGIN failed.";
  sim::AlertWindow window(alert);
  EXPECT_EQ(scrollIn(*window.contentView()), nullptr);
  EXPECT_LT(window.frame().height(), 200);
}

}  // namespace
