#include "launchers/LauncherPanelController.h"

#include "app/AppsPanelRowCell.h"
#include "app/FirstMouseButton.h"
#include "app/FloatingListPanelMath.h"
#include "platform/Button.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kScreenSlack = 16;

}  // namespace

LauncherPanelController::LauncherPanelController(Chrome chrome, std::unique_ptr<platform::TableView> ownTable)
    : FloatingListPanelController(
          Texts{chrome.placeholder, chrome.settingsDescription, chrome.settingsToolTip, chrome.footer, chrome.emptyText}, 24,
          960, std::move(ownTable),
          chrome.settingsActsOnFirstClick ? std::make_unique<FirstMouseButton>() : std::make_unique<platform::Button>()) {}

double LauncherPanelController::rowsHeight(int count) const {
  if (count <= 0) return 0;
  const double bottom = tableView().rectOfRow(count - 1).maxY();
  return bottom > 0 ? bottom : count * rowHeight;
}

void LauncherPanelController::setTableHeight(double height) {
  tableHeight_ = height;
  const int count = rowCount();
  const double contentHeight = count == 0 ? rowHeight : rowsHeight(count);
  scrollView().setHasVerticalScroller(contentHeight > height + 0.5);
  layoutContent();
}

int LauncherPanelController::rowsFitting(double budget) const {
  std::vector<double> bottoms;
  const int count = rowCount();
  for (int i = 0; i < std::min(count, maxVisibleRows); ++i) bottoms.push_back(tableView().rectOfRow(i).maxY());
  if (count > 0 && bottoms.empty()) bottoms.push_back(0);
  return FloatingListPanelMath::rowsFitting(budget, bottoms, rowHeight, maxVisibleRows);
}

platform::Size LauncherPanelController::panelSize() {
  (void)content();
  const int count = rowCount();
  const int wanted = count <= 1 ? 1 : std::min(count, maxVisibleRows);
  setTableHeight(count == 0 ? rowHeight : rowsHeight(wanted));
  const double chrome = chromeHeight();
  std::optional<platform::Screen> screen = DodiRerDrawnAnchor::screen(anchorButton.get());
  if (!screen) screen = screenForPointer();
  const double budget = screen ? screen->visibleFrame.height() - kScreenSlack - chrome : rowHeight;
  effectiveMaxRows = std::min(std::max(rowsFitting(budget), 1), maxVisibleRows);
  const int shownRows = std::min({effectiveMaxRows, wanted, count});
  setTableHeight(shownRows == 0 ? rowHeight : rowsHeight(shownRows));
  return platform::Size{panelWidth, chromeHeight() + tableHeight_};
}

void LauncherPanelController::position(platform::View* anchor) { place(panelSize(), anchor); }

std::unique_ptr<platform::View> LauncherPanelController::viewForRow(platform::TableView& table, int row) {
  std::unique_ptr<platform::View> reused = table.makeView(AppsPanelRowCell::kReuseIdentifier);
  std::unique_ptr<AppsPanelRowCell> cell(dynamic_cast<AppsPanelRowCell*>(reused.get()));
  if (cell) {
    (void)reused.release();
  } else {
    cell = std::make_unique<AppsPanelRowCell>();
  }
  if (row >= 0 && row < rowCount()) fillCell(*cell, row);
  cell->setNeedsDisplay();
  return cell;
}
