/*
 * Runs the simulated open and save panels as a person would, with clicks and keys, and checks the
 * paths they return. The interactive tests queue an action with whenShown and then call runModal,
 * which blocks; the action runs inside that modal loop, finds the panel on screen and ends by
 * choosing or cancelling, which lets runModal return. The action must be queued first, because
 * nothing after runModal can act on the panel. Tests of listings and paths skip the modal loop and
 * call goTo on a panel window or ask the folder listing directly.
 */
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/OpenPanel.h"
#include "platform/ProcessInfo.h"
#include "platform/SavePanel.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/FolderListing.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/sim/SavePanelWorld.h"
#include "platform/sim/SimFilePanelWindow.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace KeyCode = platform::KeyCode;
using platform::Point;
using platform::Rect;

class FilePanelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::ModalAnswers::resetForTesting();
    sim::SavePanelWorld::answer().reset();
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    writeFile("Projects/a.txt", "a");
    writeFile("Projects/Beta.md", "b");
    writeFile("Projects/.hidden", "h");
    writeFile("Projects/Sub/c.txt", "c");
    // Kept in the panel's own spelling of paths, since the tests compare folder() and the returned
    // paths with it as plain strings.
    base = sim::FolderListing::standardised(home());
  }
  void TearDown() override {
    sim::SavePanelWorld::answer().reset();
    WorldTest::TearDown();
  }

  // Picks a panel that is both visible and still waiting for an answer, so a finished or hidden
  // one isn't mistaken for it. The pointer is borrowed, and null when no panel is up.
  static sim::FilePanelWindow* shownPanel() {
    for (platform::Window* window : platform::Window::all()) {
      auto* panel = dynamic_cast<sim::FilePanelWindow*>(window);
      if (panel && panel->isVisible() && panel->isWaiting()) return panel;
    }
    return nullptr;
  }
  // Turns a rectangle inside a view into a click position. AppKit measures upwards from the bottom
  // of the screen, so the conversion to global coordinates needs a display height, taken here from
  // the first display.
  static Point globalCentre(const platform::View& view, Rect inView) {
    const double height = sim::Driver().desktop().displays().front().frame.height();
    const Rect global = platform::ScreenSpace::globalFromAppKit(view.convertToScreen(inView), height);
    return Point{global.midX(), global.midY()};
  }
  static Point centre(const platform::View& view) { return globalCentre(view, view.bounds()); }
  // Scrolls first and measures afterwards, because scrolling moves the row's place on screen. The
  // check is an EXPECT since ASSERT can't be used in a function that returns a value; after a miss
  // the centre of row 0 is returned and the test goes on, marked as failed.
  static Point rowCentre(sim::FilePanelWindow& panel, const std::string& name) {
    const auto row = panel.rowNamed(name);
    EXPECT_TRUE(row) << name << " is not listed in " << panel.folder();
    panel.table().scrollRowToVisible(row.value_or(0));
    return globalCentre(panel.table(), panel.table().rectOfRow(row.value_or(0)));
  }
  static std::vector<std::string> names(const sim::FilePanelWindow& panel) {
    std::vector<std::string> out;
    for (const auto& entry : panel.listing().entries) out.push_back(entry.name);
    return out;
  }
  // What the person does once the panel is up, inside its modal loop.
  static void whenShown(std::function<void(sim::FilePanelWindow&)> act) {
    // Queued, not run: the action waits until runModal turns the main queue. A failed ASSERT in
    // here leaves just the queued function, not the test.
    platform::MainQueue::async([act = std::move(act)] {
      sim::FilePanelWindow* panel = shownPanel();
      ASSERT_NE(panel, nullptr) << "no panel on screen";
      act(*panel);
    });
  }
  // No time is advanced between the clicks, so they count as a double click. They take effect
  // before postClick returns; callers rely on that and check the folder straight afterwards.
  static void doubleClick(Point at) {
    sim::Driver().postClick(at);
    sim::Driver().postClick(at);
  }

  std::string base;
};

