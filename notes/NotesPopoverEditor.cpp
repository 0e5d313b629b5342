// The notes popover's editor screen: opening, loading, the four modes, saving, appending and
// leaving a note.
#include "notes/NotesPopoverViewController.h"

#include "app/AppSettings.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesRichText.h"
#include "notes/NotesText.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/Window.h"

namespace {

// These insets and gaps are in points, and layoutEditorScreen combines them with the views'
// intrinsic sizes to place the whole screen.
constexpr double kInset = 10;
constexpr double kGap = 8;
constexpr double kStatusSide = 12;
constexpr double kStatusBottom = 8;
constexpr double kStatusGap = 4;
// appendBarHeight takes this value or 0. The 24 point field is centred in the 34 point bar, which
// leaves 5 points above and below it.
constexpr double kAppendBarShown = 34;
constexpr double kAppendFieldHeight = 24;
constexpr double kPlainPointSize = 13;

// Shown when the save callback is unset as well as when it reports failure, for plain and rich
// saves alike.
constexpr const char* kCouldNotSave = "Couldn\u2019t save - try Open in Notes";
constexpr const char* kCouldNotAdd = "Couldn\u2019t add line - try Open in Notes";
constexpr const char* kLocked = "Locked in Notes - Open in Notes";
constexpr const char* kChangedElsewhere = "Changed in Notes since you opened it - Open in Notes to reconcile";

// Line breaks count as blank too, so a text of two line breaks and a space is treated as empty
// when a note is saved, appended to or left.
bool isBlank(const std::string& text) { return NotesText::trimWhitespaceAndNewlines(text).empty(); }

// Serves both the plain text and the rich editor's typing attributes, so the two share the label
// colour and differ only in point size.
platform::TextAttributes bodyAttributes(double pointSize) {
  platform::TextAttributes attributes;
  attributes.font = platform::TextFont{pointSize};
  attributes.foregroundColor = platform::TextColor::catalog(platform::NamedColor::label);
  return attributes;
}

}  // namespace

// Creates each editor view once. The container owns the views and the members keep plain pointers
// to them, so those pointers are good only while the view tree lives. Frames set here are
// provisional; layoutEditorScreen replaces them.
void NotesPopoverViewController::buildEditorScreen() {
  // The handlers are stored in views that loadView gives away, so one may fire after this
  // controller has gone. Each asks the weak reference first and does nothing when it is empty. The
  // cast down is sound because the reference was made from this object.
  const platform::WeakRef<platform::ViewController> weakSelf = this;
  auto weak = [weakSelf]() { return static_cast<NotesPopoverViewController*>(weakSelf.get()); };

  auto container = std::make_unique<platform::View>(platform::Rect::make(0, 0, width, height));

  auto back = smallPushButton(kBackTitle);
  back->setAction([weak] {
    if (auto* self = weak()) self->backToList();
  });
  backButton_ = &container->addSubview(std::move(back));

  auto save = smallPushButton("Save");
  save->setKeyEquivalent("s");
  save->setKeyEquivalentModifierMask(platform::ModifierFlag::command);
  // Stays hidden until applyButtonRule finds a mode that can save.
  save->setHidden(true);
  save->setAction([weak] {
    if (auto* self = weak()) self->saveCurrent();
  });
  saveButton_ = &container->addSubview(std::move(save));

  auto openInNotes = smallPushButton("Open In Notes");
  openInNotes->setAction([weak] {
    if (auto* self = weak()) self->openInNotesAction();
  });
  openInNotesButton_ = &container->addSubview(std::move(openInNotes));

  auto status = platform::TextField::label("");
  status->setFont(platform::Font{11});
  status->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  status->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  statusLabel_ = &container->addSubview(std::move(status));

  auto text = std::make_unique<NotesPreviewTextView>();
  text->onTextDidChange = [weak] {
    if (auto* self = weak()) self->textDidChange();
  };
  // Returns true only when textViewCommand has dealt with the command; a controller that has gone
  // counts as not handled.
  text->doCommandBy = [weak](platform::TextViewCommand command) {
    auto* self = weak();
    return self && self->textViewCommand(command);
  };
  // Shares contextMenuIsOpen with the list's row menu, so one flag answers for both menus.
  text->onContextMenuOpenChange = [weak](bool open) {
    if (auto* self = weak()) self->contextMenuIsOpen = open;
  };
  // Tells the user only when something was dropped from the paste. The message lasts until a later
  // edit clears it through textDidChange.
  text->onPasteSanitized = [weak](bool dropped) {
    auto* self = weak();
    if (self && dropped) self->statusLabel_->setStringValue("Pasted - some Notes formatting isn\u2019t supported here");
  };
  text->setFont(platform::TextFont{kPlainPointSize});
  // Typing stays off until applyLoadedContent has a base text or base runs to save against.
  text->setEditable(false);
  text->setRichText(false);
  text->setTextContainerInset(platform::Size{6, 8});
  text->setAutoresizingMask(platform::Autoresizing::widthSizable);
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, width - 2 * kInset, 200));
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  textView_ = &scroll->setDocumentView(std::move(text));
  textScroll_ = &container->addSubview(std::move(scroll));

  // Starts hidden with no height, which matches appendable being false.
  auto bar = std::make_unique<platform::View>(platform::Rect::make(0, 0, width - 2 * kInset, 0));
  bar->setHidden(true);
  auto field = platform::TextField::field("");
  field->setPlaceholderString("Add A Line\u2026");
  field->setFont(platform::Font{13});
  field->setFocusRingType(platform::FocusRingType::none);
  // Return in the field and the Add button take the same path, so the checks in appendCurrentLine
  // cover both.
  field->setAction([weak] {
    if (auto* self = weak()) self->appendCurrentLine();
  });
  appendField_ = &bar->addSubview(std::move(field));
  auto add = smallPushButton("Add");
  add->setAction([weak] {
    if (auto* self = weak()) self->appendCurrentLine();
  });
  addButton_ = &bar->addSubview(std::move(add));
  appendBar_ = &container->addSubview(std::move(bar));

  editorContainer_ = &root_->addSubview(std::move(container));
}

