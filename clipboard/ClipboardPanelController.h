#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/FloatingListChrome.h"
#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardListing.h"
#include "clipboard/ClipboardSortMode.h"
#include "clipboard/ClipboardThumbCache.h"
#include "platform/EventMonitor.h"
#include "platform/Menu.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

class ClipboardHistoryStore;
class ClipboardPanel;
class ClipboardPreviewViewController;
class ClipboardTableView;
namespace platform {
class Button;
class Popover;
class ScrollView;
class SearchField;
class TextField;
class Timer;
class View;
class VisualEffectView;
}  // namespace platform

// The searchable clipboard panel: a floating, non-activating panel under the clipboard status
// item (or near the top of the pointer's screen for the hot key) that lists the history in
// display order, filters it as the user types, and copies, pastes, picks by number, deletes,
// pins, makes snippets, merges tagged texts, pastes through a transform, drags rows out and
// previews a row in a popover beside it. The search field keeps the keyboard. Main thread only.
class ClipboardPanelController : public platform::TableViewDelegate,
                                 public platform::WindowDelegate,
                                 public platform::MenuDelegate {
 public:
  explicit ClipboardPanelController(ClipboardHistoryStore& store);
  ~ClipboardPanelController() override;
  ClipboardPanelController(const ClipboardPanelController&) = delete;
  ClipboardPanelController& operator=(const ClipboardPanelController&) = delete;

  ClipboardHistoryStore& store;
  // Uses an entry; the flag asks for a paste even when the settings say copy only.
  std::function<void(const ClipboardEntry&, bool)> onUse;
  std::function<void()> onOpenSettings;

  double panelWidth = 360;
  double rowHeight = 30;
  int maxVisibleRows = 10;
  ClipboardListing filtered;
  std::optional<pid_t> previousApp;
  bool shown = false;
  bool isClosing = false;
  bool isDragging = false;
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor;
  platform::WeakRef<platform::View> currentAnchor;
  AnchorDismissGuard dismissGuard;
  int hoverRow = -1;
  std::shared_ptr<platform::Timer> hoverTimer;
  std::shared_ptr<platform::Timer> recheckTimer;
  bool keyboardDriving = false;
  ClipboardThumbCache thumbCache;
  std::set<platform::Uuid> mergeSet;
  bool contextMenuActive = false;

  static constexpr const char* kFooter =
      "\u21A9 copy    \u2318\u21A9 paste    \u23181\u20139 pick    \u2318\u232B delete    esc close";
  static constexpr double kHoverDelay = 0.35;
  static constexpr double kExitRecheck = 0.08;

  // Opening and closing; `anchor` is the status-bar button it hangs from (none for the hot key).
  void open(platform::View* anchor);
  void close(bool restoreFocus);

  void applyFilter();
  void selectRow(int row);
  int selectedRow() const;
  // After a change of the store while shown: the same row stays selected as far as it can.
  void refreshKeepingSelection();

  // Keys and rows.
  enum class FieldCommand { moveDown, moveUp, insertNewline, cancel };
  bool doCommand(FieldCommand command);
  void controlTextDidChange();
  void moveSelection(int step);
  void pasteSelected(bool force);
  void deleteSelected();
  void useRow(int row);
  void rowClicked();
  void rowDoubleClicked(int row);
  void openSettingsTapped();

  // Hover preview.
  void hover(int row);
  void handleHoverExit();
  void scheduleHoverExitRecheck();
  void hoverExitDecision();
  void showPreview(int row);
  void hidePreview();

  // Context menu and its actions.
  std::unique_ptr<platform::Menu> rowContextMenu(int row);
  void pinRow(const platform::MenuItem& item);
  void deleteRow(const platform::MenuItem& item);
  void snippetRow(const platform::MenuItem& item);
  void toggleMergeRow(const platform::MenuItem& item);
  void mergeTagged();
  void clearMerge();
  void transformRow(const platform::MenuItem& item);
  void menuDidClose(platform::Menu& menu) override;

  // Row and preview images, kept in `thumbCache`.
  platform::ImageRef image(const ClipboardEntry& entry);
  static platform::ImageRef downsampledThumbnail(const std::string& path, int maxPixel);
  // Drops the thumbnails of pictures no longer in the store.
  void forgetVanishedPictures();

  // Geometry.
  platform::Size panelSize();
  void position(platform::View* anchor);
  static std::optional<platform::Screen> screenForPointer();

  // Views, made on first use and kept.
  ClipboardPanel& panel();
  platform::Popover& previewPopover();
  ClipboardPreviewViewController& previewVC() { return *previewVC_; }
  platform::VisualEffectView& content();
  ClipboardTableView& tableView() const { return *table_; }
  platform::ScrollView& scrollView() const { return chrome_.scroll(); }
  platform::SearchField& searchField() const { return chrome_.searchField(); }
  platform::Button& settingsButton() const { return *chrome_.settingsButton(); }
  platform::TextField& emptyLabel() const { return chrome_.emptyLabel(); }
  platform::TextField& footer() const { return chrome_.footer(); }
  platform::View& tableContainer() const { return chrome_.container(); }
  double tableHeight() const { return tableHeight_; }
  bool hasContentForTesting() const { return content_ != nullptr; }

  // Table data source and delegate.
  int numberOfRows(platform::TableView& table) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  std::optional<platform::PasteboardItem> pasteboardWriterForRow(platform::TableView& table, int row) override;
  void draggingSessionWillBegin(platform::TableView& table, platform::Point at, const std::vector<int>& rows) override;
  void draggingSessionEnded(platform::TableView& table, platform::Point at, int operation) override;

  // Panel delegate.
  void windowDidResignKey(platform::Window& window) override;

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void buildContent();
  void applyFooterState();
  void layoutContent();
  void armClickOutsideMonitor();
  void removeClickOutsideMonitor();
  void cancelHoverTimer();
  void cancelRecheckTimer();
  bool isValidRow(int row) const { return row >= 0 && row < static_cast<int>(filtered.size()); }
  std::optional<platform::Uuid> representedId(const platform::MenuItem& item) const;
  std::optional<ClipboardEntry> storedEntry(const platform::Uuid& id) const;
  int taggedTextCount() const;

  double tableHeight_ = 300;
  FloatingListChrome chrome_;
  ClipboardTableView* table_ = nullptr;
  platform::VisualEffectView* content_ = nullptr;
  std::unique_ptr<platform::VisualEffectView> pendingContent_;
  std::unique_ptr<ClipboardPreviewViewController> previewVC_;
  std::unique_ptr<platform::Popover> previewPopover_;
  std::unique_ptr<ClipboardPanel> panel_;
  bool presentingPreview_ = false;
  // What `filtered` was made from.
  struct ListedFrom {
    std::uint64_t revision = 0;
    std::string query;
    ClipboardSortMode sortMode = ClipboardSortMode::recency;
    bool operator==(const ListedFrom&) const = default;
  };
  std::optional<ListedFrom> listedFrom_;
  platform::Lifetime lifetime_;
};
