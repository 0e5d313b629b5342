// The Help pane: a caption and one card per help topic, naming the user's own hot keys.
#include "app/AppSettings.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "settings/HelpCardView.h"
#include "settings/HelpContent.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/ShortcutRecorderView.h"

using SettingsDetailLayout::PaneRootView;

namespace {

constexpr const char* kHelpCaption =
    "A quick tour of what Quorvel can do.  Everything you need to use a feature lives in its own Settings section.  "
    "These cards are the extra depth and shortcuts.";

std::string describeHotKey(const AppSettings& settings, const std::string& feature) {
  const auto code = settings.integer("settings." + feature + "HotkeyKeyCode");
  const auto mods = settings.integer("settings." + feature + "HotkeyModifiers");
  return ShortcutRecorderView::describe(static_cast<int>(code), static_cast<int>(mods));
}

}  // namespace

platform::Color SettingsDetailController::helpTileColor(const std::string& id) {
  using platform::Color;
  if (id == "menu-bar-hide" || id == "hub") return Color::rgb(88, 86, 214);  // indigo
  if (id == "clipboard" || id == "text-expansion") return Color::rgb(52, 199, 89);  // green
  if (id == "apps") return Color::rgb(255, 149, 0);  // orange
  if (id == "ai-usage") return Color::rgb(175, 82, 222);  // purple
  if (id == "folders") return Color::rgb(50, 173, 230);  // cyan
  if (id == "notes") return Color::rgb(162, 132, 94);  // brown
  if (id == "mail") return Color::rgb(0, 122, 255);  // blue
  if (id == "quick-search") return Color::rgb(255, 45, 85);  // pink
  return Color::rgb(48, 176, 199);  // teal
}

std::unique_ptr<platform::View> SettingsDetailController::helpPane() {
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  stack->setAlignment(platform::StackAlignment::fill);
  stack->setSpacing(stackSpacing);
  platform::View& intro = stack->addArrangedSubview(caption(kHelpCaption));
  stack->setCustomSpacing(sectionGap, intro);

  const HelpCatalog::HotKeyTexts keys{
      describeHotKey(settings_, "notes"),
      describeHotKey(settings_, "declutter"),
      describeHotKey(settings_, "clipboard"),
      describeHotKey(settings_, "quickSearch"),
  };
  for (HelpTopic topic : HelpCatalog::topics(DodiRerManagerController::isMac27())) {
    if (topic.body) topic.body = HelpCatalog::withHotKeys(*topic.body, keys);
    platform::View& card = stack->addArrangedSubview(
        HelpCardView::make(topic, helpTileColor(topic.id), kPaneWidth - 2 * SettingsDetailLayout::PaneRootView::kSideMargin));
    stack->setCustomSpacing(10, card);
  }
  return paneRoot(std::move(stack));
}
