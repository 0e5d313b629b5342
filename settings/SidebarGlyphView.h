#pragma once

#include "platform/Appearance.h"
#include "platform/Icon.h"
#include "platform/NotificationCenter.h"
#include "platform/View.h"

#include <optional>
#include <string>
#include <vector>

// A rounded coloured tile with a white symbol: the sidebar's pane icons and the head of help
// cards. The colour follows the accent-colour setting and the appearance at every draw.
class SidebarGlyphView : public platform::View {
 public:
  // Posted by the platform when the system's colours (appearance or accent) change.
  static constexpr const char* kSystemColorsDidChangeNotification = "NSSystemColorsDidChangeNotification";

  SidebarGlyphView(const std::string& symbol, platform::DynamicColor baseColor);
  ~SidebarGlyphView() override;

  const std::optional<platform::Icon>& symbolImage() const { return symbolImage_; }
  const platform::DynamicColor& baseColor() const { return baseColor_; }
  // The tile's fill now, in the tile's appearance: the accent or the base colour, 15 % toward grey.
  platform::Color fillColor() const;
  void styleChanged() { setNeedsDisplay(); }

 protected:
  void draw(platform::Canvas& canvas) override;
  void viewDidChangeEffectiveAppearance() override { styleChanged(); }

 private:
  std::optional<platform::Icon> symbolImage_;
  platform::DynamicColor baseColor_;
  std::vector<platform::NotificationCenter::Token> observers_;
};
