#include "notes/NotesEditSafety.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace NotesEditSafety;

namespace {

using Templates = std::vector<std::optional<NoteTitleTemplate>>;

NoteTitleTemplate heading() {
  NoteTitleTemplate t;
  t.open = "<h1>";
  t.close = "</h1>";
  return t;
}

NoteTitleTemplate listItem() {
  NoteTitleTemplate t;
  t.list = NoteListKind::ordered;
  return t;
}

NoteTitleTemplate bolded(std::string block, std::string text) {
  NoteTitleTemplate t;
  t.verbatim = std::move(block);
  t.verbatimText = std::move(text);
  return t;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

const std::string kNbsp = "\xC2\xA0";

struct EncodeCase {
  std::string text;
  Templates templates;
  std::string body;
};

TEST(NotesPlainBodyTest, EncodesLinesAsNotesParagraphs) {
  const NoteTitleTemplate withBr = [] {
    NoteTitleTemplate t = heading();
    t.hasBr = true;
    return t;
  }();
  const std::vector<EncodeCase> cases = {
      {"Groceries\nmilk & eggs\n\n  two  spaces\tx\n",
       {heading(), std::nullopt, std::nullopt, std::nullopt},
       "<div><h1>Groceries</h1></div><div>milk &amp; eggs</div><div><br></div>"
       "<div>&nbsp;&nbsp;two&nbsp;&nbsp;spaces&nbsp;&nbsp;&nbsp;x</div>"},
      {"a b", {}, "<div>a b</div>"},
      {" a ", {}, "<div>&nbsp;a&nbsp;</div>"},
      {"   ", {}, "<div>&nbsp;&nbsp;&nbsp;</div>"},
      {"x < y & z \"q\"", {}, "<div>x &lt; y &amp; z \"q\"</div>"},
      {"first\nsecond", {listItem(), listItem()}, "<ol><li>first</li><li>second</li></ol>"},
      {"first\n\nsecond", {listItem(), listItem(), listItem()},
       "<ol><li>first</li></ol><div><br></div><ol><li>second</li></ol>"},
      {"", {}, "<div><br></div>"},
      {"\n\n\r\n", {}, "<div><br></div>"},
      {"a\r\nb\rc", {}, "<div>a</div><div>b</div><div>c</div>"},
      {"T\nrest", {withBr}, "<div><h1>T</h1><br></div><div>rest</div>"},
      {"T", {heading(), heading(), listItem()}, "<div><h1>T</h1></div>"},
      {"Read this\nRead that", {bolded("<div>Read <b>this</b></div>", "Read this"), bolded("<div><b>x</b></div>", "x")},
       "<div>Read <b>this</b></div><div>Read that</div>"},
      {"\tab", {}, "<div>&nbsp;&nbsp;&nbsp;&nbsp;ab</div>"},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(encodeBody(c.text, c.templates), c.body) << c.text;
}

TEST(NotesPlainBodyTest, TabsExpandByCharacterColumns) {
  EXPECT_EQ(expandTabs("ab\tc", 4), "ab  c");
  EXPECT_EQ(expandTabs("abcd\te", 4), "abcd    e");
  // An accented letter made of two code points is one column.
  EXPECT_EQ(expandTabs("e\xCC\x81\tx", 4), "e\xCC\x81   x");
  EXPECT_EQ(expandTabs("none", 4), "none");
  EXPECT_EQ(preserveSpaces(""), "");
  EXPECT_EQ(preserveSpaces("a b  c"), "a b&nbsp;&nbsp;c");
}

TEST(NotesPlainBodyTest, AppendSafetyAllowsOnlyTextFormattingTags) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"<div><b>x</b></div><div><a href=\"y\">y</a></div>", true},
      {"plain text", true},
      {"<div><h6>t</h6><ol><li>a</li></ol><br/><STRONG>s</STRONG><em>e</em><font color=\"red\">r</font></div>", true},
      {"<div>a</div><ul><li>b</li></ul>", false},
      {"<div><img src=\"x\"></div>", false},
      {"<div>a < b</div>", false},
      {"<table><tr><td>x</td></tr></table>", false},
      {"<object type=\"application/x-apple-msg-attachment\"></object>", false},
  };
  for (const auto& [html, safe] : cases) EXPECT_EQ(appendSafe(html), safe) << html;
}

