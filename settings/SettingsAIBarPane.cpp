// The RU Raz pane: badge preview, general usage settings, provider tiles and the rest.
#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScrollView.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/PopUpButton.h"
#include "app/NotificationPermissionAsk.h"
#include "platform/Bundle.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "usage/AIProvider.h"
#include "usage/CopilotBillingAPI.h"
#include "usage/UsageAlertPermissionHintLabel.h"
#include "usage/UsageProviderKind.h"
#include "usage/UsageProviders.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::int64_t, 3> kRefreshChoices = {60, 120, 300};
constexpr const char* kGeneralCaption =
    "The refresh interval and calculation notice apply to every provider.  The menu bar badge leads with up to two "
    "providers at once, to save space.  Set each one's Show In Menu Bar, Menu Bar Headline, and Show Remaining in its "
    "section below.";
constexpr const char* kOtherProvidersFootnote =
    "These don't expose usage locally yet, so they can't be tracked automatically.  Add one under Manual "
    "Subscriptions to track it by hand instead.";

using SettingsDetailLayout::sizedLabel;

std::string leadingText(const usage::DodiRerPreview& preview) {
  return preview.leadIDs.empty() ? "Nothing In Your Menu Bar Yet"
                                 : std::to_string(preview.leadIDs.size()) + " Of 2 Providers Leading";
}

std::string sourceLabel(usage::UsageSourceType type) {
  switch (type) {
    case usage::UsageSourceType::terminalLog: return "Local";
    case usage::UsageSourceType::apiBilling: return "API Billing";
    case usage::UsageSourceType::manualPlan: return "Manual";
    case usage::UsageSourceType::emailInvoice: return "Email Invoice";
    case usage::UsageSourceType::localDatabase: return "Local Database";
  }
  return {};
}

}  // namespace

std::unique_ptr<platform::View> SettingsDetailController::aiBarPane() {
  auto stack = paneStack();
  // Only the new pane's live parts follow the badge from now on.
  aiBarLiveUpdates.clear();
  std::optional<usage::DodiRerPreview> preview;
  if (arguments_.dodiRerPreview) preview = arguments_.dodiRerPreview();
  addDodiRerPreviewCard(preview, *stack);
  addAIBarGeneralSection(*stack);

  std::vector<std::unique_ptr<platform::View>> otherRows;
  for (const auto& descriptor : currentProviderDescriptors()) {
    if (descriptor.id == "manual") continue;
    if (const auto kind = fromRawValue<usage::UsageProviderKind>(descriptor.id)) {
      addProviderTile(*kind, descriptor, *stack);
    } else {
      otherRows.push_back(descriptorRow(descriptor));
    }
  }
  addManualSubscriptionsSection(*stack);
  if (!otherRows.empty()) {
    addCollapsibleSection("Other Providers", std::move(otherRows), kOtherProvidersFootnote, false, nullptr, *stack);
  }
  return paneRoot(std::move(stack));
}

std::string SettingsDetailController::previewSubline(const std::optional<usage::DodiRerPreview>& preview) {
  return preview ? leadingText(*preview) : "Nothing In Your Menu Bar Yet";
}

void SettingsDetailController::addDodiRerPreviewCard(const std::optional<usage::DodiRerPreview>& preview,
                                                     platform::StackView& stack) {
  auto badge = SettingsDetailLayout::label(preview ? preview->badgeText : "AI",
                                           platform::Font{22, platform::FontWeight::semibold}, platform::NamedColor::label);
  auto subline = SettingsDetailLayout::label(previewSubline(preview), platform::Font{12, platform::FontWeight::regular},
                                             platform::NamedColor::secondaryLabel);
  platform::WeakRef<platform::TextField> weakBadge(badge.get());
  platform::WeakRef<platform::TextField> weakSubline(subline.get());
  auto texts = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  texts->setAlignment(platform::StackAlignment::leading);
  texts->setSpacing(3);
  texts->addArrangedSubview(std::move(badge));
  texts->addArrangedSubview(std::move(subline));
  addHeader("Your Menu Bar Right Now", stack);
  stack.setCustomSpacing(headerGap, *stack.arrangedSubviews().back());
  platform::View& card = stack.addArrangedSubview(SettingsCard::boxed(std::move(texts), 16, 14));
  stack.setCustomSpacing(sectionGap, card);

  platform::WeakRef<SettingsDetailController> weak(this);
  aiBarLiveUpdates.push_back([weak, weakBadge, weakSubline] {
    auto* self = weak.get();
    platform::TextField* big = weakBadge.get();
    platform::TextField* second = weakSubline.get();
    if (!self || !big || !second || !self->arguments_.dodiRerPreview) return;
    const usage::DodiRerPreview now = self->arguments_.dodiRerPreview();
    big->setStringValue(now.badgeText);
    big->setFrameSize(big->intrinsicContentSize());
    second->setStringValue(leadingText(now));
    second->setFrameSize(second->intrinsicContentSize());
  });
}

