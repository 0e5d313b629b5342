#pragma once

#include "platform/AttributedText.h"
#include "platform/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Menu;
class Pasteboard;

// The moves a text view's key bindings make of keys, which its owner may take over.
enum class TextViewCommand { cancelOperation, deleteBackward };

// A multi-line text view over attributed text storage: editable or not, plain or rich, with
// several selected ranges, typing attributes for what is typed next, a permission check
// before each change and an announcement after it. Ranges are bytes of the UTF-8 text.
// Main thread only.
class TextView : public View {
 public:
  explicit TextView(const Rect& frame = Rect::make(0, 0, 280, 160));
  ~TextView() override;

  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isRichText() const { return richText_; }
  void setRichText(bool rich) { richText_ = rich; }
  const TextFont& font() const { return font_; }
  void setFont(const TextFont& font);
  Size textContainerInset() const { return inset_; }
  void setTextContainerInset(Size inset) { inset_ = inset; }

  AttributedString& textStorage() { return storage_; }
  const AttributedString& textStorage() const { return storage_; }
  const std::string& string() const { return storage_.string(); }
  // Replaces the whole text without asking or announcing, as loading does.
  void setString(std::string text);
  void setAttributedString(AttributedString text);

  // At least one range; an empty range is a caret.
  const std::vector<TextRange>& selectedRanges() const { return selectedRanges_; }
  void setSelectedRanges(std::vector<TextRange> ranges);
  void setSelectedRange(TextRange range) { setSelectedRanges({range}); }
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
  // Deletes the selection, or the character before the caret.
  bool deleteBackward();

  bool shouldChangeText(const std::vector<TextRange>& ranges, const std::vector<std::string>* replacements);
  void didChangeText();

  // Types text over the selection with the typing attributes, as the keyboard does.
  bool insertText(std::string_view text);
  // Reads the pasteboard into the selection: the standard reads plain text.
  virtual bool readSelection(Pasteboard& pasteboard);
  bool paste();

  // The context menu: the standard handling records nothing; subclasses add their own.
  virtual void willOpenMenu(Menu& menu, const Event& event);
  virtual void didCloseMenu(Menu& menu, const Event* event);
  // Opens and then closes the view's context menu, as a right click and a dismissal do.
  void showContextMenu(const Event& event);

  bool acceptsFirstResponder() const override { return true; }
  void rightMouseDown(const Event& event) override { showContextMenu(event); }
  bool keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  bool editable_ = true;
  bool richText_ = true;
  TextFont font_{13};
  Size inset_{0, 0};
  AttributedString storage_;
  std::vector<TextRange> selectedRanges_{TextRange{}};
  TextAttributes typingAttributes_;
  std::unique_ptr<Menu> menu_;
};

}  // namespace platform
