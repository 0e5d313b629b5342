// The notes controller's data side: the cached list and its reads, the pinned note check, the
// Settings window's picks, loading a note into the editor, and the editor's callbacks.
#include "notes/NotesController.h"

#include "app/AppSettings.h"
#include "notes/AppleNotesBridge.h"
#include "notes/NoteEditorContentPlan.h"
#include "notes/NotesPopoverViewController.h"
#include "notes/NotesRows.h"
#include "notes/NotesScriptCompose.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

std::vector<NotePick> picks(const std::vector<AppleNote>& notes) {
  std::vector<NotePick> result;
  for (const NotesRow& row : appleNotesRows(notes, "")) result.push_back(NotePick{row.id, row.title});
  return result;
}

bool windowIsVisible(const platform::View* view) { return view && view->window() && view->window()->isVisible(); }

}  // namespace

void NotesController::refresh() {
  if (notesCache_.empty()) editor_->loading = true;
  const platform::WeakRef<NotesController> weak = this;
  notes_->fetchNotes(
      [weak] {
        NotesController* self = weak.get();
        if (!self || !self->popover_->isShown()) return;
        // The system's question must be answerable: the popover gets out of its way.
        self->reopenAfterPermissionQuestion_ = true;
        self->popover_->performClose();
      },
      [weak](const AppleNotesBridge::Fetch& fetch) {
        if (NotesController* self = weak.get()) self->listArrived(fetch.notes, fetch.denied);
      });
}

void NotesController::listArrived(const std::vector<AppleNote>& notes, bool denied) {
  const bool reopen = reopenAfterPermissionQuestion_;
  reopenAfterPermissionQuestion_ = false;
  notesCache_ = notes;
  notesCacheLoaded_ = true;
  editor_->loading = false;
  editor_->denied = denied;
  editor_->reloadRows(editor_->lastQuery);

  if (reopen && !popover_->isShown()) {
    if (lastOpenedFrom_.kind == OpenedFrom::Kind::pointer) {
      presentAtPointer();
    } else if (platform::View* button = lastOpenedFrom_.button.get()) {
      if (windowIsVisible(button)) present(static_cast<platform::StatusButton*>(button));
    } else if (statusItem_ && statusItem_->isVisible() && windowIsVisible(statusItem_->button())) {
      present(statusItem_->button());
    }
  }

  if (!pinnedOpenPendingVerify_) return;
  pinnedOpenPendingVerify_ = false;
  const std::optional<std::string> pinned = AppSettings::shared().notesPinnedNoteID();
  if (!pinned || pinned->empty()) return;
  if (std::ranges::any_of(notesCache_, [&](const AppleNote& note) { return note.id == *pinned; })) return;
  editor_->resetToList();
  if (platform::Window* window = editor_->view().window()) (void)window->makeFirstResponder(&editor_->searchField());
}

void NotesController::notePickerItems(std::function<void(std::vector<NotePick>)> completion) {
  if (!completion) return;
  if (notesCacheLoaded_) {
    completion(picks(notesCache_));
    return;
  }
  const platform::WeakRef<NotesController> weak = this;
  notes_->fetchNotes(nullptr, [weak, completion = std::move(completion)](const AppleNotesBridge::Fetch& fetch) {
    NotesController* self = weak.get();
    if (!self) {
      completion({});
      return;
    }
    self->notesCache_ = fetch.notes;
    self->notesCacheLoaded_ = true;
    completion(picks(self->notesCache_));
  });
}

void NotesController::loadNote(const std::string& id, std::function<void(const NoteEditorContent&)> completion) {
  const auto cached = std::ranges::find(notesCache_, id, &AppleNote::id);
  // A locked note is never asked for: its body would only come back empty.
  if (cached != notesCache_.end() && cached->locked) {
    completion(NoteEditorContent{});
    return;
  }
  notes_->fetchNoteDetail(id, [completion = std::move(completion)](std::optional<AppleNotesBridge::NoteDetail> detail) {
    if (!detail) {
      completion(NoteEditorContent{});
      return;
    }
    completion(NoteEditorContentPlan::fromDetail(detail->body, detail->plaintext, detail->attachments));
  });
}

void NotesController::discardNote(const std::string& id) {
  if (notes_->deleteNote(id)) notesCache_ = appleNotesRemoving(id, notesCache_);
  editor_->reloadRows(editor_->lastQuery);
  refresh();
}

void NotesController::wireEditorCallbacks() {
  const platform::WeakRef<NotesController> weak = this;
  NotesPopoverViewController& editor = *editor_;
  editor.rowsProvider = [weak](const std::string& query) {
    NotesController* self = weak.get();
    return self ? appleNotesRows(self->notesCache_, query) : std::vector<NotesRow>{};
  };
  editor.bodyProvider = [weak](const std::string& id) {
    NotesController* self = weak.get();
    if (!self) return std::string();
    const auto cached = std::ranges::find(self->notesCache_, id, &AppleNote::id);
    return cached == self->notesCache_.end() ? std::string() : cached->plaintext;
  };
  editor.noteLoader = [weak](const std::string& id, NotesPopoverViewController::Completion completion) {
    NotesController* self = weak.get();
    if (!self) {
      completion(NoteEditorContent{});
      return;
    }
    self->loadNote(id, std::move(completion));
  };
  editor.onSave = [weak](const std::string& id, const std::string& text, const std::string& original) {
    NotesController* self = weak.get();
    if (!self) return NoteUpdateResult::failed;
    const NoteUpdateResult result = self->notes_->updateNote(id, text, original);
    if (result == NoteUpdateResult::ok) self->refresh();
    return result;
  };
  editor.onSaveRich = [weak](const std::string& id, const NoteRichLines& runs, const NoteRichLines& originalRuns,
                             const std::string& original) {
    NotesController* self = weak.get();
    if (!self) return NoteUpdateResult::failed;
    const NoteUpdateResult result = self->notes_->updateRichNote(id, runs, originalRuns, original);
    if (result == NoteUpdateResult::ok) self->refresh();
    return result;
  };
  editor.onAppend = [weak](const std::string& id, const std::string& text) {
    NotesController* self = weak.get();
    if (!self) return NoteAppendResult::failed;
    const NoteAppendResult result = self->notes_->appendToNote(id, text);
    if (result == NoteAppendResult::ok) self->refresh();
    return result;
  };
  editor.onNew = [weak]() -> std::optional<std::string> {
    NotesController* self = weak.get();
    if (!self) return std::nullopt;
    std::optional<std::string> id = AppleNotesBridge::run(NotesScriptCompose::newNoteScript()).answer;
    // An empty answer names no note.
    if (!id || id->empty()) return std::nullopt;
    self->refresh();
    return id;
  };
  editor.onOpenInNotes = [weak](const std::string& id) {
    NotesController* self = weak.get();
    if (!self) return;
    (void)AppleNotesBridge::runAction(NotesScriptCompose::showNoteScript(id));
    self->popover_->performClose();
  };
  editor.onDelete = [weak](const std::string& id) {
    if (NotesController* self = weak.get()) self->discardNote(id);
  };
  editor.onLeaveEditor = [weak](const std::string& id) {
    if (NotesController* self = weak.get()) self->discardNote(id);
  };
  editor.onRequestClose = [weak] {
    if (NotesController* self = weak.get()) self->popover_->performClose();
  };
}
