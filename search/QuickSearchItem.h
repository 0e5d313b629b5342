#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// One result a source offers. The icon is made only when a row cell for the item is filled,
// and `activate` runs after the panel has closed.
struct QuickSearchItem {
  std::string title;
  std::optional<std::string> subtitle;
  // Closing the panel for this item re-activates the application that was frontmost before.
  bool restoresFocus = true;
  std::int64_t frecency = 0;
  std::function<void()> activate;
  std::function<platform::ImageRef()> iconProvider;
};
