/*
 * Runs NotesController on a simulated desktop and checks opening, closing, focus, shortcuts, the
 * permission question and saving as a user would meet them. A test usually fills Notes and the
 * settings first, calls make(), then posts clicks or keys through driver and looks at the popover,
 * its editor and the simulated Notes. The input helpers run the loop until it is idle, while
 * settle() also moves time forward, so a check placed before settle() looks at an earlier state
 * than one placed after it. Some settings are changed after make() and take effect at the next
 * opening.
 */
#include "notes/NotesController.h"

#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "notes/AppleNotesBridge.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesPopoverViewController.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesScriptCompose.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/EventMonitor.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace platform;

namespace {

// Used both to press the hot key and to claim it elsewhere, so it has to match the combination the
// controller registers; otherwise presses go unanswered and no conflict arises.
constexpr std::uint64_t kHotKeyFlags = 0xC0000;
// Indexed by digit - 1, so commandKey accepts 1 to 3; another digit would read outside the array.
constexpr std::uint16_t kDigitKeyCodes[] = {18, 19, 20};

// The Notes feature on the simulated desktop, with Notes running and scripting allowed, while
// another application is in front.
class NotesControllerTest : public testsupport::WorldTest {
 protected:
  // Hot key registration is shared by the whole process, so it is reset before and after a test,
  // or one test's key could look like a conflict in the next. The editor is launched and activated
  // last, which leaves it in front of Notes.
  void SetUp() override {
    WorldTest::SetUp();
    GlobalHotKey::resetForTesting();
    driver.setNotesAutomation(sim::AutomationConsent::granted);
    driver.startNotes();
    other = driver.launchApp("com.example.Editor", "Editor");
    driver.activateApp(other);
  }
  // The controller is destroyed first, while the fixture it works with is still set up; the base
  // class comes last.
  void TearDown() override {
    controller.reset();
    GlobalHotKey::resetForTesting();
    WorldTest::TearDown();
  }

  // Call it once the notes and settings the controller should start with are in place. The settle
  // lets start-up work finish before the first click.
  NotesController& make() {
    controller = std::make_unique<NotesController>();
    settle();
    return *controller;
  }
  // A greater age means an older note: 60 dates it 60 seconds back. The list shows newer notes
  // first, so the ages decide the row order that tests rely on.
  std::string addNote(const std::string& body, double ageSeconds) {
    return driver.addNote(body, Clock::now() - ageSeconds);
  }
  static void settle() { RunLoop::main().advance(0.5); }
  // Window frames measure y from the bottom of the screen and posted clicks from the top, hence
  // the subtraction: on a screen 900 high, a button centred at 888 is clicked at 12. Needs a live
  // status item with a frame on screen, as neither is checked.
  Point iconPoint() const {
    const Rect frame = *controller->statusItem()->button()->frameOnScreen();
    return Point{frame.midX(), Screens::all().front().frame.height() - frame.midY()};
  }
  // Does not settle, so a caller can look at the popover before more time passes.
  void clickIcon(sim::MouseButton button = sim::MouseButton::left) {
    driver.postClick(iconPoint(), button);
    RunLoop::main().runUntilIdle();
  }
  // Goes through the driver and not straight to the controller, so it has an effect only while the
  // key is registered.
  void pressHotKey() {
    driver.pressHotKey(45, GlobalHotKey::carbonModifiers(kHotKeyFlags));
    RunLoop::main().runUntilIdle();
  }
  // extra is combined with Command, which lets a test add Shift or Caps Lock to the same key.
  void commandKey(int digit, std::uint64_t extra = 0) {
    driver.postKey(kDigitKeyCodes[digit - 1], std::to_string(digit), ModifierFlag::command | extra);
    RunLoop::main().runUntilIdle();
  }
  bool shown() const { return controller->popover().isShown(); }
  NotesPopoverViewController& editor() const { return controller->editor(); }
  // The list counts as showing whenever the editor container is hidden. This says nothing about
  // whether the popover is open, so tests check shown() as well.
  bool onList() const { return editor().editorContainer().isHidden(); }
  // Null while the popover has no window.
  View* firstResponder() const {
    Window* window = controller->popover().window();
    return window ? window->firstResponder() : nullptr;
  }

