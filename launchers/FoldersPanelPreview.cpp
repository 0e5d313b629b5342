// The Folders panel's row context menu and its Quick Look previews. While either holds the
// focus the panel stays open (it honours `contextMenuOpen` and `quickLookActive`).

#include "launchers/FoldersPanelController.h"

#include "launchers/FolderItemActions.h"
#include "launchers/FoldersTableView.h"
#include "app/FloatingListPanel.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/Workspace.h"

namespace {

bool isEntry(const FoldersPanelRow& row) {
  return row.kind == FoldersPanelRow::Kind::folder || row.kind == FoldersPanelRow::Kind::file;
}

// A folder's address ends in a slash and a file's does not: the folder "/a/b" gives "/a/b/", while
// a folder path that already ends in one, such as "/", is kept as it is.
std::string itemURL(const FoldersPanelRow& row) {
  if (row.kind == FoldersPanelRow::Kind::folder && !row.path.ends_with('/')) return row.path + "/";
  return row.path;
}

}  // namespace

// --- Context menu ---

void FoldersPanelController::menuNeedsUpdate(platform::Menu& menu) {
  // The same menu object is filled again at each call, so the old items go first. The early
  // returns below then leave it empty for a click outside the rows or on a header, Back, Settings
  // or Quit.
  menu.removeAllItems();
  const int clicked = tableView().clickedRow();
  if (clicked < 0 || clicked >= rowCount()) return;
  const FoldersPanelRow row = displayRows[static_cast<std::size_t>(clicked)].row;
  if (!isEntry(row)) return;
  // The actions capture this string by value, because displayRows may have been rebuilt by the
  // time one of them runs.
  const std::string url = itemURL(row);
  const auto choices =
      openWithChoices(platform::Workspace::urlsForApplicationsToOpen(url), platform::Workspace::urlForApplicationToOpen(url));
  // The closures end up stored in the menu items; a weak reference keeps them from holding on to
  // the controller.
  const platform::WeakRef<FoldersPanelController> weak = this;
  if (row.kind == FoldersPanelRow::Kind::folder) {
    addAction(menu, "Open in Finder", [weak, url] {
      if (FoldersPanelController* self = weak.get(); self && self->onRecordRecent) self->onRecordRecent(url);
      platform::Workspace::open(url);
    });
    // Without a provider the folder counts as not being a favourite, so the title offers to add
    // it.
    const bool favorite = isFavoriteProvider && isFavoriteProvider(url);
    addAction(menu, favorite ? "Remove From Favorites" : "Add To Favorites", [weak, url] {
      FoldersPanelController* self = weak.get();
      if (!self) return;
      if (self->onToggleFavorite) self->onToggleFavorite(url);
      // The favourites section shows the change at once where it is listed.
      if (!self->shown || !self->atRoot() || !self->searchField().stringValue().empty()) return;
      // The selection is set only after the rebuild: adding or removing a favourite shifts the
      // rows, so an index into the old ones could point at another entry. The panel is placed
      // last, for the new set of rows.
      self->captureDirectory();
      self->rebuildRows();
      self->selectRow(self->initialSelection());
      self->position(self->anchorButton.get());
    });
  } else {
    addAction(menu, "Reveal in Finder", [url] { platform::Workspace::activateFileViewerSelecting({url}); });
  }
  // Leaving here keeps a separator from ending the menu with nothing below it.
  if (choices.empty()) return;
  menu.addItem(platform::MenuItem::separator());
  for (const auto& choice : choices) {
    addAction(menu, openWithLabel(choice), [url, app = choice.path] { platform::Workspace::open(url, app, {}); });
  }
}

// Stores the closure as the item's represented object, and the item's own handler fetches it back
// through runContextAction. That handler needs the controller, so once it is gone no action runs,
// not even one that does not use it, such as Reveal in Finder.
void FoldersPanelController::addAction(platform::Menu& menu, const std::string& title, std::function<void()> run) {
  const platform::WeakRef<FoldersPanelController> weak = this;
  auto item = std::make_unique<platform::MenuItem>(
      title,
      [weak](platform::MenuItem& sender) {
        if (FoldersPanelController* self = weak.get()) self->runContextAction(sender);
      },
      "");
  item->setRepresentedObject(ContextAction{std::move(run)});
  menu.addItem(std::move(item));
}

void FoldersPanelController::runContextAction(platform::MenuItem& sender) {
  // The pointer form of any_cast gives null for another type instead of throwing, and an empty
  // function is tested as well because calling one would throw.
  const auto* action = std::any_cast<ContextAction>(&sender.representedObject());
  if (action && action->run) action->run();
}

