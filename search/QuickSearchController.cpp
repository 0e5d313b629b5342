/*
 * Connects the search panel with what it can find and with the ways to open it. The hot key and
 * openPanel both end in runOpenRequest, which toggles the panel. The panel asks for its sections
 * through sourcesProvider, and buildSources answers with lists fixed at that moment and with
 * sources that compute their rows from the query. Each row carries closures for its action and its
 * icon, so neither runs while the rows are built. Closures that need the controller hold it weakly
 * and do nothing once it is gone.
 */
#include "search/QuickSearchController.h"

#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "app/LocalizedNameOrder.h"
#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "app/WorkspaceUtilities.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/StatusButton.h"
#include "platform/SymbolCatalogue.h"
#include "platform/SystemLocations.h"
#include "platform/Workspace.h"
#include "platform/posix/PngCodec.h"
#include "search/QuickSearchAppIcon.h"
#include "search/QuickSearchColoredSymbol.h"
#include "search/QuickSearchDodiRerSource.h"
#include "search/QuickSearchLaunchScore.h"
#include "search/QuickSearchPanelController.h"
#include "search/QuickSearchSettingsProxyIcon.h"
#include "search/SystemSettingsPanes.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::size_t kSnippetTitleLength = 80;
constexpr double kAskBoxWatch = 3;
constexpr double kRowSymbolSize = 18;
constexpr double kPaneIconSize = 32;
// Big enough for any picture the clipboard keeps.
constexpr std::size_t kPictureReadCap = 64u << 20;

// Tabs and space separators off both ends; line breaks stay.
std::string trimHorizontalSpace(std::string_view text) {
  // Works on whole scalars rather than bytes, because a space separator such as U+00A0 takes
  // several bytes in UTF-8 and must be removed whole.
  std::u32string scalars = UnicodeText::scalars(text);
  std::size_t begin = 0;
  std::size_t end = scalars.size();
  while (begin < end && UnicodeText::isHorizontalWhiteSpace(scalars[begin])) ++begin;
  while (end > begin && UnicodeText::isHorizontalWhiteSpace(scalars[end - 1])) --end;
  return UnicodeText::utf8(std::u32string_view(scalars).substr(begin, end - begin));
}

platform::ImageRef rowSymbol(const std::string& name) {
  const auto icon = platform::SymbolCatalogue::symbol(name, kRowSymbolSize, platform::FontWeight::regular, 2);
  return icon ? icon->image : nullptr;
}

// Null stands for a file that cannot be read within the cap as well as for one that does not
// decode, so the caller can fall back in either case.
platform::ImageRef pictureAt(const std::string& path) {
  const auto bytes = platform::Files::read(path, kPictureReadCap);
  if (!bytes) return nullptr;
  auto picture = platform::PngCodec::decode(*bytes, 2);
  return picture ? *picture : nullptr;
}

}  // namespace

QuickSearchController::QuickSearchController() : panel_(std::make_unique<QuickSearchPanelController>()) {
  const platform::WeakRef<QuickSearchController> weak = this;
  // The closure is stored in the panel, which this object owns. It answers with an empty list when
  // the controller no longer exists.
  panel_->sourcesProvider = [weak] {
    QuickSearchController* self = weak.get();
    return self ? self->buildSources() : std::vector<SearchSource>{};
  };
  installHotKeyIfEnabled();
}

// Takes the hot key back so that its registration does not outlive the controller.
QuickSearchController::~QuickSearchController() { GlobalHotKey::remove(hotKey_); }

void QuickSearchController::installHotKeyIfEnabled() {
  ++requests_;
  const platform::WeakRef<QuickSearchController> weak = this;
  // The shortcut has no button, so it opens with a null anchor; runOpenRequest treats that case
  // differently from a click.
  GlobalHotKey::install(GlobalHotKey::Feature::quickSearch, AppSettings::shared(), hotKey_, [weak] {
    if (QuickSearchController* self = weak.get()) self->openPanel(nullptr);
  });
}

std::optional<platform::AXElement> QuickSearchController::resolveDodiRerTarget(
    const std::string& bundleID, const std::optional<std::string>& detail) const {
  return ::resolveDodiRerTarget(bundleID, detail);
}

