/*
 * Turns the list of preference tabs into table rows, with a header above each run of tabs from one
 * group, and serves the table as its delegate. A row number means the same entry in the table and
 * in rows_, so rows_ is filled before the table loads. Selection changes arrive in
 * selectionDidChange, which hands the tab to onSelect; headers are refused in shouldSelectRow. The
 * table is made in the constructor and passes to the scroll view in loadView, after which table_
 * is the way to reach it.
 */
#include "settings/SettingsSidebarViewController.h"

#include "platform/Event.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SidebarGlyphView.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::uint16_t kDownArrow = 125;
constexpr std::uint16_t kUpArrow = 126;
constexpr double kTileSize = 20;
constexpr double kGroupLabelInset = 6;
constexpr double kGroupLabelLift = 2;

// The sidebar's table: the up and down arrows move between pane rows, over the headers.
class SidebarTable : public platform::TableView {
 public:
  // Walks from the selected row in the arrow's direction until the delegate accepts a row. With a
  // header at 0, a pane at 1, a header at 2 and a pane at 3, down from 1 skips 2 and selects 3; up
  // from 1 is refused at 0 and leaves the selection alone.
  bool keyDown(const platform::Event& event) override {
    const int step = event.keyCode == kDownArrow ? 1 : event.keyCode == kUpArrow ? -1 : 0;
    if (step == 0 || !delegate()) return platform::TableView::keyDown(event);
    for (int row = selectedRow() + step; row >= 0 && row < numberOfRows(); row += step) {
      if (delegate()->shouldSelectRow(*this, row)) {
        selectRow(row);
        break;
      }
    }
    // The arrow counts as handled even when no row was found, so it is not passed on at either end
    // of the list.
    return true;
  }
};

std::string upperCased(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char is required: toupper is undefined for the negative values a plain
  // char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

SettingsSidebarViewController::SettingsSidebarViewController() : ownedTable_(std::make_unique<SidebarTable>()) {
  // Set here so that table() works before the view has loaded.
  table_ = ownedTable_.get();
}

SettingsSidebarViewController::~SettingsSidebarViewController() {
  // The table belongs to the scroll view once the view has loaded and may outlive this controller,
  // so it must not keep calling back here.
  if (table_) table_->setDelegate(nullptr);
}

// Starts a header whenever the group differs from the previous tab's. Groups A, A, B give header,
// pane, pane, header, pane. Tabs of one group must therefore be neighbours in kAllPreferencesTabs,
// or their header appears twice.
std::vector<SettingsSidebarViewController::Row> SettingsSidebarViewController::buildRows() {
  std::vector<Row> rows;
  std::string previous;
  for (const PreferencesTab tab : kAllPreferencesTabs) {
    const std::string group = preferencesTabGroup(tab);
    // The empty test gives the first tab a header even if its group name equals the initial value
    // of previous.
    if (rows.empty() || group != previous) rows.push_back(Row{group});
    previous = group;
    rows.push_back(Row{tab});
  }
  return rows;
}

std::unique_ptr<platform::View> SettingsSidebarViewController::loadView() {
  rows_ = buildRows();
  table_->setBackgroundColor(platform::DynamicColor{});
  table_->setStyle(platform::TableStyle::sourceList);
  table_->setIntercellSpacing({0, 3});
  table_->setColumnIdentifier("main");
  table_->setDelegate(this);
  table_->setAutoresizingMask(platform::Autoresizing::widthSizable);
  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(true);
  scroll->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  scroll->setDocumentView(std::move(ownedTable_));
  // Cells are laid out for the sidebar's fixed width before the window sizes the scroll view.
  scroll->setFrameSize({SettingsSplitViewController::kSidebarWidth, 0});
  table_->setFrameSize({SettingsSplitViewController::kSidebarWidth, table_->frame().height()});
  // Comes last: the cells need rows_, the delegate and the table's width, which viewForRow reads
  // to size them.
  table_->reloadData();
  return scroll;
}

void SettingsSidebarViewController::select(PreferencesTab tab) {
  // rows_ is empty until loadView has run, so without this the search would find nothing.
  loadViewIfNeeded();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto* pane = std::get_if<PreferencesTab>(&rows_[i].value);
    if (!pane || *pane != tab) continue;
    // The table's selection does not change in this case, so onSelect is called directly; the
    // other branch leaves that to selectionDidChange.
    if (table_->selectedRow() == static_cast<int>(i)) {
      if (onSelect) onSelect(tab);
    } else {
      table_->selectRow(static_cast<int>(i));
    }
    table_->scrollRowToVisible(static_cast<int>(i));
    return;
  }
}

