#include "settings/WelcomeWindowController.h"

#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace {

constexpr double kWidth = 560;
constexpr double kHeight = 420;

std::unique_ptr<platform::Window> makeWindow() {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(platform::Rect::make(0, 0, kWidth, kHeight), titled | closable);
  window->setTitle(WelcomeWindowController::kTitle);
  return window;
}

}  // namespace

WelcomeWindowController::WelcomeWindowController() : ManagedWindowController(makeWindow()) {
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, kWidth, kHeight));
  auto greeting = platform::TextField::label(kTitle);
  greeting->setFrame(platform::Rect::make(24, kHeight - 60, kWidth - 48, 24));
  content->addSubview(std::move(greeting));
  window()->setContentView(std::move(content));
  fitAndCenterOnDodiRerScreen();
}
