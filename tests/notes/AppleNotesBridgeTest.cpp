/*
 * Runs AppleNotesBridge against a simulated Notes, a simulated automation consent and a simulated
 * clock, and checks the answers, the scripts sent and the diagnostics lines. Reads begun with
 * fetchNotes or fetchNoteDetail complete on a later turn of the main queue, except for an empty
 * note id, so a test stores the answer in an optional, runs the driver and then looks. The calls
 * to run, runAction and deleteNote give their result at once. Consent, launch delay and forced
 * statuses have to be arranged before the read starts, because the first check happens at try 0.
 */
#include "notes/AppleNotesBridge.h"

#include "app/DodiRerDiag.h"
#include "notes/NotesScriptCompose.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Automation = AppleNotesBridge::Automation;
using Fetch = AppleNotesBridge::Fetch;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Retests 0.2 s apart add up in floating point: fifteen of them end 7e-13 s after 3 s.
constexpr double kStepSumSlack = 1e-9;

// Gives each test a fresh world with diagnostics switched on, so that the bridge's NOTES lines can
// be read back from cover.log. Nothing is running or granted until a test says so, usually through
// readyNotes.
class AppleNotesBridgeTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    // The code is a static member and outlives a test, so a number left by an earlier test would
    // otherwise show up in this one.
    AppleNotesBridge::lastErrorCode = 0;
  }

  // The diagnostics lines of the notes feature, without their time stamps.
  std::vector<std::string> notesLines() const {
    std::vector<std::string> out;
    const std::string log = readFile(platform::Paths::join(platform::Paths::diagnosticsFolder(), "cover.log"));
    for (std::size_t start = 0; start < log.size();) {
      const std::size_t end = log.find('\n', start);
      // On a last line without a newline, end is npos and the count is huge; substr cuts it to
      // what remains.
      const std::string line = log.substr(start, end - start);
      // The offset of 2 skips the two blanks before NOTES, so a stamped line comes out as "NOTES
      // automation denied (try 0)". Lines without that mark belong to other features and are
      // passed over.
      if (const auto at = line.find("  NOTES "); at != std::string::npos) out.push_back(line.substr(at + 2));
      start = end == std::string::npos ? log.size() : end + 1;
    }
    return out;
  }

  long listScriptsSent() {
    const auto scripts = driver.scriptWorld().scripts();
    // Compares whole script texts, so detail, delete and write scripts do not count as list reads.
    return std::ranges::count(scripts, NotesScriptCompose::listScript());
  }

  // A running Notes that the program may automate, holding one note.
  std::string readyNotes() {
    driver.startNotes();
    driver.setNotesAutomation(sim::AutomationConsent::granted);
    // The first div becomes the title, both together the plain text "Shopping\neggs", and 10 the
    // modification date that the read tests expect back.
    return driver.addNote("<div>Shopping</div><div>eggs</div>", 10);
  }

  // Built with the fixture object, not in SetUp, so calling SetUp again inside a test renews the
  // world but keeps this bridge.
  AppleNotesBridge bridge;
};

TEST_F(AppleNotesBridgeTest, AutomationStatusesMapToCases) {
  const std::string target = "com.example.target";
  struct Case {
    int status;
    Automation expected;
  } cases[] = {
      {0, Automation::granted},          {-1743, Automation::denied},  {-1744, Automation::notAsked},
      {-600, Automation::notesNotRunning}, {-1708, Automation::unknown}, {1, Automation::unknown},
  };
  // The status is forced under the target's own identifier, so the mapping is tested without any
  // application or consent behind it. Statuses outside the four named ones, whether negative like
  // -1708 or positive like 1, end as unknown.
  for (const auto& c : cases) {
    driver.scriptWorld().forceStatus(target, c.status);
    EXPECT_EQ(AppleNotesBridge::automation(target, false), c.expected) << c.status;
  }
  // No target can be made without a bundle identifier.
  EXPECT_EQ(AppleNotesBridge::automation("", false), Automation::unknown);
  // The check serves any application, Finder too.
  driver.scriptWorld().forceStatus("com.apple.finder", 0);
  // The second argument says whether the user may be asked; it shows up as the word "ask" in the
  // recorded check below.
  EXPECT_EQ(AppleNotesBridge::automation("com.apple.finder", true), Automation::granted);
  EXPECT_THAT(driver.scriptWorld().automationChecks(), ::testing::Contains("com.apple.finder ask"));
}