// Records the placement at once, while the caller's button is certainly there, and leaves the
// opening itself to a later turn of the main queue.
void QuickSearchController::openPanel(platform::StatusButton* anchor) {
  lastPlacement_ = DodiRerDrawnAnchor::placement(anchor);
  ++requests_;
  const platform::WeakRef<QuickSearchController> weak = this;
  // Remembered apart from the weak reference, because an empty reference alone could mean either
  // that no button was given or that the button has since gone. The first case opens the panel
  // unanchored, the second opens nothing.
  const bool anchored = anchor != nullptr;
  const platform::WeakRef<platform::View> button = static_cast<platform::View*>(anchor);
  platform::MainQueue::async([weak, anchored, button] {
    QuickSearchController* self = weak.get();
    if (!self) return;
    if (anchored) {
      // A button gone since the click has nothing left to hang the panel from.
      if (platform::View* view = button.get()) self->runOpenRequest(view);
      return;
    }
    self->runOpenRequest(nullptr);
  });
}

void QuickSearchController::runOpenRequest(platform::View* anchor) {
  QuickSearchPanelController& panel = *panel_;
  // A request while the panel is shown closes it, whether it came from a button or from the
  // shortcut.
  if (panel.shown) {
    panel.close(true);
    return;
  }
  if (anchor) {
    // The dismiss guard is asked only for a click on a button; a shortcut never consults it.
    if (!panel.dismissGuard.shouldSwallowOpen()) panel.open(anchor);
    return;
  }
  if (onShortcutOpen) onShortcutOpen();
  // Looked at again because the handler just called can be any code and may have shown the panel
  // in the meantime.
  if (panel.shown) {
    panel.close(true);
  } else {
    panel.open(nullptr);
  }
}

// --- Sections ---

std::vector<SearchSource> QuickSearchController::buildSources() {
  std::vector<SearchSource> out;
  // Wraps a finished list as a source that ignores the query and returns the same rows each time.
  // Moving the items into the closure spares a copy now, but each call hands out a new one.
  const auto snapshot = [&out](const SearchSectionSpec& spec, std::vector<QuickSearchItem> items) {
    out.push_back(SearchSource{spec, [items = std::move(items)](const std::string&) { return items; }, true});
  };
  // The order of these blocks is the order of the sources in the result. Apps and settings are
  // always added, while the menu bar, folder and snippet sections are left out when they have no
  // rows.
  snapshot(appsSpec, installedAppItems());

  // Without a handler these rows could do nothing, so the items are not even enumerated.
  if (onActivateDodiRerItem) {
    std::vector<QuickSearchItem> items;
    for (const auto& candidate : enumerateDodiRerItems()) items.push_back(dodiRerItem(candidate));
    if (!items.empty()) snapshot(dodiRerSpec, std::move(items));
  }

  out.push_back(SearchSource{settingsSpec, [](const std::string& query) {
                               std::vector<QuickSearchItem> items;
                               // A query of nothing but spaces or tabs lists no panes. The trimmed
                               // text serves only for this test; the matching gets the query as
                               // typed.
                               if (trimHorizontalSpace(query).empty()) return items;
                               for (const auto& pane : systemSettingsPaneMatches(query, systemSettingsPanes())) {
                                 items.push_back(settingsPaneItem(pane));
                               }
                               return items;
                             }});

  if (foldersProvider) {
    std::vector<QuickSearchItem> items;
    for (const auto& folder : foldersProvider()) items.push_back(folderItem(folder));
    if (!items.empty()) snapshot(foldersSpec, std::move(items));
  }
  if (snippetsProvider) {
    std::vector<QuickSearchItem> items;
    for (const auto& snippet : snippetsProvider()) items.push_back(snippetItem(snippet));
    if (!items.empty()) snapshot(snippetsSpec, std::move(items));
  }
  if (clipboardEntriesProvider) {
    const platform::WeakRef<QuickSearchController> weak = this;
    // Asks the provider again for each query, and checks it again too, since it may have been
    // cleared after the sources were built.
    out.push_back(SearchSource{clipboardSpec, [weak](const std::string& query) {
                                 std::vector<QuickSearchItem> items;
                                 QuickSearchController* self = weak.get();
                                 if (!self || !self->clipboardEntriesProvider) return items;
                                 // The section keeps its order and shows its first `cap` rows, and
                                 // one more when the Top Hit takes one of them; rows past those are
                                 // never shown or opened.
                                 const std::size_t shown = static_cast<std::size_t>(std::max(clipboardSpec.cap, 0)) + 1;
                                 auto entries = self->clipboardEntriesProvider(query, shown);
                                 // The count passed to the provider is only a request, so a longer
                                 // answer is cut here.
                                 if (entries.size() > shown) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(shown), entries.end());
                                 items.reserve(entries.size());
                                 for (auto& entry : entries) items.push_back(self->clipboardEntryItem(std::move(entry)));
                                 return items;
                               }});
  }
  return out;
}

