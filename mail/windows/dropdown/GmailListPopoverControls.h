#pragma once

#include "mail/windows/dropdown/AccountFilterItem.h"
#include "platform/Button.h"
#include "platform/NotificationCenter.h"
#include "platform/PopUpButton.h"
#include "platform/SearchField.h"
#include "platform/View.h"

#include <functional>

namespace mail {

// The small controls of the mail drop-down. Every one but the banner takes the first click,
// so a click acts at once even while the drop-down's window is not key.

// The Check Now button: drawn on a filled, accent-coloured shape of radius 6. The accent is
// resolved when drawn, so another accent or appearance only needs a redraw.
class AccentFillButton : public platform::Button {
 public:
  static constexpr double kCornerRadius = 6;
  AccentFillButton();
  ~AccentFillButton() override;
  AccentFillButton(const AccentFillButton&) = delete;
  AccentFillButton& operator=(const AccentFillButton&) = delete;
  void draw(platform::Canvas& canvas) override;
  void viewDidChangeEffectiveAppearance() override { setNeedsDisplay(); }
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 private:
  platform::NotificationCenter::Token systemColorsObserver_ = 0;
};

// A row's paper-clip button, with the pointing-hand cursor.
class ClipButton : public platform::Button {
 public:
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  void resetCursorRects() override { addCursorRect(bounds(), platform::Cursor::pointingHand); }
};

class FirstMouseSearchField : public platform::SearchField {
 public:
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
};

class FirstMousePopUpButton : public platform::PopUpButton {
 public:
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
};

// The button that opens the account menu.
class FirstMousePopButton : public platform::Button {
 public:
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
};

// A view that never takes the mouse: the error banner lies over the list without hiding it
// from clicks.
class ClickThroughView : public platform::View {
 public:
  // The warning symbol: its size and its distance from the leading edge.
  static constexpr double kIconSize = 14;
  static constexpr double kIconInset = 10;
  void draw(platform::Canvas& canvas) override;
  platform::View* hitTest(platform::Point) override { return nullptr; }
};

// One entry of the account menu: folder check box, selection mark, title and delete zone.
class AccountFilterItemView : public platform::View {
 public:
  static constexpr double kWidth = 420;
  static constexpr double kHeight = 26;
  // How far a zone reaches past its symbol: sideways, and up and down.
  static constexpr double kZoneGrowX = 6;
  static constexpr double kZoneGrowY = 5;

  AccountFilterItemView(AccountFilterItem item, bool isSelected, bool showToggle);

  AccountFilterItem item;
  bool isSelected = false;
  bool showToggle = false;
  std::function<void()> onSelect;
  std::function<void()> onToggle;
  std::function<void()> onDelete;
  bool hovered = false;

  platform::Rect checkBoxRect() const;
  platform::Rect deleteRect() const;
  double textX() const { return isSelected ? 55 : 38; }
  // A release at a point of the view: delete, toggle or select, as the zones say.
  void clickAt(platform::Point inView);

  void draw(platform::Canvas& canvas) override;
  void mouseEntered(const platform::Event&) override;
  void mouseExited(const platform::Event&) override;
  void mouseUp(const platform::Event& event) override;
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }

 private:
  void closeMenu();
};

}  // namespace mail
