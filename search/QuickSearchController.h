#pragma once

#include "app/DodiRerDrawnAnchor.h"
#include "clipboard/ClipboardEntrySummary.h"
#include "clipboard/ClipboardSnippetSummary.h"
#include "launchers/AppFolder.h"
#include "platform/Accessibility.h"
#include "platform/Uuid.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class StatusButton;
}

// The quick-search panel as the application shell drives it.
// Placeholder: it keeps its sources and actions and records requests; the panel and its
// hot key come with the quick-search feature.
class QuickSearchController {
 public:
  std::function<std::vector<ClipboardSnippetSummary>()> snippetsProvider;
  std::function<void(const platform::Uuid&)> onActivateSnippet;
  std::function<std::vector<ClipboardEntrySummary>(const std::string&)> clipboardEntriesProvider;
  std::function<void(const platform::Uuid&)> onActivateClipboardEntry;
  std::function<std::vector<AppFolder>()> foldersProvider;
  std::function<void(const platform::Uuid&)> onActivateFolder;
  std::function<void(const std::string&, const std::optional<std::string>&, bool)> onActivateDodiRerItem;
  std::function<void()> onShortcutOpen;

  void installHotKeyIfEnabled();
  // That application's menu-bar item (the one with `detail` when given), or none.
  std::optional<platform::AXElement> resolveDodiRerTarget(const std::string& bundleID,
                                                          const std::optional<std::string>& detail) const;
  // Opens the panel, under the button when one is given.
  void openPanel(platform::StatusButton* anchor);

  // Where the drawn anchors sent the panel at its last opening.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }

  // What the shell asked of it, one short line each.
  const std::vector<std::string>& requestsForTesting() const { return requests_; }

 private:
  std::vector<std::string> requests_;
  DodiRerDrawnAnchor::Placement lastPlacement_;
};
