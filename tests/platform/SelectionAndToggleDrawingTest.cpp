// What a selected row's content and a toggled button look like: on an active list's selection
// glyphs and label texts turn white (an accent-blue glyph on the selection would vanish), and a
// toggling button that is on shows it.

#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class SelectionAndToggleDrawingTest : public testsupport::WorldTest {};

constexpr Color kBlue = Color::rgb(0, 122, 255);

// A symbol painted blue into a picture of its own, as the panels' row icons are made.
ImageRef blueGlyph(const std::string& name) {
  const auto symbol = SymbolCatalogue::symbol(name, 16, FontWeight::regular, 2);
  Canvas canvas(symbol->image->width(), symbol->image->height(), 2);
  canvas.drawImageTinted(*symbol->image, Rect::make(0, 0, symbol->size().width, symbol->size().height), kBlue);
  return canvas.finish();
}

TEST_F(SelectionAndToggleDrawingTest, OnlyOneColourGlyphsOnAClearGroundCountAsGlyphs) {
  EXPECT_TRUE(isOneInkGlyph(*blueGlyph("doc.text")));
  EXPECT_TRUE(isOneInkGlyph(*SymbolCatalogue::symbol("link")->image));
  // An application's tile has a glyph of another colour on it; a flat photograph has no clear ground.
  EXPECT_FALSE(isOneInkGlyph(*Workspace::iconForFile("/Applications/Pixel Forge.app")));
  Canvas flat(20, 20, 1);
  flat.fillRect(Rect::make(0, 0, 20, 20), kBlue);
  EXPECT_FALSE(isOneInkGlyph(*flat.finish()));
}

// One row holding a blue glyph and a label.
class OneRow : public TableViewDelegate {
 public:
  ImageRef glyph = blueGlyph("doc.text");
  int numberOfRows(TableView&) override { return 1; }
  std::unique_ptr<View> viewForRow(TableView&, int) override {
    auto cell = std::make_unique<View>(Rect::make(0, 0, 200, 24));
    auto& image = cell->addSubview(std::make_unique<ImageView>(Icon{glyph, false, ""}));
    image.setFrame(Rect::make(4, 2, 20, 20));
    auto& label = cell->addSubview(TextField::label("MMMMMMMM"));
    label.setFrame(Rect::make(40, 2, 150, 20));
    return cell;
  }
};

TEST_F(SelectionAndToggleDrawingTest, ASelectedRowOfTheActiveListDrawsItsGlyphAndTextWhite) {
  Window window(Rect::make(100, 100, 240, 60), WindowStyle::titled);
  OneRow rows;
  auto& table = window.contentView()->addSubview(std::make_unique<TableView>());
  table.setFrame(Rect::make(0, 0, 240, 60));
  table.setDelegate(&rows);
  table.reloadData();
  window.makeKeyAndOrderFront();
  ASSERT_TRUE(window.makeFirstResponder(&table));
  // The table fits its one row, so the row's band is found from its rectangle (the window's space
  // runs up from the bottom, the picture's down from the top).
  const Rect row = table.convertToWindow(table.rectOfRow(0));
  const int top = static_cast<int>(window.render(1)->height() - row.maxY());

  // The darkest pixel in the first row's band between x0 and x1.
  const auto inkIn = [&](double x0, double x1) {
    const ImageRef picture = window.render(1);
    int best = 3 * 255;
    Pixel found{};
    for (int y = top + 2; y < top + 22; ++y) {
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
        const Pixel p = picture->pixel(x, y);
        const int sum = p.r + p.g + p.b;
        if (sum < best) {
          best = sum;
          found = p;
        }
      }
    }
    return found;
  };
  const double inset = table.horizontalInset();
  // Unselected: the glyph is blue and the label dark on the white list.
  const Pixel glyphBefore = inkIn(inset + 4, inset + 24);
  EXPECT_GT(glyphBefore.b, 200);
  EXPECT_LT(glyphBefore.r, 60);

  table.selectRow(0);
  ASSERT_EQ(TableRowView::backgroundStyleOf(*table.viewAtRow(0)->subviews().front()), BackgroundStyle::emphasized);
  const Color selection = Appearance::resolve(NamedColor::selectedContentBackground, window.effectiveAppearance());
  EXPECT_LT(selection.blue, kBlue.blue) << "the active selection is deeper than the accent";
  // Selected: the region holds the selection colour and white, and no pixel of the glyph's blue.
  const ImageRef picture = window.render(1);
  int white = 0;
  int accent = 0;
  for (int y = top + 2; y < top + 22; ++y) {
    for (int x = static_cast<int>(inset + 4); x < static_cast<int>(inset + 190); ++x) {
      const Pixel p = picture->pixel(x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
      if (p.r < 20 && p.g > 110 && p.g < 135 && p.b > 245) ++accent;
    }
  }
  EXPECT_GT(white, 60) << "the glyph and the text turn white";
  EXPECT_EQ(accent, 0) << "nothing is left in the accent blue";

  // A list that is not the focus shows the grey selection, and its content keeps its colours.
  ASSERT_TRUE(window.makeFirstResponder(nullptr));
  EXPECT_EQ(TableRowView::backgroundStyleOf(*table.viewAtRow(0)->subviews().front()), BackgroundStyle::normal);
  EXPECT_GT(inkIn(inset + 4, inset + 24).b, 200);
}

