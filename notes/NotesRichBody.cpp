// Reading a body as styled runs and writing runs back as a body.
#include "notes/NotesEditSafety.h"

#include "notes/NotesText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace NotesEditSafety {

namespace {

using NotesText::npos;

// Distance between tab stops, counted in characters.
constexpr int kTabWidth = 4;

// ASCII case is ignored, and the bytes go through unsigned char because tolower is undefined for
// negative values. Matching bytes are not enough: the end of the pattern must also be a boundary
// of s.
bool startsWithIgnoringCase(std::string_view s, std::string_view asciiPattern) {
  if (s.size() < asciiPattern.size()) return false;
  for (std::size_t k = 0; k < asciiPattern.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(s[k])) != std::tolower(static_cast<unsigned char>(asciiPattern[k]))) {
      return false;
    }
  }
  return NotesText::isBoundary(s, asciiPattern.size());
}

// Exactly seven bytes, so the three-digit short form fails. The size test comes first because
// front() needs a non-empty view.
bool isHexColor(std::string_view value) {
  return value.size() == 7 && value.front() == '#' &&
         std::all_of(value.begin() + 1, value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A decimal integer with an optional sign and nothing around it.
std::optional<long long> decimalInteger(std::string_view text) {
  // from_chars does not accept a leading plus sign, so one is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow sets the error, and leftover characters leave end short of the text, so "18.5" is
  // refused rather than read as 18.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Folds the open tags into one run. With red, bold and blue open in that order, the text becomes
// bold and blue.
NoteRichRun styledRun(std::string text, const std::vector<InlineTag>& stack) {
  NoteRichRun run{.text = std::move(text)};
  for (const InlineTag& tag : stack) {
    switch (tag.kind) {
      case InlineTag::Kind::bold: run.bold = true; break;
      case InlineTag::Kind::italic: run.italic = true; break;
      case InlineTag::Kind::underline: run.underline = true; break;
      case InlineTag::Kind::strike: run.strikethrough = true; break;
      // The innermost colour and size win, and the stack is walked outermost first.
      case InlineTag::Kind::color: run.colorHex = tag.hex; break;
      case InlineTag::Kind::size: run.sizePx = tag.px; break;
    }
  }
  return run;
}

// The lines with every line break inside a run ending its line there, and empty runs dropped.
NoteRichLines linesBrokenAtLineEnds(const NoteRichLines& lines) {
  NoteRichLines out;
  for (const std::vector<NoteRichRun>& line : lines) {
    out.emplace_back();
    for (const NoteRichRun& run : line) {
      const std::string text = NotesText::unifyLineBreaks(run.text);
      bool first = true;
      // Each piece keeps the style of its run. A run "a", LF, LF, "b" yields three lines, the
      // middle one without runs.
      for (std::string_view piece : NotesText::split(text, "\n")) {
        if (!first) out.emplace_back();
        first = false;
        if (piece.empty()) continue;
        NoteRichRun part = run;
        part.text = std::string(piece);
        out.back().push_back(std::move(part));
      }
    }
  }
  return out;
}

bool hasText(const std::vector<NoteRichRun>& line) {
  return std::any_of(line.begin(), line.end(), [](const NoteRichRun& run) { return !run.text.empty(); });
}

bool hasFormatting(const NoteRichRun& run) {
  return run.bold || run.italic || run.underline || run.strikethrough || run.colorHex || run.sizePx;
}

// Closing tags mirror the opening order, since richInlineLines accepts a closing tag only for the
// innermost open one. The text must already be escaped. A size reads back only if it is 18 or 24,
// the values openInlineTag knows.
void appendRun(std::string& body, const NoteRichRun& run, std::string_view escapedText) {
  if (run.bold) body.append("<b>");
  if (run.italic) body.append("<i>");
  if (run.underline) body.append("<u>");
  if (run.strikethrough) body.append("<strike>");
  if (run.colorHex) body.append("<font color=\"").append(*run.colorHex).append("\">");
  if (run.sizePx) body.append("<span style=\"font-size: ").append(std::to_string(*run.sizePx)).append("px\">");
  body.append(escapedText);
  if (run.sizePx) body.append("</span>");
  if (run.colorHex) body.append("</font>");
  if (run.strikethrough) body.append("</strike>");
  if (run.underline) body.append("</u>");
  if (run.italic) body.append("</i>");
  if (run.bold) body.append("</b>");
}

}  // namespace

// Accepts a tag with this one double-quoted attribute and nothing else. For font with
// color="#FF0000" the value part is eight characters and its closing quote sits at index 7, the
// last place; a second attribute would put more text behind that quote and give none. The value
// keeps its case.
std::optional<std::string> exactSingleAttr(std::string_view content, std::string_view tag, std::string_view attr) {
  if (!startsWithIgnoringCase(content, std::string(tag) + " ")) return std::nullopt;
  const std::string_view rest = NotesText::trimHorizontal(content.substr(tag.size()));
  if (!startsWithIgnoringCase(rest, std::string(attr) + "=\"")) return std::nullopt;
  const std::string_view value = rest.substr(attr.size() + 2);
  const std::size_t quote = NotesText::find(value, "\"");
  if (quote == npos || quote + 1 != value.size()) return std::nullopt;
  return std::string(value.substr(0, quote));
}

// Answers none for any tag a run cannot express, which makes richInlineLines refuse the whole
// block. Names compare in lower case, while the colour is read from the unlowered text so its hex
// digits stay as written.
std::optional<InlineTag> openInlineTag(std::string_view content) {
  const std::string_view trimmed = NotesText::trimHorizontal(content);
  const std::string lowered = NotesText::lowercased(trimmed);
  if (lowered == "b") return InlineTag{.kind = InlineTag::Kind::bold};
  if (lowered == "i") return InlineTag{.kind = InlineTag::Kind::italic};
  if (lowered == "u") return InlineTag{.kind = InlineTag::Kind::underline};
  if (lowered == "strike") return InlineTag{.kind = InlineTag::Kind::strike};

  if (std::optional<std::string> color = exactSingleAttr(trimmed, "font", "color"); color && isHexColor(*color)) {
    return InlineTag{.kind = InlineTag::Kind::color, .hex = std::move(*color)};
  }

  const std::optional<std::string> style = exactSingleAttr(trimmed, "span", "style");
  if (!style) return std::nullopt;
  const std::string declaration = NotesText::lowercased(NotesText::trimHorizontal(*style));
  if (!NotesText::startsWith(declaration, "font-size:")) return std::nullopt;
  // The 10 skips "font-size:". What remains must end in px, so a trailing semicolon or a second
  // declaration is refused.
  const std::string_view size = NotesText::trimHorizontal(std::string_view(declaration).substr(10));
  if (!NotesText::endsWith(size, "px")) return std::nullopt;
  const std::optional<long long> px = decimalInteger(NotesText::trimHorizontal(size.substr(0, size.size() - 2)));
  // Only these two sizes exist in a run; body size is expressed by having no size at all.
  if (!px || (*px != 18 && *px != 24)) return std::nullopt;
  return InlineTag{.kind = InlineTag::Kind::size, .px = static_cast<int>(*px)};
}

// Expects a name already trimmed and lowercased. A font tag can only have been opened as a colour
// and a span only as a size, so each closing name maps to one kind.
std::optional<InlineTag::Kind> closeInlineTag(std::string_view name) {
  if (name == "/b") return InlineTag::Kind::bold;
  if (name == "/i") return InlineTag::Kind::italic;
  if (name == "/u") return InlineTag::Kind::underline;
  if (name == "/strike") return InlineTag::Kind::strike;
  if (name == "/font") return InlineTag::Kind::color;
  if (name == "/span") return InlineTag::Kind::size;
  return std::nullopt;
}

// Reads the inside of one block into lines of styled runs, or none if a tag is unknown, unclosed
// or wrongly nested. The tag stack outlives a line end, so bold opened before a break also styles
// the line after it.
std::optional<std::vector<RichInlineLine>> richInlineLines(std::string_view inner) {
  std::string_view s = inner;
  // One trailing break is taken off because the final endLine already closes the last line: "a"
  // plus one break is one line, "a" plus two breaks is "a" and an empty line. A block holding just
  // a break gives one empty line.
  for (std::string_view suffix : {"<br>", "<br/>", "<br />"}) {
    if (NotesText::endsWithIgnoringCase(s, suffix)) {
      s.remove_suffix(suffix.size());
      break;
    }
  }

  std::vector<RichInlineLine> lines;
  RichInlineLine current;
  std::string pending;
  std::vector<InlineTag> stack;
  auto endLine = [&] {
    lines.push_back(std::move(current));
    // The moved-from line has no dependable content, so it is replaced before more text arrives.
    current = RichInlineLine{};
  };
  // A raw CR, CR LF or LF in the text ends a line as "<br>" does, so no run holds a line break.
  auto flush = [&] {
    if (pending.empty()) return;
    // Entities are decoded only after the tags have been found, so an escaped angle bracket stays
    // text and cannot start a tag.
    const std::string decoded = NotesText::unifyLineBreaks(htmlDecode(pending));
    pending.clear();
    bool first = true;
    for (std::string_view piece : NotesText::split(decoded, "\n")) {
      if (!first) endLine();
      first = false;
      if (piece.empty()) continue;
      current.text.append(piece);
      current.runs.push_back(styledRun(std::string(piece), stack));
    }
  };

  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t open = NotesText::find(s, "<", pos);
    if (open == npos) {
      pending.append(s.substr(pos));
      break;
    }
    pending.append(s.substr(pos, open - pos));
    const std::size_t close = NotesText::find(s, ">", open + 1);
    if (close == npos) return std::nullopt;
    const std::string_view content = s.substr(open + 1, close - open - 1);
    const std::string name = NotesText::lowercased(NotesText::trimHorizontal(content));
    // Text before a tag must become runs before that tag changes the stack or ends the line;
    // otherwise the word ahead of an opening bold tag would turn bold too.
    flush();
    if (isLineBreakTag(content)) {
      endLine();
    } else if (NotesText::startsWith(name, "/")) {
      const std::optional<InlineTag::Kind> kind = closeInlineTag(name);
      // Strict nesting: closing bold while italic is the innermost open tag refuses the block.
      if (!kind || stack.empty() || stack.back().kind != *kind) return std::nullopt;
      stack.pop_back();
    } else {
      std::optional<InlineTag> tag = openInlineTag(content);
      if (!tag) return std::nullopt;
      stack.push_back(std::move(*tag));
    }
    pos = close + 1;
  }
  flush();
  endLine();
  if (!stack.empty()) return std::nullopt;
  return lines;
}

// Answers the lines of a body only if runs can express all of it and the result agrees with the
// given plain text; otherwise none. The body is read either as top-level div blocks or, when no
// blocks were found, as unstyled lines.
std::optional<NoteRichLines> richEditableShape(std::string_view html, std::string_view plaintext) {
  const std::string_view body = bodyByTrimmingTrailingEmptyBlocks(html);
  const std::optional<std::vector<NoteBlock>> blocks = topLevelBlocks(body);

  NoteRichLines lines;
  std::vector<std::string> texts;
  if (blocks && !blocks->empty()) {
    for (const NoteBlock& block : *blocks) {
      const auto* div = std::get_if<NoteBlock::Div>(&block.value);
      if (div == nullptr) return std::nullopt;
      std::optional<std::vector<RichInlineLine>> read = richInlineLines(div->inner);
      if (!read) return std::nullopt;
      for (RichInlineLine& line : *read) {
        lines.push_back(std::move(line.runs));
        texts.push_back(std::move(line.text));
      }
    }
  } else {
    // Reaching this branch with a block tag in the body means it was not read as blocks, so
    // treating it as plain lines would lose structure.
    for (std::string_view blockTag : {"<div", "<ol", "<ul", "<li"}) {
      if (NotesText::containsIgnoringCase(body, blockTag)) return std::nullopt;
    }
    if (!isPlainTextSafe(body, isSkeletonTag)) return std::nullopt;
    for (std::string& text : skeletonPlainLines(body)) {
      // The run copies the text, so this has to precede the move into texts. An empty line gets no
      // run.
      lines.push_back(text.empty() ? std::vector<NoteRichRun>{} : std::vector<NoteRichRun>{NoteRichRun{.text = text}});
      texts.push_back(std::move(text));
    }
  }

  // Lines and texts shrink together to stay parallel, and one line remains even if everything is
  // empty.
  while (lines.size() > 1 && texts.back().empty()) {
    lines.pop_back();
    texts.pop_back();
  }

  const std::string normalized = NotesText::normalizedLineEnds(plaintext);
  // The line count is compared on its own, before the content signatures, so a different number of
  // lines refuses the body whatever the signatures say.
  if (NotesText::split(normalized, "\n").size() != texts.size()) return std::nullopt;
  std::string joined;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) joined.push_back('\n');
    joined.append(texts[k]);
  }
  if (contentSignature(joined) != contentSignature(plaintext)) return std::nullopt;
  return lines;
}

