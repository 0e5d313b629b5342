/*
 * Drives the Notes popover controller without the real Notes: the fixture stands in for its owner,
 * records what the controller asks for and answers from members a test can change. Loads do not
 * finish by themselves. Opening a note queues a completion, and finishLoad later hands it content,
 * so the state before and after the answer can be checked apart. Tests then edit through the text
 * view or the append field, save or leave, and compare the recorded strings with the controls
 * shown. Most call the controller directly; those about focus and real key presses first put its
 * view in a window.
 */
#include "notes/NotesPopoverViewController.h"

#include "notes/NotesAccessOffView.h"
#include "notes/NotesListRowCell.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesRichText.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/ScrollView.h"
#include "platform/ProcessInfo.h"
#include "platform/SearchField.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The popover content with every callback recorded and answered from the fixture.
class NotesPopoverViewControllerTest : public testsupport::WorldTest {
 protected:
  // The callbacks capture the fixture and read its members when they are called, not here, so a
  // test may change rows, saveAnswer or newID later and the next call sees the new value.
  void SetUp() override {
    WorldTest::SetUp();
    vc = std::make_unique<NotesPopoverViewController>();
    vc->rowsProvider = [this](const std::string&) {
      // The query is ignored: whatever is searched for, the same rows come back. Tests can
      // therefore expect id0 first even after typing "Note 2". The counter shows whether an action
      // read the list again.
      ++reads;
      return rows;
    };
    vc->bodyProvider = [](const std::string& id) { return "cached text of " + id; };
    // The completion is kept instead of being called, which leaves the note in its loading state
    // until the test calls finishLoad.
    vc->noteLoader = [this](const std::string& id, NotesPopoverViewController::Completion completion) {
      loads.push_back(id);
      pending.push_back(std::move(completion));
    };
    // Recorded as id, new text and the text the edit started from, for example "n|milk!|milk", so
    // one string comparison covers all three arguments.
    vc->onSave = [this](const std::string& id, const std::string& text, const std::string& original) {
      saves.push_back(id + "|" + text + "|" + original);
      return saveAnswer;
    };
    // Only the number of lines is recorded, not the styling: a styled note of one line gives
    // "n|rich|1".
    vc->onSaveRich = [this](const std::string& id, const NoteRichLines& runs, const NoteRichLines&, const std::string&) {
      saves.push_back(id + "|rich|" + std::to_string(runs.size()));
      return saveAnswer;
    };
    vc->onAppend = [this](const std::string& id, const std::string& text) {
      appends.push_back(id + "|" + text);
      return appendAnswer;
    };
    // While newID is empty this answers as a creation that failed.
    vc->onNew = [this] { return newID; };
    vc->onDelete = [this](const std::string& id) { deleted.push_back(id); };
    vc->onOpenInNotes = [this](const std::string& id) { shownInNotes.push_back(id); };
    vc->onLeaveEditor = [this](const std::string& id) { discarded.push_back(id); };
    vc->onRequestClose = [this] { ++closeRequests; };
    vc->loadViewIfNeeded();
  }
  // The controller is declared before the vectors its callbacks write to, so left to the
  // destructor it would outlive them. Resetting it here lets any callback made while it is torn
  // down still find them alive.
  void TearDown() override {
    window.reset();
    vc.reset();
    WorldTest::TearDown();
  }

