/*
 * Converts between attributed text and the lines of runs a note stores. Both readers walk the
 * stretches of equal attributes, turn each into a template run and split its text at line feeds
 * into the lines; the strict one gives up at the first stretch it cannot express, while the
 * lenient one carries on and records the loss. Writing goes the other way, using attributes the
 * strict reader accepts. The readers start with one line because splitting appends to the last
 * line.
 */
#include "notes/NotesRichText.h"

#include "app/ColorHex.h"
#include "platform/AttributedText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace NotesRichText {

namespace {

using platform::AttributedString;
using platform::TextAttributes;

// Note colours are kept as "#RRGGBB", the form the app folders' tints use; alpha is dropped.
std::optional<std::string> hexOf(const platform::Color& color) {
  // May answer none; the strict reader then refuses the text and the lenient one drops the colour.
  return hexFromRGB({color.red, color.green, color.blue});
}

// The run is a template: it carries the style, and appendPieces fills in the text for each piece.
struct StyleResult {
  NoteRichRun run;
  bool dropped = false;
};

// Callers must test for accepted: a tail indent alone has its own verdict, but it is not a pass.
enum class ParagraphVerdict { accepted, tailIndentOnly, refused };

// Natural or left alignment without lists, blocks or head indents is acceptable. The tail indent
// is looked at last, so centred text with a tail indent is refused.
ParagraphVerdict judgeParagraph(const platform::ParagraphStyle& style) {
  using Alignment = platform::ParagraphStyle::Alignment;
  const bool alignmentOK = style.alignment == Alignment::natural || style.alignment == Alignment::left;
  if (!alignmentOK || style.hasTextLists || style.hasTextBlocks || style.firstLineHeadIndent != 0 ||
      style.headIndent != 0) {
    return ParagraphVerdict::refused;
  }
  return style.tailIndent == 0 ? ParagraphVerdict::accepted : ParagraphVerdict::tailIndentOnly;
}

// Keys outside the representable and benign sets (and the paragraph style, judged apart).
bool hasForeignKeys(const TextAttributes& attrs) {
  return attrs.link.has_value() || attrs.attachment.has_value() || !attrs.otherKeys.empty();
}

// Sizes round halves away from zero, so 17.6 counts as 18.
std::optional<int> noteSize(double pointSize, bool& accepted) {
  const double rounded = std::round(pointSize);
  accepted = true;
  // Body size is also answered as none, so accepted is what tells it from a refusal. 13.5 rounds
  // to 14 and passes; 14.5 rounds to 15 and is refused.
  if (rounded == 14) return std::nullopt;
  if (rounded == 18 || rounded == 24) return static_cast<int>(rounded);
  accepted = false;
  return std::nullopt;
}

// Missing attributes read as plain body text. Line styles shrink to on or off, so a double
// underline becomes a simple one.
void fillFontAndLines(const TextAttributes& attrs, NoteRichRun& run) {
  const platform::TextFont font = attrs.font.value_or(platform::TextFont{kBodyPointSize});
  run.bold = font.bold;
  run.italic = font.italic;
  run.underline = attrs.underlineStyle.value_or(0) != 0;
  run.strikethrough = attrs.strikethroughStyle.value_or(0) != 0;
}

// The strict reading of one stretch: none as soon as something does not fit a run. A colour that
// is not given by components, such as the label colour, leaves the run without a colour and is no
// failure.
std::optional<NoteRichRun> style(const TextAttributes& attrs) {
  if (hasForeignKeys(attrs)) return std::nullopt;
  if (attrs.paragraphStyle && judgeParagraph(*attrs.paragraphStyle) != ParagraphVerdict::accepted) return std::nullopt;
  NoteRichRun run;
  fillFontAndLines(attrs, run);
  if (attrs.foregroundColor && attrs.foregroundColor->kind == platform::TextColor::Kind::components) {
    run.colorHex = hexOf(attrs.foregroundColor->components);
    if (!run.colorHex) return std::nullopt;
  }
  bool accepted = false;
  run.sizePx = noteSize(attrs.font ? attrs.font->pointSize : kBodyPointSize, accepted);
  if (!accepted) return std::nullopt;
  return run;
}

// Reads the same attributes as style, but keeps what fits and marks the rest as dropped instead of
// failing.
StyleResult lenientStyle(const TextAttributes& attrs) {
  StyleResult result;
  if (hasForeignKeys(attrs)) result.dropped = true;
  if (attrs.paragraphStyle && judgeParagraph(*attrs.paragraphStyle) != ParagraphVerdict::accepted) {
    result.dropped = true;
  }
  NoteRichRun& run = result.run;
  fillFontAndLines(attrs, run);
  if (attrs.foregroundColor && attrs.foregroundColor->kind == platform::TextColor::Kind::components) {
    const std::optional<std::string> hex = hexOf(attrs.foregroundColor->components);
    if (!hex) {
      result.dropped = true;
    } else if (*hex != "#000000" && *hex != "#FFFFFF") {
      run.colorHex = hex;
    }
  }
  bool accepted = false;
  run.sizePx = noteSize(attrs.font ? attrs.font->pointSize : kBodyPointSize, accepted);
  if (!accepted) result.dropped = true;
  // Set last so that the link colour replaces the text's own. The link itself was already counted
  // as dropped by hasForeignKeys.
  if (attrs.link) run.colorHex = kLinkColorHex;
  return result;
}

bool sameStyle(const NoteRichRun& a, const NoteRichRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strikethrough == b.strikethrough &&
         a.colorHex == b.colorHex && a.sizePx == b.sizePx;
}

// Neighbouring stretches of equal style become one run. Stretches can differ in things a run does
// not hold, such as a link address.
void appendCoalescing(std::vector<NoteRichRun>& line, NoteRichRun run) {
  if (!line.empty() && sameStyle(line.back(), run)) {
    line.back().text += run.text;
    return;
  }
  line.push_back(std::move(run));
}

// Splits at LF: every piece after the first starts a new line; empty pieces add no run.
// Answers the last piece.
std::string appendPieces(NoteRichLines& lines, std::string_view part, const NoteRichRun& templateRun) {
  std::string_view last;
  bool first = true;
  while (true) {
    // Without a line feed, lf is npos and substr takes the whole rest. "a", LF gives the pieces
    // "a" and an empty one, so the text ends on a new empty line.
    const std::size_t lf = part.find('\n');
    const std::string_view piece = part.substr(0, lf);
    if (!first) lines.emplace_back();
    first = false;
    if (!piece.empty()) {
      NoteRichRun run = templateRun;
      run.text = std::string(piece);
      appendCoalescing(lines.back(), std::move(run));
    }
    last = piece;
    if (lf == std::string_view::npos) break;
    part.remove_prefix(lf + 1);
  }
  return std::string(last);
}

std::optional<std::string> linkURLString(const platform::TextLink& link) {
  if (link.kind == platform::TextLink::Kind::other) return std::nullopt;
  return link.text;
}

// Removes each attachment character and keeps the text around it. At the last round substr appends
// the whole remainder.
std::string withoutAttachments(std::string_view text) {
  std::string out;
  while (true) {
    const std::size_t at = text.find(platform::kAttachmentCharacter);
    out.append(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + platform::kAttachmentCharacter.size());
  }
}

TextAttributes attributes(const NoteRichRun& run) {
  TextAttributes attrs;
  attrs.font = platform::TextFont{run.sizePx ? static_cast<double>(*run.sizePx) : kBodyPointSize, run.bold, run.italic};
  if (run.underline) attrs.underlineStyle = 1;
  if (run.strikethrough) attrs.strikethroughStyle = 1;
  // A missing or unreadable colour becomes the label colour, which style reads back as no colour.
  const std::optional<RGBComponents> rgb = run.colorHex ? rgbFromHex(*run.colorHex) : std::nullopt;
  attrs.foregroundColor = rgb ? platform::TextColor::rgb(platform::Color{rgb->r, rgb->g, rgb->b, 1})
                              : platform::TextColor::catalog(platform::NamedColor::label);
  return attrs;
}

}  // namespace

