/*
 * Drives AppleNotesBridge against a simulated Notes application and checks what plain updates,
 * rich updates and appends report and what they leave stored. A test adds a note, puts the
 * simulated world in some state, calls the bridge with the text or runs taken as loaded, and
 * compares the note's HTML body. The two refusal tables share one shape, a name, an arranging step
 * and an optional foreign id, and pair it with the result of the write under test. In those tables
 * the right result is not enough: the stored body must also be unchanged.
 */
#include "notes/AppleNotesBridge.h"

#include "notes/NotesEditSafety.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using Arrange = std::function<void(sim::Driver&, const std::string& id)>;

// kLoaded is this body as plain text, one line per div, so passing it as the loaded text says the
// note is unchanged since it was opened. The h1 gives the first line markup that an edit of the
// last line has to keep.
const std::string kBody = "<div><h1>Shopping</h1></div><div>eggs</div><div>milk</div>";
const std::string kLoaded = "Shopping\neggs\nmilk";

// The hook sees each script's source and acts on the one that assigns the body, so the lock falls
// after the read-back and just before the write. The bridge's own checks have passed by then,
// which is why the tables expect failed here and not locked. id is captured by value because the
// hook outlives this call.
void lockBeforeTheWrite(sim::Driver& driver, const std::string& id) {
  driver.beforeEachScript([&driver, id](const std::string& source) {
    if (source.find("set body of n to") != std::string::npos) driver.setNoteLocked(id, true);
  });
}

// Same moment as the lock above, with the attachment count going from 0 to 1. The note was still
// plain when it was read back, so the tables expect failed and not becameRich.
void attachBeforeTheWrite(sim::Driver& driver, const std::string& id) {
  driver.beforeEachScript([&driver, id](const std::string& source) {
    if (source.find("set body of n to") != std::string::npos) driver.setNoteAttachments(id, 1);
  });
}

// The cases every write meets the same way, in the order the write tests them.
struct Refusal {
  const char* name;
  Arrange arrange;
  // The id written to, when not the note's own.
  std::optional<std::string> id = std::nullopt;
};

// Notes runs and Automation is granted at the start, so a refusal comes from what the case
// arranges. The table tests also call TearDown and SetUp between their cases, so both must bear
// repeating within one test; bridge is a member and lives on through these rebuilds.
class NoteWriteBackTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.startNotes();
    driver.setNotesAutomation(sim::AutomationConsent::granted);
  }

  // Dereferences the lookup without a check, so id must name a note that exists; a Refusal's
  // foreign id must not be passed here.
  std::string body(const std::string& id) { return driver.notesWorld().note(id)->bodyHtml; }

  AppleNotesBridge bridge;
};

// Each case asks for the same edit, milk to bread, with the loaded text of the untouched note, so
// the arranged state alone decides the result.
TEST_F(NoteWriteBackTest, PlainUpdatesRefuseWhatTheyMayNotWrite) {
  struct Case {
    Refusal refusal;
    NoteUpdateResult expected;
  } cases[] = {
      {{"empty id", [](auto&, auto&) {}, ""}, NoteUpdateResult::failed},
      {{"locked", [](sim::Driver& d, const std::string& id) { d.setNoteLocked(id, true); }}, NoteUpdateResult::locked},
      {{"too few pieces", [](sim::Driver& d, auto&) { d.notesWorld().oddAnswer = "0\x1F" "eggs"; }}, NoteUpdateResult::failed},
      {{"attachment gained", [](sim::Driver& d, const std::string& id) { d.setNoteAttachments(id, 1); }},
       NoteUpdateResult::becameRich},
      {{"unreadable count", [](sim::Driver& d, const std::string& id) { d.notesWorld().note(id)->countText = "none"; }},
       NoteUpdateResult::becameRich},
      {{"empty count", [](sim::Driver& d, const std::string& id) { d.notesWorld().note(id)->countText = ""; }},
       NoteUpdateResult::becameRich},
      // Checked before the content, which changed too.
      {{"shape refused",
        [](sim::Driver& d, const std::string& id) { d.editNoteInNotes(id, "<div>eggs</div><div><img src=\"x\"></div>"); }},
       NoteUpdateResult::becameRich},
      {{"changed elsewhere",
        [](sim::Driver& d, const std::string& id) {
          // Still a plain shape with one line changed, cheese for milk, so it is the comparison
          // with the loaded text that refuses it.
          d.editNoteInNotes(id, "<div><h1>Shopping</h1></div><div>eggs</div><div>cheese</div>");
        }},
       NoteUpdateResult::changedElsewhere},
      {{"unknown id", [](auto&, auto&) {}, "x-coredata://nowhere/p9"}, NoteUpdateResult::failed},
      {{"refused by Automation",
        [](sim::Driver& d, auto&) { d.setNotesAutomation(sim::AutomationConsent::denied); }},
       NoteUpdateResult::failed},
      {{"locked between read-back and write", lockBeforeTheWrite}, NoteUpdateResult::failed},
      {{"attachment between read-back and write", attachBeforeTheWrite}, NoteUpdateResult::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal.name);
    // A fresh world for each case, or a lock, a hook or an odd answer would carry over to the next
    // one.
    TearDown();
    SetUp();
    const std::string id = driver.addNote(kBody, 0);
    c.refusal.arrange(driver, id);
    // Read after arranging, so an edit the case made in Notes belongs to the state the write must
    // keep.
    const std::string before = body(id);
    EXPECT_EQ(bridge.updateNote(c.refusal.id.value_or(id), "Shopping\neggs\nbread", kLoaded), c.expected);
    EXPECT_EQ(body(id), before) << "nothing written";
    // An optional without a value equals no string, so this runs just for the empty id, which must
    // be refused before a script is sent.
    if (c.refusal.id == "") {
      EXPECT_TRUE(driver.scriptWorld().scripts().empty());
    }
  }
}

