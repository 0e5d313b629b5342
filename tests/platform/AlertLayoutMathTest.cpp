#include "platform/sim/AlertLayoutMath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Rect;
namespace Math = sim::AlertLayoutMath;

void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_DOUBLE_EQ(actual.minX(), expected.minX()) << what;
  EXPECT_DOUBLE_EQ(actual.minY(), expected.minY()) << what;
  EXPECT_DOUBLE_EQ(actual.width(), expected.width()) << what;
  EXPECT_DOUBLE_EQ(actual.height(), expected.height()) << what;
}

// Heights worked by hand from the system's narrow alert: 20 margins all round, a 64-point icon
// and 12 under it, 6 between the texts, 14 above an accessory view, 20 above the buttons, 21 a
// button, 12 between two side by side and 8 between stacked ones.
TEST(AlertLayoutMathTest, ButtonsStandSideBySideOrStackWithTheDefaultFirst) {
  struct Case {
    std::string what;
    std::vector<double> buttonWidths;
    double accessoryWidth;
    double width;
    double height;
    bool stacked;
    std::vector<Rect> buttons;
  };
  // Message 16 high, informative 14 high, accessory 24 high when there is one.
  const std::vector<Case> cases = {
      {"one button spans the column", {80}, 0, 260, 20 + 64 + 12 + 16 + 6 + 14 + 20 + 21 + 20, false,
       {Rect::make(20, 20, 220, 21)}},
      {"two short buttons: the default on the right, each half the column", {80, 90}, 0, 260,
       20 + 64 + 12 + 16 + 6 + 14 + 20 + 21 + 20, false,
       {Rect::make(136, 20, 104, 21), Rect::make(20, 20, 104, 21)}},
      {"two buttons, one wider than half the column, stack", {80, 150}, 0, 260,
       20 + 64 + 12 + 16 + 6 + 14 + 20 + 50 + 20, true,
       {Rect::make(20, 49, 220, 21), Rect::make(20, 20, 220, 21)}},
      {"five buttons stack down the column, the default on top", {80, 80, 80, 80, 80}, 0, 260,
       20 + 64 + 12 + 16 + 6 + 14 + 20 + (5 * 21 + 4 * 8) + 20, true,
       {Rect::make(20, 136, 220, 21), Rect::make(20, 107, 220, 21), Rect::make(20, 78, 220, 21),
        Rect::make(20, 49, 220, 21), Rect::make(20, 20, 220, 21)}},
      {"a 290-point form widens the alert, its two buttons share the wider column", {100, 80}, 290, 330,
       20 + 64 + 12 + 16 + 6 + 14 + 14 + 24 + 20 + 21 + 20, false,
       {Rect::make(171, 20, 139, 21), Rect::make(20, 20, 139, 21)}},
      {"a button wider than the narrow column widens the alert", {280, 80, 80}, 0, 320,
       20 + 64 + 12 + 16 + 6 + 14 + 20 + (3 * 21 + 2 * 8) + 20, true,
       {Rect::make(20, 78, 280, 21), Rect::make(20, 49, 280, 21), Rect::make(20, 20, 280, 21)}},
  };
  for (const Case& c : cases) {
    const double width = Math::width(c.buttonWidths, c.accessoryWidth, 1400);
    EXPECT_DOUBLE_EQ(width, c.width) << c.what;
    const platform::Size accessory = c.accessoryWidth > 0 ? platform::Size{c.accessoryWidth, 24} : platform::Size{0, 0};
    const auto frames = Math::layOut(width, 16, 14, accessory, c.buttonWidths);
    EXPECT_DOUBLE_EQ(frames.content.height, c.height) << c.what;
    EXPECT_EQ(frames.buttonsStacked, c.stacked) << c.what;
    ASSERT_EQ(frames.buttons.size(), c.buttons.size()) << c.what;
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      expectRect(frames.buttons[i], c.buttons[i], c.what + ", button " + std::to_string(i));
    }
    // The icon sits centred at the top; the texts span the column under it.
    expectRect(frames.icon, Rect::make((width - 64) / 2, c.height - 20 - 64, 64, 64), c.what + ", icon");
    expectRect(frames.message, Rect::make(20, c.height - 20 - 64 - 12 - 16, width - 40, 16), c.what + ", message");
    EXPECT_DOUBLE_EQ(frames.informative.maxY(), frames.message.minY() - 6) << c.what;
  }
}

TEST(AlertLayoutMathTest, AnAccessoryViewSitsCentredUnderTheTexts) {
  const auto frames = Math::layOut(260, 16, 0, {200, 24}, {80, 80});
  // No informative text: the view follows the message after the accessory gap.
  const double height = 20 + 64 + 12 + 16 + 14 + 24 + 20 + 21 + 20;
  EXPECT_DOUBLE_EQ(frames.content.height, height);
  expectRect(frames.accessory, Rect::make(30, height - 20 - 64 - 12 - 16 - 14 - 24, 200, 24), "accessory");
  EXPECT_DOUBLE_EQ(frames.informative.height(), 0);
}

TEST(AlertLayoutMathTest, TextsTooTallForTheScreenShareOneScrolledArea) {
  // Room for 500 points: the icon, gaps and one button take 20 + 64 + 12 + 20 + 21 + 20 = 157.
  const auto frames = Math::layOut(260, 4000, 9000, {0, 0}, {80}, 500);
  EXPECT_TRUE(frames.textsScroll);
  EXPECT_DOUBLE_EQ(frames.content.height, 500);
  EXPECT_DOUBLE_EQ(frames.message.height(), 500 - 157);
  EXPECT_DOUBLE_EQ(frames.informative.height(), 0);
  // However crowded, the scrolled texts keep their least room.
  EXPECT_DOUBLE_EQ(Math::layOut(260, 4000, 0, {0, 0}, {80, 80, 80, 80, 80, 80}, 200).message.height(),
                   Math::kMinimumScrolledHeight);
}

TEST(AlertLayoutMathTest, AFilePanelsRowRunsFlushRightTheFirstRightmost) {
  const auto row = Math::flushRightRow(560, {80, 90});
  ASSERT_EQ(row.size(), 2u);
  expectRect(row[0], Rect::make(460, 20, 80, 21), "first");
  expectRect(row[1], Rect::make(358, 20, 90, 21), "second");
}

}  // namespace
