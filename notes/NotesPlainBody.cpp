// Writing plain text back as a note body, and whether a body may be appended to.
#include "notes/NotesEditSafety.h"

#include "notes/NotesText.h"

#include <algorithm>

namespace NotesEditSafety {

namespace {

constexpr int kTabWidth = 4;

// The order matters. Tabs go first, while columns still count the characters of the source; "&"
// goes before the angle brackets, or the "&lt;" made from "<" would become "&amp;lt;"; spaces go
// last, or their "&nbsp;" would be escaped.
std::string escapedLine(std::string_view line) {
  std::string text = expandTabs(line, kTabWidth);
  text = NotesText::replaceAll(text, "&", "&amp;");
  text = NotesText::replaceAll(text, "<", "&lt;");
  text = NotesText::replaceAll(text, ">", "&gt;");
  return preserveSpaces(text);
}

// A line past the end of the list has no template, so a short list leaves the rest plain. The
// pointer is good only while the list is unchanged.
const NoteTitleTemplate* templateAt(const std::vector<std::optional<NoteTitleTemplate>>& templates, std::size_t k) {
  if (k >= templates.size() || !templates[k]) return nullptr;
  return &*templates[k];
}

bool isListLine(std::string_view line, const NoteTitleTemplate* lineTemplate) {
  return !line.empty() && lineTemplate != nullptr && lineTemplate->list.has_value();
}

}  // namespace

std::string expandTabs(std::string_view s, int tabWidth) {
  if (s.find('\t') == std::string_view::npos) return std::string(s);
  // A width of 0 would make the modulo below divide by zero.
  const std::size_t width = static_cast<std::size_t>(std::max(tabWidth, 1));
  const std::vector<std::size_t> starts = NotesText::characterStarts(s);
  std::string out;
  out.reserve(s.size() + width * 2);
  std::size_t column = 0;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const std::string_view character = s.substr(starts[k], starts[k + 1] - starts[k]);
    if (character == "\t") {
      // Fills up to the next tab stop: at width 4, a tab after "ab" adds 2 spaces and a tab at
      // column 4 adds 4. Columns count characters, not bytes.
      const std::size_t spaces = width - column % width;
      out.append(spaces, ' ');
      column += spaces;
      continue;
    }
    out.append(character);
    ++column;
  }
  return out;
}

std::string preserveSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size(); ++pos) {
    if (!NotesText::isSpaceAt(s, pos)) {
      out.push_back(s[pos]);
      continue;
    }
    // Notes collapses plain spaces at a line's ends and inside runs, so those are kept as "&nbsp;".
    const bool atEdge = pos == 0 || pos + 1 == s.size();
    // "a b" keeps its plain space, while both spaces of "a  b" become "&nbsp;". At the last byte
    // this asks isSpaceAt about s.size(), which it has to accept.
    const bool besideSpace = (pos > 0 && NotesText::isSpaceAt(s, pos - 1)) || NotesText::isSpaceAt(s, pos + 1);
    out.append(atEdge || besideSpace ? "&nbsp;" : " ");
  }
  return out;
}

std::string encodeBody(std::string_view plaintext, const std::vector<std::optional<NoteTitleTemplate>>& lineTemplates) {
  const std::string normalized = NotesText::normalizedLineEnds(plaintext);
  const std::vector<std::string_view> lines = NotesText::split(normalized, "\n");
  std::string body;
  std::size_t k = 0;
  while (k < lines.size()) {
    const std::string_view line = lines[k];
    const NoteTitleTemplate* lineTemplate = templateAt(lineTemplates, k);
    // An empty line ignores its template and also ends a list, since isListLine refuses it.
    if (line.empty()) {
      body.append("<div><br></div>");
      ++k;
      continue;
    }
    if (isListLine(line, lineTemplate)) {
      body.append("<ol>");
      // Neighbouring list lines share one "<ol>". The test above has already passed for line k, so
      // at least one item is written and k moves on.
      while (k < lines.size() && isListLine(lines[k], templateAt(lineTemplates, k))) {
        body.append("<li>").append(escapedLine(lines[k])).append("</li>");
        ++k;
      }
      body.append("</ol>");
      continue;
    }
    ++k;
    if (lineTemplate != nullptr && lineTemplate->verbatim) {
      // The line is unchanged when its plain text is canonically the same as the saved one.
      const bool unchanged = lineTemplate->verbatimText &&
                             NotesText::comparableLine(*lineTemplate->verbatimText) == NotesText::comparableLine(line);
      // Saved markup goes in as it stands, unescaped; a changed line is written plain and loses
      // its styling.
      body.append(unchanged ? *lineTemplate->verbatim : "<div>" + escapedLine(line) + "</div>");
      continue;
    }
    if (lineTemplate != nullptr) {
      body.append("<div>").append(lineTemplate->open).append(escapedLine(line)).append(lineTemplate->close);
      if (lineTemplate->hasBr) body.append("<br>");
      body.append("</div>");
      continue;
    }
    body.append("<div>").append(escapedLine(line)).append("</div>");
  }
  return body;
}

bool isAppendSafeTag(std::string_view content) {
  std::string_view trimmed = NotesText::trimHorizontal(content);
  // The slashes of "/div" and "br/" come off first, as tagName would leave them in the name and
  // the lookup would fail.
  if (NotesText::startsWith(trimmed, "/")) trimmed = NotesText::trimHorizontal(trimmed.substr(1));
  if (NotesText::endsWith(trimmed, "/")) trimmed = NotesText::trimHorizontal(trimmed.substr(0, trimmed.size() - 1));
  static constexpr std::string_view kNames[] = {"div", "br",   "b",  "i",  "u",  "span", "font", "h1",     "h2",
                                                "h3",  "h4",   "h5", "h6", "ol", "li",   "a",    "strong", "em"};
  return std::ranges::find(kNames, tagName(trimmed)) != std::end(kNames);
}

// One tag outside the list, such as "img", is enough to refuse the whole body.
bool appendSafe(std::string_view html) { return isPlainTextSafe(html, isAppendSafeTag); }

}  // namespace NotesEditSafety
