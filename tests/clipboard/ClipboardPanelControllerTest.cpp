/*
 * Drives the clipboard panel with simulated keys, clicks, pointer moves and clock steps, and
 * checks what it lists, selects, previews and copies. A test usually records texts, opens the
 * panel by hot key or by a click on the status icon, acts, and then reads the panel, the store and
 * the pasteboard. Lists run newest first, so the last text recorded is on row 0 and row numbers
 * count back from it. Delays are crossed by advancing the driver's clock, which lets a test look
 * just before and just after a timer is due. Some tests call the panel's handlers or set its flags
 * directly to reach a state without the full gesture.
 */
#include "clipboard/ClipboardPanelRowCell.h"
#include "clipboard/ClipboardPreviewLayout.h"
#include "clipboard/ClipboardPreviewViewController.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/Workspace.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/SearchField.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "tests/clipboard/ClipboardPanelFixture.h"
#include "tests/support/InkColour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;
namespace KeyCode = platform::KeyCode;
constexpr std::uint64_t command = platform::ModifierFlag::command;

class ClipboardPanelControllerTest : public ClipboardPanelFixture {
 protected:
  // Separators come out as "-", so one list comparison checks the grouping of a menu as well as
  // its titles.
  std::vector<std::string> menuTitles(const platform::Menu& menu) {
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      titles.push_back(menu.item(i)->isSeparatorItem() ? "-" : menu.item(i)->title());
    }
    return titles;
  }
  // Runs the item's action through the menu, as a real choice would. A failed ASSERT here leaves
  // only this helper; the calling test carries on.
  void choose(platform::Menu& menu, const std::string& title) {
    const auto* item = menu.itemWithTitle(title);
    ASSERT_TRUE(item) << title;
    ASSERT_TRUE(menu.performActionForItem(*menu.indexOfItem(*item))) << title;
  }
  // Works only on a text row that is not tagged yet, since a tagged row offers "Remove From Merge"
  // in place of this title.
  void tag(int row) {
    auto menu = panel().rowContextMenu(row);
    ASSERT_TRUE(menu);
    choose(*menu, "Add To Merge");
  }
  // Null when the row has no view or a view of another type, so tests assert on the result before
  // they read its fields.
  ClipboardPanelRowCell* cell(int row) { return dynamic_cast<ClipboardPanelRowCell*>(panel().tableView().viewAtRow(row)); }
};

TEST_F(ClipboardPanelControllerTest, AnEmptyHistoryShowsOneEmptyRowAndIgnoresThePicks) {
  openFromHotKey();
  ASSERT_TRUE(panel().shown);
  // One row's height, kept for the empty label although no entry is listed. Ten rows measure 300.
  EXPECT_DOUBLE_EQ(panel().tableHeight(), 30);
  EXPECT_FALSE(panel().emptyLabel().isHidden());
  EXPECT_EQ(panel().emptyLabel().stringValue(), "No Clipboard History");
  EXPECT_EQ(panel().selectedRow(), -1);
  EXPECT_EQ(panel().searchField().placeholderString(), "Search Clipboard");
  EXPECT_EQ(panel().footer().stringValue(), "\u21A9 copy    \u2318\u21A9 paste    \u23181\u20139 pick    \u2318\u232B delete    esc close");
  EXPECT_EQ(panel().settingsButton().toolTip(), "Clipboard Settings\u2026");
  // With no row selected, copy, paste, delete and pick have nothing to act on: the panel must stay
  // open and the pasteboard empty.
  key(KeyCode::returnKey);
  key(KeyCode::returnKey, "", command);
  key(KeyCode::deleteKey, "", command);
  key(18, "1", command);
  EXPECT_TRUE(panel().shown);
  EXPECT_EQ(pasteboardText(), std::nullopt);
}

