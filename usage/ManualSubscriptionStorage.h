#pragma once

#include "usage/ManualSubscription.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

// The stored form of the manual subscriptions under "settings.aiManualSubscriptions": one
// compact JSON array, keys sorted, reset dates as whole seconds since 1970.

// None when the list cannot be encoded; the caller then keeps what was stored before.
[[nodiscard]] std::optional<std::string> encodeManualSubscriptions(const std::vector<ManualSubscription>& subscriptions);
// Never fails: unreadable data gives the empty list, and a damaged row costs only that row
// (a damaged field only that field, except "id").
std::vector<ManualSubscription> decodeManualSubscriptions(std::string_view data);

}  // namespace usage
