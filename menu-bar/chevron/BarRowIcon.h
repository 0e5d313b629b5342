#pragma once

#include "platform/Icon.h"
#include "platform/Image.h"

#include <optional>
#include <string>
#include <utility>

// The picture a row of hidden icons shows for a bar item: an application's icon (possibly
// none), a system symbol by name, or the Bluetooth glyph the row view draws itself.
struct BarRowIcon {
  enum class Kind { app, symbol, bluetooth };

  Kind kind = Kind::app;
  platform::ImageRef image = {};  // app only
  std::string symbolName = {};    // symbol only

  static BarRowIcon app(platform::ImageRef image) { return {Kind::app, std::move(image), {}}; }
  static BarRowIcon symbol(std::string name) { return {Kind::symbol, {}, std::move(name)}; }
  static BarRowIcon bluetooth() { return {Kind::bluetooth, {}, {}}; }

  // The picture the rows panel shows, `size` points square: an application's image resized
  // (kept in colour), a symbol at size - 2 or the stroked Bluetooth glyph (both templates, so
  // the panel tints them). Empty for an application without an image or an unknown symbol.
  [[nodiscard]] std::optional<platform::Icon> panelImage(double size) const;

  // Images compare by identity, as the shared handle does.
  friend bool operator==(const BarRowIcon&, const BarRowIcon&) = default;
};