  // Puts the content in a key window, so that focus moves can be seen.
  void host() {
    window = std::make_unique<Window>(Rect::make(100, 100, 360, 360), WindowStyle::borderless);
    // Ownership of the view passes to the window here, while the controller stays with the fixture
    // and goes on driving it.
    window->setContentView(vc->takeViewForHosting());
    window->makeKeyAndOrderFront();
  }
  // Numbering starts at 0, so the second row is "id1" with the title "Note 1". This only changes
  // what the provider will answer; the table keeps its old rows until the controller reloads.
  void setRows(int count) {
    rows.clear();
    for (int i = 0; i < count; ++i) rows.push_back(NotesRow{"id" + std::to_string(i), "Note " + std::to_string(i), "", false});
  }
  // Completes the oldest load still waiting.
  void finishLoad(const NoteEditorContent& content) {
    // A fatal assertion leaves only this helper, not the test that called it, so the lines after a
    // failed call still run.
    ASSERT_FALSE(pending.empty());
    // Taken out of the queue before it runs, so a load started from inside the completion is
    // simply added at the end and cannot disturb the entry being called.
    auto completion = std::move(pending.front());
    pending.erase(pending.begin());
    completion(content);
  }
  // The original equals the editable text, so the note opens clean and becomes dirty only through
  // an edit.
  static NoteEditorContent plain(const std::string& text) {
    NoteEditorContent content;
    content.editableText = text;
    content.originalText = text;
    return content;
  }
  // One line holding a single bold run. The runs and the attributed string are built from the same
  // value, so they agree when the editor opens.
  static NoteEditorContent styled(const std::string& text) {
    NoteEditorContent content;
    const NoteRichLines runs{{NoteRichRun{.text = text, .bold = true}}};
    content.richRuns = runs;
    content.richEditable = NotesRichText::attributedString(runs);
    content.originalText = text;
    return content;
  }
  // Only the drawn form is filled in. With neither an editable text nor editable runs, the editor
  // stays read-only, and appendable alone decides whether the append bar appears.
  static NoteEditorContent readOnly(bool appendable) {
    NoteEditorContent content;
    content.rich = AttributedString("drawn body");
    content.originalText = "drawn body";
    content.appendable = appendable;
    return content;
  }
  // Goes through the text view's own insertion instead of setting the string, so the controller
  // hears of the edit as it would from a person typing.
  void type(const std::string& text) { ASSERT_TRUE(vc->textView().insertText(text)); }
  void deleteBack() { ASSERT_TRUE(vc->textView().deleteBackward()); }
  bool saveShown() const { return !vc->saveButton().isHidden(); }
  bool saveEnabled() const { return vc->saveButton().isEnabled(); }
  std::string status() const { return vc->statusLabel().stringValue(); }

  std::unique_ptr<NotesPopoverViewController> vc;
  std::unique_ptr<Window> window;
  std::vector<NotesRow> rows;
  int reads = 0;
  std::vector<std::string> loads;
  // Oldest first. Leaving a note does not take its entry out, which is how a late answer can be
  // played back.
  std::vector<NotesPopoverViewController::Completion> pending;
  std::vector<std::string> saves;
  std::vector<std::string> appends;
  std::vector<std::string> deleted;
  std::vector<std::string> shownInNotes;
  std::vector<std::string> discarded;
  int closeRequests = 0;
  NoteUpdateResult saveAnswer = NoteUpdateResult::ok;
  NoteAppendResult appendAnswer = NoteAppendResult::ok;
  std::optional<std::string> newID;
};

TEST_F(NotesPopoverViewControllerTest, TheListScreenIsLaidOutFromItsConstraints) {
  const std::unique_ptr<View> root = vc->takeViewForHosting();
  EXPECT_EQ(root->frame(), Rect::make(0, 0, 360, 360));
  EXPECT_FALSE(vc->listContainer().isHidden());
  EXPECT_TRUE(vc->editorContainer().isHidden());
  EXPECT_EQ(vc->searchField().placeholderString(), "Search Notes");
  // The origin is at the bottom left: 322 + 28 is 350, which leaves 10 points above the field, and
  // 360 less 12 on both sides gives the width of 336.
  EXPECT_EQ(vc->searchField().frame(), Rect::make(12, 322, 336, 28));
  EXPECT_EQ(vc->tableView().rowHeight(), 46);
  EXPECT_TRUE(vc->tableView().refusesFirstResponder());
  EXPECT_EQ(vc->newNoteButton().title(), "\uFF0B New Note");
  EXPECT_EQ(vc->newNoteButton().frame().minX(), 10);
  EXPECT_EQ(vc->newNoteButton().frame().minY(), 10);
  EXPECT_EQ(vc->openNotesButton().frame().maxX(), 350);
  EXPECT_EQ(vc->openNotesButton().frame().midY(), vc->newNoteButton().frame().midY());
  // The table fills what the search field and the buttons leave, between the two separators.
  EXPECT_EQ(vc->scrollView().frame().maxY(), 322 - 9 - 1);
  // Measured from the button's top edge because the button's height is not fixed by this test; the
  // upper edge above is a plain 312.
  EXPECT_EQ(vc->scrollView().frame().minY(), vc->newNoteButton().frame().maxY() + 8 + 1);
  EXPECT_EQ(vc->backButton().title(), "\u2039 Notes");
  EXPECT_EQ(vc->saveButton().frame().maxX(), vc->openInNotesButton().frame().minX() - 8);
  EXPECT_EQ(vc->appendBarHeight, 0);
}

