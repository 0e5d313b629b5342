#include "expansion/TextExpansionController.h"

#include "app/DodiRerDiag.h"
#include "expansion/TextExpansionFillPanel.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/TextField.h"
#include "platform/ThreadRunLoop.h"
#include "platform/Workspace.h"
#include "platform/sim/SimActivation.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::InputMonitoring::Access;
using platform::KeyCode::deleteKey;
using platform::ModifierFlag::command;
using platform::ModifierFlag::control;
using platform::ModifierFlag::option;
using platform::SystemEvent;

constexpr const char* kAddress = "1 Main Street";

// Every key-down the program posted, as a tap after the engine's sees it.
SystemEvent* recordPosted(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  if (type == 10 && event->sourceUnixProcessID != 0) static_cast<std::vector<SystemEvent>*>(userInfo)->push_back(*event);
  return event;
}

class TextExpansionEngineTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TextExpansionController::resetProcessStateForTesting();
    platform::SystemLog::startCaptureForTesting();
    driver.addDisplay(platform::Rect::make(0, 0, 1440, 900));
    driver.setAccessibilityTrusted(true);
    driver.setInputMonitoring(Access::granted);
    editor = driver.launchEditor();
    keywords = {{"addr", kAddress}, {"“x", "QUOTED"}, {"sig", "Dear {fill:Name},{cursor}\nRegards"},
                {"two", "{fill:First} {fill:Last}"}, {"pp", "({cursor})"}, {"loop", "see addr"}};
    engine = std::make_unique<TextExpansionController>();
    engine->keywordProvider = [this] { return keywords; };
  }
  void TearDown() override {
    engine.reset();
    postedTap.reset();
    platform::SystemLog::stopCaptureForTesting();
    TextExpansionController::resetProcessStateForTesting();
    WorldTest::TearDown();
  }

  void startEngine() {
    engine->start();
    ASSERT_TRUE(TextExpansionController::engineActive());
  }
  void type(const std::string& text) {
    driver.typeText(text);
    driver.runUntilIdle();
  }
  void press(std::uint16_t keyCode, std::uint64_t flags = 0, bool repeat = false) {
    driver.pressKey(keyCode, flags, repeat);
    driver.runUntilIdle();
  }
  std::string text() const { return driver.focusedText(editor)->text; }
  std::size_t caretFromEnd() const {
    const sim::FocusedText* focused = driver.focusedText(editor);
    return sim::FocusedText{focused->text, focused->text.size()}.caretCharacter() - focused->caretCharacter();
  }
  void usePolicy(const char* policy) {
    platform::Defaults::standard().set("settings.textExpansionPolicy", platform::Value(std::string(policy)));
  }
  void watchPosted() {
    postedTap = platform::EventTap::create(platform::EventTapLocation::annotatedSession,
                                           platform::EventTapPlacement::tailAppend, platform::EventTapOptions::listenOnly,
                                           platform::eventMask(platform::EventType::keyDown), recordPosted, &posted);
    ASSERT_TRUE(postedTap);
    source = postedTap->createRunLoopSource();
    platform::ThreadRunLoop::main()->addSource(*source, platform::RunLoopMode::common);
  }
  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) lines.push_back(entry.text);
    return lines;
  }
  static long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::ranges::count(lines, line);
  }
  TextExpansionFillPanel& panel() { return *engine->fillPanelForTesting(); }

  pid_t editor = 0;
  TextExpansion::KeywordMap keywords;
  std::unique_ptr<TextExpansionController> engine;
  std::vector<SystemEvent> posted;
  std::unique_ptr<platform::EventTap> postedTap;
  std::shared_ptr<platform::RunLoopSource> source;
};

