#include "notes/NotesEditSafety.h"

#include "notes/NotesText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>

namespace NotesEditSafety {

namespace {

using NotesText::npos;

constexpr std::string_view kLineBreakSuffixes[] = {"<br>", "<br/>", "<br />"};

std::size_t skipBlanks(std::string_view s, std::size_t pos) {
  while (pos < s.size() && NotesText::blankAt(s, pos) != 0) ++pos;
  return pos;
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// Drops one leading "/" and trims again.
std::string_view withoutLeadingSlash(std::string_view trimmed) {
  if (!NotesText::startsWith(trimmed, "/")) return trimmed;
  return NotesText::trimHorizontal(trimmed.substr(1));
}

// Removes one trailing line-break tag, matched in any case; answers whether there was one.
bool removeTrailingLineBreak(std::string_view& s) {
  for (std::string_view suffix : kLineBreakSuffixes) {
    if (NotesText::endsWithIgnoringCase(s, suffix)) {
      s.remove_suffix(suffix.size());
      return true;
    }
  }
  return false;
}

// Consumes a run of tags at pos that all pass the test; answers the markup, or nothing when a
// tag has no ">" or fails.
std::optional<std::string> consumeTitleTags(std::string_view s, std::size_t& pos) {
  std::string markup;
  while (NotesText::startsWith(s, "<", pos)) {
    const std::size_t end = NotesText::find(s, ">", pos + 1);
    if (end == npos) return std::nullopt;
    if (!isTitleTag(s.substr(pos + 1, end - pos - 1))) return std::nullopt;
    markup.append(s.substr(pos, end + 1 - pos));
    pos = end + 1;
  }
  return markup;
}

// A separator of contentSignature: a space or tab standing as a whole character. A no-break
// space is an ordinary character: a text that differs from another by one is another text.
std::size_t signatureSpaceAt(std::string_view line, std::size_t pos) {
  const char c = line[pos];
  if (c == ' ' || c == '\t') return NotesText::blankAt(line, pos);
  return 0;
}

std::string foldedLine(std::string_view line) {
  std::string out;
  bool pendingSpace = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (const std::size_t width = signatureSpaceAt(line, pos); width != 0) {
      pendingSpace = !out.empty();
      pos += width;
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.push_back(line[pos]);
    ++pos;
  }
  return out;
}

std::vector<std::string> plainLines(std::string_view plaintext) {
  std::vector<std::string> lines;
  const std::string normalized = NotesText::normalizedLineEnds(plaintext);
  for (std::string_view line : NotesText::split(normalized, "\n")) lines.emplace_back(line);
  return lines;
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out.push_back('\n');
    out.append(lines[k]);
  }
  return out;
}

// Lines are compared through small integers, so the table holds no strings.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> internedLines(const std::vector<std::string>& a,
                                                                      const std::vector<std::string>& b) {
  std::unordered_map<std::string, uint32_t> ids;
  auto intern = [&ids](const std::vector<std::string>& lines) {
    std::vector<uint32_t> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines) {
      const auto [it, added] = ids.try_emplace(NotesText::comparableLine(line), static_cast<uint32_t>(ids.size()));
      keys.push_back(it->second);
    }
    return keys;
  };
  std::vector<uint32_t> keysA = intern(a);
  std::vector<uint32_t> keysB = intern(b);
  return {std::move(keysA), std::move(keysB)};
}

}  // namespace

