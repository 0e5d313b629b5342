/*
 * Checks how a note's HTML body and its plain text are read together into editable lines, and how
 * markup is carried over when those lines change. The tests climb from small steps (decoding
 * entities, trimming, splitting into blocks, reading one line) to editableShape, which needs body
 * and text to agree and otherwise returns an empty optional. The last group covers lcsPairs, which
 * pairs unchanged lines, and alignedTemplates, which uses old lines and their templates to choose
 * one for each new line. The helpers at the top build expected values, and the tests share no
 * state.
 */
#include "notes/NotesEditSafety.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace NotesEditSafety;

namespace {

// Builds the template of a line whose tags wrap its whole text. The list and verbatim fields keep
// their defaults, so comparing with it also checks that the line was not read as one of those
// kinds.
NoteTitleTemplate title(std::string open, std::string close, bool hasBr = false) {
  NoteTitleTemplate t;
  t.open = std::move(open);
  t.close = std::move(close);
  t.hasBr = hasBr;
  return t;
}

// A list item's template holds its kind and no tag text, so items from two separate lists compare
// equal.
NoteTitleTemplate listItem() {
  NoteTitleTemplate t;
  t.list = NoteListKind::ordered;
  return t;
}

// Keeps a whole block, its div included, beside the text it shows. Both are needed: the block can
// be given back to a line only while the line still has that text.
NoteTitleTemplate verbatim(std::string block, std::string text) {
  NoteTitleTemplate t;
  t.verbatim = std::move(block);
  t.verbatimText = std::move(text);
  return t;
}

// Pairs each expected text with its template; std::nullopt stands for a plain line without markup
// of its own.
NoteEditableShape shapeOf(std::vector<std::pair<std::optional<NoteTitleTemplate>, std::string>> lines) {
  NoteEditableShape shape;
  for (auto& [lineTemplate, text] : lines) shape.lines.push_back(NoteEditableLine{lineTemplate, text});
  return shape;
}

// Decoding is one pass from left to right: "&amp;lt;" gives "&", then "lt;" is copied as it
// stands. The semicolon may be missing, but names are matched by case and numeric references stay
// undecoded.
TEST(NotesEditSafetyTest, HtmlDecodeKnowsOnlyItsFewEntitiesAndDecodesOnce) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&amp;lt;", "&lt;"},
      {"a&nbsp;b", "a b"},
      {"&lt&gt &lt;b&gt;", "<> <b>"},
      {"&quot;x&quot", "\"x\""},
      {"&amp &amp;", "& &"},
      {"&#65; &copy; &NBSP;", "&#65; &copy; &NBSP;"},
      // Written for the texts "&amp", "&amp;" and "&nbsp;": the "&" given back starts nothing.
      {"&amp;amp", "&amp"},
      {"&amp;amp;", "&amp;"},
      {"&amp;nbsp;", "&nbsp;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(htmlDecode(in), out) << in;
}

// Trimming works back from the end and stops at the first block with content. In the second row a
// div, an empty ul and an ol with blank items all go, while a nested div or an image counts as
// content and stays.
TEST(NotesEditSafetyTest, TrailingEmptyBlocksAreSetAsideHoweverMany) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<div>a</div><div><br></div><div><br></div> \n", "<div>a</div>"},
      {"<div>a</div><ol><li><br></li><li> </li></ol><ul></ul>\n<div> <BR /> </div>", "<div>a</div>"},
      {"<div>a</div><div>b</div>", "<div>a</div><div>b</div>"},
      {"<div>a</div><ul><li>x</li></ul>", "<div>a</div><ul><li>x</li></ul>"},
      {"<div><div><br></div></div>", "<div><div><br></div></div>"},
      {"<div>a</div><div><img></div>", "<div>a</div><div><img></div>"},
      // CR LF is one character and not blank, so it stays.
      {"<div>a</div>\r\n", "<div>a</div>\r\n"},
      {"<div>a</div>\n\r", "<div>a</div>"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(bodyByTrimmingTrailingEmptyBlocks(in), out) << in;
}

// Marks, joiners and prepended signs join the character beside them; a tag next to one is still a tag.
TEST(NotesEditSafetyTest, MarkupBesideJoiningCharactersIsStillMarkup) {
  // U+0301, the combining acute accent, in UTF-8. Read by whole characters, the ">" before it and
  // the accent would be one unit, and the end of the tag would be missed.
  const std::string acute = "\xCC\x81";
  const std::vector<std::pair<std::string, std::string>> plainLines = {
      {"<div>" + acute + "</div>", acute},
      {"<div>" + acute + "</div><div>" + acute + "x</div>", acute + "\n" + acute + "x"},
      {"<div>a\xD8\x80</div>", "a\xD8\x80"},                          // Arabic number sign before "</div>"
      {"<div>\xF0\x9F\x8F\xBD</div><div>\xE2\x80\x8D</div>", "\xF0\x9F\x8F\xBD\n\xE2\x80\x8D"},  // modifier, joiner
  };
  for (const auto& [html, plaintext] : plainLines) {
    SCOPED_TRACE(html);
    const std::optional<NoteEditableShape> shape = editableShape(html, plaintext);
    // ASSERT leaves the test on failure, which matters because the loop below dereferences the
    // optional.
    ASSERT_TRUE(shape.has_value());
    // Having a shape is not enough: a line kept as a verbatim block would have one too. The
    // missing template shows that the div was read as plain text.
    for (const NoteEditableLine& line : shape->lines) EXPECT_EQ(line.lineTemplate, std::nullopt);
  }
  // With real formatting in the line the whole block is kept, and the accent after "</b>" belongs
  // to both the block and its text.
  EXPECT_EQ(editableShape("<div><b>x</b>" + acute + "</div>", "x" + acute),
            shapeOf({{verbatim("<div><b>x</b>" + acute + "</div>", "x" + acute), "x" + acute}}));
  // A mark after "<" is text of the tag, which then is no known tag.
  EXPECT_FALSE(editableShape("<div><" + acute + "b>x</b></div>", "x"));
}

TEST(NotesEditSafetyTest, RawLineFeedsInABlockEndLinesLikeBrAndALoneCarriageReturnDoesNot) {
  using Lines = std::vector<std::string>;
  // A line feed and a br weigh the same here, so one block gives three lines.
  EXPECT_EQ(skeletonPlainLines("a\nb<br>c"), (Lines{"a", "b", "c"}));
  // The carriage return stays inside its line, although contentSignature folds the same character
  // into a line end.
  EXPECT_EQ(skeletonPlainLines("a\rb<br>c"), (Lines{"a\rb", "c"}));
  EXPECT_EQ(skeletonPlainLines("\r"), (Lines{"\r"}));
  // One div becomes two plain lines, so the number of lines can exceed the number of blocks.
  EXPECT_EQ(editableShape("<div>a\nb</div>", "a\nb"), shapeOf({{std::nullopt, "a"}, {std::nullopt, "b"}}));
  // The plain text's CR ends a line that the body does not have: not editable.
  EXPECT_FALSE(editableShape("<div>a\rb</div>", "a\nb").has_value());
  // Equal characters on both sides do not help: the body has the single line "a\rb", while the
  // plain text is split into "a" and "b".
  EXPECT_FALSE(editableShape("<div>a\rb</div>", "a\rb").has_value());
}

TEST(NotesEditSafetyTest, TopLevelBlocksAcceptOnlyBareDivsAndOrderedLists) {
  // White space is skipped between blocks and between list items, but kept inside an item.
  const auto blocks = topLevelBlocks(" <div>a&amp;b</div>\n<ol> <li>one </li><li>t&lt;wo</li> </ol><div></div> ");
  ASSERT_TRUE(blocks.has_value());
  ASSERT_EQ(blocks->size(), 3u);
  // A div's content comes back raw, entities included, because it may still hold markup for a
  // later step to read. List items below are already decoded: "t&lt;wo" has become "t<wo".
  EXPECT_EQ(std::get<NoteBlock::Div>((*blocks)[0].value).inner, "a&amp;b");
  EXPECT_EQ(std::get<NoteBlock::OrderedList>((*blocks)[1].value).items, (std::vector<std::string>{"one ", "t<wo"}));
  EXPECT_EQ(std::get<NoteBlock::Div>((*blocks)[2].value).inner, "");
  // A blank body is read successfully as no blocks, which differs from the empty optional given
  // for a body that is refused.
  EXPECT_EQ(topLevelBlocks(" \n")->size(), 0u);

  // One unexpected piece refuses the whole body: an attribute, a capital tag name, text outside a
  // block, a CR LF between blocks, a missing end tag, an empty list or markup in an item.
  for (const char* body : {"<div class=\"x\">a</div>", "<DIV>a</DIV>", "text<div>a</div>", "<div>a</div>\r\n<div>b</div>",
                           "<div>a", "<ol></ol>", "<ol><li>a<b>b</b></li></ol>", "<ol><li class=\"x\">a</li></ol>",
                           "<ul><li>a</li></ul>", "<div>a<div>b</div>"}) {
    EXPECT_FALSE(topLevelBlocks(body).has_value()) << body;
  }
}

TEST(NotesEditSafetyTest, StyledAndFormattedLinesKeepTheirMarkup) {
  // styledLine splits a line into the tags before the text, the decoded text and the tags after
  // it.
  const auto heading = styledLine("<h1>Groceries</h1>");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->lineTemplate, title("<h1>", "</h1>"));
  EXPECT_EQ(heading->text, "Groceries");

