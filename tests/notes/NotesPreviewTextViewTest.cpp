/*
 * Drives a note preview text view through key equivalents, pastes and its context menu, then
 * checks title truncation, a list row's text width and the notice shown while Notes access is off.
 * The view tests share a fixture whose callbacks record what the view reports, so one action can
 * be judged by its return value, the stored text and the callbacks together. The key command tests
 * load text, then select, then send the key, since the ranges index into the text already loaded.
 * The truncation tests measure their widths with the layout code and font the cut is given, so
 * boundary cases land exactly on the edge.
 */
#include "notes/NotesPreviewTextView.h"

#include "app/PermissionGuide.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesListRowCell.h"
#include "notes/NotesRichText.h"
#include "notes/NotesRowText.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Pasteboard.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "tests/support/TestWorld.h"

#include <algorithm>

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextFont;
using platform::TextRange;

namespace {

// Extra flags are ORed onto Command, so passing Shift makes Command-Shift and the default 0 leaves
// Command alone. Both character fields get the same string, so the event reads the same whichever
// field the view looks at.
platform::Event commandKey(const std::string& characters, std::uint64_t extra = 0) {
  platform::Event event;
  event.type = platform::EventType::keyDown;
  event.modifierFlags = platform::ModifierFlag::command | extra;
  event.characters = characters;
  event.charactersIgnoringModifiers = characters;
  return event;
}

// With false this still sets a font, a regular 14 pt one, which differs from attributes with no
// font at all. The other attributes keep their defaults, so whole strings can be compared with ==.
TextAttributes bold(bool on) {
  TextAttributes a;
  a.font = TextFont{14, on, false};
  return a;
}

class NotesPreviewTextViewTest : public testsupport::WorldTest {
 protected:
  // The base class sets up first. The callbacks then write into the fixture's own fields, and a
  // test that needs a clean list between passes has to clear it itself.
  void SetUp() override {
    WorldTest::SetUp();
    view.onPasteSanitized = [this](bool dropped) { reports.push_back(dropped); };
    view.onTextDidChange = [this] { ++changes; };
  }

  NotesPreviewTextView view;
  // One entry for each paste report, in order; true means the paste lost something a note cannot
  // hold.
  std::vector<bool> reports;
  // Counts text change callbacks. Loading text with setAttributedString must not add to it, since
  // tests load first and then expect exact counts.
  int changes = 0;
};

// The caret sits at 5, just past "plain", so the toggle has no character to change, yet the key
// still counts as handled. The change count is checked before "X" goes in, because the insertion
// is an edit of its own. "X" lands at index 5 and is bold, while index 0 stays regular, which
// shows that the toggle was kept for typing.
TEST_F(NotesPreviewTextViewTest, CommandBWithACaretChangesOnlyTheTypingAttributes) {
  view.setAttributedString(AttributedString("plain", bold(false)));
  view.setSelectedRange(TextRange{5, 0});
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("b")));
  EXPECT_EQ(view.textStorage(), AttributedString("plain", bold(false)));
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(view.insertText("X"));
  EXPECT_TRUE(view.textStorage().attributes(5).font->bold);
  EXPECT_FALSE(view.textStorage().attributes(0).font->bold);
}

// Only Shift, Control, Option and Command count: caps lock, fn and the keypad flag do not.
TEST_F(NotesPreviewTextViewTest, CapsLockFnAndTheKeypadFlagLeaveCommandAlone) {
  view.setAttributedString(AttributedString("plain", bold(false)));
  view.setSelectedRange(TextRange{0, 5});
  for (const std::uint64_t extra :
       {platform::ModifierFlag::capsLock, platform::ModifierFlag::function, platform::ModifierFlag::numericPad}) {
    // The selection stays in place between passes, so bold goes on, off and on again. Comparing
    // with the value just before the key works for each pass, where a fixed expectation would fail
    // on the second.
    const bool wasBold = view.textStorage().attributes(0).font->bold;
    EXPECT_TRUE(view.performKeyEquivalent(commandKey("b", extra))) << extra;
    EXPECT_NE(view.textStorage().attributes(0).font->bold, wasBold) << extra;
  }
}