// The cases fix an order of precedence: rows hide both messages, then loading wins over refused
// access, refused access over a query, and a query over the general wording.
TEST_F(NotesPopoverViewControllerTest, EveryReloadSelectsTheFirstRowOrWordsTheEmptyList) {
  struct Case {
    const char* name;
    int rowCount;
    bool loading;
    bool denied;
    std::string query;
    bool labelShown;
    std::string label;
    bool accessOffShown;
  };
  // Only spaces are ignored when deciding whether there is a query: "   " counts as none, while
  // "\n" counts as one and gives the no-match wording.
  const Case cases[] = {
      {"rows", 3, false, true, "", false, "", false},
      {"loading beats denied", 0, true, true, "", true, "Loading Your Notes\u2026", false},
      {"refused", 0, false, true, "groceries", false, "", true},
      {"no match", 0, false, false, "groceries", true, "No Matching Notes", false},
      {"spaces are no query", 0, false, false, "   ", true, "No Notes Found In Apple Notes", false},
      {"a line break is a query", 0, false, false, "\n", true, "No Matching Notes", false},
      {"no notes", 0, false, false, "", true, "No Notes Found In Apple Notes", false},
  };
  for (const Case& c : cases) {
    setRows(c.rowCount);
    vc->loading = c.loading;
    vc->denied = c.denied;
    // Clears the selection left by the previous case, so a selected row 0 can only come from the
    // reload.
    vc->tableView().selectRow(-1);
    vc->reloadRows(c.query);
    EXPECT_EQ(vc->lastQuery, c.query) << c.name;
    EXPECT_EQ(vc->tableView().selectedRow(), c.rowCount > 0 ? 0 : -1) << c.name;
    EXPECT_EQ(!vc->emptyLabel().isHidden(), c.labelShown) << c.name;
    // The wording is compared only while the label shows; a hidden label may hold any text.
    if (c.labelShown) {
      EXPECT_EQ(vc->emptyLabel().stringValue(), c.label) << c.name;
    }
    EXPECT_EQ(!vc->accessOff().isHidden(), c.accessOffShown) << c.name;
  }
}

TEST_F(NotesPopoverViewControllerTest, TheFirstNineRowsCarryTheirShortcut) {
  setRows(10);
  vc->reloadRows("");
  for (int row = 0; row < 10; ++row) {
    vc->tableView().scrollRowToVisible(row);  // only rows in view have cells
    const auto* cell = dynamic_cast<const NotesListRowCell*>(vc->tableView().viewAtRow(row));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleText, "Note " + std::to_string(row));
    // Shortcuts count from 1, so row 8 carries 9 and row 9, the tenth, carries none.
    EXPECT_EQ(cell->shortcut, row < 9 ? std::optional<int>(row + 1) : std::nullopt) << row;
  }
}

TEST_F(NotesPopoverViewControllerTest, SearchFieldKeysMoveOpenClearAndClose) {
  setRows(3);
  vc->reloadRows("");
  vc->tableView().selectRow(-1);
  // Nothing selected counts as the first row, so Down goes to the second.
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveDown));
  EXPECT_EQ(vc->tableView().selectedRow(), 1);
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveDown));
  // The first of these two presses reaches row 2, the last; the second finds no row below and
  // stays there. The key still counts as handled.
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveDown));
  EXPECT_EQ(vc->tableView().selectedRow(), 2);
  vc->selectRow(0);
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveUp));
  EXPECT_EQ(vc->tableView().selectedRow(), 0);

  // Typing reloads and selects the first row; Return opens it.
  vc->searchField().setStringValue("Note 2");
  // The test reports the change itself after setting the text, standing in for what typing would
  // do.
  vc->controlTextDidChange();
  EXPECT_EQ(vc->lastQuery, "Note 2");
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::insertNewline));
  EXPECT_EQ(vc->currentNoteID, "id0");
  // The query survives the visit to the editor, so the field still holds "Note 2" for the first
  // Escape to clear.
  vc->backToList();

  // Escape empties the field first, then asks to close.
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::cancelOperation));
  EXPECT_EQ(vc->searchField().stringValue(), "");
  EXPECT_EQ(vc->lastQuery, "");
  EXPECT_EQ(closeRequests, 0);
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::cancelOperation));
  EXPECT_EQ(closeRequests, 1);

  // Both arrows are swallowed on an empty list.
  setRows(0);
  vc->reloadRows("");
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveDown));
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::moveUp));
  // Return is also taken on an empty list, but no note opens.
  EXPECT_TRUE(vc->searchFieldCommand(SearchFieldCommand::insertNewline));
  EXPECT_EQ(vc->currentNoteID, std::nullopt);
}