int SettingsSidebarViewController::numberOfRows(platform::TableView&) { return static_cast<int>(rows_.size()); }

// Indexes rows_ without a check, as viewForRow does, so the row must lie within the count given by
// numberOfRows.
double SettingsSidebarViewController::heightOfRow(platform::TableView&, int row) {
  return rows_[static_cast<std::size_t>(row)].isGroup() ? kGroupRowHeight : kPaneRowHeight;
}

bool SettingsSidebarViewController::shouldSelectRow(platform::TableView&, int row) {
  return row >= 0 && row < static_cast<int>(rows_.size()) && !rows_[static_cast<std::size_t>(row)].isGroup();
}

std::unique_ptr<platform::View> SettingsSidebarViewController::viewForRow(platform::TableView& table, int row) {
  const Row& entry = rows_[static_cast<std::size_t>(row)];
  const double width = table.frame().size.width;
  auto cell = std::make_unique<platform::View>(platform::Rect::make(0, 0, width, heightOfRow(table, row)));
  cell->setAutoresizingMask(platform::Autoresizing::widthSizable);
  if (const auto* title = std::get_if<std::string>(&entry.value)) {
    auto label = platform::TextField::label(upperCased(*title));
    label->setFont(platform::Font{11, platform::FontWeight::semibold});
    label->setTextColor(platform::NamedColor::secondaryLabel);
    const platform::Size size = label->intrinsicContentSize();
    // The cell is not flipped: its bottom is y 0.
    label->setFrame(platform::Rect::make(kGroupLabelInset, kGroupLabelLift, size.width, size.height));
    cell->addSubview(std::move(label));
    return cell;
  }
  const PreferencesTab tab = std::get<PreferencesTab>(entry.value);
  auto tile = std::make_unique<SidebarGlyphView>(preferencesTabSymbol(tab), preferencesTabTileColor(tab));
  // Centres the tile in the row: (28 - 20) / 2 leaves 4 points above and below.
  tile->setFrame(platform::Rect::make(4, (kPaneRowHeight - kTileSize) / 2, kTileSize, kTileSize));
  cell->addSubview(std::move(tile));
  auto label = platform::TextField::label(preferencesTabLabel(tab));
  label->setFont(platform::Font{13, platform::FontWeight::regular});
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  const platform::Size size = label->intrinsicContentSize();
  const double x = 4 + kTileSize + 8;
  // The label starts at 4 + 20 + 8 = 32 and stops 6 short of the right edge, so a 214-point cell
  // leaves 176 for text. The lower bound of 0 keeps a narrow cell from giving a negative width.
  label->setFrame(platform::Rect::make(x, (kPaneRowHeight - size.height) / 2, std::max(0.0, width - x - 6), size.height));
  cell->addSubview(std::move(label));
  return cell;
}

void SettingsSidebarViewController::selectionDidChange(platform::TableView& table) {
  const int row = table.selectedRow();
  // When nothing is selected onSelect is not called, so the detail is not asked to change panes.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (const auto* tab = std::get_if<PreferencesTab>(&rows_[static_cast<std::size_t>(row)].value)) {
    if (onSelect) onSelect(*tab);
  }
}
