#include "launchers/FolderFavoriteRowView.h"

#include "app/UnicodeText.h"

#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/Paths.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr double kButtonSide = 18;

std::unique_ptr<platform::Button> rowButton(const std::string& symbol, const std::string& title,
                                            platform::NamedColor tint, std::function<void()> action) {
  auto button = std::make_unique<platform::Button>("", std::move(action));
  button->setBordered(false);
  button->setImage(platform::SymbolCatalogue::symbol(symbol, 12, platform::FontWeight::regular));
  button->setImagePosition(platform::ImagePosition::imageOnly);
  button->setContentTintColor(tint);
  button->setAccessibilityLabel(title);
  button->setToolTip(title);
  button->setFixedWidth(kButtonSide);
  button->setFixedHeight(kButtonSide);
  return button;
}

}  // namespace

std::string FolderFavoriteRowView::middleTruncated(const std::string& text, const platform::Font& font, double maxWidth) {
  static constexpr std::string_view kEllipsis = "\u2026";
  if (platform::TextLayout::width(text, font) <= maxWidth) return text;
  // Cut only between whole characters, so an accent never lands on the ellipsis.
  const std::string whole = UnicodeText::repaired(text);
  std::vector<std::size_t> starts = UnicodeText::characterBounds(whole);
  starts.pop_back();
  // Keep as much of both ends as fits, the end getting the odd character.
  for (std::size_t keep = starts.empty() ? 0 : starts.size() - 1; keep > 0; --keep) {
    const std::size_t head = keep / 2;
    const std::size_t tail = keep - head;
    const std::string candidate = whole.substr(0, starts[head]) + std::string(kEllipsis) + whole.substr(starts[starts.size() - tail]);
    if (platform::TextLayout::width(candidate, font) <= maxWidth) return candidate;
  }
  return std::string(kEllipsis);
}

std::string FolderFavoriteRowView::abbreviatedPath(const std::string& path, const std::string& home) {
  if (home.empty() || home == "/") return path;
  if (path == home || path == home + "/") return "~";
  if (path.starts_with(home + "/")) return "~" + path.substr(home.size());
  return path;
}

FolderFavoriteRowView::FolderFavoriteRowView(const std::string& name, const std::string& path,
                                             std::optional<platform::Icon> icon, bool canMoveUp, bool canMoveDown) {
  auto iconView = std::make_unique<platform::ImageView>(std::move(icon));
  iconView->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  icon_ = &addSubview(std::move(iconView));

  auto nameLabel = platform::TextField::label(name);
  nameLabel->setFont(platform::Font{13, platform::FontWeight::regular});
  nameLabel->setTextColor(platform::NamedColor::label);
  nameLabel->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  nameLabel->setHuggingPriority(1000, platform::Orientation::horizontal);
  name_ = &addSubview(std::move(nameLabel));

  pathText_ = abbreviatedPath(path, platform::Paths::home());
  auto pathLabel = platform::TextField::label(pathText_);
  pathLabel->setFont(platform::Font{11, platform::FontWeight::regular});
  pathLabel->setTextColor(platform::NamedColor::secondaryLabel);
  pathLabel->setLineBreakMode(platform::LineBreakMode::clipping);
  path_ = &addSubview(std::move(pathLabel));

  up_ = &addSubview(rowButton("chevron.up", "Move Up", platform::NamedColor::secondaryLabel, [this] { moveUpTapped(); }));
  up_->setEnabled(canMoveUp);
  down_ = &addSubview(rowButton("chevron.down", "Move Down", platform::NamedColor::secondaryLabel, [this] { moveDownTapped(); }));
  down_->setEnabled(canMoveDown);
  remove_ = &addSubview(rowButton("xmark.circle.fill", "Remove From Favorites", platform::NamedColor::tertiaryLabel,
                                  [this] { removeTapped(); }));
}

void FolderFavoriteRowView::moveUpTapped() {
  // A copy: the callback may rebuild the list, and this row with it.
  if (const auto callback = onMoveUp) callback();
}

void FolderFavoriteRowView::moveDownTapped() {
  // A copy: the callback may rebuild the list, and this row with it.
  if (const auto callback = onMoveDown) callback();
}

void FolderFavoriteRowView::removeTapped() {
  // A copy: the callback may rebuild the list, and this row with it.
  if (const auto callback = onRemove) callback();
}

void FolderFavoriteRowView::layout() {
  const double width = frame().width();
  const double height = frame().height();
  const auto centred = [height](double h) { return (height - h) / 2; };
  icon_->setFrame(platform::Rect::make(12, centred(18), 18, 18));
  // Buttons from the trailing edge: remove 10 in, move-down 8 before it, move-up 2 before that.
  const double removeX = width - 10 - kButtonSide;
  const double downX = removeX - 8 - kButtonSide;
  const double upX = downX - 2 - kButtonSide;
  remove_->setFrame(platform::Rect::make(removeX, centred(kButtonSide), kButtonSide, kButtonSide));
  down_->setFrame(platform::Rect::make(downX, centred(kButtonSide), kButtonSide, kButtonSide));
  up_->setFrame(platform::Rect::make(upX, centred(kButtonSide), kButtonSide, kButtonSide));
  // The name keeps its width while there is room; the path gives way first.
  const double nameX = 12 + 18 + 8;
  const platform::Size nameSize = name_->intrinsicContentSize();
  const double nameWidth = std::clamp(nameSize.width, 0.0, std::max(0.0, upX - 8 - nameX));
  name_->setFrame(platform::Rect::make(nameX, centred(nameSize.height), nameWidth, nameSize.height));
  const double pathX = nameX + nameWidth + 8;
  path_->setStringValue(pathText_);
  const platform::Size pathSize = path_->intrinsicContentSize();
  const double pathWidth = std::clamp(pathSize.width, 0.0, std::max(0.0, upX - 8 - pathX));
  if (pathWidth < pathSize.width) {
    path_->setStringValue(middleTruncated(pathText_, path_->font(), pathWidth - 2 * platform::TextField::kPadding));
  }
  path_->setFrame(platform::Rect::make(pathX, centred(pathSize.height), pathWidth, pathSize.height));
}
