#include "notes/NotesRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AppleNote note(std::string id, std::string title, std::string text, platform::Date modified, bool locked = false) {
  return AppleNote{std::move(id), std::move(title), std::move(text), modified, "Notes", locked};
}

std::vector<std::string> ids(const std::vector<NotesRow>& rows) {
  std::vector<std::string> out;
  for (const NotesRow& row : rows) out.push_back(row.id);
  return out;
}

// Dates decide first, so "c" at 300 leads. The other three share 100 and go by id, and the two
// notes with id "b" stay in input order, B before B2.
TEST(NotesRowsTest, NewestFirstThenByIdKeepingDuplicatesStable) {
  const std::vector<AppleNote> notes = {note("b", "B", "", 100), note("c", "C", "", 300), note("a", "A", "", 100),
                                        note("b", "B2", "", 100)};
  const std::vector<NotesRow> rows = appleNotesRows(notes, "");
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"c", "a", "b", "b"}));
  EXPECT_EQ(rows[2].title, "B");
  EXPECT_EQ(rows[3].title, "B2");
}

// Only an empty title is replaced by "New Note"; one made of spaces is kept. A locked note shows
// the lock wording in place of its preview, even when its text has a second line.
TEST(NotesRowsTest, WordsTitlesAndPreviews) {
  const std::vector<AppleNote> notes = {note("1", "", "Title\nbody", 3), note("2", "   ", "x", 2),
                                        note("3", "Secret", "Title\nhidden", 1, true)};
  const std::vector<NotesRow> rows = appleNotesRows(notes, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (NotesRow{"1", "New Note", "body", false}));
  EXPECT_EQ(rows[1].title, "   ");
  EXPECT_EQ(rows[2], (NotesRow{"3", "Secret", "🔒 Locked", true}));
}

TEST(NotesRowsTest, FiltersWithoutRegardToCaseAccentsOrSurroundingSpace) {
  const std::vector<AppleNote> notes = {note("cafe", "Café list", "", 5), note("untitled", "", "nothing here", 4),
                                        note("body", "Plans", "meet at the CAFÉ", 3),
                                        note("named", "", "a New Note idea", 2)};
  EXPECT_EQ(ids(appleNotesRows(notes, "  cafe \n")), (std::vector<std::string>{"cafe", "body"}));
  EXPECT_EQ(ids(appleNotesRows(notes, "CAFE")), (std::vector<std::string>{"cafe", "body"}));
  // The shown "New Note" is not the note's title.
  EXPECT_EQ(ids(appleNotesRows(notes, "new note")), (std::vector<std::string>{"named"}));
  // Title and text are joined by a line break, so a match does not run across them.
  EXPECT_TRUE(appleNotesRows(notes, "plansmeet").empty());
  // A search of nothing but spaces is trimmed to nothing and filters nothing out.
  EXPECT_EQ(appleNotesRows(notes, "   ").size(), 4u);
}

TEST(NotesRowsTest, RemovingDropsEveryNoteOfThatId) {
  const std::vector<AppleNote> notes = {note("a", "", "", 1), note("b", "", "", 2), note("a", "", "", 3)};
  EXPECT_EQ(appleNotesRemoving("a", notes), (std::vector<AppleNote>{notes[1]}));
  // An unknown id leaves the list as it was.
  EXPECT_EQ(appleNotesRemoving("zz", notes), notes);
}

// The title is the first line that is not blank, so "\n\n  Title\n" has no preview. The next line
// with text is trimmed and cut after 80 characters, and the ellipsis appears only when something
// was cut: exactly 80 stays whole.
TEST(NotesRowsTest, PreviewIsTheFirstLineAfterTheTitle) {
  const std::string hundred(100, 'x');
  const std::string eighty(80, 'y');
  std::string accented;  // 81 characters of e and a combining acute
  // Each round adds one visible character of three bytes. The cut must count characters, so 80 × 3
  // = 240 bytes remain before the ellipsis and no accent is parted from its letter.
  for (int k = 0; k < 81; ++k) accented += "e\xCC\x81";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Title\n\n \t\n   word  \nlater", "word"},
      {"Only a title", ""},
      {"", ""},
      {"\n\n  Title\n", ""},
      {"Title\n" + hundred, std::string(80, 'x') + "…"},
      {"Title\n" + eighty, eighty},
      {"Title\r\nSecond", "Second"},
      {"Title\u2028Second", "Second"},
      {"Title\n" + accented, accented.substr(0, 80 * 3) + "…"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Note::preview(text), expected) << text;
}

}  // namespace
