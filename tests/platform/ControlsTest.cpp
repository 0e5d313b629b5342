#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/ScrollView.h"
#include "platform/Slider.h"
#include "platform/SecureTextField.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The program is in front, as it is while a user works in its windows.
class ControlsTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.activateApp(ProcessInfo::processIdentifier());
  }
};

Event key(std::uint16_t code, std::string characters, std::uint64_t modifiers = 0) {
  Event event;
  event.type = EventType::keyDown;
  event.keyCode = code;
  event.characters = std::move(characters);
  event.modifierFlags = modifiers;
  return event;
}

TEST_F(ControlsTest, TextMetricsAreExactAndLabelsSizeFromThem) {
  const Font font = TextLayout::systemFont();
  const double width = TextLayout::width("Move To A New Folder", font);
  // Widths add up and scale: the fixed family is measured without hinting, to Pango's unit
  // of 1/1024 point per glyph.
  EXPECT_NEAR(width, TextLayout::width("Move To A ", font) + TextLayout::width("New Folder", font), 0.02);
  EXPECT_GT(TextLayout::width("W", font), TextLayout::width("i", font));
  EXPECT_NEAR(TextLayout::width("abc", Font{26}), 2 * TextLayout::width("abc", Font{13}), 0.01);

  auto label = TextField::label("Move To A New Folder");
  EXPECT_EQ(label->intrinsicContentSize(),
            (Size{std::ceil(width) + 4, std::ceil(TextLayout::lineHeight(font))}));
  EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
}