std::string htmlDecode(std::string_view s) {
  // One pass, so the "&" that "&amp;" gives back never starts another entity.
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"},   {"&lt", "<"},     {"&gt;", ">"}, {"&gt", ">"},
      {"&quot;", "\""}, {"&quot", "\""}, {"&amp;", "&"}, {"&amp", "&"},
  };
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (std::size_t amp = s.find('&'); amp != std::string_view::npos; amp = s.find('&', pos)) {
    out.append(s.substr(pos, amp - pos));
    const auto known =
        std::ranges::find_if(kEntities, [&](const auto& entry) { return s.substr(amp).starts_with(entry.first); });
    if (known == std::end(kEntities)) {
      out.push_back('&');
      pos = amp + 1;
      continue;
    }
    out.append(known->second);
    pos = amp + known->first.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string tagName(std::string_view content) {
  const std::string_view trimmed = NotesText::trimHorizontal(content);
  return NotesText::lowercased(trimmed.substr(0, trimmed.find_first_of(" \t")));
}

bool isLineBreakTag(std::string_view content) {
  return isOneOf(NotesText::lowercased(NotesText::trimHorizontal(content)), {"br", "br/", "br /"});
}

bool isTitleTag(std::string_view content) {
  const std::string_view trimmed = withoutLeadingSlash(NotesText::trimHorizontal(content));
  return isOneOf(tagName(trimmed), {"h1", "h2", "h3", "b", "i", "u", "span", "font"});
}

bool isSkeletonTag(std::string_view content) {
  return isOneOf(NotesText::lowercased(NotesText::trimHorizontal(content)), {"div", "/div", "br", "br/", "br /"});
}

std::optional<std::string> inlineRichTagName(std::string_view content) {
  std::string_view trimmed = withoutLeadingSlash(NotesText::trimHorizontal(content));
  if (NotesText::endsWith(trimmed, "/")) trimmed = NotesText::trimHorizontal(trimmed.substr(0, trimmed.size() - 1));
  std::string name = tagName(trimmed);
  if (!isOneOf(name, {"b", "i", "u", "span", "font", "a", "strong", "em"})) return std::nullopt;
  return name;
}

std::optional<std::vector<std::string>> tagNames(std::string_view s, bool closing) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (!NotesText::startsWith(s, "<", pos)) return std::nullopt;
    const std::size_t end = NotesText::find(s, ">", pos + 1);
    if (end == npos) return std::nullopt;
    std::string_view content = NotesText::trimHorizontal(s.substr(pos + 1, end - pos - 1));
    if (NotesText::startsWith(content, "/") != closing) return std::nullopt;
    names.push_back(tagName(withoutLeadingSlash(content)));
    pos = end + 1;
  }
  return names;
}

bool isPlainTextSafe(std::string_view html, TagTest test) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = NotesText::find(html, "<", pos);
    if (open == npos) return true;
    const std::size_t close = NotesText::find(html, ">", open + 1);
    if (close == npos) return false;
    if (!test(html.substr(open + 1, close - open - 1))) return false;
    pos = close + 1;
  }
}

bool isBlankInner(std::string_view inner) {
  std::size_t pos = 0;
  while (pos < inner.size()) {
    if (NotesText::blankAt(inner, pos) != 0) {
      ++pos;
      continue;
    }
    if (!NotesText::startsWith(inner, "<", pos)) return false;
    const std::size_t close = NotesText::find(inner, ">", pos + 1);
    if (close == npos || !isLineBreakTag(inner.substr(pos + 1, close - pos - 1))) return false;
    pos = close + 1;
  }
  return true;
}

bool isSkeletonInner(std::string_view inner) {
  return isPlainTextSafe(inner, isLineBreakTag);
}

std::string_view bodyByTrimmingTrailingEmptyBlocks(std::string_view html) {
  std::string_view s = html;
  while (true) {
    if (NotesText::endsWithBlank(s)) {
      s.remove_suffix(1);
      continue;
    }
    if (NotesText::endsWith(s, "</div>")) {
      const std::size_t open = NotesText::rfind(s, "<div>");
      if (open == npos) return s;  // the list rule cannot match a body ending in "</div>"
      const std::string_view inner = s.substr(open + 5, s.size() - 6 - (open + 5));
      if (NotesText::containsIgnoringCase(inner, "<div") || !isBlankInner(inner)) return s;
      s = s.substr(0, open);
      continue;
    }
    const bool endsWithList = NotesText::endsWith(s, "</ul>") || NotesText::endsWith(s, "</ol>");
    if (!endsWithList) return s;
    const std::size_t open = NotesText::rfind(s, NotesText::endsWith(s, "</ul>") ? "<ul>" : "<ol>");
    if (open == npos) return s;
    const std::string_view inner = s.substr(open + 4, s.size() - 5 - (open + 4));
    std::size_t pos = skipBlanks(inner, 0);
    while (pos < inner.size()) {
      if (!NotesText::startsWith(inner, "<li>", pos)) return s;
      const std::size_t close = NotesText::find(inner, "</li>", pos + 4);
      if (close == npos || !isBlankInner(inner.substr(pos + 4, close - pos - 4))) return s;
      pos = skipBlanks(inner, close + 5);
    }
    s = s.substr(0, open);
  }
}

