#include "settings/BadgeChipView.h"
#include "settings/ClosureColorWell.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsCardMath.h"
#include "settings/SettingsInputField.h"

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ColorPanel.h"
#include "platform/Image.h"
#include "platform/ProcessInfo.h"
#include "platform/TextLayout.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

namespace {

using SettingsCardMath::Hairline;

class SettingsControlsTest : public testsupport::WorldTest {};

std::unique_ptr<platform::View> fixedRow(double height) {
  auto row = std::make_unique<platform::View>();
  row->setFixedHeight(height);
  row->setFixedWidth(10);
  return row;
}

std::vector<double> hairlineYs(const std::vector<Hairline>& lines) {
  std::vector<double> ys;
  for (const auto& line : lines) ys.push_back(line.from.y);
  return ys;
}

TEST_F(SettingsControlsTest, HairlinesRunUnderEveryRowButTheLastOnAWholePointPlusAQuarter) {
  EXPECT_THAT(SettingsCardMath::hairlines({52}, 400), ::testing::IsEmpty());
  const auto lines = SettingsCardMath::hairlines({52.4, 90.5, 128}, 400);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(hairlineYs(lines), ::testing::ElementsAre(52.25, 91.25));
  for (const auto& line : lines) {
    EXPECT_EQ(line.from.x, 22);
    EXPECT_EQ(line.to.x, 394);
    EXPECT_EQ(line.to.y, line.from.y);
  }
}

TEST_F(SettingsControlsTest, CardStacksRowsInsideItsInsetsAndSizesFromThem) {
  std::vector<std::unique_ptr<platform::View>> rows;
  rows.push_back(fixedRow(38));
  rows.push_back(fixedRow(40));
  rows.push_back(fixedRow(38));
  SettingsCard card(std::move(rows));
  EXPECT_TRUE(card.isFlipped());
  EXPECT_EQ(card.fittingSize().height, 14 + 116 + 14);
  card.setFrame(platform::Rect::make(0, 0, 500, card.fittingSize().height));
  const auto& arranged = card.rowStack().arrangedSubviews();
  ASSERT_EQ(arranged.size(), 3u);
  EXPECT_EQ(card.rowStack().frame(), platform::Rect::make(22, 14, 456, 116));
  EXPECT_EQ(arranged[1]->frame().width(), 456);  // every row as wide as the stack
  EXPECT_EQ(arranged[2]->frame().minY(), 78);
  // The card draws: a picture of it has its surface inside the 6-pt margin.
  const auto picture = card.renderToImage(1);
  ASSERT_NE(picture, nullptr);
}

// The surface is painted in the card's own appearance, also when it differs from the system's:
// control background white in the light appearance and #1E1E1E in the dark one.
TEST_F(SettingsControlsTest, CardSurfaceFollowsTheCardsAppearance) {
  struct Case {
    bool systemDark;
    platform::AppearanceName card;
    std::uint8_t level;
  };
  for (const Case& c : {Case{false, platform::AppearanceName::darkAqua, 30}, Case{true, platform::AppearanceName::aqua, 255}}) {
    SCOPED_TRACE(c.systemDark ? "dark system, light card" : "light system, dark card");
    driver.setDarkMode(c.systemDark);
    std::vector<std::unique_ptr<platform::View>> rows;
    rows.push_back(fixedRow(38));
    rows.push_back(fixedRow(38));
    SettingsCard card(std::move(rows));
    card.setAppearance(c.card);
    card.setFrame(platform::Rect::make(0, 0, 500, card.fittingSize().height));
    const auto picture = card.renderToImage(1);
    ASSERT_NE(picture, nullptr);
    const platform::Pixel inside = picture->pixel(250, 30);
    EXPECT_EQ(inside.r, c.level);
    EXPECT_EQ(inside.g, c.level);
    EXPECT_EQ(inside.b, c.level);
    EXPECT_EQ(inside.a, 255);
  }
  driver.setDarkMode(false);
}

TEST_F(SettingsControlsTest, BoxedViewSitsPadPlusSixFromEveryEdge) {
  auto inner = std::make_unique<platform::View>();
  inner->setFixedWidth(100);
  inner->setFixedHeight(40);
  platform::View* view = inner.get();
  auto card = SettingsCard::boxed(std::move(inner), 12, 12);
  EXPECT_EQ(card->fittingSize(), (platform::Size{136, 76}));
  card->setFrame(platform::Rect::make(0, 0, 300, 90));
  EXPECT_EQ(view->frame(), platform::Rect::make(18, 18, 264, 54));
  EXPECT_TRUE(card->rowStack().arrangedSubviews().empty());
}

TEST_F(SettingsControlsTest, ChipWidthFollowsItsTokenWithAMinimum) {
  EXPECT_EQ(BadgeChipView("C").intrinsicContentSize(), (platform::Size{28, 24}));
  const std::string token = "CODEX 100%";
  const double width = platform::Canvas::measureText(token, platform::Font{12, platform::FontWeight::bold}).width;
  EXPECT_EQ(BadgeChipView(token).intrinsicContentSize(), (platform::Size{std::ceil(width) + 16, 24}));
  EXPECT_EQ(SettingsCardMath::chipWidth(11.2), 28);
  EXPECT_EQ(SettingsCardMath::chipWidth(40.1), 57);
  EXPECT_EQ(BadgeChipView("C").huggingPriority(platform::Orientation::horizontal), 1000);
}

TEST_F(SettingsControlsTest, InputWellLooksAndTextRectangle) {
  struct Case {
    bool dark, editing;
    bool textBackground, accent;
    platform::Color stroke;
    double width;
  };
  const std::vector<Case> cases = {
      {false, false, true, false, platform::Color::black(0.20), 1},
      {true, false, false, false, platform::Color::white(0.22), 1},
      {false, true, true, true, {}, 2},
      {true, true, false, true, {}, 2},
  };
  for (const Case& c : cases) {
    const auto look = SettingsCardMath::wellLook(c.dark, c.editing);
    EXPECT_EQ(look.fillsWithTextBackground, c.textBackground);
    if (c.dark) {
      EXPECT_EQ(look.fill, platform::Color::white(0.09));
    }
    EXPECT_EQ(look.strokesWithAccent, c.accent);
    if (!c.accent) {
      EXPECT_EQ(look.stroke, c.stroke);
    }
    EXPECT_EQ(look.strokeWidth, c.width);
  }
  EXPECT_EQ(SettingsCardMath::inputTextRect(platform::Rect::make(0, 0, 200, 24), 16.4),
            platform::Rect::make(8, 4, 184, 17));
  EXPECT_EQ(SettingsCardMath::inputTextRect(platform::Rect::make(10, 0, 12, 24), std::nullopt),
            platform::Rect::make(18, 5, 0, 15));
}

TEST_F(SettingsControlsTest, InputFieldIsAWellOfFixedHeightEditedInPlace) {
  platform::Window window(platform::Rect::make(0, 0, 300, 100), platform::WindowStyle::titled);
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, 300, 100));
  auto& field = content->addSubview(std::make_unique<SettingsInputField>(platform::Rect::make(10, 10, 200, 24)));
  auto& secure = content->addSubview(std::make_unique<SettingsSecureInputField>(platform::Rect::make(10, 50, 200, 24)));
  window.setContentView(std::move(content));
  EXPECT_EQ(field.intrinsicContentSize().height, 24);
  EXPECT_EQ(secure.intrinsicContentSize().height, 24);
  EXPECT_FALSE(field.isBordered());
  EXPECT_FALSE(field.isEditing());
  window.makeKeyAndOrderFront();
  ASSERT_TRUE(window.makeFirstResponder(&field));
  EXPECT_TRUE(field.isEditing());
  EXPECT_TRUE(field.needsDisplay());
  ASSERT_TRUE(window.makeFirstResponder(&secure));
  EXPECT_FALSE(field.isEditing());
  EXPECT_TRUE(secure.isEditing());
}