TEST_F(NotesPopoverViewControllerTest, ShortcutsOpenOnlyExistingRowsOnTheList) {
  setRows(2);
  vc->reloadRows("");
  // With two rows the valid digits are 1 and 2. Both 3 and 0 are turned down, and 2 opens the row
  // at index 1.
  EXPECT_FALSE(vc->openShortcut(3));
  EXPECT_FALSE(vc->openShortcut(0));
  EXPECT_TRUE(vc->openShortcut(2));
  EXPECT_EQ(vc->currentNoteID, "id1");
  // The editor shows: digits are no longer taken.
  EXPECT_FALSE(vc->openShortcut(1));
}

TEST_F(NotesPopoverViewControllerTest, TheContextMenuFollowsTheClickedRow) {
  setRows(2);
  rows[1].locked = true;
  vc->reloadRows("");
  Menu& menu = *vc->tableView().menu();
  // Rows are 46 points high, so row * 46 + 10 lands inside the row. Row 5 gives 240, below the 92
  // points that two rows fill, and so hits no row.
  auto rightClickRow = [&](int row) {
    Event event;
    event.type = EventType::rightMouseDown;
    event.locationInWindow = vc->tableView().convertToWindow(Point{20, row * 46.0 + 10});
    vc->tableView().rightMouseDown(event);
  };
  // Turns the menu into plain strings, with "---" for a separator and a suffix for a disabled
  // item, so one comparison covers order, titles and state.
  auto titles = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      const MenuItem& item = *menu.item(i);
      out.push_back(item.isSeparatorItem() ? "---" : item.title() + (item.isEnabled() ? "" : " (disabled)"));
    }
    return out;
  };

  rightClickRow(0);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Open In Notes", "---", "Delete Note"}));
  // These references are used up before the next right click, which gives the same menu other
  // items.
  MenuItem& remove = *menu.item(2);
  ASSERT_TRUE(remove.hasSubmenu());
  ASSERT_EQ(remove.submenu()->numberOfItems(), 1u);
  MenuItem& move = *remove.submenu()->item(0);
  // Deleting takes a second step through the submenu; the locked row below gets a disabled item in
  // its place.
  EXPECT_EQ(move.title(), "Move To Recently Deleted");
  move.action()(move);
  EXPECT_EQ(deleted, std::vector<std::string>{"id0"});
  menu.item(0)->action()(*menu.item(0));
  EXPECT_EQ(shownInNotes, std::vector<std::string>{"id0"});

  rightClickRow(1);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Open In Notes", "---", "Delete - Unlock In Notes First (disabled)"}));

  rightClickRow(5);
  EXPECT_EQ(menu.numberOfItems(), 0u);
}

TEST_F(NotesPopoverViewControllerTest, NewNoteEmptiesTheSearchAndOpensTheNote) {
  setRows(3);
  vc->searchField().setStringValue("Note");
  vc->controlTextDidChange();
  // Taken after the search has read the list, so any later rise comes from newNote.
  const int readsBefore = reads;
  // A failed script leaves the list as it was.
  vc->newNote();
  EXPECT_EQ(vc->searchField().stringValue(), "Note");
  EXPECT_TRUE(vc->editorContainer().isHidden());

  newID = "new1";
  vc->newNote();
  EXPECT_EQ(vc->searchField().stringValue(), "");
  // Emptying the search for the new note does not read the list again: the editor covers it at
  // once.
  EXPECT_EQ(reads, readsBefore);
  EXPECT_EQ(vc->currentNoteID, "new1");
  // Remembered so that leaving the note while it is still blank can throw it away.
  EXPECT_EQ(vc->createdViaNewNoteID, "new1");
  EXPECT_FALSE(vc->editorContainer().isHidden());
  EXPECT_TRUE(vc->listContainer().isHidden());
}

TEST_F(NotesPopoverViewControllerTest, OpeningShowsTheListTextThenTheModeTheContentAllows) {
  struct Case {
    const char* name;
    NoteEditorContent content;
    bool editable;
    bool rich;
    bool saveShown;
    bool appendShown;
    std::string status;
    std::string text;
  };
  // The first case is content with nothing filled in: the cached text stays, read-only and without
  // a status. In the others the loaded text replaces it.
  const Case cases[] = {
      {"empty", NoteEditorContent{}, false, true, false, false, "", "cached text of n"},
      {"plain", plain("one\ntwo"), true, false, true, false, "", "one\ntwo"},
      {"styled", styled("bold"), true, true, true, false, "", "bold"},
      {"read-only", readOnly(false), false, true, false, false, "Formatted note - Open in Notes to edit", "drawn body"},
      {"appendable", readOnly(true), false, true, false, true, "Formatted note - appends only", "drawn body"},
  };
  for (const Case& c : cases) {
    vc->openNote("n");
    EXPECT_EQ(vc->textView().string(), "cached text of n") << c.name;
    EXPECT_FALSE(vc->textView().isEditable()) << c.name;
    EXPECT_FALSE(saveShown()) << c.name;
    finishLoad(c.content);
    EXPECT_EQ(vc->textView().isEditable(), c.editable) << c.name;
    EXPECT_EQ(vc->textView().isRichText(), c.rich) << c.name;
    EXPECT_EQ(saveShown(), c.saveShown) << c.name;
    // Even where Save is shown it starts disabled, because nothing has been edited yet.
    EXPECT_FALSE(saveEnabled()) << c.name;
    EXPECT_EQ(!vc->appendBar().isHidden(), c.appendShown) << c.name;
    EXPECT_EQ(vc->appendBarHeight, c.appendShown ? 34 : 0) << c.name;
    EXPECT_EQ(status(), c.status) << c.name;
    EXPECT_EQ(vc->textView().string(), c.text) << c.name;
    vc->backToList();
  }
}