TEST_F(ControlsTest, WrappingLabelsBreakAtTheirLayoutWidthAndKeepToTheirLineLimit) {
  auto label = TextField::wrappingLabel("one two three four five six seven eight nine ten");
  label->setPreferredMaxLayoutWidth(80);
  const auto lines = label->layoutLines(80);
  ASSERT_GT(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_LE(TextLayout::width(line, label->font()), 76);
  EXPECT_EQ(label->intrinsicContentSize().height,
            std::ceil(static_cast<double>(lines.size()) * TextLayout::lineHeight(label->font())));
  EXPECT_LE(label->intrinsicContentSize().width, 80);

  label->setMaximumNumberOfLines(2);
  const auto limited = label->layoutLines(80);
  ASSERT_EQ(limited.size(), 2u);
  EXPECT_TRUE(limited.back().ends_with("\u2026"));
  // A word longer than the line is broken inside.
  EXPECT_GT(TextLayout::wrap("Supercalifragilistic", label->font(), 40).size(), 1u);
}

TEST_F(ControlsTest, EditableFieldsTypeReplaceTheSelectionAndDelete) {
  auto field = TextField::field("old");
  int changes = 0;
  int returns = 0;
  field->setOnTextChange([&] { ++changes; });
  field->setAction([&] { ++returns; });
  field->selectText();
  EXPECT_TRUE(field->keyDown(key(0, "n")));
  EXPECT_TRUE(field->keyDown(key(0, "\u00e9")));
  EXPECT_EQ(field->stringValue(), "n\u00e9");
  EXPECT_TRUE(field->keyDown(key(KeyCode::deleteKey, "\x7f")));
  EXPECT_EQ(field->stringValue(), "n");  // the whole two-byte character went
  EXPECT_TRUE(field->keyDown(key(KeyCode::returnKey, "\r")));
  EXPECT_FALSE(field->keyDown(key(40, "k", ModifierFlag::command)));  // no editing command: left to the menus
  EXPECT_FALSE(field->keyDown(key(KeyCode::escape, "\x1b")));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(returns, 1);
  auto label = TextField::label("fixed");
  EXPECT_FALSE(label->keyDown(key(0, "x")));
  EXPECT_EQ(label->stringValue(), "fixed");
}

TEST_F(ControlsTest, SecureFieldsNeverShowTheirTextInDrawingOrDumps) {
  Window window(Rect::make(0, 0, 200, 40), WindowStyle::titled);
  auto& field = window.contentView()->addSubview(SecureTextField::make("hunter2"));
  EXPECT_EQ(field.stringValue(), "hunter2");
  const std::string dump = window.contentView()->dumpTree();
  EXPECT_EQ(dump.find("hunter2"), std::string::npos);
  EXPECT_NE(dump.find("\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), std::string::npos);
  EXPECT_EQ(field.layoutLines(200).front(), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
}

TEST_F(ControlsTest, ButtonsAnswerTheirKeyEquivalentsOnlyWithTheRightModifiers) {
  int saved = 0;
  int cancelled = 0;
  View root(Rect::make(0, 0, 300, 40));
  Button& save = root.addSubview(std::make_unique<Button>("Save", [&] { ++saved; }));
  save.setKeyEquivalent("\r");
  Button& cancel = root.addSubview(std::make_unique<Button>("Cancel", [&] { ++cancelled; }));
  cancel.setKeyEquivalent("\x1b");
  EXPECT_TRUE(root.performKeyEquivalent(key(KeyCode::returnKey, "\r")));
  EXPECT_TRUE(root.performKeyEquivalent(key(KeyCode::keypadEnter, "\x03")));
  EXPECT_TRUE(root.performKeyEquivalent(key(KeyCode::escape, "\x1b")));
  EXPECT_FALSE(root.performKeyEquivalent(key(KeyCode::returnKey, "\r", ModifierFlag::command)));
  save.setEnabled(false);
  EXPECT_FALSE(root.performKeyEquivalent(key(KeyCode::returnKey, "\r")));
  cancel.setHidden(true);
  EXPECT_FALSE(root.performKeyEquivalent(key(KeyCode::escape, "\x1b")));
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(cancelled, 1);

  // A longer title makes a wider button; check boxes flip their state on a click.
  EXPECT_GT(Button("Move To A New Folder").intrinsicContentSize().width, Button("OK").intrinsicContentSize().width);
  auto box = Button::checkBox("Show icon");
  box->performClick();
  EXPECT_EQ(box->state(), ControlState::on);
  box->performClick();
  EXPECT_EQ(box->state(), ControlState::off);
}

TEST_F(ControlsTest, SwitchesSlidersAndPopUpsChangeTheirValueFromClicks) {
  Panel panel(Rect::make(0, 800, 300, 100), WindowStyle::borderless);
  int actions = 0;
  Switch& toggle = panel.contentView()->addSubview(std::make_unique<Switch>());
  toggle.setFrameOrigin(Point{10, 60});
  toggle.setAction([&] { ++actions; });
  Slider& slider = panel.contentView()->addSubview(std::make_unique<Slider>(0, 100, 0));
  slider.setFrame(Rect::make(10, 10, 116, 21));  // 100 pt of travel beside the 16 pt knob
  slider.setAction([&] { ++actions; });
  PopUpButton& popUp = panel.contentView()->addSubview(std::make_unique<PopUpButton>(std::vector<std::string>{"Name", "Date Modified", "Size"}));
  popUp.setFrameOrigin(Point{150, 60});
  popUp.setAction([&] { ++actions; });
  panel.orderFront();

  driver.postClick(Point{20, 30});  // the switch: 30 down from the top is 70 up in the panel
  EXPECT_TRUE(toggle.isOn());
  driver.postClick(Point{10 + 8 + 25, 80});  // a quarter along the slider's travel
  EXPECT_DOUBLE_EQ(slider.doubleValue(), 25);
  std::string litAtOpening;
  MainQueue::asyncAfter(0.1, [&] {
    // The menu opens with the chosen item lit under the pointer; the arrows go on from it.
    const Menu* open = Menu::trackingMenu();
    litAtOpening = open && open->highlightedItem() ? open->highlightedItem()->title() : "";
    driver.postKey(KeyCode::downArrow);
    driver.postKey(KeyCode::downArrow);
    driver.postKey(KeyCode::returnKey, "\r");
  });
  driver.postClick(Point{160, 30});
  EXPECT_EQ(litAtOpening, "Name");
  EXPECT_EQ(popUp.titleOfSelectedItem(), "Size");
  EXPECT_EQ(actions, 3);
  toggle.setEnabled(false);
  toggle.performClick();
  EXPECT_TRUE(toggle.isOn());
}

TEST_F(ControlsTest, SymbolsComeFromTheCatalogueAndATestCanTakeOneAway) {
  const auto chevron = SymbolCatalogue::symbol("chevron.left", 14);
  ASSERT_TRUE(chevron);
  EXPECT_TRUE(chevron->isTemplate);
  EXPECT_EQ(chevron->symbolName, "chevron.left");
  EXPECT_GT(chevron->size().width, 14);
  EXPECT_FALSE(SymbolCatalogue::symbol("no.such.symbol"));
  SymbolCatalogue::hideForTesting("folder");
  EXPECT_FALSE(SymbolCatalogue::symbol("folder"));
  ImageView view(SymbolCatalogue::symbol("gearshape"));
  EXPECT_NE(view.describe().find("symbol=gearshape"), std::string::npos);
  sim::Driver::resetWorldForTesting(home());
  EXPECT_TRUE(SymbolCatalogue::symbol("folder"));
}

TEST_F(ControlsTest, StacksPlaceFittingSizesWithSpacingInsetsAndASpacerTakingTheRest) {
  StackView row(Orientation::horizontal);
  row.setSpacing(8);
  row.setEdgeInsets(EdgeInsets{2, 4, 2, 4});
  auto spacer = std::make_unique<View>();
  spacer->setHuggingPriority(1, Orientation::horizontal);
  View& gap = row.addArrangedSubview(std::move(spacer));
  View& a = row.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 50, 20)));
  View& b = row.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 30, 10)));
  row.setCustomSpacing(3, a);
  // An empty spacer takes no spacing: 50 + 3 + 30, plus 4 + 4.
  EXPECT_EQ(row.fittingSize(), (Size{91, 24}));
  row.setFrame(Rect::make(0, 0, 191, 24));
  // The spare 100 pt go to the spacer and the gap after it.
  EXPECT_EQ(gap.frame().width(), 92);
  EXPECT_EQ(a.frame(), Rect::make(104, 2, 50, 20));
  EXPECT_EQ(b.frame(), Rect::make(157, 7, 30, 10));
  row.setFrame(Rect::make(0, 0, 95, 24));
  EXPECT_EQ(gap.frame().width(), 0);
  EXPECT_EQ(a.frame().minX(), 8);
  // The stretched spacer still counts as empty; a hidden view takes no room.
  b.setHidden(true);
  EXPECT_EQ(row.fittingSize().width, 58);
}