TEST_F(NotesPreviewTextViewTest, OneDecisionFromTheFirstCharacterCoversEveryRange) {
  AttributedString text("Bo", bold(true));
  text.append("ld and plain", bold(false));
  view.setAttributedString(text);
  // The text is "Bold and plain", 14 characters with only the first two bold. The ranges cover 0
  // to 5, nothing at 7, and 10 to 13. Index 0 is bold, so bold goes off everywhere; a choice made
  // per range would turn it on for the last one, which starts regular.
  view.setSelectedRanges({TextRange{0, 6}, TextRange{7, 0}, TextRange{10, 4}});
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("b")));
  for (std::size_t i = 0; i < view.string().size(); ++i) EXPECT_FALSE(view.textStorage().attributes(i).font->bold) << i;
  // Three ranges still make one edit, so the callback runs once and not once per range.
  EXPECT_EQ(changes, 1);

  // Partly underlined, first character not: the whole selection gets a single underline.
  AttributedString lined("ab", {});
  TextAttributes underline;
  underline.underlineStyle = 1;
  lined.append("cd", underline);
  view.setAttributedString(lined);
  view.setSelectedRange(TextRange{0, 4});
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("u")));
  // Toggling run by run would have taken the underline away from "cd"; with the first character
  // deciding, "ab" gains it and "cd" keeps it.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(view.textStorage().attributes(i).underlineStyle, 1) << i;
  // A run without a font starts from the 14 pt system font.
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("i")));
  EXPECT_EQ(view.textStorage().attributes(0).font, (TextFont{14, false, true}));
}

TEST_F(NotesPreviewTextViewTest, AnEmptyFirstRangeProbesTheTypingAttributes) {
  view.setAttributedString(AttributedString("abcdef", bold(true)));
  view.setSelectedRanges({TextRange{1, 0}, TextRange{2, 3}});
  // Set after the selection, so that selecting cannot replace these attributes before the key
  // arrives. They say regular while the text is bold: probing them turns bold on and index 2 stays
  // bold, whereas probing the character at index 1 would turn it off.
  view.setTypingAttributes(bold(false));
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("b")));
  EXPECT_TRUE(view.textStorage().attributes(2).font->bold);
}

// A false result means the view did not take the key, so it can go on to another handler. Each
// case breaks one condition and leaves the others met, which ties a failure to that condition.
TEST_F(NotesPreviewTextViewTest, TogglesNeedAnEditableRichViewAndCommandAlone) {
  const AttributedString original("text", bold(false));
  struct Case {
    const char* name;
    bool editable;
    bool rich;
    platform::Event event;
  };
  const Case cases[] = {
      {"plain mode", true, false, commandKey("b")},
      {"read-only", false, true, commandKey("b")},
      {"shift", true, true, commandKey("b", platform::ModifierFlag::shift)},
      {"other letter", true, true, commandKey("k")},
  };
  for (const Case& c : cases) {
    // Both switches are set again in each pass, and the text and selection are reloaded, so no
    // case inherits state from the one before.
    view.setEditable(c.editable);
    view.setRichText(c.rich);
    view.setAttributedString(original);
    view.setSelectedRange(TextRange{0, 4});
    EXPECT_FALSE(view.performKeyEquivalent(c.event)) << c.name;
    EXPECT_EQ(view.textStorage(), original) << c.name;
  }
}

TEST_F(NotesPreviewTextViewTest, ARefusedChangeLeavesTextAndAttributes) {
  const AttributedString original("text", bold(false));
  view.setAttributedString(original);
  view.setSelectedRange(TextRange{0, 4});
  std::vector<std::vector<TextRange>> asked;
  // Refuses each change and notes the ranges it was asked about. The replacement strings are
  // ignored, as the toggle and the paste are to be refused alike.
  view.shouldChangeTextInRanges = [&](const std::vector<TextRange>& ranges, const std::vector<std::string>*) {
    asked.push_back(ranges);
    return false;
  };
  // A refused toggle still returns true, since the key was meant for this view, while a refused
  // paste returns false. Neither may reach the change callback, and the paste must not report
  // dropped content because nothing was inserted.
  EXPECT_TRUE(view.performKeyEquivalent(commandKey("b")));
  platform::Pasteboard::general().clearContents();
  platform::Pasteboard::general().setString("pasted");
  EXPECT_FALSE(view.paste());
  EXPECT_EQ(view.textStorage(), original);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(reports.empty());
  // One question for the toggle and one for the paste: both paths ask before they touch the text.
  EXPECT_EQ(asked.size(), 2u);
}