void SettingsDetailController::addAIBarGeneralSection(platform::StackView& stack) {
  platform::WeakRef<SettingsDetailController> weak(this);
  const std::int64_t stored = settings_.usageRefreshSeconds();
  const auto at = std::ranges::find(kRefreshChoices, stored);
  const int selected = at == kRefreshChoices.end() ? 1 : static_cast<int>(at - kRefreshChoices.begin());
  std::vector<std::unique_ptr<platform::View>> rows;
  rows.push_back(cardRow("Refresh Every:", popup({"1 Minute", "2 Minutes", "5 Minutes"}, selected, [weak](int index) {
                           auto* self = weak.get();
                           if (!self) return;
                           const auto value = std::clamp<std::int64_t>(
                               kRefreshChoices[static_cast<std::size_t>(std::clamp(index, 0, 2))], 60, 3600);
                           self->settings_.store().set("settings.usageRefreshSeconds", platform::Value(value));
                           if (self->settings_.onUsageChange) self->settings_.onUsageChange();
                         })));
  rows.push_back(cardRow("Show Usage-Calculation Notice:",
                         makeSwitch(!settings_.flag("settings.usageNoticeDismissed", false), [weak](bool on) {
                           if (auto* self = weak.get()) self->settings_.store().set("settings.usageNoticeDismissed", !on);
                         })));
  // The hint is made before the switch that refreshes it, and placed after the caption.
  auto hint = std::make_unique<usage::UsageAlertPermissionHintLabel>([weak] {
    auto* self = weak.get();
    return self && self->settings_.flag("settings.usageAlertsEnabled", false);
  });
  platform::WeakRef<usage::UsageAlertPermissionHintLabel> weakHint(hint.get());
  rows.push_back(cardRow("Alert Me Before I Hit A Limit:", "Get A Notification At 80% And 95% Of A Claude Or Codex Limit.",
                         makeSwitch(settings_.flag("settings.usageAlertsEnabled", false), [weak, weakHint](bool on) {
                           auto* self = weak.get();
                           if (!self) return;
                           self->settings_.store().set("settings.usageAlertsEnabled", on);
                           // Only asks while the user has not decided yet.
                           if (on && platform::Bundle::main().identifier()) NotificationPermissionAsk::requestIfNeeded();
                           if (auto* label = weakHint.get()) label->refresh();
                         })));
  addSection(stack, "General", std::move(rows));
  // The caption sits 4 pt under the card rather than a section's gap.
  stack.setCustomSpacing(footnoteGap, *stack.arrangedSubviews().back());
  platform::View& captionView = stack.addArrangedSubview(caption(kGeneralCaption));
  stack.setCustomSpacing(sectionGap, captionView);
  platform::View& hintView = stack.addArrangedSubview(std::move(hint));
  stack.setCustomSpacing(sectionGap, hintView);
}

std::vector<usage::UsageProviderDescriptor> SettingsDetailController::currentProviderDescriptors() const {
  if (arguments_.usageProviders) {
    auto listed = arguments_.usageProviders();
    if (!listed.empty()) return listed;
  }
  const std::string username = settings_.store().string("settings.copilotUsername").value_or("");
  std::vector<std::unique_ptr<usage::UsageStatsProvider>> providers;
  providers.push_back(std::make_unique<usage::TerminalLogProvider>(
      "claude", "Claude", usage::UsageSourceType::terminalLog, "Reads `claude /usage` locally",
      settings_.flag("settings.usageTrackerEnabled", true), std::nullopt));
  providers.push_back(std::make_unique<usage::TerminalLogProvider>(
      "codex", "Codex", usage::UsageSourceType::terminalLog, "Reads ~/.codex sessions locally",
      settings_.flag("settings.codexTrackerEnabled", true), std::nullopt));
  providers.push_back(std::make_unique<usage::ManualPlanProvider>(
      "manual", "Manual Plan", usage::UsageSourceType::manualPlan,
      settings_.store().string("settings.manualUsageProviderPlan").value_or(""),
      settings_.flag("settings.manualUsageProviderEnabled", false), settings_.manualUsageProviderSavedAt()));
  providers.push_back(std::make_unique<usage::ApiBillingProvider>(
      "copilot", "GitHub Copilot", usage::UsageSourceType::apiBilling, "Reads your GitHub Copilot billing via API",
      "Not Connected", usage::CopilotBillingAPI::hasStoredPAT(username),
      settings_.flag("settings.copilotApiBillingEnabled", false), std::nullopt));
  for (const usage::AIProvider provider : usage::kUnavailableProviders) {
    if (provider == usage::AIProvider::copilot) continue;
    providers.push_back(std::make_unique<usage::UnavailableProvider>(
        std::string(rawValue(provider)), std::string(usage::displayName(provider)), usage::UsageSourceType::terminalLog,
        "No local usage data on this Mac"));
  }
  std::vector<usage::UsageProviderDescriptor> out;
  for (const auto& provider : providers) out.push_back(provider->descriptor());
  return out;
}

