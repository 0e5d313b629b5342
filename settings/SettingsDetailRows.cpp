// The layout helpers and control makers of the settings pane controller.
#include "app/AppSettings.h"
#include "mail/controller/GmailController.h"
#include "platform/Button.h"
#include "platform/ColorWell.h"
#include "platform/DatePicker.h"
#include "platform/PopUpButton.h"
#include "platform/SegmentedControl.h"
#include "platform/Slider.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"

#include <algorithm>

using SettingsDetailLayout::MinHeightRow;
using SettingsDetailLayout::PaneRootView;

namespace {

constexpr double kPaneInnerWidth = SettingsDetailController::kPaneWidth - 2 * PaneRootView::kSideMargin;

// Row labels are measured by their row when the pane is placed.
std::unique_ptr<platform::TextField> textLabel(const std::string& text, double size, platform::NamedColor color) {
  return SettingsDetailLayout::label(text, platform::Font{size, platform::FontWeight::regular}, color);
}

// Keeps a row's own views from taking the spare room meant for its spacer.
void holdSize(platform::View& view) {
  if (view.huggingPriority(platform::Orientation::horizontal) < 251) {
    view.setHuggingPriority(251, platform::Orientation::horizontal);
  }
}

// Every control in `view`, `view` included, takes the enabled state; labels keep their colours.
void setControlsEnabled(platform::View& view, bool on) {
  if (auto* asSwitch = dynamic_cast<platform::Switch*>(&view)) {
    asSwitch->setEnabled(on);
  } else if (auto* asPopup = dynamic_cast<platform::PopUpButton*>(&view)) {
    asPopup->setEnabled(on);
  } else if (auto* asButton = dynamic_cast<platform::Button*>(&view)) {
    asButton->setEnabled(on);
  } else if (auto* asField = dynamic_cast<platform::TextField*>(&view)) {
    if (asField->isEditable()) asField->setEnabled(on);
  } else if (auto* asWell = dynamic_cast<platform::ColorWell*>(&view)) {
    asWell->setEnabled(on);
  } else if (auto* asPicker = dynamic_cast<platform::DatePicker*>(&view)) {
    asPicker->setEnabled(on);
  } else if (auto* asSlider = dynamic_cast<platform::Slider*>(&view)) {
    asSlider->setEnabled(on);
  } else if (auto* asSegments = dynamic_cast<platform::SegmentedControl*>(&view)) {
    asSegments->setEnabled(on);
  }
  view.setNeedsDisplay();
  for (const auto& child : view.subviews()) setControlsEnabled(*child, on);
}

}  // namespace

std::unique_ptr<platform::TextField> SettingsDetailController::caption(const std::string& text) const {
  return SettingsDetailLayout::wrappingLabel(text, platform::Font{12, platform::FontWeight::regular},
                                             platform::NamedColor::secondaryLabel, kPaneInnerWidth);
}

std::unique_ptr<platform::TextField> SettingsDetailController::valueLabel(const std::string& text) const {
  auto label = textLabel(text, 14, platform::NamedColor::secondaryLabel);
  label->setHuggingPriority(1000, platform::Orientation::horizontal);
  return label;
}

std::unique_ptr<platform::View> SettingsDetailController::labeledRow(std::unique_ptr<platform::View> left,
                                                                    std::unique_ptr<platform::View> control) const {
  auto row = std::make_unique<MinHeightRow>(rowMinHeight);
  row->setAlignment(platform::StackAlignment::center);
  row->setSpacing(8);
  row->setEdgeInsets({8, 0, 8, 0});
  holdSize(*left);
  holdSize(*control);
  row->addArrangedSubview(std::move(left));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  row->addArrangedSubview(std::move(control));
  return row;
}

std::unique_ptr<platform::View> SettingsDetailController::cardRow(const std::string& title,
                                                                 std::unique_ptr<platform::View> control) const {
  return labeledRow(textLabel(title, 14, platform::NamedColor::label), std::move(control));
}

std::unique_ptr<platform::View> SettingsDetailController::cardRow(std::unique_ptr<platform::View> control) const {
  auto row = std::make_unique<MinHeightRow>(rowMinHeight);
  row->setAlignment(platform::StackAlignment::center);
  row->setEdgeInsets({8, 0, 8, 0});
  holdSize(*control);
  row->addArrangedSubview(std::move(control));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  return row;
}

std::unique_ptr<platform::View> SettingsDetailController::cardRow(const std::string& title, const std::string& subtitle,
                                                                 std::unique_ptr<platform::View> control) const {
  auto texts = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  texts->setAlignment(platform::StackAlignment::leading);
  texts->setSpacing(2);
  texts->addArrangedSubview(textLabel(title, 14, platform::NamedColor::label));
  auto sub = textLabel(subtitle, 11, platform::NamedColor::tertiaryLabel);
  sub->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  texts->addArrangedSubview(std::move(sub));
  return labeledRow(std::move(texts), std::move(control));
}

void SettingsDetailController::addHeader(const std::string& title, platform::StackView& stack) const {
  stack.addArrangedSubview(
      SettingsDetailLayout::label(title, platform::Font{15, platform::FontWeight::semibold}, platform::NamedColor::label));
}

std::unique_ptr<platform::View> SettingsDetailController::paneRoot(std::unique_ptr<platform::StackView> stack) const {
  return std::make_unique<PaneRootView>(kPaneWidth, std::move(stack));
}

std::optional<platform::Icon> SettingsDetailController::disclosureChevron(bool open) {
  // Every tile and foldable section shows one, and each click swaps it: drawn once per run.
  static const auto shut = platform::SymbolCatalogue::symbol("chevron.right", 11, platform::FontWeight::semibold);
  static const auto opened = platform::SymbolCatalogue::symbol("chevron.down", 11, platform::FontWeight::semibold);
  return open ? opened : shut;
}