TEST_F(AppleNotesBridgeTest, RunKeepsTheErrorNumberAndRunActionLeavesItAlone) {
  readyNotes();
  const auto made = AppleNotesBridge::run(NotesScriptCompose::newNoteScript());
  ASSERT_TRUE(made.answer.has_value());
  // The script for a new note answers with the id of the note it made, which must be found in the
  // simulated Notes.
  EXPECT_NE(driver.notesWorld().note(*made.answer), nullptr);
  EXPECT_EQ(AppleNotesBridge::lastErrorCode, 0);

  // A missing object is an ordinary script error, -1728: there is no answer, but refused stays
  // false because consent was not the cause.
  const auto missing = AppleNotesBridge::run(NotesScriptCompose::detailScript("no such note"));
  EXPECT_EQ(missing.answer, std::nullopt);
  EXPECT_FALSE(missing.refused);
  EXPECT_EQ(AppleNotesBridge::lastErrorCode, -1728);

  // A marker value no script here produces. The delete below fails on a missing note, and if
  // runAction stored its error the 5 would be gone.
  AppleNotesBridge::lastErrorCode = 5;
  EXPECT_FALSE(AppleNotesBridge::runAction(NotesScriptCompose::deleteScript("no such note")));
  EXPECT_EQ(AppleNotesBridge::lastErrorCode, 5);

  // With consent withdrawn the same kind of call reports refused, which lets callers tell a denial
  // from a failing script.
  driver.setNotesAutomation(sim::AutomationConsent::denied);
  const auto refused = AppleNotesBridge::run(NotesScriptCompose::listScript());
  EXPECT_EQ(refused.answer, std::nullopt);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(AppleNotesBridge::lastErrorCode, -1743);

  // An error that carries no number stores 0.
  driver.scriptWorld().install(sim::ScriptableApplication{
      .bundleIdentifier = "com.example.probe",
      .name = "Probe",
      .bundlePath = "/Applications/Probe.app",
      .isRunning = [] { return true; },
      .startForScript = [] {},
      .openByWorkspace = [](auto) {},
      .compile = [](const std::string&) -> std::optional<sim::CompiledScript> {
        // The error has a message but no number. The code still holds -1743 from the refusal
        // above, so the 0 expected below proves that run overwrites it.
        return sim::CompiledScript(
            []() -> platform::ScriptAnswer { return std::unexpected(platform::ScriptError{std::nullopt, "odd"}); });
      },
  });
  // Consent is granted so that the script's own error, not a refusal, is what run meets.
  driver.scriptWorld().setConsent("com.example.probe", sim::AutomationConsent::granted);
  EXPECT_EQ(AppleNotesBridge::run("tell application \"Probe\"\nbeep\nend tell").answer, std::nullopt);
  EXPECT_EQ(AppleNotesBridge::lastErrorCode, 0);
}

TEST_F(AppleNotesBridgeTest, GrantedReadCompletesOnALaterTurnWithTheNotes) {
  const std::string id = readyNotes();
  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  // Even with consent already granted the completion must not run inside the call; callers may
  // rely on fetchNotes returning first.
  EXPECT_EQ(got, std::nullopt);
  driver.runUntilIdle();
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->denied);
  ASSERT_EQ(got->notes.size(), 1u);
  EXPECT_EQ(got->notes[0].id, id);
  EXPECT_EQ(got->notes[0].title, "Shopping");
  EXPECT_EQ(got->notes[0].plaintext, "Shopping\neggs");
  EXPECT_EQ(got->notes[0].modified, 10);
  // A granted check followed by a successful read writes no NOTES line.
  EXPECT_THAT(notesLines(), IsEmpty());
}