// The frames the editor screen's constraints give, measured from the bottom (not flipped).
void NotesPopoverViewController::layoutEditorScreen() {
  // The height may still be unset at the first layout, and the lines below dereference it.
  if (!appendBarHeight) appendBarHeight = 0;
  editorContainer_->setFrame(platform::Rect::make(0, 0, width, height));
  const platform::Size backSize = backButton_->intrinsicContentSize();
  const double backY = height - kInset - backSize.height;
  backButton_->setFrame(platform::Rect::make(kInset, backY, backSize.width, backSize.height));
  // The right-hand buttons are centred on the Back button's middle, so buttons of different
  // heights still line up. With a height of 360 and a Back button 20 high, backY is 330 and midY
  // is 340.
  const double midY = backY + backSize.height / 2;
  const platform::Size openSize = openInNotesButton_->intrinsicContentSize();
  const double openX = width - kInset - openSize.width;
  openInNotesButton_->setFrame(platform::Rect::make(openX, midY - openSize.height / 2, openSize.width, openSize.height));
  const platform::Size saveSize = saveButton_->intrinsicContentSize();
  saveButton_->setFrame(
      platform::Rect::make(openX - kGap - saveSize.width, midY - saveSize.height / 2, saveSize.width, saveSize.height));

  const double statusHeight = statusLabel_->intrinsicContentSize().height;
  statusLabel_->setFrame(platform::Rect::make(kStatusSide, kStatusBottom, width - 2 * kStatusSide, statusHeight));
  // The screen stacks upward from the status line. With a 14 point label the bar starts at 8 + 14
  // + 4 = 26, and the text starts at 26 with the bar away or at 60 with it showing.
  const double barY = kStatusBottom + statusHeight + kStatusGap;
  const double barWidth = width - 2 * kInset;
  appendBar_->setFrame(platform::Rect::make(kInset, barY, barWidth, *appendBarHeight));
  const platform::Size addSize = addButton_->intrinsicContentSize();
  // The bar's children use the bar's own coordinates. At height 34 the middle is 17, so the field
  // runs from 5 to 29. At height 0 they fall outside the bar, which is hidden then.
  const double barMid = *appendBarHeight / 2;
  addButton_->setFrame(platform::Rect::make(barWidth - addSize.width, barMid - addSize.height / 2, addSize.width, addSize.height));
  appendField_->setFrame(
      platform::Rect::make(0, barMid - kAppendFieldHeight / 2, barWidth - addSize.width - kGap, kAppendFieldHeight));

  const double scrollY = barY + *appendBarHeight;
  const double scrollTop = backY - kGap;
  // The text takes what is left between the bar and the Back button. The floor of 0 keeps a very
  // small popover from producing a negative height.
  textScroll_->setFrame(platform::Rect::make(kInset, scrollY, barWidth, std::max(0.0, scrollTop - scrollY)));
  textView_->setFrame(platform::Rect::make(0, 0, barWidth, std::max(0.0, scrollTop - scrollY)));
}