void FoldersPanelController::menuWillOpen(platform::Menu&) { contextMenuOpen = true; }

void FoldersPanelController::menuDidClose(platform::Menu&) {
  contextMenuOpen = false;
  const platform::WeakRef<FoldersPanelController> weak = this;
  // One turn later, so the menu's own ending has settled first.
  platform::MainQueue::async([weak] {
    FoldersPanelController* self = weak.get();
    // The state is read again in the later turn: by then the panel may have closed, or the chosen
    // action, a preview or a drag may need the focus that makeKeyAndOrderFront would take.
    if (!self || !self->shown || self->isClosing || self->quickLookActive || self->draggingActive) return;
    self->panel().makeKeyAndOrderFront();
  });
}

// --- Quick Look ---

void FoldersPanelController::toggleQuickLook() {
  platform::QuickLookPanel* preview = platform::QuickLookPanel::shared();
  if (!preview) return;
  if (preview->isVisible()) {
    preview->orderOut();
    return;
  }
  if (!currentPreviewURL()) return;
  // Set before the preview takes the focus, since the panel stays open on losing it only while
  // this flag is true. endPreviewPanelControl clears it, so the closing branch above leaves it
  // alone.
  quickLookActive = true;
  platform::SharedApplication::activateIgnoringOtherApps();
  preview->makeKeyAndOrderFront();
}

// Worked out from the table's selection at each call, with nothing stored. The data source methods
// below therefore follow the selection as soon as the preview reloads.
std::optional<std::string> FoldersPanelController::currentPreviewURL() const {
  const int selected = tableView().selectedRow();
  if (selected < 0 || selected >= rowCount()) return std::nullopt;
  const FoldersPanelRow& row = displayRows[static_cast<std::size_t>(selected)].row;
  if (!isEntry(row)) return std::nullopt;
  return itemURL(row);
}

std::optional<platform::Rect> FoldersPanelController::selectedRowScreenRect() const {
  const int selected = tableView().selectedRow();
  if (selected < 0 || !tableView().window()) return std::nullopt;
  return tableView().convertToScreen(tableView().rectOfRow(selected));
}

int FoldersPanelController::numberOfPreviewItems(platform::QuickLookPanel&) { return currentPreviewURL() ? 1 : 0; }

std::optional<std::string> FoldersPanelController::previewItemAt(platform::QuickLookPanel&, int) { return currentPreviewURL(); }

std::optional<platform::Rect> FoldersPanelController::sourceFrameOnScreen(platform::QuickLookPanel&, const std::string&) {
  return selectedRowScreenRect().value_or(platform::Rect{});
}

bool FoldersPanelController::handle(platform::QuickLookPanel& preview, const platform::Event& event) {
  if (event.type != platform::EventType::keyDown) return false;
  // With no valid selection the search starts just outside the list: down from -1 tries row 0
  // first, up from count tries the last row. Headers are passed over, so with a header at 0, going
  // up from row 1 finds nothing and the selection stays. Back, Settings and Quit can be selected,
  // and the preview then has no item.
  const auto step = [&](int by) {
    const int count = rowCount();
    const int selected = tableView().selectedRow();
    int at = selected >= 0 && selected < count ? selected : (by > 0 ? -1 : count);
    for (at += by; at >= 0 && at < count; at += by) {
      if (!displayRows[static_cast<std::size_t>(at)].isHeader) {
        selectRow(at);
        break;
      }
    }
    preview.reloadData();
  };
  switch (event.keyCode) {
    case platform::KeyCode::space: preview.orderOut(); return true;
    case platform::KeyCode::upArrow: step(-1); return true;
    case platform::KeyCode::downArrow: step(1); return true;
    default: return false;
  }
}

void FoldersPanelController::beginPreviewPanelControl(platform::QuickLookPanel& preview) {
  preview.dataSource = this;
  preview.delegate = this;
}

void FoldersPanelController::endPreviewPanelControl(platform::QuickLookPanel& preview) {
  // Compared with this first, so that another object that has since taken over the preview keeps
  // its role.
  if (preview.dataSource == this) preview.dataSource = nullptr;
  if (preview.delegate == this) preview.delegate = nullptr;
  quickLookActive = false;
  // When the list has already been hidden, ending the preview must not bring it back. Otherwise
  // the panel becomes key first, and then the search field receives the typing again.
  if (!shown) return;
  panel().makeKeyAndOrderFront();
  panel().makeFirstResponder(&searchField());
}