TEST_F(TextExpansionEngineTest, AKeywordTypedInAnotherApplicationIsReplacedByItsSnippet) {
  startEngine();
  type("at adx");
  press(deleteKey);
  type("dr");
  EXPECT_EQ(text(), std::string("at ") + kAddress);
  // Typing goes on normally, and a second keyword expands again.
  type(" addr");
  EXPECT_EQ(text(), std::string("at ") + kAddress + " " + kAddress);
  // Option-typed characters are buffered and can be part of a keyword.
  type(" “x");
  EXPECT_EQ(text(), std::string("at ") + kAddress + " " + kAddress + " QUOTED");
}

// What a key between "ad" and "dr" does to the buffer, decided by the key table.
TEST_F(TextExpansionEngineTest, KeysBetweenTheHalvesOfAKeyword) {
  struct Case {
    const char* what;
    const char* before;
    std::uint16_t keyCode;
    std::uint64_t flags;
    bool repeat;
    bool expands;
  };
  const std::vector<Case> cases = {
      {"Delete takes the stray letter back", " adx", deleteKey, 0, false, true},
      {"Delete with caps lock takes it back too", " adx", deleteKey, platform::ModifierFlag::capsLock, false, true},
      {"Delete with the fn and keypad flags takes it back too", " adx", deleteKey,
       platform::ModifierFlag::function | platform::ModifierFlag::numericPad, false, true},
      {"Option-Delete resets", " adx", deleteKey, option, false, false},
      {"Command-Delete resets", " adx", deleteKey, command, false, false},
      {"a held Delete resets", " adx", deleteKey, 0, true, false},
      {"a held letter adds nothing more", " ad", 2, 0, true, true},
      {"an arrow resets", " adx", platform::KeyCode::leftArrow, 0, false, false},
      {"Return resets", " adx", platform::KeyCode::returnKey, 0, false, false},
      {"Forward Delete resets", " adx", platform::KeyCode::forwardDelete, 0, false, false},
      {"a Command shortcut resets", " adx", 8, command, false, false},
      {"a Control key resets", " adx", 14, control, false, false},
  };
  startEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.setFocusedText(editor, "");
    type(c.before);
    press(c.keyCode, c.flags, c.repeat);
    type("dr");
    EXPECT_EQ(text().ends_with(kAddress), c.expands) << text();
  }
}

TEST_F(TextExpansionEngineTest, AClickOrAnApplicationSwitchBetweenTheHalvesBlocksTheMatch) {
  startEngine();
  type("ad");
  driver.postClick({1000, 700});
  driver.activateApp(editor);
  driver.runUntilIdle();
  type("dr ");

  const pid_t other = driver.launchApp("org.example.other", "Other");
  driver.setFocusedText(other, "");
  type("ad");
  driver.activateApp(other);
  driver.activateApp(editor);
  driver.runUntilIdle();
  type("dr");
  EXPECT_EQ(text(), "addr addr");
}

TEST_F(TextExpansionEngineTest, NothingExpandsInTheProgramsOwnWindowsUnderSecureInputOrWithAnInputMethod) {
  struct Case {
    const char* what;
    std::function<void(sim::Driver&)> set;
    std::function<void(sim::Driver&)> undo;
  };
  const std::vector<Case> cases = {
      {"own window in front", [](sim::Driver& d) { d.activateApp(platform::ProcessInfo::processIdentifier()); },
       [this](sim::Driver& d) { d.activateApp(editor); }},
      {"secure input", [](sim::Driver& d) { d.setSecureInput(true); }, [](sim::Driver& d) { d.setSecureInput(false); }},
      {"an input method",
       [](sim::Driver& d) { d.selectInputSource(platform::KeyboardInputSource::Kind::inputMethod); },
       [](sim::Driver& d) { d.selectInputSource(platform::KeyboardInputSource::Kind::keyboardLayout); }},
  };
  startEngine();
  watchPosted();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(driver);
    driver.runUntilIdle();
    type("addr ");
    EXPECT_TRUE(posted.empty());
    c.undo(driver);
    driver.runUntilIdle();
  }
  type("addr");
  EXPECT_FALSE(posted.empty());
}

