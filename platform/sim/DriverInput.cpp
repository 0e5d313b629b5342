#include "platform/sim/Driver.h"

namespace sim {

void Driver::setBeforePostHook(std::function<void(std::uint32_t type)> hook) {
  InputWorld::shared().beforePost() = std::move(hook);
}

void Driver::disableEventTaps(platform::EventTapLocation location, bool byUserInput) {
  InputWorld::shared().disableTaps(location, byUserInput ? platform::kEventTapDisabledByUserInput
                                                         : platform::kEventTapDisabledByTimeout);
}

void Driver::refuseNativePost(std::uint32_t type, std::optional<std::int32_t> code) {
  auto& results = InputWorld::shared().faults().nativePostResults;
  if (code) {
    results[type] = *code;
  } else {
    results.erase(type);
  }
}

void Driver::produceClickState(std::optional<std::int64_t> clickState) {
  InputWorld::shared().faults().sessionClickState = clickState;
}

void Driver::setCursorForcedVisible(bool on) { InputWorld::shared().setCursorForcedVisible(on); }

platform::Cursor Driver::cursor() const { return InputWorld::shared().cursorShown(); }

}  // namespace sim