  // The br at the end is recorded in hasBr and left out of close, whatever its case.
  const auto stacked = styledLine("<b><i>Plan &amp; do</i></b><BR>");
  ASSERT_TRUE(stacked);
  EXPECT_EQ(stacked->lineTemplate, title("<b><i>", "</i></b>", true));
  EXPECT_EQ(stacked->text, "Plan & do");

  // Attributes are kept letter for letter in open, and the end tag matches its start despite the
  // capitals and spaces.
  const auto attributed = styledLine("<span style=\"font-size: 24px\">Big</ SPAN >");
  ASSERT_TRUE(attributed);
  EXPECT_EQ(attributed->lineTemplate.open, "<span style=\"font-size: 24px\">");

  // The tags must be known ones, properly nested, and enclose all of a text that is not empty.
  // "<b>Plan</b> today" fails because the markup covers part of the line; richLine is the function
  // for such lines.
  for (const char* inner : {"<b>Plan</b> today", "<b><i>Plan</b></i>", "<b>Plan", "Plan</b>", "<b></b>",
                            "<strong>x</strong>", "<b>a>b</b>", "<b>x</b><br><br>"}) {
    EXPECT_FALSE(styledLine(inner)) << inner;
  }

  // richLine does not take the line apart. It wraps the markup in a div again and stores it
  // verbatim, so tags that styledLine refuses, such as strong, can pass here.
  const auto formatted = richLine("Read <a href=\"x\">this</a> <strong>now</strong>");
  ASSERT_TRUE(formatted);
  EXPECT_EQ(formatted->text, "Read this now");
  EXPECT_EQ(formatted->lineTemplate,
            verbatim("<div>Read <a href=\"x\">this</a> <strong>now</strong></div>", "Read this now"));
  // A line without any tag is refused as well, leaving it to be treated as plain. The others have
  // a br inside, tags that do not pair, no text, or an element without content.
  for (const char* inner : {"plain", "<b>x<br></b>", "<b>x</i>", "<b>x", "<b></b>", "<img src=\"x\">a", "<b/>x"}) {
    EXPECT_FALSE(richLine(inner)) << inner;
  }
}