  pid_t other = 0;
  // Empty until make() is called, and the helpers above dereference it without a check.
  std::unique_ptr<NotesController> controller;
};

TEST_F(NotesControllerTest, TheStatusItemIsNamedAndActsOnBothMouseUps) {
  make();
  StatusItem& item = *controller->statusItem();
  EXPECT_EQ(item.autosaveName(), "Tarnfold.notes");
  EXPECT_EQ(item.button()->toolTip(), "Quick notes");
  // Right clicks must reach the button too, since they toggle the command panel.
  EXPECT_EQ(item.button()->sendActionMask(),
            eventMask(EventType::leftMouseUp) | eventMask(EventType::rightMouseUp));
  EXPECT_EQ(controller->popover().contentSize(), (Size{360, 360}));
  // With this behavior the popover does not close by itself on a click outside; the controller's
  // event monitors have to see to it.
  EXPECT_EQ(controller->popover().behavior(), PopoverBehavior::applicationDefined);
  EXPECT_TRUE(controller->hasHotKey());
}

TEST_F(NotesControllerTest, AHotKeyTakenElsewhereRaisesTheConflictAndTheItemStillOpens) {
  // Claimed before make(), because the controller tries to register its key while it starts.
  driver.claimHotKeyElsewhere(45, GlobalHotKey::carbonModifiers(kHotKeyFlags));
  make();
  EXPECT_FALSE(controller->hasHotKey());
  EXPECT_TRUE(AppSettings::shared().notesHotkeyConflict);
  clickIcon();
  EXPECT_TRUE(shown());

  // Switched off, nothing is registered and there is no conflict.
  Defaults::standard().set("settings.notesHotkeyEnabled", false);
  controller->installHotKeyIfEnabled();
  EXPECT_FALSE(controller->hasHotKey());
  EXPECT_FALSE(AppSettings::shared().notesHotkeyConflict);
}

TEST_F(NotesControllerTest, AButtonOpeningShowsTheCachedListAndLeavesTheOtherApplicationInFront) {
  addNote("<div>Older</div><div>first</div>", 60);
  addNote("<div>Newer</div><div>second</div>", 0);
  make();
  // The Settings window asks first: one read fills the cache.
  std::vector<NotePick> picks;
  // The answer arrives through the callback, so picks is read only after the settle below.
  controller->notePickerItems([&](std::vector<NotePick> answer) { picks = std::move(answer); });
  settle();
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].title, "Newer");

  clickIcon();
  ASSERT_TRUE(shown());
  // Shown from the cache before Notes answers again.
  EXPECT_EQ(editor().rows.size(), 2u);
  EXPECT_FALSE(editor().loading);
  EXPECT_EQ(controller->popover().positioningRect(), controller->statusItem()->button()->frameOnScreen());
  // The search field has the focus inside the popover although the program is not active and the
  // editor stays frontmost.
  EXPECT_FALSE(SharedApplication::isActive());
  EXPECT_EQ(Workspace::frontmostApplication()->processIdentifier, other);
  EXPECT_EQ(firstResponder(), &editor().searchField());
  EXPECT_TRUE(controller->monitorsInstalled());
  // A query of spaces is no query; a real one filters.
  editor().reloadRows("   ");
  EXPECT_EQ(editor().rows.size(), 2u);
  // The word stands in the note's second line and not in its title, so the filter has to look
  // beyond titles.
  editor().reloadRows("second");
  ASSERT_EQ(editor().rows.size(), 1u);
  EXPECT_EQ(editor().rows.front().title, "Newer");

  // A second click on the button closes, and the same press does not reopen it.
  clickIcon();
  settle();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(controller->monitorsInstalled());
}

TEST_F(NotesControllerTest, AClickElsewhereClosesAndTheClickInsideKeepsItOpen) {
  addNote("<div>Only</div>", 0);
  make();
  clickIcon();
  ASSERT_TRUE(shown());
  const Rect popoverFrame = controller->popover().window()->frame();
  const double screenHeight = Screens::all().front().frame.height();
  // The popover frame is measured from the bottom as well and needs the same flip as iconPoint.
  driver.postClick(Point{popoverFrame.midX(), screenHeight - popoverFrame.midY()});
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(shown());
  driver.postClick(Point{200, 500});
  // Time is allowed for the closing here; the next test covers a click that closes at once.
  settle();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(controller->monitorsInstalled());
}

