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
#include "settings/SystemPalette.h"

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

// Named system colours, so each tile takes its dark form in the dark appearance.
platform::DynamicColor SettingsDetailController::helpTileColor(const std::string& id) {
  if (id == "menu-bar-hide" || id == "hub") return SystemPalette::indigo();
  if (id == "clipboard" || id == "text-expansion") return SystemPalette::green();
  if (id == "apps") return SystemPalette::orange();
  if (id == "ai-usage") return SystemPalette::purple();
  if (id == "folders") return SystemPalette::cyan();
  if (id == "notes") return SystemPalette::brown();
  if (id == "mail") return SystemPalette::blue();
  if (id == "quick-search") return SystemPalette::pink();
  return SystemPalette::teal();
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