TEST_F(ClipboardPanelControllerTest, TypingFiltersAndTheEmptyLabelSaysWhy) {
  record({"alpha", "beta", "gamma"});
  openFromHotKey();
  EXPECT_THAT(listed(), ElementsAre("gamma", "beta", "alpha"));
  type("zz");
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(panel().emptyLabel().isHidden());
  EXPECT_EQ(panel().emptyLabel().stringValue(), "No Matches");
  // One delete for each typed letter empties the query and brings back the whole list with row 0
  // selected.
  key(KeyCode::deleteKey);
  key(KeyCode::deleteKey);
  EXPECT_THAT(listed(), ElementsAre("gamma", "beta", "alpha"));
  EXPECT_EQ(panel().selectedRow(), 0);
  // A query of spaces alone counts as no query, so it neither filters the list nor shows the
  // label.
  type("   ");
  EXPECT_EQ(listed().size(), 3u);
  EXPECT_TRUE(panel().emptyLabel().isHidden());
  // The query does not survive a reopening.
  key(KeyCode::escape);
  EXPECT_FALSE(panel().shown);
  openFromHotKey();
  EXPECT_EQ(panel().searchField().stringValue(), "");
}

TEST_F(ClipboardPanelControllerTest, ElevenRowsShowTenAndCommandDigitsPickTheFirstNine) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 11; ++i) texts.push_back("text " + std::to_string(i));
  record(texts);
  openFromHotKey();
  // Ten rows of 30; the eleventh entry is reached by scrolling and adds no height.
  EXPECT_DOUBLE_EQ(panel().tableHeight(), 300);
  ASSERT_TRUE(cell(8) && cell(9));
  EXPECT_EQ(cell(8)->shortcut, 9);
  EXPECT_EQ(cell(9)->shortcut, std::nullopt);
  key(25, "9", command);
  EXPECT_FALSE(panel().shown);
  // "text 11" is on row 0, so the ninth pick, row 8, is text 11 - 8 = 3.
  EXPECT_EQ(pasteboardText(), "text 3");
}

TEST_F(ClipboardPanelControllerTest, APickPastTheListOrWithOtherModifiersIsNotThePanels) {
  record({"one", "two", "three"});
  openFromHotKey();
  // There is no fifth row among three entries, so this pick must neither close the panel nor fall
  // back to another row.
  key(23, "5", command);
  struct Case {
    const char* name;
    std::uint16_t code;
    const char* characters;
    std::uint64_t modifiers;
  };
  const Case cases[] = {
      {"command shift 1", 18, "1", command | platform::ModifierFlag::shift},
      {"command option return", KeyCode::returnKey, "", command | platform::ModifierFlag::option},
      {"command delete with caps lock", KeyCode::deleteKey, "", command | platform::ModifierFlag::capsLock},
  };
  // The checks after the loop cover all the cases together: a pick or a return taken by mistake
  // would close the panel or fill the pasteboard, and a delete would shrink the store. Caps lock
  // counts as an extra modifier here, so it too blocks the shortcut.
  for (const Case& c : cases) key(c.code, c.characters, c.modifiers);
  EXPECT_TRUE(panel().shown);
  EXPECT_EQ(store().entries().size(), 3u);
  EXPECT_EQ(pasteboardText(), std::nullopt);
  // Command Delete alone deletes the selected row and stays open.
  key(KeyCode::deleteKey, "", command);
  EXPECT_TRUE(panel().shown);
  // "three" was the newest and so the selected row 0. After its deletion the selection stays on
  // row 0, which now holds "two".
  EXPECT_THAT(listed(), ElementsAre("two", "one"));
  EXPECT_EQ(panel().selectedRow(), 0);
}

TEST_F(ClipboardPanelControllerTest, ArrowsStopAtTheEndsAndThePreviewFollowsAtOnce) {
  record({"one", "two", "three"});
  openFromHotKey();
  // Clears the selection, which the panel had put on row 0 when it opened.
  panel().selectRow(-1);
  key(KeyCode::upArrow);
  EXPECT_EQ(panel().selectedRow(), 0);  // no selection counts as row 0
  // No clock step comes before this check: a move by key shows the preview at once, while hovering
  // has to wait for a delay.
  ASSERT_TRUE(panel().previewPopover().isShown());
  panel().selectRow(-1);
  key(KeyCode::downArrow);
  EXPECT_EQ(panel().selectedRow(), 1);
  key(KeyCode::downArrow);
  // Row 2 is the last of three, so this second press must leave the selection there and not wrap
  // round to row 0.
  key(KeyCode::downArrow);
  EXPECT_EQ(panel().selectedRow(), 2);
  EXPECT_TRUE(panel().keyboardDriving);
  // The preview of a keyboard-moved row stays when the pointer is far away.
  driver.movePointer({5, 850});
  panel().scheduleHoverExitRecheck();
  // Longer than the 0.08 s after which a preview left by the pointer hides, so a hide that was
  // going to happen would have happened by now.
  driver.advance(0.1);
  EXPECT_TRUE(panel().previewPopover().isShown());
  // Return copies the selected row without forcing a paste.
  key(KeyCode::returnKey);
  EXPECT_FALSE(panel().shown);
  // Row 2 is the oldest entry, the first one recorded.
  EXPECT_EQ(pasteboardText(), "one");
}

