#include "mail/windows/dropdown/AccountHeaderCell.h"
#include "mail/windows/dropdown/GmailListPopoverControls.h"
#include "mail/windows/dropdown/GmailMessageTableView.h"
#include "mail/windows/dropdown/MessageRowCell.h"
#include "app/UnicodeText.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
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
  event.charactersIgnoringModifiers = characters;  // no Option in these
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
      // Exactly Command, caps lock included: with it, the keypad or fn flag the table passes it on.
      {key(15, command | capsLock, "r"), false, {}},
      {key(15, command | function, "r"), false, {}},
      {key(15, 0, "r"), false, {}},
      // Another layout: the key that types "r" refreshes, the key at the US R place does not.
      {key(31, command, "r"), false, {"refresh"}},
      {key(15, command, "p"), false, {}},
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

class KeyPanel : public platform::Window {
 public:
  using platform::Window::Window;
  bool canBecomeKey() const override { return true; }
};

TEST_F(GmailMessageTableTest, CommandRTypedWithCapsLockOnIsPassedOn) {
  driver.addDisplay(platform::Rect::make(0, 0, 1440, 900));
  KeyPanel window(platform::Rect::make(0, 400, 440, kHeight), platform::WindowStyle::borderless);
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, 440, kHeight));
  GmailMessageTableView& shown = content->addSubview(std::make_unique<GmailMessageTableView>());
  shown.onRefresh = [this] { log.push_back("refresh"); };
  window.setContentView(std::move(content));
  window.makeKeyAndOrderFront();
  driver.activateApp(::getpid());
  constexpr std::uint16_t kR = 15;
  driver.pressKey(kR, platform::ModifierFlag::command);
  EXPECT_EQ(log, std::vector<std::string>{"refresh"});
  driver.setCapsLock(true);
  driver.pressKey(kR, platform::ModifierFlag::command);
  EXPECT_EQ(log, std::vector<std::string>{"refresh"}) << "caps lock is one of the device-independent flags";
  driver.setCapsLock(false);
  driver.pressKey(kR, platform::ModifierFlag::command);
  EXPECT_EQ(log, (std::vector<std::string>{"refresh", "refresh"}));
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

// The header's fill is the secondary label colour at alpha 0.08, or 0.16 under the pointer: those
// alphas exactly, in light and dark, not the colour's own alpha times them.
TEST_F(GmailMessageTableTest, AccountHeaderFillIsTheSecondaryColourAtItsOwnAlpha) {
  for (const auto appearance : {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) {
    AccountHeaderCell header;
    header.setFrame(platform::Rect::make(0, 0, 440, 30));
    header.setAppearance(appearance);
    header.configure("ann@example.com", 0, false);
    const auto fillAt = [&] { return header.renderToImage(1)->pixel(400, 20); };
    const platform::Color secondary = platform::Appearance::resolve(platform::NamedColor::secondaryLabel, appearance);
    EXPECT_NEAR(fillAt().a, 20, 1);  // 0.08 × 255
    EXPECT_NEAR(fillAt().r, std::lround(secondary.red * 20), 1);
    header.mouseEntered(platform::Event{});
    EXPECT_NEAR(fillAt().a, 41, 1);  // 0.16 × 255
    header.mouseExited(platform::Event{});
    EXPECT_NEAR(fillAt().a, 20, 1);
  }
}

TEST_F(GmailMessageTableTest, RowCellButtonsMenuAndTexts) {
  MessageRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 440, 50));
  std::vector<std::string> actions;
  auto e = envelope("m1");
  e.hasAttachments = true;
  cell.configure(e, false, [&](GmailRowAction a, const Envelope&) { actions.push_back(std::to_string(static_cast<int>(a))); }, {});
  // y = 5 from the bottom edge of the unflipped cell.
  EXPECT_EQ(cell.trashButton().frame(), platform::Rect::make(408, 5, 20, 20));
  EXPECT_EQ(cell.archiveButton().frame(), platform::Rect::make(385, 5, 20, 20));
  EXPECT_EQ(cell.markButton().frame(), platform::Rect::make(362, 5, 20, 20));
  EXPECT_EQ(cell.markButton().toolTip(), "Mark As Read");
  EXPECT_FALSE(cell.clipButton().isHidden());
  EXPECT_EQ(cell.clipButton().accessibilityLabel(), "Has Attachment");
  EXPECT_EQ(cell.identifier(), "MessageRowCell") << "the identifier the list reuses rows by";
  EXPECT_EQ(AccountHeaderCell().identifier(), "AccountHeaderCell");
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

