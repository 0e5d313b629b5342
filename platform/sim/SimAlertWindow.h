#pragma once

#include "platform/Alert.h"
#include "platform/sim/SimModalWindow.h"

#include <vector>

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

namespace sim {

// The system's alert on the simulated desktop, laid out as `AlertLayoutMath` says: the
// program's icon, its message in bold and the informative text under it, the caller's
// accessory view, and its buttons at the foot, the first the default (in the accent colour, on
// Return). A button titled "Cancel" answers Escape unless the alert gives its keys itself. The accessory view stays
// the caller's: it is lent to the window while the alert is up. Pressing a button finishes
// the alert with the button's index.
class AlertWindow final : public ModalWindow {
 public:
  explicit AlertWindow(const platform::Alert& alert);
  ~AlertWindow() override;

  const platform::Alert& alert() const { return alert_; }
  // In the alert's order: index 0 is the default button.
  const std::vector<platform::Button*>& buttons() const { return buttons_; }
  // The first editable text field of the accessory view, if any: it has the keyboard first.
  platform::TextField* firstField() const { return firstField_; }
  // The program's icon at the top.
  const platform::ImageView* icon() const { return icon_; }
  // What the alert answers when the program's termination ends it: its cancel button, else
  // its last.
  int abortAnswer() const;
  // A pressed button's index, kept within the buttons.
  int clampedButton(int index) const;

 private:
  void build();

  platform::Alert alert_;
  std::vector<platform::Button*> buttons_;
  platform::TextField* firstField_ = nullptr;
  platform::ImageView* icon_ = nullptr;
  bool accessoryLent_ = false;
};

}  // namespace sim
