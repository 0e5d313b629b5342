#include "platform/sim/SimAlertWindow.h"

#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/TextField.h"
#include "platform/sim/AlertLayoutMath.h"
#include "platform/sim/Desktop.h"

#include <algorithm>

namespace sim {
namespace {

constexpr double kAlertMessageFontSize = 13;
constexpr double kAlertInformativeFontSize = 11;

platform::TextField* firstEditableField(platform::View& view) {
  if (auto* field = dynamic_cast<platform::TextField*>(&view); field && field->isEditable() && !field->isHidden()) {
    return field;
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = firstEditableField(*child)) return found;
  }
  return nullptr;
}

std::string alertButtonKey(const platform::Alert& alert, std::size_t index, bool returnTakenElsewhere) {
  if (index < alert.buttonKeyEquivalents.size() && !alert.buttonKeyEquivalents[index].empty()) {
    return alert.buttonKeyEquivalents[index];
  }
  if (index == 0 && !returnTakenElsewhere) return "\r";
  if (alert.buttons[index] == "Cancel") return "\x1b";
  return "";
}

double widestAlert() {
  const auto& displays = Desktop::shared().displays();
  const double display = displays.empty() ? 1440 : displays.front().frame.width();
  return std::max(AlertLayoutMath::kMinimumWidth, display - 2 * AlertLayoutMath::kMargin);
}

}  // namespace

AlertWindow::AlertWindow(const platform::Alert& alert) : ModalWindow(platform::Size{420, 120}), alert_(alert) {
  // The system gives a button-less alert its "OK".
  if (alert_.buttons.empty()) alert_.buttons = {"OK"};
  build();
}

AlertWindow::~AlertWindow() {
  // The caller owns the accessory view: it leaves the window without being destroyed with it.
  if (accessoryLent_ && alert_.accessoryView) (void)alert_.accessoryView->removeFromSuperview().release();
}

void AlertWindow::build() {
  auto& ground = setContentView(std::make_unique<ModalGround>());
  std::vector<std::unique_ptr<platform::Button>> made;
  std::vector<double> widths;
  // Return stays with the first button unless the alert gives it to another.
  bool returnTakenElsewhere = false;
  for (std::size_t j = 1; j < alert_.buttonKeyEquivalents.size(); ++j) {
    if (alert_.buttonKeyEquivalents[j] == "\r") returnTakenElsewhere = true;
  }
  for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
    const int index = static_cast<int>(i);
    auto button = std::make_unique<platform::Button>(alert_.buttons[i], [this, index] { finish(index); });
    button->setKeyEquivalent(alertButtonKey(alert_, i, returnTakenElsewhere));
    widths.push_back(AlertLayoutMath::buttonWidth(button->intrinsicContentSize().width));
    made.push_back(std::move(button));
  }
  const platform::Size accessory = alert_.accessoryView ? alert_.accessoryView->frame().size : platform::Size{0, 0};
  const double width = AlertLayoutMath::width(widths, accessory.width, widestAlert());
  const double column = width - 2 * AlertLayoutMath::kMargin;

  auto message = platform::TextField::wrappingLabel(alert_.messageText);
  message->setFont(platform::Font{kAlertMessageFontSize, platform::FontWeight::bold});
  message->setPreferredMaxLayoutWidth(column);
  const double messageHeight = message->cellSize(column).height;
  auto informative = platform::TextField::wrappingLabel(alert_.informativeText);
  informative->setFont(platform::Font{kAlertInformativeFontSize, platform::FontWeight::regular});
  informative->setPreferredMaxLayoutWidth(column);
  const double informativeHeight = alert_.informativeText.empty() ? 0 : informative->cellSize(column).height;

  const auto frames = AlertLayoutMath::layOut(width, messageHeight, informativeHeight, accessory, widths);
  setContentSize(frames.content);
  message->setFrame(frames.message);
  ground.addSubview(std::move(message));
  if (!alert_.informativeText.empty()) {
    informative->setFrame(frames.informative);
    ground.addSubview(std::move(informative));
  }
  // A view that already sits in another tree is owned there: it cannot be lent as well.
  if (alert_.accessoryView && !alert_.accessoryView->superview()) {
    alert_.accessoryView->setFrameOrigin(frames.accessory.origin);
    ground.addSubview(std::unique_ptr<platform::View>(alert_.accessoryView.get()));
    accessoryLent_ = true;
    firstField_ = firstEditableField(*alert_.accessoryView);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    made[i]->setFrame(frames.buttons[i]);
    buttons_.push_back(&ground.addSubview(std::move(made[i])));
  }
  if (firstField_) {
    makeFirstResponder(firstField_);
    firstField_->selectText();
  }
}

int AlertWindow::clampedButton(int index) const {
  return std::clamp(index, 0, static_cast<int>(buttons_.size()) - 1);
}

int AlertWindow::abortAnswer() const {
  for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
    if (buttons_[i]->keyEquivalent() == "\x1b") return static_cast<int>(i);
  }
  return static_cast<int>(buttons_.size()) - 1;
}

}  // namespace sim
