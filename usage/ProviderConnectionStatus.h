#pragma once

#include "platform/Time.h"

#include <optional>
#include <string>
#include <variant>

namespace usage {

// How a usage provider stands now.
struct ProviderConnectionStatus {
  // A reading is present; its capture time.
  struct Connected {
    std::optional<platform::Date> lastUpdated;
    friend bool operator==(const Connected&, const Connected&) = default;
  };
  // It cannot be used; the text to show.
  struct Unavailable {
    std::string reason;
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };
  // Switched on, nothing to show.
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct Disabled {
    friend bool operator==(const Disabled&, const Disabled&) = default;
  };
  // The manual provider is on but its plan is blank.
  struct ManualNotSet {
    friend bool operator==(const ManualNotSet&, const ManualNotSet&) = default;
  };

  std::variant<Connected, Unavailable, Idle, Disabled, ManualNotSet> kind = Idle{};

  friend bool operator==(const ProviderConnectionStatus&, const ProviderConnectionStatus&) = default;
};

}  // namespace usage