std::optional<std::vector<std::string>> orderedListItems(std::string_view inner) {
  std::vector<std::string> items;
  std::size_t pos = skipBlanks(inner, 0);
  while (pos < inner.size()) {
    if (!NotesText::startsWith(inner, "<li>", pos)) return std::nullopt;
    const std::size_t close = NotesText::find(inner, "</li>", pos + 4);
    if (close == npos) return std::nullopt;
    const std::string_view item = inner.substr(pos + 4, close - pos - 4);
    if (NotesText::contains(item, "<")) return std::nullopt;
    items.push_back(htmlDecode(item));
    pos = skipBlanks(inner, close + 5);
  }
  if (items.empty()) return std::nullopt;
  return items;
}

std::optional<std::vector<NoteBlock>> topLevelBlocks(std::string_view html) {
  std::vector<NoteBlock> blocks;
  std::size_t pos = skipBlanks(html, 0);
  while (pos < html.size()) {
    if (NotesText::startsWith(html, "<div>", pos)) {
      const std::size_t close = NotesText::find(html, "</div>", pos + 5);
      if (close == npos) return std::nullopt;
      const std::string_view inner = html.substr(pos + 5, close - pos - 5);
      if (NotesText::contains(inner, "<div")) return std::nullopt;
      blocks.push_back(NoteBlock{NoteBlock::Div{inner}});
      pos = close + 6;
    } else if (NotesText::startsWith(html, "<ol>", pos)) {
      const std::size_t close = NotesText::find(html, "</ol>", pos + 4);
      if (close == npos) return std::nullopt;
      std::optional<std::vector<std::string>> items = orderedListItems(html.substr(pos + 4, close - pos - 4));
      if (!items) return std::nullopt;
      blocks.push_back(NoteBlock{NoteBlock::OrderedList{std::move(*items)}});
      pos = close + 5;
    } else {
      return std::nullopt;
    }
    pos = skipBlanks(html, pos);
  }
  return blocks;
}

std::vector<std::string> skeletonPlainLines(std::string_view inner) {
  const std::string lowered = NotesText::lowercased(NotesText::trimHorizontal(inner));
  if (std::ranges::find(kLineBreakSuffixes, lowered) != std::end(kLineBreakSuffixes)) return {std::string()};
  // A raw LF in the text (that of a CR LF too) ends a line as "<br>" does; a lone CR stays
  // inside its line.
  std::string text = NotesText::replaceAll(inner, "<br>", "\n");
  text = NotesText::replaceAll(text, "<br/>", "\n");
  text = NotesText::replaceAll(text, "<br />", "\n");
  std::vector<std::string> lines;
  const std::string decoded = htmlDecode(text);
  for (std::string_view line : NotesText::split(decoded, "\n")) lines.emplace_back(line);
  return lines;
}

std::optional<TemplatedLine> styledLine(std::string_view inner) {
  std::string_view s = inner;
  const bool hasBr = removeTrailingLineBreak(s);
  if (!NotesText::startsWith(s, "<")) return std::nullopt;

  std::size_t pos = 0;
  std::optional<std::string> open = consumeTitleTags(s, pos);
  if (!open || pos >= s.size()) return std::nullopt;

  const std::size_t textEnd = std::min(NotesText::find(s, "<", pos), s.size());
  const std::string_view text = s.substr(pos, textEnd - pos);
  if (text.empty() || NotesText::contains(text, ">")) return std::nullopt;

  pos = textEnd;
  std::optional<std::string> close = consumeTitleTags(s, pos);
  if (!close || pos != s.size()) return std::nullopt;

  const std::optional<std::vector<std::string>> openNames = tagNames(*open, false);
  std::optional<std::vector<std::string>> closeNames = tagNames(*close, true);
  if (!openNames || !closeNames || openNames->empty()) return std::nullopt;
  std::reverse(closeNames->begin(), closeNames->end());
  if (*openNames != *closeNames) return std::nullopt;

  NoteTitleTemplate lineTemplate{.open = std::move(*open), .close = std::move(*close), .hasBr = hasBr};
  return TemplatedLine{std::move(lineTemplate), htmlDecode(text)};
}