TEST(NotesEditSafetyTest, ContentSignatureFoldsSpacesTabsAndLineEnds) {
  // Runs of spaces and tabs become one space, spaces at line ends go, CR LF counts as one line
  // end, and line ends after the last text are dropped.
  EXPECT_EQ(contentSignature("  Hello \t world \r\nSecond\n\n"), "Hello world\nSecond");
  EXPECT_EQ(contentSignature("a\rb"), "a\nb");
  // Only spaces and tabs fold; a no-break space is an ordinary character.
  EXPECT_EQ(contentSignature("a \xC2\xA0 b\xC2\xA0"), "a \xC2\xA0 b\xC2\xA0");
  // The literal is split because "b" is a hexadecimal digit: written together, the escape would
  // read \xA0b and not the byte A0.
  EXPECT_NE(contentSignature("a\xC2\xA0" "b"), contentSignature("a b"));
  // Blank lines between texts are kept in number, with their spaces removed, so a body lacking one
  // of them does not match.
  EXPECT_EQ(contentSignature("a\n\n  \nb"), "a\n\n\nb");
  // Canonically equivalent spellings are the same text.
  EXPECT_EQ(contentSignature("Cafe\xCC\x81"), contentSignature("Caf\xC3\xA9"));
  // Folding shortens a run of spaces but does not remove it, so words that were joined or parted
  // count as a change.
  EXPECT_NE(contentSignature("ab"), contentSignature("a b"));
  // Malformed bytes are not all one replacement character.
  EXPECT_NE(contentSignature("x\xFF"), contentSignature("x\xFE"));
}

