/*
 * Builds a menu item drawn by a FolderRowView, whose frame is set to a width worked out from the
 * title's measured text before the item takes the view.
 */
#include "launch/launchers/ActionPageRow.h"

#include "launchers/FolderItemActions.h"
#include "platform/Canvas.h"
#include "platform/Menu.h"
#include "platform/TextLayout.h"

#include <utility>

std::unique_ptr<platform::MenuItem> actionPageRow(const std::string& title, platform::ImageRef icon,
                                                  FolderRowView::Accessory accessory, std::function<void()> onClick) {
  // Read before the view takes `icon`, since the move may leave it null. A back row counts as
  // having an icon even with none passed.
  const bool hasIcon = icon != nullptr || accessory == FolderRowView::Accessory::back;
  auto view = std::make_unique<FolderRowView>(title, std::move(icon), accessory, std::move(onClick), nullptr);
  platform::Rect frame = view->frame();
  frame.size.width =
      folderActionRowWidth(platform::Canvas::measureText(title, platform::TextLayout::menuFont()).width, hasIcon);
  view->setFrame(frame);
  auto item = std::make_unique<platform::MenuItem>(title);
  item->setKeyEquivalent("");
  item->setView(std::move(view));
  return item;
}