std::optional<TemplatedLine> richLine(std::string_view inner) {
  std::vector<std::string> stack;
  std::string text;
  bool sawTag = false;
  std::size_t pos = 0;
  while (pos < inner.size()) {
    const std::size_t open = NotesText::find(inner, "<", pos);
    if (open == npos) {
      text.append(inner.substr(pos));
      break;
    }
    text.append(inner.substr(pos, open - pos));
    const std::size_t close = NotesText::find(inner, ">", open + 1);
    if (close == npos) return std::nullopt;
    const std::string_view content = inner.substr(open + 1, close - open - 1);
    std::optional<std::string> name = inlineRichTagName(content);
    if (!name) return std::nullopt;
    sawTag = true;
    const std::string_view trimmed = NotesText::trimHorizontal(content);
    if (NotesText::startsWith(trimmed, "/")) {
      if (stack.empty() || stack.back() != *name) return std::nullopt;
      stack.pop_back();
    } else if (NotesText::endsWith(trimmed, "/")) {
      return std::nullopt;
    } else {
      stack.push_back(std::move(*name));
    }
    pos = close + 1;
  }
  if (!sawTag || !stack.empty() || text.empty()) return std::nullopt;

  std::string decoded = htmlDecode(text);
  NoteTitleTemplate lineTemplate{
      .verbatim = "<div>" + std::string(inner) + "</div>",
      .verbatimText = decoded,
  };
  return TemplatedLine{std::move(lineTemplate), std::move(decoded)};
}

std::string contentSignature(std::string_view text) {
  const std::string unified = NotesText::unifyLineBreaks(text);
  std::string out;
  bool first = true;
  for (std::string_view line : NotesText::split(unified, "\n")) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(foldedLine(line));
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Canonically equivalent texts are the same text.
  return NotesText::nfc(out);
}

std::optional<NoteEditableShape> editableShape(std::string_view html, std::string_view plaintext) {
  const std::string_view body = bodyByTrimmingTrailingEmptyBlocks(html);
  const std::optional<std::vector<NoteBlock>> blocks = topLevelBlocks(body);

  std::vector<std::optional<NoteTitleTemplate>> templates;
  std::vector<std::string> lines;
  if (blocks && !blocks->empty()) {
    for (const NoteBlock& block : *blocks) {
      if (const auto* list = std::get_if<NoteBlock::OrderedList>(&block.value)) {
        for (const std::string& item : list->items) {
          templates.push_back(NoteTitleTemplate{.list = NoteListKind::ordered});
          lines.push_back(item);
        }
        continue;
      }
      const std::string_view inner = std::get<NoteBlock::Div>(block.value).inner;
      if (std::optional<TemplatedLine> styled = styledLine(inner)) {
        templates.push_back(std::move(styled->lineTemplate));
        lines.push_back(std::move(styled->text));
      } else if (isSkeletonInner(inner)) {
        for (std::string& line : skeletonPlainLines(inner)) {
          templates.emplace_back();
          lines.push_back(std::move(line));
        }
      } else if (std::optional<TemplatedLine> formatted = richLine(inner)) {
        templates.push_back(std::move(formatted->lineTemplate));
        lines.push_back(std::move(formatted->text));
      } else {
        return std::nullopt;
      }
    }
  } else {
    for (std::string_view blockTag : {"<div", "<ol", "<ul", "<li"}) {
      if (NotesText::containsIgnoringCase(body, blockTag)) return std::nullopt;
    }
    if (!isPlainTextSafe(body, isSkeletonTag)) return std::nullopt;
    for (std::string& line : skeletonPlainLines(body)) {
      templates.emplace_back();
      lines.push_back(std::move(line));
    }
  }

  while (lines.size() > 1 && lines.back().empty()) {
    lines.pop_back();
    templates.pop_back();
  }

  std::vector<std::string> textLines = plainLines(plaintext);
  if (textLines.size() != lines.size()) return std::nullopt;
  if (contentSignature(joinedLines(lines)) != contentSignature(plaintext)) return std::nullopt;

  NoteEditableShape shape;
  shape.lines.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    shape.lines.push_back(NoteEditableLine{std::move(templates[k]), std::move(textLines[k])});
  }
  return shape;
}

