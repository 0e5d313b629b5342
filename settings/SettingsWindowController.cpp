#include "settings/SettingsWindowController.h"

#include "platform/TextField.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace {

constexpr double kWidth = 840;
constexpr double kHeight = 560;
constexpr double kSidebarWidth = 200;

constexpr PreferencesTab kPanes[] = {PreferencesTab::general, PreferencesTab::dodiRer,   PreferencesTab::gmail,
                                     PreferencesTab::aiBar,   PreferencesTab::apps,      PreferencesTab::folders,
                                     PreferencesTab::clipboard, PreferencesTab::notes,   PreferencesTab::search,
                                     PreferencesTab::help,    PreferencesTab::about};

std::unique_ptr<platform::Window> makeWindow() {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(platform::Rect::make(0, 0, kWidth, kHeight),
                                                   titled | closable | miniaturizable | resizable);
  window->setTitle(SettingsWindowController::kTitle);
  return window;
}

}  // namespace

SettingsWindowController::SettingsWindowController(Arguments arguments)
    : ManagedWindowController(makeWindow()), arguments_(std::move(arguments)), selected_(arguments_.initialTab) {
  platform::Window& window = *this->window();
  auto content = std::make_unique<platform::View>(platform::Rect::make(0, 0, kWidth, kHeight));
  double y = kHeight - 40;
  for (const PreferencesTab pane : kPanes) {
    auto label = platform::TextField::label(preferencesTabName(pane));
    label->setFrame(platform::Rect::make(16, y, kSidebarWidth - 32, 20));
    content->addSubview(std::move(label));
    y -= 24;
  }
  auto title = platform::TextField::label(preferencesTabName(selected_));
  title->setFrame(platform::Rect::make(kSidebarWidth + 24, kHeight - 48, kWidth - kSidebarWidth - 48, 24));
  paneTitle_ = &content->addSubview(std::move(title));
  window.setContentView(std::move(content));
  fitAndCenterOnDodiRerScreen();
}

void SettingsWindowController::select(PreferencesTab tab) {
  selected_ = tab;
  if (paneTitle_) paneTitle_->setStringValue(preferencesTabName(tab));
}
