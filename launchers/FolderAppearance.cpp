#include "launchers/FolderAppearance.h"

#include "app/ColorHex.h"
#include "app/TintedSymbolImage.h"
#include "launchers/AppFolder.h"
#include "platform/Appearance.h"

#include <cmath>
#include <cstdio>

const std::vector<std::string>& folderGlyphChoices() {
  static const auto* choices = new std::vector<std::string>{
      "folder.fill",
      "star.fill",
      "heart.fill",
      "tag.fill",
      "flag.fill",
      "bookmark.fill",
      "house.fill",
      "briefcase.fill",
      "bag.fill",
      "cart.fill",
      "creditcard.fill",
      "dollarsign.circle.fill",
      "hammer.fill",
      "wrench.and.screwdriver.fill",
      "paintbrush.fill",
      "pencil.and.outline",
      "terminal.fill",
      "chevron.left.forwardslash.chevron.right",
      "gamecontroller.fill",
      "music.note",
      "headphones",
      "film.fill",
      "camera.fill",
      "photo.fill",
      "book.fill",
      "graduationcap.fill",
      "globe",
      "airplane",
      "car.fill",
      "leaf.fill",
      "bolt.fill",
      "flame.fill",
      "cloud.fill",
      "gearshape.fill",
      "wand.and.stars",
      "sparkles",
      "person.2.fill",
      "envelope.fill",
      "calendar",
      "clock.fill",
      "lock.fill",
      "trash.fill",
  };
  return *choices;
}

platform::ImageRef folderAppearanceImage(const AppFolder& folder, double size) {
  if (!folder.glyph && !folder.colorHex) return nullptr;
  const std::string symbol = folder.glyph.value_or("folder.fill");
  // The accent is resolved each time the picture is drawn, so it follows the user's setting.
  platform::DynamicColor color = platform::NamedColor::controlAccent;
  if (folder.colorHex) {
    if (const auto rgb = rgbFromHex(*folder.colorHex)) color = platform::Color{rgb->r, rgb->g, rgb->b, 1};
  }
  return tintedSymbolImage(symbol, size, color);
}

std::optional<std::string> folderHexString(platform::Color color) {
  return hexFromRGB({color.red, color.green, color.blue});
}