TEST_F(FilePanelTest, AnOpenPanelIsWalkedIntoFoldersAndUpAndChoosesAFile) {
  whenShown([this](sim::FilePanelWindow& panel) {
    EXPECT_EQ(panel.folder(), base);
    EXPECT_EQ(panel.pathShown(), "~");
    EXPECT_EQ(panel.defaultButton().title(), "Attach");
    doubleClick(rowCentre(panel, "Projects"));
    EXPECT_EQ(panel.folder(), base + "/Projects");
    EXPECT_EQ(panel.pathShown(), "~/Projects");
    // Hidden entries stay hidden; names sort without regard to letter case.
    EXPECT_EQ(names(panel), (std::vector<std::string>{"a.txt", "Beta.md", "Sub"}));
    // Return with a folder selected that cannot be chosen goes into it; Command-Up comes back.
    sim::Driver().postClick(rowCentre(panel, "Sub"));
    sim::Driver().pressKey(KeyCode::returnKey);
    EXPECT_EQ(panel.folder(), base + "/Projects/Sub");
    sim::Driver().pressKey(KeyCode::upArrow, platform::ModifierFlag::command);
    EXPECT_EQ(panel.folder(), base + "/Projects");
    sim::Driver().postClick(centre(panel.upButton()));
    EXPECT_EQ(panel.folder(), base);
    doubleClick(rowCentre(panel, "Projects"));
    sim::Driver().postClick(rowCentre(panel, "Beta.md"));
    sim::Driver().postClick(centre(panel.defaultButton()));
  });
  platform::OpenPanel open;
  open.prompt = "Attach";
  open.message = "Choose files to attach";
  EXPECT_EQ(open.runModal(), (std::vector<std::string>{base + "/Projects/Beta.md"}));
}

TEST_F(FilePanelTest, WhatAPanelMayChooseDecidesItsButtonAndEscapeCancels) {
  // A folders-only panel: files are shown but cannot be picked; with nothing selected the
  // button chooses the folder shown.
  whenShown([this](sim::FilePanelWindow& panel) {
    doubleClick(rowCentre(panel, "Projects"));
    sim::Driver().postClick(rowCentre(panel, "a.txt"));
    // The click on a.txt was refused, so no row is selected, yet the button stays enabled and
    // Return answers with the folder on view, Projects.
    EXPECT_EQ(panel.table().selectedRow(), -1);
    EXPECT_TRUE(panel.defaultButton().isEnabled());
    sim::Driver().pressKey(KeyCode::returnKey);
  });
  platform::OpenPanel folders;
  folders.canChooseFiles = false;
  folders.canChooseDirectories = true;
  folders.prompt = "Pin";
  EXPECT_EQ(folders.runModal(), (std::vector<std::string>{base + "/Projects"}));

  whenShown([](sim::FilePanelWindow&) { sim::Driver().pressKey(KeyCode::escape); });
  EXPECT_EQ(platform::OpenPanel{}.runModal(), std::nullopt);
}

TEST_F(FilePanelTest, CommandClickPicksSeveralFilesOnlyWhereThePanelAllowsIt) {
  struct Case {
    bool multiple;
    std::vector<std::string> chosen;
  };
  for (const Case& c : {Case{true, {"a.txt", "Beta.md"}}, Case{false, {"Beta.md"}}}) {
    whenShown([c](sim::FilePanelWindow& panel) {
      doubleClick(rowCentre(panel, "Projects"));
      const auto command = platform::ModifierFlag::command;
      sim::Driver().postClick(rowCentre(panel, "a.txt"));
      sim::Driver().postClick(rowCentre(panel, "Beta.md"), sim::MouseButton::left, command);
      // A folder cannot be picked beside files in a panel that chooses files only.
      if (c.multiple) sim::Driver().postClick(rowCentre(panel, "Sub"), sim::MouseButton::left, command);
      // With several allowed, three clicks leave two picks, because Sub is turned down without
      // disturbing the files. With one allowed, the Command-click moves the pick from a.txt to
      // Beta.md.
      EXPECT_EQ(panel.pickedRows().size(), c.chosen.size());
      sim::Driver().pressKey(KeyCode::returnKey);
    });
    platform::OpenPanel open;
    open.allowsMultipleSelection = c.multiple;
    std::vector<std::string> expected;
    for (const auto& name : c.chosen) expected.push_back(base + "/Projects/" + name);
    EXPECT_EQ(open.runModal(), expected) << (c.multiple ? "several allowed" : "one only");
  }
}

