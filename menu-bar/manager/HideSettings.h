#pragma once

// What the settings and defaults say about the hide, read afresh on every call (main thread).
struct HideSettings {
  // The defaults keys of the hide.
  static constexpr const char* kArmedKey = "dodirer.dropdown.armed";
  static constexpr const char* kTidyPressedKey = "Welcome.tidyPressed";
  static constexpr const char* kTightSpacingKey = "settings.dodiRerTightSpacingEnabled";
  static constexpr const char* kHotKeyEnabledKey = "settings.declutterHotkeyEnabled";

  // Whether the user's hide is armed ("dodirer.dropdown.armed").
  [[nodiscard]] static bool hideArmed();
  // Whether the packed cover is wanted: tight spacing on, or the cover's screen has no notch.
  [[nodiscard]] static bool packedWanted();
  // Whether the packed cover could be used for a hide now (macOS 27, capture granted, tight
  // spacing on or no notch); it picks the hide command's title.
  [[nodiscard]] static bool packedCoverUsable();
  // The user never armed a hide nor listed an item.
  [[nodiscard]] static bool neverHidden();
};
