#pragma once

#include "notes/NoteEditableShape.h"
#include "notes/NoteRichRun.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Decides which note bodies can be rebuilt without loss and writes the new bodies. Bodies are
// read by exact string scans over a few known forms of Notes' HTML; anything else is left alone,
// which makes the note read-only or append-only. Stateless and safe on any thread.
namespace NotesEditSafety {

// --- Reading a body for plain-text editing ---

// The note's lines with their templates, or nothing when the body cannot be rebuilt from plain
// text. html and plaintext must come from the same read.
[[nodiscard]] std::optional<NoteEditableShape> editableShape(std::string_view html, std::string_view plaintext);

// One template per edited line: unchanged lines keep theirs, a line edited in place keeps the
// styling of the one it replaces, inserted or deleted stretches become plain.
[[nodiscard]] std::vector<std::optional<NoteTitleTemplate>> alignedTemplates(const std::vector<std::string>& editedLines,
                                                                             const NoteEditableShape& shape);

// Two plain texts of a note are the same text when their signatures are equal: line ends,
// runs of spaces and tabs, and spaces at line ends do not count.
[[nodiscard]] std::string contentSignature(std::string_view text);

// --- Writing plain text ---

[[nodiscard]] std::string encodeBody(std::string_view plaintext,
                                     const std::vector<std::optional<NoteTitleTemplate>>& lineTemplates);
[[nodiscard]] std::string expandTabs(std::string_view s, int tabWidth);
[[nodiscard]] std::string preserveSpaces(std::string_view s);
[[nodiscard]] bool isAppendSafeTag(std::string_view content);
// Whether blocks may be added at the end of this body.
[[nodiscard]] bool appendSafe(std::string_view html);

// --- Rich text ---

// The body's lines as styled runs, or nothing when the body cannot be rebuilt from runs.
[[nodiscard]] std::optional<NoteRichLines> richEditableShape(std::string_view html, std::string_view plaintext);
[[nodiscard]] bool richRunsHaveFormatting(const NoteRichLines& lines);
// A line break (CR, CR LF or LF) inside a run ends its line there.
[[nodiscard]] std::string encodeRichBody(const NoteRichLines& lines);

// --- Building blocks shared by the readers and writers above ---

// A top-level block of a body.
struct NoteBlock {
  // "<div>" … "</div>"; inner views into the body.
  struct Div {
    std::string_view inner{};
  };
  // "<ol>" … "</ol>" with the decoded texts of its items.
  struct OrderedList {
    std::vector<std::string> items{};
  };
  std::variant<Div, OrderedList> value;
};

// A line recognised with its markup.
struct TemplatedLine {
  NoteTitleTemplate lineTemplate;
  std::string text{};
};

// One paragraph line read as styled runs, with its plain text.
struct RichInlineLine {
  std::vector<NoteRichRun> runs{};
  std::string text{};
};

// An inline formatting tag open around rich text.
struct InlineTag {
  enum class Kind { color, size, bold, italic, underline, strike };
  Kind kind = Kind::bold;
  // For color: "#" and six hexadecimal digits, as written.
  std::string hex{};
  // For size: 18 or 24.
  int px = 0;

  bool operator==(const InlineTag&) const = default;
};

[[nodiscard]] std::string htmlDecode(std::string_view s);
// A tag's trimmed content up to its first space or tab, lower-cased.
[[nodiscard]] std::string tagName(std::string_view content);
// "br", "br/" or "br /", in any case and with any surrounding horizontal space.
[[nodiscard]] bool isLineBreakTag(std::string_view content);
[[nodiscard]] std::string_view bodyByTrimmingTrailingEmptyBlocks(std::string_view html);
// Nothing when the body is not a sequence of top-level blocks; empty when it is blank.
[[nodiscard]] std::optional<std::vector<NoteBlock>> topLevelBlocks(std::string_view html);
[[nodiscard]] std::vector<std::string> skeletonPlainLines(std::string_view inner);

[[nodiscard]] bool isSkeletonTag(std::string_view content);
using TagTest = bool (*)(std::string_view content);
// True when every tag of html passes the test; a "<" without ">" after it fails.
[[nodiscard]] bool isPlainTextSafe(std::string_view html, TagTest test = isSkeletonTag);

[[nodiscard]] bool isBlankInner(std::string_view inner);
[[nodiscard]] bool isSkeletonInner(std::string_view inner);
[[nodiscard]] bool isTitleTag(std::string_view content);
[[nodiscard]] std::optional<std::vector<std::string>> tagNames(std::string_view s, bool closing);
[[nodiscard]] std::optional<std::vector<std::string>> orderedListItems(std::string_view inner);
[[nodiscard]] std::optional<TemplatedLine> styledLine(std::string_view inner);
[[nodiscard]] std::optional<TemplatedLine> richLine(std::string_view inner);
[[nodiscard]] std::optional<std::string> inlineRichTagName(std::string_view content);

using IndexPair = std::pair<std::size_t, std::size_t>;
// The longest common subsequence of two line lists as index pairs, increasing in both; on a tie
// the line of a is given up first.
[[nodiscard]] std::vector<IndexPair> lcsPairs(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The same with a bound on the decision table; past it only the common first and last lines pair up.
[[nodiscard]] std::vector<IndexPair> lcsPairs(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                              std::size_t maxTableCells);
inline constexpr std::size_t kLcsMaxTableCells = std::size_t{1} << 28;

[[nodiscard]] std::optional<std::vector<RichInlineLine>> richInlineLines(std::string_view inner);
[[nodiscard]] std::optional<InlineTag> openInlineTag(std::string_view content);
[[nodiscard]] std::optional<InlineTag::Kind> closeInlineTag(std::string_view name);
[[nodiscard]] std::optional<std::string> exactSingleAttr(std::string_view content, std::string_view tag,
                                                         std::string_view attr);
[[nodiscard]] std::vector<std::string> escapeRichRunTexts(const std::vector<NoteRichRun>& runs);

}  // namespace NotesEditSafety