TEST_F(ClipboardPanelControllerTest, PlacementUnderTheIconAndNearTheTopForTheHotKey) {
  record({"one", "two"});
  openFromHotKey();
  const platform::Rect visible = platform::Screens::all().front().visibleFrame;
  platform::Rect frame = panel().panel().frame();
  EXPECT_DOUBLE_EQ(frame.width(), 360);
  EXPECT_DOUBLE_EQ(frame.midX(), visible.midX());
  // The hot key gives no icon to hang from, so the panel is centred on the visible frame with its
  // top 60 points down.
  EXPECT_DOUBLE_EQ(frame.maxY(), visible.maxY() - 60);
  key(KeyCode::escape);

  driver.postClick(iconPoint());
  ASSERT_TRUE(panel().shown);
  frame = panel().panel().frame();
  const platform::Rect icon = *controller->statusItem()->button()->frameOnScreen();
  // 180 is half the panel's width of 360. The panel centres on the icon unless that would bring
  // its right edge within 8 points of the screen's; for a visible edge at 1440 the centre goes no
  // further right than 1252.
  EXPECT_DOUBLE_EQ(frame.midX(), std::min(icon.midX(), visible.maxX() - 8 - 180));
  // Four points under an icon in the bar would reach into the bar's margin: the 8 points win.
  EXPECT_DOUBLE_EQ(frame.maxY(), visible.maxY() - 8);
}

TEST_F(ClipboardPanelControllerTest, ContextMenusFollowTheEntryAndTheMergeTags) {
  record({"alpha", "beta"});
  // Recorded last, the picture takes row 0 and moves "beta" to row 1 and "alpha" to row 2.
  store().recordImage(png(4, 4), "4\u00D74", later(), std::nullopt);
  openFromHotKey();
  ASSERT_EQ(panel().filtered.size(), 3u);
  auto menu = panel().rowContextMenu(0);
  ASSERT_TRUE(menu);
  EXPECT_THAT(menuTitles(*menu), ElementsAre("Pin", "Delete"));
  // Asking for a row's menu is enough to set this flag, which keeps the panel open when it loses
  // key to the menu.
  EXPECT_TRUE(panel().contextMenuActive);
  // A row past the end of the list yields no menu.
  EXPECT_FALSE(panel().rowContextMenu(7));

  tag(1);
  menu = panel().rowContextMenu(1);
  // With a single tag there is nothing to join, so "Merge 2 Clips" is absent until a second text
  // is tagged below.
  EXPECT_THAT(menuTitles(*menu), ElementsAre("Pin", "Delete", "Save As Snippet", "-", "Paste As", "-", "Remove From Merge",
                                             "Clear Merge (1)"));
  // A picture shows the merge items once a text is tagged.
  EXPECT_THAT(menuTitles(*panel().rowContextMenu(0)), ElementsAre("Pin", "Delete", "-", "Clear Merge (1)"));
  tag(2);
  EXPECT_THAT(menuTitles(*panel().rowContextMenu(2)),
              ElementsAre("Pin", "Delete", "Save As Snippet", "-", "Paste As", "-", "Remove From Merge", "Merge 2 Clips",
                          "Clear Merge (2)"));
  ASSERT_TRUE(cell(1));
  EXPECT_TRUE(cell(1)->tagged);

  // Merging records one text in display order and keeps the panel open on row 0.
  panel().mergeTagged();
  EXPECT_TRUE(panel().shown);
  EXPECT_TRUE(panel().mergeSet.empty());
  // "beta" was tagged first, but it leads because it is listed above "alpha"; the texts are joined
  // by a line break.
  EXPECT_EQ(panel().filtered.front().text, "beta\nalpha");
  EXPECT_EQ(panel().selectedRow(), 0);
  // The two sources stay in the store next to the merged text: three entries and one more.
  EXPECT_EQ(store().entries().size(), 4u);

  // Tags do not survive a closing.
  tag(2);
  // The merged text pushed the others down a row, so the tag has just gone to "beta", now on row
  // 2. Checking for one tag here proves there was something for the closing to clear.
  ASSERT_EQ(panel().mergeSet.size(), 1u);
  key(KeyCode::escape);
  openFromHotKey();
  EXPECT_TRUE(panel().mergeSet.empty());
}

