#pragma once

namespace usage {

// One usage provider's visibility.
struct ProviderDisplayConfig {
  // The provider is tracked at all.
  bool enabled = false;
  // Its headline may lead the menu-bar badge (it leads only when also enabled).
  bool showInBar = false;
  // Its cards show in the usage popover.
  bool showInDropdown = false;

  friend bool operator==(const ProviderDisplayConfig&, const ProviderDisplayConfig&) = default;
};

}  // namespace usage