// Six notes are made and three come back: one raises when read, one sits in a folder that raises,
// and one is deleted. One failing note or folder must not end the whole list.
TEST_F(AppleNotesBridgeTest, TheListFollowsFoldersAndSkipsWhatCannotBeRead) {
  const std::string kept = readyNotes();
  const std::string unreadable = driver.addNote("<div>Unreadable</div>", 20);
  driver.notesWorld().note(unreadable)->readRaises = true;
  driver.addNote("<div>In a broken folder</div>", 30, "Work");
  // Relies on the folder Work, just added with its note, being the last one, so this has to come
  // before the note that brings in the folder Later.
  driver.notesWorld().folders().back().readRaises = true;
  const std::string later = driver.addNote("<div>Later</div>", 40, "Later");
  const std::string secret = driver.addNote("<div>Secret</div><div>words</div>", 50, "Later");
  driver.setNoteLocked(secret, true);
  const std::string gone = driver.addNote("<div>Gone</div>", 60);
  ASSERT_TRUE(bridge.deleteNote(gone));

  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  driver.runUntilIdle();
  ASSERT_TRUE(got.has_value());
  std::vector<std::string> ids;
  for (const auto& note : got->notes) ids.push_back(note.id);
  EXPECT_THAT(ids, ElementsAre(kept, later, secret));
  EXPECT_EQ(got->notes[2].title, "Secret");
  // A locked note stays in the list with its title and folder, but its text is empty.
  EXPECT_EQ(got->notes[2].plaintext, "");
  EXPECT_TRUE(got->notes[2].locked);
  EXPECT_EQ(got->notes[2].folder, "Later");
}

TEST_F(AppleNotesBridgeTest, ReadsArrivingWhileTheUserIsAskedShareTheOneListInArrivalOrder) {
  driver.startNotes();
  driver.addNote("<div>Shopping</div>", 10);
  // The user says yes two seconds after being asked, which leaves time for a second read to arrive
  // during the question.
  driver.answerNotesAutomation(true, 2);
  int asked = 0;
  std::vector<std::pair<int, Fetch>> answers;
  bridge.fetchNotes([&] { ++asked; }, [&](const Fetch& fetch) { answers.emplace_back(1, fetch); });
  // One second into the question, a second read comes.
  platform::MainQueue::asyncAfter(1, [&] {
    // Both reads now wait for the one answer; the second must neither ask again nor send a script
    // of its own.
    EXPECT_TRUE(bridge.askingAutomation());
    bridge.fetchNotes([&] { ++asked; }, [&](const Fetch& fetch) { answers.emplace_back(2, fetch); });
    EXPECT_EQ(bridge.waitingForAnswer().size(), 2u);
  });
  driver.runUntilIdle();

  // Each read passed a callback for the moment of asking, but only the read that raised the
  // question has its callback run.
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, 1);
  EXPECT_EQ(answers[1].first, 2);
  EXPECT_EQ(answers[0].second, answers[1].second);
  EXPECT_EQ(answers[0].second.notes.size(), 1u);
  EXPECT_EQ(listScriptsSent(), 1);
  EXPECT_FALSE(bridge.askingAutomation());
  EXPECT_TRUE(bridge.waitingForAnswer().empty());
  // The second read leaves no line at all, since it joins the waiters instead of checking the
  // status again.
  EXPECT_THAT(notesLines(), ElementsAre("NOTES automation notAsked (try 0)",
                                        "NOTES asking macOS for Notes automation (first read)",
                                        "NOTES Notes automation answer granted"));
}

TEST_F(AppleNotesBridgeTest, AnswersArrivingForAGoneBridgeAreDropped) {
  const std::string id = readyNotes();
  driver.setNotesAutomation(sim::AutomationConsent::notAsked);
  driver.answerNotesAutomation(true, 2);
  int completions = 0;
  // Held by pointer because it must be destroyed while its read is pending, which the fixture's
  // own bridge cannot be.
  auto gone = std::make_unique<AppleNotesBridge>();
  gone->fetchNotes(nullptr, [&](const Fetch&) { ++completions; });
  // The detail read does not join the wait for the user's answer, so its completion runs before
  // the bridge goes at 1 s. The list read is still waiting then, and the yes at 2 s finds no
  // bridge to continue it.
  gone->fetchNoteDetail(id, [&](auto) { ++completions; });
  // The bridge goes while the user is still being asked.
  platform::MainQueue::asyncAfter(1, [&] { gone.reset(); });
  driver.runUntilIdle();
  EXPECT_EQ(completions, 1);  // the detail came before
  EXPECT_EQ(listScriptsSent(), 0);
}

