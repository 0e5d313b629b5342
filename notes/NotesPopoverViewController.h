/*
 * Declares one controller that lists and filters notes and edits the one chosen, with its state in
 * public fields and its views behind accessors. reloadRows fills rows from rowsProvider. openNote
 * puts the chosen id in currentNoteID, shows bodyProvider's text and lets noteLoader's content set
 * the mode. The mode flags then decide what Save, the append bar and leaveOpenNote do. An open
 * note should be left through leaveOpenNote before currentNoteID is cleared, or its unsaved text
 * is dropped.
 */
#pragma once

#include "notes/NoteAppendResult.h"
#include "notes/NoteEditorContent.h"
#include "notes/NoteRichRun.h"
#include "notes/NoteUpdateResult.h"
#include "notes/NotesRow.h"
#include "platform/Menu.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NotesAccessOffView;
class NotesPreviewTextView;

namespace platform {
// Declarations are enough here because the class only points or refers to these views; the source
// files include the full types.
class Button;
class ScrollView;
class SearchField;
class TextField;
class View;
// A scoped enum can be declared without its values because its underlying type is int by default.
// The full definition must keep that type.
enum class SearchFieldCommand;
enum class TextViewCommand;
}  // namespace platform

// The notes popover's content: a list screen (search field, the filtered notes, "＋ New Note"
// and "Open Notes") and an editor screen for one note, exactly one of them showing. It never
// talks to Notes: every read and write goes through a callback its owner sets, and an unset
// callback is skipped. Main thread only.
class NotesPopoverViewController : public platform::ViewController,
                                   public platform::TableViewDelegate,
                                   public platform::MenuDelegate {
 public:
  static constexpr const char* kNewNoteTitle = "\uFF0B New Note";
  static constexpr const char* kBackTitle = "\u2039 Notes";
  static constexpr const char* kNotesBundleID = "com.apple.Notes";

  using Completion = std::function<void(const NoteEditorContent&)>;

  NotesPopoverViewController();
  ~NotesPopoverViewController() override;

  // The order returned is the order shown, and it also decides which shortcut number each note
  // gets.
  std::function<std::vector<NotesRow>(const std::string& query)> rowsProvider;
  std::function<std::string(const std::string& noteID)> bodyProvider;
  // May answer later or at once. An answer for a note that is no longer open is dropped.
  std::function<void(const std::string& noteID, Completion completion)> noteLoader;
  std::function<NoteUpdateResult(const std::string& noteID, const std::string& text, const std::string& originalText)>
      onSave;
  std::function<NoteUpdateResult(const std::string& noteID, const NoteRichLines& runs, const NoteRichLines& originalRuns,
                                 const std::string& originalText)>
      onSaveRich;
  std::function<NoteAppendResult(const std::string& noteID, const std::string& text)> onAppend;
  // Returns the new note's id, or nothing when none was made.
  std::function<std::optional<std::string>()> onNew;
  std::function<void(const std::string& noteID)> onDelete;
  std::function<void(const std::string& noteID)> onOpenInNotes;
  // Called for a note made by newNote and left blank, so the owner can discard it; not called on
  // every leave.
  std::function<void(const std::string& noteID)> onLeaveEditor;
  std::function<void()> onRequestClose;

  // Read when the screens are laid out, so set these before the view loads.
  double width = 360;
  double height = 360;
  double rowHeight = 46;
  std::vector<NotesRow> rows;
  // The owner sets loading and denied. Only reloadRows reads them, so a change shows after its
  // next call.
  bool loading = false;
  bool denied = false;
  std::string lastQuery;
  // The append bar's height: 34 while it shows, else 0 (none before the view is built).
  std::optional<double> appendBarHeight;
  // Holds an id while a note is open. Saves, appends and late loads all check it.
  std::optional<std::string> currentNoteID;
  // At most one of editorEditable, richEditorMode and appendable is true; with none set the note
  // is read-only.
  bool editorEditable = false;
  bool richEditorMode = false;
  // The runs as loaded or last saved, sent with a rich save as its base.
  NoteRichLines editorOriginalRuns;
  bool appendable = false;
  std::string editorOriginalText;
  bool dirty = false;
  // Set only between newNote and the first non-blank plain save, the next opening or the leave.
  std::optional<std::string> createdViaNewNoteID;
  bool contextMenuIsOpen = false;

  // The views exist from construction on; `loadView` places them.
  platform::View& listContainer() const { return *listContainer_; }
  platform::SearchField& searchField() const { return *searchField_; }
  platform::ScrollView& scrollView() const { return *scrollView_; }
  platform::TableView& tableView() const { return *tableView_; }
  platform::TextField& emptyLabel() const { return *emptyLabel_; }
  NotesAccessOffView& accessOff() const { return *accessOff_; }
  platform::Button& newNoteButton() const { return *newNoteButton_; }
  platform::Button& openNotesButton() const { return *openNotesButton_; }
  platform::View& editorContainer() const { return *editorContainer_; }
  NotesPreviewTextView& textView() const { return *textView_; }
  platform::Button& backButton() const { return *backButton_; }
  platform::Button& saveButton() const { return *saveButton_; }
  platform::Button& openInNotesButton() const { return *openInNotesButton_; }
  platform::TextField& statusLabel() const { return *statusLabel_; }
  platform::View& appendBar() const { return *appendBar_; }
  platform::TextField& appendField() const { return *appendField_; }
  platform::Button& addButton() const { return *addButton_; }

  // List screen.
  void reloadRows(const std::string& query);
  void selectRow(int index);
  void resetToList();
  // Opens row n (from 1) while the list shows; false when there is no such row.
  [[nodiscard]] bool openShortcut(int n);
  void rowClicked();
  void newNote();
  void openNotesApp();
  void openClickedRow(const platform::MenuItem& item);
  void deleteClickedRow(const platform::MenuItem& item);
  void controlTextDidChange();
  bool searchFieldCommand(platform::SearchFieldCommand command);

  // Editor screen.
  void openNote(const std::string& id);
  void leaveOpenNote();
  void backToList();
  void saveCurrent();
  void saveRichCurrent();
  void appendCurrentLine();
  void openInNotesAction();
  void textDidChange();
  bool textViewCommand(platform::TextViewCommand command);

  int numberOfRows(platform::TableView&) override { return static_cast<int>(rows.size()); }
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  void menuNeedsUpdate(platform::Menu& menu) override;
  void menuWillOpen(platform::Menu&) override { contextMenuIsOpen = true; }
  void menuDidClose(platform::Menu&) override { contextMenuIsOpen = false; }

 protected:
  // Gives root_ away, so it must not run twice.
  std::unique_ptr<platform::View> loadView() override;

 private:
  void buildListScreen();
  void buildEditorScreen();
  // The screens' small push buttons. The popover shows while another application stays in
  // front, so they act on the click that also brings it forward, as a drop-down's controls do.
  static std::unique_ptr<platform::Button> smallPushButton(std::string title);
  void layoutListScreen();
  void layoutEditorScreen();
  void focus(platform::View* view);
  void loadNoteDetail(const std::string& id, std::function<void()> then);
  void applyLoadedContent(const NoteEditorContent& content);
  void setEditorPlainText(const std::string& text);
  void applyButtonRule();
  void applyAppendBarRule();
  // Says only that the mode allows saving; applyButtonRule also needs dirty to enable the button.
  bool canSave() const { return editorEditable || richEditorMode; }

  // Owns the view tree until loadView passes it on. The pointers below never own anything and are
  // set once, during construction.
  std::unique_ptr<platform::View> root_;
  platform::View* listContainer_ = nullptr;
  platform::SearchField* searchField_ = nullptr;
  platform::View* topSeparator_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  platform::TableView* tableView_ = nullptr;
  platform::View* bottomSeparator_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  NotesAccessOffView* accessOff_ = nullptr;
  platform::Button* newNoteButton_ = nullptr;
  platform::Button* openNotesButton_ = nullptr;
  platform::View* editorContainer_ = nullptr;
  platform::Button* backButton_ = nullptr;
  platform::Button* saveButton_ = nullptr;
  platform::Button* openInNotesButton_ = nullptr;
  platform::TextField* statusLabel_ = nullptr;
  platform::ScrollView* textScroll_ = nullptr;
  NotesPreviewTextView* textView_ = nullptr;
  platform::View* appendBar_ = nullptr;
  platform::TextField* appendField_ = nullptr;
  platform::Button* addButton_ = nullptr;
};
