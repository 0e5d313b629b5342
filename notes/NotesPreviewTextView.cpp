/*
 * Handles the keyboard toggles, pastes and context menu reports of a text view. A toggle decides
 * on or off once from a single probe, then changes either the typing attributes or the selected
 * ranges of the text storage. A paste goes from the pasteboard to attributed text, through lenient
 * note runs and back to attributed text, so the storage receives only styles a run can carry. Both
 * kinds of storage edit ask shouldChangeText first and call didChangeText afterwards.
 */
#include "notes/NotesPreviewTextView.h"

#include "notes/NotesRichText.h"
#include "platform/Event.h"
#include "platform/Pasteboard.h"

#include <algorithm>

namespace {

constexpr double kBodyPointSize = 14;

// Text without a font counts as neither bold nor italic, and any underline style other than 0
// counts as underlined.
bool isOn(const platform::TextAttributes& probe, NotesPreviewTextView::InlineToggle toggle) {
  switch (toggle) {
    case NotesPreviewTextView::InlineToggle::bold:
      return probe.font && probe.font->bold;
    case NotesPreviewTextView::InlineToggle::italic:
      return probe.font && probe.font->italic;
    case NotesPreviewTextView::InlineToggle::underline:
      return probe.underlineStyle.value_or(0) != 0;
  }
  return false;
}

// The system family has every trait at every size, so the toggled font always exists.
platform::TextFont toggledFont(platform::TextFont font, NotesPreviewTextView::InlineToggle toggle, bool on) {
  if (toggle == NotesPreviewTextView::InlineToggle::bold) font.bold = on;
  if (toggle == NotesPreviewTextView::InlineToggle::italic) font.italic = on;
  return font;
}

// Turning underline off writes an explicit 0, which isOn reads as off. Text with no font is given
// the body font first, so there is a font to carry the trait.
void applyToAttributes(platform::TextAttributes& attrs, NotesPreviewTextView::InlineToggle toggle, bool on) {
  if (toggle == NotesPreviewTextView::InlineToggle::underline) {
    attrs.underlineStyle = on ? 1 : 0;
    return;
  }
  attrs.font = toggledFont(attrs.font.value_or(platform::TextFont{kBodyPointSize}), toggle, on);
}

// The characters of the pasteboard as attributed text: the first readable of RTFD, RTF,
// HTML and plain text.
std::optional<platform::AttributedString> pastedText(platform::Pasteboard& pasteboard) {
  // A type that is present but cannot be deserialized does not end the search: unreadable RTFD
  // still lets RTF, then HTML, then plain text be tried.
  for (const std::string_view type : {platform::Pasteboard::typeRTFD, platform::Pasteboard::typeRTF}) {
    if (const auto bytes = pasteboard.data(type)) {
      if (auto text = platform::AttributedString::deserialize(*bytes)) return text;
    }
  }
  if (const auto html = pasteboard.data(platform::Pasteboard::typeHTML)) {
    if (auto text = platform::AttributedString::fromHTML(*html)) return text;
  }
  if (const auto plain = pasteboard.string()) return platform::AttributedString(*plain);
  return std::nullopt;
}

}  // namespace

NotesPreviewTextView::NotesPreviewTextView(const platform::Rect& frame) : TextView(frame) {}

bool NotesPreviewTextView::performKeyEquivalent(const platform::Event& event) {
  // Masking keeps other modifier bits, such as Caps Lock, out of the comparison. The match is
  // exact, so Shift+Command+B goes to the base class.
  const std::uint64_t modifiers = event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  if (isEditable() && isRichText() && modifiers == platform::ModifierFlag::command) {
    if (event.charactersIgnoringModifiers == "b") {
      applyInlineToggle(InlineToggle::bold);
      return true;
    }
    if (event.charactersIgnoringModifiers == "i") {
      applyInlineToggle(InlineToggle::italic);
      return true;
    }
    if (event.charactersIgnoringModifiers == "u") {
      applyInlineToggle(InlineToggle::underline);
      return true;
    }
  }
  return TextView::performKeyEquivalent(event);
}

void NotesPreviewTextView::applyInlineToggle(InlineToggle toggle) {
  if (!isEditable() || !isRichText()) return;
  const std::vector<platform::TextRange> ranges = selectedRanges();
  const bool hasSelection = std::ranges::any_of(ranges, [](const platform::TextRange& r) { return r.length > 0; });
  const platform::TextRange first = ranges.front();
  // The first range decides for the whole selection: if it starts bold and a second range is
  // plain, both end up not bold. An empty first range is judged by the typing attributes.
  const platform::TextAttributes probe =
      first.length > 0 ? textStorage().attributes(first.location) : typingAttributes();
  const bool turnOn = !isOn(probe, toggle);

  if (!hasSelection) {
    platform::TextAttributes typing = typingAttributes();
    applyToAttributes(typing, toggle, turnOn);
    setTypingAttributes(std::move(typing));
    return;
  }
  // A refusal must come before any range is touched. No replacement strings are passed because
  // only attributes change.
  if (!shouldChangeText(ranges, nullptr)) return;
  for (const platform::TextRange& range : ranges) {
    if (range.length == 0) continue;
    textStorage().modifyAttributes(range, [&](platform::TextAttributes& attrs) { applyToAttributes(attrs, toggle, turnOn); });
  }
  didChangeText();
}

bool NotesPreviewTextView::readSelection(platform::Pasteboard& pasteboard) {
  if (!isEditable() || !isRichText()) return TextView::readSelection(pasteboard);
  const std::optional<platform::AttributedString> pasted = pastedText(pasteboard);
  // With nothing readable the text stays as it was, yet the paste counts as handled and the owner
  // hears that content was dropped.
  if (!pasted) {
    if (onPasteSanitized) onPasteSanitized(true);
    return true;
  }
  const NotesRichText::LenientResult runs = NotesRichText::lenientRuns(*pasted);
  const platform::AttributedString sanitized = NotesRichText::attributedString(runs.lines);
  const platform::TextRange range = selectedRanges().front();
  const std::vector<std::string> replacement{sanitized.string()};
  if (!shouldChangeText({range}, &replacement)) return false;
  textStorage().replace(range, sanitized);
  // The caret goes just behind the inserted text: 5 characters pasted at 10 leave it at 15.
  setSelectedRange(platform::TextRange{range.location + sanitized.length(), 0});
  didChangeText();
  if (onPasteSanitized) onPasteSanitized(runs.dropped);
  return true;
}

void NotesPreviewTextView::willOpenMenu(platform::Menu& menu, const platform::Event& event) {
  TextView::willOpenMenu(menu, event);
  if (onContextMenuOpenChange) onContextMenuOpenChange(true);
}

void NotesPreviewTextView::didCloseMenu(platform::Menu& menu, const platform::Event* event) {
  TextView::didCloseMenu(menu, event);
  if (onContextMenuOpenChange) onContextMenuOpenChange(false);
}
