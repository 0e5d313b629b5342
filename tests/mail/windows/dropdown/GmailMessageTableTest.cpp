#include "mail/windows/dropdown/AccountHeaderCell.h"
#include "mail/windows/dropdown/GmailListPopoverControls.h"
#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {
namespace {

constexpr double kHeight = 200;  // four rows of 50

class Rows : public platform::TableViewDelegate {
 public:
  int numberOfRows(platform::TableView&) override { return 4; }
  double heightOfRow(platform::TableView&, int) override { return 50; }
  std::unique_ptr<platform::View> viewForRow(platform::TableView&, int) override { return std::make_unique<platform::View>(); }
};

platform::Event mouse(platform::EventType type, int row, int clicks = 1) {
  platform::Event event;
  event.type = type;
  // A table on its own is its window's root: window y grows upwards.
  event.locationInWindow = {100, kHeight - (25 + 50 * row)};
  event.clickCount = clicks;
  return event;
}

platform::Event key(std::uint16_t code, std::uint64_t modifiers = 0, std::string characters = "") {
  platform::Event event;
  event.type = platform::EventType::keyDown;
  event.keyCode = code;
  event.modifierFlags = modifiers;
  event.characters = std::move(characters);
  return event;
}

Envelope envelope(const std::string& id) {
  Envelope e;
  e.accountId = "gmail:a";
  e.id = id;
  e.from = "Ada";
  e.subject = "Hello";
  e.isUnread = true;
  return e;
}

class GmailMessageTableTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    table.setFrame(platform::Rect::make(0, 0, 440, kHeight));
    table.setDelegate(&rows);
    table.reloadData();
    // Row 0 is a header; rows 1 to 3 are messages.
    table.envelopeAt = [](int row) { return row >= 1 && row <= 3 ? std::optional(envelope("m" + std::to_string(row))) : std::nullopt; };
    table.onOpenEnvelope = [this](const Envelope& e) { log.push_back("open " + e.id); };
    table.onToggleHeaderAt = [this](int row) {
      if (row != 0) return false;
      log.push_back("toggle");
      return true;
    };
    table.isSelectableRow = [](int row) { return row != 0; };
    table.onActivate = [this] { log.push_back("activate"); };
    table.onDelete = [this] { log.push_back("delete"); };
    table.onClose = [this] { log.push_back("close"); };
    table.onRefresh = [this] { log.push_back("refresh"); };
  }
  void click(int row, int clicks = 1, std::optional<int> releaseRow = std::nullopt) {
    table.mouseDown(mouse(platform::EventType::leftMouseDown, row, clicks));
    table.mouseUp(mouse(platform::EventType::leftMouseUp, releaseRow.value_or(row), clicks));
  }

  Rows rows;
  GmailMessageTableView table;
  std::vector<std::string> log;
};

TEST_F(GmailMessageTableTest, ClicksOpenOnReleaseOverTheSameRowAndDoubleClicksDoNotRepeat) {
  click(0);
  EXPECT_EQ(table.selectedRow(), -1) << "a header toggle never selects";
  click(0, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"toggle"})) << "the second click of a double click is swallowed";
  click(1);
  click(1, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"toggle", "open m1"}));
  driver.advance(0.6);
  click(1, 2);
  EXPECT_EQ(log.back(), "open m1") << "after the double-click interval a click counts again";
  log.clear();
  click(2, 1, 3);
  EXPECT_TRUE(log.empty()) << "released over another row";
}

TEST_F(GmailMessageTableTest, KeysAndCommandR) {
  struct Case {
    platform::Event event;
    bool keyDown;
    std::vector<std::string> log;
  };
  using namespace platform::ModifierFlag;
  const std::vector<Case> cases = {
      {key(36), true, {"activate"}},
      {key(76), true, {"activate"}},
      {key(51), true, {"delete"}},
      {key(117), true, {"delete"}},
      {key(53), true, {"close"}},
      {key(15, command, "r"), false, {"refresh"}},
      {key(15, command | shift, "R"), false, {}},
      {key(15, command | option, "r"), false, {}},
      {key(15, 0, "r"), false, {}},
  };
  for (const auto& c : cases) {
    log.clear();
    if (c.keyDown) EXPECT_TRUE(table.keyDown(c.event));
    else (void)table.performKeyEquivalent(c.event);
    EXPECT_EQ(log, c.log) << c.event.keyCode << " " << c.event.modifierFlags;
  }
  table.keyDown(key(126));
  EXPECT_EQ(table.selectedRow(), 3) << "Up with nothing selected takes the last row";
  table.keyDown(key(126));
  table.keyDown(key(126));
  table.keyDown(key(126));
  EXPECT_EQ(table.selectedRow(), 1) << "the header above is skipped and nothing wraps";
  table.onActivate = nullptr;
  EXPECT_TRUE(table.keyDown(key(36))) << "an unset callback still takes its key";
}