TEST_F(FilePanelTest, ASavePanelSavesUnderTheTypedNameInTheFolderWalkedTo) {
  whenShown([this](sim::FilePanelWindow& panel) {
    ASSERT_NE(panel.nameField(), nullptr);
    EXPECT_EQ(panel.nameField()->stringValue(), "Report.eml");
    EXPECT_EQ(panel.firstResponder(), panel.nameField());
    // Typing goes to the name field, which has the focus, and replaces the suggested name instead
    // of adding to it. The typed name then survives the walk into Projects.
    sim::Driver().typeText("Notes.eml");
    doubleClick(rowCentre(panel, "Projects"));
    sim::Driver().pressKey(KeyCode::returnKey);
  });
  platform::SavePanel save;
  save.title = "Save Email";
  save.nameFieldStringValue = "Report.eml";
  EXPECT_EQ(save.runModal(), base + "/Projects/Notes.eml");
}

TEST_F(FilePanelTest, ANewFolderIsMadeWhereTheSavePanelStandsAndTheTypeGivesTheExtension) {
  whenShown([this](sim::FilePanelWindow& panel) {
    ASSERT_NE(panel.newFolderButton(), nullptr);
    sim::Driver().typeText("report");
    // The folder's name is asked for in an alert of its own, answered here by the keyboard.
    platform::MainQueue::async([] {
      sim::Driver().typeText("Drafts");
      sim::Driver().pressKey(KeyCode::returnKey);
    });
    // This click returns after the naming alert has been answered, as the folder check that
    // follows shows. The alert's keystrokes must therefore be queued before the click; queued
    // after it, they would come too late.
    sim::Driver().postClick(centre(*panel.newFolderButton()));
    EXPECT_EQ(panel.folder(), base + "/Drafts");
    sim::Driver().pressKey(KeyCode::returnKey);
  });
  platform::SavePanel save;
  save.canCreateDirectories = true;
  save.allowedContentTypes = {"application/pdf"};
  save.nameFieldStringValue = "Untitled";
  EXPECT_EQ(save.runModal(), base + "/Drafts/report.pdf");
  EXPECT_TRUE(std::filesystem::is_directory(base + "/Drafts"));
}

TEST_F(FilePanelTest, PresetAnswersAreWalkedToAndASheetPanelHangsUntilThen) {
  platform::Window parent(Rect::make(100, 200, 600, 500), platform::WindowStyle::titled);
  parent.makeKeyAndOrderFront();
  // The trailing slash names a folder, so the panel goes there and keeps its own suggested file
  // name, giving Projects/Report.eml.
  sim::SavePanelWorld::answer() = base + "/Projects/";
  // Two levels tell three outcomes apart: outer empty means the handler hasn't run, inner empty
  // means it ran after a cancel, and a full value is the path.
  std::optional<std::optional<std::string>> saved;
  platform::SavePanel save;
  save.nameFieldStringValue = "Report.eml";
  save.beginSheetModal(parent, [&](std::optional<std::string> path) { saved = path; });
  sim::FilePanelWindow* sheet = shownPanel();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->parentWindow(), &parent);
  EXPECT_FALSE(saved);
  driver.runUntilIdle();
  EXPECT_EQ(saved, std::optional<std::string>(base + "/Projects/Report.eml"));
  EXPECT_EQ(shownPanel(), nullptr);

  // A queued answer is used up by one panel and comes back in standard form, with Sub/.. folded
  // away.
  sim::ModalAnswers::queueOpenPanelAnswer(base + "/Projects/Sub/../a.txt");
  EXPECT_EQ(platform::OpenPanel{}.runModal(), (std::vector<std::string>{base + "/Projects/a.txt"}));
  // Nothing queued: a test's user cancels.
  EXPECT_EQ(platform::OpenPanel{}.runModal(), std::nullopt);
}

