#include "settings/SidebarGlyphView.h"

#include "app/AppSettings.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "settings/SettingsDetailController.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr double kTileRadius = 5;
constexpr double kSymbolBox = 12;
constexpr double kGreyBlend = 0.15;
constexpr double kGreyLevel = 0.4;

// Every settings window makes the same tiles (the sidebar's and the help cards'); their
// symbols are drawn once. A symbol the system lacks is asked for again each time.
std::optional<platform::Icon> tileSymbol(const std::string& name) {
  static std::map<std::string, platform::Icon> drawn;
  if (!platform::SymbolCatalogue::has(name)) return std::nullopt;
  if (const auto found = drawn.find(name); found != drawn.end()) return found->second;
  auto icon = platform::SymbolCatalogue::symbol(name, 11, platform::FontWeight::semibold);
  if (icon) drawn.emplace(name, *icon);
  return icon;
}

}  // namespace

SidebarGlyphView::SidebarGlyphView(const std::string& symbol, platform::DynamicColor baseColor)
    : symbolImage_(tileSymbol(symbol)),
      baseColor_(std::move(baseColor)) {
  platform::WeakRef<SidebarGlyphView> weak(this);
  const auto repaint = [weak](const platform::Notification&) {
    if (auto* self = weak.get()) self->styleChanged();
  };
  auto& center = platform::NotificationCenter::shared();
  observers_.push_back(center.addObserver(kSystemColorsDidChangeNotification, repaint));
  observers_.push_back(center.addObserver(SettingsDetailController::kSidebarIconStyleChangedNotification, repaint));
}

SidebarGlyphView::~SidebarGlyphView() {
  for (const auto token : observers_) platform::NotificationCenter::shared().removeObserver(token);
}

platform::Color SidebarGlyphView::fillColor() const {
  const bool accent = AppSettings::shared().flag("settings.sidebarIconsUseAccent");
  const platform::Color start =
      accent ? platform::Appearance::accentColor() : baseColor_.resolve(effectiveAppearance());
  return start.blended(kGreyBlend, platform::Color{kGreyLevel, kGreyLevel, kGreyLevel, 1});
}

void SidebarGlyphView::draw(platform::Canvas& canvas) {
  const platform::Rect box = bounds();
  const double side = std::min(box.size.width, box.size.height);
  const platform::Rect tile = platform::Rect::make(box.origin.x + (box.size.width - side) / 2,
                                                   box.origin.y + (box.size.height - side) / 2, side, side);
  canvas.fillRoundedRect(tile, kTileRadius, fillColor());
  if (!symbolImage_ || !symbolImage_->image) return;
  const platform::Size size = symbolImage_->size();
  const double scale = std::min(kSymbolBox / std::max(size.width, 1.0), kSymbolBox / std::max(size.height, 1.0));
  const double w = size.width * scale;
  const double h = size.height * scale;
  canvas.drawImageTinted(*symbolImage_->image,
                         platform::Rect::make(tile.midX() - w / 2, tile.midY() - h / 2, w, h), platform::Color::white());
}
