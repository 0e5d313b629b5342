/*
 * Shows a modal panel for adding or changing one subscription and gives back the edited record, or
 * none when cancelled. The constructor keeps the incoming record and builds the controls from it;
 * runModal() sizes the panel and waits until a button handler stops the modal session. The
 * handlers speak to runModal() only through the stored result, so they set or clear it before
 * stopping. Frames are computed by hand in layout(), which must run again when the error line
 * appears, since that changes the panel's height.
 */
#include "usage/ManualSubscriptionEditor.h"

#include "app/TextTrim.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/DatePicker.h"
#include "platform/PopUpButton.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace usage {

namespace {

using platform::Rect;

constexpr double kSpacing = 12;
constexpr double kGridSpacing = 10;
constexpr double kButtonSpacing = 10;
constexpr double kResetSpacing = 5;
constexpr double kRowHeight = 22;

// Flipped because layout() adds up y from the top edge downward.
class FlippedView : public platform::View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
};

std::string trimmed(std::string_view text) { return TextTrim::whitespaceAndNewlines(text); }

std::unique_ptr<platform::TextField> plainField(std::string text, std::string placeholder) {
  auto field = platform::TextField::field(std::move(text));
  field->setPlaceholderString(std::move(placeholder));
  field->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  field->setHuggingPriority(250, platform::Orientation::horizontal);
  return field;
}

// Where a view's first baseline lies below its top.
double baselineOffset(const platform::View& view) {
  // A bordered field centres its line in the frame, a plain label starts it at the padding, and
  // other controls are taken as centred 13-point text. With a height of 22, a line of 16 and an
  // ascent of 12 the centred case gives 3 + 12 = 15. The frame height is read here, so the frame
  // must be set first.
  if (const auto* field = dynamic_cast<const platform::TextField*>(&view)) {
    const double line = platform::TextLayout::lineHeight(field->font());
    const double ascent = platform::TextLayout::ascent(field->font());
    if (field->isBordered()) return (field->frame().height() - line) / 2 + ascent;
    return platform::TextField::kPadding + ascent;
  }
  const platform::Font font{13, platform::FontWeight::regular};
  return (view.frame().height() - platform::TextLayout::lineHeight(font)) / 2 + platform::TextLayout::ascent(font);
}

}  // namespace

ManualSubscriptionEditor::ManualSubscriptionEditor(ManualSubscription subscription, bool isNew)
    : base_(std::move(subscription)) {
  build(isNew);
}

ManualSubscriptionEditor::~ManualSubscriptionEditor() {
  if (panel_) panel_->orderOut();
}

platform::Date ManualSubscriptionEditor::oneMonthOut() {
  const platform::Date now = platform::Clock::now();
  // A failed month sum falls back to the current time.
  return platform::Calendar::current().addingMonths(now, 1).value_or(now);
}