// The encoder writes runs of spaces as "&nbsp;", and Notes may hand the plain text of such a note
// back with spaces or with U+00A0 there. With spaces the saved note reads as unchanged and stays
// editable; a no-break space is a character of its own, so with U+00A0 it is another text.
TEST(NotesPlainBodyTest, SavedDoubleSpacesReadBackUnchangedOnlyAsSpaces) {
  const std::string saved = "Groceries\nmilk  and  eggs\n  indented\nlast ";
  const std::string body = encodeBody(saved, {heading()});
  ASSERT_EQ(body,
            "<div><h1>Groceries</h1></div><div>milk&nbsp;&nbsp;and&nbsp;&nbsp;eggs</div>"
            "<div>&nbsp;&nbsp;indented</div><div>last&nbsp;</div>");

  // Nobody changed the note: the editor's text and the read-back text are the same text.
  EXPECT_EQ(contentSignature(saved), "Groceries\nmilk and eggs\nindented\nlast");
  const std::optional<NoteEditableShape> shape = editableShape(body, saved);
  ASSERT_TRUE(shape.has_value());
  ASSERT_EQ(shape->lines.size(), 4u);
  EXPECT_EQ(shape->lines[0].lineTemplate, heading());
  // Saving again from the editor's text: the retyped title keeps its heading because the
  // untouched lines still pair up with their read-back forms.
  const std::string edited = "Groceries today\nmilk  and  eggs\n  indented\nlast \nnew";
  const Templates templates = alignedTemplates(linesOf(edited), *shape);
  EXPECT_EQ(encodeBody(edited, templates),
            "<div><h1>Groceries today</h1></div><div>milk&nbsp;&nbsp;and&nbsp;&nbsp;eggs</div>"
            "<div>&nbsp;&nbsp;indented</div><div>last&nbsp;</div><div>new</div>");

  const std::string withNoBreakSpaces =
      "Groceries\nmilk" + kNbsp + kNbsp + "and" + kNbsp + kNbsp + "eggs\n" + kNbsp + kNbsp + "indented\nlast" + kNbsp;
  const std::string mixed = "Groceries\nmilk " + kNbsp + "and" + kNbsp + " eggs\n" + kNbsp + " indented\nlast" + kNbsp;
  for (const std::string& readBack : {withNoBreakSpaces, mixed}) {
    SCOPED_TRACE(readBack);
    EXPECT_NE(contentSignature(readBack), contentSignature(saved));
    EXPECT_FALSE(editableShape(body, readBack).has_value());
  }
}

TEST(NotesPlainBodyTest, FormattedLineWithDoubleSpacesIsWrittenBackVerbatim) {
  const std::string body = "<div>Read&nbsp;&nbsp;<b>this</b></div><div>plain</div>";
  const std::string readBack = "Read  this\nplain";
  const std::optional<NoteEditableShape> shape = editableShape(body, readBack);
  ASSERT_TRUE(shape.has_value());
  // The editor shows the read-back text; the user edits only the second line.
  const std::string edited = linesOf(readBack)[0] + "\nplain, edited";
  const Templates templates = alignedTemplates(linesOf(edited), *shape);
  EXPECT_EQ(encodeBody(edited, templates), "<div>Read&nbsp;&nbsp;<b>this</b></div><div>plain, edited</div>");
  // Read back with no-break spaces it is another text.
  EXPECT_FALSE(editableShape(body, "Read" + kNbsp + kNbsp + "this\nplain").has_value());
}

}  // namespace