TEST_F(AppleNotesBridgeTest, ARefusalAnswersEveryWaiterAndLaterReadsSendNothing) {
  driver.startNotes();
  driver.addNote("<div>Shopping</div>", 10);
  driver.answerNotesAutomation(false, 1);
  std::vector<Fetch> answers;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { answers.push_back(fetch); });
  // Comes half a second before the refusal at 1 s, so both reads are waiting when it arrives and
  // both get an empty, denied answer.
  platform::MainQueue::asyncAfter(0.5, [&] { bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { answers.push_back(fetch); }); });
  driver.runUntilIdle();
  EXPECT_THAT(answers, ElementsAre(Fetch{{}, true}, Fetch{{}, true}));

  // By now the status itself is denied. The read is answered from the check alone, without a new
  // question or a script.
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { answers.push_back(fetch); });
  driver.runUntilIdle();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2], (Fetch{{}, true}));
  EXPECT_THAT(driver.scriptWorld().scripts(), IsEmpty());
  EXPECT_EQ(notesLines().back(), "NOTES automation denied (try 0)");
  // Index 2 follows the notAsked check and the line about asking, as in the granted case.
  EXPECT_EQ(notesLines()[2], "NOTES Notes automation answer denied");
}

TEST_F(AppleNotesBridgeTest, AClosedNotesIsOpenedHiddenOnceAndReadAnywayAfterFifteenRetests) {
  driver.setNotesAutomation(sim::AutomationConsent::granted);
  driver.setNotesLaunchDelay(std::nullopt);  // the open never brings it up
  driver.addNote("<div>Shopping</div>", 10);
  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  // Retests come every 0.2 s, so 14 of them have passed at 2.8 s and the fifteenth, due at 3 s,
  // has not.
  driver.advance(2.9);
  EXPECT_EQ(listScriptsSent(), 0);
  EXPECT_EQ(got, std::nullopt);
  // The slack covers the rounding in the summed steps; without it the clock would stop just short
  // of the last retest.
  driver.advance(0.1 + kStepSumSlack);
  EXPECT_EQ(listScriptsSent(), 1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->notes.size(), 1u);  // the script itself started Notes

  const auto happenings = driver.happenings();
  // The open belongs to the first check alone; the retests must not open Notes again.
  EXPECT_EQ(std::ranges::count_if(happenings, [](const std::string& h) { return h.starts_with("open app "); }), 1);
  EXPECT_THAT(happenings, ::testing::Contains("open app /System/Applications/Notes.app no-activate hidden no-recents"));
  const auto lines = notesLines();
  // Try 0 plus fifteen retests gives 16 lines, numbered 0 to 15.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines.front(), "NOTES automation notesNotRunning (try 0)");
  EXPECT_EQ(lines.back(), "NOTES automation notesNotRunning (try 15)");
}

TEST_F(AppleNotesBridgeTest, ANotesThatComesUpIsReadAtTheNextRetest) {
  driver.setNotesAutomation(sim::AutomationConsent::granted);
  // Retests fall at 0.2, 0.4 and 0.6 s. Notes is up at 0.5 s, but the bridge notices at 0.6 s, so
  // nothing has come at the first look and the notes are there at the second.
  driver.setNotesLaunchDelay(0.5);
  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  driver.advance(0.5);
  EXPECT_EQ(got, std::nullopt);
  driver.advance(0.1 + kStepSumSlack);
  EXPECT_TRUE(got.has_value());
  EXPECT_EQ(notesLines().size(), 3u);  // tries 0, 1 and 2
}

