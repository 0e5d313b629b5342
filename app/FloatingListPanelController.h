#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/FloatingListChrome.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {
class Button;
class QuickLookPanel;
class ScrollView;
class SearchField;
class TextField;
class View;
class VisualEffectView;
}  // namespace platform

class FloatingListPanel;

// What the Apps, Folders and Notes panels share: a 360 pt non-activating floating panel in the
// frosted list chrome, with a search field and settings button; hung 4 pt under its anchor (or
// 120 pt below the top of the pointer's screen) and kept 8 pt inside the visible frame; click
// monitors that close it on an outside click; focus handed back on close unless something was
// opened. The panels give the rows, the keys, the list's height and what a row does. Main thread only.
class FloatingListPanelController : public platform::TableViewDelegate,
                                    public platform::WindowDelegate,
                                    public platform::MenuDelegate {
 public:
  // The texts that tell the panels apart.
  struct Texts {
    std::string placeholder;
    std::string settingsDescription;  // the settings symbol's accessibility description
    std::string settingsToolTip;
    std::string footer;
    std::string emptyText;  // the empty label's text until the first rows are made
  };

  // `table` is the panel's own kind of table and `settings` its kind of button, plain ones when
  // none are given; the list starts `listHeight` tall.
  FloatingListPanelController(Texts texts, double rowHeight, double listHeight,
                              std::unique_ptr<platform::TableView> table = nullptr,
                              std::unique_ptr<platform::Button> settings = nullptr);
  ~FloatingListPanelController() override;
  FloatingListPanelController(const FloatingListPanelController&) = delete;
  FloatingListPanelController& operator=(const FloatingListPanelController&) = delete;

  std::function<void()> onOpenSettings;

  double panelWidth = 360;
  double rowHeight;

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

  std::optional<platform::Screen> screenForPointer() const;
  // What the drawn anchors answered for the anchor at the last placement.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }

  void selectRow(int index);

  // Views, made with the controller; the window and its content on first use.
  platform::SearchField& searchField() const { return chrome_.searchField(); }
  platform::Button& settingsButton() const { return *chrome_.settingsButton(); }
  platform::TableView& tableView() const { return chrome_.table(); }
  platform::ScrollView& scrollView() const { return chrome_.scroll(); }
  platform::View& tableContainer() const { return chrome_.container(); }
  platform::TextField& emptyLabel() const { return chrome_.emptyLabel(); }
  platform::TextField& footer() const { return chrome_.footer(); }
  platform::VisualEffectView& content();
  FloatingListPanel& panel();
  double tableHeight() const { return tableHeight_; }

  // Callbacks of the window, the table, its menu and the settings button.
  void windowDidResignKey(platform::Window& window) override;
  int numberOfRows(platform::TableView&) override { return rowCount(); }
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  void menuWillOpen(platform::Menu&) override { contextMenuOpen = true; }
  void menuDidClose(platform::Menu&) override { contextMenuOpen = false; }
  void openSettingsTapped();
  // The window's Quick Look hooks; a panel without previews declines control.
  virtual bool acceptsPreviewPanelControl() const { return false; }
  virtual void beginPreviewPanelControl(platform::QuickLookPanel&) {}
  virtual void endPreviewPanelControl(platform::QuickLookPanel&) {}

  platform::Lifetime& lifetime() { return lifetime_; }

 protected:
  // The panel's own parts.
  virtual int rowCount() const = 0;
  virtual void controlTextDidChange() = 0;
  virtual void rowDoubleClicked() = 0;
  // After the chrome's layout: the panel's own views in the list.
  virtual void layoutList() {}
  // A click outside the application while shown.
  virtual void outsideClick(double timestamp) { handleLocalClick(timestamp); }

  // Records the opening's context, builds the content and empties the search field.
  void beginOpening(platform::View* anchor, std::optional<platform::Rect> rect);
  // The panel in front with the search field focused.
  void showWindow();
  // Shows the panel, selects the row, marks the panel shown and arms the monitors.
  void presentPanel(int initialSelection);
  // Puts the panel of `size` under `anchor`, kept inside its screen.
  void place(platform::Size size, platform::View* anchor);
  void layoutContent();
  double chromeHeight() const;
  // Clicks inside the application are watched too, unless a panel leaves them to the window.
  void installMonitors(bool watchLocalClicks = true);

  double tableHeight_;

 private:
  void buildContent();
  void removeMonitors();

  FloatingListChrome chrome_;
  DodiRerDrawnAnchor::Placement lastPlacement_;
  std::unique_ptr<FloatingListPanel> panel_;
  platform::Lifetime lifetime_;
};
