#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/RowsPanelRow.h"
#include "platform/EventMonitor.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform {
class ScrollView;
class Timer;
class View;
class VisualEffectView;
class WorkItem;
}  // namespace platform

class RowsPanel;
class RowsPanelTableView;

// The drop-down list under one of the program's status items: a borderless, non-activating
// floating panel with a frosted, rounded background and one column of rows. Submenus open in
// place with a Back row; resting on a row the owner marks opens it after 0.35 s; Return, Escape
// and the arrows work; a click outside closes it (recorded in `dismissGuard`). The owner gives
// the rows and decides what a pick does. Main thread only.
class RowsPanelController : public platform::TableViewDelegate, public platform::WindowDelegate {
 public:
  // Owner callbacks; an absent one answers empty: no rows, no children, no icon, not staying
  // open, no hover opening.
  std::function<std::vector<RowsPanelRow>()> rowsProvider;
  std::function<void(const RowsPanelRow&)> onSelect;
  std::function<std::optional<std::vector<RowsPanelRow>>(const RowsPanelRow&)> childrenProvider;
  std::function<std::optional<platform::Icon>(const RowsPanelRow&)> iconProvider;
  std::function<bool(const RowsPanelRow&)> staysOpenOnSelect;
  std::function<bool(const RowsPanelRow&)> hoverOpensRow;

  // Geometry.
  double minWidth = 190;
  double maxWidth = 340;
  double currentWidth = 220;
  double rowHeight = 24;
  double subtitleRowHeight = 38;
  double separatorHeight = 11;
  double vInset = 6;
  int maxVisibleRows = 40;
  int effectiveMaxRows = 12;

  // Rows: the level shown, and the stack of levels (top first) with the row that opened each.
  std::vector<RowsDisplayRow> displayRows;
  std::vector<std::vector<RowsPanelRow>> levelStack;
  std::vector<std::optional<RowsPanelRow>> levelParents;

  // Opening context.
  std::optional<pid_t> previousApp;
  platform::WeakRef<platform::View> anchorButton;
  std::optional<platform::Rect> anchorRect;
  AnchorDismissGuard dismissGuard;

  // State.
  bool shown = false;
  bool isClosing = false;
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor;
  std::optional<platform::EventMonitor::Token> localClickMonitor;
  std::optional<platform::EventMonitor::Token> keyMonitor;
  int hoverDwellRow = -1;
  std::shared_ptr<platform::Timer> hoverTimer;
  double hoverDwellSeconds = 0.35;

  // The learned horizontal inset of the table's cells.
  double sideInsets = 0;

  RowsPanelController();
  ~RowsPanelController() override;
  RowsPanelController(const RowsPanelController&) = delete;
  RowsPanelController& operator=(const RowsPanelController&) = delete;

  // Opens under `anchor` (a status-bar button), at `rect` (a screen rectangle within it) when
  // given. Owners call it only while the panel is not shown.
  void open(platform::View* anchor, std::optional<platform::Rect> rect = std::nullopt);
  // Closes a shown panel; with `restoreFocus` the application that was in front comes back.
  void close(bool restoreFocus);
  // A status item's click: closes the shown panel (focus restored), else opens it under
  // `anchor` unless the click is the one that just closed it.
  void toggle(platform::View* anchor);

  // Rows and levels.
  std::vector<RowsPanelRow> currentRows() const;
  void activate(const RowsPanelRow& row);
  void activateSelected();
  void rowClicked();
  void pushLevel(const RowsPanelRow& row);
  void popLevel();
  void refreshCurrentLevel();

  // Hover.
  void hoverRow(int row);
  void hoverExit();
  void armHoverDwell(int row);
  void hoverDwellFired();
  void cancelHoverDwell();

  // Keys from the key monitor or the panel; answers whether the key was used.
  bool handleKey(const platform::Event& event);
  // A mouse-down anywhere, from either click monitor.
  void handleClickOutside(double timestamp);

  // Sizing and placement.
  void applyWidth();
  void setTableHeight(double height);
  int rowsFitting(double budget) const;
  platform::Size panelSize();
  void position(platform::View* anchor);
  double tableHeight() const { return tableHeight_; }

  // Views, made on first use and kept.
  RowsPanel* panel() const { return panel_.get(); }
  platform::VisualEffectView* content() const { return content_; }
  RowsPanelTableView& tableView() const { return *table_; }
  platform::ScrollView& scrollView() const { return *scroll_; }

  // Table data source and delegate.
  int numberOfRows(platform::TableView& table) override;
  double heightOfRow(platform::TableView& table, int row) override;
  bool shouldSelectRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;

  // Panel delegate.
  void windowDidResignKey(platform::Window& window) override;

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void ensureContent();
  void rebuild();
  void layoutContent();
  double bottomOfRow(int index) const;
  void installMonitors();
  void removeMonitors();
  void scheduleDiagnosticsLook();
  std::optional<platform::Screen> anchorWindowScreen(platform::View* anchor) const;

  double tableHeight_ = 960;
  std::unique_ptr<RowsPanelTableView> pendingTable_;
  RowsPanelTableView* table_ = nullptr;
  std::unique_ptr<platform::ScrollView> pendingScroll_;
  platform::ScrollView* scroll_ = nullptr;
  platform::VisualEffectView* content_ = nullptr;
  std::unique_ptr<RowsPanel> panel_;
  std::vector<std::shared_ptr<platform::WorkItem>> lookItems_;
  platform::Lifetime lifetime_;
};