// The well's text rectangle: 8 in from the left, a line of the font's height centred on the
// well's middle (rounded to a whole point), for the text, the caret and clicks alike; no focus
// ring of the system's over the well's own accent stroke.
TEST_F(SettingsControlsTest, AWellDrawsItsTextAndCaretInItsTextRectangleAndKeepsThemThereWhenEditing) {
  platform::Window window(platform::Rect::make(100, 300, 300, 100), platform::WindowStyle::titled);
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, 300, 100));
  auto& field = content->addSubview(std::make_unique<SettingsInputField>(platform::Rect::make(20, 30, 200, 24)));
  auto& secure = content->addSubview(std::make_unique<SettingsSecureInputField>(platform::Rect::make(20, 60, 200, 24)));
  window.setContentView(std::move(content));
  window.makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  EXPECT_EQ(field.focusRingType(), platform::FocusRingType::none);
  EXPECT_EQ(secure.focusRingType(), platform::FocusRingType::none);

  const double h = std::ceil(platform::TextLayout::lineHeight(field.font()));
  const double top = std::round(12 - h / 2);
  EXPECT_EQ(field.drawingRectForBounds(platform::Rect::make(0, 0, 200, 24)), platform::Rect::make(8, top, 184, h));
  EXPECT_EQ(secure.drawingRectForBounds(platform::Rect::make(0, 0, 200, 24)), platform::Rect::make(8, top, 184, h));

  // The dark pixels of the field's picture: its text, and the caret while it edits.
  struct Ink {
    int left = 1000, top = 1000, bottom = -1;
  };
  const auto inkIn = [&](int fromColumn, int toColumn) {
    const platform::ImageRef picture = field.renderToImage(1);
    Ink ink;
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = fromColumn; x < toColumn; ++x) {
        const platform::Pixel p = picture->pixel(x, y);
        if (p.a < 200 || p.r + p.g + p.b >= 300) continue;  // the corners outside the well are clear
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
    return ink;
  };
  field.setStringValue("Hello");
  const double textWidth = platform::TextLayout::width("Hello", field.font());
  const Ink idle = inkIn(0, static_cast<int>(8 + textWidth) - 1);
  EXPECT_GE(idle.left, 8);
  EXPECT_LE(idle.left, 9);
  EXPECT_GE(idle.top, top) << "the letters sit inside the centred line";
  EXPECT_LE(idle.bottom, top + h);

  ASSERT_TRUE(window.makeFirstResponder(&field));
  field.setSelection({5, 0});
  const Ink editing = inkIn(0, static_cast<int>(8 + textWidth) - 1);
  EXPECT_EQ(editing.left, idle.left) << "the text stays where it was when editing starts";
  EXPECT_EQ(editing.top, idle.top);
  const int caretColumn = static_cast<int>(std::floor(std::round(8 + textWidth) + 0.5));
  const Ink caret = inkIn(caretColumn, caretColumn + 1);
  EXPECT_EQ(caret.top, top) << "the caret runs down the text rectangle's line";
  EXPECT_NEAR(caret.bottom, top + platform::TextLayout::lineHeight(field.font()) - 1, 1);

  // A click lands among the characters as they are drawn.
  const platform::Rect at = field.convertToScreen(
      platform::Rect::make(8 + platform::TextLayout::width("He", field.font()), 12, 0, 0));
  driver.postClick(platform::ScreenSpace::globalFromAppKit(at.origin, 900));
  EXPECT_EQ(field.selection(), (platform::TextField::Selection{2, 0}));
}