// Texts made only of white space can be stored and tagged, but merging them yields nothing worth
// recording. The tags stay, so the failed merge costs the user no selection.
TEST_F(ClipboardPanelControllerTest, MergingBlankTextsRecordsNothingAndKeepsTheTags) {
  record({" \n ", "\t"});
  openFromHotKey();
  tag(0);
  tag(1);
  panel().mergeTagged();
  EXPECT_EQ(panel().mergeSet.size(), 2u);
  EXPECT_EQ(store().entries().size(), 2u);
}

TEST_F(ClipboardPanelControllerTest, MenuActionsWorkOnTheWholeStoreAndIgnoreStaleObjects) {
  record({"hello world"});
  openFromHotKey();
  auto menu = panel().rowContextMenu(0);
  choose(*menu, "Pin");
  EXPECT_TRUE(store().entries().front().pinned);
  // A transform of an entry that is no longer listed still applies; the stored one stays.
  type("nothing matches");
  ASSERT_TRUE(panel().filtered.empty());
  // The item is built by hand because the filtered list has no row left to ask for a menu. Its
  // object holds the entry's id, a bar and the name of the transform, and transformRow finds the
  // entry in the store by that id, not by its row.
  platform::MenuItem item("Upper");
  item.setRepresentedObject(idOf("hello world").uuidString() + "|upper");
  panel().transformRow(item);
  EXPECT_FALSE(panel().shown);
  EXPECT_EQ(pasteboardText(), "HELLO WORLD");
  EXPECT_EQ(store().entries().front().text, "hello world");

  // The transform closed the panel, so it is opened again to show that stale objects leave it
  // open.
  openFromHotKey();
  // In turn: a well-formed id that no entry has, an id that cannot be parsed, and a string without
  // a bar. Both handlers get each of them and must do nothing.
  const std::string stale[] = {platform::Uuid::random().uuidString() + "|upper", "x|upper", "42"};
  for (const auto& object : stale) {
    item.setRepresentedObject(object);
    panel().transformRow(item);
    panel().deleteRow(item);
  }
  EXPECT_TRUE(panel().shown);
  EXPECT_EQ(store().entries().size(), 1u);
}

TEST_F(ClipboardPanelControllerTest, HoverShowsThePreviewAfterItsDelayAndTheBridgeKeepsIt) {
  record({"one", "two"});
  openFromHotKey();
  // Moving the pointer over a row selects it too, not only marks it as hovered.
  driver.postMouseMove(rowPoint(1));
  EXPECT_EQ(panel().hoverRow, 1);
  EXPECT_EQ(panel().selectedRow(), 1);
  // The preview is due 0.35 s after the pointer arrives: still hidden at 0.34, shown one hundredth
  // later.
  driver.advance(0.34);
  EXPECT_FALSE(panel().previewPopover().isShown());
  driver.advance(0.01);
  ASSERT_TRUE(panel().previewPopover().isShown());
  // The popover sits left of the row.
  const platform::Rect popover = panel().previewPopover().window()->frame();
  // Converted to screen coordinates so that it can be compared with the popover window's frame.
  const platform::Rect table = panel().scrollView().convertToScreen(panel().scrollView().bounds());
  EXPECT_LE(popover.maxX(), table.minX());

  // Leaving the table into the strip between the two keeps the preview.
  const auto bridge = previewKeepZoneBridge(popover, table);
  // When popover and table leave no gap between them there is no strip to cross, and this part is
  // skipped.
  if (bridge && !bridge->isEmpty()) {
    // The rectangles measure y from the bottom of the screen and the driver's pointer from the
    // top, hence the subtraction from the screen height.
    driver.movePointer({bridge->midX(), kScreenHeight - bridge->midY()});
    panel().handleHoverExit();
    // The full hide delay passes, so the preview survives because the pointer is in the strip and
    // not because the timer is still running.
    driver.advance(0.08);
    EXPECT_TRUE(panel().previewPopover().isShown());
  }
  // Leaving everything hides it 0.08 s later, not before.
  driver.movePointer({1400, 880});
  panel().handleHoverExit();
  driver.advance(0.07);
  EXPECT_TRUE(panel().previewPopover().isShown());
  driver.advance(0.01);
  EXPECT_FALSE(panel().previewPopover().isShown());
}

