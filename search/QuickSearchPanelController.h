#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/FloatingListChrome.h"
#include "platform/EventMonitor.h"
#include "platform/TableView.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"
#include "search/SearchSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class QuickSearchPanel;
class ScopeChipView;
namespace platform {
class ScrollView;
class SearchField;
class TextField;
class View;
class VisualEffectView;
enum class SearchFieldCommand;
}  // namespace platform

// The floating quick search panel: a search field with an optional scope chip, result rows
// under section headers, an empty-state label and a footer of key hints. Every keystroke asks
// each source again and shows what the unified ranking gives back; the chosen item runs after
// the panel has closed. The search field keeps the keyboard. Main thread only.
class QuickSearchPanelController : public platform::TableViewDelegate, public platform::WindowDelegate {
 public:
  QuickSearchPanelController();
  ~QuickSearchPanelController() override;
  QuickSearchPanelController(const QuickSearchPanelController&) = delete;
  QuickSearchPanelController& operator=(const QuickSearchPanelController&) = delete;

  static constexpr const char* kPlaceholder = "Search Apps, Settings, Clips & More";
  static constexpr const char* kFooter = "\u21A9 open  \u23181\u20139 pick  \u00B7  fo/sn/cb/mb/app/set + space = scope";

  std::function<std::vector<SearchSource>()> sourcesProvider;
  const double panelWidth = 360;
  const double rowHeight = 36;
  const double headerHeight = 22;
  const int maxVisibleRows = 10;
  std::vector<SearchSource> sources;
  std::map<std::string, std::vector<QuickSearchItem>> sourceItems;
  std::vector<UnifiedSearchRow> displayRows;
  std::vector<int> itemRowIndices;
  std::optional<pid_t> previousApp;
  platform::WeakRef<platform::View> currentAnchor;
  bool shown = false;
  bool isClosing = false;
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor;
  AnchorDismissGuard dismissGuard;
  std::optional<platform::EventMonitor::Token> keyMonitor;
  std::optional<std::string> activeScopeID;

  void open(platform::View* anchor);
  void close(bool restoreFocus);

  // A key as the key monitor or the panel sees it; answers whether it was consumed.
  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifiers, const std::string& characters);
  bool doCommand(platform::SearchFieldCommand command);
  void handleEscape();
  void moveSelection(int step);
  void controlTextDidChange();
  void rowDoubleClicked();
  void clearScope();

  // The item behind a display row; none for headers and rows whose source has no such item.
  const QuickSearchItem* item(int row) const;
  void selectRow(int row);
  double desiredBodyHeight() const;
  void position(platform::View* anchor);

  // Views, made on construction (the content and the panel on first use) and kept.
  QuickSearchPanel& panel();
  platform::VisualEffectView& content();
  platform::SearchField& searchField() const { return chrome_.searchField(); }
  platform::TableView& tableView() const { return chrome_.table(); }
  platform::TextField& emptyLabel() const { return chrome_.emptyLabel(); }
  platform::TextField& footer() const { return chrome_.footer(); }
  ScopeChipView& scopeChip() const { return *chip_; }
  double tableHeight() const { return tableHeight_; }

  // Table data source and delegate.
  int numberOfRows(platform::TableView& table) override;
  double heightOfRow(platform::TableView& table, int row) override;
  bool shouldSelectRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;

  void windowDidResignKey(platform::Window& window) override;

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void buildContent();
  void layoutContent();
  void rebuildRows();
  void promoteScopeIfNeeded();
  void updateScopeUI();
  void selectFirstItemRow();
  void openItem(int row);
  void armMonitors();
  void removeMonitors();

  double tableHeight_ = 360;
  FloatingListChrome chrome_;
  // Made at construction; waits here until the content takes it.
  std::unique_ptr<ScopeChipView> pendingChip_;
  ScopeChipView* chip_ = nullptr;
  bool scopedLook_ = false;
  // The candidates of snapshot sources, made once per opening.
  std::map<std::string, std::vector<SearchCandidate>> snapshotCandidates_;
  platform::VisualEffectView* content_ = nullptr;
  std::unique_ptr<platform::VisualEffectView> pendingContent_;
  std::unique_ptr<QuickSearchPanel> panel_;
  platform::Lifetime lifetime_;
};