std::vector<IndexPair> lcsPairs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return lcsPairs(a, b, kLcsMaxTableCells);
}

std::vector<IndexPair> lcsPairs(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                std::size_t maxTableCells) {
  std::vector<IndexPair> pairs;
  if (a.empty() || b.empty()) return pairs;
  const auto [keysA, keysB] = internedLines(a, b);

  // The walk pairs a common first stretch line by line, so it needs no table. The common last
  // stretch is left in: how ties fall depends on it.
  std::size_t prefix = 0;
  while (prefix < keysA.size() && prefix < keysB.size() && keysA[prefix] == keysB[prefix]) {
    pairs.emplace_back(prefix, prefix);
    ++prefix;
  }
  const std::size_t n = keysA.size() - prefix;
  const std::size_t m = keysB.size() - prefix;
  if (n == 0 || m == 0) return pairs;

  if (n > maxTableCells / m) {
    // Too long to align in bounded memory: keep the common last stretch, leave the middle unpaired.
    std::size_t suffix = 0;
    while (suffix < n && suffix < m && keysA[keysA.size() - 1 - suffix] == keysB[keysB.size() - 1 - suffix]) ++suffix;
    for (std::size_t k = 0; k < suffix; ++k) pairs.emplace_back(keysA.size() - suffix + k, keysB.size() - suffix + k);
    return pairs;
  }

  // One bit per cell records the walk's choice where the lines differ: whether L[i+1][j] is at
  // least L[i][j+1]. Two rows of lengths are all the lengths ever needed at once.
  std::vector<uint64_t> downBits((n * m + 63) / 64, 0);
  std::vector<uint32_t> below(m + 1, 0);
  std::vector<uint32_t> row(m + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    row[m] = 0;
    for (std::size_t j = m; j-- > 0;) {
      if (keysA[prefix + i] == keysB[prefix + j]) {
        row[j] = below[j + 1] + 1;
        continue;
      }
      const bool down = below[j] >= row[j + 1];
      row[j] = down ? below[j] : row[j + 1];
      if (down) {
        const std::size_t cell = i * m + j;
        downBits[cell / 64] |= uint64_t{1} << (cell % 64);
      }
    }
    std::swap(row, below);
  }

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (keysA[prefix + i] == keysB[prefix + j]) {
      pairs.emplace_back(prefix + i, prefix + j);
      ++i;
      ++j;
      continue;
    }
    const std::size_t cell = i * m + j;
    if ((downBits[cell / 64] >> (cell % 64)) & 1U) {
      ++i;
    } else {
      ++j;
    }
  }
  return pairs;
}

std::vector<std::optional<NoteTitleTemplate>> alignedTemplates(const std::vector<std::string>& editedLines,
                                                               const NoteEditableShape& shape) {
  std::vector<std::optional<NoteTitleTemplate>> result(editedLines.size());
  std::vector<std::string> oldTexts;
  oldTexts.reserve(shape.lines.size());
  for (const NoteEditableLine& line : shape.lines) oldTexts.push_back(line.text);

  std::size_t nextOld = 0;
  std::size_t nextEdited = 0;
  // Lines edited in place keep the old line's styling; a verbatim block only fits its own text.
  auto fillGap = [&](std::size_t oldEnd, std::size_t editedEnd) {
    if (oldEnd - nextOld != editedEnd - nextEdited) return;
    for (std::size_t k = 0; k < oldEnd - nextOld; ++k) {
      const std::optional<NoteTitleTemplate>& old = shape.lines[nextOld + k].lineTemplate;
      if (old && !old->verbatim) result[nextEdited + k] = old;
    }
  };
  for (const auto& [oldIndex, editedIndex] : lcsPairs(oldTexts, editedLines)) {
    fillGap(oldIndex, editedIndex);
    result[editedIndex] = shape.lines[oldIndex].lineTemplate;
    nextOld = oldIndex + 1;
    nextEdited = editedIndex + 1;
  }
  fillGap(oldTexts.size(), editedLines.size());
  return result;
}

}  // namespace NotesEditSafety
