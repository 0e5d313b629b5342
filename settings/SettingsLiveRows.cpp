// The icon-hiding set-up guide and the permission rows that repaint while their pane shows.
#include "app/AppSettings.h"
#include "app/PermissionGuide.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/Accessibility.h"
#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/ScrollView.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/ShortcutRecorderView.h"

namespace {

constexpr double kLivePollSeconds = 1.5;
constexpr double kStatusIconSide = 15;
constexpr int kSecondButton = 1;
constexpr const char* kUpdatesNote = "  This row updates as you go.";

void paintStatus(platform::ImageView& icon, platform::TextField& label, bool ok, const std::string& okText,
                 const std::string& problemDescription, const std::string& text) {
  icon.setImage(platform::SymbolCatalogue::symbol(ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"));
  icon.setAccessibilityLabel(ok ? okText : problemDescription);
  icon.setContentTintColor(ok ? platform::DynamicColor(platform::NamedColor::systemGreen)
                              : platform::DynamicColor(platform::NamedColor::systemOrange));
  label.setTextColor(ok ? platform::NamedColor::secondaryLabel : platform::NamedColor::systemOrange);
  label.setStringValue(text);
  label.setFrameSize(label.intrinsicContentSize());
}

std::unique_ptr<platform::ImageView> statusIcon() {
  auto icon = std::make_unique<platform::ImageView>();
  icon->setHuggingPriority(1000, platform::Orientation::horizontal);
  icon->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  icon->setFrameSize({kStatusIconSide, kStatusIconSide});
  icon->setFixedWidth(kStatusIconSide);
  icon->setFixedHeight(kStatusIconSide);
  return icon;
}

std::unique_ptr<platform::TextField> statusLabel() {
  auto label = platform::TextField::label("");
  label->setSelectable(false);
  label->setFont(platform::Font{12, platform::FontWeight::regular});
  return label;
}

bool isMacOS27() { return DodiRerManagerController::isMac27(); }

}  // namespace

void SettingsDetailController::presentDeclutterSetup() {
  if (settings_.onDeclutterSetupRequested) settings_.onDeclutterSetupRequested();
  if (isMacOS27()) return;
  const bool trusted = platform::Accessibility::isProcessTrusted();
  std::string shortcut;
  if (settings_.flag("settings.declutterHotkeyEnabled")) {
    shortcut = " - or press " +
               ShortcutRecorderView::describe(static_cast<int>(settings_.integer("settings.declutterHotkeyKeyCode")),
                                              static_cast<int>(settings_.integer("settings.declutterHotkeyModifiers"))) +
               " -";
  }
  platform::Alert alert;
  alert.style = platform::AlertStyle::informational;
  alert.messageText = "Set Up Menu Bar Icon Hiding";
  if (trusted) {
    alert.informativeText = "Your menu bar now shows a ‹ chevron and a │ separator.\n\n"
                            "1. Hold ⌘ and drag any icon to the LEFT of the │ separator.\n"
                            "2. Click the ‹ and choose “Hide Left Of │”.\n"
                            "3. Click the ‹" + shortcut + " to reveal the hidden icons.";
    alert.buttons = {"Got It"};
  } else {
    alert.informativeText = "Quorvel needs Accessibility access to manage other apps’ menu bar icons.\n\n"
                            "1. Click “Open Accessibility Settings…” below and turn on Quorvel.\n"
                            "2. Hold ⌘ and drag any icon to the LEFT of the │ separator in your menu bar.\n"
                            "3. Click the ‹ and choose “Hide Left Of │”.\n"
                            "4. Click the ‹" + shortcut + " to reveal the hidden icons.";
    alert.buttons = {"Got It", "Open Accessibility Settings…"};
  }
  const auto finished = [trusted](int response) {
    if (response == kSecondButton && !trusted) DodiRerCapture::askAccessibilityThenOpenSettings();
  };
  if (platform::Window* window = isViewLoaded() ? scroll_->window() : nullptr) {
    alert.beginSheetModal(*window, finished);
  } else {
    finished(alert.runModal());
  }
}

std::unique_ptr<platform::View> SettingsDetailController::makeHubPlacementRow() {
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::leading);
  row->setSpacing(6);
  row->setHidden(true);
  hubPlacementIcon_ = &row->addArrangedSubview(statusIcon());
  auto label = platform::TextField::wrappingLabel("");
  label->setSelectable(false);
  label->setFont(platform::Font{12, platform::FontWeight::regular});
  hubPlacementLabel_ = &row->addArrangedSubview(std::move(label));
  hubPlacementRow_ = row.get();
  return row;
}

void SettingsDetailController::applyHubPlacement(const HubPlacementStatus& status) {
  platform::View* row = hubPlacementRow_.get();
  platform::ImageView* icon = hubPlacementIcon_.get();
  platform::TextField* label = hubPlacementLabel_.get();
  if (!row || !icon || !label) return;
  if (status.kind == HubPlacementStatus::Kind::unreadable) {
    row->setHidden(true);
    return;
  }
  const bool clear = status.kind == HubPlacementStatus::Kind::clear;
  paintStatus(*icon, *label, clear, "OK", "Blocked", hubPlacementStatusText(status));
  row->setHidden(false);
}

void SettingsDetailController::refreshCaptureStatus() {
  if (!captureStatusLabel_.get()) return;
  const bool granted = platform::ScreenCapture::preflightAccess();
  paintCaptureStatus(granted, std::nullopt);
  // Packed spacing goes on as soon as a grant arrives while the window is open.
  if (granted && lastCaptureGranted_ == false && settings_.flag("settings.dodiRerTightSpacingEnabled") &&
      settings_.onTightSpacingChange) {
    settings_.onTightSpacingChange();
  }
  lastCaptureGranted_ = granted;
}

void SettingsDetailController::paintCaptureStatus(bool granted, std::optional<bool> tightOn) {
  platform::ImageView* icon = captureStatusIcon_.get();
  platform::TextField* label = captureStatusLabel_.get();
  if (!icon || !label) return;
  const bool tight = tightOn.value_or(settings_.flag("settings.dodiRerTightSpacingEnabled"));
  const auto screens = platform::Screens::all();
  const bool notched = !screens.empty() && screens.front().safeAreaTopInset > 0;
  std::string text = "Granted";
  bool showSteps = false;
  if (!granted) {
    if (!notched) {
      text = "Not Granted - cannot hide";
      showSteps = true;
    } else if (tight) {
      text = "Not Granted - no tightening";
      showSteps = true;
    } else {
      text = "Not Granted";
    }
  }
  paintStatus(*icon, *label, granted, "Granted", "Not Granted", text);
  SettingsDetailLayout::setSteps(captureSteps_.get(),
           showSteps ? PermissionGuide::steps(PermissionGuide::Page::screenRecording, isMacOS27()) : "");
}

SettingsDetailController::PermissionRowParts SettingsDetailController::permissionRowParts(
    std::unique_ptr<platform::View> rowLabel, const std::string& buttonTitle, std::function<void()> action) {
  PermissionRowParts parts;
  auto control = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  control->setAlignment(platform::StackAlignment::center);
  control->setSpacing(6);
  parts.icon = &control->addArrangedSubview(statusIcon());
  parts.label = &control->addArrangedSubview(statusLabel());
  parts.button = &control->addArrangedSubview(button(buttonTitle, true, std::move(action)));

  auto stepsGroup = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  stepsGroup->setAlignment(platform::StackAlignment::fill);
  stepsGroup->setEdgeInsets({0, 0, 10, 0});
  stepsGroup->setHidden(true);
  auto steps = platform::TextField::wrappingLabel("");
  steps->setSelectable(false);
  steps->setFont(platform::Font{11, platform::FontWeight::regular});
  steps->setTextColor(platform::NamedColor::secondaryLabel);
  parts.steps = &stepsGroup->addArrangedSubview(std::move(steps));

  auto row = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  row->setAlignment(platform::StackAlignment::fill);
  row->setSpacing(0);
  row->addArrangedSubview(labeledRow(std::move(rowLabel), std::move(control)));
  row->addArrangedSubview(std::move(stepsGroup));
  parts.row = std::move(row);
  return parts;
}

void SettingsDetailController::paintPastePermission(bool granted) {
  platform::ImageView* icon = pastePermIcon.get();
  platform::TextField* label = pastePermLabel.get();
  platform::Button* action = pastePermButton.get();
  if (!icon || !label || !action) return;
  action->setEnabled(true);
  const bool mac27 = isMacOS27();
  const std::string steps = PermissionGuide::steps(PermissionGuide::Page::accessibility, mac27);
  paintStatus(*icon, *label, granted, "Granted", "Accessibility is off", granted ? "Granted" : "Accessibility is off");
  const std::string tip = granted ? "Paste When I Pick An Item has the permission it needs." : steps + kUpdatesNote;
  label->setToolTip(tip);
  action->setToolTip(tip);
  action->setHidden(granted);
  if (!granted && action->title() != "Open System Settings…") action->setTitle("Open System Settings…");
  SettingsDetailLayout::setSteps(pastePermSteps.get(), granted ? "" : steps);
}

void SettingsDetailController::refreshShownLiveRows() {
  if (shownTab_ == PreferencesTab::dodiRer) {
    if (hubPlacementRow_.get()) {
      applyHubPlacement(arguments_.hubPlacement ? arguments_.hubPlacement() : HubPlacementStatus::unreadable());
    }
    refreshCaptureStatus();
  } else if (shownTab_ == PreferencesTab::clipboard) {
    if (expansionPermLabel_.get()) refreshExpansionPermission();
    if (pastePermLabel.get()) paintPastePermission(platform::Accessibility::isProcessTrusted());
  }
}

void SettingsDetailController::startHubPlacementPoll() {
  stopLiveRowTimer();
  if (!hubPlacementRow_.get() && !captureStatusLabel_.get() && !expansionPermLabel_.get() && !pastePermLabel.get()) {
    return;
  }
  platform::WeakRef<SettingsDetailController> weak(this);
  hubPlacementTimer_ = platform::Timer::scheduled(kLivePollSeconds, true, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->refreshShownLiveRows();
  });
}
