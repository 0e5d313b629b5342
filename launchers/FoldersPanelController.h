#pragma once

#include "launchers/FoldersPanelRows.h"
#include "launchers/LauncherPanelController.h"
#include "platform/Icon.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FoldersTableView;

// One listed folder or file as the delegate hands it over: its shown name and its path.
struct FoldersNamedURL {
  std::string name;
  std::string url;
};

// The Folders panel: a keyboard file browser from a root folder. At the root it shows the
// favourite and recent folders and ends with Settings and Quit; inside a folder it starts with
// Back. Return or a click enters a folder in place or opens a file; typing filters the folder's
// entries; Escape clears the filter, then goes back a folder, then closes. Rows drag out as
// files. The delegate gives the listings through the providers; the panel stores nothing
// itself. Main thread only.
class FoldersPanelController : public LauncherPanelController {
 public:
  struct Listing {
    std::vector<FoldersNamedURL> folders;
    std::vector<FoldersNamedURL> files;
  };
  struct QuickAccess {
    std::vector<FoldersNamedURL> favorites;
    std::vector<FoldersNamedURL> recents;
  };

  FoldersPanelController();
  ~FoldersPanelController() override;

  std::function<std::string()> rootProvider;
  std::function<Listing(const std::string&)> entriesProvider;
  std::function<bool()> filesFirstProvider;
  std::function<QuickAccess()> quickAccessProvider;
  std::function<void(const std::string&)> onToggleFavorite;
  std::function<void(const std::string&)> onRecordRecent;
  std::function<bool(const std::string&)> isFavoriteProvider;

  static constexpr double kBrowseRowHeight = 24;
  static constexpr double kFilterRowHeight = 40;

  std::string currentURL;
  std::vector<std::string> navStack;
  std::vector<FoldersNamedURL> dirFolders;
  std::vector<FoldersNamedURL> dirFiles;
  std::vector<FoldersNamedURL> quickFavorites;
  std::vector<FoldersNamedURL> quickRecents;
  std::map<std::string, platform::Icon> iconByPath;
  std::vector<FoldersDisplayRow> displayRows;
  int searchGeneration = 0;
  bool globalMode = false;
  bool quickLookActive = false;
  bool draggingActive = false;

  FoldersTableView& foldersTable() const { return *foldersTable_; }

  // Callers close a shown panel first.
  void open(platform::View* anchor, std::optional<platform::Rect> anchorRect = std::nullopt);
  void close(bool restoreFocus) override;
  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) override;
  void handleEscape();
  void activateSelected();
  void moveSelection(int by);
  void activate(int row);

  // Lists `currentURL` (and the quick-access folders at the root) with their icons.
  void captureDirectory();
  bool atRoot() const;
  void rebuildRows();
  void renderRows(const std::vector<FoldersPanelRow>& rows, const FoldersSubtitleStyle& subtitle);
  void drillTo(const std::string& url, bool push);
  int initialSelection() const;
  std::optional<std::string> selectedRowPath() const;
  double heightShowingRows(int count) const;
  // The search text, spaces and tabs trimmed, is not empty.
  bool isFilteringNow() const;

  // The searches and Quick Look hook in here.
  void enterGlobalSearch() {}
  void kickRecursiveSearch() {}
  void cancelRecursiveSearch() {}
  void stopGlobalQuery() {}
  void toggleQuickLook() {}

  // Mouse.
  void hoverSelect(int row);
  void rowClicked();
  void rowDoubleClicked() override;

  void windowDidResignKey(platform::Window& window) override;
  std::optional<platform::PasteboardItem> pasteboardWriterForRow(platform::TableView& table, int row) override;
  void draggingSessionWillBegin(platform::TableView& table, platform::Point, const std::vector<int>&) override;
  void draggingSessionEnded(platform::TableView& table, platform::Point, int) override;
  bool shouldSelectRow(platform::TableView&, int row) override;

 protected:
  int rowCount() const override { return static_cast<int>(displayRows.size()); }
  void fillCell(AppsPanelRowCell& cell, int row) override;
  void controlTextDidChange() override;

 private:
  bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }
  std::string rootURL() const;
  // The workspace's picture of `path`, copied at 32 pt; one copy per source picture per listing.
  platform::Icon iconFor(const std::string& path);
  void resetSearchChrome();
  void refreshAfterChange();
  std::optional<platform::Icon> lazySymbol(std::optional<std::optional<platform::Icon>>& slot, const char* name);

  FoldersTableView* foldersTable_ = nullptr;
  std::map<const void*, platform::ImageRef> copiedIcons_;
  std::optional<std::optional<platform::Icon>> backIcon_;
  std::optional<std::optional<platform::Icon>> settingsIcon_;
  std::optional<std::optional<platform::Icon>> quitIcon_;
};