// The paper clip of a message row and an account header each ask for the pointing hand over
// their whole bounds; the rest of a row keeps the arrow.
TEST_F(GmailMessageTableTest, PointerOverThePaperClipOrAnAccountHeaderShowsThePointingHand) {
  platform::Panel panel(platform::Rect::make(100, 300, 440, 80), platform::WindowStyle::borderless);
  auto& cell = panel.contentView()->addSubview(std::make_unique<MessageRowCell>());
  cell.setFrame(platform::Rect::make(0, 0, 440, 50));
  auto e = envelope("m1");
  e.hasAttachments = true;
  cell.configure(e, false, {}, {});
  cell.layoutSubtreeIfNeeded();
  auto& header = panel.contentView()->addSubview(std::make_unique<AccountHeaderCell>());
  header.setFrame(platform::Rect::make(0, 50, 440, 30));
  header.configure("ann@example.com", 3, true);
  panel.orderFront();
  const double primary = driver.desktop().displays().front().frame.height();
  const auto moveOver = [&](const platform::View& view, platform::Point inBounds) {
    const platform::Rect onScreen = view.convertToScreen(platform::Rect::make(inBounds.x, inBounds.y, 0, 0));
    driver.postMouseMove(platform::Point{onScreen.minX(), primary - onScreen.minY()});
  };
  const platform::Rect clip = cell.clipButton().bounds();
  ASSERT_FALSE(clip.isEmpty());
  moveOver(cell.clipButton(), {clip.midX(), clip.midY()});
  EXPECT_EQ(driver.cursor(), platform::Cursor::pointingHand);
  moveOver(cell, {40, 25});
  EXPECT_EQ(driver.cursor(), platform::Cursor::arrow);
  moveOver(header, {200, 15});
  EXPECT_EQ(driver.cursor(), platform::Cursor::pointingHand);
}

TEST_F(GmailMessageTableTest, RowDatesAreWrittenInTheUsersLocale) {
  // Saturday 2001-01-20 at noon; the messages are 3, 10 and 400 days old.
  driver.advance(19.5 * 86400);
  const platform::Date now = platform::Clock::now();
  struct Dates {
    std::string locale, weekday, monthDay, shortDate;
  };
  // CLDR's abbreviated weekday, month-and-day and short date of each locale.
  for (const Dates& c : {Dates{"en_US", "Wed", "Jan 10", "12/17/99"}, Dates{"de_DE", "Mi", "10. Jan.", "17.12.99"}}) {
    driver.setUserLocale(c.locale);
    EXPECT_EQ(RowDateFormat::string(now - 3 * 86400), c.weekday) << c.locale;
    EXPECT_EQ(RowDateFormat::string(now - 10 * 86400), c.monthDay) << c.locale;
    EXPECT_EQ(RowDateFormat::string(now - 400 * 86400), c.shortDate) << c.locale;
    EXPECT_EQ(RowDateFormat::string(now - 86400), "Yesterday") << "a fixed English word";

    // The row lays its paper clip out left of the date it draws.
    MessageRowCell cell;
    cell.setFrame(platform::Rect::make(0, 0, 440, 50));
    auto e = envelope("m1");
    e.hasAttachments = true;
    e.date = now - 10 * 86400;
    cell.configure(e, false, {}, {});
    cell.layoutSubtreeIfNeeded();
    const double width = platform::Canvas::measureText(c.monthDay, {11, platform::FontWeight::regular}).width;
    EXPECT_DOUBLE_EQ(cell.clipButton().frame().maxX(), 440 - 12 - width - 5) << c.locale;
  }
}


bool near(const platform::Pixel& p, const platform::Color& c) {
  const auto close = [](std::uint8_t got, double want) { return std::abs(got - want * 255) <= 3; };
  return p.a == 255 && close(p.r, c.red) && close(p.g, c.green) && close(p.b, c.blue);
}

// How much ink (alpha) any pixel of the columns [fromX, toX) carries.
int inkIn(const platform::ImageRef& picture, int fromX, int toX) {
  int most = 0;
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = fromX; x < toX; ++x) most = std::max<int>(most, picture->pixel(x, y).a);
  }
  return most;
}

