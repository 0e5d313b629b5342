/*
 * Builds the content of a prompt popover and turns its two buttons into a single outcome.
 * `loadView` creates the labels, field and buttons, hands them to nested stacks and keeps plain
 * pointers to them, which the other methods use. The action handlers therefore rely on the view
 * having been loaded, while `confirm` and `fitWidthToButtons` load it themselves. Both outcomes
 * leave through `onClose`; a confirmation then runs either the name handler or the plain handler,
 * depending on `editable`.
 */
#include "app/FolderPromptViewController.h"

#include "app/PanelSolidBase.h"
#include "app/TextTrim.h"
#include "app/FirstMouseButton.h"
#include "platform/Button.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kSpacing = 8;
constexpr double kInset = 14;

// The popover's frosted view; it takes the size of the stack it holds.
class PromptRootView : public platform::VisualEffectView {
 public:
  // Borrowed: the stack is owned as a subview of this view. It stays null until `loadView` sets
  // it, so sizing and layout both allow for null.
  platform::StackView* stack = nullptr;

  platform::Size fittingSize() const override { return stack ? stack->fittingSize() : frame().size; }
  void layout() override {
    if (!stack) return;
    stack->setFrame(platform::Rect::make(0, 0, frame().width(), frame().height()));
    stack->layout();
  }

 protected:
  // The stack is given its frame by hand, so each resize has to lay it out again or it would keep
  // the old size.
  void didResize(platform::Size oldSize) override {
    VisualEffectView::didResize(oldSize);
    layout();
  }
};

}  // namespace

std::unique_ptr<platform::View> FolderPromptViewController::loadView() {
  auto title = platform::TextField::wrappingLabel("");
  title->setFont(platform::TextLayout::boldSystemFont(13));
  title->setLineBreakMode(platform::LineBreakMode::wordWrapping);
  title->setMaximumNumberOfLines(2);
  title->setPreferredMaxLayoutWidth(fieldWidth);

  auto message = platform::TextField::wrappingLabel("");
  message->setFont(platform::TextLayout::systemFont(11));
  message->setTextColor(platform::NamedColor::secondaryLabel);
  message->setLineBreakMode(platform::LineBreakMode::wordWrapping);
  message->setMaximumNumberOfLines(0);
  message->setPreferredMaxLayoutWidth(fieldWidth);
  // The preferred width decides where the text wraps, and the fixed width holds the view itself to
  // the same value; `fitWidthToButtons` has to change both together.
  message->setFixedWidth(fieldWidth);

  auto nameField = platform::TextField::field();
  nameField->setFont(platform::TextLayout::systemFont(13));
  nameField->setFixedWidth(fieldWidth);

  // A passive notice shows while another application keeps the keyboard: its buttons act on the
  // click that also brings the popover forward.
  auto cancel = std::make_unique<FirstMouseButton>("Cancel");
  cancel->setBezelStyle(platform::BezelStyle::rounded);
  cancel->setKeyEquivalent("\x1b");
  auto confirmed = std::make_unique<FirstMouseButton>("Save");
  confirmed->setBezelStyle(platform::BezelStyle::rounded);
  confirmed->setKeyEquivalent("\r");
  // The buttons reach the controller weakly: the view may outlive it in its popover's window.
  const platform::WeakRef<FolderPromptViewController> weak = this;
  cancel->setAction([weak] {
    if (auto* self = weak.get()) self->cancel();
  });
  confirmed->setAction([weak] {
    if (auto* self = weak.get()) self->confirm();
  });

  auto buttonRow = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  buttonRow->setSpacing(kSpacing);
  auto spacer = std::make_unique<platform::View>();
  // With so low a hugging priority the spacer is the view that stretches, which takes up the slack
  // of the row and pushes both buttons to its trailing end.
  spacer->setHuggingPriority(1, platform::Orientation::horizontal);
  spacer->setFrameSize(platform::Size{0, 0});
  buttonRow->addArrangedSubview(std::move(spacer));
  // Ownership moves into the row and the returned reference points to the view in its new home, so
  // these pointers are valid only as long as the view tree is.
  cancelButton = &buttonRow->addArrangedSubview(std::move(cancel));
  confirmButton = &buttonRow->addArrangedSubview(std::move(confirmed));
  buttonRow->setFixedWidth(fieldWidth);

  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  stack->setAlignment(platform::StackAlignment::leading);
  stack->setSpacing(kSpacing);
  stack->setEdgeInsets(platform::EdgeInsets{kInset, kInset, kInset, kInset});
  titleLabel = &stack->addArrangedSubview(std::move(title));
  messageLabel = &stack->addArrangedSubview(std::move(message));
  field = &stack->addArrangedSubview(std::move(nameField));
  platform::View& row = stack->addArrangedSubview(std::move(buttonRow));
  // The title is left out because it has no fixed width, only a preferred wrapping width.
  widthConstraints = {messageLabel, field, &row};

  auto root = std::make_unique<PromptRootView>();
  root->setMaterial(platform::VisualMaterial::popover);
  root->setBlendingMode(platform::BlendingMode::behindWindow);
  root->setState(platform::VisualEffectState::active);
  stack_ = &root->addSubview(std::move(stack));
  root->stack = stack_;
  // Measured only after every subview is in the stack; the result becomes the root's first frame.
  const platform::Size size = stack_->fittingSize();
  root->setFrame(platform::Rect::make(0, 0, size.width, size.height));
  // Added after the root has its frame, since it is built from the root's bounds, and placed at
  // the back so that it doesn't cover the stack.
  root->addSubviewAtBack(std::make_unique<PanelSolidBase>(root->bounds()));
  root->layout();
  return root;
}

