#include "platform/QuickLookPanel.h"

#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "platform/TextLayout.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace platform {
namespace {

constexpr double kWidth = 420;
constexpr double kHeight = 320;
constexpr std::uint16_t kSpaceKey = 49;
constexpr std::uint16_t kEscapeKey = 53;

std::string lastComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.pop_back();
  const auto slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

class QuickLookPanel::Window final : public platform::Panel {
 public:
  Window() : Panel(Rect::make(0, 0, kWidth, kHeight), WindowStyle::titled | WindowStyle::closable) {}
  bool canBecomeKey() const override { return true; }
};

// The file's picture, large, over its name.
class QuickLookPanel::ItemView final : public View {
 public:
  explicit ItemView(QuickLookPanel& owner) : owner_(owner) { setFrame(Rect::make(0, 0, kWidth, kHeight)); }
  bool acceptsFirstResponder() const override { return true; }
  bool keyDown(const Event& event) override {
    owner_.keyDown(event);
    return true;
  }

 protected:
  void draw(Canvas& canvas) override {
    canvas.fillRect(bounds(), Color::rgb(236, 236, 236));
    const auto& path = owner_.currentItem();
    if (!path) return;
    constexpr double kIcon = 128;
    if (const ImageRef icon = Workspace::iconForFile(*path)) {
      canvas.drawImage(*icon, Rect::make((kWidth - kIcon) / 2, 60, kIcon, kIcon));
    }
    const std::string name = lastComponent(*path);
    const Font font = TextLayout::systemFont(15, FontWeight::semibold);
    const double width = Canvas::measureText(name, font).width;
    canvas.drawText(name, Point{std::max(12.0, (kWidth - width) / 2), 230}, font, Color::black(0.85));
  }

 private:
  QuickLookPanel& owner_;
};

QuickLookPanel* QuickLookPanel::shared() {
  static QuickLookPanel* panel = new QuickLookPanel();
  return panel;
}

bool QuickLookPanel::sharedExists() { return shared() != nullptr; }

QuickLookPanel::QuickLookPanel() : window_(std::make_unique<Window>()) {
  window_->setLevel(WindowLevel::floating);
  window_->setTitle("Quick Look");
  auto view = std::make_unique<ItemView>(*this);
  view_ = view.get();
  window_->setContentView(std::move(view));
}

QuickLookPanel::~QuickLookPanel() = default;

bool QuickLookPanel::isVisible() const { return window_->isVisible(); }

bool QuickLookPanel::isKeyWindow() const { return window_->isKeyWindow(); }

void QuickLookPanel::makeKeyAndOrderFront() {
  // The key window before the preview takes the keyboard is the one asked to control it.
  PreviewPanelController* next = nullptr;
  for (platform::Window* candidate : platform::Window::all()) {
    if (candidate == window_.get() || !candidate->isKeyWindow()) continue;
    auto* controller = dynamic_cast<PreviewPanelController*>(candidate);
    if (controller && controller->acceptsPreviewPanelControl(*this)) next = controller;
    break;
  }
  if (next != controller_) {
    if (controller_) controller_->endPreviewPanelControl(*this);
    controller_ = next;
    if (controller_) controller_->beginPreviewPanelControl(*this);
  }
  if (const auto screen = Screens::main()) {
    const Rect visible = screen->visibleFrame;
    window_->setFrameOrigin(Point{visible.midX() - kWidth / 2, visible.midY() - kHeight / 2});
  }
  reloadData();
  window_->makeKeyAndOrderFront();
  window_->makeFirstResponder(view_);
}

void QuickLookPanel::orderOut() {
  if (!window_->isVisible()) return;
  window_->orderOut();
  PreviewPanelController* ending = controller_;
  controller_ = nullptr;
  if (ending) ending->endPreviewPanelControl(*this);
}

void QuickLookPanel::reloadData() {
  current_.reset();
  if (dataSource && dataSource->numberOfPreviewItems(*this) > 0) current_ = dataSource->previewItemAt(*this, 0);
  view_->setNeedsDisplay();
}

void QuickLookPanel::keyDown(const Event& event) {
  if (delegate && delegate->handle(*this, event)) return;
  if (event.keyCode == kSpaceKey || event.keyCode == kEscapeKey) orderOut();
}

}  // namespace platform