// Every case puts its formats on the pasteboard, pastes into an empty view and checks three
// things: the text, the dropped report, and that the result can be turned into note runs.
TEST_F(NotesPreviewTextViewTest, RichPasteKeepsOnlyWhatANoteHolds) {
  platform::Pasteboard& pasteboard = platform::Pasteboard::general();
  struct Case {
    const char* name;
    std::function<void()> fill;
    std::string inserted;
    bool dropped;
  };
  AttributedString linked("site", {});
  // The link covers all four characters of "site". A note does not keep it as an attribute, so the
  // paste writes the address out after a blank line and reports a loss.
  linked.modifyAttributes(TextRange{0, 4}, [](TextAttributes& a) {
    a.link = platform::TextLink{platform::TextLink::Kind::url, "https://example.com"};
  });
  const Case cases[] = {
      {"rtfd beats the rest",
       [&] {
         pasteboard.setData(linked.serialized(), platform::Pasteboard::typeRTFD);
         pasteboard.setString("plain");
       },
       "site\n\nhttps://example.com", true},
      {"unreadable rtf falls through to html",
       [&] {
         pasteboard.setData("{\\rtf1 not ours}", platform::Pasteboard::typeRTF);
         pasteboard.setData("<b>bold</b> <font color=\"#000000\">black</font>", platform::Pasteboard::typeHTML);
       },
       "bold black", true},  // the importer's 12 pt is no note size
      {"plain string", [&] { pasteboard.setString("just text"); }, "just text", false},
  };
  for (const Case& c : cases) {
    // Cleared before filling, or the RTFD of the first case would still be there and win over the
    // formats of the later ones.
    pasteboard.clearContents();
    c.fill();
    view.setAttributedString(AttributedString{});
    reports.clear();
    EXPECT_TRUE(view.paste()) << c.name;
    EXPECT_EQ(view.string(), c.inserted) << c.name;
    EXPECT_EQ(reports, std::vector<bool>{c.dropped}) << c.name;
    // The runs themselves are not compared; a value is enough to show that nothing in the inserted
    // text falls outside what a note can hold.
    const auto back = NotesRichText::richRuns(view.textStorage());
    EXPECT_TRUE(back.has_value()) << c.name << ": the inserted text is note text";
  }

  pasteboard.clearContents();
  // An image with no text beside it leaves the view as it was, yet the paste returns true and
  // reports the loss, so the user can be told why nothing appeared.
  pasteboard.setData("\x89PNG", platform::Pasteboard::typePNG);
  view.setAttributedString(AttributedString("kept", {}));
  reports.clear();
  EXPECT_TRUE(view.paste());
  EXPECT_EQ(view.string(), "kept");
  EXPECT_EQ(reports, std::vector<bool>{true});

  // Plain mode pastes as a standard text view does, with no report.
  view.setRichText(false);
  pasteboard.clearContents();
  // The same two formats as in the first case, but now the plain string wins. The address is not
  // appended, and an empty list shows that no report came, not even false.
  pasteboard.setData(linked.serialized(), platform::Pasteboard::typeRTFD);
  pasteboard.setString("plain");
  view.setAttributedString(AttributedString{});
  reports.clear();
  EXPECT_TRUE(view.paste());
  EXPECT_EQ(view.string(), "plain");
  EXPECT_TRUE(reports.empty());
}

TEST_F(NotesPreviewTextViewTest, ContextMenuOpeningAndClosingAreReported) {
  std::vector<bool> menu;
  view.onContextMenuOpenChange = [&](bool open) { menu.push_back(open); };
  view.showContextMenu(platform::Event{});
  // Both reports have arrived by the time showContextMenu returns, opening first.
  EXPECT_EQ(menu, (std::vector<bool>{true, false}));
}