TEST_F(SelectionAndToggleDrawingTest, AToggleButtonThatIsOnLooksDifferentFromOneThatIsOff) {
  const auto picture = [](ButtonType type, ControlState state) {
    Button button;
    button.setButtonType(type);
    button.setBezelStyle(BezelStyle::regularSquare);
    button.setImagePosition(ImagePosition::imageOnly);
    button.setImage(SymbolCatalogue::symbol("note.text", 14));
    button.setFrame(Rect::make(0, 0, 30, 24));
    button.setState(state);
    Canvas canvas(30, 24, 1);
    button.drawTree(canvas);
    return canvas.finish();
  };
  for (const ButtonType type : {ButtonType::pushOnPushOff, ButtonType::toggle}) {
    const ImageRef off = picture(type, ControlState::off);
    const ImageRef on = picture(type, ControlState::on);
    // The bezel's middle takes a wash of the accent: bluer than the plain bezel.
    const Pixel plain = off->pixel(2, 12);
    const Pixel washed = on->pixel(2, 12);
    EXPECT_GT(washed.b - washed.r, plain.b - plain.r + 20);
  }
  // A push button has no on state to show.
  EXPECT_EQ(picture(ButtonType::momentaryPushIn, ControlState::on)->pixel(2, 12),
            picture(ButtonType::momentaryPushIn, ControlState::off)->pixel(2, 12));
}

// A link-looking button: its attributed title is drawn in the run's colour with the run's
// underline, which a plain title in the same font has neither of.
TEST_F(SelectionAndToggleDrawingTest, AnAttributedTitleDrawsInItsColourWithItsUnderline) {
  const std::string title = "Generate a password";
  const auto picture = [&](bool attributed) {
    Button button(title);
    button.setBordered(false);
    button.setButtonType(ButtonType::momentaryChange);
    button.setFont(Font{11, FontWeight::regular});
    if (attributed) {
      TextAttributes look;
      look.font = TextFont{11};
      look.foregroundColor = TextColor::catalog(NamedColor::link);
      look.underlineStyle = 1;
      button.setAttributedTitle(AttributedString(title, look));
    }
    button.setFrame(Rect::make(0, 0, 200, 20));
    Canvas canvas(200, 20, 1);
    button.drawTree(canvas);
    return canvas.finish();
  };
  // The longest run of inked pixels in any one row, and whether any ink is clearly blue.
  const auto measure = [](const ImageRef& image) {
    int longest = 0;
    bool blue = false;
    for (int y = 0; y < 20; ++y) {
      int run = 0;
      for (int x = 0; x < 200; ++x) {
        const Pixel p = image->pixel(x, y);
        const bool ink = p.a > 100;
        if (ink && p.b > p.r + 100) blue = true;
        run = ink ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return std::pair{longest, blue};
  };
  const double width = TextLayout::width(title, Font{11, FontWeight::regular});
  const auto [linkRun, linkBlue] = measure(picture(true));
  const auto [plainRun, plainBlue] = measure(picture(false));
  EXPECT_TRUE(linkBlue);
  EXPECT_FALSE(plainBlue);
  EXPECT_GE(linkRun, static_cast<int>(width * 0.9));  // the underline spans the title
  EXPECT_LT(plainRun, static_cast<int>(width * 0.5));

  Button plain("Plain");
  plain.setAttributedTitle(AttributedString("Linked"));
  EXPECT_EQ(plain.title(), "Linked");
  plain.setTitle("Plain again");  // a plain title drops the attributes
  EXPECT_EQ(plain.attributedTitle().string(), "Plain again");
  EXPECT_FALSE(plain.attributedTitle().attributes(0).underlineStyle);
}

}  // namespace