TEST_F(TextExpansionEngineTest, AKeyBeforeTheScheduledTurnCancelsTheExpansion) {
  startEngine();
  driver.typeText("addrx");
  driver.runUntilIdle();
  EXPECT_EQ(text(), "addrx");
}

TEST_F(TextExpansionEngineTest, TheEnginesOwnTypingIsNeverBufferedSoASnippetHoldingAKeywordIsTypedOnce) {
  startEngine();
  watchPosted();
  type("loop");
  EXPECT_EQ(text(), "see addr");
  // Four Deletes and one chunk of text, each marked; the buffer starts afresh after it.
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted[4].unicodeString, u"see addr");
  EXPECT_TRUE(std::ranges::all_of(posted, [&](const SystemEvent& e) { return e.sourceUserData == posted[0].sourceUserData; }));
  EXPECT_NE(posted[0].sourceUserData, 0);
  type(" addr");
  EXPECT_EQ(text(), std::string("see addr ") + kAddress);
}

TEST_F(TextExpansionEngineTest, LongTextsAreTypedInChunksOfSixteenUnits) {
  keywords = {{"ab", std::string(40, 'z')}};
  usePolicy("prefix");
  startEngine();
  watchPosted();
  type("x;ab");
  ASSERT_EQ(posted.size(), 6u);
  EXPECT_EQ(posted[0].keyCode, deleteKey);
  EXPECT_EQ(posted[3].unicodeString.size(), 16u);
  EXPECT_EQ(posted[4].unicodeString.size(), 16u);
  EXPECT_EQ(posted[5].unicodeString.size(), 8u);
  EXPECT_EQ(text(), "x" + std::string(40, 'z'));

  // Without an event source the events are made without one.
  driver.inputFaults().eventSourceRefused = true;
  type(" ;ab");
  EXPECT_EQ(text(), "x" + std::string(40, 'z') + " " + std::string(40, 'z'));
}

TEST_F(TextExpansionEngineTest, TheCaretEndsAtTheCursorMark) {
  startEngine();
  watchPosted();
  usePolicy("delimiter");
  type("pp ");
  EXPECT_EQ(text(), "() ");
  EXPECT_EQ(caretFromEnd(), 2u);
  ASSERT_GE(posted.size(), 2u);
  EXPECT_EQ(posted.back().keyCode, platform::KeyCode::leftArrow);
  EXPECT_EQ(posted.back().flags, 0xA00000u);
}

TEST_F(TextExpansionEngineTest, BlanksAreFilledInThePanelAndTypedIntoThePreviousApplication) {
  startEngine();
  type("sig");
  ASSERT_NE(engine->fillPanelForTesting(), nullptr);
  EXPECT_TRUE(panel().panel().isVisible());
  EXPECT_TRUE(panel().panel().isKeyWindow());
  // The panel asks to be activated without forcing it: with the editor in front the ask is
  // declined, and the non-activating panel takes the keys all the same.
  EXPECT_EQ(std::ranges::count(driver.happenings(), "activate self declined"), 1);
  EXPECT_EQ(std::ranges::count(driver.happenings(), "activate self"), 0);
  type("Ann");
  press(platform::KeyCode::returnKey);
  EXPECT_EQ(engine->fillPanelForTesting(), nullptr);
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, editor);
  EXPECT_EQ(text(), "sig");
  driver.advance(0.149);
  EXPECT_EQ(text(), "sig");
  driver.advance(0.002);
  EXPECT_EQ(text(), "Dear Ann,\nRegards");
  EXPECT_EQ(caretFromEnd(), 8u);
}