TEST_F(FilePanelTest, AFolderThatCannotBeReadShowsWhy) {
  sim::FilePanelWindow panel(sim::FilePanelOptions{});
  panel.goTo(base + "/missing");
  // The failure takes a row of its own in the otherwise empty table; that row refuses selection,
  // so it can't be picked as if it were a file.
  ASSERT_EQ(panel.table().numberOfRows(), 1);
  ASSERT_TRUE(panel.listing().error);
  auto* row = dynamic_cast<platform::TextField*>(panel.table().viewAtRow(0));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->stringValue().starts_with("\u26A0 This folder can\u2019t be read: ")) << row->stringValue();
  EXPECT_FALSE(panel.table().delegate()->shouldSelectRow(panel.table(), 0));
}

// As the system's panels sort by name: letter case set aside, accents after the plain letter,
// digits read as numbers, numbers before letters.
TEST_F(FilePanelTest, NamesSortAsTheSystemsPanelsSortThem) {
  // The accented name ranks as if spelt with a plain e, so eagle, éclair, egg follow from a, c, g
  // in second place. Digits count as numbers, so report 9 comes before report 10, and that before
  // Report 100.
  const std::vector<std::string> expected{"2 notes", "10 notes", "apple", "Banana", "eagle", "\u00E9clair", "egg",
                                          "file1.txt", "File2.txt", "file10.txt", "report 9", "report 10",
                                          "Report 100", "zebra"};
  // Written in another order, so the directory's own order cannot pass for the sorted one.
  for (auto name = expected.rbegin(); name != expected.rend(); ++name) writeFile("Sorted/" + *name, "x");
  std::vector<std::string> listed;
  for (const auto& entry : sim::FolderListing::list(base + "/Sorted").entries) listed.push_back(entry.name);
  EXPECT_EQ(listed, expected);
}

// A Downloads folder of over 100,000 files: every entry is listed, in order, the earliest name
// first though it was written last; only the rows in view have views, and scrolling makes the
// others, down to the last entry.
TEST_F(FilePanelTest, OverAHundredThousandEntriesAreAllListedAndOnlyTheRowsInViewAreMade) {
  constexpr int kFiles = 100010;
  const std::string folder = base + "/Downloads";
  std::filesystem::create_directories(folder);
  // Makes file 100008 down to file 0, which is 100009 files; Aardvark.pdf brings the total to
  // kFiles. Each descriptor is closed at once, as usual process limits don't allow this many open
  // together.
  for (int i = kFiles - 2; i >= 0; --i) {
    const std::string path = folder + "/file " + std::to_string(i);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
  }
  writeFile("Downloads/Aardvark.pdf", "x");

  sim::FilePanelWindow panel(sim::FilePanelOptions{});
  panel.goTo(folder);
  ASSERT_FALSE(panel.listing().error);
  ASSERT_EQ(panel.table().numberOfRows(), kFiles);
  const auto& entries = panel.listing().entries;
  EXPECT_EQ(entries.front().name, "Aardvark.pdf");
  // "file N" in the order of N: numbers compared as numbers.
  bool inOrder = true;
  // Entry 0 is Aardvark.pdf, so file i sits at index i + 1; the last comparison is entry 100009
  // with file 100008. The loop stops at the first mismatch, which gives one failure instead of
  // thousands.
  for (int i = 0; i + 1 < kFiles && inOrder; ++i) inOrder = entries[static_cast<std::size_t>(i + 1)].name == "file " + std::to_string(i);
  EXPECT_TRUE(inOrder);

  const auto [first, last] = panel.table().rowsInView();
  EXPECT_EQ(first, 0);
  EXPECT_GT(last, 5);
  EXPECT_LT(last, 60) << "only the rows in view are made";
  EXPECT_EQ(panel.table().viewAtRow(kFiles / 2), nullptr);
  panel.table().scrollRowToVisible(kFiles / 2);
  auto* far = dynamic_cast<platform::TextField*>(panel.table().viewAtRow(kFiles / 2));
  ASSERT_NE(far, nullptr);
  EXPECT_TRUE(far->stringValue().ends_with("file " + std::to_string(kFiles / 2 - 1))) << far->stringValue();
  EXPECT_LT(panel.table().rowsInView().second - panel.table().rowsInView().first, 60);
  panel.table().scrollRowToVisible(kFiles - 1);
  auto* lastEntry = dynamic_cast<platform::TextField*>(panel.table().viewAtRow(kFiles - 1));
  ASSERT_NE(lastEntry, nullptr) << "the last entry has a row";
  EXPECT_TRUE(lastEntry->stringValue().ends_with("file " + std::to_string(kFiles - 2))) << lastEntry->stringValue();
}