TEST_F(NoteWriteBackTest, PlainUpdateWritesTheEditedLinesWhateverTheirLineEnds) {
  std::optional<std::string> written;
  // LF, CRLF and lone CR each end a line once, and line ends after the last text add no empty
  // blocks.
  for (const std::string text : {"Shopping\neggs\nbread", "Shopping\r\neggs\r\nbread", "Shopping\reggs\rbread",
                                 "Shopping\neggs\nbread\n\n\n"}) {
    SCOPED_TRACE(text);
    // A new note each round: the one just written holds bread, and kLoaded would no longer match
    // it.
    const std::string id = driver.addNote(kBody, 0);
    driver.notesWorld().note(id)->countText = " 0\n";  // blanks around the 0 still mean none
    ASSERT_EQ(bridge.updateNote(id, text, kLoaded), NoteUpdateResult::ok);
    EXPECT_EQ(driver.notesWorld().note(id)->plaintext, "Shopping\neggs\nbread");
    // The heading kept its markup.
    EXPECT_TRUE(body(id).starts_with("<div><h1>Shopping</h1></div>")) << body(id);
    // The first spelling's body becomes the reference that the other three must equal.
    if (!written) written = body(id);
    EXPECT_EQ(body(id), *written);
  }
}

// Runs of spaces are written as "&nbsp;". Given back as spaces they are the same text and the
// note stays editable; given back as U+00A0, a character of its own, the read-back body is no
// longer one the plain writer may rebuild, and a second write is refused with nothing written.
TEST_F(NoteWriteBackTest, SpacesWrittenAsNoBreakSpacesStayEditableOnlyWhenReadBackAsSpaces) {
  for (const bool asSpace : {false, true}) {
    SCOPED_TRACE(asSpace ? "plain space" : "U+00A0");
    driver.setNotesNbspAsSpace(asSpace);
    const std::string id = driver.addNote(kBody, 0);
    const std::string edited = "Shopping\neggs  and  ham\nmilk";
    ASSERT_EQ(bridge.updateNote(id, edited, kLoaded), NoteUpdateResult::ok);
    // Guards the premise: with no entity in the body, both settings would read back alike.
    ASSERT_NE(body(id).find("&nbsp;"), std::string::npos);
    const std::string written = body(id);
    const std::string readBack = driver.notesWorld().note(id)->plaintext;
    // The text as Notes now gives it is passed as loaded, so a refusal cannot come from a stale
    // loaded text.
    const NoteUpdateResult again = bridge.updateNote(id, edited + "\nbread", readBack);
    if (asSpace) {
      EXPECT_EQ(again, NoteUpdateResult::ok);
    } else {
      EXPECT_NE(again, NoteUpdateResult::ok);
      EXPECT_EQ(body(id), written) << "nothing written";
    }
  }
}

