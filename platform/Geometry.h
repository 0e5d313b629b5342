#pragma once

#include <algorithm>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in whichever space its name says: global screen space is top-left with y
// down ("CG space"); window frames are bottom-left with y up ("AppKit space").
struct Rect {
  Point origin;
  Size size;

  static constexpr Rect make(double x, double y, double width, double height) {
    return Rect{{x, y}, {width, height}};
  }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& other) const {
    return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
           other.minY() < maxY();
  }
  Rect intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return make(x0, y0, x1 - x0, y1 - y0);
  }
  Rect insetBy(double dx, double dy) const {
    return make(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  Rect offsetBy(double dx, double dy) const { return make(origin.x + dx, origin.y + dy, size.width, size.height); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The one conversion between the two spaces; it only needs the primary screen's height.
namespace ScreenSpace {
inline Rect appKitFromGlobal(const Rect& global, double primaryScreenHeight) {
  return Rect::make(global.minX(), primaryScreenHeight - global.maxY(), global.width(), global.height());
}
inline Rect globalFromAppKit(const Rect& appKit, double primaryScreenHeight) {
  return Rect::make(appKit.minX(), primaryScreenHeight - appKit.maxY(), appKit.width(), appKit.height());
}
inline Point appKitFromGlobal(Point global, double primaryScreenHeight) {
  return Point{global.x, primaryScreenHeight - global.y};
}
inline Point globalFromAppKit(Point appKit, double primaryScreenHeight) {
  return Point{appKit.x, primaryScreenHeight - appKit.y};
}
}  // namespace ScreenSpace

}  // namespace platform
