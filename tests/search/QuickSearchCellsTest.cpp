#include "search/QuickSearchEmphasizedRowView.h"
#include "search/QuickSearchRowCell.h"
#include "search/QuickSearchSectionHeaderCell.h"
#include "search/ScopeChipView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

const platform::Font kTitleFont{14, platform::FontWeight::regular};
const platform::Font kSecondaryFont{12, platform::FontWeight::regular};

double titleWidth(const std::string& text) { return platform::TextLayout::width(text, kTitleFont); }
double secondaryWidth(const std::string& text) { return platform::TextLayout::width(text, kSecondaryFont); }

std::unique_ptr<QuickSearchRowCell> cell(double width, std::string title) {
  auto made = std::make_unique<QuickSearchRowCell>();
  made->setFrame(Rect::make(0, 0, width, 36));
  made->title = std::move(title);
  return made;
}

TEST(QuickSearchRowCell, TitleFitsExactlyOrIsCutByWholeCharacters) {
  const std::string title = "Calendar";
  // The room is right - 46 - 6 with right = width - 12.
  const double exact = titleWidth(title) + 46 + 6 + 12;
  EXPECT_EQ(cell(exact, title)->placement(false).drawnTitle, title);

  const auto narrow = cell(exact - 1, title);
  const std::string cut = narrow->placement(false).drawnTitle;
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  EXPECT_LE(titleWidth(cut), exact - 1 - 64);
  EXPECT_EQ(narrow->placement(false).titleRect.minX(), 46);

  // Accented letters and emoji are never split.
  const std::string decorated = "Cafe\u0301 \U0001F600\U0001F600\U0001F600 Notes";
  for (double room = 0; room < titleWidth(decorated); room += 3) {
    const std::string out = QuickSearchRowCell::truncate(decorated, room, titleWidth);
    if (room <= 0) {
      EXPECT_EQ(out, "");
      continue;
    }
    const std::string kept = out.substr(0, out.size() - 3);
    EXPECT_EQ(decorated.compare(0, kept.size(), kept), 0);
    EXPECT_NE(kept.size(), 4u) << "the accent was split off";
  }
}

TEST(QuickSearchRowCell, HintThenSubtitleRightAlignedAndNeverShortened) {
  auto row = cell(360, "Battery");
  row->subtitle = "Settings";
  auto placed = row->placement(false);
  ASSERT_TRUE(placed.subtitle);
  EXPECT_DOUBLE_EQ(placed.subtitle->maxX(), 348);
  EXPECT_FALSE(placed.hint);

  row->shortcut = 1;
  placed = row->placement(false);
  ASSERT_TRUE(placed.hint);
  EXPECT_DOUBLE_EQ(placed.hint->maxX(), 348);
  EXPECT_DOUBLE_EQ(placed.hint->width(), secondaryWidth("\u23181"));
  EXPECT_DOUBLE_EQ(placed.subtitle->maxX(), placed.hint->minX() - 12);
  EXPECT_EQ(placed.drawnTitle, "Battery");

  // A subtitle that leaves no room: the title is empty, the subtitle whole even over the icon.
  row->subtitle = std::string(80, 'W');
  placed = row->placement(false);
  EXPECT_EQ(placed.drawnTitle, "");
  EXPECT_DOUBLE_EQ(placed.subtitle->width(), secondaryWidth(*row->subtitle));
  EXPECT_LT(placed.subtitle->minX(), 12);

  row->subtitle = "";
  EXPECT_FALSE(row->placement(false).subtitle);
}

