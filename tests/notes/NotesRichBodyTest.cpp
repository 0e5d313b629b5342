/*
 * Checks the conversion between a note's HTML body and lines of styled runs, in both directions.
 * Inline HTML is read into lines of runs, a whole body is read the same way but compared with the
 * note's plain text, and runs are written back as one div per line. Reading is strict: a tag,
 * attribute or text that does not fit yields no value at all instead of a partial result, so a
 * body is offered for editing only when it is fully understood. The small builders make expected
 * runs that are compared field by field.
 */
#include "notes/NotesEditSafety.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace NotesEditSafety;

namespace {

// Leaves every style at its default. The builders below start from it and set one field, so an
// unexpected style in a parsed run makes the comparison fail.
NoteRichRun run(std::string text) { return NoteRichRun{.text = std::move(text)}; }

NoteRichRun bold(std::string text) {
  NoteRichRun r = run(std::move(text));
  r.bold = true;
  return r;
}

NoteRichRun colored(std::string text, std::string hex) {
  NoteRichRun r = run(std::move(text));
  r.colorHex = std::move(hex);
  return r;
}

NoteRichRun sized(std::string text, int px) {
  NoteRichRun r = run(std::move(text));
  r.sizePx = px;
  return r;
}

TEST(NotesRichBodyTest, ReadsNestedFormattingAndReencodesItRunByRun) {
  const auto lines = richInlineLines("Plain <b>bold <i>both</i></b><br><font color=\"#FF0000\">red</font>");
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 2u);
  NoteRichRun both = bold("both");
  both.italic = true;
  EXPECT_EQ((*lines)[0].runs, (std::vector<NoteRichRun>{run("Plain "), bold("bold "), both}));
  EXPECT_EQ((*lines)[0].text, "Plain bold both");
  EXPECT_EQ((*lines)[1].runs, (std::vector<NoteRichRun>{colored("red", "#FF0000")}));
  EXPECT_EQ((*lines)[1].text, "red");

  // The round trip keeps the styles but not the markup. Each run opens and closes its own tags, so
  // the bold that spanned two runs is written twice, and the <br> becomes a second div.
  EXPECT_EQ(encodeRichBody({(*lines)[0].runs, (*lines)[1].runs}),
            "<div>Plain <b>bold </b><b><i>both</i></b></div><div><font color=\"#FF0000\">red</font></div>");
}

TEST(NotesRichBodyTest, InnermostColourAndSizeWinAndEveryStyleIsWrittenInItsOrder) {
  const auto lines = richInlineLines(
      "<span style=\"font-size: 18px\"><font color=\"#00ff00\"><font color=\"#0000FF\"><u><strike>x</strike></u>"
      "</font></font><span style=\"font-size:24px\">&lt;y&gt;</span></span><br>");
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 1u);
  NoteRichRun x = sized("x", 18);
  x.colorHex = "#0000FF";
  x.underline = true;
  x.strikethrough = true;
  // "x" sits in two font tags and takes the inner blue. "<y>" comes after both have closed, so it
  // has no colour, and its own 24 replaces the outer 18. The final <br> ends the line without
  // starting another.
  EXPECT_EQ((*lines)[0].runs, (std::vector<NoteRichRun>{x, sized("<y>", 24)}));

  NoteRichRun all = x;
  all.bold = true;
  all.italic = true;
  EXPECT_EQ(encodeRichBody({{all}}),
            "<div><b><i><u><strike><font color=\"#0000FF\"><span style=\"font-size: 18px\">x</span></font>"
            "</strike></u></i></b></div>");
}

TEST(NotesRichBodyTest, AcceptsOnlyTheKnownSizesAndHexColours) {
  // The input is what stands between the angle brackets. Letter case, extra spaces and a plus sign
  // are tolerated, and a colour keeps its case as written. A size other than 18 or 24, a trailing
  // semicolon, single quotes or a second attribute is refused, as saving could not write it back.
  const std::vector<std::pair<std::string, std::optional<InlineTag>>> cases = {
      {"b", InlineTag{.kind = InlineTag::Kind::bold}},
      {" STRIKE ", InlineTag{.kind = InlineTag::Kind::strike}},
      {"span style=\"font-size: 24px\"", InlineTag{.kind = InlineTag::Kind::size, .px = 24}},
      {"span style=\"FONT-SIZE:18PX\"", InlineTag{.kind = InlineTag::Kind::size, .px = 18}},
      {"SPAN  style=\" font-size: +18 px \"", InlineTag{.kind = InlineTag::Kind::size, .px = 18}},
      {"font color=\"#ff0000\"", InlineTag{.kind = InlineTag::Kind::color, .hex = "#ff0000"}},
      {"font color=\"#A1b2C3\"", InlineTag{.kind = InlineTag::Kind::color, .hex = "#A1b2C3"}},
      {"span style=\"font-size: 20px\"", std::nullopt},
      {"span style=\"font-size: 24px;\"", std::nullopt},
      {"span style=\"font-size: 1.5em\"", std::nullopt},
      {"span style='font-size: 24px'", std::nullopt},
      {"span style=\"font-size: 24px\" class=\"x\"", std::nullopt},
      {"span class=\"x\" style=\"font-size: 24px\"", std::nullopt},
      {"font color=\"red\"", std::nullopt},
      {"font color=\"#f00\"", std::nullopt},
      {"font color=\"#ff00000\"", std::nullopt},
      {"font color=\"#gg0000\"", std::nullopt},
      {"font face=\"Helvetica\"", std::nullopt},
      {"strong", std::nullopt},
      {"em", std::nullopt},
      {"a href=\"x\"", std::nullopt},
      {"span", std::nullopt},
  };
  for (const auto& [content, tag] : cases) EXPECT_EQ(openInlineTag(content), tag) << content;
}