TEST(NotesRowTextTest, TruncatesByWholeCharacters) {
  const platform::Font& font = NotesRowText::kTitleFont;
  const double ellipsis = platform::TextLayout::width("…", font);
  struct Case {
    std::string text;
    double width;
    std::string expected;
  };
  // Zero or negative room gives an empty string, but any positive room gives at least "…", even at
  // half its width where it does not fit. A width measured from "Groc…" must give back "Groc…", so
  // an exact fit counts as fitting.
  const Case cases[] = {
      {"Groceries", 0, ""},
      {"Groceries", -3, ""},
      {"Groceries", 500, "Groceries"},
      {"Groceries", platform::TextLayout::width("Groc…", font), "Groc…"},
      {"Ünïcödé", platform::TextLayout::width("Ün…", font), "Ün…"},
      {"Groceries", ellipsis, "…"},
      {"Groceries", ellipsis / 2, "…"},
  };
  for (const Case& c : cases) EXPECT_EQ(NotesRowText::truncate(c.text, font, c.width), c.expected) << c.width;
}

// The characters of each text are listed by hand, as a reader sees them; every width the
// cut can meet is tried, and the answer is the longest run of whole characters that fits with
// "…" beside it.
TEST(NotesRowTextTest, CutsWholeCharactersInEveryScript) {
  const platform::Font& font = NotesRowText::kTitleFont;
  const auto width = [&](const std::string& text) { return platform::TextLayout::width(text, font); };
  const std::vector<std::vector<std::string>> texts = {
      {"G", "r", "o", "c", "e", "r", "i", "e", "s"},
      {"\u00DC", "n", "\u00EF", "c", "\u00F6", "d", "\u00E9"},        // accents, precomposed
      {"U\u0308", "n", "i\u0308", "c", "o\u0308", "d", "e\u0301"},  // the same, combining
      {"\u0915\u093F", "\u0924\u093E", "\u092C", " ", "\u0928", "\u092F\u0940"},  // Devanagari
      {"\u0928", "\u092E", "\u0938\u094D\u0924\u0947"},  // a conjunct is one character
      {"\uD55C", "\uAD6D", "\uC5B4"},                                                   // Hangul syllables
      {"\u1112\u1161\u11AB", "\u1100\u116E\u11A8", "\u110B\u1165"},                    // Hangul jamo
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", "\U0001F469\u200D\U0001F4BB", "a",
       "\U0001F3F3\uFE0F\u200D\U0001F308"},                                               // emoji ZWJ
      {"\U0001F1EB\U0001F1F7", "\U0001F1EF\U0001F1F5", "\U0001F1E7\U0001F1F7"},       // flags
      {"\U0001F44B\U0001F3FD", "\U0001F44D\U0001F3FF", "\U0001F9D1\U0001F3FB\u200D\U0001F4BB"},  // skin tones
  };
  for (const auto& characters : texts) {
    // Entry k joins the first k characters, so entry 0 is empty and stands for a lone "…", and the
    // last entry is the whole text. "Groceries" gives ten entries.
    std::vector<std::string> prefixes{""};
    for (const std::string& character : characters) prefixes.push_back(prefixes.back() + character);
    const std::string& text = prefixes.back();
    EXPECT_EQ(NotesRowText::truncate(text, font, width(text)), text);
    for (std::size_t k = 0; k + 1 < prefixes.size(); ++k) {
      const double maxWidth = width(prefixes[k] + "…");
      // The search runs over all cuts instead of taking k, because a longer prefix may be no wider
      // than a shorter one once its letters are shaped. The last index that fits wins, even if one
      // before it did not.
      std::size_t longest = 0;
      for (std::size_t j = 0; j + 1 < prefixes.size(); ++j) {
        if (width(prefixes[j] + "…") <= maxWidth) longest = j;
      }
      // A text no wider than the room stays whole.
      const std::string expected = width(text) <= maxWidth ? text : prefixes[longest] + "…";
      EXPECT_EQ(NotesRowText::truncate(text, font, maxWidth), expected) << text << " at " << maxWidth;
    }
  }
}

