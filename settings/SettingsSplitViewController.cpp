/*
 * Places the sidebar and the detail side by side and links them, so that a tab picked in the
 * sidebar is shown by the detail. The controllers are made in the constructor and their views in
 * loadView, which sets onSelect before it takes either view. SplitView then sets both frames again
 * whenever it is resized.
 */
#include "settings/SettingsSplitViewController.h"

#include "settings/SettingsDetailController.h"
#include "settings/SettingsSidebarViewController.h"

#include <algorithm>

namespace {

// The sidebar keeps its width as the window resizes; the detail takes the rest.
class SplitView : public platform::View {
 public:
  SplitView(platform::View& sidebar, platform::View& detail) : sidebar_(sidebar), detail_(detail) {}
  void layout() override {
    const platform::Size size = frame().size;
    const double sidebarWidth = SettingsSplitViewController::kSidebarWidth;
    sidebar_.setFrame(platform::Rect::make(0, 0, sidebarWidth, size.height));
    // At a width of 814 the detail gets 600; below 214 it gets 0 and never a negative width.
    detail_.setFrame(platform::Rect::make(sidebarWidth, 0, std::max(0.0, size.width - sidebarWidth), size.height));
  }

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  platform::View& sidebar_;
  platform::View& detail_;
};

}  // namespace

SettingsSplitViewController::SettingsSplitViewController(SettingsWindowArguments arguments)
    : sidebar_(std::make_unique<SettingsSidebarViewController>()),
      detail_(std::make_unique<SettingsDetailController>(std::move(arguments))) {}

SettingsSplitViewController::~SettingsSplitViewController() = default;

std::unique_ptr<platform::View> SettingsSplitViewController::loadView() {
  platform::WeakRef<SettingsSplitViewController> weak(this);
  sidebar_->onSelect = [weak](PreferencesTab tab) {
    if (auto* self = weak.get()) self->detail_->show(tab);
  };
  // Both sides load at once: the detail builds every pane as its view loads.
  std::unique_ptr<platform::View> sidebarView = sidebar_->takeViewForHosting();
  std::unique_ptr<platform::View> detailView = detail_->takeViewForHosting();
  // The references are taken before the two moves below. Moving a unique_ptr leaves the view where
  // it is, and as subviews both stay alive inside the split view.
  auto split = std::make_unique<SplitView>(*sidebarView, *detailView);
  split->addSubview(std::move(sidebarView));
  split->addSubview(std::move(detailView));
  split->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  return split;
}
