#pragma once

#include <string>

namespace sim {

// What the simulated system's default content-rule store does.
enum class ContentRuleStoreMode { working, absent, failing };

namespace WebWorld {
ContentRuleStoreMode storeMode();
void setStoreMode(ContentRuleStoreMode mode);
// The error a failing store answers.
inline constexpr const char* kCompileFailure = "Rule list compilation failed";
}  // namespace WebWorld

}  // namespace sim
