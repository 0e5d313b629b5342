#pragma once

#include "platform/Image.h"

#include <string>

// The picture a bar item shows in the lists of hidden icons: its application's icon (possibly
// none), a catalogue symbol, or the Bluetooth glyph the row draws itself.
struct BarRowIcon {
  enum class Kind { app, symbol, bluetooth };

  Kind kind = Kind::app;
  platform::ImageRef image;  // app only
  std::string symbolName;    // symbol only

  static BarRowIcon app(platform::ImageRef image) { return BarRowIcon{Kind::app, std::move(image), {}}; }
  static BarRowIcon symbol(std::string name) { return BarRowIcon{Kind::symbol, nullptr, std::move(name)}; }
  static BarRowIcon bluetooth() { return BarRowIcon{Kind::bluetooth, nullptr, {}}; }

  friend bool operator==(const BarRowIcon&, const BarRowIcon&) = default;
};
