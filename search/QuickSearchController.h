#pragma once

#include "app/DodiRerDrawnAnchor.h"
#include "clipboard/ClipboardEntrySummary.h"
#include "clipboard/ClipboardSnippetSummary.h"
#include "launchers/AppFolder.h"
#include "platform/Accessibility.h"
#include "platform/Uuid.h"
#include "platform/WeakRef.h"
#include "search/SearchSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GlobalHotKey;
class QuickSearchPanelController;
struct DodiRerSearchCandidate;
struct SystemSettingsPane;
namespace platform {
class StatusButton;
class View;
}

// The quick search feature: its hot key, the floating panel, and the six kinds of results
// (applications, menu-bar items, System Settings panes, app folders, snippets and clipboard
// entries) built afresh for every opening. The shell fills the hooks. Main thread only.
class QuickSearchController {
 public:
  static inline const SearchSectionSpec appsSpec{"apps", "Applications", 0, 6, SectionRanking::fuzzyTitle, false};
  static inline const SearchSectionSpec dodiRerSpec{"dodirer", "Menu Bar Items", 5, 12, SectionRanking::fuzzyTitle, true};
  static inline const SearchSectionSpec settingsSpec{"settings", "System Settings", 10, 6, SectionRanking::preRanked, false};
  static inline const SearchSectionSpec foldersSpec{"folders", "App Folders", 20, 5, SectionRanking::fuzzyTitle, false};
  static inline const SearchSectionSpec snippetsSpec{"snippets", "Snippets", 30, 4, SectionRanking::fuzzyTitle, false};
  static inline const SearchSectionSpec clipboardSpec{"clipboard", "Clipboard", 40, 5, SectionRanking::preRanked, false};
  // The folders applications are listed from, in this order.
  static constexpr const char* kApplicationFolders[] = {"/Applications", "/System/Applications",
                                                        "/System/Applications/Utilities"};

  QuickSearchController();
  ~QuickSearchController();
  QuickSearchController(const QuickSearchController&) = delete;
  QuickSearchController& operator=(const QuickSearchController&) = delete;

  std::function<std::vector<ClipboardSnippetSummary>()> snippetsProvider;
  std::function<void(const platform::Uuid&)> onActivateSnippet;
  // The history matching a query, in display order, at most `limit` entries: the section never
  // shows more, and a long history would make thousands of rows on every keystroke.
  std::function<std::vector<ClipboardEntrySummary>(const std::string& query, std::size_t limit)> clipboardEntriesProvider;
  std::function<void(const platform::Uuid&)> onActivateClipboardEntry;
  std::function<std::vector<AppFolder>()> foldersProvider;
  std::function<void(const platform::Uuid&)> onActivateFolder;
  std::function<void(const std::string&, const std::optional<std::string>&, bool)> onActivateDodiRerItem;
  std::function<void()> onShortcutOpen;

  QuickSearchPanelController& panelController() const { return *panel_; }
  const std::shared_ptr<GlobalHotKey>& hotKey() const { return hotKey_; }

  // (Re)registers the shortcut from the settings.
  void installHotKeyIfEnabled();
  // That application's menu-bar item (the one with `detail` when given), or none.
  std::optional<platform::AXElement> resolveDodiRerTarget(const std::string& bundleID,
                                                          const std::optional<std::string>& detail) const;
  // Opens or closes the panel on the next turn of the main queue: under the button when one is
  // given (the hub), else as the shortcut does.
  void openPanel(platform::StatusButton* anchor);

  // The sections of one opening.
  std::vector<SearchSource> buildSources();
  std::vector<QuickSearchItem> installedAppItems();
  QuickSearchItem dodiRerItem(const DodiRerSearchCandidate& candidate);
  static QuickSearchItem settingsPaneItem(const SystemSettingsPane& pane);
  QuickSearchItem folderItem(const AppFolder& folder);
  QuickSearchItem snippetItem(const ClipboardSnippetSummary& snippet);
  QuickSearchItem clipboardEntryItem(ClipboardEntrySummary entry);

  // A snippet's text on one line, at most 80 characters and "…".
  static std::string snippetTitle(const std::string& text);
  // "1 App", else the count and " Apps".
  static std::string folderSubtitle(std::size_t members);

  // Where the drawn anchors sent the panel at its last opening request.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }
  // How often the shell asked it to register the shortcut or to open the panel.
  std::size_t requestCountForTesting() const { return requests_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void runOpenRequest(platform::View* anchor);

  std::unique_ptr<QuickSearchPanelController> panel_;
  std::shared_ptr<GlobalHotKey> hotKey_;
  std::size_t requests_ = 0;
  DodiRerDrawnAnchor::Placement lastPlacement_;
  platform::Lifetime lifetime_;
};
