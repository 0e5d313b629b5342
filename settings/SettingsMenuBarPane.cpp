// The Menu Bar pane: hiding other applications' icons, revealing them, the hub and the icon
// spacing, in the cover form (macOS 27 and later) or the separator form (earlier).
#include "app/AppRestart.h"
#include "app/AppSettings.h"
#include "app/PermissionGuide.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "menu-bar/own-icons/DodiRerSpacing.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/ImageView.h"
#include "platform/PopUpButton.h"
#include "platform/ScreenCapture.h"
#include "platform/ScriptRunner.h"
#include "platform/Slider.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/OtherShortcutApps.h"
#include "settings/SettingsDetailController.h"
#include "settings/ShortcutRecorderView.h"
#include "app/SeverityColors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr const char* kStyleKey = "settings.hiddenIconsStyle";
constexpr const char* kHotkeyEnabledKey = "settings.declutterHotkeyEnabled";
constexpr const char* kHoverKey = "settings.declutterHoverRevealEnabled";
constexpr const char* kAutoHideKey = "settings.declutterAutoHideSeconds";
constexpr const char* kTightKey = "settings.dodiRerTightSpacingEnabled";
constexpr const char* kGapCapKey = "settings.dodiRerTightGapCap";
constexpr const char* kArmedKey = "dodirer.dropdown.armed";
constexpr std::array<int, 5> kAutoHideValues = {0, 1, 2, 3, 5};
constexpr std::array<const char*, 4> kLauncherHubKeys = {"settings.appsInHub", "settings.foldersInHub",
                                                         "settings.clipboardInHub", "settings.notesInHub"};
constexpr std::array<const char*, 6> kHubKeys = {"settings.appsInHub",     "settings.foldersInHub",
                                                 "settings.clipboardInHub", "settings.notesInHub",
                                                 "settings.gmailInHub",    "settings.usageInHub"};
constexpr double kSliderWidth = 160;

constexpr const char* kStylesNote =
    "Dropdown List shows hidden icons as rows under the ‹, Icon Strip as one row of icons, and Floating Bar as a "
    "separate strip (right-click the ‹ for the menu).";

struct Shared {
  std::function<void()> revealNote = [] {};
  std::function<void()> hubBehavior = [] {};
  std::function<void()> revealRows = [] {};
  std::function<void(bool)> gapCapRow = [](bool) {};
};

int roundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

std::unique_ptr<platform::TextField> smallLabel(const std::string& text, platform::NamedColor color) {
  auto label = platform::TextField::label(text);
  label->setFont(platform::Font{11, platform::FontWeight::regular});
  label->setTextColor(color);
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

std::unique_ptr<platform::StackView> hStack(double spacing) {
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  stack->setAlignment(platform::StackAlignment::center);
  stack->setSpacing(spacing);
  return stack;
}

bool captureGranted() { return platform::ScreenCapture::preflightAccess(); }

void logOutNow() {
  // A fixed target and no arguments; a refusal or failure changes nothing.
  (void)platform::ScriptRunner::sendEvent("com.apple.loginwindow", "aevt", "logo", 5);
}

}  // namespace

