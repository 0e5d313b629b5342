// The Folders panel's searches: the debounced subtree walk merged with the current folder's
// matches, and the home-folder search of global mode. Every start or cancel raises the search
// generation; a result that carries an older one is dropped.

#include "launchers/FoldersPanelController.h"

#include "app/AppSettings.h"
#include "app/TextTrim.h"
#include "launchers/FoldersGlobalSearch.h"
#include "launchers/FoldersPath.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/MetadataQuery.h"
#include "platform/Paths.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "search/QuickSearchMatch.h"

namespace {

constexpr const char* kGlobalPlaceholder = "Search Everywhere";
constexpr const char* kGlobalFooter = "Everywhere   ↩ open   space look   ⌘1–9 pick   esc local";
constexpr const char* kTypeToSearch = "Type to Search Everywhere";
constexpr const char* kNoResults = "No Results";

std::string trimmed(const std::string& text) { return TextTrim::whitespaceAndNewlines(text); }

}  // namespace

// Uses no controller state, which lets the background block of kickRecursiveSearch call it without
// holding the controller.
std::vector<FoldersSearchHit> FoldersPanelController::walkSubtree(const std::string& root, const std::string& query,
                                                                  bool showHidden, int maxDepth, std::size_t resultCap,
                                                                  std::size_t dirCap, platform::Date deadline) {
  return foldersWalkSubtree(root, query, FoldersWalkLimits{showHidden, maxDepth, resultCap, dirCap, deadline});
}

// In local mode the current folder's matches are refreshed at once and the deeper ones follow
// after the delay. Global mode has no such first step: the rows on screen stay until results
// arrive, unless the text is blank, which clears them here.
void FoldersPanelController::controlTextDidChange() {
  if (!globalMode) {
    refreshAfterChange();
    kickRecursiveSearch();
    return;
  }
  const bool blank = trimmed(searchField().stringValue()).empty();
  emptyLabel().setStringValue(blank ? kTypeToSearch : kNoResults);
  if (blank) {
    recursiveResults.clear();
    renderRows({}, FoldersSubtitleStyle::none());
    if (shown) position(anchorButton.get());
  }
  // Needed for blank text too: it raises the generation and stops the running query, so a late
  // result cannot fill the emptied list again.
  kickRecursiveSearch();
}

void FoldersPanelController::kickRecursiveSearch() {
  // Raised before any early return, so results still under way for the former text no longer
  // match, even when no new search starts.
  ++searchGeneration;
  if (searchDebounce) searchDebounce->cancel();
  searchDebounce.reset();
  recursiveResults.clear();
  const std::string text = trimmed(searchField().stringValue());
  if (!shown || text.empty()) {
    if (globalMode) stopGlobalQuery();
    return;
  }
  const int gen = searchGeneration;
  const platform::WeakRef<FoldersPanelController> weak = this;
  // A former metadata query may go on running during the delay. Its notifications carry the older
  // generation and are ignored, and startGlobalSearch then replaces it.
  if (globalMode) {
    searchDebounce = platform::MainQueue::asyncAfter(kSearchDebounce, [weak, text, gen] {
      FoldersPanelController* self = weak.get();
      if (!self || !self->shown || !self->globalMode || self->searchGeneration != gen) return;
      self->startGlobalSearch(text, gen);
    });
    return;
  }
  // Folder and setting are read here on the main queue and copied into the blocks, so a walk keeps
  // the values that held when its text was typed.
  const std::string root = currentURL;
  const bool showHidden = AppSettings::shared().flag("settings.foldersShowHidden", false);
  // The delay runs on the main queue; the walk itself on a background queue, by value only.
  // Cancelling stops only a start that has not begun; a running walk is dropped by `gen`.
  searchDebounce = platform::MainQueue::asyncAfter(kSearchDebounce, [weak, text, gen, root, showHidden] {
    if (FoldersPanelController* self = weak.get()) ++self->walksStartedForTesting;
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [weak, text, gen, root, showHidden] {
      // Stops at depth 6, 40 hits, 20000 folders or the deadline, whichever comes first. The
      // deadline is counted from the start of the walk, so the delay before it uses up none of the
      // budget.
      auto hits = walkSubtree(root, text, showHidden, 6, 40, 20000, platform::Clock::now() + kWalkBudget);
      platform::MainQueue::async([weak, text, gen, hits = std::move(hits)]() mutable {
        FoldersPanelController* self = weak.get();
        if (!self || !self->shown || self->searchGeneration != gen) return;
        // Stored before the merge, which reads the deeper hits from this member and takes only the
        // text as an argument.
        self->recursiveResults = std::move(hits);
        self->applyRecursiveMerge(text);
      });
    });
  });
}

// Unlike kickRecursiveSearch this schedules nothing new, and it stops the metadata query whatever
// the mode.
void FoldersPanelController::cancelRecursiveSearch() {
  ++searchGeneration;
  if (searchDebounce) searchDebounce->cancel();
  searchDebounce.reset();
  recursiveResults.clear();
  stopGlobalQuery();
}