TEST(NotesEditSafetyTest, EditableShapeReadsPlainHeadingListAndFormattedLines) {
  // The two empty divs at the end and the line ends closing the plain text are both left out, so
  // four blocks give two lines.
  const auto groceries =
      editableShape("<div><h1>Groceries</h1></div><div>milk &amp; eggs</div><div><br></div><div><br></div>",
                    "Groceries\nmilk & eggs\n\n");
  EXPECT_EQ(groceries, shapeOf({{title("<h1>", "</h1>"), "Groceries"}, {std::nullopt, "milk & eggs"}}));

  // An empty note still has one plain, empty line, so there is a line to edit.
  EXPECT_EQ(editableShape("", ""), shapeOf({{std::nullopt, ""}}));
  EXPECT_EQ(editableShape("<div>one<br>two</div>", "one\ntwo"), shapeOf({{std::nullopt, "one"}, {std::nullopt, "two"}}));
  // A body without any block is split at its br, and the CR LF in the plain text matches it as one
  // line end.
  EXPECT_EQ(editableShape("first line<br>second line", "first line\r\nsecond line"),
            shapeOf({{std::nullopt, "first line"}, {std::nullopt, "second line"}}));
  // Each list item is a line. The empty div gives an empty line here because text follows it; at
  // the end of the body it would be trimmed.
  EXPECT_EQ(editableShape("<ol><li>a</li></ol><ol><li>b</li></ol><div><br></div><div>c</div>", "a\nb\n\nc"),
            shapeOf({{listItem(), "a"}, {listItem(), "b"}, {std::nullopt, ""}, {std::nullopt, "c"}}));
  EXPECT_EQ(editableShape("<div>Read <b>this</b></div>", "Read this"),
            shapeOf({{verbatim("<div>Read <b>this</b></div>", "Read this"), "Read this"}}));
  // A no-break space written as the character itself is that character in both.
  EXPECT_EQ(editableShape("<div>a\xC2\xA0" "b</div>", "a\xC2\xA0" "b"), shapeOf({{std::nullopt, "a\xC2\xA0" "b"}}));
  // The plain text's own characters are kept where it differs only in spacing.
  EXPECT_EQ(editableShape("<div>a b</div><div>c</div>", "  a \t b \nc "),
            shapeOf({{std::nullopt, "  a \t b "}, {std::nullopt, "c "}}));
}