// The panel shows key with the editor left in front: one click on Insert or Cancel does it.
TEST_F(TextExpansionEngineTest, TheFillInsButtonsActOnTheFirstClickWithTheEditorInFront) {
  const auto button = [this](const std::string& title) -> platform::Button* {
    std::vector<platform::View*> open{panel().panel().contentView()};
    while (!open.empty()) {
      platform::View* view = open.back();
      open.pop_back();
      if (auto* found = dynamic_cast<platform::Button*>(view); found && found->title() == title) return found;
      for (const auto& child : view->subviews()) open.push_back(child.get());
    }
    return nullptr;
  };
  startEngine();
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert ? "Insert" : "Cancel");
    driver.setFocusedText(editor, "");
    type("sig");
    ASSERT_NE(engine->fillPanelForTesting(), nullptr);
    ASSERT_FALSE(platform::SharedApplication::isActive());
    type("Ann");
    platform::Button* target = button(insert ? "Insert" : "Cancel");
    ASSERT_NE(target, nullptr);
    clickOn(*target);
    driver.advance(2);
    EXPECT_EQ(engine->fillPanelForTesting(), nullptr);
    EXPECT_EQ(text(), insert ? "Dear Ann,\nRegards" : "sig");
  }
}

TEST_F(TextExpansionEngineTest, ReturnInAnyFieldInsertsEveryFieldAndTabWrapsThroughTheFields) {
  startEngine();
  type("two");
  auto& fields = panel().fields();
  ASSERT_EQ(fields.size(), 2u);
  type("Ada");
  press(platform::KeyCode::tab);
  EXPECT_EQ(panel().panel().firstResponder(), fields[1]);
  press(platform::KeyCode::tab);
  EXPECT_EQ(panel().panel().firstResponder(), fields[0]);
  // Shift-Tab goes back round the same loop: from the first field to the last, never to the intro.
  press(platform::KeyCode::tab, platform::ModifierFlag::shift);
  EXPECT_EQ(panel().panel().firstResponder(), fields[1]);
  press(platform::KeyCode::tab, platform::ModifierFlag::shift);
  EXPECT_EQ(panel().panel().firstResponder(), fields[0]);
  press(platform::KeyCode::tab);
  type("Lovelace");
  press(platform::KeyCode::returnKey);
  driver.advance(0.2);
  EXPECT_EQ(text(), "Ada Lovelace");
}

TEST_F(TextExpansionEngineTest, CancellingTheFillInKeepsTheKeywordAndGivesTheFocusBack) {
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"Escape", [this] { press(platform::KeyCode::escape); }},
      {"Cancel", [this] { panel().cancelTapped(); }},
      {"the close button", [this] { panel().panel().close(); }},
      {"a click into the editor", [this] { driver.postClick({400, 300}); }},
  };
  startEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.setFocusedText(editor, "");
    type("sig");
    ASSERT_NE(engine->fillPanelForTesting(), nullptr);
    c.leave();
    driver.advance(2);
    EXPECT_EQ(engine->fillPanelForTesting(), nullptr);
    EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, editor);
    EXPECT_EQ(text(), "sig");
  }
}

TEST_F(TextExpansionEngineTest, AKeyInTheQuietPauseOrAnApplicationThatStaysAwayGetsNothingTyped) {
  startEngine();
  type("sig");
  press(platform::KeyCode::returnKey);
  driver.advance(0.1);
  type("x");
  driver.advance(1);
  EXPECT_EQ(text(), "sigx");

  // Another application takes the front before the previous one settles: it is waited for
  // 30 times 50 ms, and after that nothing is typed.
  const pid_t other = driver.launchApp("org.example.other", "Other");
  for (const auto& [backAfter, typed] : std::vector<std::pair<double, bool>>{{1.45, true}, {1.55, false}}) {
    SCOPED_TRACE(backAfter);
    driver.setFocusedText(editor, "");
    type(" sig");
    press(platform::KeyCode::returnKey);
    sim::bringToFront(other);
    driver.advance(backAfter);
    driver.activateApp(editor);
    driver.advance(1);
    EXPECT_EQ(text(), typed ? " Dear ,\nRegards" : " sig");
  }
}

