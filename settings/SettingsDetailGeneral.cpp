// The General pane and the notes on other applications' shortcuts.
#include "app/AppSettings.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "settings/OtherShortcutApps.h"
#include "settings/SettingsDetailController.h"
#include "settings/ShortcutRecorderView.h"

namespace {

constexpr const char* kFeaturesCaption =
    "Turn on the features you want.  Each adds its own menu bar icon unless you host it in the hub (Settings → Menu "
    "Bar).  The Help section explains each one.";
constexpr const char* kWelcomeCaption =
    "Reopens the short welcome walk-through you saw the first time Quorvel launched.";

bool loginItemEnabled() { return platform::LoginItem::status() == platform::LoginItem::Status::enabled; }

platform::ControlState stateFor(bool on) { return on ? platform::ControlState::on : platform::ControlState::off; }

}  // namespace

std::unique_ptr<platform::View> SettingsDetailController::generalPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();

  auto login = makeSwitch(loginItemEnabled(), [weak](bool on) {
    auto* self = weak.get();
    if (!self) return;
    self->settings_.setLaunchAtLogin(on);
    // A registration that failed or waits for approval shows off again.
    self->refreshLoginSwitch();
  });
  generalLoginSwitch_ = login.get();
  std::vector<std::unique_ptr<platform::View>> loginRows;
  loginRows.push_back(cardRow("Launch At Login:", std::move(login)));
  addSection(*stack, "", std::move(loginRows));
  if (!generalLoginSwitchWatch_) {
    // Approvals made in System Settings show when the user comes back to any of our windows.
    generalLoginSwitchWatch_ = platform::NotificationCenter::shared().addObserver(
        platform::Window::kDidBecomeKeyNotification, [weak](const platform::Notification&) {
          if (auto* self = weak.get()) self->refreshLoginSwitch();
        });
  }

  const auto featureSwitch = [&](const char* title, const std::string& key) {
    return cardRow(title, makeSwitch(settings_.flag(key), [weak, key](bool on) {
                     auto* self = weak.get();
                     if (!self) return;
                     self->settings_.store().set(key, on);
                     if (self->settings_.onFeaturesChange) self->settings_.onFeaturesChange();
                   }));
  };
  std::vector<std::unique_ptr<platform::View>> features;
  features.push_back(featureSwitch("Mail:", "settings.mailEnabled"));
  features.push_back(featureSwitch("Apps:", "settings.appsEnabled"));
  features.push_back(featureSwitch("Folders:", "settings.foldersEnabled"));
  features.push_back(featureSwitch("Clipboard:", "settings.clipboardEnabled"));
  features.push_back(featureSwitch("Notes:", "settings.notesEnabled"));
  const bool trackingOn = settings_.flag("settings.usageTrackerEnabled") ||
                          settings_.flag("settings.codexTrackerEnabled") ||
                          settings_.flag("settings.copilotApiBillingEnabled");
  features.push_back(cardRow("RU Raz:", makeSwitch(trackingOn, [weak](bool on) {
                               if (auto* self = weak.get()) self->settings_.setAIBarMasterEnabled(on);
                             })));
  addSection(*stack, "Menu Bar Features", std::move(features), kFeaturesCaption);

  std::vector<std::unique_ptr<platform::View>> appearance;
  appearance.push_back(cardRow("Use Accent Color For Sidebar Icons:",
                               makeSwitch(settings_.flag("settings.sidebarIconsUseAccent"), [weak](bool on) {
                                 if (auto* self = weak.get()) self->settings_.store().set("settings.sidebarIconsUseAccent", on);
                                 platform::NotificationCenter::shared().post(kSidebarIconStyleChangedNotification);
                               })));
  addSection(*stack, "Appearance", std::move(appearance));

  std::vector<std::unique_ptr<platform::View>> welcome;
  welcome.push_back(cardRow("First-Run Tour:", button("Show Welcome Screen", true, [weak] {
                              auto* self = weak.get();
                              if (self && self->arguments_.onShowWelcome) self->arguments_.onShowWelcome();
                            })));
  addSection(*stack, "Welcome", std::move(welcome), kWelcomeCaption);
  return paneRoot(std::move(stack));
}

void SettingsDetailController::refreshLoginSwitch() {
  if (platform::Switch* login = generalLoginSwitch_.get()) login->setState(stateFor(loginItemEnabled()));
}

std::function<void()> SettingsDetailController::addOtherAppNote(
    platform::StackView& stack, std::function<std::optional<std::pair<int, int>>()> keys) {
  platform::TextField& label = stack.addArrangedSubview(caption(""));
  stack.setCustomSpacing(sectionGap, label);
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::WeakRef<platform::TextField> weakLabel(&label);
  std::function<void()> refresh = [weak, weakLabel, keys = std::move(keys)] {
    auto* self = weak.get();
    platform::TextField* text = weakLabel.get();
    if (!self || !text) return;
    std::string note;
    if (const auto combination = keys ? keys() : std::nullopt) {
      const auto [code, mods] = *combination;
      const std::string described = ShortcutRecorderView::describe(code, mods);
      const auto menu = OtherShortcutApps::menuNote(code, mods, described);
      const auto running =
          OtherShortcutApps::note(OtherShortcutApps::names(code, mods, self->runningBundleIDs()), described);
      if (menu) note = *menu;
      if (running) note += (note.empty() ? "" : "  ") + *running;
    }
    text->setStringValue(note);
    text->setHidden(note.empty());
  };
  refresh();
  otherAppNoteRefreshers.push_back(refresh);
  return refresh;
}