// A typed name saves into the folder shown: one with a "/" (or "." or "..") is refused, as the
// system's panel refuses it, and the panel stays where it is.
TEST_F(FilePanelTest, ATypedNameNeverLeavesTheFolderShown) {
  whenShown([this](sim::FilePanelWindow& panel) {
    doubleClick(rowCentre(panel, "Projects"));
    for (const char* typed : {"../../x", "a/b", "/etc/passwd", "..", ".", "Sub/"}) {
      SCOPED_TRACE(typed);
      sim::Driver().postClick(centre(*panel.nameField()));
      panel.nameField()->selectText();
      sim::Driver().typeText(typed);
      // Makes sure the field holds exactly the typed text; without this, a disabled button could
      // come from some other rejected name.
      ASSERT_EQ(panel.nameField()->stringValue(), typed);
      EXPECT_FALSE(panel.defaultButton().isEnabled());
      // Return must do nothing while the button is disabled: the panel goes on waiting and stays
      // in Projects, even for Sub/, which names a folder that exists.
      sim::Driver().pressKey(KeyCode::returnKey);
      EXPECT_TRUE(panel.isWaiting());
      EXPECT_EQ(panel.folder(), base + "/Projects");
    }
    sim::Driver().postClick(centre(*panel.nameField()));
    panel.nameField()->selectText();
    // Leading dots alone aren't refused: .. is turned down as a whole name, while ..x.eml is an
    // ordinary one.
    sim::Driver().typeText("..x.eml");
    EXPECT_TRUE(panel.defaultButton().isEnabled());
    sim::Driver().pressKey(KeyCode::returnKey);
  });
  platform::SavePanel save;
  save.nameFieldStringValue = "Report.eml";
  EXPECT_EQ(save.runModal(), base + "/Projects/..x.eml");
}

TEST_F(FilePanelTest, RepeatedSlashesSettleAtTheRoot) {
  EXPECT_EQ(sim::FolderListing::standardised("///"), "/");
  EXPECT_EQ(sim::FolderListing::standardised("//"), "/");
  EXPECT_EQ(sim::FolderListing::standardised("//tmp//"), "/tmp");
  EXPECT_EQ(sim::FolderListing::enclosingFolder("///"), "/");
  sim::FilePanelWindow panel(sim::FilePanelOptions{});
  panel.goTo("///");
  EXPECT_EQ(panel.folder(), "/");
  EXPECT_EQ(panel.pathShown(), "/");
  // The root has no folder above it, and enclosingFolder gives the root itself there, so going up
  // is switched off.
  EXPECT_FALSE(panel.upButton().isEnabled());
}

}  // namespace