bool richRunsHaveFormatting(const NoteRichLines& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::vector<NoteRichRun>& line) {
    return std::any_of(line.begin(), line.end(), hasFormatting);
  });
}

// Returns one escaped text per run, in order. It works in two passes: the first joins the runs
// into one line with tabs expanded, the second escapes that line and cuts it at the recorded run
// ends. Joining first lets spaces be judged across run borders.
std::vector<std::string> escapeRichRunTexts(const std::vector<NoteRichRun>& runs) {
  // Tabs expand against the line's column, which runs on from one run into the next.
  std::string line;
  std::vector<std::size_t> runEnds;
  std::size_t column = 0;
  for (const NoteRichRun& run : runs) {
    const std::vector<std::size_t> starts = NotesText::characterStarts(run.text);
    // Consecutive starts delimit a character, so the last entry serves only as an end. The column
    // therefore counts characters, not bytes.
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
      const std::string_view character = std::string_view(run.text).substr(starts[k], starts[k + 1] - starts[k]);
      if (character == "\t") {
        // A tab fills up to the next stop: after "ab" the column is 2 and it becomes 2 spaces; at
        // column 4 it becomes 4.
        const std::size_t spaces = kTabWidth - column % kTabWidth;
        line.append(spaces, ' ');
        column += spaces;
      } else {
        line.append(character);
        ++column;
      }
    }
    runEnds.push_back(line.size());
  }

  std::vector<std::string> escaped;
  escaped.reserve(runs.size());
  std::size_t pos = 0;
  for (std::size_t end : runEnds) {
    std::string text;
    for (; pos < end; ++pos) {
      const char c = line[pos];
      if (c == '&') {
        text.append("&amp;");
      } else if (c == '<') {
        text.append("&lt;");
      } else if (c == '>') {
        text.append("&gt;");
      } else if (NotesText::isSpaceAt(line, pos)) {
        const bool atEdge = pos == 0 || pos + 1 == line.size();
        // HTML collapses neighbouring spaces, so they are written as non-breaking ones. In "a b"
        // the space stays plain; two spaces in a row are both converted, even when they belong to
        // different runs.
        const bool besideSpace =
            (pos > 0 && NotesText::isSpaceAt(line, pos - 1)) || NotesText::isSpaceAt(line, pos + 1);
        text.append(atEdge || besideSpace ? "&nbsp;" : " ");
      } else {
        text.push_back(c);
      }
    }
    escaped.push_back(std::move(text));
  }
  return escaped;
}

// Writes one div per line, in the shape richInlineLines reads. Trailing lines without text are
// left out down to a single line, and no lines at all give an empty body.
std::string encodeRichBody(const NoteRichLines& given) {
  // A raw line break would read back as a line end anyway; writing it as one keeps the body's
  // lines and the lines we were given the same.
  const NoteRichLines lines = linesBrokenAtLineEnds(given);
  std::size_t count = lines.size();
  while (count > 1 && !hasText(lines[count - 1])) --count;

  std::string body;
  for (std::size_t k = 0; k < count; ++k) {
    const std::vector<NoteRichRun>& runs = lines[k];
    // Empty runs were dropped above, so an empty line has no runs here. The break inside its div
    // reads back as one empty line.
    if (runs.empty()) {
      body.append("<div><br></div>");
      continue;
    }
    const std::vector<std::string> texts = escapeRichRunTexts(runs);
    body.append("<div>");
    // Runs are never merged: each carries its own tags.
    for (std::size_t r = 0; r < runs.size(); ++r) appendRun(body, runs[r], texts[r]);
    body.append("</div>");
  }
  return body;
}

}  // namespace NotesEditSafety