TEST(NotesRichBodyTest, ClosingTagsMustMatchWhatIsOpen) {
  EXPECT_TRUE(richInlineLines("<font color=\"#000000\">a</FONT>"));
  EXPECT_TRUE(richInlineLines("<span style=\"font-size: 18px\">a</SPAN >"));
  // Covers wrong closers, tags left open at the end, a closer with nothing open, a space before
  // the closing name, unsupported tags and a tag cut short. Each refuses the whole input,
  // including the text before the bad tag.
  for (const char* inner : {"<span style=\"font-size: 18px\">a</font>", "<b>a</i>", "<b>a", "a</b>", "<b>a<br>b", "<u>a</ u>",
                            "<strong>a</strong>", "<em>a</em>", "<a href=\"x\">a</a>", "a <b", "<img src=\"x\">"}) {
    EXPECT_FALSE(richInlineLines(inner)) << inner;
  }
  // A lone <br> is one empty line, not two, and an empty line has no runs rather than a run with
  // empty text.
  const auto empty = richInlineLines("<br>");
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 1u);
  EXPECT_TRUE((*empty)[0].runs.empty());
}

// A run never holds a line break: CR, CR LF and LF in a block's text end the line there.
TEST(NotesRichBodyTest, RawLineBreaksEndLinesAndNeverStayInARun) {
  // A raw CR alone gives two empty lines, where <br> gives one. CR LF is a single break, but LF CR
  // is two and leaves an empty line between. Bold carries over a break inside its tag, and a break
  // just before the closer leaves no empty bold run behind.
  const std::vector<std::pair<std::string, NoteRichLines>> cases = {
      {"\r", {{}, {}}},
      {"a\rb", {{run("a")}, {run("b")}}},
      {"a\r\nb", {{run("a")}, {run("b")}}},
      {"a\nb", {{run("a")}, {run("b")}}},
      {"a\n\rb", {{run("a")}, {}, {run("b")}}},
      {"<b>a\r</b>b", {{bold("a")}, {run("b")}}},
      {"x<b>a&amp;\r\nb</b>", {{run("x"), bold("a&")}, {bold("b")}}},
  };
  for (const auto& [inner, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(inner));
    const auto lines = richInlineLines(inner);
    ASSERT_TRUE(lines.has_value());
    NoteRichLines runs;
    for (const RichInlineLine& line : *lines) runs.push_back(line.runs);
    EXPECT_EQ(runs, expected);
  }

  // The empty line after the break is trimmed, but one line stays, so the shape is never without
  // lines here.
  EXPECT_EQ(richEditableShape("<div>\r</div>", "\r"), (NoteRichLines{{}}));
  EXPECT_EQ(richEditableShape("<div>a\r\nb</div>", "a\nb"), (NoteRichLines{{run("a")}, {run("b")}}));
  // One line of the body must not stand for two of the plain text, nor two for one.
  EXPECT_FALSE(richEditableShape("<div>\r</div><div>a</div>", "\na"));
  EXPECT_FALSE(richEditableShape("<div>a b</div>", "a\rb"));

  // Handed a run with a line break in it, the writer ends the line there.
  EXPECT_EQ(encodeRichBody({{run("a\rb"), bold("c\r\n")}, {run("\nd")}}),
            "<div>a</div><div>b<b>c</b></div><div><br></div><div><br></div><div>d</div>");
}

