#include "settings/WelcomeWindowController.h"

#include "platform/Button.h"
#include "platform/Window.h"
#include "settings/WelcomeCardView.h"

namespace {

std::unique_ptr<platform::Window> makeWindow() {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(
      platform::Rect::make(0, 0, WelcomeWindowController::kWidth, WelcomeWindowController::kHeight), titled | closable);
  window->setTitle(WelcomeWindowController::kTitle);
  window->setReleasedWhenClosed(false);
  return window;
}

}  // namespace

WelcomeWindowController::WelcomeWindowController() : ManagedWindowController(makeWindow()) {
  auto card = std::make_unique<WelcomeCardView>();
  card->setFrame(platform::Rect::make(0, 0, kWidth, kHeight));
  cardView_ = &static_cast<WelcomeCardView&>(window()->setContentView(std::move(card)));
  fitAndCenterOnDodiRerScreen();
}

void WelcomeWindowController::focusInitialField() {
  if (platform::Window* shown = window()) shown->makeFirstResponder(cardView_->primaryButton);
}