// For plain text dirty is the result of a comparison with the original, not a record that
// something was typed.
TEST_F(NotesPopoverViewControllerTest, PlainEditsAreDirtyOnlyWhileTheTextDiffers) {
  vc->openNote("n");
  finishLoad(plain("milk"));
  type("x");
  EXPECT_TRUE(saveEnabled());
  deleteBack();
  EXPECT_FALSE(vc->dirty);
  EXPECT_FALSE(saveEnabled());
  // Trailing line ends are not compared.
  type("\n\n");
  EXPECT_FALSE(saveEnabled());
  // Command-S with nothing changed writes nothing.
  vc->saveCurrent();
  EXPECT_TRUE(saves.empty());
  // The text is now "milk\n\neggs". The line ends are no longer trailing, so they count as part of
  // the change.
  type("eggs");
  EXPECT_TRUE(saveEnabled());
}

// Unlike plain text, styled text is not compared with the original: typing "x" and deleting it
// restores the letters but leaves the note dirty.
TEST_F(NotesPopoverViewControllerTest, StyledEditsAreDirtyOnAnyEdit) {
  vc->openNote("n");
  finishLoad(styled("bold"));
  type("x");
  deleteBack();
  EXPECT_TRUE(vc->dirty);
  EXPECT_TRUE(saveEnabled());
}

TEST_F(NotesPopoverViewControllerTest, EveryPlainSaveAnswerIsWordedWithItsControls) {
  struct Case {
    NoteUpdateResult answer;
    std::string status;
    bool editableAfter;
    bool saveShown;
    bool saveEnabled;
  };
  // Answers that make the note read-only also hide Save, while a conflict or a failure keeps the
  // edit open with Save enabled, so the person can try again.
  const Case cases[] = {
      {NoteUpdateResult::ok, "Saved", true, true, false},
      {NoteUpdateResult::becameRich, "Now formatted in Notes - Open in Notes to edit", false, false, false},
      {NoteUpdateResult::locked, "Locked in Notes - Open in Notes", false, false, false},
      {NoteUpdateResult::changedElsewhere, "Changed in Notes since you opened it - Open in Notes to reconcile", true, true,
       true},
      {NoteUpdateResult::failed, "Couldn\u2019t save - try Open in Notes", true, true, true},
  };
  for (const Case& c : cases) {
    saves.clear();
    saveAnswer = c.answer;
    vc->openNote("n");
    finishLoad(plain("milk"));
    // The trailing line end is passed to the save as typed, but it is left out of the new
    // original, which becomes "milk and eggs". Line ends at the end are not compared, so the note
    // is clean.
    type(" and eggs\r\n");
    vc->saveCurrent();
    EXPECT_EQ(saves, std::vector<std::string>{"n|milk and eggs\r\n|milk"});
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(vc->textView().isEditable(), c.editableAfter) << c.status;
    EXPECT_EQ(saveShown(), c.saveShown) << c.status;
    EXPECT_EQ(saveEnabled(), c.saveEnabled) << c.status;
    if (c.answer == NoteUpdateResult::ok) {
      EXPECT_EQ(vc->editorOriginalText, "milk and eggs");
    }
    // A refused or kept edit is not written again on leaving with the setting off.
    Defaults::standard().set("settings.notesAutoSaveOnLeave", false);
    vc->backToList();
    Defaults::standard().remove("settings.notesAutoSaveOnLeave");
  }
}

