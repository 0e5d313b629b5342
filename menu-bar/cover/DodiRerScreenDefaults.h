#pragma once

#include "platform/Value.h"

#include <optional>
#include <string>

// Our own memory kept per screen name: dictionaries in the user defaults keyed by the screen's
// name. Values are outside input; readers check their shape.
namespace DodiRerScreenDefaults {

// The value stored under `name` in the dictionary at `key`; none when either is missing.
[[nodiscard]] std::optional<platform::Value> entry(const char* key, const std::string& name);

// Stores `value` under `name` in the dictionary at `key`, keeping the other screens' entries.
void store(const char* key, const std::string& name, platform::Value value);

}  // namespace DodiRerScreenDefaults
