#pragma once

#include "platform/Canvas.h"
#include "platform/FocusRingType.h"
#include "platform/TextEditingResponder.h"
#include "platform/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TextAlignment { natural, left, center, right };
enum class LineBreakMode { wordWrapping, charWrapping, clipping, truncatingTail, truncatingMiddle };

// A text field: a label when it is not editable, an input field when it is. Text is measured
// in the fixed family, so sizes are exact. Labels keep 2 pt of padding at each side. While it
// edits in the key window a field draws the focus ring its focus ring type asks for.
// Editable fields edit as the system's do: a caret and a selection that clicks, arrows (with
// Shift, Option and Command), Home and End move; Delete and Forward Delete by character;
// cut, copy and paste through the general pasteboard, select all, and undo of the last edit.
class TextField : public View, public TextEditingResponder {
 public:
  static constexpr double kPadding = 2;

  TextField() = default;
  explicit TextField(const Rect& frame) : View(frame) {}

  // A one-line label: not editable, not selectable, no border or background.
  static std::unique_ptr<TextField> label(std::string text);
  // A label that wraps at word boundaries onto as many lines as it needs.
  static std::unique_ptr<TextField> wrappingLabel(std::string text);
  // An editable, bordered field with a background.
  static std::unique_ptr<TextField> field(std::string text = "");

  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string text);
  const std::string& placeholderString() const { return placeholder_; }
  void setPlaceholderString(std::string text) { placeholder_ = std::move(text); }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = font; }
  const DynamicColor& textColor() const { return textColor_; }
  void setTextColor(DynamicColor color) { textColor_ = color; }
  const DynamicColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(DynamicColor color) { backgroundColor_ = color; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_ || editable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment) { alignment_ = alignment; }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
  // The ring drawn while the field has the keyboard; `none` draws none.
  FocusRingType focusRingType() const { return focusRingType_; }
  void setFocusRingType(FocusRingType type) {
    focusRingType_ = type;
    setNeedsDisplay();
  }
  // 0: as many lines as the text needs.
  int maximumNumberOfLines() const { return maxLines_; }
  void setMaximumNumberOfLines(int lines) { maxLines_ = lines < 0 ? 0 : lines; }
  // The width at which a wrapping label breaks its lines for its natural size; 0 for none.
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width > 0 ? width : 0; }

  // The selected part of the text as byte offsets; none when nothing is selected.
  struct Selection {
    std::size_t start = 0;
    std::size_t length = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  std::optional<Selection> selection() const;
  // Selects all the text, as a field that takes the focus does.
  void selectText();
  // Selects bytes from `start`, clamped to the text; a length of 0 places the insertion point.
  void setSelection(Selection selection);
  // Replaces the selection with `text` as typing does (appends without one), leaves the
  // insertion point after it and reports the change; answers where the text went.
  std::size_t insertText(std::string_view text);
  // The Edit menu's commands; the editing keys come to the same place.
  bool performEditCommand(TextEditingLogic::Command command) override;
  bool validateEditCommand(TextEditingLogic::Command command) const override;

  // Return in an editable field; and every change the user types.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setOnTextChange(std::function<void()> onChange) { onTextChange_ = std::move(onChange); }

  // The rectangle the text is drawn, edited and clicked in, for the field's whole rectangle
  // `bounds` as drawn (top-left, y down, as the system's text fields are flipped): by default
  // the bounds less the field's insets. A field that sets its own text inset answers its own,
  // so that the text stays in place when editing starts.
  virtual Rect drawingRectForBounds(const Rect& bounds) const;

  bool wraps() const;
  // The lines as drawn in `width` (the frame's width when none is given).
  std::vector<std::string> layoutLines(std::optional<double> width = std::nullopt) const;
  // The size the text needs at `width` with no limit on height (the cell's size for bounds).
  Size cellSize(double width) const;

  Size intrinsicContentSize() const override;
  Size fittingSize() const override;
  bool acceptsFirstResponder() const override { return enabled_ && isSelectable(); }
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  // What the field shows in place of its text, or of a part of it: secure fields show bullets.
  std::string displayedText() const { return displayedForm(text_); }
  virtual std::string displayedForm(std::string_view text) const { return std::string(text); }
  // Secure fields keep their text on the pasteboard's side and their word breaks to themselves.
  virtual bool allowsCopying() const { return true; }
  virtual TextEditingLogic::WordBreaks wordBreaks() const { return TextEditingLogic::WordBreaks::shown; }
  void didBecomeFirstResponder() override;
  // Room kept free at each side of the text.
  virtual double horizontalInset() const;
  double verticalInset() const;

  // A click in the text whose byte `from` is drawn at `textX`: places the caret among the
  // characters of bytes [from, to), extends the selection with Shift, and a double click
  // selects the word.
  void placeCaretForClick(const Event& event, double textX, std::size_t from = 0,
                          std::size_t to = std::string::npos);
  // Typing: runs of typed text are undone together.
  void typeText(std::string_view text);
  // Pasted text goes in here; the token field makes tokens of its commas.
  virtual void insertPastedText(std::string_view text);
  // Whether the field draws its caret and selection now: it has the keyboard in the key window.
  bool showsEditing() const;
  // The editing state, with the insertion point at the end while nothing is selected.
  TextEditingLogic::State editingState() const;
  TextEditingLogic::Selection editingSelection() const;
  // Width of bytes [from, to) of the text as drawn (both on character boundaries).
  double displayedWidth(std::size_t from, std::size_t to) const;
  // The first character boundary at or after which the text from `from` is wider than `width`,
  // or the text's end.
  std::size_t reach(std::size_t from, double width) const;
  // The ring the focus ring type asks for, round the field's frame (drawn just inside it),
  // while the field edits in the key window.
  void drawFocusRing(Canvas& canvas) const;

 private:
  enum class EditKind { typing, other };
  // Makes `next` the text and selection, recording the edit for undo and reporting it.
  void commitEdit(TextEditingLogic::State next, EditKind kind);
  void restore(TextEditingLogic::State state);
  void setEditingSelection(TextEditingLogic::Selection selection);
  // Where a line of this width starts in the text rectangle, by the alignment.
  double alignedTextX(double lineWidth, const Rect& textRect) const;
  Rect textRect() const { return drawingRectForBounds(Rect::make(0, 0, frame().width(), frame().height())); }
  // The part of a one-line text that shows: bytes [from, to) on character boundaries, byte
  // `from` drawn at `x`; while the field edits, scrolled so the caret stays in view. Only the
  // text around what shows is measured, so a long text costs what its visible part costs.
  struct VisibleRun {
    std::size_t from = 0;
    std::size_t to = 0;
    double x = 0;
  };
  VisibleRun editingRun() const;
  void drawEditingLine(Canvas& canvas, const Rect& textRect, double top, Color color);
  bool performKeyCommand(const TextEditingLogic::KeyCommand& command);

  std::string text_;
  std::string placeholder_;
  Font font_{13, FontWeight::regular};
  DynamicColor textColor_ = NamedColor::label;
  DynamicColor backgroundColor_ = NamedColor::textBackground;
  bool drawsBackground_ = false;
  bool bordered_ = false;
  bool editable_ = false;
  bool selectable_ = false;
  bool enabled_ = true;
  TextAlignment alignment_ = TextAlignment::natural;
  LineBreakMode lineBreakMode_ = LineBreakMode::clipping;
  FocusRingType focusRingType_ = FocusRingType::defaultType;
  int maxLines_ = 1;
  double preferredMaxLayoutWidth_ = 0;
  std::optional<TextEditingLogic::Selection> selection_;
  // One edit back and, after an undo, one forward; typing in a row counts as one edit.
  std::optional<TextEditingLogic::State> undoState_;
  std::optional<TextEditingLogic::State> redoState_;
  bool typingRun_ = false;
  std::function<void()> action_;
  std::function<void()> onTextChange_;
};

}  // namespace platform