// Settings refilled a list this way and laid out a freed row on the next refill.
TEST_F(ControlsTest, AnArrangedViewTakenAwayByRemoveFromSuperviewLeavesTheArrangement) {
  StackView column(Orientation::vertical);
  column.setSpacing(5);
  View& kept = column.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 40, 10)));
  View& gone = column.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 60, 20)));
  column.setCustomSpacing(9, gone);
  std::unique_ptr<View> taken = gone.removeFromSuperview();
  ASSERT_EQ(taken.get(), &gone);
  taken.reset();
  EXPECT_EQ(column.arrangedSubviews(), (std::vector<View*>{&kept}));
  EXPECT_EQ(column.fittingSize(), (Size{40, 10}));
  column.addArrangedSubview(std::make_unique<View>(Rect::make(0, 0, 30, 20)));
  EXPECT_EQ(column.fittingSize(), (Size{40, 35}));
}

class Rows : public TableViewDelegate {
 public:
  std::vector<double> heights{24, 11, 38, 24};
  int made = 0;
  int numberOfRows(TableView&) override { return static_cast<int>(heights.size()); }
  double heightOfRow(TableView&, int row) override { return heights[static_cast<std::size_t>(row)]; }
  bool shouldSelectRow(TableView&, int row) override { return row != 1; }
  std::unique_ptr<View> viewForRow(TableView& table, int) override {
    if (auto reused = table.makeView("cell")) return reused;
    ++made;
    auto cell = std::make_unique<View>();
    cell->setIdentifier("cell");
    return cell;
  }
};