TEST_F(TextExpansionEngineTest, SwitchingTheFeatureOffClosesThePanelWithNothingTyped) {
  startEngine();
  type("sig");
  TextExpansionFillPanel::FillPanel* window = &panel().panel();
  engine.reset();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, editor);
  EXPECT_FALSE(TextExpansionController::engineActive());
  EXPECT_EQ(sim::InputWorld::shared().liveTapCount(), 0u);
  driver.advance(2);
  EXPECT_EQ(text(), "sig");
}

TEST_F(TextExpansionEngineTest, ThePanelOpensOnTheDisplayUnderThePointerAThirdOfTheWayDown) {
  driver.addDisplay(platform::Rect::make(1440, 0, 1920, 1080));
  startEngine();
  driver.movePointer({2200, 500});
  type("sig");
  const platform::Rect frame = panel().panel().frame();
  const auto screens = platform::Screens::all();
  const auto found = std::ranges::find_if(screens, [](const platform::Screen& s) { return s.frame.minX() == 1440; });
  ASSERT_NE(found, screens.end());
  const platform::Screen second = *found;
  EXPECT_DOUBLE_EQ(frame.midX(), second.visibleFrame.midX());
  EXPECT_DOUBLE_EQ(second.visibleFrame.maxY() - (frame.minY() + frame.height() / 2), second.visibleFrame.height() / 3);
}

TEST_F(TextExpansionEngineTest, StartingTwiceInstallsOneTapAndTheSystemsTimeOutIsUndone) {
  startEngine();
  engine->start();
  EXPECT_EQ(sim::InputWorld::shared().liveTapCount(), 1u);
  EXPECT_EQ(count(logLines(), "Tarnfold text-expansion: engine active."), 1);
  // One observer of application switches: a switch resets the buffer once, and typing goes on.
  type("ad");
  driver.disableEventTaps(platform::EventTapLocation::session);
  driver.runUntilIdle();
  type("dr");
  EXPECT_EQ(text(), kAddress);
}

TEST_F(TextExpansionEngineTest, EachMissingPermissionLeavesTheEngineStoppedWithItsLine) {
  struct Case {
    const char* what;
    std::function<void(sim::Driver&)> set;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"no Accessibility", [](sim::Driver& d) { d.setAccessibilityTrusted(false); },
       "Tarnfold text-expansion: Accessibility not granted — engine inactive."},
      {"no Input Monitoring", [](sim::Driver& d) { d.setInputMonitoring(Access::denied); },
       "Tarnfold text-expansion: Input Monitoring not granted — engine inactive."},
      {"the tap refused", [](sim::Driver& d) { d.inputFaults().tapsRefused.insert(platform::EventTapLocation::session); },
       "Tarnfold text-expansion: CGEvent.tapCreate returned nil — engine inactive (grant Input Monitoring in System "
       "Settings → Privacy & Security)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.setAccessibilityTrusted(true);
    driver.setInputMonitoring(Access::granted);
    driver.inputFaults().tapsRefused.clear();
    c.set(driver);
    engine = std::make_unique<TextExpansionController>();
    engine->start();
    EXPECT_FALSE(TextExpansionController::engineActive());
    EXPECT_EQ(count(logLines(), c.line), 1);
    EXPECT_EQ(engine->startsForTesting(), 1);
  }
}

TEST_F(TextExpansionEngineTest, AListenTapThatCanBeMadeCountsAsInputMonitoringOnce) {
  DodiRerDiag::resetForTesting();
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  driver.setInputMonitoring(Access::unknown);
  EXPECT_FALSE(TextExpansionController::hasInputMonitoring());
  driver.letKeyTapsThroughWithoutAccess(true);
  EXPECT_TRUE(TextExpansionController::hasInputMonitoring());
  driver.letKeyTapsThroughWithoutAccess(false);
  EXPECT_TRUE(TextExpansionController::hasInputMonitoring());
  EXPECT_EQ(sim::InputWorld::shared().liveTapCount(), 0u);  // the probe is gone at once
  const std::string log = readFile(home() + "/Library/Logs/Quorvel-diag/cover.log");
  EXPECT_EQ(occurrences(log, "TEXTEXP Input Monitoring read no, a listen tap was made - counted as granted (board GL)"), 1);
  // Without Accessibility nothing is probed.
  TextExpansionController::resetProcessStateForTesting();
  driver.setAccessibilityTrusted(false);
  driver.letKeyTapsThroughWithoutAccess(true);
  EXPECT_FALSE(TextExpansionController::hasInputMonitoring());
}