TEST_F(NotesControllerTest, AClickInAnotherOwnWindowClosesAtOnceUnlessAContextMenuIsOpen) {
  make();
  Window own(Rect::make(100, 100, 200, 200), WindowStyle::titled);
  own.orderFront();
  // The window spans 100 to 300 both ways, so its middle lies 200 from the bottom, turned here
  // into a distance from the top.
  const Point inOwn{200, Screens::all().front().frame.height() - 200};
  clickIcon();
  ASSERT_TRUE(shown());
  // The same click is posted twice and only this flag differs, so the flag is what keeps the
  // popover open the first time.
  editor().contextMenuIsOpen = true;
  driver.postClick(inOwn);
  EXPECT_TRUE(shown());
  editor().contextMenuIsOpen = false;
  // The loop is not run between this click and the checks, so the controller must close while the
  // event is being delivered.
  driver.postClick(inOwn);
  // Closed without animation: the monitors are gone before the next turn.
  EXPECT_FALSE(shown());
  EXPECT_FALSE(controller->monitorsInstalled());
}

TEST_F(NotesControllerTest, APinnedNoteOpensAtOnceAndFallsBackToTheListWhenItIsGone) {
  const std::string kept = addNote("<div>Pinned</div><div>body</div>", 0);
  Defaults::standard().set("settings.notesPinnedNoteID", std::string("missing-note"));
  make();
  // The editor shows before Notes is asked anything.
  driver.postClick(iconPoint());
  ASSERT_TRUE(shown());
  EXPECT_FALSE(onList());
  EXPECT_EQ(editor().currentNoteID, "missing-note");
  // Now Notes has answered that there is no such note: the editor gives way to the list, the id is
  // cleared and the search field takes the focus.
  settle();
  EXPECT_TRUE(onList());
  EXPECT_EQ(editor().currentNoteID, std::nullopt);
  EXPECT_EQ(firstResponder(), &editor().searchField());
  // This click closes the popover, so that the next one opens it afresh with the new pinned id.
  clickIcon();
  settle();

  // A pinned note that exists stays open, editable once loaded.
  Defaults::standard().set("settings.notesPinnedNoteID", kept);
  clickIcon();
  settle();
  EXPECT_FALSE(onList());
  EXPECT_EQ(editor().currentNoteID, kept);
  EXPECT_TRUE(editor().editorEditable);
}

