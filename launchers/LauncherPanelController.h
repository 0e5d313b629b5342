#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/DodiRerDrawnAnchor.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {
class Button;
class ScrollView;
class SearchField;
class TextField;
class View;
class VisualEffectView;
}  // namespace platform

class AppsPanelRowCell;
class LauncherPanel;

namespace platform {
class QuickLookPanel;
}

// What the Apps and Folders panels share: a 360 pt non-activating floating panel with a search
// field and settings button, a table of 24 pt rows, an empty label and a footer; hung 4 pt under
// its anchor (or 120 pt below the top of the pointer's screen) and kept 8 pt inside the visible
// frame; as many rows as the screen allows, 40 at most; click monitors that close it on an
// outside click and record the dismiss; focus handed back on close unless something was
// opened. The panels give the rows, the keys and what a row does. Main thread only.
class LauncherPanelController : public platform::TableViewDelegate,
                                public platform::WindowDelegate,
                                public platform::MenuDelegate {
 public:
  // The texts that tell the two panels apart.
  struct Chrome {
    std::string placeholder;
    std::string settingsDescription;  // the settings symbol's accessibility description
    std::string settingsToolTip;
    std::string footer;
    std::string emptyText;  // the empty label's text until the first rows are made
    // The settings button acts on the click that also makes the panel key.
    bool settingsActsOnFirstClick = false;
  };

  // `table` is the panel's own kind of table, a plain one when none is given.
  explicit LauncherPanelController(Chrome chrome, std::unique_ptr<platform::TableView> table = nullptr);
  ~LauncherPanelController() override;
  LauncherPanelController(const LauncherPanelController&) = delete;
  LauncherPanelController& operator=(const LauncherPanelController&) = delete;

  std::function<void()> onOpenSettings;

  double panelWidth = 360;
  double rowHeight = 24;
  int maxVisibleRows = 40;
  int effectiveMaxRows = 10;

  std::optional<pid_t> previousApp;
  platform::WeakRef<platform::View> anchorButton;
  std::optional<platform::Rect> anchorRect;
  AnchorDismissGuard dismissGuard;
  bool shown = false;
  bool isClosing = false;
  bool contextMenuOpen = false;
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor;
  std::optional<platform::EventMonitor::Token> localClickMonitor;
  std::optional<platform::EventMonitor::Token> keyMonitor;

  // Does nothing unless shown: monitors off, panel out, and the previous application back in
  // front when asked.
  virtual void close(bool restoreFocus);

  // Keys from the key monitor and the panel's key equivalents; true when consumed.
  virtual bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) = 0;
  // A mouse-down from either click monitor.
  void handleLocalClick(double timestamp);

  // Placement and size.
  void position(platform::View* anchor);
  platform::Size panelSize();
  void setTableHeight(double height);
  int rowsFitting(double budget) const;
  std::optional<platform::Screen> screenForPointer() const;
  // What the drawn anchors answered for the anchor at the last placement.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }

  void selectRow(int index);

  // Views, made with the controller; the window and its content on first use.
  platform::SearchField& searchField() const { return *searchField_; }
  platform::Button& settingsButton() const { return *settingsButton_; }
  platform::TableView& tableView() const { return *table_; }
  platform::ScrollView& scrollView() const { return *scroll_; }
  platform::View& tableContainer() const { return *container_; }
  platform::TextField& emptyLabel() const { return *emptyLabel_; }
  platform::TextField& footer() const { return *footer_; }
  platform::VisualEffectView& content();
  LauncherPanel& panel();
  double tableHeight() const { return tableHeight_; }

  // Callbacks of the window, the search field, the table, its menu and the settings button.
  void windowDidResignKey(platform::Window& window) override;
  int numberOfRows(platform::TableView&) override { return rowCount(); }
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  void menuWillOpen(platform::Menu&) override { contextMenuOpen = true; }
  void menuDidClose(platform::Menu&) override { contextMenuOpen = false; }
  void openSettingsTapped();
  // The window's Quick Look hooks; a panel without previews declines control.
  virtual bool acceptsPreviewPanelControl() const { return false; }
  virtual void beginPreviewPanelControl(platform::QuickLookPanel&) {}
  virtual void endPreviewPanelControl(platform::QuickLookPanel&) {}

 protected:
  // The panel's own parts.
  virtual int rowCount() const = 0;
  virtual void fillCell(AppsPanelRowCell& cell, int row) = 0;
  virtual void controlTextDidChange() = 0;
  virtual void rowDoubleClicked() = 0;

  // Records the opening's context, builds the content and empties the search field.
  void beginOpening(platform::View* anchor, std::optional<platform::Rect> rect);
  // Shows the panel in front with the search field focused, selects the row, marks the panel
  // shown and arms the monitors.
  void presentPanel(int initialSelection);

 private:
  void buildContent();
  void layoutContent();
  double chromeHeight() const;
  double rowsHeight(int count) const;
  void installMonitors();
  void removeMonitors();

  Chrome chrome_;
  double tableHeight_ = 960;
  DodiRerDrawnAnchor::Placement lastPlacement_;
  // The views live in the content once it is built; until then these hold them.
  std::unique_ptr<platform::SearchField> ownedSearchField_;
  std::unique_ptr<platform::Button> ownedSettingsButton_;
  std::unique_ptr<platform::View> ownedContainer_;
  std::unique_ptr<platform::TextField> ownedFooter_;
  std::unique_ptr<platform::View> topSeparator_;
  std::unique_ptr<platform::View> bottomSeparator_;
  platform::SearchField* searchField_ = nullptr;
  platform::Button* settingsButton_ = nullptr;
  platform::View* container_ = nullptr;
  platform::ScrollView* scroll_ = nullptr;
  platform::TableView* table_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  platform::TextField* footer_ = nullptr;
  platform::View* topLine_ = nullptr;
  platform::View* bottomLine_ = nullptr;
  platform::VisualEffectView* content_ = nullptr;
  std::unique_ptr<LauncherPanel> panel_;
  platform::Lifetime lifetime_;

 public:
  platform::Lifetime& lifetime() { return lifetime_; }
};