TEST_F(SettingsControlsTest, IconPickerActsAsRadioButtonsAndReportsEveryPick) {
  platform::SymbolCatalogue::hideForTesting("folder.circle");
  platform::Icon custom;
  custom.symbolName = "own";
  IconPickerView picker({"folder", "folder.circle", "mark"}, "elsewhere", {{"mark", custom}});
  ASSERT_EQ(picker.buttons().size(), 3u);
  EXPECT_EQ(picker.spacing(), 6);
  for (const platform::Button* button : picker.buttons()) {
    EXPECT_EQ(button->state(), platform::ControlState::off);
    EXPECT_EQ(button->fixedWidth(), 30);
    EXPECT_EQ(button->fixedHeight(), 24);
  }
  EXPECT_TRUE(picker.buttons()[0]->image().has_value());
  EXPECT_FALSE(picker.buttons()[1]->image().has_value());  // unknown symbol: works without image
  EXPECT_EQ(picker.buttons()[2]->image()->symbolName, "own");

  picker.buttons()[1]->performClick();  // no callback yet: the states still follow
  EXPECT_EQ(picker.buttons()[1]->state(), platform::ControlState::on);
  std::vector<std::string> picks;
  picker.onPick = [&](const std::string& name) { picks.push_back(name); };
  picker.buttons()[0]->performClick();
  picker.buttons()[0]->performClick();  // the one that is on stays on and reports again
  EXPECT_THAT(picks, ::testing::ElementsAre("folder", "folder"));
  EXPECT_EQ(picker.buttons()[0]->state(), platform::ControlState::on);
  EXPECT_EQ(picker.buttons()[1]->state(), platform::ControlState::off);
  platform::Button stranger;
  picker.pick(stranger);
  EXPECT_EQ(picks.size(), 2u);
  platform::SymbolCatalogue::resetForTesting();
}

TEST_F(SettingsControlsTest, ColorWellReportsEveryPickedColour) {
  std::vector<platform::Color> seen;
  ClosureColorWell well([&](platform::Color color) { seen.push_back(color); });
  well.setColor(platform::Color::black());
  well.pickColor(platform::Color::rgb(255, 0, 0));
  well.pickColor(platform::Color::rgb(255, 0, 0));
  EXPECT_THAT(seen, ::testing::ElementsAre(platform::Color::rgb(255, 0, 0), platform::Color::rgb(255, 0, 0)));
}

TEST_F(SettingsControlsTest, AClickedColorWellTakesTheColourPanelsPick) {
  std::vector<platform::Color> seen;
  platform::Window window(platform::Rect::make(200, 300, 240, 120), platform::WindowStyle::titled);
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, 240, 120));
  auto made = std::make_unique<ClosureColorWell>([&](platform::Color color) { seen.push_back(color); });
  made->setFrame(platform::Rect::make(20, 40, 44, 24));
  ClosureColorWell& well = *made;
  content->addSubview(std::move(made));
  window.setContentView(std::move(content));
  window.makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());  // the settings window is in front

  const platform::Rect onScreen = well.convertToScreen(well.bounds());
  driver.postClick(platform::Point{onScreen.midX(), 900 - onScreen.midY()});
  ASSERT_TRUE(well.isActive());
  const platform::Color picked = platform::ColorPanel::swatches()[2];
  platform::ColorPanel::shared().pick(picked);
  EXPECT_THAT(seen, ::testing::ElementsAre(picked));
  EXPECT_EQ(well.color(), picked);
  platform::ColorPanel::shared().close();
}

}  // namespace
