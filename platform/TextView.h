#pragma once

#include "platform/AttributedText.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"
#include "platform/TextEditingResponder.h"
#include "platform/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Menu;
class Pasteboard;
class ScrollView;
class Timer;
class WorkItem;

// The moves a text view's key bindings make of keys, which its owner may take over.
enum class TextViewCommand { cancelOperation, deleteBackward };

// A multi-line text view over attributed text storage, as the system's: editable or not,
// selectable or not, plain or rich. A blinking caret and the selection (drawn in the
// selected-text colour, grey while the window is not key) move by the arrows (by character,
// laid-out line keeping the caret's x, word with Option, line and text ends with Command),
// clicks, drags and double and triple clicks; Shift extends. Typing, paste and drops go in at
// the caret; cut, copy, paste, select all, and undo and redo of each edit (a typing run is one).
// Lines wrap at the text container's width, which follows the view's width; inside a scroll
// view the view grows with its text and the caret is kept in view. Layout is kept per paragraph,
// so an edit lays out again only the paragraph it is in and drawing touches only what shows.
// Ranges are bytes of the UTF-8 text. Main thread only.
class TextView : public View, public TextEditingResponder {
 public:
  explicit TextView(const Rect& frame = Rect::make(0, 0, 280, 160));
  ~TextView() override;

  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  // An editable view is always selectable.
  bool isSelectable() const { return selectable_ || editable_; }
  void setSelectable(bool selectable);
  bool isRichText() const { return richText_; }
  void setRichText(bool rich) { richText_ = rich; }
  const TextFont& font() const { return font_; }
  void setFont(const TextFont& font);
  Size textContainerInset() const { return inset_; }
  void setTextContainerInset(Size inset);
  // Whether the text container follows the view's width (lines wrap there); else lines run on.
  bool widthTracksTextView() const { return widthTracksView_; }
  void setWidthTracksTextView(bool tracks);
  // Whether the view's height follows its text inside its scroll view (never less than what shows).
  bool isVerticallyResizable() const { return verticallyResizable_; }
  void setVerticallyResizable(bool resizable);
  // Whether a long paragraph of a view that is not editable is laid out off the main thread
  // (shown once it is); else every paragraph is laid out where it is first needed.
  static constexpr std::size_t kBackgroundLayoutBytes = 16 * 1024;
  bool isBackgroundLayoutEnabled() const { return backgroundLayout_; }
  void setBackgroundLayoutEnabled(bool enabled) { backgroundLayout_ = enabled; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  const DynamicColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(DynamicColor color) { backgroundColor_ = color; }

  AttributedString& textStorage() { return storage_; }
  const AttributedString& textStorage() const { return storage_; }
  const std::string& string() const { return storage_.string(); }
  // Replaces the whole text without asking or announcing, as loading does; what could be undone
  // goes, so undoing never passes the loaded text.
  void setString(std::string text);
  void setAttributedString(AttributedString text);

  // At least one range; an empty range is a caret.
  const std::vector<TextRange>& selectedRanges() const { return selectedRanges_; }
  void setSelectedRanges(std::vector<TextRange> ranges);
  void setSelectedRange(TextRange range) { setSelectedRanges({range}); }
  // The first range with its direction: where it was started and where it was extended to.
  TextEditingLogic::Selection selection() const { return selection_; }
  const TextAttributes& typingAttributes() const { return typingAttributes_; }
  void setTypingAttributes(TextAttributes attributes) { typingAttributes_ = std::move(attributes); }

  // Asked before a change of `ranges` (to `replacements`, one per range, when known); the
  // change does not happen on false.
  std::function<bool(const std::vector<TextRange>& ranges, const std::vector<std::string>* replacements)>
      shouldChangeTextInRanges;
  std::function<void()> onTextDidChange;
  // Asked first for each command a key makes (Escape also while not editable); true when the
  // owner took it.
  std::function<bool(TextViewCommand)> doCommandBy;
  // A click (not a drag) on text with a link attribute: the link and the byte it was found at.
  std::function<void(const TextLink& link, std::size_t at)> clickedOnLink;
  // Deletes the selection, or the character before the caret.
  bool deleteBackward();

  // Every change of the storage goes between these two: the first asks (and notes what the
  // ranges hold, for undo and layout), the second lays out and announces.
  bool shouldChangeText(const std::vector<TextRange>& ranges, const std::vector<std::string>* replacements);
  void didChangeText();

  // Types text over the selection with the typing attributes, as the keyboard does.
  bool insertText(std::string_view text);
  // Reads the pasteboard into the selection: the standard reads plain text.
  virtual bool readSelection(Pasteboard& pasteboard);
  // Writes the selection to the pasteboard as plain text.
  virtual bool writeSelection(Pasteboard& pasteboard);
  bool paste();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  bool performEditCommand(TextEditingLogic::Command command) override;
  bool validateEditCommand(TextEditingLogic::Command command) const override;

  // The context menu holds Cut, Copy and Paste (each enabled when it would act); subclasses
  // hear it open and close.
  virtual void willOpenMenu(Menu& menu, const Event& event);
  virtual void didCloseMenu(Menu& menu, const Event* event);
  // Opens the view's context menu at the event, until it is chosen from or dismissed.
  void showContextMenu(const Event& event);

  // Layout, in the view's space (top-left, y down): the laid-out lines as byte ranges of the
  // text (without the spaces a wrap leaves at a line's end), the character nearest a point, and
  // where the caret is drawn.
  std::vector<TextRange> lineRanges() const;
  // The laid-out lines that show (in the scroll view's visible part, else the bounds).
  std::vector<TextRange> visibleLineRanges() const;
  std::size_t characterIndexForPoint(Point inView) const;
  Rect caretRect() const;
  // The height the laid-out text takes, insets included.
  double usedHeight() const;
  // Whether the caret is drawn now: an empty selection, the view the key window's first
  // responder, and the blink in its on phase.
  bool isCaretShown() const;
  void scrollRangeToVisible(TextRange range);

  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() const override { return isSelectable(); }
  void mouseDown(const Event& event) override;
  void rightMouseDown(const Event& event) override;
  bool keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  // The I-beam over selectable text, the pointing hand over its links.
  void resetCursorRects() override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  void didResize(Size oldSize) override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void viewDidMoveToWindow() override;

 private:
  struct Piece {
    std::size_t start = 0;  // bytes of the text, absolute once read through `line`
    std::size_t end = 0;
    double x = 0;
    double width = 0;
    Font font;
    TextAttributes attributes;
  };
  struct Line {
    std::size_t start = 0;      // from the paragraph's start
    std::size_t drawnEnd = 0;   // end of what is drawn, from the paragraph's start
    double top = 0;             // from the paragraph's top
    double height = 0;
    double ascent = 0;
    double width = 0;
    std::vector<Piece> pieces;  // offsets from the paragraph's start
  };
  // Paragraphs are laid out when first needed (drawn, or where the caret goes) and, a few at a
  // time, while the program is idle; until then their height is estimated from their length.
  struct Paragraph {
    std::size_t start = 0;  // bytes; its end is the next paragraph's start less its line break
    std::size_t length = 0;
    double top = 0;         // from the container's top
    double height = 0;
    bool laid = false;
    bool pending = false;  // being laid out off the main thread
    std::vector<Line> lines;
  };
  // What a paragraph's lines are made from, copied out of the storage so a worker may break it.
  struct LineSource {
    std::size_t from = 0;
    std::size_t to = 0;
    double width = 0;
    bool valid = true;
    std::vector<TextSpan> spans;
    std::vector<std::pair<TextRange, TextAttributes>> runs;
  };
  // A line found for an offset or a point: its paragraph and its index there.
  struct LineAt {
    std::size_t paragraph = 0;
    std::size_t line = 0;
  };
  struct UndoStep {
    TextRange range;  // in the text after the edit
    AttributedString removed;
    AttributedString inserted;
    TextEditingLogic::Selection before;
    TextEditingLogic::Selection after;
    bool typing = false;
  };
  struct PendingChange {
    TextRange range;
    AttributedString removed;
    std::size_t lengthBefore = 0;
    TextEditingLogic::Selection selection;
  };

  double containerWidth() const;
  Font fontOf(const TextAttributes& attributes) const;
  Paragraph layOutParagraph(std::size_t start, std::size_t length) const;
  std::size_t drawnLength(std::size_t start, std::size_t length) const;
  // The lines of bytes [from, to) of the paragraph at `paragraphStart`, `from` starting a line.
  std::vector<Line> layOutLines(std::size_t paragraphStart, std::size_t from, std::size_t to) const;
  LineSource sourceOf(std::size_t paragraphStart, std::size_t from, std::size_t to) const;
  static std::vector<ParagraphLine> breakSource(const LineSource& source);
  std::vector<Line> linesOf(std::size_t paragraphStart, const LineSource& source, const std::vector<ParagraphLine>& laid) const;
  void layOutInBackground(std::size_t index);
  // Puts a laid-out paragraph in place, moving those after it by its change of height.
  void install(std::size_t index, Paragraph made) const;
  // Tops and height from the lines (one empty line for an empty paragraph).
  void stackLines(Paragraph& paragraph) const;
  // After an edit inside one laid-out paragraph: only the lines it changed are laid out again.
  bool relayOutLines(std::size_t index, std::size_t location, std::size_t removed, std::size_t inserted);
  Paragraph estimatedParagraph(std::size_t start, std::size_t length) const;
  // Lays out the paragraph if it is not yet, moving those after it by the change of height.
  void ensureLaidOut(std::size_t index) const;
  void scheduleIdleLayout() const;
  void layOutWhileIdle();
  void layOutAll();
  // Lays out again the paragraphs bytes [location, location + removed) of the old text were in.
  void relayout(std::size_t location, std::size_t removed, std::size_t inserted);
  void placeParagraphs(std::size_t from);
  void fitHeight();
  LineAt lineForOffset(std::size_t offset) const;
  LineAt lineForY(double y) const;
  std::optional<LineAt> neighbour(LineAt at, int step) const;
  double lineTop(LineAt at) const;
  const Line& lineOf(LineAt at) const { return paragraphs_[at.paragraph].lines[at.line]; }
  std::size_t lineEnd(LineAt at) const;
  double xOfOffset(LineAt at, std::size_t offset) const;
  std::size_t offsetAtX(LineAt at, double x) const;

  ScrollView* enclosingScrollView() const;
  // The part that shows: the scroll view's visible part of it, else the bounds.
  Rect shownRect() const;
  void setEditingSelection(TextEditingLogic::Selection selection, bool keepGoalX = false);
  void moveBy(const TextEditingLogic::KeyCommand& command);
  void scrollBy(TextEditingLogic::Move move);
  void scrollCaretToVisible();
  // Makes `next` the text (plain edits), as one undoable step.
  bool commitPlainEdit(const TextEditingLogic::State& next, bool typing);
  bool replaceRange(TextRange range, std::string_view text, bool typing,
                    std::optional<std::size_t> caretAfter = std::nullopt);
  void recordUndo(UndoStep step);
  void applyUndo(bool undo);
  std::optional<std::pair<TextLink, std::size_t>> linkAt(std::size_t offset) const;
  void extendDrag(std::size_t offset);
  void restartBlink();
  bool isKeyResponder() const;

  bool editable_ = true;
  bool selectable_ = true;
  bool richText_ = true;
  bool widthTracksView_ = true;
  bool verticallyResizable_ = true;
  bool drawsBackground_ = false;
  bool backgroundLayout_ = false;
  // Counts the storage's changes, so a worker's late lines for an old text are dropped.
  std::uint64_t generation_ = 0;
  DynamicColor backgroundColor_ = NamedColor::textBackground;
  TextFont font_{13};
  Size inset_{0, 0};
  AttributedString storage_;
  std::vector<TextRange> selectedRanges_{TextRange{}};
  TextEditingLogic::Selection selection_;
  TextAttributes typingAttributes_;
  std::unique_ptr<Menu> menu_;

  mutable std::vector<Paragraph> paragraphs_;
  mutable bool heightStale_ = false;
  mutable std::shared_ptr<WorkItem> idleLayout_;
  double laidWidth_ = -1;
  std::optional<double> goalX_;
  std::optional<PendingChange> pending_;
  bool typingNow_ = false;
  bool typingRun_ = false;
  std::vector<UndoStep> undo_;
  std::vector<UndoStep> redo_;
  // While a drag selects: the selection the press made, which the drag's end extends from.
  std::optional<TextEditingLogic::Selection> dragOrigin_;
  int dragClicks_ = 1;
  std::shared_ptr<Timer> blink_;
  bool caretOn_ = true;
  std::uint64_t keyWatch_ = 0;
};

}  // namespace platform