std::vector<QuickSearchItem> QuickSearchController::installedAppItems() {
  const auto stats = AppSettings::shared().appLaunchStats();
  // Read once, so that all the scores are measured against the same moment.
  const platform::Date now = platform::Clock::now();
  std::set<std::string> taken;
  std::vector<QuickSearchItem> items;
  for (const char* folder : kApplicationFolders) {
    const std::string local = platform::SystemLocations::path(folder);
    const auto names = platform::Files::listFolder(local);
    // A folder that cannot be listed, for instance because it does not exist, is passed over and
    // the others still count.
    if (!names) continue;
    for (const auto& file : *names) {
      // Names that are not UTF-8 cannot be shown or matched.
      if (!UnicodeText::isValidUtf8(file) || !file.ends_with(".app") || file.size() <= 4) continue;
      // Drops the four characters of ".app", so "Notes.app" becomes "Notes". A file called just
      // ".app" was skipped above, as its title would be empty.
      const std::string name = file.substr(0, file.size() - 4);
      // Compared in lower case, so "Notes.app" and "notes.app" count as one application. The order
      // of kApplicationFolders therefore decides which copy is opened.
      if (!taken.insert(TextCase::lower(name)).second) continue;  // the first folder wins
      const std::string path = platform::Paths::join(local, file);
      QuickSearchItem item;
      item.title = name;
      item.restoresFocus = false;
      item.frecency = quickSearchLaunchScore(stats, name, now);
      item.activate = [name, path] {
        // The launch is recorded under the same name that the score above is looked up with;
        // changing one of them alone would cut the ranking off from its history.
        AppSettings::shared().recordAppLaunch(name);
        WorkspaceUtilities::openAppOrURL(path);
      };
      item.iconProvider = [path] { return quickSearchAppIconAtPath(path); };
      items.push_back(std::move(item));
    }
  }
  const LocalizedNameOrder order;
  // A stable sort keeps apps that compare equal in the order in which the folders gave them.
  std::stable_sort(items.begin(), items.end(),
                   [&order](const QuickSearchItem& a, const QuickSearchItem& b) { return order.less(a.title, b.title); });
  return items;
}

QuickSearchItem QuickSearchController::dodiRerItem(const DodiRerSearchCandidate& candidate) {
  QuickSearchItem item;
  item.title = candidate.title;
  item.subtitle = "Menu Bar";
  item.restoresFocus = false;
  const platform::WeakRef<QuickSearchController> weak = this;
  // Copies the identifying fields out of the candidate, which need not live until the row is
  // chosen. The handler is looked up on activation, not now.
  item.activate = [weak, bundleID = candidate.bundleID, detail = candidate.detail, hidden = candidate.hidden] {
    QuickSearchController* self = weak.get();
    if (self && self->onActivateDodiRerItem) self->onActivateDodiRerItem(bundleID, detail, hidden);
  };
  item.iconProvider = [bundleID = candidate.bundleID] {
    platform::ImageRef icon = quickSearchAppIcon(bundleID);
    // When no installed application answers to the bundle identifier, a symbol takes the place of
    // its icon.
    return icon ? icon : rowSymbol("dodirer.rectangle");
  };
  return item;
}

QuickSearchItem QuickSearchController::settingsPaneItem(const SystemSettingsPane& pane) {
  QuickSearchItem item;
  item.title = pane.title;
  item.subtitle = "Settings";
  item.restoresFocus = false;
  item.activate = [url = pane.urlString] {
    // Only the catalogue's own addresses are opened, and only when they parse.
    if (!url.starts_with("x-apple.systempreferences:") || url.find_first_of(" \t\r\n") != std::string::npos) return;
    // The watch below starts only if the pane could be opened; it ends kAskBoxWatch after the
    // current time.
    if (!platform::Workspace::open(url)) return;
    DodiRerCapture::keepAskBoxInFront(platform::Clock::now() + kAskBoxWatch, 0);
  };
  item.iconProvider = [bundle = pane.iconBundlePath, symbol = pane.symbol] {
    // A pane without an icon bundle gets an icon made from its symbol instead.
    if (bundle.empty()) return quickSearchSettingsProxyIcon(symbol, kPaneIconSize);
    return quickSearchAppIconAtPath(bundle);
  };
  return item;
}

