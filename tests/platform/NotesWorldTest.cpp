#include "platform/Clock.h"
#include "platform/ScriptRunner.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using sim::NotesWorld;

TEST(NotesWorldPlainTextTest, BodiesReadAsNotesShowsThem) {
  struct Case {
    const char* html;
    const char* plain;
  } cases[] = {
      {"<div>One</div><div>Two</div>", "One\nTwo"},
      {"<div>One</div><div><br></div><div>Two</div>", "One\n\nTwo"},
      {"<div>One<br></div>", "One"},
      {"<div>One<br>Two</div>", "One\nTwo"},
      {"<div><h1>Title</h1></div>\n<div>Body &amp; more &lt;3</div>", "Title\nBody & more <3"},
      {"<div><b>bold</b> <i>it</i></div>", "bold it"},
      {"<ol><li>first</li><li>second</li></ol>", "first\nsecond"},
      {"<div><br></div>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NotesWorld::plainText(c.html, false), c.plain) << c.html;
}

TEST(NotesWorldPlainTextTest, NoBreakSpaceComesBackAsTheKnobSays) {
  EXPECT_EQ(NotesWorld::plainText("<div>a&nbsp; b</div>", false), "a\u00A0 b");
  EXPECT_EQ(NotesWorld::plainText("<div>a&nbsp; b</div>", true), "a  b");
}

class NotesWorldTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.setNotesAutomation(sim::AutomationConsent::granted);
  }
};

TEST_F(NotesWorldTest, OnlyExactScriptsCompile) {
  const std::string id = driver.addNote("<div>Hello</div>", 0);
  const std::string good = "tell application \"Notes\"\nactivate\nshow note id \"" + id + "\"\nend tell";
  ASSERT_TRUE(platform::ScriptRunner::run(good).has_value());
  const std::string bad[] = {
      good + "\n",                                                           // a line feed after the last line
      "tell application \"Notes\"\nactivate\nshow note id \"" + id + "\"\n end tell",  // a stray space
      "tell application \"Notes\"\nactivate\nshow note id \"a\\nb\"\nend tell",          // \n is not our escape
      "tell application \"Notes\"\nactivate\nshow note id \"a\"b\"\nend tell",           // a bare quote
      "tell application \"Notes\"\nactivate\nshow note id \"a\\\"\nend tell",            // the literal never ends
      "tell application \"Finder\"\nactivate\nend tell",
      "",
  };
  for (const auto& source : bad) {
    const auto answer = platform::ScriptRunner::run(source);
    ASSERT_FALSE(answer.has_value()) << source;
    EXPECT_EQ(answer.error().number, platform::ScriptRunner::kSyntaxError) << source;
  }
}

TEST_F(NotesWorldTest, AutomationStatusFollowsConsentAndWhetherNotesRuns) {
  const std::string notes = NotesWorld::kBundleIdentifier;
  EXPECT_EQ(platform::ScriptRunner::automationStatus(notes, false), platform::ScriptRunner::kTargetNotRunning);
  driver.startNotes();
  EXPECT_EQ(platform::ScriptRunner::automationStatus(notes, false), platform::ScriptRunner::kAutomationGranted);
  driver.setNotesAutomation(sim::AutomationConsent::denied);
  EXPECT_EQ(platform::ScriptRunner::automationStatus(notes, false), platform::ScriptRunner::kAutomationDenied);
  driver.setNotesAutomation(sim::AutomationConsent::notAsked);
  EXPECT_EQ(platform::ScriptRunner::automationStatus(notes, false), platform::ScriptRunner::kAutomationWouldAsk);
  // The user takes five seconds to refuse; the wait moves the virtual clock and nothing else.
  driver.answerNotesAutomation(false, 5);
  const double before = platform::Clock::now();
  EXPECT_EQ(platform::ScriptRunner::automationStatus(notes, true), platform::ScriptRunner::kAutomationDenied);
  EXPECT_DOUBLE_EQ(platform::Clock::now() - before, 5);
  EXPECT_EQ(driver.scriptWorld().consent(notes), sim::AutomationConsent::denied);
  EXPECT_EQ(platform::ScriptRunner::automationStatus("", false), std::nullopt);
}

TEST_F(NotesWorldTest, ScriptsStartAClosedNotesAndShowActivatesIt) {
  ASSERT_FALSE(driver.notesWorld().running());
  const std::string id = driver.addNote("<div>Hello</div>", 0);
  const auto shown = platform::ScriptRunner::run("tell application \"Notes\"\nactivate\nshow note id \"" + id + "\"\nend tell");
  ASSERT_TRUE(shown.has_value());
  ASSERT_TRUE(driver.notesWorld().running());
  EXPECT_EQ(driver.desktop().frontmostPid(), driver.notesWorld().pid());
  EXPECT_EQ(driver.notesWorld().shownNoteID, id);
}

}  // namespace