// Here the check passes and the list script itself fails. The answer is empty in both cases, and
// denied tells a refusal apart from other errors.
TEST_F(AppleNotesBridgeTest, FailedListReadsSayWhy) {
  struct Case {
    const char* name;
    std::function<void(sim::Driver&)> arrange;
    bool denied;
    std::string line;
  } cases[] = {
      {"refused after a granted check",
       [](sim::Driver& d) {
         // Forces the check to say granted while the real consent is denied, so the refusal comes
         // up when the script runs.
         d.scriptWorld().forceStatus(sim::NotesWorld::kBundleIdentifier, 0);
         d.setNotesAutomation(sim::AutomationConsent::denied);
       },
       true, "NOTES list read failed (denied true, error -1743)"},
      {"Notes stops answering", [](sim::Driver& d) { d.notesWorld().scriptFailure = -1712; }, false,
       "NOTES list read failed (denied false, error -1712)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Renews the world for each case, so that neither the forced status nor the log lines of one
    // case reach the next.
    TearDown();
    SetUp();
    readyNotes();
    c.arrange(driver);
    std::optional<Fetch> got;
    bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
    driver.runUntilIdle();
    EXPECT_EQ(got, (Fetch{{}, c.denied}));
    EXPECT_THAT(notesLines(), ElementsAre(c.line));
  }
}

TEST_F(AppleNotesBridgeTest, AnUnknownStatusSendsTheListAtOnce) {
  readyNotes();
  // The forced status overrides the consent that readyNotes granted. An unknown status leads to no
  // question and no retest; the script is tried straight away and decides.
  driver.scriptWorld().forceStatus(sim::NotesWorld::kBundleIdentifier, -1708);
  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  driver.runUntilIdle();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->notes.size(), 1u);
  EXPECT_THAT(notesLines(), ElementsAre("NOTES automation unknown (try 0)"));
}

TEST_F(AppleNotesBridgeTest, DetailsReadTheCountLeniently) {
  const std::string id = readyNotes();
  // The literal is split because a hex escape takes all the hex digits that follow, and the b
  // would become part of it.
  const std::string body = "<div>a\x1F" "b</div>";
  struct Case {
    std::optional<std::string> countText;
    int attachments;
  } cases[] = {{std::nullopt, 0}, {" 0\n", 0}, {"2", 2}, {"", 1}, {"two", 1}, {"3x", 1}};
  // No text stands for a plain number. Blanks around a number are ignored, while text that is no
  // number, such as "", "two" or "3x", counts as one attachment rather than none.
  for (const auto& c : cases) {
    driver.editNoteInNotes(id, body);
    driver.notesWorld().note(id)->countText = c.countText;
    // The outer optional tells whether the completion ran, the inner one whether it brought a
    // detail.
    std::optional<std::optional<AppleNotesBridge::NoteDetail>> got;
    bridge.fetchNoteDetail(id, [&](auto detail) { got = std::move(detail); });
    EXPECT_FALSE(got.has_value()) << "completes on a later turn";
    driver.runUntilIdle();
    ASSERT_TRUE(got.has_value() && got->has_value());
    EXPECT_EQ((*got)->attachments, c.attachments) << c.countText.value_or("(number)");
    // The body holds the separator and still comes back whole.
    EXPECT_EQ((*got)->body, body);
  }
}

TEST_F(AppleNotesBridgeTest, DetailsOfNothingReadableAreNone) {
  const std::string id = readyNotes();
  bool calledBeforeReturn = false;
  // An empty id is answered with none before the call returns, unlike the other detail reads,
  // which complete on a later turn.
  bridge.fetchNoteDetail("", [&](auto detail) { calledBeforeReturn = !detail.has_value(); });
  EXPECT_TRUE(calledBeforeReturn);

  const auto detailOf = [&](const std::string& asked) {
    std::optional<std::optional<AppleNotesBridge::NoteDetail>> got;
    bridge.fetchNoteDetail(asked, [&](auto detail) { got = std::move(detail); });
    driver.runUntilIdle();
    EXPECT_TRUE(got.has_value());
    // Flattens the two optionals: a completion that never ran also gives none, so the expectation
    // above is what tells the two apart.
    return got.value_or(std::nullopt);
  };
  driver.setNoteLocked(id, true);
  EXPECT_EQ(detailOf(id), std::nullopt) << "locked";
  EXPECT_EQ(detailOf("no such note"), std::nullopt);
  // The lock has to go first, or the next none would come from it and not from the odd answer,
  // which splits into just "0" and "two pieces".
  driver.setNoteLocked(id, false);
  driver.notesWorld().oddAnswer = "0\x1F" "two pieces";
  EXPECT_EQ(detailOf(id), std::nullopt) << "too few pieces";
}