// Save shows in the two editing modes and is enabled only with unsaved changes. It must run after
// each change to editorEditable, richEditorMode or dirty, or the button shows the earlier state.
void NotesPopoverViewController::applyButtonRule() {
  saveButton_->setHidden(!canSave());
  saveButton_->setEnabled(canSave() && dirty);
}

// Turns appendable into the bar's visibility and height, then lays the screen out again so the
// text gives up or regains the 34 points. Before the view is loaded only the height is recorded,
// and loadView's own layout picks it up.
void NotesPopoverViewController::applyAppendBarRule() {
  appendBar_->setHidden(!appendable);
  appendBarHeight = appendable ? kAppendBarShown : 0;
  if (isViewLoaded()) layoutEditorScreen();
}

void NotesPopoverViewController::setEditorPlainText(const std::string& text) {
  textView_->setAttributedString(platform::AttributedString(text, bodyAttributes(kPlainPointSize)));
}

// Shows a note in two steps: first the text bodyProvider returns at once, read-only, then whatever
// noteLoader delivers, which sets the real mode. With no loader the note stays a read-only
// preview. It does not save a note already open, so leaveOpenNote has to come first.
void NotesPopoverViewController::openNote(const std::string& id) {
  currentNoteID = id;
  // Cleared for every note opened, which is why newNote sets it again after this call.
  createdViaNewNoteID.reset();
  editorEditable = false;
  richEditorMode = false;
  dirty = false;
  appendable = false;
  // The bases of the previous note must go, or a save could be compared against another note's
  // text.
  editorOriginalRuns.clear();
  editorOriginalText.clear();
  appendField_->setStringValue("");
  statusLabel_->setStringValue("");
  textView_->setRichText(true);
  textView_->setEditable(false);
  setEditorPlainText(bodyProvider ? bodyProvider(id) : std::string());
  applyButtonRule();
  applyAppendBarRule();
  listContainer_->setHidden(true);
  editorContainer_->setHidden(false);
  focus(textView_);
  // The load comes last because a loader may answer before it returns; the resets above would
  // otherwise wipe out the mode it had just set.
  if (noteLoader) loadNoteDetail(id, nullptr);
}

// Asks noteLoader for the full content and runs the optional follow-up only after that content has
// been applied. Callers check that noteLoader is set. The id is captured by value, since
// currentNoteID may have changed by the time the answer comes.
void NotesPopoverViewController::loadNoteDetail(const std::string& id, std::function<void()> then) {
  const platform::WeakRef<platform::ViewController> weakSelf = this;
  noteLoader(id, [weakSelf, id, then = std::move(then)](const NoteEditorContent& content) {
    auto* self = static_cast<NotesPopoverViewController*>(weakSelf.get());
    // A note the user has left (or replaced by another) is not touched by its late load.
    if (!self || self->currentNoteID != id) return;
    self->applyLoadedContent(content);
    if (then) then();
  });
}

// Picks one of four modes, in this order: rich editing, plain editing, append-only, read-only. At
// most one of richEditorMode, editorEditable and appendable ends up true, and saving and leaving
// rely on that.
void NotesPopoverViewController::applyLoadedContent(const NoteEditorContent& content) {
  richEditorMode = false;
  // Both parts are needed: the styled text to show, and the runs that a later rich save passes
  // along as its base. With either one absent the note falls through to the next modes.
  if (content.richEditable && content.richRuns) {
    richEditorMode = true;
    editorEditable = false;
    appendable = false;
    editorOriginalRuns = *content.richRuns;
    editorOriginalText = content.originalText;
    textView_->setRichText(true);
    textView_->setEditable(true);
    textView_->setFont(platform::TextFont{NotesRichText::kBodyPointSize});
    textView_->setAttributedString(*content.richEditable);
    // Set after the text, so that what the user types next starts from the body style.
    textView_->setTypingAttributes(bodyAttributes(NotesRichText::kBodyPointSize));
    statusLabel_->setStringValue("");
    focus(textView_);
  } else if (content.editableText) {
    editorEditable = true;
    appendable = false;
    editorOriginalText = *content.editableText;
    textView_->setRichText(false);
    textView_->setEditable(true);
    setEditorPlainText(*content.editableText);
    statusLabel_->setStringValue("");
  } else {
    editorEditable = false;
    // Without styled text the view keeps what it already shows, which after openNote is
    // bodyProvider's preview.
    if (content.rich) {
      appendable = content.appendable;
      textView_->setRichText(true);
      textView_->setEditable(false);
      textView_->setAttributedString(*content.rich);
      statusLabel_->setStringValue(appendable ? "Formatted note - appends only" : "Formatted note - Open in Notes to edit");
    } else {
      appendable = false;
      textView_->setEditable(false);
    }
  }
  // Cleared after the text is replaced, so a change reported by that replacement cannot leave a
  // freshly loaded note marked as edited.
  dirty = false;
  applyButtonRule();
  applyAppendBarRule();
  if (appendable) focus(appendField_);
}

