/*
 * These tests build attributed strings by hand, pass them to a strict and a lenient reader, and
 * compare the resulting lines of runs. The strict reader returns nothing when the text holds
 * something a note cannot store, while the lenient one returns what it can and sets a dropped
 * flag. Further tests turn runs back into attributed text, and turn note HTML into attributed text
 * with images scaled to a maximum width. The small builders at the top produce attributes and runs
 * with just one aspect set, so a failing comparison points at that aspect.
 */
#include "notes/NotesRichText.h"

#include "notes/NotesAttributedBody.h"
#include "platform/AttributedText.h"
#include "platform/Base64.h"
#include "platform/Canvas.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextColor;
using platform::TextFont;

TextAttributes sized(double size, bool bold = false) {
  TextAttributes a;
  a.font = TextFont{size, bold, false};
  return a;
}

TextAttributes colored(platform::Color color) {
  TextAttributes a;
  a.foregroundColor = TextColor::rgb(color);
  return a;
}

// The text is the sole field set, so comparing with such a run also checks that the result carries
// no size, colour or style.
NoteRichRun run(std::string text) {
  NoteRichRun r;
  r.text = std::move(text);
  return r;
}

// A size of 14 is accepted but recorded as no size at all, which makes it the default. 17.6 rounds
// to 18 and is accepted, while 13 and 16 match no note size: strict reading fails, and lenient
// reading keeps the word without a size and reports the loss.
TEST(NotesRichTextTest, SizesAreAcceptedOnlyAtNoteSizesAfterRounding) {
  struct Case {
    double size;
    bool strictOK;
    std::optional<int> sizePx;
  };
  const Case cases[] = {
      {14, true, std::nullopt}, {13, false, std::nullopt}, {16, false, std::nullopt},
      {17.6, true, 18},         {18, true, 18},             {24, true, 24},
      {23.5, true, 24},  // halves go away from zero
  };
  for (const Case& c : cases) {
    const AttributedString text("word", sized(c.size));
    const auto strict = NotesRichText::richRuns(text);
    EXPECT_EQ(strict.has_value(), c.strictOK) << c.size;
    // An EXPECT does not end the test, so the strict result is opened only when there is one.
    if (strict) {
      EXPECT_EQ((*strict)[0][0].sizePx, c.sizePx) << c.size;
    }
    const auto lenient = NotesRichText::lenientRuns(text);
    EXPECT_EQ(lenient.dropped, !c.strictOK) << c.size;
    EXPECT_EQ(lenient.lines[0][0].sizePx, c.sizePx) << c.size;
    EXPECT_EQ(lenient.lines[0][0].text, "word");
  }
}

// Kerning has no place in a run, so "Bo" and "ld" end up with equal attributes and must merge into
// one bold "Bold".
TEST(NotesRichTextTest, RunsDifferingOnlyInBenignKeysCoalesceAndLineBreaksSplitLines) {
  AttributedString text;
  TextAttributes kerned = sized(14, true);
  kerned.kern = 1.5;
  text.append("Bo", sized(14, true));
  text.append("ld", kerned);
  text.append("\n", sized(14));
  // The size on a line break leaves no trace: the second line comes out empty, with no run of size
  // 18.
  text.append("\n", sized(18));
  text.append("end\n", {});
  const auto lines = NotesRichText::richRuns(text);
  ASSERT_TRUE(lines.has_value());
  NoteRichRun bold = run("Bold");
  bold.bold = true;
  // "Bold\n\nend\n" has three breaks and so four lines; the last break opens an empty line that
  // must not be lost.
  const NoteRichLines expected{{bold}, {}, {run("end")}, {}};
  EXPECT_EQ(*lines, expected);
  // An empty string is one empty line, not zero lines.
  EXPECT_EQ(*NotesRichText::richRuns(AttributedString{}), NoteRichLines(1));
}

