// Whatever text the writers are given, the body they write must read back as the same lines, or
// the user's next edit finds the note read-only. A no-break space is a character of its own: when
// Notes gives a written "&nbsp;" back as U+00A0 the plain text is another text, and the note is
// read-only as plain text.
#include "notes/NotesEditSafety.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace NotesEditSafety;

namespace {

const std::string kNbsp = "\xC2\xA0";

// Text pieces that have broken readers: marks and joiners that would glue onto the markup next to
// them, emoji sequences, line ends of every kind, and text that looks like markup or entities.
constexpr std::array<std::string_view, 30> kPieces = {
    "a",
    "Z",
    " ",
    "\xC2\xA0",                          // no-break space
    "e\xCC\x81",                         // e + combining acute
    "\xCC\x81",                          // combining acute alone
    "\xE0\xA4\x83",                      // Devanagari visarga, a spacing mark
    "\xD8\x80",                          // Arabic number sign, which joins what follows it
    "\xE2\x80\x8D",                      // zero-width joiner
    "\xEF\xB8\x8F",                      // emoji presentation selector
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",  // thumbs up, medium skin tone
    "\xF0\x9F\x8F\xBD",                  // skin tone modifier alone
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // woman, joiner, girl
    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",              // a flag
    "1\xEF\xB8\x8F\xE2\x83\xA3",                     // keycap one
    "<",
    ">",
    "&",
    "\"",
    "&amp;",
    "&amp",
    "&nbsp;",
    "&lt",
    "<br>",
    "<div>",
    "</b>",
    "\r",
    "\r\n",
    "\n",
    "\n\n",
};

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\r' && text[k] != '\n') {
      line.push_back(text[k]);
      continue;
    }
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    lines.push_back(std::move(line));
    line.clear();
  }
  lines.push_back(std::move(line));
  return lines;
}

