#include "notes/NotesRowCell.h"

#include "notes/NotesRowText.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"

namespace {

constexpr double kSymbolX = 14;
constexpr double kSymbolSide = 16;
constexpr double kRightInset = 12;
constexpr double kShortcutGap = 12;

}  // namespace

bool NotesRowCell::drawsSelected() const {
  const auto* rowView = dynamic_cast<const platform::TableRowView*>(superview());
  return rowView && rowView->isSelected() && rowView->isEmphasized();
}

double NotesRowCell::textWidth() const {
  double right = frame().width() - kRightInset;
  if (shortcut) {
    right -= platform::TextLayout::width("\u2318" + std::to_string(*shortcut), NotesRowText::kShortcutFont) + kShortcutGap;
  }
  return right - layout_.textX - layout_.textTrail;
}

void NotesRowCell::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const platform::AppearanceName appearance = effectiveAppearance();
  const bool selected = drawsSelected();
  const platform::Color primary =
      platform::Appearance::resolve(selected ? NamedColor::alternateSelectedControlText : NamedColor::label, appearance);
  const platform::Color secondary = platform::Appearance::resolve(
      selected ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel, appearance);
  const double height = frame().height();
  if (shortcut) NotesRowText::drawShortcut(canvas, *shortcut, frame().width() - kRightInset, height, secondary);
  if (layout_.showsSymbol) {
    if (const auto symbol = platform::SymbolCatalogue::symbol("note.text", 13); symbol && symbol->image) {
      const platform::Rect square = platform::Rect::make(kSymbolX, height / 2 - kSymbolSide / 2, kSymbolSide, kSymbolSide);
      canvas.drawImageTinted(*symbol->image, square, secondary);
    }
  }
  NotesRowText::drawTitleAndPreview(canvas, titleText, previewText, layout_.textX, textWidth(), height, primary, secondary);
}

std::string NotesRowCell::describe() const {
  std::string out = View::describe() + " \"" + NotesRowText::truncate(titleText, NotesRowText::kTitleFont, textWidth()) + "\"";
  if (!previewText.empty()) out += " preview=\"" + previewText + "\"";
  if (shortcut) out += " \u2318" + std::to_string(*shortcut);
  return out;
}