TEST_F(AppleNotesBridgeTest, DeleteMovesTheNoteToRecentlyDeleted) {
  const std::string id = readyNotes();
  EXPECT_FALSE(bridge.deleteNote(""));
  // An empty id is turned down before any script is sent.
  EXPECT_THAT(driver.scriptWorld().scripts(), IsEmpty());

  driver.setNoteLocked(id, true);
  EXPECT_FALSE(bridge.deleteNote(id));
  EXPECT_EQ(driver.notesWorld().note(id)->folder, "Notes");
  EXPECT_FALSE(bridge.deleteNote("no such note"));

  driver.setNoteLocked(id, false);
  EXPECT_TRUE(bridge.deleteNote(id));
  EXPECT_EQ(driver.notesWorld().note(id)->folder, sim::NotesWorld::kRecentlyDeleted);
  std::optional<Fetch> got;
  bridge.fetchNotes(nullptr, [&](const Fetch& fetch) { got = fetch; });
  driver.runUntilIdle();
  // The note still exists in its new folder, yet the list leaves it out; an empty list with denied
  // false means there is nothing to show.
  EXPECT_EQ(got, (Fetch{{}, false}));
}

TEST_F(AppleNotesBridgeTest, IdsAndBodiesReachNotesExactlyAsTheyWere) {
  readyNotes();
  // Quotes and backslashes end or escape an AppleScript string literal, and the newline and
  // separator could split a value. Each is used both as part of an id and as a body.
  const std::string awkward[] = {"\\", "\"", "\\\"", "\"\\", "a\nb", "x\x1Fy", "<div>\"q\" \\n</div>"};
  for (const std::string& value : awkward) {
    const std::string id = driver.addNote("<div>x</div>", 0);
    // Renames the note inside the simulation, so from here on it is found under the awkward id
    // alone.
    driver.notesWorld().note(id)->id = "id" + value;
    ASSERT_TRUE(AppleNotesBridge::runAction(NotesScriptCompose::updateWriteScript("id" + value, value))) << value;
    EXPECT_EQ(driver.notesWorld().note("id" + value)->bodyHtml, value);
    ASSERT_TRUE(AppleNotesBridge::runAction(NotesScriptCompose::appendWriteScript("id" + value, value))) << value;
    // Appending the same value to a body that already equals it must give it exactly twice.
    EXPECT_EQ(driver.notesWorld().note("id" + value)->bodyHtml, value + value);
    EXPECT_TRUE(AppleNotesBridge::runAction(NotesScriptCompose::showNoteScript("id" + value)));
    EXPECT_EQ(driver.notesWorld().shownNoteID, "id" + value);
  }
}

TEST_F(AppleNotesBridgeTest, NoTitleOrTextReachesTheLogs) {
  const std::string id = readyNotes();
  // An unknown status makes the read write a NOTES line, so the search below runs over a log that
  // has something in it.
  driver.scriptWorld().forceStatus(sim::NotesWorld::kBundleIdentifier, -1708);
  bridge.fetchNotes(nullptr, [](const Fetch&) {});
  driver.runUntilIdle();
  (void)bridge.updateNote(id, "Shopping\nmilk", "Shopping\neggs");
  (void)bridge.appendToNote(id, "bread");
  const std::string log = readFile(platform::Paths::join(platform::Paths::diagnosticsFolder(), "cover.log"));
  for (const char* secret : {"Shopping", "eggs", "milk", "bread"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // The system log is searched too, since text kept out of cover.log could still end up there.
    for (const auto& entry : platform::SystemLog::capturedForTesting()) EXPECT_EQ(entry.text.find(secret), std::string::npos);
  }
}

}  // namespace
