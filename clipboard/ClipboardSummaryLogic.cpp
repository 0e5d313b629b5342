#include "clipboard/ClipboardSummaryLogic.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"


namespace {
// Room for one character more than is shown, in most scripts; a longer text is read only this
// far past its leading white space, unless its start holds fewer characters than that.
constexpr std::size_t windowBytes(std::size_t characters) { return 2 * characters; }

// What the preview trims at either end: spaces, tabs, and the line feeds it makes spaces.
bool trimmable(char32_t c) { return c == U'\n' || UnicodeText::isHorizontalWhiteSpace(c); }

std::size_t firstKept(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    const std::size_t length = UnicodeText::scalarLength(text, from);
    if (!trimmable(UnicodeText::scalars(text.substr(from, length)).front())) break;
    from += length;
  }
  return from;
}

std::string oneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + std::string_view("…").size());
  line.assign(text);
  for (char& c : line) c = c == '\n' || c == '\t' ? ' ' : c;
  return line;
}

std::string wholePreview(std::string_view text, std::size_t characters) {
  const std::string line = TextTrim::whitespace(oneLine(text));
  // Only a long text needs its characters counted.
  if (line.size() <= characters || UnicodeText::characterCount(line) <= characters) return line;
  return UnicodeText::characterPrefix(line, characters) + "…";
}

}  // namespace

std::string ClipboardSummaryLogic::textPreview(std::string_view text, std::size_t characters) {
  // A quick-search keystroke previews the whole history, so a long text is not read whole.
  const std::size_t window = windowBytes(characters);
  const std::string_view rest = text.substr(text.size() > window ? firstKept(text, 0) : 0);
  if (rest.size() <= window) return wholePreview(rest, characters);
  std::size_t cut = window;
  while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;  // not inside a scalar
  const std::string_view front = rest.substr(0, cut);
  // The character after the shown ones must lie inside the window, so that the shown ones end
  // where they do in the text.
  std::size_t shownEnd = characters;  // ASCII with its line feeds made spaces: a character a byte
  if (!UnicodeText::isAscii(front)) {
    const std::string line = oneLine(front);
    if (!UnicodeText::isValidUtf8(line)) return wholePreview(text, characters);
    const auto bounds = UnicodeText::characterBounds(line);
    if (bounds.size() <= characters + 1) return wholePreview(text, characters);
    shownEnd = bounds[characters];
  }
  std::string shown = oneLine(front.substr(0, shownEnd));
  if (firstKept(rest, shownEnd) < rest.size()) return shown.append("…");
  // Only white space follows the shown characters: trimmed, the line is no longer than they are.
  return TextTrim::whitespace(shown);
}

std::string ClipboardSummaryLogic::preview(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::text: return textPreview(entry.text);
    case ClipboardKind::image: return entry.imagePixelSize ? "Image · " + *entry.imagePixelSize : "Image";
    case ClipboardKind::files: return entry.filesLabel();
  }
  return {};
}

ClipboardEntrySummary ClipboardSummaryLogic::summary(const ClipboardEntry& entry, std::optional<std::string> imagePath) {
  ClipboardEntrySummary out{entry.id, preview(entry), entry.kind, std::nullopt, std::nullopt, std::nullopt};
  switch (entry.kind) {
    case ClipboardKind::text: out.sourceBundleID = entry.sourceBundleID; break;
    case ClipboardKind::image: out.imagePath = std::move(imagePath); break;
    case ClipboardKind::files:
      if (!entry.paths.empty()) out.firstPath = entry.paths.front();
      break;
  }
  return out;
}