void ManualSubscriptionEditor::build(bool isNew) {
  using platform::FontWeight;
  using platform::NamedColor;
  panel_ = std::make_unique<platform::Panel>(Rect::make(0, 0, kWidth, 360), platform::WindowStyle::titled);
  panel_->setTitle(isNew ? "Add Subscription" : "Edit Subscription");
  // panel_ owns the panel, so closing must not release it as well.
  panel_->setReleasedWhenClosed(false);
  auto container = std::make_unique<FlippedView>(Rect::make(0, 0, kWidth, 360));
  platform::View& root = *container;

  auto intro = platform::TextField::wrappingLabel(kIntro);
  intro->setFont({11, FontWeight::regular});
  intro->setTextColor(NamedColor::secondaryLabel);
  intro->setPreferredMaxLayoutWidth(420);
  // The view tree owns the controls from here on; the members are plain pointers, good for as long
  // as the container and then the panel keep the views.
  introLabel_ = &root.addSubview(std::move(intro));

  nameField_ = &root.addSubview(plainField(base_.providerName, "Cursor Pro"));
  planField_ = &root.addSubview(plainField(base_.planName, "Pro"));
  auto popup = std::make_unique<platform::PopUpButton>(std::vector<std::string>{
      std::string(title(BillingCycle::monthly)), std::string(title(BillingCycle::annual)),
      std::string(title(BillingCycle::weekly)), std::string(title(BillingCycle::other))});
  // The order must be that of the titles above and of the array in readback(), because only the
  // index links a menu item to its cycle.
  constexpr std::array<BillingCycle, 4> cycles = {BillingCycle::monthly, BillingCycle::annual, BillingCycle::weekly,
                                                  BillingCycle::other};
  const auto position = std::ranges::find(cycles, base_.billingCycle);
  popup->selectItem(position == cycles.end() ? 0 : static_cast<int>(position - cycles.begin()));
  cyclePopup_ = &root.addSubview(std::move(popup));

  auto box = platform::Button::checkBox("Set A Reset Date");
  box->setState(base_.resetDate ? platform::ControlState::on : platform::ControlState::off);
  box->setAction([this] { resetToggled(); });
  hasResetCheckbox_ = &root.addSubview(std::move(box));
  auto picker = std::make_unique<platform::DatePicker>();
  // With no stored date the picker waits, switched off, on a date one month ahead, ready for the
  // box to be ticked.
  picker->setDateValue(base_.resetDate.value_or(oneMonthOut()));
  picker->setEnabled(base_.resetDate.has_value());
  datePicker_ = &root.addSubview(std::move(picker));

  costField_ = &root.addSubview(plainField(manualCostFieldText(base_.monthlyCostUSD), "20"));
  usedField_ = &root.addSubview(
      plainField(base_.manualUsedPercent ? std::to_string(*base_.manualUsedPercent) : std::string(), "optional"));
  remainingField_ = &root.addSubview(plainField(base_.manualRemaining.value_or(""), "e.g. 180 / 500 requests"));
  notesField_ = &root.addSubview(plainField(base_.notes, "optional"));

  // Labels and rowControls_ pair up by index, so a new row needs an entry at the same place in
  // both. The date picker is not listed: it shares the row of its checkbox.
  const std::array<const char*, 8> labels = {"Provider:", "Plan:",  "Billing:",    "Resets:",
                                             "Cost (USD):", "Used %:", "Remaining:", "Notes:"};
  for (const char* text : labels) {
    auto label = platform::TextField::label(text);
    label->setFont({12, FontWeight::regular});
    label->setTextColor(NamedColor::secondaryLabel);
    label->setAlignment(platform::TextAlignment::right);
    rowLabels_.push_back(&root.addSubview(std::move(label)));
  }
  rowControls_ = {nameField_, planField_, cyclePopup_, hasResetCheckbox_, costField_, usedField_, remainingField_, notesField_};

  auto error = platform::TextField::wrappingLabel("");
  error->setFont({11, FontWeight::semibold});
  error->setTextColor(NamedColor::systemRed);
  error->setPreferredMaxLayoutWidth(kWidth - 2 * kInset);
  // Hidden until saveTapped() finds no name; layout() gives it no room till then.
  error->setHidden(true);
  errorLabel_ = &root.addSubview(std::move(error));

  auto cancel = std::make_unique<platform::Button>("Cancel", [this] { cancelTapped(); });
  cancel->setBezelStyle(platform::BezelStyle::rounded);
  // Escape presses Cancel, and Return below presses the confirm button.
  cancel->setKeyEquivalent("\x1b");
  cancelButton_ = &root.addSubview(std::move(cancel));
  auto confirm = std::make_unique<platform::Button>(isNew ? "Add" : "Save", [this] { saveTapped(); });
  confirm->setBezelStyle(platform::BezelStyle::rounded);
  confirm->setKeyEquivalent("\r");
  confirmButton_ = &root.addSubview(std::move(confirm));

  panel_->setContentView(std::move(container));
  // layout() reads every control and label, so it comes after the last one is created.
  layout();
  panel_->makeFirstResponder(nameField_);
}

