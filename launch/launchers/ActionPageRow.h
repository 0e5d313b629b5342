#pragma once

#include "launchers/FolderRowView.h"
#include "platform/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class MenuItem;
}  // namespace platform

// A row of a launcher's actions page (the Folders menu's and the Apps menu's): the title and
// icon with `accessory`, sized for its icon.
[[nodiscard]] std::unique_ptr<platform::MenuItem> actionPageRow(const std::string& title, platform::ImageRef icon,
                                                                FolderRowView::Accessory accessory,
                                                                std::function<void()> onClick);
