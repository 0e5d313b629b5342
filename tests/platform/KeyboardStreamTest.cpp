#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/HotKeyCenter.h"
#include "platform/MainQueue.h"
#include "platform/SystemEvents.h"
#include "platform/ThreadRunLoop.h"
#include "platform/sim/FocusedText.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/UsKeyboardLayout.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::EventTap;
using platform::EventTapLocation;
using platform::SystemEvent;
using platform::InputMonitoring::Access;
using sim::UsKeyboardLayout::Stroke;

struct Heard {
  std::string name;
  std::vector<std::string>* log;
};

SystemEvent* hear(platform::EventTapProxy, std::uint32_t type, SystemEvent* event, void* userInfo) {
  auto* heard = static_cast<Heard*>(userInfo);
  if (type == 10) heard->log->push_back(heard->name + ":" + event->characters);
  return event;
}

class KeyboardStreamTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.addDisplay(platform::Rect::make(0, 0, 1440, 900));
    driver.setInputMonitoring(Access::granted);
    editor = driver.launchEditor();
  }
  // A listen-only key tap at a location, served by the main run loop.
  std::unique_ptr<EventTap> listen(EventTapLocation location, Heard& heard) {
    auto tap = EventTap::create(location, platform::EventTapPlacement::tailAppend, platform::EventTapOptions::listenOnly,
                                platform::eventMask(platform::EventType::keyDown), hear, &heard);
    if (tap) {
      sources.push_back(tap->createRunLoopSource());
      platform::ThreadRunLoop::main()->addSource(*sources.back(), platform::RunLoopMode::common);
    }
    return tap;
  }
  std::string text() const { return driver.focusedText(editor)->text; }

  pid_t editor = 0;
  std::vector<std::shared_ptr<platform::RunLoopSource>> sources;
};

TEST_F(KeyboardStreamTest, AHardwarePressPassesEveryTapStageAndAPostOnlyTheStagesFromItsOwn) {
  std::vector<std::string> log;
  Heard hid{"hid", &log}, session{"session", &log}, annotated{"annotated", &log};
  auto tapHid = listen(EventTapLocation::hid, hid);
  auto tapSession = listen(EventTapLocation::session, session);
  auto tapAnnotated = listen(EventTapLocation::annotatedSession, annotated);
  ASSERT_TRUE(tapHid && tapSession && tapAnnotated);

  driver.typeText("a");
  EXPECT_EQ(text(), "a");  // the application has it at once; listeners hear it on their loop's turn
  driver.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"hid:a", "session:a", "annotated:a"}));

  log.clear();
  auto event = platform::EventSource::createKeyboardEvent(nullptr, 0, true);
  ASSERT_TRUE(event);
  event->unicodeString = u"é\n";
  platform::SystemEvents::post(EventTapLocation::annotatedSession, *event);
  event->unicodeString = u"b";
  platform::SystemEvents::post(EventTapLocation::hid, *event);
  driver.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"annotated:", "hid:", "session:", "annotated:"}));
  EXPECT_EQ(text(), "aé\nb");
}

TEST_F(KeyboardStreamTest, KeyTapsNeedInputMonitoringUnlessTheKnobLetsThemThrough) {
  std::vector<std::string> log;
  Heard heard{"t", &log};
  driver.setInputMonitoring(Access::denied);
  EXPECT_FALSE(listen(EventTapLocation::session, heard));
  // Pointer-only taps need nothing.
  EXPECT_TRUE(EventTap::create(EventTapLocation::session, platform::EventTapPlacement::tailAppend,
                               platform::EventTapOptions::listenOnly, platform::eventMask(platform::EventType::leftMouseDown),
                               hear, &heard));
  driver.letKeyTapsThroughWithoutAccess(true);
  EXPECT_TRUE(listen(EventTapLocation::session, heard));
}