TEST(QuickSearchRowCell, IconIsAspectFitInItsBoxAndDimmedWhenSelected) {
  struct Case {
    int width, height;
    Rect expected;
  };
  const Case cases[] = {
      {48, 24, Rect::make(12, 12, 24, 12)},  // wide: 24 by 12, centred
      {24, 48, Rect::make(18, 6, 12, 24)},   // tall
      {32, 32, Rect::make(12, 6, 24, 24)},   // square, scaled down
      {0, 0, Rect::make(12, 6, 24, 24)},     // no size: fills the box
  };
  for (const Case& c : cases) {
    auto row = cell(360, "X");
    row->icon = platform::Image::make(c.width, c.height);
    const auto placed = row->placement(false);
    ASSERT_TRUE(placed.icon);
    EXPECT_EQ(*placed.icon, c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(placed.titleRect.minX(), 46);
  }
  auto bare = cell(360, "X");
  EXPECT_FALSE(bare->placement(false).icon);
  EXPECT_EQ(bare->placement(false).titleRect.minX(), 46);

  // A selected row in the always-emphasized row view: 0.95 opacity and the selected look.
  QuickSearchEmphasizedRowView rowView;
  rowView.setFrame(Rect::make(0, 0, 360, 36));
  auto filled = cell(360, "X");
  filled->icon = platform::Image::make(24, 24);
  auto& inRow = rowView.addSubview(std::move(filled));
  EXPECT_EQ(inRow.placement().iconOpacity, 1.0);
  EXPECT_FALSE(inRow.placement().emphasized);
  rowView.setSelected(true);
  EXPECT_EQ(inRow.placement().iconOpacity, 0.95);
  EXPECT_TRUE(inRow.placement().emphasized);

  // Drawing the selected row with a zero-size icon does not fail.
  inRow.icon = platform::Image::make(0, 0);
  inRow.shortcut = 3;
  inRow.subtitle = "Application";
  platform::Canvas canvas(360, 36);
  rowView.drawTree(canvas);
  EXPECT_NE(inRow.describe().find("selected"), std::string::npos);
}

// The icon is drawn whole, source-over, at 0.95 on the selection and 1.0 elsewhere, in its own
// colours: a one-colour picture keeps its colour and a black symbol stays black on the selection.
TEST(QuickSearchRowCell, TheIconKeepsItsOwnColoursAndIsDrawnAtPointNineFiveWhenSelected) {
  auto red = platform::Image::make(24, 24);
  red->fill(platform::Image::premultiplied(200, 40, 40, 255));
  const platform::ImageRef symbol = platform::SymbolCatalogue::symbol("doc.text", 20)->image;
  // The most opaque pixel in the icon's box (12...36 across, the row's middle 24 points).
  const auto inkInBox = [](const platform::Image& picture) {
    platform::Pixel best{};
    for (int y = 6; y < 30; ++y) {
      for (int x = 12; x < 36; ++x) {
        if (picture.pixel(x, y).a > best.a) best = picture.pixel(x, y);
      }
    }
    return best;
  };
  for (const bool selected : {false, true}) {
    QuickSearchEmphasizedRowView rowView;
    rowView.setFrame(Rect::make(0, 0, 360, 36));
    auto& row = rowView.addSubview(cell(360, ""));
    rowView.setSelected(selected);
    ASSERT_EQ(row.placement().emphasized, selected);
    const double opacity = selected ? 0.95 : 1.0;

    row.icon = red;
    platform::Canvas onRed(360, 36);
    rowView.drawTree(onRed);
    const platform::Pixel middle = onRed.finish()->pixel(24, 18);
    EXPECT_NEAR(middle.a, 255 * opacity, 1) << selected;
    EXPECT_NEAR(middle.r, 200 * opacity, 1) << selected;
    EXPECT_NEAR(middle.g, 40 * opacity, 1) << selected;
    EXPECT_NEAR(middle.b, 40 * opacity, 1) << selected;

    row.icon = symbol;
    platform::Canvas onSymbol(360, 36);
    rowView.drawTree(onSymbol);
    const platform::Pixel ink = inkInBox(*onSymbol.finish());
    EXPECT_NEAR(ink.a, 255 * opacity, 2) << selected;
    EXPECT_LE(ink.r + ink.g + ink.b, 6) << "the symbol's own black, not white, selected: " << selected;
  }
}

TEST(QuickSearchSectionHeaderCell, TitleIsUpperCased) {
  QuickSearchSectionHeaderCell header;
  header.titleText = "Applications";
  EXPECT_EQ(header.drawnText(), "APPLICATIONS");
  header.titleText = "Stra\u00DFe";
  EXPECT_EQ(header.drawnText(), "STRASSE");
}

TEST(ScopeChipView, WidthIsLabelPlusEighteen) {
  ScopeChipView chip;
  for (const char* title : {"Clipboard", "Menu Bar Items", ""}) {
    chip.label().setStringValue(title);
    chip.invalidateIntrinsicContentSize();
    EXPECT_DOUBLE_EQ(chip.frame().width(), chip.label().intrinsicContentSize().width + 18) << title;
    EXPECT_DOUBLE_EQ(chip.frame().height(), 22);
    EXPECT_DOUBLE_EQ(chip.label().frame().minX(), 9);
  }
  EXPECT_EQ(chip.huggingPriority(platform::Orientation::horizontal), 1000);
}

// The chip's fill is the accent colour at alpha 0.16 (41 of 255), left of the label's inset.
TEST(ScopeChipView, FillsWithTheAccentAtAlphaPointOneSix) {
  for (const auto appearance : {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) {
    ScopeChipView chip;
    chip.setAppearance(appearance);
    chip.label().setStringValue("Clipboard");
    chip.invalidateIntrinsicContentSize();
    const auto image = chip.renderToImage(1);
    ASSERT_TRUE(image);
    const platform::Pixel fill = image->pixel(3, 11);
    EXPECT_NEAR(fill.a, 41, 1);
    const platform::Color accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
    EXPECT_NEAR(fill.b, accent.blue * 0.16 * 255, 1);
  }
}

}  // namespace