std::unique_ptr<platform::View> SettingsDetailController::leftAlignedControl(
    std::unique_ptr<platform::View> control) const {
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::center);
  holdSize(*control);
  row->addArrangedSubview(std::move(control));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  return row;
}

std::unique_ptr<platform::StackView> SettingsDetailController::paneStack() const {
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  // Every section's card is as wide as the stack.
  stack->setAlignment(platform::StackAlignment::fill);
  stack->setSpacing(stackSpacing);
  return stack;
}

void SettingsDetailController::addSection(platform::StackView& stack, const std::string& header,
                                          std::vector<std::unique_ptr<platform::View>> rows,
                                          const std::string& footnote) const {
  if (!header.empty()) {
    addHeader(header, stack);
    stack.setCustomSpacing(headerGap, *stack.arrangedSubviews().back());
  }
  platform::View& card = stack.addArrangedSubview(std::make_unique<SettingsCard>(std::move(rows)));
  platform::View* last = &card;
  if (!footnote.empty()) {
    stack.setCustomSpacing(footnoteGap, card);
    last = &stack.addArrangedSubview(caption(footnote));
  }
  stack.setCustomSpacing(sectionGap, *last);
}

// Control makers.

std::unique_ptr<platform::Switch> SettingsDetailController::makeSwitch(bool isOn, std::function<void(bool)> action) {
  auto control = std::make_unique<platform::Switch>();
  control->setControlSize(platform::ControlSize::mini);
  control->setState(isOn ? platform::ControlState::on : platform::ControlState::off);
  control->setFrameSize(control->intrinsicContentSize());
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::Switch* sender = control.get();
  control->setAction([weak, sender] {
    if (auto* self = weak.get()) self->switchChanged(*sender);
  });
  boolActions_[sender] = std::move(action);
  return control;
}

std::unique_ptr<platform::PopUpButton> SettingsDetailController::popup(const std::vector<std::string>& titles,
                                                                       int selected, std::function<void(int)> action) {
  // Filled item by item, so the titles are measured once, by the row, when the pane is placed.
  auto control = std::make_unique<platform::PopUpButton>();
  for (const std::string& title : titles) control->addItem(title);
  if (!titles.empty()) control->selectItem(std::clamp(selected, 0, static_cast<int>(titles.size()) - 1));
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::PopUpButton* sender = control.get();
  control->setAction([weak, sender] {
    if (auto* self = weak.get()) self->popupChanged(*sender);
  });
  indexActions_[sender] = std::move(action);
  return control;
}

std::unique_ptr<platform::Button> SettingsDetailController::button(const std::string& title, bool small,
                                                                   std::function<void()> action) {
  // Made untitled and titled after, so the title is measured once, in its own font, by the row.
  auto control = std::make_unique<platform::Button>();
  control->setTitle(title);
  control->setBezelStyle(platform::BezelStyle::rounded);
  // The small control size draws its title at 11 pt.
  if (small) control->setFont(platform::Font{11, platform::FontWeight::regular});
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::Button* sender = control.get();
  control->setAction([weak, sender] {
    if (auto* self = weak.get()) self->buttonTapped(*sender);
  });
  plainActions_[sender] = std::move(action);
  return control;
}

std::pair<std::unique_ptr<platform::View>, std::function<void(bool)>> SettingsDetailController::dependentRow(
    const std::string& title, std::unique_ptr<platform::View> control) {
  auto label = textLabel(title, 14, platform::NamedColor::label);
  platform::WeakRef<platform::TextField> weakLabel(label.get());
  platform::WeakRef<platform::View> weakControl(control.get());
  auto row = labeledRow(std::move(label), std::move(control));
  auto setEnabled = [weakLabel, weakControl](bool on) {
    if (platform::View* view = weakControl.get()) setControlsEnabled(*view, on);
    if (platform::TextField* text = weakLabel.get()) {
      text->setTextColor(on ? platform::NamedColor::label : platform::NamedColor::tertiaryLabel);
    }
  };
  return {std::move(row), std::move(setEnabled)};
}

std::unique_ptr<IconPickerView> SettingsDetailController::iconRow(const std::string& feature) {
  const auto& options = AppSettings::featureIconOptions();
  const auto found = options.find(feature);
  std::vector<std::string> symbols = found == options.end() ? std::vector<std::string>{} : found->second;
  std::map<std::string, platform::Icon> custom;
  // The mail feature's first choice is its own drawn mark, not a system symbol.
  if (feature == "gmail") custom.emplace("mail.default", mail::GmailController::gmailMark(std::nullopt, false, false));
  auto picker = std::make_unique<IconPickerView>(std::move(symbols), settings_.featureIcon(feature), custom);
  platform::WeakRef<SettingsDetailController> weak(this);
  picker->onPick = [weak, feature](const std::string& symbol) {
    if (auto* self = weak.get()) self->settings_.setFeatureIcon(feature, symbol);
  };
  return picker;
}

std::vector<std::string> SettingsDetailController::runningBundleIDs() {
  // Every note asks in the same turn (building the panes, showing one); listing the running
  // applications is costly, so one list serves the whole turn.
  if (runningIDsThisTurn_) return *runningIDsThisTurn_;
  std::vector<std::string> ids;
  for (const auto& app : platform::Workspace::runningApplications()) {
    if (app.bundleIdentifier) ids.push_back(*app.bundleIdentifier);
  }
  runningIDsThisTurn_ = ids;
  platform::WeakRef<SettingsDetailController> weak(this);
  (void)platform::MainQueue::async([weak] {
    if (auto* self = weak.get()) self->runningIDsThisTurn_.reset();
  });
  return ids;
}