TEST_F(NotesPopoverViewControllerTest, EveryStyledSaveAnswerIsWordedWithItsControls) {
  struct Case {
    NoteUpdateResult answer;
    std::string status;
    bool editableAfter;
    bool saveEnabled;
  };
  // becameRich differs from the plain case: the styled editor stays editable with Save enabled,
  // and the wording speaks of an image or attachment.
  const Case cases[] = {
      {NoteUpdateResult::ok, "Saved", true, false},
      {NoteUpdateResult::becameRich, "Now has an image/attachment in Notes - Open in Notes to edit", true, true},
      {NoteUpdateResult::locked, "Locked in Notes - Open in Notes", false, false},
      {NoteUpdateResult::changedElsewhere, "Changed in Notes since you opened it - Open in Notes to reconcile", true, true},
      {NoteUpdateResult::failed, "Couldn\u2019t save - try Open in Notes", true, true},
  };
  // Three of the answers leave the edit dirty with Save enabled; with the setting on, going back
  // to the list would write it a second time.
  Defaults::standard().set("settings.notesAutoSaveOnLeave", false);
  for (const Case& c : cases) {
    saves.clear();
    saveAnswer = c.answer;
    vc->openNote("n");
    finishLoad(styled("bold"));
    type("er");
    vc->saveCurrent();
    EXPECT_EQ(saves, std::vector<std::string>{"n|rich|1"});
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(vc->textView().isEditable(), c.editableAfter) << c.status;
    EXPECT_EQ(saveEnabled(), c.saveEnabled) << c.status;
    vc->backToList();
  }
}

TEST_F(NotesPopoverViewControllerTest, AStyledTextANoteCannotHoldIsRefusedBeforeAnyWrite) {
  vc->openNote("n");
  finishLoad(styled("bold"));
  AttributedString pasted("picture");
  TextAttributes attachment;
  attachment.attachment = TextAttachment{};
  pasted.setAttributes(TextRange{0, 7}, attachment);
  // Puts the attachment straight into the storage, past the normal insertion, so the change has to
  // be reported by hand on the next line.
  vc->textView().textStorage().replace(TextRange{0, 0}, pasted);
  vc->textDidChange();
  vc->saveCurrent();
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(status(), "That paste (image/link/highlight) can\u2019t be saved here - remove it or Open in Notes");
  // The refusal keeps the edit, so it can still be saved once the attachment has been removed.
  EXPECT_TRUE(vc->dirty);
}

TEST_F(NotesPopoverViewControllerTest, AppendingWordsEachAnswerAndReloadsAfterSuccess) {
  host();
  vc->openNote("n");
  finishLoad(readOnly(true));
  EXPECT_EQ(window->firstResponder(), &vc->appendField());

  // A blank line is not sent.
  vc->appendField().setStringValue("  ");
  vc->appendCurrentLine();
  EXPECT_TRUE(appends.empty());

  struct Case {
    NoteAppendResult answer;
    std::string status;
  };
  const Case refusals[] = {
      {NoteAppendResult::locked, "Locked in Notes - Open in Notes"},
      {NoteAppendResult::becameRich, "Now has an image/attachment - Open in Notes to edit"},
      {NoteAppendResult::failed, "Couldn\u2019t add line - try Open in Notes"},
  };
  for (const Case& c : refusals) {
    appendAnswer = c.answer;
    vc->appendField().setStringValue("x");
    vc->appendCurrentLine();
    EXPECT_EQ(status(), c.status);
    // A refused line stays in the field, so it need not be typed again.
    EXPECT_EQ(vc->appendField().stringValue(), "x") << c.status;
  }

  appendAnswer = NoteAppendResult::ok;
  appends.clear();
  // The field still holds "x" from the last refusal, and that is the line sent now.
  vc->appendCurrentLine();
  EXPECT_EQ(appends, std::vector<std::string>{"n|x"});
  EXPECT_EQ(vc->appendField().stringValue(), "");
  // The first load came from opening the note, the second from the successful append, which
  // fetches the body again to show the new line.
  EXPECT_EQ(loads.size(), 2u);
  // Moves the focus away first; otherwise the last check would pass even if the reload did not
  // return it to the append field.
  window->makeFirstResponder(&vc->textView());
  finishLoad(readOnly(true));
  // After an append this replaces the usual "Formatted note - appends only" once the reload has
  // finished.
  EXPECT_EQ(status(), "Added");
  EXPECT_EQ(window->firstResponder(), &vc->appendField());
}

