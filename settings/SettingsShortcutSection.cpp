// The global-shortcut section the Clipboard, Notes and Quick Search panes share.
#include "settings/SettingsShortcutSection.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/OtherShortcutApps.h"
#include "settings/ShortcutRecorderView.h"
#include "app/SeverityColors.h"

// Adds the switch and recorder rows, then a clash warning if one applies, then the note about
// other apps. The handlers copy the section, because callers pass a temporary that is gone once
// this method returns. A section must set both hotKeyChange and conflict, which are used here
// without a null test.
void SettingsDetailController::addShortcutSection(platform::StackView& stack, const ShortcutSection& section) {
  platform::WeakRef<SettingsDetailController> weak(this);
  // Filled once the note exists; the recorder and the switch run it after each change.
  auto noteRefresher = std::make_shared<std::function<void()>>([] {});
  const auto callChange = [section](SettingsDetailController& self) {
    // The member pointer is followed at call time, so a callback assigned to the settings after
    // the pane was built is still found. An empty one is skipped, since calling it would throw.
    const auto& change = self.settings_.*(section.hotKeyChange);
    if (change) change();
  };

  auto recorder = std::make_unique<ShortcutRecorderView>(static_cast<int>(settings_.integer(section.keyCodeKey)),
                                                         static_cast<int>(settings_.integer(section.modifiersKey)));
  recorder->onChange = [weak, section, callChange, noteRefresher](int code, int modifiers) {
    auto* self = weak.get();
    if (!self) return;
    // Each write re-registers the hot key, so both halves are applied one after the other.
    self->settings_.store().set(section.keyCodeKey, static_cast<std::int64_t>(code));
    // At this point the store holds the new key code with the old modifiers; the second call below
    // sees the complete new pair.
    callChange(*self);
    self->settings_.store().set(section.modifiersKey, static_cast<std::int64_t>(modifiers));
    callChange(*self);
    (*noteRefresher)();
  };
  auto [shortcutRow, setShortcutEnabled] = dependentRow("Shortcut:", std::move(recorder));
  const bool enabled = settings_.flag(section.enabledKey);
  auto toggle =
      makeSwitch(enabled, [weak, section, callChange, noteRefresher, setEnabled = setShortcutEnabled](bool on) {
        auto* self = weak.get();
        if (!self) return;
        self->settings_.store().set(section.enabledKey, on);
        callChange(*self);
        setEnabled(on);
        (*noteRefresher)();
      });
  std::vector<std::unique_ptr<platform::View>> rows;
  rows.push_back(cardRow("Use A Global Shortcut:", std::move(toggle)));
  rows.push_back(std::move(shortcutRow));
  addSection(stack, section.header, std::move(rows), section.caption);
  // Brings the recorder row in line with the stored switch state; later changes go through the
  // switch's handler.
  setShortcutEnabled(enabled);

  // Read once, while the pane is built. Unlike the note below, this warning is not refreshed when
  // the shortcut changes.
  if (settings_.*(section.conflict)) {
    auto warning = caption(shortcutClashWarning(section.clashName, section.clashTail));
    warning->setTextColor(SeverityColors::orange());
    platform::TextField& placed = stack.addArrangedSubview(std::move(warning));
    stack.setCustomSpacing(sectionGap, placed);
  }
  *noteRefresher = addOtherAppNote(stack, [weak, section]() -> std::optional<std::pair<int, int>> {
    auto* self = weak.get();
    // Gives no shortcut to compare while the switch is off. Otherwise the pair is read from the
    // settings again on each run, so it reflects what the recorder has just stored.
    if (!self || !self->settings_.flag(section.enabledKey)) return std::nullopt;
    return std::pair{static_cast<int>(self->settings_.integer(section.keyCodeKey)),
                     static_cast<int>(self->settings_.integer(section.modifiersKey))};
  });
}
