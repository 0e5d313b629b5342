#include "search/SystemSettingsPanes.h"

#include "app/TextTrim.h"
#include "search/QuickSearchMatch.h"

#include <algorithm>
#include <optional>

namespace {

std::vector<SystemSettingsPane> makeCatalogue() {
  const std::string scheme = "x-apple.systempreferences:";
  const std::string extensions = "/System/Library/ExtensionKit/Extensions/";
  const auto pane = [&](std::string title, std::vector<std::string> keywords, std::string identifier,
                        std::string bundle, std::string symbol) {
    return SystemSettingsPane{std::move(title), std::move(keywords), scheme + identifier,
                              bundle.empty() ? std::string() : extensions + bundle, std::move(symbol)};
  };
  return {
      pane("Wi-Fi", {"wifi", "wi-fi", "wireless", "internet"}, "com.apple.wifi-settings-extension", "Wi-Fi.appex", "wifi"),
      pane("Bluetooth", {"bt", "bluetooth", "airpods", "pairing"}, "com.apple.BluetoothSettings", "Bluetooth.appex",
           "antenna.radiowaves.left.and.right"),
      pane("Network", {"network", "vpn", "ethernet", "proxy", "dns"}, "com.apple.Network-Settings.extension",
           "Network.appex", "network"),
      pane("Sound", {"sound", "audio", "volume", "output", "input", "speakers", "microphone"},
           "com.apple.Sound-Settings.extension", "Sound.appex", "speaker.wave.2"),
      pane("Displays", {"displays", "screen", "resolution", "monitor", "brightness", "night shift"},
           "com.apple.Displays-Settings.extension", "DisplaysExt.appex", "display"),
      pane("Battery", {"battery", "power", "energy", "low power"}, "com.apple.Battery-Settings.extension", "",
           "battery.100percent"),
      pane("Notifications", {"notifications", "alerts", "badges"}, "com.apple.Notifications-Settings.extension",
           "NotificationsSettings.appex", "bell.badge"),
      pane("Focus", {"focus", "do not disturb", "dnd"}, "com.apple.Focus-Settings.extension",
           "FocusSettingsExtension.appex", "moon"),
      pane("Keyboard", {"keyboard", "shortcuts", "text", "input sources", "dictation"},
           "com.apple.Keyboard-Settings.extension", "KeyboardSettings.appex", "keyboard"),
      pane("Trackpad", {"trackpad", "gestures", "tap to click", "scroll"}, "com.apple.Trackpad-Settings.extension",
           "TrackpadExtension.appex", "hand.point.up.left"),
      pane("Mouse", {"mouse", "pointer", "scroll"}, "com.apple.Mouse-Settings.extension", "MouseExtension.appex",
           "computermouse"),
      pane("Accessibility", {"accessibility", "voiceover", "zoom", "a11y"}, "com.apple.Accessibility-Settings.extension",
           "AccessibilitySettingsExtension.appex", "accessibility"),
      pane("Privacy & Security",
           {"privacy", "security", "permissions", "firewall", "filevault", "gatekeeper", "camera", "location"},
           "com.apple.settings.PrivacySecurity.extension", "SecurityPrivacyExtension.appex", "lock.shield"),
      pane("Appearance", {"appearance", "dark mode", "light mode", "accent", "theme"},
           "com.apple.Appearance-Settings.extension", "Appearance.appex", "paintbrush"),
      pane("Desktop & Dock", {"desktop", "dock", "hot corners", "mission control", "stage manager", "menu bar"},
           "com.apple.Desktop-Settings.extension", "DesktopSettings.appex", "dock.rectangle"),
      pane("Control Center", {"control center", "menu bar"}, "com.apple.ControlCenter-Settings.extension",
           "ControlCenterSettings.appex", "switch.2"),
      pane("Wallpaper", {"wallpaper", "background", "desktop picture"}, "com.apple.Wallpaper-Settings.extension",
           "Wallpaper.appex", "photo"),
      pane("Screen Time", {"screen time", "parental", "limits"}, "com.apple.Screen-Time-Settings.extension",
           "ScreenTimePreferencesExtension.appex", "hourglass"),
      pane("Software Update", {"software update", "update", "upgrade", "macos"},
           "com.apple.Software-Update-Settings.extension", "SoftwareUpdateSettingsExtension.appex",
           "arrow.triangle.2.circlepath"),
      pane("Spotlight", {"spotlight", "search", "siri suggestions"}, "com.apple.Spotlight-Settings.extension",
           "SpotlightPreferenceExtension.appex", "magnifyingglass"),
      pane("Siri & Apple Intelligence", {"siri", "apple intelligence", "assistant", "dictation"},
           "com.apple.Siri-Settings.extension", "SiriPreferenceExtension.appex", "sparkles"),
      pane("Storage", {"storage", "disk", "space"}, "com.apple.settings.Storage", "Storage.appex", "internaldrive"),
      pane("General", {"general", "about", "airdrop", "handoff", "language", "date", "time", "sharing", "startup"},
           "com.apple.systempreferences.GeneralSettings", "", "gearshape"),
  };
}

// A pane's title and keywords, folded for the scorer.
using PaneKeys = std::vector<QuickSearchKey>;

PaneKeys keysOf(const SystemSettingsPane& pane) {
  PaneKeys keys{QuickSearchKey::make(pane.title)};
  for (const auto& keyword : pane.keywords) keys.push_back(QuickSearchKey::make(keyword));
  return keys;
}

struct Catalogue {
  std::vector<SystemSettingsPane> panes = makeCatalogue();
  std::vector<PaneKeys> keys;
};

const Catalogue& catalogue() {
  static const Catalogue built = [] {
    Catalogue c;
    for (const auto& pane : c.panes) c.keys.push_back(keysOf(pane));
    return c;
  }();
  return built;
}

}  // namespace

const std::vector<SystemSettingsPane>& systemSettingsPanes() { return catalogue().panes; }

std::vector<SystemSettingsPane> systemSettingsPaneMatches(std::string_view query, const std::vector<SystemSettingsPane>& panes) {
  const std::string trimmed = TextTrim::whitespace(query);
  if (trimmed.empty()) return panes;
  const bool isCatalogue = &panes == &catalogue().panes;
  const QuickSearchQuery prepared = QuickSearchQuery::make(trimmed);
  struct Scored {
    int score;
    std::size_t position;
  };
  std::vector<Scored> kept;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const PaneKeys folded = isCatalogue ? PaneKeys{} : keysOf(panes[i]);
    std::optional<int> best;
    for (const QuickSearchKey& key : isCatalogue ? catalogue().keys[i] : folded) {
      const auto score = quickSearchScore(prepared, key);
      if (score && (!best || *score > *best)) best = score;
    }
    if (best) kept.push_back({*best, i});
  }
  std::sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
    return a.score != b.score ? a.score > b.score : a.position < b.position;
  });
  std::vector<SystemSettingsPane> out;
  out.reserve(kept.size());
  for (const Scored& scored : kept) out.push_back(panes[scored.position]);
  return out;
}
