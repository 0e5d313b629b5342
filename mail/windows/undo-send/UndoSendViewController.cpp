/*
 * Builds the undo-send countdown view, then updates its texts and bar in place and passes button
 * clicks on to handlers the caller supplies. loadView fills the label, bar and button pointers,
 * which point into the view tree it returns, so configure and setCountdown make sure the view is
 * loaded before touching them. configure sets the subject and handlers for one message, and
 * setCountdown shows the time left. Clicks come back through undo and sendNow, which run the
 * stored handler if there is one.
 */
#include "mail/windows/undo-send/UndoSendViewController.h"

#include "app/FirstMouseButton.h"
#include "app/PanelSolidBase.h"
#include "mail/windows/undo-send/UndoSendBanner.h"
#include "platform/Button.h"
#include "platform/ProgressIndicator.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/WeakRef.h"

#include <algorithm>
#include <string>

namespace mail {
namespace {

constexpr double kSpacing = 8;
// With the default bodyWidth of 240, insets of 14 on both sides make the column 268 points wide.
constexpr double kInset = 14;

// The frosted root; the column pinned to all four edges decides its size.
class CountdownRootView : public platform::VisualEffectView {
 public:
  // Not owned here: the column is a subview, and loadView sets this pointer. While it is null,
  // fittingSize falls back to the current frame and layout does nothing.
  platform::StackView* column = nullptr;

  platform::Size fittingSize() const override { return column ? column->fittingSize() : frame().size; }
  void layout() override {
    if (!column) return;
    column->setFrame(platform::Rect::make(0, 0, frame().width(), frame().height()));
    column->layout();
  }

 protected:
  // Hands each new size on to the column, whose frame would otherwise stay at the old size.
  void didResize(platform::Size oldSize) override {
    VisualEffectView::didResize(oldSize);
    layout();
  }
};

}  // namespace

// bodyWidth is read only while the view is built, so changing it later does not resize a loaded
// view.
std::unique_ptr<platform::View> UndoSendViewController::loadView() {
  auto title = platform::TextField::label("Sending\u2026");
  title->setFont(platform::TextLayout::boldSystemFont(13));

  auto subject = platform::TextField::label("");
  subject->setFont(platform::TextLayout::systemFont(11));
  subject->setTextColor(platform::NamedColor::secondaryLabel);
  // One line of fixed width, cut at its tail, keeps a long subject from stretching the popover.
  subject->setMaximumNumberOfLines(1);
  subject->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  subject->setFixedWidth(bodyWidth);

  auto bar = std::make_unique<platform::ProgressIndicator>(platform::ProgressIndicatorStyle::bar);
  bar->setIndeterminate(false);
  // setCountdown passes its fraction to the bar unchanged, so callers must use this 0 to 1 scale.
  bar->setRange(0, 1);
  bar->setControlSize(platform::ControlSize::small);
  bar->setFixedWidth(bodyWidth);

  auto seconds = platform::TextField::label("");
  seconds->setFont(platform::TextLayout::systemFont(11));
  seconds->setTextColor(platform::NamedColor::secondaryLabel);

  // The buttons reach the controller weakly: the view may outlive it in the popover's window.
  // They act on the first click, as a drop-down's controls do: the popover shows while the user
  // may already be working in another application, and an Undo that only brought the popover
  // forward would let the message go.
  const platform::WeakRef<UndoSendViewController> weak = this;
  auto sendNowTapped = std::make_unique<FirstMouseButton>("Send Now");
  sendNowTapped->setBezelStyle(platform::BezelStyle::rounded);
  sendNowTapped->setAction([weak] {
    if (auto* self = weak.get()) self->sendNow();
  });
  auto undoTapped = std::make_unique<FirstMouseButton>("Undo");
  undoTapped->setBezelStyle(platform::BezelStyle::rounded);
  undoTapped->setAction([weak] {
    if (auto* self = weak.get()) self->undo();
  });

  auto buttonRow = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  buttonRow->setSpacing(kSpacing);
  buttonRow->setAlignment(platform::StackAlignment::center);
  auto spacer = std::make_unique<platform::View>();
  // Holding its own size so weakly, the empty spacer takes up the row's spare width and pushes the
  // seconds and buttons to the right.
  spacer->setHuggingPriority(1, platform::Orientation::horizontal);
  spacer->setFrameSize(platform::Size{0, 0});
  buttonRow->addArrangedSubview(std::move(spacer));
  // The row takes ownership and returns a reference to the added view; the member pointers are
  // valid only while the view tree lives.
  secondsLabel = &buttonRow->addArrangedSubview(std::move(seconds));
  sendNowButton = &buttonRow->addArrangedSubview(std::move(sendNowTapped));
  undoButton = &buttonRow->addArrangedSubview(std::move(undoTapped));
  buttonRow->setFixedWidth(bodyWidth);

  auto column = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  column->setAlignment(platform::StackAlignment::leading);
  column->setSpacing(kSpacing);
  column->setEdgeInsets(platform::EdgeInsets{kInset, kInset, kInset, kInset});
  titleLabel = &column->addArrangedSubview(std::move(title));
  subjectLabel = &column->addArrangedSubview(std::move(subject));
  progress = &column->addArrangedSubview(std::move(bar));
  column->addArrangedSubview(std::move(buttonRow));

  auto root = std::make_unique<CountdownRootView>();
  root->setMaterial(platform::VisualMaterial::popover);
  root->setBlendingMode(platform::BlendingMode::behindWindow);
  root->setState(platform::VisualEffectState::active);
  // Set before setFrame, so that a resize reported from there already finds the column to lay out.
  root->column = &root->addSubview(std::move(column));
  const platform::Size size = root->column->fittingSize();
  root->setFrame(platform::Rect::make(0, 0, size.width, size.height));
  // Added once the root has its fitted size, because the base is built from the root's bounds; at
  // the back, it stays behind the column.
  root->addSubviewAtBack(std::make_unique<PanelSolidBase>(root->bounds()));
  root->layout();
  return root;
}

// Can be called again for another message: it replaces the subject and both handlers, but the
// seconds and the bar keep their last values until setCountdown runs.
void UndoSendViewController::configure(const std::string& subject, std::function<void()> onUndo,
                                       std::function<void()> onSendNow) {
  loadViewIfNeeded();
  undoHandler = std::move(onUndo);
  sendNowHandler = std::move(onSendNow);
  subjectLabel->setStringValue(UndoSendBanner::subtitle(subject));
}

void UndoSendViewController::setCountdown(int remaining, double fraction) {
  loadViewIfNeeded();
  // A count below zero is shown as zero: -1 gives "0s".
  secondsLabel->setStringValue(std::to_string(std::max(remaining, 0)) + "s");
  // The row places the label by its size: measure it again for the new text.
  secondsLabel->setFrameSize(secondsLabel->fittingSize());
  if (platform::View* row = secondsLabel->superview()) row->layout();
  progress->setDoubleValue(fraction);
}

void UndoSendViewController::undo() {
  // The handler hides the popover, which clears the handlers: call a copy.
  if (auto handler = undoHandler) handler();
}

void UndoSendViewController::sendNow() {
  // Calls a copy as undo does, so the running handler survives if the member is cleared meanwhile;
  // an empty handler makes the click do nothing.
  if (auto handler = sendNowHandler) handler();
}

}  // namespace mail