// A rich note turns dirty on any change, even one typed and then undone. A plain note is compared
// with its base instead: adding a letter to "abc" makes it dirty, and deleting that letter makes
// it unchanged again. Outside the editing modes changes are ignored, so the formatted-note message
// stays.
void NotesPopoverViewController::textDidChange() {
  if (richEditorMode) {
    dirty = true;
  } else if (editorEditable) {
    dirty = NotesText::normalizedLineEnds(textView_->string()) != editorOriginalText;
  } else {
    return;
  }
  if (!statusLabel_->stringValue().empty()) statusLabel_->setStringValue("");
  applyButtonRule();
}

// Saves a plain note through onSave and hands rich notes to saveRichCurrent. With nothing changed
// it returns without a message.
void NotesPopoverViewController::saveCurrent() {
  if (richEditorMode) {
    saveRichCurrent();
    return;
  }
  if (!editorEditable || !dirty || !currentNoteID) return;
  if (!onSave) {
    statusLabel_->setStringValue(kCouldNotSave);
    applyButtonRule();
    return;
  }
  const std::string text = textView_->string();
  // The base text goes along with the new text, so the callee can tell whether the note has
  // changed since it was opened.
  switch (onSave(*currentNoteID, text, editorOriginalText)) {
    case NoteUpdateResult::ok:
      statusLabel_->setStringValue("Saved");
      // The saved text becomes the new base, in the same normalized form textDidChange compares
      // with, so the next edit is measured from here.
      editorOriginalText = NotesText::normalizedLineEnds(text);
      dirty = false;
      // Once real text is stored, the note is no longer an abandoned new one. A blank save keeps
      // the mark, so leaving can still report the note to onLeaveEditor.
      if (!isBlank(text)) createdViaNewNoteID.reset();
      break;
    case NoteUpdateResult::becameRich:
      statusLabel_->setStringValue("Now formatted in Notes - Open in Notes to edit");
      // Leaving the plain mode hides Save and stops the save on leaving, while the typed text
      // stays on screen.
      editorEditable = false;
      textView_->setEditable(false);
      break;
    case NoteUpdateResult::locked:
      statusLabel_->setStringValue(kLocked);
      editorEditable = false;
      textView_->setEditable(false);
      break;
    // Here and on failure the base and dirty are kept, so the user can try again without losing
    // the edit.
    case NoteUpdateResult::changedElsewhere:
      statusLabel_->setStringValue(kChangedElsewhere);
      break;
    case NoteUpdateResult::failed:
      statusLabel_->setStringValue(kCouldNotSave);
      break;
  }
  applyButtonRule();
}