TEST(NotesEditSafetyTest, EditableShapeRefusesWhatItCannotRebuild) {
  // A refusal covers the whole note, even if most blocks are readable, as with the empty ul
  // between two good divs. Other rows fail because the two texts differ in a line or in the number
  // of lines.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<div class=\"x\">a</div>", "a"},
      {"<div dir=\"rtl\">a</div>", "a"},
      {"<div>a<div>b</div></div>", "a\nb"},
      {"<ul><li>a</li></ul>", "a"},
      {"<div>a</div><ul><li></li></ul><div>b</div>", "a\nb"},
      {"<div><img src=\"x\"></div>", ""},
      {"<div>a<BR>b</div>", "a\nb"},
      {"<div>a</div>\r\n<div>b</div>", "a\nb"},
      {"<div><b>a<br>b</b></div>", "a\nb"},
      {"<div><h1>Title</div>", "Title"},
      {"<div>a</div><div>b</div>", "a"},
      {"<div>a</div>", "b"},
      {"text <b>bold</b>", "text bold"},
      {"<div>a &lt b</div>", "a < c"},
      {"a < b", "a < b"},
      // "&nbsp;" reads as a space; a plain text with U+00A0 there is another text.
      {"<div>a&nbsp;b</div>", "a\xC2\xA0" "b"},
  };
  for (const auto& [html, plaintext] : cases) EXPECT_FALSE(editableShape(html, plaintext)) << html;
}

TEST(NotesEditSafetyTest, LcsPairsGiveUpTheOldLineFirstOnATie) {
  using Lines = std::vector<std::string>;
  // Each pair is an index into the old lines, then one into the new lines.
  EXPECT_EQ(lcsPairs(Lines{"A", "B", "C"}, Lines{"A", "X", "C"}), (std::vector<IndexPair>{{0, 0}, {2, 2}}));
  // Skipping old "A" or new "B" leaves one common line either way. The old line is skipped, so "B"
  // pairs as {1, 0}; the other choice would give {0, 1} for "A".
  EXPECT_EQ(lcsPairs(Lines{"A", "B"}, Lines{"B", "A"}), (std::vector<IndexPair>{{1, 0}}));
  EXPECT_EQ(lcsPairs(Lines{"A", "A"}, Lines{"A"}), (std::vector<IndexPair>{{0, 0}}));
  // Equal lines pair as soon as they meet, so the first of two equal old lines is taken.
  EXPECT_EQ(lcsPairs(Lines{"X", "A", "A"}, Lines{"A"}), (std::vector<IndexPair>{{1, 0}}));
  EXPECT_EQ(lcsPairs(Lines{}, Lines{"A"}), (std::vector<IndexPair>{}));
  // Canonically equivalent lines pair; a no-break space is not a space.
  EXPECT_EQ(lcsPairs(Lines{"Caf\xC3\xA9", "a\xC2\xA0\xC2\xA0" "b"}, Lines{"Cafe\xCC\x81", "a  b"}),
            (std::vector<IndexPair>{{0, 0}}));
}

