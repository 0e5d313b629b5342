#include "platform/QuickLookPanel.h"

#include "platform/Canvas.h"
#include "platform/QuickLookContent.h"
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

// The file's contents over its name: an image file's picture, a text file's first lines, or
// else the file's icon, large.
class QuickLookPanel::ItemView final : public View {
 public:
  explicit ItemView(QuickLookPanel& owner) : owner_(owner) { setFrame(Rect::make(0, 0, kWidth, kHeight)); }
  bool acceptsFirstResponder() const override { return true; }
  bool keyDown(const Event& event) override {
    owner_.keyDown(event);
    return true;
  }
  // The item may have changed on disk: read it again on the next draw.
  void reread() {
    shownPath_.clear();
    setNeedsDisplay();
  }

 protected:
  void draw(Canvas& canvas) override {
    auto fromTop = canvas.save();
    canvas.runDown(frame().height());
    canvas.fillRect(bounds(), Color::rgb(236, 236, 236));
    const auto& path = owner_.currentItem();
    if (!path) return;
    // Read once per item shown, not on every redraw.
    if (*path != shownPath_) {
      shownPath_ = *path;
      content_ = QuickLookContent::of(*path, kTextLines);
    }
    const std::string name = lastComponent(*path);
    switch (content_.kind) {
      case QuickLookContent::Kind::picture:
        drawPicture(canvas);
        drawName(canvas, name, kHeight - 14);
        return;
      case QuickLookContent::Kind::text:
        drawText(canvas);
        drawName(canvas, name, kHeight - 14);
        return;
      case QuickLookContent::Kind::icon:
        break;
    }
    constexpr double kIcon = 128;
    if (const ImageRef icon = Workspace::iconForFile(*path)) {
      canvas.drawImage(*icon, Rect::make((kWidth - kIcon) / 2, 60, kIcon, kIcon));
    }
    drawName(canvas, name, 230);
  }

 private:
  static constexpr std::size_t kTextLines = 16;
  static constexpr double kMargin = 12;

  static void drawName(Canvas& canvas, const std::string& name, double baseline) {
    const Font font = TextLayout::systemFont(15, FontWeight::semibold);
    const double width = Canvas::measureText(name, font).width;
    canvas.drawText(name, Point{std::max(kMargin, (kWidth - width) / 2), baseline}, font, Color::black(0.85));
  }

  // Fitted into the area above the name, never enlarged, keeping its proportions.
  void drawPicture(Canvas& canvas) const {
    const Image& picture = *content_.picture;
    const Size size = picture.size();
    if (!(size.width > 0) || !(size.height > 0)) return;
    const double areaW = kWidth - 2 * kMargin;
    const double areaH = kHeight - 2 * kMargin - 30;
    const double scale = std::min({1.0, areaW / size.width, areaH / size.height});
    const double w = size.width * scale;
    const double h = size.height * scale;
    canvas.drawImage(picture, Rect::make((kWidth - w) / 2, kMargin + (areaH - h) / 2, w, h));
  }

  void drawText(Canvas& canvas) const {
    const Rect page = Rect::make(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin - 30);
    canvas.fillRect(page, Color::white());
    const Canvas::SavedState saved(canvas);
    canvas.clip(page);
    const Font font = TextLayout::systemFont(12);
    constexpr double kLineHeight = 16;
    double baseline = page.minY() + 18;
    for (const std::string& line : content_.lines) {
      if (baseline > page.maxY()) break;
      canvas.drawText(line, Point{page.minX() + 8, baseline}, font, Color::black(0.85));
      baseline += kLineHeight;
    }
  }

  QuickLookPanel& owner_;
  std::string shownPath_;  // the item `content_` was read from
  QuickLookContent content_;
};

namespace {

QuickLookPanel*& sharedPreview() {
  static QuickLookPanel* panel = nullptr;
  return panel;
}

}  // namespace

QuickLookPanel* QuickLookPanel::shared() {
  QuickLookPanel*& panel = sharedPreview();
  if (!panel) panel = new QuickLookPanel();  // lives as long as the program, as the system's does
  return panel;
}

bool QuickLookPanel::sharedExists() { return sharedPreview() != nullptr; }

void QuickLookPanel::resetForTesting() {
  delete sharedPreview();
  sharedPreview() = nullptr;
}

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
  view_->reread();
}

void QuickLookPanel::keyDown(const Event& event) {
  if (delegate && delegate->handle(*this, event)) return;
  if (event.keyCode == kSpaceKey || event.keyCode == kEscapeKey) orderOut();
}

}  // namespace platform
