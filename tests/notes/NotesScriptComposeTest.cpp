/*
 * These tests compare the AppleScript text composed for the Notes application with the exact
 * expected source. One script lists the notes; others read, create, show, delete, replace or
 * extend a single note. The ids and HTML put into scripts pass through one escaping step, which is
 * tested first because the later expectations depend on it.
 */
#include "notes/NotesScriptCompose.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace NotesScriptCompose;

// The order of the two replacements matters. A backslash followed by a quote first becomes two
// backslashes and a quote, then three backslashes and a quote. The other way round, the backslash
// added for the quote would itself be doubled, and the quote would end the AppleScript string
// early.
TEST(NotesScriptComposeTest, EscapingDoublesBackslashesBeforeQuotingQuotes) {
  struct Case {
    std::string value;
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"plain id", "plain id"},
      {R"(a\b)", R"(a\\b)"},
      {R"(say "hi")", R"(say \"hi\")"},
      // An escaped quote in the value: its backslash is doubled, never the one we add.
      {R"(\")", R"(\\\")"},
      {R"("\)", R"(\"\\)"},
      // Line breaks, tabs and separators go in as they are.
      {"a\nb\tc\x1F" "d\x1E", "a\nb\tc\x1F" "d\x1E"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.value), c.escaped) << c.value;
}

TEST(NotesScriptComposeTest, ListScriptIsTheTwentySevenLinesWithoutATrailingBreak) {
  // Each note becomes one record: six fields separated by character 31, closed by character 30. A
  // locked note sends empty text and the flag "1". The inner try skips a note that cannot be read
  // and the outer one a folder, so one failure does not end the listing. The date is sent as plain
  // numbers without padding, such as 2024-3-5-9-7-0, which does not depend on the user's date
  // format. The raw string starts at the margin because indentation would become part of the
  // expected text.
  const std::string expected = R"(tell application "Notes"
set us to (character id 31)
set rs to (character id 30)
set out to ""
repeat with f in folders
try
set fn to (name of f)
if fn is not "Recently Deleted" then
repeat with n in (notes of f)
try
if (password protected of n) then
set pt to ""
set lk to "1"
else
set pt to (plaintext of n)
set lk to "0"
end if
set md to (modification date of n)
set ds to ((year of md) as text) & "-" & (((month of md) as integer) as text) & "-" & ((day of md) as text) & "-" & ((hours of md) as text) & "-" & ((minutes of md) as text) & "-" & ((seconds of md) as text)
set out to out & (id of n) & us & (name of n) & us & pt & us & ds & us & fn & us & lk & rs
end try
end repeat
end if
end try
end repeat
return out
end tell)";
  EXPECT_EQ(listScript(), expected);
  // 27 lines joined by breaks hold 26 of them; a 27th would mean a trailing break.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 26);
}

TEST(NotesScriptComposeTest, NoteScriptsAreExact) {
  const std::string id = "x-coredata://S/ICNote/p7";
  const std::string note = "tell application \"Notes\"\nset n to note id \"x-coredata://S/ICNote/p7\"\n";
  // The reply has three fields split by character 31: the attachment count, the plain text and the
  // HTML body.
  const std::string countPlainBody =
      "return ((count of attachments of n) as text) & (character id 31) & (plaintext of n) & (character id 31) & (body of n)\n";
  // The scripts treat a locked note differently. Detail returns an empty string, the read-backs
  // return "L", and the delete and write scripts raise the error "locked". Both write scripts also
  // raise "rich" when the note has attachments. These tests come before the change within the same
  // script, so they look at the note as it is when the script runs. Update replaces the body,
  // while append joins the new HTML to the body the note has at that moment.
  struct Case {
    const char* name;
    std::string script;
    std::string expected;
  } cases[] = {
      {"detail", detailScript(id),
       note + "if (password protected of n) then\nreturn \"\"\nend if\n" + countPlainBody + "end tell"},
      {"delete", deleteScript(id), note + "if (password protected of n) then error \"locked\"\ndelete n\nend tell"},
      {"new note", newNoteScript(),
       "tell application \"Notes\"\nset n to make new note with properties {body:\"<div><br></div>\"}\nreturn (id of n)\nend tell"},
      {"show note", showNoteScript(id),
       "tell application \"Notes\"\nactivate\nshow note id \"x-coredata://S/ICNote/p7\"\nend tell"},
      {"update read-back", updateReadBackScript(id),
       note + "if (password protected of n) then\nreturn \"L\"\nend if\n" + countPlainBody + "end tell"},
      {"update write", updateWriteScript(id, "<div>A</div>"),
       note + "if (password protected of n) then error \"locked\"\nif (count of attachments of n) > 0 then error \"rich\"\n"
              "set body of n to \"<div>A</div>\"\nend tell"},
      {"append read-back", appendReadBackScript(id),
       note + "if (password protected of n) then\nreturn \"L\"\nend if\n"
              "return ((count of attachments of n) as text) & (character id 31) & (body of n)\nend tell"},
      {"append write", appendWriteScript(id, "<div>B</div>"),
       note + "if (password protected of n) then error \"locked\"\nif (count of attachments of n) > 0 then error \"rich\"\n"
              "set body of n to ((body of n) & \"<div>B</div>\")\nend tell"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.script, c.expected) << c.name;
}

TEST(NotesScriptComposeTest, EveryValueInAScriptIsEscaped) {
  const std::string id = R"(p"1\)";
  EXPECT_EQ(deleteScript(id),
            "tell application \"Notes\"\nset n to note id \"p\\\"1\\\\\"\nif (password protected of n) then error "
            "\"locked\"\ndelete n\nend tell");
  EXPECT_EQ(showNoteScript(id), "tell application \"Notes\"\nactivate\nshow note id \"p\\\"1\\\\\"\nend tell");
  EXPECT_NE(updateWriteScript("p", R"(<a href="x">\</a>)").find(R"(set body of n to "<a href=\"x\">\\</a>")"),
            std::string::npos);
  EXPECT_NE(appendWriteScript("p", R"(")").find(R"(set body of n to ((body of n) & "\""))"), std::string::npos);
}

}  // namespace
