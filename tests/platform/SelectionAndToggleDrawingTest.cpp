// What a selected row's content and a toggled button look like: on an active list's selection
// label texts and the template pictures of image views turn white, while a picture a view draws
// itself keeps its own pixels (template or not), and a toggling button that is on shows it.

#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace platform;

namespace {

class SelectionAndToggleDrawingTest : public testsupport::WorldTest {};

constexpr Color kBlue = Color::rgb(0, 122, 255);

// A symbol painted blue into a picture of its own: not a template, one colour on a clear ground.
ImageRef blueGlyph(const std::string& name) {
  const auto symbol = SymbolCatalogue::symbol(name, 16, FontWeight::regular, 2);
  Canvas canvas(symbol->image->width(), symbol->image->height(), 2);
  canvas.drawImageTinted(*symbol->image, Rect::make(0, 0, symbol->size().width, symbol->size().height), kBlue);
  return canvas.finish();
}

// A view that draws its picture itself, as a row cell's own draw does.
class DrawsPicture : public View {
 public:
  explicit DrawsPicture(Icon icon) : icon_(std::move(icon)) {}
  void draw(Canvas& canvas) override { canvas.drawImage(*icon_.image, Rect::make(0, 0, 20, 20)); }

 private:
  Icon icon_;
};

class AlwaysEmphasizedRow : public TableRowView {
 public:
  bool isEmphasized() const override { return true; }
};

// The straight colour of the most opaque pixel of a column of the picture.
Color inkOf(const Image& picture, int x0, int x1) {
  Pixel best{};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = x0; x < x1; ++x) {
      if (picture.pixel(x, y).a > best.a) best = picture.pixel(x, y);
    }
  }
  if (best.a == 0) return Color::clear();
  return Color{best.r / double(best.a), best.g / double(best.a), best.b / double(best.a), best.a / 255.0};
}

bool near(Color a, Color b) {
  return std::abs(a.red - b.red) < 0.08 && std::abs(a.green - b.green) < 0.08 && std::abs(a.blue - b.blue) < 0.08;
}

// Template or not, shown by an image view or a button's cell or drawn by a view: on the emphasized
// selection only the controls' templates turn white; everywhere else a picture keeps its pixels,
// and a control's template takes its tint (the label colour without one).
TEST_F(SelectionAndToggleDrawingTest, OnlyAControlTurnsItsTemplateWhiteOnTheEmphasizedSelection) {
  const Icon templateSymbol = *SymbolCatalogue::symbol("doc.text", 16);
  ASSERT_TRUE(templateSymbol.isTemplate);
  const Icon blue{blueGlyph("doc.text"), false, ""};
  const Color label = Appearance::resolve(NamedColor::label, AppearanceName::aqua);
  const Color white = Color::white();
  const Color black = Color::black();
  const Color accent = Appearance::accentColor();
  struct Case {
    const char* what;
    std::function<std::unique_ptr<View>()> make;
    Color onSelection;
    Color elsewhere;
  };
  const Case cases[] = {
      {"image view, template", [&] { return std::make_unique<ImageView>(templateSymbol); }, white, label},
      {"image view, tinted template",
       [&] {
         auto view = std::make_unique<ImageView>(templateSymbol);
         view->setContentTintColor(DynamicColor(NamedColor::controlAccent));
         return view;
       },
       white, accent},
      {"borderless button, template",
       [&] {
         auto button = std::make_unique<Button>("", [] {});
         button->setBordered(false);
         button->setImagePosition(ImagePosition::imageOnly);
         button->setImage(templateSymbol);
         return button;
       },
       white, Appearance::resolve(NamedColor::controlText, AppearanceName::aqua)},
      {"image view, one-colour picture", [&] { return std::make_unique<ImageView>(blue); }, kBlue, kBlue},
      {"own draw, template", [&] { return std::make_unique<DrawsPicture>(templateSymbol); }, black, black},
      {"own draw, one-colour picture", [&] { return std::make_unique<DrawsPicture>(blue); }, kBlue, kBlue},
  };
  for (const Case& c : cases) {
    AlwaysEmphasizedRow row;
    row.setFrame(Rect::make(0, 0, 20, 20));
    auto& cell = row.addSubview(std::make_unique<View>(Rect::make(0, 0, 20, 20)));
    auto& shown = cell.addSubview(c.make());
    shown.setFrame(Rect::make(0, 0, 20, 20));
    row.setSelected(true);
    ASSERT_EQ(TableRowView::backgroundStyleOf(shown), BackgroundStyle::emphasized);
    const Color selected = inkOf(*row.renderToImage(1), 0, 20);
    EXPECT_TRUE(near(selected, c.onSelection)) << c.what << " on the selection: " << selected.red << " " << selected.green
                                               << " " << selected.blue;
    row.setSelected(false);
    const Color plain = inkOf(*row.renderToImage(1), 0, 20);
    EXPECT_TRUE(near(plain, c.elsewhere)) << c.what << ": " << plain.red << " " << plain.green << " " << plain.blue;
  }
}

// One row holding an image view with a template symbol, and a label.
class OneRow : public TableViewDelegate {
 public:
  Icon glyph = *SymbolCatalogue::symbol("doc.text", 16);
  int numberOfRows(TableView&) override { return 1; }
  std::unique_ptr<View> viewForRow(TableView&, int) override {
    auto cell = std::make_unique<View>(Rect::make(0, 0, 200, 24));
    auto& image = cell->addSubview(std::make_unique<ImageView>(glyph));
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
  // Unselected: the glyph and the label are dark on the white list.
  const Pixel glyphBefore = inkIn(inset + 4, inset + 24);
  EXPECT_LT(glyphBefore.r + glyphBefore.g + glyphBefore.b, 120);

  table.selectRow(0);
  ASSERT_EQ(TableRowView::backgroundStyleOf(*table.viewAtRow(0)->subviews().front()), BackgroundStyle::emphasized);
  const Color selection = Appearance::resolve(NamedColor::selectedContentBackground, window.effectiveAppearance());
  EXPECT_LT(selection.blue, kBlue.blue) << "the active selection is deeper than the accent";
  // Selected: the region holds the selection colour and white, and no pixel of the accent blue.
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
  const Pixel glyphAfter = inkIn(inset + 4, inset + 24);
  EXPECT_LT(glyphAfter.r + glyphAfter.g + glyphAfter.b, 120);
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
