#pragma once

#include "platform/Canvas.h"
#include "platform/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A pop-up button: shows the selected item's title; a click pops a menu of the items up over
// it, and a pick selects that item and runs the action.
class PopUpButton : public View {
 public:
  static constexpr double kHeight = 21;
  static constexpr double kArrowRoom = 30;
  // The title starts this far in from the leading edge.
  static constexpr double kTitleInset = 8;
  // The chevron cap: a square this wide, this far in from the trailing edge, centred vertically.
  static constexpr double kIndicatorSide = 16;
  static constexpr double kIndicatorInset = 3;
  static constexpr double kChevronHalfWidth = 3;
  static constexpr double kChevronRise = 2.5;

  PopUpButton() = default;
  explicit PopUpButton(std::vector<std::string> titles);

  const std::vector<std::string>& itemTitles() const { return titles_; }
  void addItem(std::string title) { titles_.push_back(std::move(title)); }
  void removeAllItems();
  // -1 when nothing is selected.
  int indexOfSelectedItem() const { return selected_; }
  std::string titleOfSelectedItem() const;
  // An index out of range selects nothing.
  void selectItem(int index);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // A pull-down button always shows item 0 as its title and offers the items after it.
  bool pullsDown() const { return pullsDown_; }
  void setPullsDown(bool pullsDown) { pullsDown_ = pullsDown; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Selects as a pick from the menu does, running the action.
  void pick(int index);

  Size intrinsicContentSize() const override;
  // Where the chevron cap is drawn, in the button's drawing space (top-left, y down).
  Rect indicatorRect() const;
  void mouseDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::vector<std::string> titles_;
  int selected_ = -1;
  bool enabled_ = true;
  bool pullsDown_ = false;
  Font font_{13, FontWeight::regular};
  std::function<void()> action_;
};

}  // namespace platform
