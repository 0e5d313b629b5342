/*
 * Draws, places and runs the windows that stand for system alerts and panels, and provides a
 * simulated click for them. A window runs in one of two ways: runModal blocks in the application's
 * modal loop, while beginSheet gives the window to ModalInput and returns at once. Both end
 * through finish, which stops the loop for a modal window, or detaches a sheet and calls its
 * completion on a later main-queue turn. The waiting and finished flags decide whether an answer
 * still counts.
 */
#include "platform/sim/SimModalWindow.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/View.h"
#include "platform/WindowBackend.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalInput.h"

#include <algorithm>

namespace sim {
namespace {

platform::Rect modalDisplayFrame() {
  const auto& displays = Desktop::shared().displays();
  return displays.empty() ? platform::Rect::make(0, 0, 1440, 900) : displays.front().frame;
}

}  // namespace

// The rim is 0.5 wide on a path inset by 0.25, so its outer side meets the card's edge. The radius
// shrinks by the same amount, from 12 to 11.75, to keep the curves parallel.
void ModalGround::draw(platform::Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const platform::Rect whole = platform::Rect::make(0, 0, frame().width(), frame().height());
  const platform::AppearanceName appearance = effectiveAppearance();
  const bool dark = platform::Appearance::bestMatch(appearance, {platform::AppearanceName::aqua,
                                                                 platform::AppearanceName::darkAqua}) ==
                    platform::AppearanceName::darkAqua;
  canvas.fillRoundedRect(whole, kCornerRadius, platform::Appearance::resolve(platform::NamedColor::windowBackground, appearance));
  // A hairline rim keeps the card's edge against a ground of its own colour.
  canvas.strokeRoundedRect(whole.insetBy(0.25, 0.25), kCornerRadius - 0.25,
                           dark ? platform::Color::white(0.18) : platform::Color::black(0.1), 0.5);
}

ModalWindow::ModalWindow(platform::Size contentSize)
    : platform::Window(platform::Rect{{0, 0}, contentSize}, platform::WindowStyle::borderless) {
  // The ground draws the rounded card; the corners outside it stay clear, and clicks there
  // fall through as the system's do.
  setOpaque(false);
  setLevel(platform::WindowLevel::modalPanel);
  setReleasedWhenClosed(false);
  setAnimationBehavior(platform::AnimationBehavior::alertPanel);
}

ModalWindow::~ModalWindow() { ModalInput::detachSheet(*this); }

void ModalWindow::placeOnMainDisplay() {
  // The system's alerts sit a third of the way down, centred across.
  const platform::Rect display = modalDisplayFrame();
  const platform::Size size = frame().size;
  // With y growing upward, a 260 by 200 window on a 1440 by 900 display gets x = 590, a top gap of
  // 233.3 and y = 466.7. A window larger than the display gets gaps of 0 and starts at its top
  // left corner.
  const double x = display.minX() + std::max(0.0, (display.width() - size.width) / 2);
  const double topGap = std::max(0.0, (display.height() - size.height) / 3);
  setFrameOrigin(platform::Point{x, display.maxY() - topGap - size.height});
}

void ModalWindow::placeAsSheet(platform::Window& parent) {
  const platform::Rect content = parent.contentRectForFrameRect(parent.frame());
  const platform::Size size = frame().size;
  // Centred on the parent's content with the top edges level; a sheet wider than the parent sticks
  // out equally on both sides.
  setFrameOrigin(platform::Point{content.midX() - size.width / 2, content.maxY() - size.height});
}

bool ModalWindow::isFrontModal() const {
  if (!isWaiting()) return false;
  const platform::Window* modal = platform::SharedApplication::modalWindow();
  // A modal window blocks other windows' sheets but not its own, so a sheet on the running modal
  // window remains usable.
  if (isSheet()) return !isOrphaned() && (modal == nullptr || modal == sheetParent_.get());
  return modal == this;
}

std::optional<int> ModalWindow::runModal() {
  platform::Window* previousKey = platform::SharedApplication::keyWindow();
  // Held weakly because that window may be destroyed while the modal loop runs.
  const platform::WeakRef<platform::Window> restore = previousKey;
  placeOnMainDisplay();
  // Set before the loop starts, since finish ignores a window that is not waiting. Clearing
  // finished_ allows the same window to be run again.
  waiting_ = true;
  finished_ = false;
  const int response = platform::SharedApplication::runModal(*this);
  waiting_ = false;
  orderOut();
  // The window that had the keyboard before gets it back, as after the system's alerts.
  if (platform::Window* back = restore.get(); back && back->isVisible()) back->makeKey();
  if (response == platform::SharedApplication::kModalAbortResponse) return std::nullopt;
  return response;
}

void ModalWindow::beginSheet(std::unique_ptr<ModalWindow> sheet, platform::Window& parent,
                             std::function<void(int)> completion) {
  // Taken before the unique_ptr moves into ModalInput, which owns the sheet from then until finish
  // takes it back.
  ModalWindow& window = *sheet;
  window.sheetParent_ = &parent;
  window.attachedAsSheet_ = true;
  window.sheetCompletion_ = std::move(completion);
  window.placeAsSheet(parent);
  window.waiting_ = true;
  ModalInput::attachSheet(parent, std::move(sheet));
  parent.addChildWindow(window);
  window.makeKeyAndOrderFront();
}

void ModalWindow::finish(int response) {
  // A second answer, such as another press on a button, has no effect.
  if (!isWaiting()) return;
  finished_ = true;
  if (!isSheet()) {
    platform::SharedApplication::stopModal(response);
    return;
  }
  waiting_ = false;
  platform::Window* parent = sheetParent_.get();
  orderOut();
  if (parent) {
    parent->removeChildWindow(*this);
    if (parent->isVisible()) parent->makeKey();
  }
  // The press that finished the sheet is still being handled by one of its buttons: the
  // sheet goes, and its owner hears, on the next turn.
  std::unique_ptr<ModalWindow> owned = ModalInput::takeSheet(*this);
  auto completion = std::move(sheetCompletion_);
  auto shared = std::shared_ptr<ModalWindow>(std::move(owned));
  (void)platform::MainQueue::async([shared, completion = std::move(completion), response] {
    if (completion) completion(response);
  });
}

void pressView(platform::View& view) {
  platform::Window* window = view.window();
  if (!window) return;
  const platform::Rect bounds = view.bounds();
  const platform::Point centre = view.convertToWindow(platform::Point{bounds.midX(), bounds.midY()});
  const platform::Rect content = window->contentRectForFrameRect(window->frame());
  platform::Event event;
  event.windowNumber = static_cast<int>(window->windowNumber());
  // Moves the point from content to frame coordinates by the height below the content: with the
  // content 10 above the frame's bottom, y = 50 becomes 60.
  event.locationInWindow = platform::Point{centre.x, centre.y + (content.minY() - window->frame().minY())};
  event.timestamp = platform::RunLoop::main().uptime();
  event.clickCount = 1;
  const platform::WeakRef<platform::Window> alive = window;
  Desktop& desktop = Desktop::shared();
  for (const auto type : {platform::EventType::leftMouseDown, platform::EventType::leftMouseUp}) {
    // The press may already have destroyed the window; the release is then dropped.
    platform::Window* target = alive.get();
    if (!target) return;
    event.type = type;
    // A press can be simulated while another event is being handled, so the outer event is put
    // back after each delivery.
    const auto outer = desktop.currentEvent();
    desktop.setCurrentEvent(event);
    target->sendEvent(event);
    desktop.setCurrentEvent(outer);
  }
}

}  // namespace sim