std::unique_ptr<platform::View> SettingsDetailController::descriptorRow(const usage::UsageProviderDescriptor& descriptor) {
  if (descriptor.isAvailable) {
    platform::WeakRef<SettingsDetailController> weak(this);
    return cardRow(descriptor.displayName, providerSubtitle(descriptor),
                   makeSwitch(descriptor.isEnabled, [weak, id = descriptor.id](bool on) {
                     if (auto* self = weak.get()) self->setProviderEnabled(id, on);
                   }));
  }
  auto row = cardRow(descriptor.displayName, providerSubtitle(descriptor), caption("Unavailable"));
  row->setAlphaValue(0.5);
  return row;
}

void SettingsDetailController::setProviderEnabled(const std::string& id, bool on) {
  const char* key = id == "claude"    ? "settings.usageTrackerEnabled"
                    : id == "codex"   ? "settings.codexTrackerEnabled"
                    : id == "manual"  ? "settings.manualUsageProviderEnabled"
                    : id == "copilot" ? "settings.copilotApiBillingEnabled"
                                      : nullptr;
  if (key) {
    bool value = on;
    // Copilot has nothing to read without a connected token.
    if (id == "copilot") {
      value = on && usage::CopilotBillingAPI::hasStoredPAT(settings_.store().string("settings.copilotUsername").value_or(""));
    }
    settings_.store().set(key, value);
    if (settings_.onUsageChange) settings_.onUsageChange();
  }
  reloadAIBarPane();
}

void SettingsDetailController::presentAIBarAlert(const std::string& title, const std::string& message) {
  platform::Alert alert;
  alert.style = platform::AlertStyle::warning;
  alert.messageText = title;
  alert.informativeText = message;
  alert.buttons = {"OK"};
  if (platform::Window* window = scroll_ ? scroll_->window() : nullptr) {
    alert.beginSheetModal(*window, nullptr);
    return;
  }
  (void)alert.runModal();
}

void SettingsDetailController::reloadAIBarPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  // After the asking control's action has finished: the pane that holds it is replaced.
  platform::MainQueue::async([weak] {
    auto* self = weak.get();
    if (!self) return;
    std::unique_ptr<platform::View> rebuilt = self->aiBarPane();
    // The old pane goes with its container when `show` places the new one, or here when parked.
    self->panes_[PreferencesTab::aiBar] = rebuilt.get();
    self->parkedPanes_[PreferencesTab::aiBar] = std::move(rebuilt);
    self->show(PreferencesTab::aiBar);
  });
}

std::string SettingsDetailController::providerSubtitle(const usage::UsageProviderDescriptor& descriptor) {
  const auto& kind = descriptor.status.kind;
  if (const auto* unavailable = std::get_if<usage::ProviderConnectionStatus::Unavailable>(&kind)) return unavailable->reason;
  std::string state;
  if (const auto* connected = std::get_if<usage::ProviderConnectionStatus::Connected>(&kind)) {
    state = "Updated " + usage::lastUpdatedLabel(connected->lastUpdated, platform::Clock::now());
  } else if (std::holds_alternative<usage::ProviderConnectionStatus::Idle>(kind)) {
    state = "Idle";
  } else if (std::holds_alternative<usage::ProviderConnectionStatus::Disabled>(kind)) {
    state = "Off";
  } else {
    state = "Not Set";
  }
  return sourceLabel(descriptor.sourceType) + " \u00B7 " + state;
}
