#pragma once

#include "platform/Value.h"

#include <optional>

namespace platform {

// The window server's description of the current login session.
namespace Session {
// True while the screen is locked; the entry is absent otherwise.
inline constexpr const char* kScreenIsLockedKey = "CGSSessionScreenIsLocked";

// The current session's dictionary; none when there is no session to describe. Any thread.
std::optional<ValueDictionary> currentDictionary();
}  // namespace Session

}  // namespace platform