TEST_F(TextExpansionEngineTest, TypedTextKeywordsAndSnippetsReachNoLog) {
  DodiRerDiag::resetForTesting();
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  keywords = {{"pw", "Secr3tSnippet"}};
  startEngine();
  type("hunter2Pass pw");
  type(" sig");
  driver.advance(1);
  const std::string diag = readFile(home() + "/Library/Logs/Quorvel-diag/cover.log");
  std::string everything = diag;
  for (const std::string& line : logLines()) everything += line + "\n";
  for (const char* secret : {"hunter2", "Secr3t"}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(text(), "hunter2Pass Secr3tSnippet sig");
}

class TextExpansionFillPanelTest : public testsupport::WorldTest {};

TEST_F(TextExpansionFillPanelTest, TheRecipeOfThePanel) {
  for (const auto& [names, intro] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"Name"}, "Type the text for this blank, then press Return."},
           {{"First", "Last"}, "Type the text for each blank, then press Return."}}) {
    TextExpansionFillPanel fill(names, [](auto) {});
    auto& window = fill.panel();
    EXPECT_EQ(window.title(), "Fill In The Blanks");
    EXPECT_EQ(window.styleMask(), 131u);
    EXPECT_EQ(window.level(), 3);
    EXPECT_EQ(window.collectionBehavior(), 329u);
    EXPECT_TRUE(window.isFloatingPanel());
    EXPECT_FALSE(window.hidesOnDeactivate());
    EXPECT_FALSE(window.isReleasedWhenClosed());
    platform::View& content = *window.contentView();
    auto* introLabel = dynamic_cast<platform::TextField*>(content.findView("fill.intro"));
    ASSERT_NE(introLabel, nullptr);
    EXPECT_EQ(introLabel->stringValue(), intro);
    EXPECT_EQ(content.findView("fill.cancel")->toolTip(), "Close without typing anything; the shortcut stays as you typed it.");
    EXPECT_EQ(content.findView("fill.insert")->toolTip(),
              "Type the text, with these blanks filled in, where you typed the shortcut.");
    ASSERT_EQ(fill.fields().size(), names.size());
    const platform::Rect grid = content.findView("fill.grid")->convertToWindow(content.findView("fill.grid")->bounds());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(fill.fields()[i]->placeholderString(), names[i]);
      EXPECT_EQ(fill.fields()[i]->frame().width(), 250);
    }
    // Insets of 20 at the sides, 18 above the intro and below the buttons; the buttons at the right.
    const platform::Rect insert = content.findView("fill.insert")->convertToWindow(content.findView("fill.insert")->bounds());
    EXPECT_DOUBLE_EQ(grid.minX(), 20);
    EXPECT_DOUBLE_EQ(content.frame().width() - grid.maxX(), 20);
    EXPECT_DOUBLE_EQ(insert.maxX(), grid.maxX());
    EXPECT_DOUBLE_EQ(insert.minY(), 18);
  }
}

TEST_F(TextExpansionFillPanelTest, InsertThenCloseFinishesOnceWithTheValues) {
  std::vector<std::optional<TextExpansionFillPanel::Values>> finishes;
  TextExpansionFillPanel fill({"Name"}, [&](auto values) { finishes.push_back(values); });
  fill.panel();
  fill.fields()[0]->setStringValue("Bo");
  fill.insertTapped();
  fill.panel().close();
  fill.cancelTapped();
  ASSERT_EQ(finishes.size(), 1u);
  ASSERT_TRUE(finishes[0].has_value());
  EXPECT_EQ(finishes[0]->at("Name"), "Bo");
}

}  // namespace