// Shared end of both searches: merges recursiveResults with fresh matches from the current folder,
// draws the rows and restores the selection. It runs on each result, so a global query may come
// through here several times for one text.
void FoldersPanelController::applyRecursiveMerge(const std::string& rawQuery) {
  const std::string query = trimmed(rawQuery);
  if (!shown || query.empty()) return;
  std::vector<FoldersSearchHit> immediate;
  // The current folder's own matches count as depth 1 and are listed ahead of the walk's. Global
  // mode leaves them out, since its hits do not depend on the folder being browsed.
  if (!globalMode) {
    for (const auto& entry : dirFolders) {
      if (quickSearchScore(query, entry.name)) immediate.push_back({entry.name, entry.url, true, 1});
    }
    for (const auto& entry : dirFiles) {
      if (quickSearchScore(query, entry.name)) immediate.push_back({entry.name, entry.url, false, 1});
    }
  }
  const auto rows = foldersRecursiveMergedRows(immediate, recursiveResults, query, kMergedRowsCap);
  // Must be read before renderRows replaces the rows it is taken from.
  const std::optional<std::string> remembered = selectedRowPath();
  emptyLabel().setStringValue(globalMode ? kNoResults : "No Matches");
  FoldersSubtitleStyle style = FoldersSubtitleStyle::none();
  if (isFilteringNow()) {
    style = globalMode ? FoldersSubtitleStyle::global(platform::Paths::home())
                       : FoldersSubtitleStyle::relative(FoldersPath::standardized(currentURL));
  }
  renderRows(rows, style);
  // The selection follows the path, not the index: if the selected "/a/x" moves from row 2 to row
  // 5 when deeper hits arrive, row 5 is selected. If it has dropped out, the initial selection is
  // used.
  int selection = -1;
  if (remembered) {
    for (int i = 0; i < rowCount(); ++i) {
      const FoldersPanelRow& row = displayRows[static_cast<std::size_t>(i)].row;
      const bool entry = row.kind == FoldersPanelRow::Kind::folder || row.kind == FoldersPanelRow::Kind::file;
      if (entry && row.path == *remembered) {
        selection = i;
        break;
      }
    }
  }
  selectRow(selection >= 0 ? selection : initialSelection());
  if (shown) position(anchorButton.get());
}

void FoldersPanelController::enterGlobalSearch() {
  if (!shown || quickLookActive || globalMode) return;
  // Set before kickRecursiveSearch, which chooses between the walk and the metadata query by this
  // flag.
  globalMode = true;
  searchField().setPlaceholderString(kGlobalPlaceholder);
  footer().setStringValue(kGlobalFooter);
  // Text already typed is carried over: its local rows stay on screen until the first global
  // results replace them. Only blank text empties the list at once.
  if (!trimmed(searchField().stringValue()).empty()) {
    emptyLabel().setStringValue(kNoResults);
  } else {
    emptyLabel().setStringValue(kTypeToSearch);
    recursiveResults.clear();
    renderRows({}, FoldersSubtitleStyle::none());
    if (shown) position(anchorButton.get());
  }
  kickRecursiveSearch();
}

void FoldersPanelController::startGlobalSearch(const std::string& text, int gen) {
  // Only one query and one set of observers exist at a time. Because this comes first, text that
  // gives no pattern still ends the former query.
  stopGlobalQuery();
  const auto pattern = foldersSpotlightNamePattern(text);
  if (!pattern) return;
  auto query = std::make_unique<platform::MetadataQuery>();
  query->searchScopes = {platform::MetadataQuery::kUserHomeScope};
  // The typed text is the predicate's one argument, never part of its syntax.
  query->predicate = platform::MetadataQuery::Predicate{platform::MetadataQuery::kFSName,
                                                        platform::MetadataQuery::Operator::likeIgnoringCaseAndDiacritics,
                                                        *pattern};
  query->sortKey = platform::MetadataQuery::SortKey{platform::MetadataQuery::kLastUsedDate, false};
  query->notificationBatchingInterval = 0.2;
  const platform::WeakRef<FoldersPanelController> weak = this;
  // The observers are registered by notification name alone, so the handler compares this identity
  // to ignore notifications from other queries.
  const std::string identity = query->identity();
  const auto handler = [weak, gen, text, identity](const platform::Notification& note) {
    if (note.object != identity) return;
    FoldersPanelController* self = weak.get();
    if (!self || !self->shown || !self->globalMode || self->searchGeneration != gen || !self->metadataQuery) return;
    self->ingestGlobalResults(*self->metadataQuery, text);
  };
  auto& center = platform::NotificationCenter::shared();
  // Both observers are added and the query is stored in metadataQuery before it starts: the
  // handler reads that member and would drop a notification that came while it was still null.
  metadataObservers.push_back(center.addObserver(platform::MetadataQuery::kDidFinishGatheringNotification, handler));
  metadataObservers.push_back(center.addObserver(platform::MetadataQuery::kDidUpdateNotification, handler));
  metadataQuery = std::move(query);
  metadataQuery->start();
}

void FoldersPanelController::ingestGlobalResults(platform::MetadataQuery& query, const std::string& text) {
  // Each notification replaces the whole hit list from the query's present results, so entries
  // that have vanished also leave the panel.
  recursiveResults = foldersGlobalHits(query, text);
  applyRecursiveMerge(text);
}

// Does nothing when no query is running, so callers need not check. The observers go before the
// query is released, and the token list is cleared so that no token is removed twice.
void FoldersPanelController::stopGlobalQuery() {
  if (metadataQuery) metadataQuery->stop();
  for (const auto token : metadataObservers) platform::NotificationCenter::shared().removeObserver(token);
  metadataObservers.clear();
  metadataQuery.reset();
}