TEST_F(ControlsTest, TablesStackRowsFromTheTopAndReuseTheirCells) {
  Rows rows;
  ScrollView scroll(Rect::make(0, 0, 200, 50));
  auto& table = scroll.setDocumentView(std::make_unique<TableView>());
  table.setIntercellSpacing(Size{0, 0});
  table.setDelegate(&rows);
  table.reloadData();
  EXPECT_EQ(table.frame().size, (Size{200, 97}));
  EXPECT_EQ(table.rectOfRow(2), Rect::make(0, 35, 200, 38));
  EXPECT_EQ(table.rectOfRow(4), Rect{});
  EXPECT_EQ(table.rowAtPoint(Point{10, 40}), 2);
  EXPECT_EQ(table.rowAtPoint(Point{10, 97}), -1);
  // The inset style keeps every cell 10 pt inside the table at both sides.
  EXPECT_EQ(table.viewAtRow(0)->frame().width(), 180);
  table.reloadData();
  EXPECT_EQ(rows.made, 3);  // the rows that show in 50 pt, made once and then reused

  table.selectRow(2);
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_TRUE(table.rowViewAtRow(2)->isSelected());
  table.selectRow(9);
  EXPECT_EQ(table.selectedRow(), -1);

  EXPECT_TRUE(scroll.showsVerticalScroller() == false);
  scroll.setHasVerticalScroller(true);
  EXPECT_TRUE(scroll.showsVerticalScroller());
  table.scrollRowToVisible(3);
  EXPECT_EQ(scroll.scrollOffset(), 47);  // row 3 ends at 97; 50 show
  table.scrollRowToVisible(0);
  EXPECT_EQ(scroll.scrollOffset(), 0);
}

TEST_F(ControlsTest, ATableClickSelectsWhatMayBeSelectedAndReportsTheClickedRow) {
  Rows rows;
  Panel panel(Rect::make(0, 800, 200, 100), WindowStyle::borderless);
  auto scroll = std::make_unique<ScrollView>(Rect::make(0, 0, 200, 100));
  auto& table = scroll->setDocumentView(std::make_unique<TableView>());
  panel.contentView()->addSubview(std::move(scroll));
  table.setIntercellSpacing(Size{0, 0});
  table.setDelegate(&rows);
  table.reloadData();
  std::vector<int> clicked;
  table.setAction([&] { clicked.push_back(table.clickedRow()); });
  panel.orderFront();
  // The window's top is the screen's top; row 2 spans 35..73 down the table.
  driver.postClick(Point{50, 50});
  driver.postClick(Point{50, 28});  // the separator row: clicked, not selected
  EXPECT_EQ(clicked, (std::vector<int>{2, 1}));
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(table.clickedRow(), -1);
}

TEST_F(ControlsTest, NamedColoursFollowTheAppearanceAndViewsHearTheChange) {
  EXPECT_EQ(Appearance::bestMatch(AppearanceName::vibrantDark, {AppearanceName::aqua, AppearanceName::darkAqua}),
            AppearanceName::darkAqua);
  EXPECT_EQ(Appearance::bestMatch(AppearanceName::aqua, {AppearanceName::darkAqua}), std::nullopt);
  const DynamicColor label = NamedColor::label;
  EXPECT_EQ(label.resolve(AppearanceName::aqua), Color::black(0.85));
  EXPECT_EQ(label.withAlphaComponent(0.5).resolve(AppearanceName::darkAqua), Color::white(0.5));

  class Listener : public View {
   public:
    int heard = 0;
    AppearanceName seen = AppearanceName::aqua;

   protected:
    void viewDidChangeEffectiveAppearance() override {
      ++heard;
      seen = effectiveAppearance();
    }
  };
  Window window(Rect::make(0, 0, 10, 10), WindowStyle::titled);
  auto& listener = window.contentView()->addSubview(std::make_unique<Listener>());
  driver.setDarkMode(true);
  EXPECT_EQ(listener.heard, 1);
  EXPECT_EQ(listener.seen, AppearanceName::darkAqua);
  EXPECT_EQ(Appearance::accentColor(), Color::rgb(0, 122, 255));
}

}  // namespace