TEST_F(NotesPopoverViewControllerTest, LeavingSavesOnlyDirtyNonBlankTextWhileTheSettingIsOn) {
  struct Case {
    const char* name;
    std::optional<bool> autoSave;
    std::string typed;
    bool wipe;
    bool saved;
  };
  const Case cases[] = {
      {"setting absent means on", std::nullopt, " more", false, true},
      {"setting on", true, " more", false, true},
      {"setting off", false, " more", false, false},
      {"emptied text is never saved", true, "", true, false},
  };
  for (const Case& c : cases) {
    saves.clear();
    if (c.autoSave) {
      Defaults::standard().set("settings.notesAutoSaveOnLeave", *c.autoSave);
    } else {
      // Removing the key differs from storing false: an absent setting counts as on.
      Defaults::standard().remove("settings.notesAutoSaveOnLeave");
    }
    vc->openNote("n");
    finishLoad(plain("milk"));
    if (!c.typed.empty()) type(c.typed);
    if (c.wipe) {
      // Selects the whole text so that one backward delete empties it. The note is then dirty but
      // blank, and leaving must not overwrite the stored note with nothing.
      vc->textView().setSelectedRange(TextRange{0, vc->textView().string().size()});
      deleteBack();
    }
    vc->backToList();
    EXPECT_EQ(saves.size(), c.saved ? 1u : 0u) << c.name;
    EXPECT_EQ(vc->currentNoteID, std::nullopt) << c.name;
    // These notes were opened, not created through New Note, so even the emptied one is not
    // discarded.
    EXPECT_TRUE(discarded.empty()) << c.name;
  }
}

TEST_F(NotesPopoverViewControllerTest, ABlankNewNoteIsThrownAwayOnLeavingButASavedOneStays) {
  newID = "new1";
  vc->newNote();
  finishLoad(plain(""));
  // Spaces and line ends alone still count as blank, so the note is discarded instead of saved.
  type("  \n\n");
  vc->backToList();
  EXPECT_EQ(discarded, std::vector<std::string>{"new1"});
  EXPECT_TRUE(saves.empty());

  discarded.clear();
  vc->newNote();
  finishLoad(plain(""));
  type("shopping");
  vc->saveCurrent();
  // A successful save ends the note's status as newly created. Without that, emptying it
  // afterwards and leaving would delete a note the person had saved.
  EXPECT_EQ(vc->createdViaNewNoteID, std::nullopt);
  vc->textView().setSelectedRange(TextRange{0, vc->textView().string().size()});
  deleteBack();
  vc->leaveOpenNote();
  EXPECT_TRUE(discarded.empty());
}

TEST_F(NotesPopoverViewControllerTest, ALateLoadForANoteNoLongerOpenIsDropped) {
  vc->openNote("first");
  // Going back does not cancel the load, so the completion for "first" is still waiting when
  // "second" opens.
  vc->backToList();
  vc->openNote("second");
  // Completes the oldest load, the one for "first". It must not replace the text of "second" or
  // make it editable.
  finishLoad(plain("stale"));
  EXPECT_EQ(vc->textView().string(), "cached text of second");
  EXPECT_FALSE(vc->editorEditable);
  finishLoad(plain("fresh"));
  EXPECT_EQ(vc->textView().string(), "fresh");
}

TEST_F(NotesPopoverViewControllerTest, EscapeInTheTextGoesBackThenTheSearchFieldClearsAndCloses) {
  host();
  setRows(2);
  vc->searchField().setStringValue("Note");
  vc->controlTextDidChange();
  vc->openNote("id0");
  finishLoad(plain("milk"));
  Event escape;
  escape.type = EventType::keyDown;
  escape.keyCode = KeyCode::escape;
  EXPECT_TRUE(vc->textView().keyDown(escape));
  EXPECT_TRUE(vc->editorContainer().isHidden());
  EXPECT_FALSE(vc->listContainer().isHidden());
  EXPECT_EQ(window->firstResponder(), &vc->searchField());
  // The query typed before the note was opened is still there, so this Escape clears it and only
  // the next one asks to close.
  EXPECT_TRUE(vc->searchField().keyDown(escape));
  EXPECT_EQ(vc->searchField().stringValue(), "");
  EXPECT_EQ(closeRequests, 0);
  EXPECT_TRUE(vc->searchField().keyDown(escape));
  EXPECT_EQ(closeRequests, 1);
}

TEST_F(NotesPopoverViewControllerTest, CommandSSavesThroughTheKeyWindow) {
  host();
  vc->openNote("n");
  finishLoad(plain("milk"));
  Event save;
  save.type = EventType::keyDown;
  save.characters = "s";
  save.charactersIgnoringModifiers = "s";
  save.modifierFlags = ModifierFlag::command;
  // Nothing changed: the disabled button takes no key.
  EXPECT_FALSE(window->performKeyEquivalent(save));
  type("!");
  EXPECT_TRUE(window->performKeyEquivalent(save));
  EXPECT_EQ(saves, std::vector<std::string>{"n|milk!|milk"});
}