TEST(MessageRowCellTest, TruncationCutsWholeCharactersOnly) {
  const platform::Font font{13, platform::FontWeight::regular};
  // Accents as combining marks, a flag of two regional indicators, a family joined by ZWJ.
  for (const std::string& text : {std::string("Cafe\u0301 e\u0301e\u0301e\u0301e\u0301e\u0301"),
                                 std::string("Trip \U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"),
                                 std::string("Hi \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F468\u200D\U0001F469\u200D\U0001F467")}) {
    const double full = platform::Canvas::measureText(text, font).width;
    for (double width = 1; width < full; width += 2) {
      const std::string cut = MessageRowCell::truncate(text, font, width);
      ASSERT_TRUE(cut.ends_with("\u2026")) << cut;
      const std::string kept = cut.substr(0, cut.size() - std::string("\u2026").size());
      EXPECT_EQ(kept, UnicodeText::characterPrefix(text, UnicodeText::characterCount(kept)))
          << "cut inside a character at width " << width << ": " << cut;
    }
  }
}

TEST(MessageRowCellTest, UnreadDotAndPaperClipStandWhereTheRowPutsThem) {
  MessageRowCell cell;
  cell.setAppearance(platform::AppearanceName::aqua);
  cell.setFrame(platform::Rect::make(0, 0, 440, 50));
  auto e = envelope("m1");
  e.hasAttachments = true;
  cell.configure(e, false, {}, {});
  // The dot: 9 pt across at x = 14, its bottom 21 pt and its top 12 pt below the row's top.
  const platform::ImageRef picture = cell.renderToImage(1);
  const auto accent = platform::Appearance::resolve(platform::NamedColor::controlAccent, platform::AppearanceName::aqua);
  for (int y : {13, 16, 19}) EXPECT_TRUE(near(picture->pixel(18, y), accent)) << "dot row " << y;
  EXPECT_GT(picture->pixel(18, 20).a, 200) << "the dot's lowest pixel row";
  for (int y : {10, 22}) EXPECT_EQ(picture->pixel(18, y).a, 0) << "outside the dot, row " << y;

  // The clip keeps the symbol's own size, left of the date with 5 pt between.
  const auto glyph = platform::SymbolCatalogue::symbol("paperclip", 10);
  ASSERT_TRUE(glyph);
  const platform::Size clip = glyph->size();
  EXPECT_EQ(MessageRowCell::clipSize(), clip);
  const double dateWidth = platform::Canvas::measureText(RowDateFormat::string(e.date), {11, platform::FontWeight::regular}).width;
  EXPECT_EQ(cell.clipButton().frame(),
            platform::Rect::make(440 - 12 - dateWidth - 5 - clip.width, 50 - 23, clip.width, clip.height));
}

TEST(MessageRowCellTest, AccountColoursAreTheSystemColoursInBothAppearances) {
  using platform::Color;
  // Blue, green, orange, purple, pink, teal: light and dark.
  const std::pair<Color, Color> expected[] = {
      {Color::rgb(0, 122, 255), Color::rgb(10, 132, 255)},   {Color::rgb(40, 205, 65), Color::rgb(50, 215, 75)},
      {Color::rgb(255, 149, 0), Color::rgb(255, 159, 10)},   {Color::rgb(175, 82, 222), Color::rgb(191, 90, 242)},
      {Color::rgb(255, 45, 85), Color::rgb(255, 55, 95)},    {Color::rgb(89, 173, 196), Color::rgb(106, 196, 220)},
  };
  std::vector<bool> seen(MessageRowCell::kAccountColorCount, false);
  for (int n = 0; n < 200; ++n) {
    auto e = envelope("m1");
    e.accountId = "imap:" + std::to_string(n);
    const std::size_t index = MessageRowCell::accountColorIndex(e.accountId);
    if (seen[index]) continue;
    seen[index] = true;
    MessageRowCell cell;
    cell.configure(e, true, {}, {});
    cell.setAppearance(platform::AppearanceName::aqua);
    EXPECT_EQ(cell.dotColor(), expected[index].first) << index;
    cell.setAppearance(platform::AppearanceName::darkAqua);
    EXPECT_EQ(cell.dotColor(), expected[index].second) << index;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 6);
}