// Dropping one code point at a time left "नमस…", a letter the title does not hold: the
// conjunct "स्ते" is one character, and goes whole. (Drawn with a Devanagari face, the conjunct
// is narrower than "स…": the title goes on past it, so the room cannot hold it all.)
TEST(NotesRowTextTest, AHindiTitleLosesItsLastLetterWhole) {
  const platform::Font& font = NotesRowText::kTitleFont;
  const std::string title = "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E";  // नमस्ते दुनिया
  const double brokenCut = platform::TextLayout::width("\u0928\u092E\u0938…", font);
  EXPECT_EQ(NotesRowText::truncate(title, font, brokenCut), "\u0928\u092E…");
}

TEST(NotesListRowCellTest, ShortcutsTakeRoomOnlyWhenPresent) {
  NotesListRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 320, 46));
  const double full = cell.textWidth();
  // With no shortcut the text gets 320 - 12 - 38 = 270. Setting one takes away the measured width
  // of "⌘3" and a further 12.
  EXPECT_EQ(full, 320 - 12 - 38);
  cell.shortcut = 3;
  EXPECT_EQ(cell.textWidth(), full - platform::TextLayout::width("⌘3", NotesRowText::kShortcutFont) - 12);
  EXPECT_EQ(cell.identifier(), "NotesListRowCell");
}

// Adds nothing to the base fixture; it gives these tests the driver that records opened URLs
// instead of a separate setup.
class NotesAccessOffViewTest : public testsupport::WorldTest {};

TEST_F(NotesAccessOffViewTest, ExplainsTheWayOutAndOpensAutomationAfterTheOwner) {
  NotesAccessOffView off(13);
  EXPECT_TRUE(off.isHidden());
  EXPECT_EQ(off.spacing(), 8);
  const std::string& text = off.text().stringValue();
  // The middle part comes from PermissionGuide, so new wording there is followed here. The
  // no-break spaces in the last sentence keep its closing words on one line.
  EXPECT_EQ(text, "Notes access is off.  " + PermissionGuide::steps(PermissionGuide::Page::automation, false) +
                      "  Then open\u00A0this\u00A0list\u00A0again.");
  EXPECT_EQ(off.button().title(), "Open System Settings…");
  EXPECT_EQ(off.button().toolTip(),
            "Opens Automation in System Settings.  Click the arrow next to Quorvel and turn on Notes.");

  std::vector<std::string> order;
  // Notes how many URLs were open when the owner was called. "urls 0" proves that the callback ran
  // before the settings page was opened, which a count taken after the click could not show.
  off.onOpenSettings = [&] {
    order.push_back("owner");
    order.push_back("urls " + std::to_string(driver.openedURLs().size()));
  };
  off.button().performClick();
  ASSERT_EQ(driver.openedURLs().size(), 1u);
  EXPECT_EQ(driver.openedURLs().back(), NotesAccessOffView::kAutomationPaneURL);
  EXPECT_EQ(order, (std::vector<std::string>{"owner", "urls 0"}));

  // The callback is optional: without one, openSettings still opens the page, which brings the
  // count to two.
  off.onOpenSettings = nullptr;
  off.openSettings();
  EXPECT_EQ(driver.openedURLs().size(), 2u);
}

TEST_F(NotesAccessOffViewTest, TheWayBackNeverSplitsInANarrowStack) {
  for (const double width : {160.0, 200.0, 268.0}) {
    NotesAccessOffView off(13);
    off.setFrameSize(platform::Size{width, 100});
    off.layout();
    const std::vector<std::string> lines = off.text().layoutLines(width);
    // The text must wrap, or finding the phrase on the last line would prove nothing. The check
    // then needs the phrase whole on that line at each width.
    ASSERT_GT(lines.size(), 1u) << width;
    EXPECT_NE(lines.back().find("open\u00A0this\u00A0list\u00A0again."), std::string::npos) << width;
  }
}

}  // namespace