TEST_F(NoteWriteBackTest, RichUpdatesCompareTheLoadedRunsFieldByField) {
  const std::string richBody = "<div><b>eggs</b> and ham</div><div>milk</div>";
  const std::string id = driver.addNote(richBody, 0);
  const std::string plain = driver.notesWorld().note(id)->plaintext;
  const auto loaded = NotesEditSafety::richEditableShape(richBody, plain);
  ASSERT_TRUE(loaded.has_value());

  // One field of one run differs while the plain text matches; that alone must count as a change.
  NoteRichLines notBold = *loaded;
  notBold[0][0].bold = false;
  EXPECT_EQ(bridge.updateRichNote(id, *loaded, notBold, plain), NoteUpdateResult::changedElsewhere);
  // The reverse: the runs match and the plain text does not.
  EXPECT_EQ(bridge.updateRichNote(id, *loaded, *loaded, "eggs and ham\ncheese"), NoteUpdateResult::changedElsewhere);
  EXPECT_EQ(body(id), richBody);

  NoteRichLines edited = *loaded;
  edited[1][0].italic = true;
  // Italics change no text, so plain stays valid as the loaded text for the calls below, which
  // pass edited as the loaded runs.
  EXPECT_EQ(bridge.updateRichNote(id, edited, *loaded, plain), NoteUpdateResult::ok);
  EXPECT_EQ(body(id), NotesEditSafety::encodeRichBody(edited));

  driver.setNoteLocked(id, true);
  EXPECT_EQ(bridge.updateRichNote(id, edited, edited, plain), NoteUpdateResult::locked);
  driver.setNoteLocked(id, false);
  // The content differs from the loaded runs too, so becameRich shows that the shape is tested
  // first.
  driver.editNoteInNotes(id, "<div>eggs</div><div><img src=\"x\"></div>");
  EXPECT_EQ(bridge.updateRichNote(id, edited, edited, plain), NoteUpdateResult::becameRich);
  EXPECT_EQ(bridge.updateRichNote("", edited, edited, plain), NoteUpdateResult::failed);
}

// An append passes the new text and no loaded text, so this table has no case for a note changed
// elsewhere.
TEST_F(NoteWriteBackTest, AppendsRefuseWhatTheyMayNotWrite) {
  struct Case {
    Refusal refusal;
    NoteAppendResult expected;
  } cases[] = {
      {{"empty id", [](auto&, auto&) {}, ""}, NoteAppendResult::failed},
      {{"locked", [](sim::Driver& d, const std::string& id) { d.setNoteLocked(id, true); }}, NoteAppendResult::locked},
      {{"too few pieces", [](sim::Driver& d, auto&) { d.notesWorld().oddAnswer = "0"; }}, NoteAppendResult::failed},
      {{"attachment gained", [](sim::Driver& d, const std::string& id) { d.setNoteAttachments(id, 2); }},
       NoteAppendResult::becameRich},
      {{"unreadable count", [](sim::Driver& d, const std::string& id) { d.notesWorld().note(id)->countText = "?"; }},
       NoteAppendResult::becameRich},
      {{"body takes no blocks at its end",
        [](sim::Driver& d, const std::string& id) { d.editNoteInNotes(id, "<div>a</div><ul><li>b</li></ul>"); }},
       NoteAppendResult::becameRich},
      {{"unknown id", [](auto&, auto&) {}, "x-coredata://nowhere/p9"}, NoteAppendResult::failed},
      {{"locked between read-back and write", lockBeforeTheWrite}, NoteAppendResult::failed},
      {{"attachment between read-back and write", attachBeforeTheWrite}, NoteAppendResult::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal.name);
    TearDown();
    SetUp();
    const std::string id = driver.addNote(kBody, 0);
    c.refusal.arrange(driver, id);
    const std::string before = body(id);
    EXPECT_EQ(bridge.appendToNote(c.refusal.id.value_or(id), "bread"), c.expected);
    EXPECT_EQ(body(id), before) << "nothing written";
    if (c.refusal.id == "") {
      EXPECT_TRUE(driver.scriptWorld().scripts().empty());
    }
  }
}

TEST_F(NoteWriteBackTest, AppendAddsBlocksAndSendsNothingForNothing) {
  const std::string id = driver.addNote(kBody, 0);
  // Line ends alone hold no line to add, so they are refused like an empty text, before a script
  // is sent.
  for (const std::string nothing : {"", "\n", "\r\n\r"}) {
    EXPECT_EQ(bridge.appendToNote(id, nothing), NoteAppendResult::failed);
  }
  EXPECT_TRUE(driver.scriptWorld().scripts().empty());

  // Blanks around the count are ignored here as in a plain update.
  driver.notesWorld().note(id)->countText = "\t0 ";
  ASSERT_EQ(bridge.appendToNote(id, "bread\nbutter"), NoteAppendResult::ok);
  // The old body stays as it was, and the new lines follow as blocks without templates.
  EXPECT_EQ(body(id), kBody + NotesEditSafety::encodeBody("bread\nbutter", {}));
  EXPECT_EQ(driver.notesWorld().note(id)->plaintext, kLoaded + "\nbread\nbutter");
}

}  // namespace