TEST(AccountHeaderCellTest, ThePillKeepsFourteenPointsFromTheRightAndTheNameStopsShortOfIt) {
  AccountHeaderCell header;
  header.setAppearance(platform::AppearanceName::aqua);
  header.setFrame(platform::Rect::make(0, 0, 440, 50));
  header.configure(std::string(80, 'W'), 12, true);
  const platform::ImageRef picture = header.renderToImage(1);
  const auto red = platform::Appearance::resolve(platform::NamedColor::systemRed, platform::AppearanceName::aqua);
  // The count's right edge 14 pt in, the pill 6 pt beyond it.
  EXPECT_TRUE(near(picture->pixel(429, 25), red));
  EXPECT_FALSE(near(picture->pixel(434, 25), red));
  const double countWidth = platform::Canvas::measureText("12", {12, platform::FontWeight::bold}).width;
  const int pillLeft = static_cast<int>(std::floor(440 - 14 - countWidth - 6));
  EXPECT_LT(inkIn(picture, pillLeft - 2, pillLeft), 60) << "the name stops 8 pt before the count";
  // The chevron in its 12-pt box from x = 12, the name from x = 31.
  EXPECT_GT(inkIn(picture, 12, 24), 60);
  EXPECT_LT(inkIn(picture, 25, 30), 60);
  EXPECT_GT(inkIn(picture, 31, 34), 60);
}

TEST(AccountFilterItemViewTest, MarksAreSystemSymbolsAndAMissingOneLeavesItsPlaceEmpty) {
  AccountFilterItemView view(AccountFilterItem{"gmail:a", "a \u00B7 3", "a", 3, true}, false, true);
  view.setAppearance(platform::AppearanceName::aqua);
  view.onDelete = [] {};
  const auto inkInRect = [&](const platform::Rect& r) {
    const platform::ImageRef picture = view.renderToImage(1);
    int most = 0;
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) most = std::max<int>(most, picture->pixel(x, y).a);
    }
    return most;
  };
  EXPECT_GT(inkInRect(view.checkBoxRect()), 60);
  EXPECT_GT(inkInRect(view.deleteRect()), 60);
  for (const char* name : {"checkmark.square.fill", "trash"}) platform::SymbolCatalogue::hideForTesting(name);
  EXPECT_EQ(inkInRect(view.checkBoxRect()), 0);
  EXPECT_EQ(inkInRect(view.deleteRect()), 0);
  platform::SymbolCatalogue::resetForTesting();
  view.item.folderShown = false;
  platform::SymbolCatalogue::hideForTesting("square");
  EXPECT_EQ(inkInRect(view.checkBoxRect()), 0) << "an unchecked box is the square symbol";
  platform::SymbolCatalogue::resetForTesting();
}

// The current filter's entry: its check mark goes into (38, (H - 12) / 2, 13, 13) and its title
// at (55, (H - 15) / 2), both measured up from the bottom edge of the unflipped view. The picture
// is drawn again apart from the view, on a plain top-down canvas, from those numbers.
TEST(AccountFilterItemViewTest, CheckMarkAndTitleStandWhereTheirCoordinatesSayFromTheBottomEdge) {
  const auto appearance = platform::AppearanceName::aqua;
  AccountFilterItemView view(AccountFilterItem{std::nullopt, "All Accounts", "", 0, false}, true, false);
  view.setAppearance(appearance);
  const double h = AccountFilterItemView::kHeight;
  const platform::ImageRef drawn = view.renderToImage(2);
  ASSERT_TRUE(drawn);

  const platform::Color ink = platform::Appearance::resolve(platform::NamedColor::label, appearance);
  platform::Canvas expected(drawn->width(), drawn->height(), 2);
  const auto tick = platform::SymbolCatalogue::symbol("checkmark", 11, platform::FontWeight::regular, 2);
  ASSERT_TRUE(tick);
  // Bottom edge at (h - 12) / 2 from the bottom: its top is h - (h - 12) / 2 - 13 from the top.
  expected.drawImageTinted(*tick->image, platform::Rect::make(38, h - (h - 12) / 2 - 13, 13, 13), ink);
  const platform::Font font{12, platform::FontWeight::semibold};
  const platform::TextMetrics metrics = platform::Canvas::measureText("All Accounts", font);
  // The line box's bottom at (h - 15) / 2 from the bottom; the baseline a descent above it.
  expected.drawText("All Accounts", {55, h - (h - 15) / 2 - metrics.descent}, font, ink);
  const platform::ImageRef wanted = expected.finish();
  int differing = 0;
  for (int y = 0; y < drawn->height(); ++y) {
    for (int x = 0; x < drawn->width(); ++x) differing += drawn->pixel(x, y) == wanted->pixel(x, y) ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace mail