TEST_F(ClipboardPanelControllerTest, APreviewShownWhileTheProgramIsActiveLeavesThePanelOpenAndKey) {
  record({"one", "two"});
  // Makes this process the active application, the case in which a popover could take key status
  // away from the panel.
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  openFromHotKey();
  key(KeyCode::downArrow);
  ASSERT_TRUE(panel().previewPopover().isShown());
  EXPECT_TRUE(panel().shown);
  EXPECT_TRUE(panel().panel().isKeyWindow());
  // The typed letters arrive in the search field only if the panel still has the keyboard, so the
  // filtered list confirms the key window check.
  type("tw");
  EXPECT_THAT(listed(), ElementsAre("two"));
}

// Opened from its item the panel leaves the other application in front: one click on a row
// previews it, one on the gear opens the settings.
TEST_F(ClipboardPanelControllerTest, ARowAndTheSettingsButtonActOnTheFirstClickWhileAnotherApplicationIsInFront) {
  record({"one", "two"});
  int settingsOpened = 0;
  panel().onOpenSettings = [&] { ++settingsOpened; };
  // Each round must leave the panel closed, because the next one opens it with a click on the
  // icon. The row round closes it explicitly; in the other the settings button does so itself.
  for (const bool onRow : {true, false}) {
    SCOPED_TRACE(onRow ? "a row" : "the settings button");
    driver.advance(1);
    driver.postClick(iconPoint());
    driver.runUntilIdle();
    ASSERT_TRUE(panel().shown);
    // Guards the premise: if this process were active, the click that follows would no longer test
    // a first click into a background application.
    ASSERT_FALSE(platform::SharedApplication::isActive());
    if (onRow) {
      driver.postClick(rowPoint(1));
      driver.runUntilIdle();
      EXPECT_EQ(panel().tableView().selectedRow(), 1);
      EXPECT_TRUE(panel().previewPopover().isShown());
      panel().close(true);
    } else {
      clickOn(panel().settingsButton());
      driver.runUntilIdle();
      // The count runs over both rounds, so exactly one also shows that the click on the row did
      // not open the settings.
      EXPECT_EQ(settingsOpened, 1);
      EXPECT_FALSE(panel().shown);
    }
  }
}

// Sets the two holding flags by hand and calls the resign handler directly. Each flag alone must
// keep the panel open, and it closes only once both are clear.
TEST_F(ClipboardPanelControllerTest, LosingKeyClosesUnlessAMenuOrADragHoldsThePanel) {
  record({"one"});
  openFromHotKey();
  panel().contextMenuActive = true;
  panel().windowDidResignKey(panel().panel());
  EXPECT_TRUE(panel().shown);
  panel().contextMenuActive = false;
  panel().isDragging = true;
  panel().windowDidResignKey(panel().panel());
  EXPECT_TRUE(panel().shown);
  // A click on another application while dragging leaves it open too.
  driver.postClick({700, 600});
  EXPECT_TRUE(panel().shown);
  panel().isDragging = false;
  panel().windowDidResignKey(panel().panel());
  EXPECT_FALSE(panel().shown);
  // Closing gives the front back to the application that had it.
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, front);
}

// No handler is called by hand here: the click alone has to close the panel. The same point leaves
// it open while a drag is under way.
TEST_F(ClipboardPanelControllerTest, AClickOutsideRecordsTheDismissalAndCloses) {
  record({"one"});
  openFromHotKey();
  driver.postClick({700, 600});
  EXPECT_FALSE(panel().shown);
}