// Opened from its status button the popover leaves the other application in front and is not
// key: one click on a row or a button of either screen does what it says.
TEST_F(NotesControllerTest, OpenedFromTheButtonEveryRowAndButtonActsOnTheFirstClick) {
  const std::string plainID = addNote("<div>Milk</div>", 0);
  // Ten seconds older than the other note, which puts it at row 1, the row the first case clicks.
  // Its list body is one the editor takes additions to, as the Add case needs.
  const std::string listID = addNote("<div><h6>Todo</h6><ol><li>a</li></ol></div>", 10);
  make();
  const auto note = [&](const std::string& id) { return driver.notesWorld().note(id); };
  struct Case {
    const char* what;
    std::optional<std::string> pinned;  // opens on that note's editor, else on the list
    // A function and not a reference, because the view has to be looked up after the popover has
    // opened and its rows exist.
    std::function<View&()> target;
    // May be left empty; the loop tests it before calling.
    std::function<void()> before;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a note row", std::nullopt,
       [&]() -> View& {
         TableView& table = editor().tableView();
         return *table.viewAtRow(1);
       },
       {},
       [&] { EXPECT_EQ(editor().currentNoteID, listID); }},
      {"＋ New Note", std::nullopt, [&]() -> View& { return editor().newNoteButton(); }, {},
       [&] {
         // A new id that Notes knows proves a note was created, and not that an existing one was
         // opened.
         ASSERT_TRUE(editor().currentNoteID);
         EXPECT_NE(*editor().currentNoteID, plainID);
         EXPECT_NE(note(*editor().currentNoteID), nullptr);
       }},
      {"Open Notes", std::nullopt, [&]() -> View& { return editor().openNotesButton(); }, {},
       [&] {
         EXPECT_FALSE(shown());
         const auto& seen = driver.happenings();
         EXPECT_TRUE(std::ranges::any_of(seen, [](const std::string& line) { return line.starts_with("open app "); }));
       }},
      {"‹ Notes", plainID, [&]() -> View& { return editor().backButton(); }, {}, [&] { EXPECT_TRUE(onList()); }},
      {"Save", plainID, [&]() -> View& { return editor().saveButton(); },
       [&] { ASSERT_TRUE(editor().textView().insertText(" and eggs")); },
       [&] { EXPECT_EQ(note(plainID)->plaintext, "Milk and eggs"); }},
      {"Open In Notes", plainID, [&]() -> View& { return editor().openInNotesButton(); }, {},
       [&] {
         EXPECT_EQ(driver.notesWorld().shownNoteID, plainID);
         EXPECT_FALSE(shown());
       }},
      {"Add", listID, [&]() -> View& { return editor().addButton(); },
       [&] { editor().appendField().setStringValue("b"); },
       [&] { EXPECT_EQ(note(listID)->plaintext, "Todo\na\nb"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setting outlives a case, so one without a pinned note has to overwrite what an earlier
    // case stored.
    Defaults::standard().set("settings.notesPinnedNoteID", c.pinned.value_or(""));
    // An earlier case may have brought another application forward, so the starting point is
    // restored.
    driver.activateApp(other);
    clickIcon();
    settle();
    ASSERT_TRUE(shown());
    ASSERT_EQ(onList(), !c.pinned);
    if (c.before) c.before();
    // Checked after the preparation and right before the click: if the window were key by now, the
    // click would prove nothing about a first click.
    ASSERT_FALSE(SharedApplication::isActive());
    ASSERT_FALSE(controller->popover().window()->isKeyWindow());
    clickOn(c.target());
    settle();
    c.check();
    // Left open, the popover would be closed by the next case's clickIcon instead of opened.
    if (shown()) controller->popover().performClose();
    settle();
  }
}

// With scripting refused the list gives way to the access-off view: one click on its button
// closes the popover and opens System Settings.
TEST_F(NotesControllerTest, TheAccessOffButtonActsOnTheFirstClickWhileAnotherApplicationIsInFront) {
  driver.setNotesAutomation(sim::AutomationConsent::denied);
  make();
  clickIcon();
  settle();
  ASSERT_TRUE(shown());
  // Asks about ancestors too, since a view that is not hidden itself is still invisible inside a
  // hidden container.
  ASSERT_FALSE(editor().accessOff().isHiddenOrHasHiddenAncestor());
  ASSERT_FALSE(SharedApplication::isActive());
  clickOn(editor().accessOff().button());
  settle();
  EXPECT_FALSE(shown());
  ASSERT_FALSE(driver.openedURLs().empty());
  EXPECT_EQ(driver.openedURLs().back(), NotesAccessOffView::kAutomationPaneURL);
}

TEST_F(NotesControllerTest, TheHotKeyOpensTheListAtThePointerAndActivates) {
  addNote("<div>Pinned</div>", 0);
  // Pinned to show that the hot key passes over it: a click on the button would open this note,
  // the hot key opens the list.
  Defaults::standard().set("settings.notesPinnedNoteID", driver.notesWorld().notes().front().id);
  make();
  driver.movePointer(Point{600, 400});
  pressHotKey();
  ASSERT_TRUE(shown());
  EXPECT_TRUE(onList());
  EXPECT_EQ(controller->lastOpenedFrom().kind, NotesController::OpenedFrom::Kind::pointer);
  ASSERT_NE(controller->anchorWindow(), nullptr);
  // There is no button to point at, so the popover hangs from a one-point window placed at the
  // pointer, which is gone again once the popover has closed.
  EXPECT_EQ(controller->anchorWindow()->level(), WindowLevel::floating);
  EXPECT_EQ(controller->anchorWindow()->frame().size, (Size{1, 1}));
  EXPECT_EQ(controller->anchorWindow()->frame().origin, InputState::mouseLocation());
  // Unlike an opening from the button, which leaves the other application active.
  EXPECT_TRUE(SharedApplication::isActive());
  EXPECT_EQ(firstResponder(), &editor().searchField());

  pressHotKey();
  settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(controller->anchorWindow(), nullptr);
}

// Opened at the pointer on the bar's left end, the popover lies wholly under the bar, inside
// the screen's visible frame, so the menus and the program's other icons there stay reachable.
TEST_F(NotesControllerTest, AtThePointerOnTheBarThePopoverStaysUnderTheBar) {
  make();
  // Hides the fixture's member of the same name: in this test other is a second status item, not
  // the editor's process id.
  auto other = StatusBar::system().statusItem(StatusItem::kVariableLength);
  other->button()->setTitle("Q");
  int clicked = 0;
  other->button()->setAction([&](const Event&) { ++clicked; });
  RunLoop::main().runUntilIdle();
  driver.movePointer(Point{6, 4});
  pressHotKey();
  ASSERT_TRUE(shown());
  const Screen screen = Screens::all().front();
  const Rect window = controller->popover().window()->frame();
  EXPECT_EQ(window.maxY(), screen.visibleFrame.maxY());
  // Content 360 wide centred on x 6 would start at -174, so the popover is moved right until it
  // keeps the margin.
  EXPECT_EQ(window.minX(), screen.visibleFrame.minX() + Popover::kScreenMargin);
  // The window is taller than its content by the arrow.
  EXPECT_EQ(window.size.height, 360 + Popover::kArrowHeight);

  const Rect item = *other->button()->frameOnScreen();
  // The count goes up only if the click reaches the second item, so the popover cannot be lying
  // over it.
  driver.postClick(Point{item.midX(), screen.frame.height() - item.midY()});
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(clicked, 1);
}

TEST_F(NotesControllerTest, CommandDigitsOpenRowsOnlyOnTheListAndOnlyWithCommandAlone) {
  const std::string first = addNote("<div>First</div>", 0);
  addNote("<div>Second</div>", 60);
  make();
  pressHotKey();
  settle();
  ASSERT_EQ(editor().rows.size(), 2u);
  // There are two rows, so the third digit has nothing to open and the list stays.
  commandKey(3);
  EXPECT_TRUE(onList());
  // Shift makes it another shortcut, while Caps Lock, tried next, is not counted as a modifier
  // held with Command.
  commandKey(1, ModifierFlag::shift);
  EXPECT_TRUE(onList());
  commandKey(1, ModifierFlag::capsLock);
  EXPECT_FALSE(onList());
  EXPECT_EQ(editor().currentNoteID, first);
  // The second row exists, but the editor is showing, so the digit must not switch notes.
  commandKey(2);
  EXPECT_EQ(editor().currentNoteID, first);
}

TEST_F(NotesControllerTest, RightClickTogglesTheCommandPanel) {
  make();
  int settingsOpened = 0;
  controller->onOpenSettings = [&] { ++settingsOpened; };
  clickIcon();
  ASSERT_TRUE(shown());
  // One right click does both: the popover closes and the panel takes its place.
  clickIcon(sim::MouseButton::right);
  settle();
  EXPECT_FALSE(shown());
  ASSERT_TRUE(controller->commandPanel().shown);
  const auto rows = controller->commandPanel().currentRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().id, "notes.settings");
  // Closing the panel does not bring the popover back.
  clickIcon(sim::MouseButton::right);
  settle();
  EXPECT_FALSE(controller->commandPanel().shown);
  EXPECT_FALSE(shown());

  controller->commandPanel().onSelect(rows.front());
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(NotesControllerTest, ThePermissionQuestionClosesThePopoverAndReopensItWhereItWas) {
  addNote("<div>Note</div>", 0);
  driver.setNotesAutomation(sim::AutomationConsent::notAsked);
  // The answer comes after 2 and the look at the popover is set for 1, so it happens while the
  // question is still open.
  driver.answerNotesAutomation(true, 2);
  make();
  // While the user is asked, the popover is out of the way.
  bool shownWhileAsked = true;
  MainQueue::asyncAfter(1, [&] { shownWhileAsked = shown(); });
  clickIcon();
  // No settle is needed: by the time clickIcon returns, the question has been answered and the
  // popover is back.
  EXPECT_FALSE(shownWhileAsked);
  ASSERT_TRUE(shown());
  EXPECT_EQ(controller->popover().positioningRect(), controller->statusItem()->button()->frameOnScreen());
  EXPECT_EQ(editor().rows.size(), 1u);
}

TEST_F(NotesControllerTest, AfterThePermissionQuestionAPointerOpeningReopensAtThePointer) {
  driver.setNotesAutomation(sim::AutomationConsent::notAsked);
  driver.answerNotesAutomation(false, 2);
  make();
  driver.movePointer(Point{500, 300});
  bool shownWhileAsked = true;
  MainQueue::asyncAfter(1, [&] {
    shownWhileAsked = shown();
    // Moved from x 500 to 700 during the question. The reopened popover is expected where the
    // pointer is now, not where it was when the hot key was pressed.
    driver.movePointer(Point{700, 300});
  });
  pressHotKey();
  EXPECT_FALSE(shownWhileAsked);
  ASSERT_TRUE(shown());
  EXPECT_EQ(controller->anchorWindow()->frame().origin, InputState::mouseLocation());
  // Refused: the access-off view stands in for the list.
  EXPECT_TRUE(editor().emptyLabel().isHidden());
  EXPECT_FALSE(editor().accessOff().isHidden());
}

TEST_F(NotesControllerTest, AfterThePermissionQuestionAHiddenButtonStaysClosed) {
  driver.setNotesAutomation(sim::AutomationConsent::notAsked);
  driver.answerNotesAutomation(true, 2);
  make();
  // Hidden during the question, so on the answer there is no visible button to reopen from.
  MainQueue::asyncAfter(1, [&] { controller->statusItem()->setVisible(false); });
  clickIcon();
  EXPECT_FALSE(shown());
  // The answer is still put to use: the notes are read into the cache though nothing is shown.
  EXPECT_TRUE(controller->notesCacheLoaded());
}

TEST_F(NotesControllerTest, EachBodyKindOpensInItsMode) {
  const std::string plainID = addNote("<div>Plain</div><div>text</div>", 0);
  const std::string styledID = addNote("<div>Styled</div><div><b>bold</b> words</div>", 10);
  const std::string attachedID = addNote("<div>Attached</div><div>see file</div>", 20);
  driver.setNoteAttachments(attachedID, 1);
  const std::string lockedID = addNote("<div>Locked</div><div>secret</div>", 30);
  driver.setNoteLocked(lockedID, true);
  make();
  clickIcon();
  settle();
  ASSERT_EQ(editor().rows.size(), 4u);

  editor().openNote(plainID);
  settle();
  EXPECT_TRUE(editor().editorEditable);
  EXPECT_EQ(editor().textView().string(), "Plain\ntext");
  editor().backToList();

  editor().openNote(styledID);
  settle();
  EXPECT_TRUE(editor().richEditorMode);
  editor().backToList();

  editor().openNote(attachedID);
  settle();
  // An attachment rules out both editing and appending, and the status line sends the user to
  // Notes instead.
  EXPECT_FALSE(editor().editorEditable);
  EXPECT_FALSE(editor().appendable);
  EXPECT_EQ(editor().statusLabel().stringValue(), "Formatted note - Open in Notes to edit");
  editor().backToList();

  // A locked note is never asked for.
  const std::size_t scriptsBefore = driver.scriptWorld().scripts().size();
  editor().openNote(lockedID);
  settle();
  EXPECT_EQ(driver.scriptWorld().scripts().size(), scriptsBefore);
  EXPECT_FALSE(editor().editorEditable);
  EXPECT_EQ(editor().statusLabel().stringValue(), "");
}

TEST_F(NotesControllerTest, SavingWritesToNotesAndAChangeInNotesIsRefused) {
  const std::string id = addNote("<div>Milk</div>", 0);
  make();
  clickIcon();
  settle();
  editor().openNote(id);
  settle();
  ASSERT_TRUE(editor().editorEditable);
  // The text lands after Milk, as the saved result below shows.
  ASSERT_TRUE(editor().textView().insertText(" and eggs"));
  editor().saveCurrent();
  EXPECT_EQ(editor().statusLabel().stringValue(), "Saved");
  EXPECT_EQ(driver.notesWorld().note(id)->plaintext, "Milk and eggs");

  // The editor still takes Milk and eggs as the loaded text, so the next save meets another text
  // in Notes and is refused.
  ASSERT_TRUE(driver.editNoteInNotes(id, "<div>Milk and bread</div>"));
  ASSERT_TRUE(editor().textView().insertText("!"));
  editor().saveCurrent();
  EXPECT_EQ(editor().statusLabel().stringValue(),
            "Changed in Notes since you opened it - Open in Notes to reconcile");
  // The typed text has not been written, so Save stays available.
  EXPECT_TRUE(editor().saveButton().isEnabled());
  EXPECT_EQ(driver.notesWorld().note(id)->plaintext, "Milk and bread");
}

TEST_F(NotesControllerTest, ABlankNewNoteIsRemovedWhenThePopoverCloses) {
  make();
  clickIcon();
  settle();
  // Typed in first to show that starting a new note clears the search.
  editor().searchField().setStringValue("query");
  editor().newNote();
  // Read without running the loop, so newNote must have the id by the time it returns.
  ASSERT_TRUE(editor().currentNoteID);
  const std::string created = *editor().currentNoteID;
  EXPECT_NE(driver.notesWorld().note(created), nullptr);
  EXPECT_EQ(editor().searchField().stringValue(), "");
  settle();
  controller->popover().performClose();
  settle();
  // Deleting moves a note to another folder and does not erase it, so the lookup still finds it
  // and the folder tells whether it was removed.
  ASSERT_NE(driver.notesWorld().note(created), nullptr);
  EXPECT_EQ(driver.notesWorld().note(created)->folder, "Recently Deleted");
}

TEST_F(NotesControllerTest, ARefusedDeleteKeepsTheNoteListed) {
  const std::string plainID = addNote("<div>Gone soon</div>", 0);
  const std::string lockedID = addNote("<div>Locked</div>", 10);
  driver.setNoteLocked(lockedID, true);
  make();
  clickIcon();
  settle();
  ASSERT_EQ(editor().rows.size(), 2u);
  // Notes refuses to delete a locked note, and the row must not vanish as if it had.
  editor().onDelete(lockedID);
  EXPECT_EQ(editor().rows.size(), 2u);
  editor().onDelete(plainID);
  // Dropped from the list at once, before the new read answers.
  ASSERT_EQ(editor().rows.size(), 1u);
  EXPECT_EQ(editor().rows.front().id, lockedID);
  // The fresh read must agree with the shortened list and not bring the row back.
  settle();
  EXPECT_EQ(editor().rows.size(), 1u);
}

TEST_F(NotesControllerTest, OpenInNotesShowsTheNoteAndCloses) {
  const std::string id = addNote("<div>Shown</div>", 0);
  make();
  clickIcon();
  settle();
  editor().onOpenInNotes(id);
  // Nothing runs the loop after the call, so showing the note and closing the popover must both be
  // done when it returns.
  EXPECT_EQ(driver.notesWorld().shownNoteID, id);
  EXPECT_FALSE(shown());
}

TEST_F(NotesControllerTest, TearDownWhileShownClosesAndRemovesTheItem) {
  make();
  // Installing again with the same settings replaces the hot key without a conflict.
  controller->installHotKeyIfEnabled();
  controller->installHotKeyIfEnabled();
  EXPECT_TRUE(controller->hasHotKey());
  EXPECT_FALSE(AppSettings::shared().notesHotkeyConflict);

  clickIcon();
  ASSERT_TRUE(shown());
  // The controller object itself lives on and can still be asked about its state; the fixture
  // destroys it later.
  controller->tearDown();
  settle();
  EXPECT_FALSE(shown());
  // From here on iconPoint, and with it clickIcon, would dereference null.
  EXPECT_EQ(controller->statusItem(), nullptr);
  EXPECT_FALSE(controller->hasHotKey());
  EXPECT_FALSE(controller->monitorsInstalled());
  EXPECT_FALSE(controller->commandPanel().shown);
}

}  // namespace
