#include "settings/ClosureColorWell.h"

ClosureColorWell::ClosureColorWell(std::function<void(platform::Color)> onChange) : onChange_(std::move(onChange)) {
  setAction([this] {
    if (onChange_) onChange_(color());
  });
}
