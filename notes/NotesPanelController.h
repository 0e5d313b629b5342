#pragma once

#include "app/AnchorDismissGuard.h"
#include "notes/NotesPanelDisplayRow.h"
#include "notes/NotesRow.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/Screen.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class Button;
class ScrollView;
class SearchField;
class TextField;
class View;
class VisualEffectView;
enum class SearchFieldCommand;
}  // namespace platform

class NotesAccessOffView;
class NotesPanel;

// A floating 360 pt panel for reaching notes from the keyboard: a search field with a settings
// button, up to eight 46 pt note rows, an empty label or the access-off view, and a key legend.
// It reads no notes itself (providers answer) and never writes to Notes (callbacks act).
// Main thread only.
class NotesPanelController : public platform::TableViewDelegate,
                             public platform::WindowDelegate,
                             public platform::MenuDelegate {
 public:
  static constexpr const char* kFooterText = "\u21A9 open    \u23181\u20139 pick    esc close";
  static constexpr double kAccessOffListHeight = 138;

  NotesPanelController();
  ~NotesPanelController() override;
  NotesPanelController(const NotesPanelController&) = delete;
  NotesPanelController& operator=(const NotesPanelController&) = delete;

  std::function<std::vector<NotesRow>(const std::string& query)> rowsProvider;
  std::function<std::optional<std::string>(const std::string& noteID)> noteTextProvider;
  std::function<bool(const std::string& noteID)> isLockedProvider;
  std::function<bool()> loadingProvider;
  std::function<bool()> deniedProvider;
  std::function<void()> onRequestRefresh;
  std::function<void(const std::string& noteID)> onOpenNote;
  std::function<void(const std::string& noteID)> onOpenInNotes;
  std::function<void(const std::string& noteID)> onDeleteNote;
  std::function<void()> onOpenSettings;

  double panelWidth = 360;
  double rowHeight = 46;
  int maxVisibleRows = 8;
  std::vector<NotesPanelDisplayRow> displayRows;
  std::optional<pid_t> previousApp;
  platform::WeakRef<platform::View> anchorButton;
  AnchorDismissGuard dismissGuard;
  bool shown = false;
  bool isClosing = false;
  bool contextMenuOpen = false;
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor;
  std::optional<platform::EventMonitor::Token> localClickMonitor;
  std::optional<platform::EventMonitor::Token> keyMonitor;

  // Opens the panel under `anchor` (near the top of the pointer's screen without one): the
  // application to give focus back to, the rows with the first selected, the placement, the
  // monitors, and the panel in front with the search field focused. Nothing in the program
  // calls it; the console and tests do.
  void open(platform::View* anchor);
  // Rebuilds the rows keeping the selected note selected, then places the panel again.
  void reloadRows();
  void close(bool restoreFocus);

  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::optional<std::string>& characters);
  void moveSelection(int by);
  void activateSelected();
  void handleEscape();
  void controlTextDidChange();
  bool handleSearchCommand(platform::SearchFieldCommand command);
  void rowDoubleClicked();
  void openSettingsTapped();

  // The context menu of `row`: empty for a row that does not exist.
  void fillContextMenu(platform::Menu& menu, int row);

  void windowDidResignKey(platform::Window& window) override;
  void menuNeedsUpdate(platform::Menu& menu) override;
  void menuWillOpen(platform::Menu&) override { contextMenuOpen = true; }
  void menuDidClose(platform::Menu&) override { contextMenuOpen = false; }
  int numberOfRows(platform::TableView&) override { return static_cast<int>(displayRows.size()); }
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;

  // The views, made with the controller; the window and its content on first use.
  platform::SearchField& searchField() const { return *searchField_; }
  platform::Button& settingsButton() const { return *settingsButton_; }
  platform::TableView& tableView() const { return *table_; }
  platform::View& tableContainer() const { return *container_; }
  platform::TextField& emptyLabel() const { return *emptyLabel_; }
  NotesAccessOffView& accessOff() const { return *accessOff_; }
  platform::TextField& footer() const { return *footer_; }
  platform::VisualEffectView& content();
  NotesPanel& panel();
  double tableHeight() const { return tableHeight_; }

  double listHeight() const;
  std::string emptyMessage(const std::string& query) const;
  void position(platform::View* anchor);
  std::optional<platform::Screen> screenForPointer() const;
  void selectRow(int index);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void buildContent();
  void layoutContent();
  void rebuildRows();
  void openRow(int index);
  void installMonitors();
  void removeMonitors();

  double tableHeight_ = 368;
  std::unique_ptr<platform::SearchField> ownedSearchField_;
  std::unique_ptr<platform::Button> ownedSettingsButton_;
  std::unique_ptr<platform::View> ownedContainer_;
  std::unique_ptr<platform::TextField> ownedFooter_;
  std::unique_ptr<platform::View> ownedTopLine_;
  std::unique_ptr<platform::View> ownedBottomLine_;
  platform::SearchField* searchField_ = nullptr;
  platform::Button* settingsButton_ = nullptr;
  platform::View* container_ = nullptr;
  platform::ScrollView* scroll_ = nullptr;
  platform::TableView* table_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  NotesAccessOffView* accessOff_ = nullptr;
  platform::TextField* footer_ = nullptr;
  platform::View* topLine_ = nullptr;
  platform::View* bottomLine_ = nullptr;
  platform::VisualEffectView* content_ = nullptr;
  std::unique_ptr<NotesPanel> panel_;
  platform::Lifetime lifetime_;
};