TEST(NotesRichBodyTest, RichShapeReadsParagraphBodiesAgainstThePlainText) {
  // The body ends in two empty paragraphs and the plain text in one line break; trailing empty
  // lines are left out, so the two still agree. The &nbsp; matches an ordinary space and is
  // returned as one.
  const auto shape = richEditableShape(
      "<div><b>Title</b></div><div>a&nbsp;&amp; <i>b</i></div><div><br></div><div><br></div>\n", "Title\na & b\n");
  ASSERT_TRUE(shape.has_value());
  NoteRichRun italic = run("b");
  italic.italic = true;
  EXPECT_EQ(*shape, (NoteRichLines{{bold("Title")}, {run("a & "), italic}}));
  EXPECT_TRUE(richRunsHaveFormatting(*shape));

  const auto plainParagraphs = richEditableShape("<div>one</div><div><br></div><div>two</div>", "one\n\ntwo");
  ASSERT_TRUE(plainParagraphs.has_value());
  // An empty line between others is kept, unlike those at the end.
  EXPECT_EQ(*plainParagraphs, (NoteRichLines{{run("one")}, {}, {run("two")}}));
  EXPECT_FALSE(richRunsHaveFormatting(*plainParagraphs));

  EXPECT_EQ(richEditableShape("first<br>second", "first\nsecond"), (NoteRichLines{{run("first")}, {run("second")}}));
  EXPECT_EQ(richEditableShape("", ""), (NoteRichLines{{}}));

  // Some of these are refused although the words agree: a list, a div with an attribute, a strong
  // tag, and bold text outside any div. The others differ from the plain text in wording or in
  // line count.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"<div>a</div><ol><li>b</li></ol>", "a\nb"},
      {"<div class=\"x\"><b>a</b></div>", "a"},
      {"<div><b>a</b></div>", "b"},
      {"<div><b>a</b></div>", "a\nb"},
      {"<div><strong>a</strong></div>", "a"},
      {"text <b>a</b>", "text a"},
  };
  for (const auto& [html, plaintext] : refused) EXPECT_FALSE(richEditableShape(html, plaintext)) << html;
}

TEST(NotesRichBodyTest, EscapingRunsOnAcrossRunBoundaries) {
  // Tabs run to the next multiple of four columns: after "a" that takes three no-break spaces,
  // after "ab" two.
  EXPECT_EQ(escapeRichRunTexts({run("a\tb")}), (std::vector<std::string>{"a&nbsp;&nbsp;&nbsp;b"}));
  // The tab in the second run starts from the column where the first run ended.
  EXPECT_EQ(escapeRichRunTexts({run("ab"), bold("\tx")}), (std::vector<std::string>{"ab", "&nbsp;&nbsp;x"}));
  // Neighbouring spaces count across runs; a lone inner space stays plain.
  EXPECT_EQ(escapeRichRunTexts({run("a "), bold(" b c"), run(" ")}),
            (std::vector<std::string>{"a&nbsp;", "&nbsp;b c", "&nbsp;"}));
  EXPECT_EQ(escapeRichRunTexts({run("x<y>&z")}), (std::vector<std::string>{"x&lt;y&gt;&amp;z"}));
}

TEST(NotesRichBodyTest, EncodingDropsTrailingEmptyLinesButKeepsOne) {
  EXPECT_EQ(encodeRichBody({}), "");
  EXPECT_EQ(encodeRichBody({{}}), "<div><br></div>");
  // A line holding only a run with empty text counts as empty, so all three lines after "a" go.
  EXPECT_EQ(encodeRichBody({{run("a")}, {}, {run("")}, {}}), "<div>a</div>");
  EXPECT_EQ(encodeRichBody({{}, {run("")}}), "<div><br></div>");
  // Empty lines at the start stay, and an empty run between two others writes nothing, not even
  // tags.
  EXPECT_EQ(encodeRichBody({{run("")}, {run("a"), run(""), colored("b", "#4C9AFF")}}),
            "<div><br></div><div>a<font color=\"#4C9AFF\">b</font></div>");
  // Neighbouring runs of the same style are not merged.
  EXPECT_EQ(encodeRichBody({{bold("a"), bold("b")}}), "<div><b>a</b><b>b</b></div>");
}

// Read back with spaces the saved runs come back; with no-break spaces for the written "&nbsp;"
// the plain text is another text, and the runs are not offered for editing.
TEST(NotesRichBodyTest, SavedDoubleSpacesReadBackAsTheSameRunsOnlyAsSpaces) {
  const NoteRichLines saved = {{bold("Big  plan"), run(" now ")}};
  const std::string body = encodeRichBody(saved);
  // Both spaces in "Big  plan" are escaped because they touch. The one before "now" is single and
  // inside the line, so it stays plain, while the one after it ends the line.
  ASSERT_EQ(body, "<div><b>Big&nbsp;&nbsp;plan</b> now&nbsp;</div>");
  // The UTF-8 bytes of U+00A0, the character that "&nbsp;" stands for.
  const std::string nbsp = "\xC2\xA0";
  EXPECT_EQ(richEditableShape(body, "Big  plan now "), saved);
  EXPECT_EQ(richEditableShape(body, "Big" + nbsp + nbsp + "plan now" + nbsp), std::nullopt);
}

}  // namespace
