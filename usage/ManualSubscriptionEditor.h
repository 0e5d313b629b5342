#pragma once

#include "usage/ManualSubscription.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class DatePicker;
class Panel;
class PopUpButton;
class TextField;
class View;
}  // namespace platform

namespace usage {

// The modal panel in which the user adds or edits one manual subscription. One editor serves
// one edit: `runModal` shows it and answers the edited subscription (its `id` kept), or none
// on Cancel. Storing the answer is the caller's business. Main thread only.
class ManualSubscriptionEditor {
 public:
  static constexpr double kWidth = 460;
  static constexpr double kInset = 20;
  static constexpr const char* kIntro =
      "Quorvel shows this as a manual card in the AI usage dropdown, tagged Manual. Update it whenever your plan or "
      "usage changes - nothing here is read automatically.";
  static constexpr const char* kNameMissing =
      "Enter a provider name (like \u201CCursor Pro\u201D) so it can show in the dropdown.";

  ManualSubscriptionEditor(ManualSubscription subscription, bool isNew);
  ~ManualSubscriptionEditor();
  ManualSubscriptionEditor(const ManualSubscriptionEditor&) = delete;
  ManualSubscriptionEditor& operator=(const ManualSubscriptionEditor&) = delete;

  std::optional<ManualSubscription> runModal();

  // Actions.
  void resetToggled();
  void cancelTapped();
  void saveTapped();

  // What the tests and the console reach.
  platform::Panel& panel() const { return *panel_; }
  platform::TextField& nameField() const { return *nameField_; }
  platform::TextField& planField() const { return *planField_; }
  platform::PopUpButton& cyclePopup() const { return *cyclePopup_; }
  platform::Button& hasResetCheckbox() const { return *hasResetCheckbox_; }
  platform::DatePicker& datePicker() const { return *datePicker_; }
  platform::TextField& costField() const { return *costField_; }
  platform::TextField& usedField() const { return *usedField_; }
  platform::TextField& remainingField() const { return *remainingField_; }
  platform::TextField& notesField() const { return *notesField_; }
  platform::TextField& errorLabel() const { return *errorLabel_; }
  platform::Button& cancelButton() const { return *cancelButton_; }
  platform::Button& confirmButton() const { return *confirmButton_; }
  const std::vector<platform::TextField*>& rowLabels() const { return rowLabels_; }
  // The subscription the controls describe now.
  [[nodiscard]] ManualSubscription readback() const;
  // The content height the controls need, as laid out now.
  double fittingHeight() const { return fittingHeight_; }

 private:
  [[nodiscard]] static platform::Date oneMonthOut();
  void build(bool isNew);
  void layout();

  ManualSubscription base_;
  std::unique_ptr<platform::Panel> panel_;
  std::optional<ManualSubscription> result_;
  platform::TextField* nameField_ = nullptr;
  platform::TextField* planField_ = nullptr;
  platform::PopUpButton* cyclePopup_ = nullptr;
  platform::Button* hasResetCheckbox_ = nullptr;
  platform::DatePicker* datePicker_ = nullptr;
  platform::TextField* costField_ = nullptr;
  platform::TextField* usedField_ = nullptr;
  platform::TextField* remainingField_ = nullptr;
  platform::TextField* notesField_ = nullptr;
  platform::TextField* errorLabel_ = nullptr;
  platform::TextField* introLabel_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* confirmButton_ = nullptr;
  std::vector<platform::TextField*> rowLabels_;
  std::vector<platform::View*> rowControls_;
  double fittingHeight_ = 360;
};

}  // namespace usage