TEST_F(NotesPopoverViewControllerTest, OpenInNotesAndOpenNotesAskTheOwner) {
  // With no note open there is no id to pass on, so the owner is not asked.
  vc->openInNotesAction();
  EXPECT_TRUE(shownInNotes.empty());
  vc->openNote("n");
  vc->openInNotesAction();
  EXPECT_EQ(shownInNotes, std::vector<std::string>{"n"});
  vc->openNotesApp();
  EXPECT_EQ(closeRequests, 1);
  // Opening the settings also asks for the popover to close, which brings the count to 2.
  vc->accessOff().openSettings();
  EXPECT_EQ(closeRequests, 2);
}

// The editor's text view as a person meets it, typed into through the keyboard: lines wrap at the
// popover's width, the caret stays in view, undo goes back to the loaded text (clean again), and
// in rich mode Command-B acts on the selection the arrows made.
TEST_F(NotesPopoverViewControllerTest, TheEditorsTextWrapsKeepsTheCaretInViewUndoesAndStylesTheSelection) {
  // In a window that takes the keyboard, as the popover's does.
  window = std::make_unique<Window>(Rect::make(100, 100, 360, 360), WindowStyle::titled);
  window->setContentView(vc->takeViewForHosting());
  window->makeKeyAndOrderFront();
  // The keys below go through the driver instead of straight to the view, so the test's own
  // process is made the active application first.
  driver.activateApp(ProcessInfo::processIdentifier());
  vc->openNote("n");
  const std::string loaded = "A line of a note that is long enough to run past the popover's edge, twice over, as notes do.";
  finishLoad(plain(loaded));
  TextView& text = vc->textView();
  window->makeFirstResponder(&text);
  const std::vector<std::string> expected =
      TextLayout::wrap(loaded, Font{13}, text.frame().width() - 2 * text.textContainerInset().width);
  // With a single line the comparison below would say nothing about wrapping.
  ASSERT_GT(expected.size(), 1u);
  const std::vector<TextRange> lines = text.lineRanges();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(loaded.substr(lines[i].location, lines[i].length), expected[i]);

  // Command-Down puts the caret at the end of the text, so the new lines go after the loaded note.
  driver.pressKey(KeyCode::downArrow, ModifierFlag::command);
  for (int i = 0; i < 20; ++i) driver.typeText("\nanother line");
  EXPECT_TRUE(saveEnabled());
  // Two steps up: the text view sits in the scroll view's content view, which sits in the scroll
  // view.
  auto* scroll = dynamic_cast<ScrollView*>(text.superview()->superview());
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(text.frame().height(), scroll->contentView().frame().height()) << "the text view grew with its text";
  const Rect caret = text.caretRect();
  EXPECT_GE(caret.minY(), scroll->documentVisibleRect().minY());
  EXPECT_LE(caret.maxY(), scroll->documentVisibleRect().maxY());
  // One undo takes back all twenty typed lines together, not just the last.
  driver.pressKey(6, ModifierFlag::command);  // Z
  EXPECT_EQ(text.string(), loaded);
  EXPECT_FALSE(vc->dirty) << "undone back to the loaded text, the note is clean again";
  EXPECT_FALSE(saveEnabled());

  vc->openNote("r");
  finishLoad(styled("bold words here"));
  window->makeFirstResponder(&text);
  driver.pressKey(KeyCode::upArrow, ModifierFlag::command);
  driver.pressKey(KeyCode::rightArrow, ModifierFlag::option);
  // Option-Right stopped after "bold" at 4; extending by a word adds " words", six characters,
  // which gives the range 4 to 10.
  driver.pressKey(KeyCode::rightArrow, ModifierFlag::option | ModifierFlag::shift);
  ASSERT_EQ(text.selectedRanges().front(), (TextRange{4, 6}));
  driver.pressKey(11, ModifierFlag::command);  // B
  // A character without a font attribute counts as the default font.
  const auto bold = [&](std::size_t at) { return text.textStorage().attributes(at).font.value_or(TextFont{}).bold; };
  EXPECT_TRUE(bold(0));
  EXPECT_FALSE(bold(5)) << "the selection, whose first character was bold, lost its bold";
  // Index 11 is the "h" of "here", just past the selection and the space after it, so it shows
  // that the change stayed inside the range.
  EXPECT_TRUE(bold(11));
  EXPECT_TRUE(vc->dirty);
  driver.pressKey(6, ModifierFlag::command);  // Z
  EXPECT_TRUE(bold(5)) << "and undo gave it back";
}

}  // namespace