// The plain text Notes shows for a body of our writers' shape: a line per block or list item, tags gone,
// entities decoded, and "&nbsp;" coming back as nbsp (a space or U+00A0).
std::string notesPlainText(std::string_view body, std::string_view nbsp) {
  std::string text;
  std::size_t pos = 0;
  while (pos < body.size()) {
    if (body[pos] == '<') {
      const std::size_t end = body.find('>', pos);
      if (end == std::string_view::npos) return text + "<unclosed tag>";
      const std::string_view tag = body.substr(pos, end + 1 - pos);
      if (tag == "</div>" || tag == "</li>") text.push_back('\n');
      pos = end + 1;
      continue;
    }
    bool decoded = false;
    for (const auto& [entity, character] : {std::pair<std::string_view, std::string_view>{"&nbsp;", nbsp},
                                            {"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&amp;", "&"}}) {
      if (body.substr(pos, entity.size()) == entity) {
        text.append(character);
        pos += entity.size();
        decoded = true;
        break;
      }
    }
    if (!decoded) text.push_back(body[pos++]);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The plain texts Notes may give back for a body, and whether each is the body's own text: one
// that turns a written "&nbsp;" into U+00A0 is not.
struct ReadBack {
  std::string text;
  bool sameText;
};
std::vector<ReadBack> readBacksOf(std::string_view body) {
  const bool writesNoBreakSpace = body.find("&nbsp;") != std::string_view::npos;
  return {{notesPlainText(body, " "), true}, {notesPlainText(body, kNbsp), !writesNoBreakSpace}};
}

bool hasFormatting(const NoteRichRun& run) {
  return run.bold || run.italic || run.underline || run.strikethrough || run.colorHex || run.sizePx;
}

// The lines as the rich writer means them: a line break inside a run ends the line, empty runs
// and trailing empty lines (all but one) are dropped, and unformatted neighbours are one run.
NoteRichLines canonicalRichLines(const NoteRichLines& lines) {
  NoteRichLines out(1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out.emplace_back();
    for (const NoteRichRun& run : lines[k]) {
      const std::vector<std::string> pieces = linesOf(run.text);
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (p > 0) out.emplace_back();
        if (pieces[p].empty()) continue;
        NoteRichRun piece = run;
        piece.text = pieces[p];
        std::vector<NoteRichRun>& line = out.back();
        if (!line.empty() && !hasFormatting(line.back()) && !hasFormatting(piece)) {
          line.back().text += piece.text;
        } else {
          line.push_back(std::move(piece));
        }
      }
    }
  }
  while (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

std::string joinedText(const std::vector<NoteRichRun>& runs) {
  std::string text;
  for (const NoteRichRun& run : runs) text += run.text;
  return text;
}

void expectPlainRoundTrip(const std::string& text) {
  SCOPED_TRACE(testing::Message() << "plain text: " << testing::PrintToString(text));
  std::vector<std::string> expected = linesOf(text);
  while (expected.size() > 1 && expected.back().empty()) expected.pop_back();
  for (std::string& line : expected) line = expandTabs(line, 4);

  const std::string body = encodeBody(text, {});
  EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos) << body;

  for (const auto& [readBack, sameText] : readBacksOf(body)) {
    SCOPED_TRACE(testing::Message() << "body: " << testing::PrintToString(body)
                                    << "\nread back: " << testing::PrintToString(readBack));
    if (!sameText) {
      EXPECT_FALSE(editableShape(body, readBack).has_value());
      EXPECT_FALSE(richEditableShape(body, readBack).has_value());
      continue;
    }

    const std::optional<NoteEditableShape> shape = editableShape(body, readBack);
    ASSERT_TRUE(shape.has_value());
    ASSERT_EQ(shape->lines.size(), expected.size());
    for (const NoteEditableLine& line : shape->lines) EXPECT_EQ(line.lineTemplate, std::nullopt);

    // The body itself holds the lines, character for character.
    const std::optional<NoteRichLines> rich = richEditableShape(body, readBack);
    ASSERT_TRUE(rich.has_value());
    ASSERT_EQ(rich->size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(joinedText((*rich)[k]), expected[k]) << "line " << k;
    EXPECT_FALSE(richRunsHaveFormatting(*rich));
  }
  // Writing the read-back text again changes nothing.
  EXPECT_EQ(encodeBody(notesPlainText(body, " "), {}), body);
}

NoteTitleTemplate heading() { return NoteTitleTemplate{.open = "<h1>", .close = "</h1>"}; }

NoteTitleTemplate listItem() { return NoteTitleTemplate{.list = NoteListKind::ordered}; }

// The same text written with headings and list items: every line with text keeps its markup.
void expectTemplatedRoundTrip(const std::string& text) {
  SCOPED_TRACE(testing::Message() << "templated text: " << testing::PrintToString(text));
  std::vector<std::string> expected = linesOf(text);
  while (expected.size() > 1 && expected.back().empty()) expected.pop_back();
  std::vector<std::optional<NoteTitleTemplate>> templates;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    templates.push_back(k % 3 == 0 ? std::optional(heading()) : k % 3 == 1 ? std::optional(listItem()) : std::nullopt);
  }

  const std::string body = encodeBody(text, templates);
  for (const auto& [readBack, sameText] : readBacksOf(body)) {
    SCOPED_TRACE(testing::Message() << "body: " << testing::PrintToString(body)
                                    << "\nread back: " << testing::PrintToString(readBack));
    const std::optional<NoteEditableShape> shape = editableShape(body, readBack);
    if (!sameText) {
      EXPECT_FALSE(shape.has_value());
      continue;
    }
    ASSERT_TRUE(shape.has_value());
    ASSERT_EQ(shape->lines.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // An empty line is written as an empty paragraph whatever its template.
      EXPECT_EQ(shape->lines[k].lineTemplate, expected[k].empty() ? std::nullopt : templates[k]) << "line " << k;
    }
  }
}

void expectRichRoundTrip(const NoteRichLines& lines) {
  const NoteRichLines expected = canonicalRichLines(lines);
  const std::string body = encodeRichBody(lines);
  SCOPED_TRACE(testing::Message() << "body: " << testing::PrintToString(body));
  EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos);

  for (const auto& [readBack, sameText] : readBacksOf(body)) {
    SCOPED_TRACE(testing::Message() << "read back: " << testing::PrintToString(readBack));
    EXPECT_EQ(richEditableShape(body, readBack), sameText ? std::optional(expected) : std::nullopt);
  }
  // Writing the read-back lines again changes nothing; no lines at all write an empty body, which
  // reads back as one empty line.
  if (!lines.empty()) {
    EXPECT_EQ(encodeRichBody(expected), body);
  }
}

NoteRichRun run(std::string text) { return NoteRichRun{.text = std::move(text)}; }

NoteRichRun bold(std::string text) {
  NoteRichRun r = run(std::move(text));
  r.bold = true;
  return r;
}

NoteRichRun colored(std::string text) {
  NoteRichRun r = run(std::move(text));
  r.colorHex = "#4C9AFF";
  return r;
}

TEST(NotesBodyRoundTripTest, AwkwardPlainTextsReadBackAsTheirLines) {
  for (const char* text : {
           "\xCC\x81",                          // a body of a combining mark alone
           "\xCC\x81\n\xCC\x81x\n \xCC\x81",     // marks at line starts, one after a space
           "a\xD8\x80\nb\xE2\x80\x8D",           // a line ending in a joining character
           "\xF0\x9F\x8F\xBD\n\xEF\xB8\x8F",     // an emoji modifier and a selector starting lines
           "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
           "a\rb\r\nc\n\rd",                    // every kind of line end
           "\r",
           "\r\n\r\n",
           "\n\na\n\n\nb\n\n",                  // empty lines before, between and after
           "<div>a</div>",                      // markup-like text
           "&amp; &amp &nbsp; &lt &lt; <br> &",
           "<\xCC\x81 >\xCC\x81 &\xCC\x81",     // markup characters carrying marks
           "  two  spaces \t tab ",
           "\xC2\xA0lead and trail\xC2\xA0",
       }) {
    expectPlainRoundTrip(text);
    expectTemplatedRoundTrip(text);
  }
}

TEST(NotesBodyRoundTripTest, AwkwardRichLinesReadBackAsTheirRuns) {
  NoteRichRun everything = bold("x");
  everything.italic = true;
  everything.underline = true;
  everything.strikethrough = true;
  everything.colorHex = "#FF0000";
  everything.sizePx = 24;
  const std::vector<NoteRichLines> cases = {
      {{run("\xCC\x81")}},                                       // a line starting with a mark
      {{bold("a"), run("\xCC\x81")}, {run("b"), bold("\xCC\x81")}},  // runs starting with marks
      {{bold("a\xD8\x80"), run("b")}},                           // a run ending in a joining character
      {{colored("\xF0\x9F\x8F\xBD"), bold("\xE2\x80\x8D")}, {everything}},
      {{run("a\rb")}, {bold("c\r\nd"), run("\n")}},              // line breaks inside runs end lines
      {{run("\r")}},
      {{}, {run("")}, {bold("a")}, {}, {}},                      // empty lines and runs
      {{run("<b>x</b>"), bold("&amp;nbsp;"), run("&amp")}},       // markup-like text
      {{bold(" "), run(" a "), colored("  ")}},
      {},
  };
  for (const NoteRichLines& lines : cases) expectRichRoundTrip(lines);
}

class PieceDraw {
 public:
  explicit PieceDraw(uint32_t seed) : random_(seed) {}

  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }

  std::string text(std::size_t maxPieces, bool allowTab) {
    std::string out;
    for (std::size_t n = below(maxPieces + 1); n > 0; --n) {
      out += allowTab && below(12) == 0 ? std::string_view("\t") : kPieces[below(kPieces.size())];
    }
    return out;
  }

  NoteRichRun richRun() {
    NoteRichRun r = run(text(4, false));
    r.bold = below(3) == 0;
    r.italic = below(4) == 0;
    r.underline = below(5) == 0;
    r.strikethrough = below(6) == 0;
    if (below(4) == 0) r.colorHex = below(2) == 0 ? "#FF0000" : "#4c9aff";
    if (below(5) == 0) r.sizePx = below(2) == 0 ? 18 : 24;
    return r;
  }

 private:
  std::mt19937 random_;
};

TEST(NotesBodyRoundTripTest, RandomSmallBodiesReadBackAsTheirLines) {
  PieceDraw draw(20261216);
  for (int round = 0; round < 3000 && !HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::string text = draw.text(10, true);
    expectPlainRoundTrip(text);
    expectTemplatedRoundTrip(text);

    NoteRichLines lines(draw.below(5));
    for (std::vector<NoteRichRun>& line : lines) {
      for (std::size_t n = draw.below(4); n > 0; --n) line.push_back(draw.richRun());
    }
    expectRichRoundTrip(lines);
  }
}

}  // namespace