std::unique_ptr<platform::View> SettingsDetailController::dodiRerPane() {
  const bool cover = DodiRerManagerController::isMac27();
  platform::WeakRef<SettingsDetailController> weak(this);
  auto shared = std::make_shared<Shared>();
  auto stack = paneStack();
  auto& settings = settings_;

  platform::View& opening = stack->addArrangedSubview(caption(
      cover ? "Hide other apps' icons, reach them from the ‹ chevron, tighten the spacing of the icons that stay, and "
              "tuck Quorvel's own icons behind a single hub."
            : "Tuck other apps' icons behind the ‹ chevron, and hide Quorvel's own icons behind a single hub."));
  stack->setCustomSpacing(sectionGap, opening);

  // Writes a Boolean key and calls the area's callback, as long as the pane controller lives.
  const auto writer = [weak](const std::string& key, std::function<void()> AppSettings::* callback,
                             std::function<void(bool)> after = {}) {
    return [weak, key, callback, after = std::move(after)](bool on) {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set(key, on);
      if (callback && self->settings_.*callback) (self->settings_.*callback)();
      if (after) after(on);
    };
  };

  // Menu Bar Icons.
  {
    std::vector<std::unique_ptr<platform::View>> rows;
    auto setUp = button(cover ? "Hide Now" : "Set Up…", true, [weak] {
      if (auto* self = weak.get()) self->presentDeclutterSetup();
    });
    if (cover) setUp->setToolTip("Hide every other app's icon left of Quorvel's own icons");
    rows.push_back(cardRow(cover ? "Hide Other Apps' Icons:" : "Choose Icons To Hide:", std::move(setUp)));
    const auto stored = settings.store().integer(kStyleKey);
    const int style = stored && (*stored == 1 || *stored == 2) ? static_cast<int>(*stored) : 0;
    rows.push_back(cardRow("Show Hidden Icons As:",
                           popup({"Dropdown List", "Icon Strip", "Floating Bar"}, style, [weak](int index) {
                             auto* self = weak.get();
                             if (!self) return;
                             self->settings_.store().set(kStyleKey, std::int64_t{index == 1 || index == 2 ? index : 0});
                             if (self->settings_.onHiddenIconsStyleChange) self->settings_.onHiddenIconsStyleChange();
                           })));
    std::string note;
    if (cover) {
      note = std::string("Hides every other app's icon left of Quorvel's own icons.  The Clock, Control Center and "
                         "the Battery always stay.  Bring them back from the ‹ dropdown, by clicking where they were, "
                         "or with the reveal shortcut below.  ") + kStylesNote;
    } else if (settings.store().boolean(kArmedKey).value_or(false)) {
      note = std::string("Active.  ⌘-drag more icons left of the │ separator to hide them; open them from the ‹.  ") +
             kStylesNote;
    } else {
      note = std::string("⌘-drag an icon left of the │ separator, then choose Hide Left Of │ in the ‹ dropdown.  "
                         "Nothing hides until you do.  ") + kStylesNote;
    }
    addSection(*stack, "Menu Bar Icons", std::move(rows), note);
    if (!cover) {
      platform::View& placement = stack->addArrangedSubview(makeHubPlacementRow());
      stack->setCustomSpacing(sectionGap, placement);
      applyHubPlacement(arguments_.hubPlacement ? arguments_.hubPlacement() : HubPlacementStatus::unreadable());
    }
  }

  // Reveal.
  {
    std::vector<std::unique_ptr<platform::View>> rows;
    rows.push_back(cardRow("Use A Global Shortcut:",
                           makeSwitch(settings.flag(kHotkeyEnabledKey),
                                      writer(kHotkeyEnabledKey, &AppSettings::onDeclutterHotKeyChange, [shared](bool) {
                                        shared->revealRows();
                                        shared->revealNote();
                                      }))));
    auto recorder = std::make_unique<ShortcutRecorderView>(
        static_cast<int>(settings.integer("settings.declutterHotkeyKeyCode")),
        static_cast<int>(settings.integer("settings.declutterHotkeyModifiers")));
    recorder->onChange = [weak, shared](int code, int mods) {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set("settings.declutterHotkeyKeyCode", std::int64_t{code});
      if (self->settings_.onDeclutterHotKeyChange) self->settings_.onDeclutterHotKeyChange();
      self->settings_.store().set("settings.declutterHotkeyModifiers", std::int64_t{mods});
      if (self->settings_.onDeclutterHotKeyChange) self->settings_.onDeclutterHotKeyChange();
      shared->revealNote();
    };
    auto [shortcutRow, enableShortcut] = dependentRow("Shortcut:", std::move(recorder));
    rows.push_back(std::move(shortcutRow));
    rows.push_back(cardRow("Hover ‹ To Peek:", makeSwitch(settings.flag(kHoverKey),
                                                          writer(kHoverKey, &AppSettings::onDeclutterHoverChange,
                                                                 [shared](bool) { shared->revealRows(); }))));
    const int seconds = static_cast<int>(std::clamp<std::int64_t>(settings.integer(kAutoHideKey), 0, 5));
    const auto shown = std::ranges::find(kAutoHideValues, seconds);
    const int selected = shown == kAutoHideValues.end() ? 0 : static_cast<int>(shown - kAutoHideValues.begin());
    auto autoHide = popup({"Never", "1 Second", "2 Seconds", "3 Seconds", "5 Seconds"}, selected, [weak](int index) {
      auto* self = weak.get();
      if (!self) return;
      const int item = std::clamp(index, 0, static_cast<int>(kAutoHideValues.size()) - 1);
      self->settings_.store().set(kAutoHideKey, std::int64_t{std::clamp(kAutoHideValues[static_cast<std::size_t>(item)], 0, 5)});
      if (self->settings_.onDeclutterHoverChange) self->settings_.onDeclutterHoverChange();
    });
    auto [autoHideRow, enableAutoHide] = dependentRow("Auto-Hide After:", std::move(autoHide));
    rows.push_back(std::move(autoHideRow));
    shared->revealRows = [weak, cover, enableShortcut, enableAutoHide] {
      auto* self = weak.get();
      if (!self) return;
      const bool shortcutOn = self->settings_.flag(kHotkeyEnabledKey);
      enableShortcut(shortcutOn);
      enableAutoHide(cover || shortcutOn || self->settings_.flag(kHoverKey));
    };
    shared->revealRows();
    addSection(*stack, cover ? "Reveal The Hidden Icons" : "Reveal The Tucked Icons", std::move(rows),
               cover ? "Bring the hidden icons back without opening the ‹ dropdown, or just click where they were.  "
                       "Auto-Hide After hides them again after a shortcut or click; a hover peek always hides again "
                       "once the pointer leaves the bar.  Quorvel turns the shortcut on for you the first time a hide "
                       "works."
                     : "Reveal hidden icons without opening the ‹ dropdown; no permission needed.  “Auto-Hide After” "
                       "re-tucks a shortcut reveal; “Never” keeps it out until you press again.");
    if (settings.declutterHotkeyConflict) {
      auto clash = caption(shortcutClashWarning("Reveal", "The ‹ dropdown still reveals and hides the icons."));
      clash->setTextColor(SeverityColors::orange());
      platform::View& placed = stack->addArrangedSubview(std::move(clash));
      stack->setCustomSpacing(sectionGap, placed);
    }
    shared->revealNote = addOtherAppNote(*stack, [weak]() -> std::optional<std::pair<int, int>> {
      auto* self = weak.get();
      if (!self || !self->settings_.flag(kHotkeyEnabledKey)) return std::nullopt;
      return std::pair{static_cast<int>(self->settings_.integer("settings.declutterHotkeyKeyCode")),
                       static_cast<int>(self->settings_.integer("settings.declutterHotkeyModifiers"))};
    });
  }

  // Host In The Hub.
  auto hostSwitches = std::make_shared<std::map<std::string, platform::WeakRef<platform::Switch>>>();
  {
    std::vector<std::unique_ptr<platform::View>> rows;
    const std::array<std::pair<const char*, const char*>, 6> hosted = {{{"Apps:", kHubKeys[0]},
                                                                       {"Folders:", kHubKeys[1]},
                                                                       {"Clipboard:", kHubKeys[2]},
                                                                       {"Notes:", kHubKeys[3]},
                                                                       {"Mail:", kHubKeys[4]},
                                                                       {"RU Raz:", kHubKeys[5]}}};
    for (const auto& [title, key] : hosted) {
      auto toggle = makeSwitch(settings.flag(key), writer(key, &AppSettings::onFeaturesChange,
                                                          [shared](bool) { shared->hubBehavior(); }));
      (*hostSwitches)[key] = toggle.get();
      rows.push_back(cardRow(title, std::move(toggle)));
    }
    addSection(*stack, "Host In The Hub", std::move(rows),
               "Each hosted icon stays reachable as a hub row.  Hosting Mail or the RU Raz also hides its unread "
               "badge or % number.");
  }

  // Hub Behavior.
  {
    std::vector<std::unique_ptr<platform::View>> rows;
    auto [hoverRow, enableHover] = dependentRow(
        "Open Rows On Hover:",
        makeSwitch(settings.flag("settings.hubRowsOpenOnHover"),
                   writer("settings.hubRowsOpenOnHover", &AppSettings::onFeaturesChange)));
    rows.push_back(std::move(hoverRow));
    rows.push_back(cardRow("Warn When The Menu Bar Is Full:",
                           makeSwitch(!settings.flag("settings.overflowNudgeDismissed"), [weak](bool on) {
                             // Stored the other way round: the flag says the warning was dismissed.
                             if (auto* self = weak.get()) self->settings_.store().set("settings.overflowNudgeDismissed", !on);
                           })));
    auto [collapseRow, enableCollapse] = dependentRow("Collapse Launchers Into The Hub:",
                                                      button("Collapse All", true, [weak, shared, hostSwitches] {
                                                        auto* self = weak.get();
                                                        if (!self) return;
                                                        self->settings_.setLaunchersInHub(true);
                                                        for (const char* key : kLauncherHubKeys) {
                                                          if (auto* toggle = (*hostSwitches)[key].get()) {
                                                            toggle->setState(platform::ControlState::on);
                                                          }
                                                        }
                                                        shared->hubBehavior();
                                                      }));
    rows.push_back(std::move(collapseRow));
    addSection(*stack, "Hub Behavior", std::move(rows),
               "Open Rows On Hover opens a hub row when you rest the pointer on it.  Warn When The Menu Bar Is Full "
               "offers once to fold the launchers into the hub when Quorvel's icons end up behind the notch.  "
               "Collapse All moves Apps, Folders, Clipboard and Notes into the hub in one step.");
    shared->hubBehavior = [weak, enableHover, enableCollapse] {
      auto* self = weak.get();
      if (!self) return;
      const auto on = [self](const char* key) { return self->settings_.flag(key); };
      enableHover(std::ranges::any_of(kHubKeys, on));
      enableCollapse(!std::ranges::all_of(kLauncherHubKeys, on));
    };
    shared->hubBehavior();
  }

  // Menu Bar Spacing.
  std::vector<std::unique_ptr<platform::View>> rows;
  if (cover) {
    auto tight = makeSwitch(settings.flag(kTightKey), [weak, shared](bool on) {
      auto* self = weak.get();
      if (!self) return;
      self->settings_.store().set(kTightKey, on);
      if (self->settings_.onTightSpacingChange) self->settings_.onTightSpacingChange();
      if (on && !captureGranted()) DodiRerCapture::askScreenRecording();
      shared->gapCapRow(on);
      self->refreshCaptureStatus();
    });
    tight->setToolTip("Pack the icons that stay closer together, and hide the others for real");
    rows.push_back(cardRow("Tight Icon Spacing:", std::move(tight)));

    const auto cap = settings.integer(kGapCapKey);
    auto group = hStack(6);
    group->addArrangedSubview(smallLabel("Tight", platform::NamedColor::tertiaryLabel));
    auto slider = std::make_unique<platform::Slider>(2, 16, static_cast<double>(cap));
    slider->setNumberOfTickMarks(15);
    slider->setAllowsTickMarkValuesOnly(true);
    slider->setFrameSize({kSliderWidth, platform::Slider::kHeight});
    slider->setFixedWidth(kSliderWidth);
    slider->setToolTip("The widest gap the cover leaves between two icons");
    platform::Slider& capSlider = group->addArrangedSubview(std::move(slider));
    group->addArrangedSubview(smallLabel("Loose", platform::NamedColor::tertiaryLabel));
    auto value = smallLabel(std::to_string(cap) + " pt", platform::NamedColor::tertiaryLabel);
    value->setAlignment(platform::TextAlignment::right);
    value->setFixedWidth(36);
    platform::TextField& valueLabel = group->addArrangedSubview(std::move(value));
    platform::WeakRef<platform::TextField> weakValue(&valueLabel);
    bindSlider(capSlider, [weak, weakValue](double raw) {
      auto* self = weak.get();
      if (!self) return;
      const int n = roundHalfAway(raw);
      self->settings_.store().set(kGapCapKey, std::int64_t{std::clamp(n, 2, 16)});
      if (self->settings_.onTightSpacingChange) self->settings_.onTightSpacingChange();
      if (auto* label = weakValue.get()) label->setStringValue(std::to_string(n) + " pt");
    });
    auto [capRow, enableCapRow] = dependentRow("Gap Cap:", std::move(group));
    shared->gapCapRow = [enableCapRow, weakValue](bool on) {
      enableCapRow(on);
      if (auto* label = weakValue.get()) {
        label->setTextColor(on ? platform::NamedColor::tertiaryLabel : platform::NamedColor::quaternaryLabel);
      }
    };
    rows.push_back(std::move(capRow));

    // The Screen Recording row and its steps.
    const std::string steps = PermissionGuide::steps(PermissionGuide::Page::screenRecording, true);
    auto rowTitle = platform::TextField::label("Screen Recording:");
    rowTitle->setFont(platform::Font{14, platform::FontWeight::regular});
    rowTitle->setFrameSize(rowTitle->intrinsicContentSize());
    auto parts = permissionRowParts(std::move(rowTitle), "Open System Settings…", [] {
      DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage);
    });
    parts.button->setToolTip(steps + "  This row updates as you go.");
    if (parts.steps && parts.steps->superview()) {
      auto* stepsGroup = dynamic_cast<platform::StackView*>(parts.steps->superview());
      stepsGroup->setSpacing(6);
      auto again = hStack(6);
      again->addArrangedSubview(smallLabel("Already turned it on?", platform::NamedColor::secondaryLabel));
      auto reopen = button("Quit and Reopen", true, [] { AppRestart::quitAndReopen("screen recording turned on"); });
      reopen->setToolTip(
          "macOS may not let Quorvel record the screen until it starts again.  Quits Quorvel and opens it again.");
      again->addArrangedSubview(std::move(reopen));
      stepsGroup->addArrangedSubview(std::move(again));
    }
    captureStatusIcon_ = parts.icon;
    captureStatusLabel_ = parts.label;
    captureSteps_ = parts.steps;
    rows.push_back(std::move(parts.row));
    addSection(*stack, "Menu Bar Spacing", std::move(rows),
               "Packs the icons that stay on the bar closer together, so no gap is wider than the Gap Cap (5 pt "
               "matches Quorvel's own icons).  It also takes hidden icons off the bar for real, on every display.  A "
               "packed icon's menu may open a little to the left of the icon.  It needs Screen Recording so Quorvel "
               "can photograph the bar.  On a display without a notch, hiding needs it too, and the spacing is always "
               "tight there.  macOS shows its recording dot for a few seconds with each photo, so Quorvel only takes "
               "one when the bar changes.");
    shared->gapCapRow(settings.flag(kTightKey));
    refreshCaptureStatus();
  } else {
    auto group = hStack(6);
    group->addArrangedSubview(smallLabel("Tight", platform::NamedColor::tertiaryLabel));
    auto slider = std::make_unique<platform::Slider>(DodiRerSpacing::kMinimum, DodiRerSpacing::kMaximum,
                                                     DodiRerSpacing::currentSpacing());
    slider->setFrameSize({kSliderWidth, platform::Slider::kHeight});
    slider->setFixedWidth(kSliderWidth);
    platform::Slider& spacing = group->addArrangedSubview(std::move(slider));
    bindSlider(spacing, [](double raw) { (void)DodiRerSpacing::apply(roundHalfAway(raw)); });
    group->addArrangedSubview(smallLabel("Default", platform::NamedColor::tertiaryLabel));
    rows.push_back(cardRow("Icon Spacing:", std::move(group)));
    rows.push_back(cardRow("Apply To All Apps:", button("Log Out Now…", true, [] { logOutNow(); })));
    addSection(*stack, "Menu Bar Spacing", std::move(rows),
               "Squeezes the space between every app's menu bar icons, system-wide, as a built-in replacement for "
               "tools like TinkerTool.  Takes effect after you log out and back in.");
  }
  return paneRoot(std::move(stack));
}