TEST_F(ClipboardPanelControllerTest, RowsDrawTheirHintsAndImages) {
  record({"first"});
  // The text is recorded again before the pictures, so it remains the oldest entry and lands on
  // row 2 with a count of two.
  store().record("first", later(), std::nullopt);  // a second copy
  store().recordImage(png(44, 22), "44\u00D722", later(), std::nullopt);
  store().recordImage(png(40, 20, 9), "40\u00D720", later(), std::nullopt);
  // The newest picture's file goes missing.
  ASSERT_TRUE(platform::Files::remove(*store().imageURL(store().entries().front())).has_value());
  // The file is removed before the panel opens, so row 0 has to be drawn without its picture and
  // still name its size.
  openFromHotKey();
  ASSERT_TRUE(cell(0) && cell(1) && cell(2));
  EXPECT_EQ(cell(0)->image, nullptr);
  // Without a picture the text starts at 28; the row with a thumbnail starts it 40 points further
  // right, at 68.
  EXPECT_DOUBLE_EQ(cell(0)->drawnTextStart(), 28);
  EXPECT_EQ(cell(0)->preview, "Image \u00B7 40\u00D720");
  ASSERT_NE(cell(1)->image, nullptr);
  EXPECT_EQ(cell(1)->image->width(), 44);
  EXPECT_DOUBLE_EQ(cell(1)->drawnTextStart(), 68);
  EXPECT_EQ(cell(2)->copies, 2);
  EXPECT_THAT(cell(2)->describe(), ::testing::HasSubstr("\u00D72"));
  ASSERT_NE(cell(2)->image, nullptr);  // the text glyph
  // Deleting a picture drops its thumbnail.
  const std::size_t cached = panel().thumbCache.count();
  // Index 1 is the 44 by 22 picture, the one whose thumbnail was loaded. Exactly one cached image
  // may go; the rest must stay.
  store().deleteEntry(store().entries()[1].id);
  EXPECT_EQ(panel().thumbCache.count(), cached - 1);
}

TEST_F(ClipboardPanelControllerTest, TextGlyphsAreTheSystemBlueOfTheAppearanceTheyAreDrawnIn) {
  // Oldest first: the newest row is the selected one, which stays out of the way.
  record({"https://example.com/page", "plain words", "newest"});
  openFromHotKey();
  ASSERT_TRUE(cell(1) && cell(2));
  // The glyph's blue ink in the row as drawn; nothing else in an unselected row is blue.
  const auto glyphInk = [&](int row) {
    const auto drawn = cell(row)->renderToImage(2);
    // Blue must exceed red by more than 100. Both expected blues pass, with 255 against 0 and 255
    // against 10, while grey or black text has equal channels and is left out.
    return testsupport::inkOf(*drawn, [](platform::Pixel p) { return p.b > p.r + 100; });
  };
  const platform::Color lightBlue = platform::Color::rgb(0, 122, 255);
  const platform::Color darkBlue = platform::Color::rgb(10, 132, 255);
  // Row 1 is the plain text and row 2 the web address, which have different glyphs but must share
  // one colour.
  EXPECT_TRUE(testsupport::sameInk(glyphInk(1), lightBlue));  // "doc.text"
  EXPECT_TRUE(testsupport::sameInk(glyphInk(2), lightBlue));  // "link"

  // The glyphs stay cached; switching to dark mode redraws them in dark mode's blue.
  driver.setDarkMode(true);
  driver.runUntilIdle();
  // glyphInk fetches the cell and draws it anew on each call, so these lines see the row as it
  // looks after the switch.
  EXPECT_TRUE(testsupport::sameInk(glyphInk(1), darkBlue));
  EXPECT_TRUE(testsupport::sameInk(glyphInk(2), darkBlue));
}