TEST_F(KeyboardStreamTest, TheFocusedTextTakesKeysAsATextViewDoes) {
  struct Case {
    const char* what;
    std::string before;
    std::size_t caret;
    std::function<void(sim::Driver&)> keys;
    std::string after;
    std::size_t caretAfter;
  };
  sim::Driver().anotherApplicationCopiesText("pasted");
  const std::vector<Case> cases = {
      {"letters with Shift and Option", "", 0, [](sim::Driver& d) { d.typeText("Hi “x”"); }, "Hi “x”", 6},
      {"an accented letter through its dead key", "", 0, [](sim::Driver& d) { d.typeText("café"); }, "café", 4},
      {"Delete removes the character before the caret", "ab👍🏽c", 3,
       [](sim::Driver& d) { d.pressKey(platform::KeyCode::deleteKey); }, "abc", 2},
      {"Delete at the start does nothing", "ab", 0, [](sim::Driver& d) { d.pressKey(platform::KeyCode::deleteKey); }, "ab", 0},
      {"Left moves one character and inserts there", "ad", 2,
       [](sim::Driver& d) {
         d.pressKey(platform::KeyCode::leftArrow);
         d.typeText("x");
       },
       "axd", 2},
      {"Return starts a line", "ab", 1, [](sim::Driver& d) { d.typeText("\n"); }, "a\nb", 2},
      {"Command-V pastes, other shortcuts type nothing", "", 0,
       [](sim::Driver& d) {
         d.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
         d.pressKey(8, platform::ModifierFlag::command);
       },
       "pasted", 6},
      {"a dead key alone types nothing", "", 0, [](sim::Driver& d) { d.pressKey(14, platform::ModifierFlag::option); }, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.setFocusedText(editor, c.before, c.caret);
    c.keys(driver);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(driver.focusedText(editor)->caretCharacter(), c.caretAfter);
  }
}

TEST_F(KeyboardStreamTest, TheUsLayoutTypesCharactersWithShiftOptionAndDeadKeys) {
  using platform::ModifierFlag::option;
  using platform::ModifierFlag::shift;
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("a"), (std::vector<Stroke>{{0, 0, "a"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("A"), (std::vector<Stroke>{{0, shift, "A"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("("), (std::vector<Stroke>{{25, shift, "("}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("’"), (std::vector<Stroke>{{30, shift | option, "’"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("é"), (std::vector<Stroke>{{14, option, ""}, {14, 0, "é"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("Ü"), (std::vector<Stroke>{{32, option, ""}, {32, shift, "Ü"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("\n"), (std::vector<Stroke>{{36, 0, "\r"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::strokesFor("Ж"), (std::vector<Stroke>{{0, 0, "Ж"}}));
  EXPECT_EQ(sim::UsKeyboardLayout::charactersFor(9, platform::ModifierFlag::command), "v");
}

TEST_F(KeyboardStreamTest, ARegisteredHotKeyTakesThePressAndOtherwiseTheFrontApplicationGetsIt) {
  using namespace platform::HotKeyCenter;
  int fired = 0;
  ASSERT_EQ(installHandler([&](const PressEvent&) {
              ++fired;
              return noErr;
            }),
            noErr);
  const auto registration = registerHotKey(9, 0x100 | 0x200, HotKeyID{1, 1});
  ASSERT_TRUE(registration.ref);
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command | platform::ModifierFlag::shift);
  driver.runUntilIdle();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(text(), "");
  driver.typeText("V");
  driver.runUntilIdle();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(text(), "V");
}

}  // namespace

// Our own key window hears the presses: what each types, and what it gives with Shift alone
// of the modifiers, which key equivalents match against.
class KeyCharactersTest : public testsupport::WorldTest {};

TEST_F(KeyCharactersTest, CharactersIgnoringModifiersKeepShiftAndDropOptionCommandAndCapsLock) {
  driver.addDisplay(platform::Rect::make(0, 0, 1440, 900));
  platform::Window window(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  window.makeKeyAndOrderFront();
  platform::SharedApplication::activateIgnoringOtherApps();
  std::vector<std::pair<std::string, std::string>> heard;
  const auto monitor = platform::EventMonitor::addLocal(
      platform::eventMask(platform::EventType::keyDown), [&](const platform::Event& event) -> std::optional<platform::Event> {
        heard.emplace_back(event.characters, event.charactersIgnoringModifiers);
        return event;
      });
  using namespace platform::ModifierFlag;
  struct Case {
    const char* what;
    std::uint64_t flags;
    bool capsLock;
    std::string characters;
    std::string ignoringModifiers;
  };
  const std::vector<Case> cases = {
      {"Y", 0, false, "y", "y"},
      {"Shift-Y", shift, false, "Y", "Y"},
      {"Option-Y", option, false, "¥", "y"},
      {"Shift-Option-Y", shift | option, false, "Á", "Y"},
      {"Command-Y", command, false, "y", "y"},
      {"Shift-Command-Y", shift | command, false, "Y", "Y"},
      {"Option-Command-Y", option | command, false, "¥", "y"},
      {"Y with caps lock", 0, true, "Y", "y"},
      {"Control-Y", control, false, "y", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.setCapsLock(c.capsLock);
    heard.clear();
    driver.pressKey(16, c.flags);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front().first, c.characters);
    EXPECT_EQ(heard.front().second, c.ignoringModifiers);
  }
  driver.setCapsLock(false);
  heard.clear();
  driver.pressKey(14, option);  // a dead key types nothing but is still the E key
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.front(), (std::pair<std::string, std::string>{"", "e"}));
  platform::EventMonitor::remove(monitor);
}
