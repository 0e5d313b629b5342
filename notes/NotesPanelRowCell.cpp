/*
 * Draws a note's title, preview and optional shortcut, with textWidth giving draw and describe the
 * same room for the title.
 */
#include "notes/NotesPanelRowCell.h"

#include "notes/NotesRowText.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

namespace {

// This 14 and the 6 below match the Layout values in the constructor, so both places have to
// change together.
constexpr double kTextX = 14;
constexpr double kTextTrail = 6;
constexpr double kRightInset = 12;
constexpr double kShortcutGap = 12;

}  // namespace

bool NotesPanelRowCell::drawsSelected() const {
  const auto* rowView = dynamic_cast<const platform::TableRowView*>(superview());
  // A selected row that is not emphasized keeps the ordinary text colours.
  return rowView && rowView->isSelected() && rowView->isEmphasized();
}

double NotesPanelRowCell::textWidth() const {
  double right = frame().width() - kRightInset;
  if (shortcut) {
    // The shortcut takes its measured width and a gap from the texts: a 320 pt cell with a 20 pt
    // shortcut leaves 320 - 12 - 20 - 12 - 14 - 6 = 256, and 288 without one.
    right -= platform::TextLayout::width("\u2318" + std::to_string(*shortcut), NotesRowText::kShortcutFont) + kShortcutGap;
  }
  return right - kTextX - kTextTrail;
}

void NotesPanelRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const platform::AppearanceName appearance = effectiveAppearance();
  const bool selected = drawsSelected();
  const platform::Color primary =
      platform::Appearance::resolve(selected ? NamedColor::alternateSelectedControlText : NamedColor::label, appearance);
  const platform::Color secondary = platform::Appearance::resolve(
      selected ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel, appearance);
  const double height = frame().height();
  if (shortcut) NotesRowText::drawShortcut(canvas, *shortcut, frame().width() - kRightInset, height, secondary);
  NotesRowText::drawTitleAndPreview(canvas, titleText, previewText, kTextX, textWidth(), height, primary, secondary);
}

std::string NotesPanelRowCell::describe() const {
  std::string out = View::describe() + " \"" + NotesRowText::truncate(titleText, NotesRowText::kTitleFont, textWidth()) + "\"";
  if (!previewText.empty()) out += " preview=\"" + previewText + "\"";
  if (shortcut) out += " \u2318" + std::to_string(*shortcut);
  return out;
}