TEST_F(GmailMessageTableTest, RowColoursHoveredAndNot) {
  using platform::NamedColor;
  const auto light = platform::AppearanceName::aqua;
  MessageRowCell cell;
  cell.setAppearance(light);
  auto e = envelope("m1");
  cell.configure(e, false, {}, {});
  EXPECT_EQ(cell.dotColor(), platform::Appearance::resolve(NamedColor::controlAccent, light));
  cell.configure(e, true, {}, {});
  const auto accountColour = cell.dotColor();
  EXPECT_NE(accountColour, platform::Appearance::resolve(NamedColor::controlAccent, light));
  EXPECT_EQ(cell.toolTip(), e.accountEmail);
  cell.mouseEntered(platform::Event{});
  EXPECT_EQ(cell.dotColor(), platform::Appearance::resolve(NamedColor::alternateSelectedControlText, light));
  cell.mouseExited(platform::Event{});
  EXPECT_EQ(cell.dotColor(), accountColour);
  cell.keyFocused = true;
  EXPECT_TRUE(cell.isActive());
  e.isUnread = false;
  cell.configure(e, true, {}, {});
  EXPECT_FALSE(cell.dotColor()) << "read messages have no dot";

  AccountHeaderCell header;
  header.configure("ann@example.com", 0, false);
  EXPECT_EQ(header.countText(), "");
  header.configure("ann@example.com", 12, true);
  EXPECT_EQ(header.countText(), "12");
  EXPECT_EQ(header.fillAlpha(), 0.08);
  header.mouseEntered(platform::Event{});
  EXPECT_EQ(header.fillAlpha(), 0.16);
}

TEST_F(GmailMessageTableTest, RowCellButtonsMenuAndTexts) {
  MessageRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 440, 50));
  std::vector<std::string> actions;
  auto e = envelope("m1");
  e.hasAttachments = true;
  cell.configure(e, false, [&](GmailRowAction a, const Envelope&) { actions.push_back(std::to_string(static_cast<int>(a))); }, {});
  EXPECT_EQ(cell.trashButton().frame(), platform::Rect::make(408, 25, 20, 20));
  EXPECT_EQ(cell.archiveButton().frame(), platform::Rect::make(385, 25, 20, 20));
  EXPECT_EQ(cell.markButton().frame(), platform::Rect::make(362, 25, 20, 20));
  EXPECT_EQ(cell.markButton().toolTip(), "Mark As Read");
  EXPECT_FALSE(cell.clipButton().isHidden());
  EXPECT_EQ(cell.clipButton().accessibilityLabel(), "Has Attachment");
  EXPECT_FALSE(cell.markButton().contentTintColor());
  cell.mouseEntered(platform::Event{});
  EXPECT_TRUE(cell.markButton().contentTintColor()) << "hovered rows tint their buttons";
  cell.markButton().performClick();
  cell.trashButton().performClick();
  EXPECT_EQ(actions, (std::vector<std::string>{"0", "3"}));

  auto menu = cell.contextMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i) titles.push_back(menu->item(i)->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Archive", "Mark As Read", "", "Report Spam", "Move To Trash"}));
  e.isUnread = false;
  cell.configure(e, false, {}, {});
  EXPECT_EQ(cell.markButton().toolTip(), "Mark As Unread");
  EXPECT_EQ(cell.contextMenu()->item(1)->title(), "Mark As Unread");
  MessageRowCell empty;
  EXPECT_EQ(empty.contextMenu(), nullptr);
  EXPECT_FALSE(empty.dotColor());

  const platform::Font font{11, platform::FontWeight::regular};
  EXPECT_EQ(MessageRowCell::truncate("Hello", font, 0), "");
  EXPECT_EQ(MessageRowCell::truncate("Hello", font, 1000), "Hello");
  EXPECT_EQ(MessageRowCell::truncate("Hello world, this is long", font, 1), "\u2026");
  const auto cut = MessageRowCell::truncate("Caf\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", font, 40);
  EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
}

}  // namespace
}  // namespace mail