void FolderPromptViewController::fitWidthToButtons() {
  loadViewIfNeeded();
  // With buttons 150 and 120.5 wide the sum is 150 + 8 + 120.5 = 278.5, which rounds up to 279.
  // Buttons of 60 and 50 give 118, so the prompt stays at `fieldWidth`, 240 by default.
  const double buttons = cancelButton->fittingSize().width + kSpacing + confirmButton->fittingSize().width;
  const double width = std::max(std::ceil(buttons), fieldWidth);
  for (platform::View* constrained : widthConstraints) constrained->setFixedWidth(width);
  titleLabel->setPreferredMaxLayoutWidth(width);
  messageLabel->setPreferredMaxLayoutWidth(width);
}

void FolderPromptViewController::takeFocus() {
  platform::Window* window = view().window();
  // Without a window there is nothing to focus, so the call has to come after the popover is on
  // screen.
  if (!window) return;
  window->makeKey();
  if (editable) {
    window->makeFirstResponder(field);
    field->selectText();
    return;
  }
  window->makeFirstResponder(confirmButton);
}

void FolderPromptViewController::confirm() {
  loadViewIfNeeded();
  // Read before `onClose` runs, so that whatever closing does to the field can't change the name
  // handed over.
  const std::string name = TextTrim::whitespaceAndNewlines(field->stringValue());
  // Closing clears both handlers (at once or on a later turn), so they are taken first; taking
  // them also makes a second confirm of the same showing hand nothing over.
  auto names = std::exchange(nameHandler, nullptr);
  auto confirmation = std::exchange(confirmHandler, nullptr);
  // Copied for the same reason as the handlers: after `onClose` this method reads nothing but its
  // own locals.
  const bool asksForName = editable;
  if (onClose) onClose(true);
  if (asksForName) {
    // A blank name still closes the prompt as confirmed, but the handler isn't called. The plain
    // confirmation isn't run either while a name is asked for.
    if (!name.empty() && names) names(name);
    return;
  }
  if (confirmation) confirmation();
}

void FolderPromptViewController::cancel() {
  // Neither handler is called or taken here; the owner learns of the cancellation from the false
  // argument alone.
  if (onClose) onClose(false);
}
