/*
 * Keeps one content-rule store mode for the whole process in an atomic, starting as working.
 */
#include "platform/sim/WebWorld.h"

#include <atomic>

namespace sim {
namespace {
std::atomic<ContentRuleStoreMode> mode{ContentRuleStoreMode::working};
}  // namespace

ContentRuleStoreMode WebWorld::storeMode() { return mode.load(); }
void WebWorld::setStoreMode(ContentRuleStoreMode newMode) { mode.store(newMode); }

}  // namespace sim