void NotesPopoverViewController::saveRichCurrent() {
  if (!richEditorMode || !dirty || !currentNoteID) return;
  // The conversion gives nothing when the text holds something that runs cannot express. The save
  // stops there, with the note still dirty and editable, so the user can remove that part.
  const std::optional<NoteRichLines> runs = NotesRichText::richRuns(textView_->textStorage());
  if (!runs) {
    statusLabel_->setStringValue("That paste (image/link/highlight) can\u2019t be saved here - remove it or Open in Notes");
    return;
  }
  if (!onSaveRich) {
    statusLabel_->setStringValue(kCouldNotSave);
    applyButtonRule();
    return;
  }
  switch (onSaveRich(*currentNoteID, *runs, editorOriginalRuns, editorOriginalText)) {
    case NoteUpdateResult::ok:
      statusLabel_->setStringValue("Saved");
      // Both bases move together, because the next rich save sends the runs and the text side by
      // side.
      editorOriginalRuns = *runs;
      editorOriginalText = NotesText::normalizedLineEnds(textView_->string());
      dirty = false;
      break;
    case NoteUpdateResult::becameRich:
      statusLabel_->setStringValue("Now has an image/attachment in Notes - Open in Notes to edit");
      break;
    case NoteUpdateResult::locked:
      statusLabel_->setStringValue(kLocked);
      richEditorMode = false;
      textView_->setEditable(false);
      break;
    case NoteUpdateResult::changedElsewhere:
      statusLabel_->setStringValue(kChangedElsewhere);
      break;
    case NoteUpdateResult::failed:
      statusLabel_->setStringValue(kCouldNotSave);
      break;
  }
  applyButtonRule();
}

// Sends one line to onAppend, and only in append-only mode. The field is emptied only on success,
// so a refused line stays there to be tried again.
void NotesPopoverViewController::appendCurrentLine() {
  if (!appendable || !currentNoteID) return;
  const std::string text = appendField_->stringValue();
  if (isBlank(text)) return;
  if (!onAppend) {
    statusLabel_->setStringValue(kCouldNotAdd);
    return;
  }
  switch (onAppend(*currentNoteID, text)) {
    case NoteAppendResult::ok: {
      appendField_->setStringValue("");
      if (!noteLoader) return;
      const platform::WeakRef<platform::ViewController> weakSelf = this;
      // The note is reloaded to show the new line. "Added" has to wait for the follow-up, because
      // applying the content sets the status text itself.
      loadNoteDetail(*currentNoteID, [weakSelf] {
        auto* self = static_cast<NotesPopoverViewController*>(weakSelf.get());
        if (!self) return;
        self->statusLabel_->setStringValue("Added");
        self->focus(self->appendField_);
      });
      return;
    }
    case NoteAppendResult::locked:
      statusLabel_->setStringValue(kLocked);
      return;
    case NoteAppendResult::becameRich:
      statusLabel_->setStringValue("Now has an image/attachment - Open in Notes to edit");
      return;
    case NoteAppendResult::failed:
      statusLabel_->setStringValue(kCouldNotAdd);
      return;
  }
}

// Ends work on the open note: saves unsaved text if the setting allows, or reports a new note left
// blank. Save results are ignored, since the user is already leaving. A second call does nothing,
// because currentNoteID is empty by then.
void NotesPopoverViewController::leaveOpenNote() {
  if (!currentNoteID) return;
  const std::string id = *currentNoteID;
  const std::string text = textView_->string();
  // Blank text is not saved on leaving, so a note whose text was deleted keeps its stored content
  // unless the user pressed Save.
  const bool blank = isBlank(text);
  // Saving on leave is on unless the setting has been switched off.
  const bool autoSave = AppSettings::shared().flag("settings.notesAutoSaveOnLeave", true);
  if (richEditorMode) {
    if (dirty && !blank && autoSave) {
      const std::optional<NoteRichLines> runs = NotesRichText::richRuns(textView_->textStorage());
      if (runs && onSaveRich) (void)onSaveRich(id, *runs, editorOriginalRuns, editorOriginalText);
    }
  } else if (editorEditable && dirty && !blank && autoSave) {
    if (onSave) (void)onSave(id, text, editorOriginalText);
  } else if (createdViaNewNoteID == id && blank) {
    if (onLeaveEditor) onLeaveEditor(id);
  }
  createdViaNewNoteID.reset();
  currentNoteID.reset();
}

// The note is left before the rows are fetched, so the save or the blank-note report comes before
// rowsProvider is asked again. The search text is kept, which brings back the same filtered list.
void NotesPopoverViewController::backToList() {
  leaveOpenNote();
  editorContainer_->setHidden(true);
  listContainer_->setHidden(false);
  reloadRows(searchField_->stringValue());
  focus(searchField_);
}

void NotesPopoverViewController::openInNotesAction() {
  if (currentNoteID && onOpenInNotes) onOpenInNotes(*currentNoteID);
}

// Cancelling leaves by the same path as the Back button, including the save on leaving. Other
// commands return false.
bool NotesPopoverViewController::textViewCommand(platform::TextViewCommand command) {
  if (command != platform::TextViewCommand::cancelOperation) return false;
  backToList();
  return true;
}