std::optional<NoteRichLines> richRuns(const AttributedString& text) {
  NoteRichLines lines(1);
  bool failed = false;
  const std::string& whole = text.string();
  text.enumerateAttributes([&](const TextAttributes& attrs, platform::TextRange range) {
    // The flag makes the remaining stretches pass without work, and the lines collected so far are
    // discarded at the end.
    if (failed) return;
    const std::optional<NoteRichRun> templateRun = style(attrs);
    const std::string_view part = std::string_view(whole).substr(range.location, range.length);
    if (!templateRun || part.find(platform::kAttachmentCharacter) != std::string_view::npos) {
      failed = true;
      return;
    }
    (void)appendPieces(lines, part, *templateRun);
  });
  if (failed) return std::nullopt;
  return lines;
}

LenientResult lenientRuns(const AttributedString& text) {
  LenientResult result{NoteRichLines(1), false};
  std::vector<std::string> links;
  const std::string& whole = text.string();
  text.enumerateAttributes([&](const TextAttributes& attrs, platform::TextRange range) {
    const StyleResult styled = lenientStyle(attrs);
    if (styled.dropped) result.dropped = true;
    std::string part(std::string_view(whole).substr(range.location, range.length));
    if (part.find(platform::kAttachmentCharacter) != std::string::npos) {
      result.dropped = true;
      part = withoutAttachments(part);
    }
    const std::string lastPiece = appendPieces(result.lines, part, styled.run);
    if (!attrs.link) return;
    const std::optional<std::string> url = linkURLString(*attrs.link);
    // An address that equals the visible text is not repeated below. For link text spanning
    // several lines only its last piece is compared.
    if (!url || url->empty() || *url == lastPiece) return;
    // A link split into several stretches, or used twice, is listed once, in order of first
    // appearance.
    if (std::ranges::find(links, *url) == links.end()) links.push_back(*url);
  });
  if (!links.empty()) {
    // One empty line separates the pasted text from the addresses.
    result.lines.emplace_back();
    for (const std::string& url : links) {
      NoteRichRun run;
      run.text = url;
      run.colorHex = kLinkColorHex;
      result.lines.push_back({run});
    }
  }
  return result;
}

AttributedString attributedString(const NoteRichLines& lines) {
  AttributedString text;
  TextAttributes lineBreak;
  lineBreak.font = platform::TextFont{kBodyPointSize};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines only, so three lines get two. Read back by richRuns, a break starts
    // a new line and adds no run.
    if (i > 0) text.append("\n", lineBreak);
    for (const NoteRichRun& run : lines[i]) {
      if (!run.text.empty()) text.append(run.text, attributes(run));
    }
  }
  return text;
}

}  // namespace NotesRichText
