#pragma once

#include "platform/TextField.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class WorkItem;

// The moves a field's key bindings turn keys into, which an owner may take over.
enum class SearchFieldCommand { moveUp, moveDown, insertNewline, cancelOperation };

// A search field: an editable field with a magnifier at the left and "Search" as its
// placeholder. While the user types it sends its action once typing pauses, at once when an
// edit empties it, and on Return; a clear button at the right end shows while it holds text.
class SearchField : public TextField {
 public:
  static constexpr double kIconWidth = 20;
  // How long typing must pause before the action goes: the system's search field waits about
  // half a second, long enough to let a word be finished and short enough to feel live.
  static constexpr double kTypingPause = 0.5;

  SearchField();
  ~SearchField() override;

  // Up and Down arrows (and Control-P and Control-N, bound to the same moves) and Return
  // (keypad Enter) without modifiers, and plain Escape, become commands; the handler answers whether it took one, else the key edits the text as usual.
  // Option-Escape asks for completion, which a search field has none of: it is taken and does nothing.
  void setCommandHandler(std::function<bool(SearchFieldCommand)> handler) { commandHandler_ = std::move(handler); }
  // The search: sent after a typing pause, on clearing and on Return. Set through the search
  // field itself: it keeps the field's own text-change hook for the pause.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Every change of the text the user makes, typed or cleared.
  void setOnTextChange(std::function<void()> onChange) { onTextChange_ = std::move(onChange); }
  // A change made by the program sends nothing, and drops a send still waiting for a pause.
  void setStringValue(std::string text);

  // The clear button's place ("x in a circle"), in the field's own coordinates; it shows only
  // while there is text.
  Rect clearButtonRect() const;
  bool showsClearButton() const { return !stringValue().empty(); }
  // Whether a send waits for the typing pause.
  bool hasPendingAction() const;

  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;

 protected:
  void draw(Canvas& canvas) override;
  double horizontalInset() const override { return kIconWidth; }

 private:
  void textDidChange();
  void sendAction();
  void cancelPendingAction();
  bool inClearButton(const Event& event) const;

  std::function<bool(SearchFieldCommand)> commandHandler_;
  std::function<void()> action_;
  std::function<void()> onTextChange_;
  std::shared_ptr<WorkItem> pendingAction_;
  // The text at the last change, so that an edit that changes nothing sends nothing.
  std::string lastText_;
  bool clearPressed_ = false;
};

}  // namespace platform