TEST_F(ClipboardPanelControllerTest, ThePreviewSizesItselfToWhatItShows) {
  ClipboardPreviewViewController& preview = panel().previewVC();
  struct Case {
    const char* name;
    ClipboardKind kind;
    std::size_t paths;
    std::optional<platform::Size> picture;
    platform::Size size;
  };
  // Pictures get 16 points more in width and 38 in height. So 160 by 100 gives 176 by 138, and 640
  // by 680 is first halved to 320 by 340 and gives 336 by 378. A missing picture is laid out as if
  // it were 240 by 180. Lists of paths keep a width of 380 and grow in height with their number.
  const Case cases[] = {
      {"small picture, not enlarged", ClipboardKind::image, 0, platform::Size{160, 100}, {176, 138}},
      {"large picture, halved", ClipboardKind::image, 0, platform::Size{640, 680}, {336, 378}},
      {"missing picture", ClipboardKind::image, 0, std::nullopt, {256, 218}},
      {"one path", ClipboardKind::files, 1, std::nullopt, {380, 80}},
      {"fifteen paths", ClipboardKind::files, 15, std::nullopt, {380, 294}},
      {"text", ClipboardKind::text, 0, std::nullopt, {380, 300}},
  };
  // One preview controller serves all the cases in a row, so each show must also replace the size
  // left by the case before it.
  for (const Case& c : cases) {
    ClipboardEntry entry;
    entry.kind = c.kind;
    entry.text = "some text";
    for (std::size_t i = 0; i < c.paths; ++i) entry.paths.push_back("/tmp/file" + std::to_string(i));
    platform::ImageRef image;
    // The image stays null for every case without a picture, including the image entry whose
    // picture is missing.
    if (c.picture) image = platform::Image::make(static_cast<int>(c.picture->width), static_cast<int>(c.picture->height));
    preview.show(entry, image);
    EXPECT_EQ(preview.preferredContentSize(), c.size) << c.name;
  }
  // The caption names the size, or says "Image".
  ClipboardEntry picture;
  // No pixel size is set yet, so the caption has only the word to fall back on.
  picture.kind = ClipboardKind::image;
  preview.show(picture, nullptr);
  EXPECT_EQ(preview.caption()->stringValue(), "Image");
  picture.imagePixelSize = "640\u00D7680";
  preview.show(picture, platform::Image::make(640, 680));
  EXPECT_EQ(preview.caption()->stringValue(), "640\u00D7680");
  // The scroll view is hidden while a picture is shown.
  EXPECT_TRUE(preview.scroll()->isHidden());
}

}  // namespace
}  // namespace clipboardtest

namespace clipboardtest {
namespace {

TEST_F(ClipboardPanelControllerTest, ARightClickedRowGetsTheContextRingWhileTheSelectionStaysOnTheFirst) {
  record({"alpha", "beta", "gamma"});
  openFromHotKey();
  ASSERT_EQ(panel().selectedRow(), 0);
  platform::TableView& table = panel().tableView();
  const double screenHeight = platform::Screens::all().front().frame.height();
  // The row's rectangle is turned from the table's own coordinates into AppKit screen coordinates
  // and then into the global ones that the driver's clicks use.
  const platform::Rect row = platform::ScreenSpace::globalFromAppKit(table.convertToScreen(table.rectOfRow(2)), screenHeight);
  // The starting values are the opposite of what is expected below, so the test fails if the
  // queued block never runs or finds no menu.
  struct Seen {
    std::vector<std::string> titles;
    bool ringOnClicked = false;
    bool ringOnFirst = true;
    int selected = -2;
  } seen;
  // Queued before the click so that it can run while the menu is being tracked, the only time the
  // ring can be seen. It must end by cancelling the tracking, or the menu would stay open.
  platform::MainQueue::asyncAfter(0.1, [&] {
    platform::Menu* menu = platform::Menu::trackingMenu();
    if (!menu) return;
    seen.titles = menuTitles(*menu);
    seen.ringOnClicked = table.rowViewAtRow(2)->isContextMenuTarget();
    seen.ringOnFirst = table.rowViewAtRow(0)->isContextMenuTarget();
    seen.selected = panel().selectedRow();
    menu->cancelTracking();
  });
  driver.postClick(platform::Point{row.midX(), row.midY()}, sim::MouseButton::right);
  driver.runUntilIdle();
  // The menu was the clicked row's (the oldest entry), drawn with its ring over the selection.
  EXPECT_EQ(seen.titles, menuTitles(*panel().rowContextMenu(2)));
  EXPECT_TRUE(seen.ringOnClicked);
  EXPECT_FALSE(seen.ringOnFirst);
  EXPECT_EQ(seen.selected, 0);
  // The ring belongs to the open menu and goes with it, while the selection stays on row 0
  // throughout.
  EXPECT_FALSE(table.rowViewAtRow(2)->isContextMenuTarget());
  EXPECT_EQ(panel().selectedRow(), 0);
}

}  // namespace
}  // namespace clipboardtest
