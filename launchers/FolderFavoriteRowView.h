#pragma once

#include "platform/Canvas.h"
#include "platform/Icon.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

// One pinned folder in the favourites editor: icon, name, the path with the home as "~", and
// buttons to move it up, down or out of the list.
class FolderFavoriteRowView : public platform::View {
 public:
  FolderFavoriteRowView(const std::string& name, const std::string& path, std::optional<platform::Icon> icon,
                        bool canMoveUp, bool canMoveDown);

  std::function<void()> onMoveUp;
  std::function<void()> onMoveDown;
  std::function<void()> onRemove;

  // The path as the row shows it: the home folder abbreviated to a tilde.
  static std::string abbreviatedPath(const std::string& path, const std::string& home);
  // The text cut in the middle with "…" so that it fits `maxWidth`; unchanged when it fits.
  static std::string middleTruncated(const std::string& text, const platform::Font& font, double maxWidth);
  // The whole path line, before any cut for the row's width.
  const std::string& pathText() const { return pathText_; }

  platform::ImageView& iconView() const { return *icon_; }
  platform::TextField& nameLabel() const { return *name_; }
  platform::TextField& pathLabel() const { return *path_; }
  platform::Button& moveUpButton() const { return *up_; }
  platform::Button& moveDownButton() const { return *down_; }
  platform::Button& removeButton() const { return *remove_; }

  bool isFlipped() const override { return true; }
  void layout() override;

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  void moveUpTapped();
  void moveDownTapped();
  void removeTapped();

  std::string pathText_;
  platform::ImageView* icon_ = nullptr;
  platform::TextField* name_ = nullptr;
  platform::TextField* path_ = nullptr;
  platform::Button* up_ = nullptr;
  platform::Button* down_ = nullptr;
  platform::Button* remove_ = nullptr;
};