// The frames the panel's stacks and grid give, worked out by hand: one column inset 20 on
// every side holding the intro, the grid, the error line (when shown) and the buttons.
void ManualSubscriptionEditor::layout() {
  const double column = kWidth - 2 * kInset;
  double y = kInset;
  const double introHeight = std::ceil(introLabel_->cellSize(column).height);
  introLabel_->setFrame(Rect::make(kInset, y, column, introHeight));
  y += introHeight + kSpacing;

  double labelWidth = 0;
  for (const platform::TextField* label : rowLabels_) labelWidth = std::max(labelWidth, std::ceil(label->intrinsicContentSize().width));
  // With an inset of 20 and a widest label of 70 the controls start at 20 + 70 + 10 = 100 and run
  // to the column's right edge.
  const double controlX = kInset + labelWidth + kGridSpacing;
  const double controlWidth = kInset + column - controlX;
  for (std::size_t row = 0; row < rowControls_.size(); ++row) {
    platform::View* control = rowControls_[row];
    double height = kRowHeight;
    if (control == hasResetCheckbox_) {
      const platform::Size box = hasResetCheckbox_->intrinsicContentSize();
      const platform::Size picker = datePicker_->intrinsicContentSize();
      height = std::max(box.height, picker.height);
      datePicker_->setFrame(Rect::make(controlX + std::ceil(box.width) + kResetSpacing, y, picker.width, picker.height));
      // The frame is set twice: baselineOffset() needs the height, and only then can the box move.
      // A picker baseline at 16 and a box baseline at 14 push the box 2 down.
      control->setFrame(Rect::make(controlX, y, std::ceil(box.width), height));
      // The box's baseline meets the picker's.
      const double shift = baselineOffset(*datePicker_) - baselineOffset(*control);
      control->setFrameOrigin({controlX, y + shift});
    } else if (control == cyclePopup_) {
      height = std::max(kRowHeight, platform::PopUpButton::kHeight);
      control->setFrame(Rect::make(controlX, y, controlWidth, height));
    } else {
      control->setFrame(Rect::make(controlX, y, controlWidth, kRowHeight));
    }
    platform::TextField* label = rowLabels_[row];
    const double labelHeight = std::ceil(label->intrinsicContentSize().height);
    label->setFrame(Rect::make(kInset, y, labelWidth, labelHeight));
    // In the reset row the label follows the picker, the view that stays at y while the box
    // shifts.
    const platform::View& baselineSource = control == hasResetCheckbox_ ? *datePicker_ : *control;
    label->setFrameOrigin({kInset, y + baselineOffset(baselineSource) - baselineOffset(*label)});
    // The last row adds no gap of its own; kSpacing follows instead.
    y += height + (row + 1 < rowControls_.size() ? kGridSpacing : 0);
  }
  y += kSpacing;

  if (!errorLabel_->isHidden()) {
    const double errorHeight = std::ceil(errorLabel_->cellSize(column).height);
    errorLabel_->setFrame(Rect::make(kInset, y, column, errorHeight));
    y += errorHeight + kSpacing;
  }

  const platform::Size confirmSize = confirmButton_->intrinsicContentSize();
  const platform::Size cancelSize = cancelButton_->intrinsicContentSize();
  const double buttonHeight = std::max(confirmSize.height, cancelSize.height);
  // Buttons are placed from the right: confirm ends at the column's edge and Cancel sits to its
  // left.
  const double confirmX = kInset + column - std::ceil(confirmSize.width);
  confirmButton_->setFrame(Rect::make(confirmX, y, std::ceil(confirmSize.width), buttonHeight));
  cancelButton_->setFrame(
      Rect::make(confirmX - kButtonSpacing - std::ceil(cancelSize.width), y, std::ceil(cancelSize.width), buttonHeight));
  y += buttonHeight + kInset;
  fittingHeight_ = std::ceil(y);
}

std::optional<ManualSubscription> ManualSubscriptionEditor::runModal() {
  layout();
  // The size comes before centring, which depends on it.
  panel_->setContentSize({kWidth, fittingHeight_});
  panel_->center();
  (void)platform::SharedApplication::runModal(*panel_);
  panel_->orderOut();
  // Set by saveTapped() or cleared by cancelTapped(); the modal call's own return code is not
  // used.
  return result_;
}

void ManualSubscriptionEditor::resetToggled() {
  // The picker keeps its date while off, so turning the box on again brings it back.
  datePicker_->setEnabled(hasResetCheckbox_->state() == platform::ControlState::on);
}

void ManualSubscriptionEditor::cancelTapped() {
  result_.reset();
  platform::SharedApplication::stopModal(0);
}

void ManualSubscriptionEditor::saveTapped() {
  // The name is the one required entry; blanks alone count as missing.
  if (trimmed(nameField_->stringValue()).empty()) {
    errorLabel_->setStringValue(kNameMissing);
    errorLabel_->setHidden(false);
    panel_->makeFirstResponder(nameField_);
    // A second press with the message already showing finds the same height and leaves the panel's
    // size alone.
    const double before = fittingHeight_;
    layout();
    // The column grows by the message, as its constraints would have it.
    if (fittingHeight_ != before && panel_->isVisible()) panel_->setContentSize({kWidth, fittingHeight_});
    return;
  }
  result_ = readback();
  platform::SharedApplication::stopModal(1);
}

ManualSubscription ManualSubscriptionEditor::readback() const {
  // Starting from base_ keeps the id, which no control edits.
  ManualSubscription out = base_;
  out.providerName = trimmed(nameField_->stringValue());
  out.planName = trimmed(planField_->stringValue());
  constexpr std::array<BillingCycle, 4> cycles = {BillingCycle::monthly, BillingCycle::annual, BillingCycle::weekly,
                                                  BillingCycle::other};
  // Clamping keeps the array access in range: an index of -1 reads as monthly.
  out.billingCycle = cycles[static_cast<std::size_t>(std::clamp(cyclePopup_->indexOfSelectedItem(), 0, 3))];
  out.resetDate.reset();
  // The checkbox alone decides; a date left in the disabled picker is not stored.
  if (hasResetCheckbox_->state() == platform::ControlState::on) {
    out.resetDate = platform::Calendar::current().startOfDay(datePicker_->dateValue());
  }
  // Text that does not parse becomes an absent value here, as does an empty field.
  out.monthlyCostUSD = parseManualCost(costField_->stringValue());
  out.manualUsedPercent = parseManualUsedPercent(usedField_->stringValue());
  const std::string remaining = trimmed(remainingField_->stringValue());
  out.manualRemaining = remaining.empty() ? std::nullopt : std::optional<std::string>(remaining);
  out.notes = trimmed(notesField_->stringValue());
  return out;
}

}  // namespace usage
