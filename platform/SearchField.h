#pragma once

#include "platform/TextField.h"

#include <functional>

namespace platform {

// The moves a field's key bindings turn keys into, which an owner may take over.
enum class SearchFieldCommand { moveUp, moveDown, insertNewline, cancelOperation };

// A search field: an editable field with a magnifier at the left and "Search" as its
// placeholder.
class SearchField : public TextField {
 public:
  static constexpr double kIconWidth = 20;

  SearchField();

  // Up and Down arrows and Return (keypad Enter) without modifiers, and Escape with any, become
  // commands; the handler answers whether it took one, else the key edits the text as usual.
  void setCommandHandler(std::function<bool(SearchFieldCommand)> handler) { commandHandler_ = std::move(handler); }
  bool keyDown(const Event& event) override;

 protected:
  void draw(Canvas& canvas) override;
  double horizontalInset() const override { return kIconWidth; }

 private:
  std::function<bool(SearchFieldCommand)> commandHandler_;
};

}  // namespace platform