// Black and white keep their hex value in the strict form, but the lenient form leaves the colour
// out without counting that as a loss. A catalog or pattern colour gives no hex in either form and
// is no loss either. For red, the green part 0.2 × 255 = 51 gives the 33 in #FF3300. A component
// that is not a number has no hex form, so strict reading fails and lenient reading reports a
// drop.
TEST(NotesRichTextTest, ColoursInStrictAndLenientForms) {
  struct Case {
    const char* name;
    TextAttributes attrs;
    bool strictOK;
    std::optional<std::string> strictHex;
    std::optional<std::string> lenientHex;
    bool lenientDropped;
  };
  TextAttributes label;
  label.foregroundColor = TextColor::catalog(platform::NamedColor::label);
  TextAttributes pattern;
  pattern.foregroundColor = TextColor::pattern();
  const Case cases[] = {
      {"label colour", label, true, std::nullopt, std::nullopt, false},
      {"pattern", pattern, true, std::nullopt, std::nullopt, false},
      {"black", colored(platform::Color::black()), true, "#000000", std::nullopt, false},
      {"white", colored(platform::Color::white()), true, "#FFFFFF", std::nullopt, false},
      {"red", colored(platform::Color{1, 0.2, 0, 1}), true, "#FF3300", "#FF3300", false},
      {"no hex", colored(platform::Color{std::nan(""), 0, 0, 1}), false, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    const AttributedString text("x", c.attrs);
    const auto strict = NotesRichText::richRuns(text);
    // This has to stop the test on a mismatch, since the checks below take the strict result
    // apart.
    ASSERT_EQ(strict.has_value(), c.strictOK) << c.name;
    if (strict) {
      EXPECT_EQ((*strict)[0][0].colorHex, c.strictHex) << c.name;
    }
    const auto lenient = NotesRichText::lenientRuns(text);
    EXPECT_EQ(lenient.lines[0][0].colorHex, c.lenientHex) << c.name;
    EXPECT_EQ(lenient.dropped, c.lenientDropped) << c.name;
  }
}

// Each case holds one thing a run has no field for. The lenient result must equal a bare "x", so
// the attribute goes but the text stays.
TEST(NotesRichTextTest, KeysAndParagraphStylesOutsideTheNoteModel) {
  struct Case {
    const char* name;
    TextAttributes attrs;
  };
  TextAttributes background;
  background.otherKeys = {"NSBackgroundColor"};
  TextAttributes centred;
  centred.paragraphStyle = platform::ParagraphStyle{.alignment = platform::ParagraphStyle::Alignment::center};
  TextAttributes list;
  list.paragraphStyle = platform::ParagraphStyle{.hasTextLists = true};
  TextAttributes tail;
  tail.paragraphStyle = platform::ParagraphStyle{.tailIndent = -4};
  const Case cases[] = {{"background", background}, {"centred", centred}, {"list", list}, {"tail indent", tail}};
  for (const Case& c : cases) {
    const AttributedString text("x", c.attrs);
    EXPECT_FALSE(NotesRichText::richRuns(text).has_value()) << c.name;
    const auto lenient = NotesRichText::lenientRuns(text);
    EXPECT_TRUE(lenient.dropped) << c.name;
    EXPECT_EQ(lenient.lines, NoteRichLines{{run("x")}}) << c.name;
  }
  // Having a paragraph style is not enough to be refused: explicit left alignment passes the
  // strict reader.
  TextAttributes leftAligned;
  leftAligned.paragraphStyle = platform::ParagraphStyle{.alignment = platform::ParagraphStyle::Alignment::left};
  EXPECT_TRUE(NotesRichText::richRuns(AttributedString("x", leftAligned)).has_value());
}

// Lenient reading keeps the linked words in place, then adds an empty line and the addresses
// below. The first address is linked twice but listed once. The second is not listed, because its
// visible text already is the address. That makes three lines: the text, the gap and one address.
TEST(NotesRichTextTest, LinksKeepTheirTextAndListAddressesOnce) {
  auto linked = [](const char* url) {
    TextAttributes a;
    a.link = platform::TextLink{platform::TextLink::Kind::url, url};
    return a;
  };
  AttributedString text;
  text.append("see ", {});
  text.append("here", linked("https://example.com/a"));
  text.append(" and ", {});
  text.append("again", linked("https://example.com/a"));
  text.append(" ", {});
  text.append("https://example.com/b", linked("https://example.com/b"));
  EXPECT_FALSE(NotesRichText::richRuns(text).has_value());
  const auto lenient = NotesRichText::lenientRuns(text);
  EXPECT_TRUE(lenient.dropped);
  // The checks below index up to the third line, so a wrong count must end the test here.
  ASSERT_EQ(lenient.lines.size(), 3u);
  // The link colour sets "here" apart from the plain "see ", which is why it is the second run of
  // its line.
  EXPECT_EQ(lenient.lines[0][1].text, "here");
  EXPECT_EQ(lenient.lines[0][1].colorHex, "#4C9AFF");
  EXPECT_TRUE(lenient.lines[1].empty());
  NoteRichRun address = run("https://example.com/a");
  address.colorHex = "#4C9AFF";
  EXPECT_EQ(lenient.lines[2], std::vector<NoteRichRun>{address});
}

TEST(NotesRichTextTest, AttachmentsFailStrictAndAreRemovedLeniently) {
  AttributedString text("a", {});
  TextAttributes image;
  image.attachment = platform::TextAttachment{};
  text.append(platform::kAttachmentCharacter, image);
  text.append("b", {});
  EXPECT_FALSE(NotesRichText::richRuns(text).has_value());
  const auto lenient = NotesRichText::lenientRuns(text);
  EXPECT_TRUE(lenient.dropped);
  // With the attachment character gone, the plain texts on both sides touch and must merge into a
  // single run "ab".
  EXPECT_EQ(lenient.lines, NoteRichLines{{run("ab")}});
}

// Writing runs and reading them strictly must give the same lines back, including the empty one.
// This works because text without a colour is written in the label colour, which reads back as no
// colour.
TEST(NotesRichTextTest, AttributedStringRoundTripsAndWritesLabelColourByDefault) {
  NoteRichRun big = run("Title");
  big.bold = true;
  big.sizePx = 24;
  NoteRichRun red = run("red");
  red.colorHex = "#FF3B30";
  red.underline = true;
  NoteRichRun italic = run(" slanted");
  italic.italic = true;
  italic.strikethrough = true;
  const NoteRichLines lines{{big}, {}, {red, italic}, {run("plain")}};
  const AttributedString text = NotesRichText::attributedString(lines);
  EXPECT_EQ(text.string(), "Title\n\nred slanted\nplain");
  // "Title" fills positions 0 to 4, so 5 is the break after it. The break has the default size 14
  // and no colour, although the title before it is bold at 24.
  const TextAttributes lineBreak = text.attributes(5);
  ASSERT_TRUE(lineBreak.font.has_value());
  EXPECT_EQ(lineBreak.font->pointSize, 14);
  EXPECT_FALSE(lineBreak.foregroundColor.has_value());
  EXPECT_EQ(text.attributes(text.length() - 1).foregroundColor, TextColor::catalog(platform::NamedColor::label));
  EXPECT_EQ(NotesRichText::richRuns(text), lines);

  // G is not a hex digit, so the colour cannot be read and the text falls back to the label
  // colour.
  NoteRichRun unreadable = run("x");
  unreadable.colorHex = "#GG0000";
  EXPECT_EQ(NotesRichText::attributedString({{unreadable}}).attributes(0).foregroundColor,
            TextColor::catalog(platform::NamedColor::label));
}

// Encodes a blank image of the given size in memory. Cairo hands over the PNG in pieces, and the
// callback appends each to the string passed as closure; the lambda captures nothing, so it
// converts to the plain function pointer cairo expects.
std::string pngOfWidth(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// The enumeration runs on after a hit, so the test on found is what keeps the first attachment
// instead of the last.
std::optional<platform::TextAttachment> firstAttachment(const AttributedString& text) {
  std::optional<platform::TextAttachment> found;
  text.enumerateAttributes([&](const TextAttributes& a, platform::TextRange) {
    if (a.attachment && !found) found = a.attachment;
  });
  return found;
}

// Images wider than 280 are scaled to that width and their height becomes a whole number. The 200
// wide image already fits and gets empty bounds. Only the bounds shrink: the image itself keeps
// its pixel width.
TEST(NotesAttributedBodyTest, InlinedImagesAreShownAndScaledToTheMaximumWidth) {
  struct Case {
    int width;
    int height;
    platform::Rect bounds;
  };
  const Case cases[] = {
      {600, 301, platform::Rect::make(0, 0, 280, 140)},  // 301 × 280 / 600 = 140.47
      {600, 303, platform::Rect::make(0, 0, 280, 141)},  // 141.4
      {200, 80, platform::Rect{}},
  };
  for (const Case& c : cases) {
    const std::string html = "<div>pic</div><div><img src=\"data:image/png;base64," +
                             platform::base64Encode(pngOfWidth(c.width, c.height)) + "\"></div>";
    const auto attachment = firstAttachment(notesAttributedBody(html, 280));
    ASSERT_TRUE(attachment.has_value()) << c.width;
    ASSERT_TRUE(attachment->image) << c.width;
    EXPECT_EQ(attachment->image->width(), c.width);
    EXPECT_EQ(attachment->bounds, c.bounds) << c.width;
  }
}

TEST(NotesAttributedBodyTest, MutedColoursTakeTheLabelColourAndVividOnesStay) {
  const AttributedString body = notesAttributedBody(
      "<div><font color=\"#808080\">grey</font><font color=\"#4C0000\">dark</font>"
      "<font color=\"#FF0000\">red</font>plain</div>",
      280);
  EXPECT_EQ(body.string(), "greydarkredplain");
  const TextColor label = TextColor::catalog(platform::NamedColor::label);
  // In "greydarkredplain" the words begin at 0, 4, 8 and 11, so these positions fall inside grey,
  // dark, red and plain in turn.
  EXPECT_EQ(body.attributes(0).foregroundColor, label);
  EXPECT_EQ(body.attributes(4).foregroundColor, label);
  EXPECT_EQ(body.attributes(8).foregroundColor, TextColor::rgb(platform::Color::rgb(255, 0, 0)));
  EXPECT_EQ(body.attributes(12).foregroundColor, label);
  EXPECT_EQ(body.attributes(12).font, (TextFont{13, false, false}));
}

TEST(NotesAttributedBodyTest, UnreadableBodyShowsItsSource) {
  // The byte E9 opens a three-byte UTF-8 sequence, but "<" follows it, so the body is not valid
  // UTF-8. The source is then shown unchanged, tags included, in the font and colour of plain
  // text.
  const std::string broken = "<div>caf\xE9</div>";
  const AttributedString body = notesAttributedBody(broken, 280);
  EXPECT_EQ(body.string(), broken);
  EXPECT_EQ(body.attributes(0).font, (TextFont{13, false, false}));
  EXPECT_EQ(body.attributes(0).foregroundColor, TextColor::catalog(platform::NamedColor::label));
}

// The stylesheet link, the style text and both images must leave nothing in the string, and no
// attachment may stand in for an image.
TEST(NotesAttributedBodyTest, ImporterLoadsNothingFromOutside) {
  const AttributedString body = notesAttributedBody(
      "<link rel=\"stylesheet\" href=\"file:///etc/passwd\"><style>div{color:red}</style>"
      "<div>a<img src=\"http://example.invalid/x.png\"><img src=\"file:///etc/hosts\">b</div>",
      280);
  EXPECT_EQ(body.string(), "ab");
  EXPECT_FALSE(firstAttachment(body).has_value());
}

}  // namespace