// The full table and walk, written out plainly, to hold the compact one to.
std::vector<IndexPair> referenceLcs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // table[i][j] is the length of the longest common run of picks from a at i and b at j onwards.
  // The extra row and column stay 0 for a side that has run out.
  std::vector<std::vector<int>> table(n + 1, std::vector<int>(m + 1, 0));
  // Filled from the end, since each cell needs its neighbours at i + 1 and j + 1. Testing before
  // decrementing lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  std::vector<IndexPair> pairs;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a[i] == b[j]) {
      // Pairing two equal heads at once never shortens the result, so the table need not be asked.
      pairs.emplace_back(i++, j++);
    } else if (table[i + 1][j] >= table[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return pairs;
}

TEST(NotesEditSafetyTest, CompactLcsTableMatchesTheFullOne) {
  // A fixed seed repeats the same rounds with a given library, so the round number printed on
  // failure is enough to find the case again.
  std::mt19937 random(20240307);
  for (int round = 0; round < 400; ++round) {
    std::uniform_int_distribution<int> length(0, 12);
    // Three or six different letters for up to twelve lines force many repeats and ties, where the
    // two walks could part.
    std::uniform_int_distribution<int> letter(0, round % 2 == 0 ? 2 : 5);
    std::vector<std::string> a(length(random));
    std::vector<std::string> b(length(random));
    for (auto& line : a) line = std::string(1, static_cast<char>('A' + letter(random)));
    for (auto& line : b) line = std::string(1, static_cast<char>('A' + letter(random)));
    ASSERT_EQ(lcsPairs(a, b), referenceLcs(a, b)) << round;
  }
}

TEST(NotesEditSafetyTest, LcsPastTheTableBoundPairsOnlyCommonEnds) {
  const std::vector<std::string> a = {"A", "B", "C", "D", "E", "F"};
  const std::vector<std::string> b = {"A", "C", "B", "D", "X", "F"};
  // Without a small bound the middle is searched: "C" pairs as {2, 1} after the tie with "B" gives
  // up the old line, and "D" pairs as {3, 3}.
  EXPECT_EQ(lcsPairs(a, b), (std::vector<IndexPair>{{0, 0}, {2, 1}, {3, 3}, {5, 5}}));
  // With a bound of 4 the equal first and last lines still pair, but the four lines between them
  // stay unpaired, even "D" at index 3 on both sides.
  EXPECT_EQ(lcsPairs(a, b, 4), (std::vector<IndexPair>{{0, 0}, {5, 5}}));
}

TEST(NotesEditSafetyTest, AlignedTemplatesFollowTheMatchedLines) {
  const NoteTitleTemplate h1 = title("<h1>", "</h1>");
  const NoteTitleTemplate h2 = title("<h2>", "</h2>");
  const NoteTitleTemplate kept = verbatim("<div><b>A</b></div>", "A");
  using Templates = std::vector<std::optional<NoteTitleTemplate>>;
  const NoteEditableShape abc = shapeOf({{h1, "A"}, {h2, "B"}, {std::nullopt, "C"}});

  // "A" and "C" match, leaving one old and one new line between them. The counts agree, so "X"
  // takes the h2 of "B".
  EXPECT_EQ(alignedTemplates({"A", "X", "C"}, abc), (Templates{h1, h2, std::nullopt}));
  // Two new lines now stand where one old line was. Nothing says which of them replaced "B", so
  // both become plain.
  EXPECT_EQ(alignedTemplates({"A", "X", "Y", "C"}, abc), (Templates{h1, std::nullopt, std::nullopt, std::nullopt}));
  // The match pairs old "B" with the new first line. "A" then has no old line left after that
  // match to take a template from, so its h1 is lost.
  EXPECT_EQ(alignedTemplates({"B", "A"}, shapeOf({{h1, "A"}, {h2, "B"}})), (Templates{h2, std::nullopt}));
  // No line unchanged: positions decide when the counts agree.
  EXPECT_EQ(alignedTemplates({"Retyped"}, shapeOf({{h1, "Title"}})), (Templates{h1}));
  EXPECT_EQ(alignedTemplates({"P", "Q"}, shapeOf({{h1, "Title"}})), (Templates{std::nullopt, std::nullopt}));
  EXPECT_EQ(alignedTemplates({}, abc), Templates{});
  // A formatted line keeps its block only while its own text is unchanged.
  const NoteEditableShape formatted = shapeOf({{kept, "A"}, {std::nullopt, "B"}});
  EXPECT_EQ(alignedTemplates({"A", "B2"}, formatted), (Templates{kept, std::nullopt}));
  // By position "A2" would take the first template, but a verbatim block contains the old text
  // "A", and putting it back would undo the edit.
  EXPECT_EQ(alignedTemplates({"A2", "B"}, formatted), (Templates{std::nullopt, std::nullopt}));
}

}  // namespace