std::string QuickSearchController::folderSubtitle(std::size_t members) {
  // Only exactly one member takes the singular, so an empty folder reads "0 Apps".
  return members == 1 ? "1 App" : std::to_string(members) + " Apps";
}

QuickSearchItem QuickSearchController::folderItem(const AppFolder& folder) {
  QuickSearchItem item;
  item.title = folder.name;
  item.subtitle = folderSubtitle(folder.members.size());
  item.restoresFocus = false;
  const platform::WeakRef<QuickSearchController> weak = this;
  // Holds the folder's id rather than the folder, so the handler gets an identifier and no copy
  // that may be out of date by then.
  item.activate = [weak, id = folder.id] {
    QuickSearchController* self = weak.get();
    if (self && self->onActivateFolder) self->onActivateFolder(id);
  };
  item.iconProvider = [] { return quickSearchFolderIcon(); };
  return item;
}

std::string QuickSearchController::snippetTitle(const std::string& text) {
  std::string flat = text;
  // Line breaks and tabs become spaces before the trim, because trimHorizontalSpace would stop at
  // a line break. "\n\tHello\nworld " gives "Hello world". Runs of spaces inside the text are not
  // merged.
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::replace(flat.begin(), flat.end(), '\t', ' ');
  flat = trimHorizontalSpace(flat);
  if (UnicodeText::characterCount(flat) <= kSnippetTitleLength) return flat;
  // The limit counts characters, not bytes, so no character is split. A text of 81 characters
  // keeps 80 and gains the ellipsis.
  return UnicodeText::characterPrefix(flat, kSnippetTitleLength) + "\u2026";
}

QuickSearchItem QuickSearchController::snippetItem(const ClipboardSnippetSummary& snippet) {
  QuickSearchItem item;
  item.title = snippetTitle(snippet.text);
  item.subtitle = "Snippet";
  // Snippet and clipboard rows set this to true, unlike the rows for apps, menu bar items,
  // settings panes and folders.
  item.restoresFocus = true;
  const platform::WeakRef<QuickSearchController> weak = this;
  item.activate = [weak, id = snippet.id] {
    QuickSearchController* self = weak.get();
    if (self && self->onActivateSnippet) self->onActivateSnippet(id);
  };
  item.iconProvider = [] { return rowSymbol("text.quote"); };
  return item;
}

// Takes the entry by value so that its strings can be moved into the row instead of copied.
QuickSearchItem QuickSearchController::clipboardEntryItem(ClipboardEntrySummary entry) {
  QuickSearchItem item;
  item.subtitle = "Clipboard";
  item.restoresFocus = true;
  const platform::WeakRef<QuickSearchController> weak = this;
  item.activate = [weak, id = entry.id] {
    QuickSearchController* self = weak.get();
    if (self && self->onActivateClipboardEntry) self->onActivateClipboardEntry(id);
  };
  // The icon needs little of the entry; a history of thousands is mapped on every keystroke.
  const bool link = entry.preview.starts_with("http://") || entry.preview.starts_with("https://");
  // Moves the preview away, so the link test above has to come first.
  item.title = std::move(entry.preview);
  item.iconProvider = [kind = entry.kind, link, source = std::move(entry.sourceBundleID),
                       picture = std::move(entry.imagePath), path = std::move(entry.firstPath)]() -> platform::ImageRef {
    switch (kind) {
      case ClipboardKind::text: {
        // A text entry prefers the icon of the application it came from; without one, a link
        // symbol or a document symbol is drawn.
        if (source) {
          if (auto icon = quickSearchAppIcon(*source)) return icon;
        }
        return quickSearchColoredSymbol(link ? "link" : "doc.text.fill", platform::NamedColor::systemBlue, "doc.fill");
      }
      case ClipboardKind::image: {
        if (picture) {
          // The picture is read from disk when the icon is asked for. One that has gone or fails
          // to decode falls through to the photo symbol.
          if (auto loaded = pictureAt(*picture)) return loaded;
        }
        return quickSearchColoredSymbol("photo.fill", platform::NamedColor::systemTeal, "doc.fill");
      }
      case ClipboardKind::files:
        // With a path, the answer is returned as it is, even when it is null; the symbol below
        // serves only entries without a path.
        if (path) return quickSearchFileIcon(*path);
        return quickSearchColoredSymbol("doc.fill", platform::NamedColor::systemGray, "doc.fill");
    }
    return nullptr;
  };
  return item;
}
