/*
 * Checks two pure decisions: which form of editing a note's body allows, and whether the dropdown
 * opens on the pinned note or on the list. NoteEditorContentPlan::fromDetail takes the body, plain
 * text and attachment count, and formOf reduces its result to a single form to compare.
 */
#include "notes/NoteEditorContentPlan.h"

#include "notes/NotesDropdownTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

enum class Form { readOnly, appendable, plain, styled };

// The order matters: styled needs both the permission and the runs, and appendable is looked at
// last, so content with editable text counts as plain.
Form formOf(const NoteEditorContent& content) {
  if (content.richEditable && content.richRuns) return Form::styled;
  if (content.editableText) return Form::plain;
  return content.appendable ? Form::appendable : Form::readOnly;
}

TEST(NoteEditorContentPlanTest, EachBodyGetsTheOneFormItAllows) {
  struct Case {
    const char* name;
    std::string body;
    std::string plaintext;
    int attachments;
    Form form;
  };
  const Case cases[] = {
      {"plain lines", "<div>Milk</div><div>eggs</div>", "Milk\neggs", 0, Form::plain},
      {"formatting", "<div>Trip</div><div><b>Flights</b> booked</div>", "Trip\nFlights booked", 0, Form::styled},
      {"an attachment wins over a plain body", "<div>Milk</div><div>eggs</div>", "Milk\neggs", 1, Form::readOnly},
      {"an unreadable attachment count", "<div>Milk</div>", "Milk", -1, Form::readOnly},
      {"a table takes neither", "<div>List</div><table><tr><td>a</td></tr></table>", "List\na", 0, Form::readOnly},
      {"a list takes no edit but an appended line", "<div><h6>t</h6><ol><li>a</li></ol></div>", "t\na", 0,
       Form::appendable},
  };
  for (const Case& c : cases) {
    const NoteEditorContent content = NoteEditorContentPlan::fromDetail(c.body, c.plaintext, c.attachments);
    EXPECT_EQ(formOf(content), c.form) << c.name;
    // The rich content is present exactly when the text itself cannot be edited.
    EXPECT_EQ(content.rich.has_value(), c.form == Form::readOnly || c.form == Form::appendable) << c.name;
    EXPECT_EQ(content.originalText, c.plaintext) << c.name;
  }
}

TEST(NoteEditorContentPlanTest, TheTextReachesTheEditorInLineEndNormalForm) {
  // The inner \r\n becomes one \n, and the line ends after b are dropped.
  const NoteEditorContent content = NoteEditorContentPlan::fromDetail("<div>a</div><div>b</div>", "a\r\nb\r\r\n", 0);
  EXPECT_EQ(content.originalText, "a\nb");
  if (content.editableText) {
    EXPECT_EQ(*content.editableText, "a\nb");
  }
}

// An empty pin counts as none. Before the first read the cached list proves nothing, so the pin is
// kept; once loaded, a missing id falls back to the list.
TEST(NotesDropdownTargetTest, ThePinnedNoteOpensUnlessTheLoadedListLacksIt) {
  struct Case {
    const char* name;
    std::optional<std::string> pinned;
    std::vector<std::string> cached;
    bool loaded;
    NotesDropdownTarget target;
  };
  const Case cases[] = {
      {"nothing pinned", std::nullopt, {"a"}, true, NotesDropdownTarget::list()},
      {"an empty pin", "", {"a"}, true, NotesDropdownTarget::list()},
      {"trusted before the first read", "gone", {}, false, NotesDropdownTarget::note("gone")},
      {"gone from the loaded list", "gone", {"a"}, true, NotesDropdownTarget::list()},
      {"still there", "a", {"b", "a"}, true, NotesDropdownTarget::note("a")},
  };
  for (const Case& c : cases) EXPECT_EQ(notesDropdownTarget(c.pinned, c.cached, c.loaded), c.target) << c.name;
}

}  // namespace
