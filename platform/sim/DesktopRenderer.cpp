#include "platform/sim/DesktopRenderer.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/ColorConversion.h"
#include "platform/sim/BarMaterial.h"
#include "platform/sim/BarShading.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SystemToolTip.h"
#include "platform/sim/Wallpaper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sim {
namespace {

using platform::Color;
using platform::Rect;

constexpr double kLargestPixelSide = 16384;
constexpr double kMenuTitleGap = 20;
constexpr double kMenuTitlesStart = 38;

constexpr Color kLightInk = Color::black(0.85);
constexpr Color kDarkInk = Color::white(0.92);
// Every item's box carries a faint wash beside its ink, as the system's item windows do. It
// stays below the ink threshold (alpha 2), so an icon's ink box is its glyph and not the whole
// box, and neighbouring icons keep the blank columns between them that a solid bar shows too.
constexpr double kFaintMarginAlpha = 1.0 / 255.0;
constexpr Color kPlainWindow = Color::rgb(214, 218, 224, 0.96);

struct Area {
  Rect global;
  double scale = 1;
  int width = 0;
  int height = 0;
};

std::optional<Area> areaFor(const Rect& global, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  if (!std::isfinite(global.minX()) || !std::isfinite(global.minY()) || !std::isfinite(global.width()) ||
      !std::isfinite(global.height())) {
    return std::nullopt;
  }
  const double width = std::round(global.width() * scale);
  const double height = std::round(global.height() * scale);
  if (!(width >= 1 && height >= 1) || width > kLargestPixelSide || height > kLargestPixelSide) return std::nullopt;
  return Area{global, scale, static_cast<int>(width), static_cast<int>(height)};
}

double primaryHeight(Desktop& desktop) {
  const auto& displays = desktop.displays();
  return displays.empty() ? 0 : displays.front().frame.height();
}

const Display* displayWithKey(Desktop& desktop, const std::string& key, std::size_t* index = nullptr) {
  const auto& displays = desktop.displays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const std::string own = displays[i].uuid.empty() ? "#" + std::to_string(i) : displays[i].uuid;
    if (own != key) continue;
    if (index) *index = i;
    return &displays[i];
  }
  return nullptr;
}

// A picture of a window alone is in the space of the display it shows on (the one under its
// centre); sRGB off every display.
platform::ColorSpace spaceUnder(Desktop& desktop, const Rect& bounds) {
  const double primary = primaryHeight(desktop);
  const platform::Point centre{bounds.midX(), bounds.midY()};
  for (const Display& display : desktop.displays()) {
    if (platform::ScreenSpace::globalFromAppKit(display.frame, primary).contains(centre)) return display.colorSpace;
  }
  return platform::ColorSpace::sRGB;
}

// Writes the blend straight into the pixels, row by row: the bottom layer needs no compositing.
void paintWallpaperBlend(platform::Image& image, const Area& area, const Display& display, const Rect& displayGlobal) {
  const Rect part = displayGlobal.intersection(area.global);
  if (part.isEmpty()) return;
  const int x0 = std::clamp(static_cast<int>(std::lround((part.minX() - area.global.minX()) * area.scale)), 0, image.width());
  const int x1 = std::clamp(static_cast<int>(std::lround((part.maxX() - area.global.minX()) * area.scale)), 0, image.width());
  const int y0 = std::clamp(static_cast<int>(std::lround((part.minY() - area.global.minY()) * area.scale)), 0, image.height());
  const int y1 = std::clamp(static_cast<int>(std::lround((part.maxY() - area.global.minY()) * area.scale)), 0, image.height());
  const double displayRows = std::max(std::round(displayGlobal.height() * area.scale), 1.0);
  const double firstRow = std::round((area.global.minY() - displayGlobal.minY()) * area.scale);
  // The blend is a desktop picture (sRGB, as the store's file reads), shown in the display's
  // space; a colour stands as given.
  const bool converted = display.wallpaper.kind == Wallpaper::Kind::blend;
  for (int y = y0; y < y1; ++y) {
    platform::Pixel pixel = wallpaperBlendPixel(display.wallpaper, firstRow + y, displayRows);
    if (converted) pixel = platform::ColorConversion::converted(pixel, platform::ColorSpace::sRGB, image.colorSpace());
    image.fill(platform::PixelRect{x0, y, x1 - x0, 1}, pixel);
  }
}

bool paintsDirectly(const Wallpaper& wallpaper) { return wallpaper.kind != Wallpaper::Kind::picture; }

// A picture wallpaper as the whole display shows it at its own scale, made once per picture,
// placement, fill and size.
platform::ImageRef composedWallpaper(const Display& display) {
  const Wallpaper& paper = display.wallpaper;
  if (!paper.image) return nullptr;
  const double scale = std::isfinite(display.scale) && display.scale > 0 ? display.scale : 1;
  const double width = std::round(display.frame.width() * scale);
  const double height = std::round(display.frame.height() * scale);
  if (!(width >= 1 && height >= 1 && width <= kLargestPixelSide && height <= kLargestPixelSide)) return nullptr;
  using Key = std::tuple<const platform::Image*, int, double, double, double, double, double, double, double>;
  struct Entry {
    platform::ImageRef source;  // keeps the picture, and so its address, alive
    platform::ImageRef composed;
  };
  static auto* cache = new std::map<Key, Entry>();
  const Key key{paper.image.get(), static_cast<int>(paper.placement), paper.fill.red, paper.fill.green, paper.fill.blue,
                paper.fill.alpha, width, height, scale};
  if (const auto found = cache->find(key); found != cache->end()) return found->second.composed;
  if (cache->size() > 8) cache->clear();
  auto composed = composeWallpaperPicture(paper, static_cast<int>(width), static_cast<int>(height), scale);
  (*cache)[key] = Entry{paper.image, composed};
  return composed;
}

bool isDark(Desktop& desktop, const Display& display) {
  switch (display.look.tone) {
    case BarTone::light: return false;
    case BarTone::dark: return true;
    case BarTone::followSystem: return desktop.ui().darkMode;
  }
  return false;
}

Color inkFor(Desktop& desktop, const Display& display) {
  Color ink = display.look.black || isDark(desktop, display) ? kDarkInk : kLightInk;
  if (display.look.dimmed) ink.alpha *= 0.5;
  return ink;
}

// Status-item pictures, drawn once per content version, scale, appearance and accent: a picture
// that draws itself follows the last two.
using ContentKey = std::tuple<std::uint64_t, std::uint64_t, double, double, double, int, double, double, double>;
std::map<ContentKey, platform::ImageRef>& contentCache() {
  static auto* cache = new std::map<ContentKey, platform::ImageRef>();
  return *cache;
}

platform::ImageRef itemContent(const SimStatusItem& item, platform::Size size, double scale) {
  if (!item.draw) return nullptr;
  const Color accent = platform::Appearance::accentColor();
  const auto appearance = static_cast<int>(platform::Appearance::current());
  const ContentKey key{item.id, item.contentVersion, size.width, size.height, scale, appearance, accent.red, accent.green, accent.blue};
  auto& cache = contentCache();
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() > 512) cache.clear();
  platform::ImageRef content = item.draw(size, scale);
  cache[key] = content;
  return content;
}

void drawMenus(platform::Canvas& canvas, Desktop& desktop, const BarLayout& layout, Color ink) {
  const auto titles = BarWorld::menuTitles(desktop);
  const auto guard = canvas.save();
  canvas.clip(Rect::make(layout.bar.minX(), layout.bar.minY(), layout.menusEnd - layout.bar.minX(), layout.bar.height()));
  // The system menu's mark: an apple-like disc with a leaf.
  const double mid = layout.bar.minY() + layout.bar.height() / 2;
  canvas.fillRoundedRect(Rect::make(layout.bar.minX() + 15, mid - 6, 12, 13), 6, ink);
  canvas.fillRoundedRect(Rect::make(layout.bar.minX() + 21, mid - 10, 3, 4), 1.5, ink);
  double x = layout.bar.minX() + kMenuTitlesStart;
  const auto open = desktop.bar().openMenuTitle();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const platform::Font font{13, i == 0 ? platform::FontWeight::bold : platform::FontWeight::regular};
    const auto metrics = platform::Canvas::measureText(titles[i], font);
    // The title of the open menu sits on a faint pill, as the system marks it.
    if (open == i) {
      canvas.fillRoundedRect(Rect::make(x - kMenuTitleGap / 2 + 2, layout.bar.minY() + 2, std::ceil(metrics.width) + kMenuTitleGap - 4,
                                        layout.bar.height() - 4),
                             5, Color{ink.red, ink.green, ink.blue, 0.22});
    }
    const double baseline = std::round(mid + (metrics.ascent - metrics.descent) / 2);
    canvas.drawText(titles[i], platform::Point{x, baseline}, font, ink);
    x += std::ceil(metrics.width) + kMenuTitleGap;
  }
}

void drawItem(platform::Canvas& canvas, const SimStatusItem& item, const Rect& frame, double scale, Color ink,
              const Rect& visible) {
  if (!frame.intersects(visible.insetBy(-4, 0))) return;
  if (item.highlight == ItemHighlight::spill) {
    canvas.fillRect(frame.insetBy(-3, 0), Color{ink.red, ink.green, ink.blue, 0.07});
  } else if (item.highlight == ItemHighlight::pill || item.buttonHighlighted) {
    canvas.fillRoundedRect(frame.insetBy(1, 2), 5, Color{ink.red, ink.green, ink.blue, 0.22});
  }
  canvas.fillRect(frame, Color{ink.red, ink.green, ink.blue, kFaintMarginAlpha});
  const platform::ImageRef content = itemContent(item, frame.size, scale);
  if (!content || content->isEmpty()) return;
  const Rect dest = Rect::make(frame.minX(), frame.minY(), content->width() / scale, content->height() / scale);
  if (item.templateInk) {
    canvas.drawImageTinted(*content, dest, ink);
  } else {
    canvas.drawImage(*content, dest, ink.alpha < 0.6 ? 0.5 : 1.0);
  }
}

// The bar window's own drawing: titles and items on a clear ground (black with the black knob).
void drawBarContent(platform::Canvas& canvas, Desktop& desktop, const Display& display, const BarLayout& layout,
                    const Rect& barBounds, double scale, const Rect& visible) {
  const Color ink = inkFor(desktop, display);
  const double dy = barBounds.minY() - layout.bar.minY();
  const auto guard = canvas.save();
  canvas.translate(0, dy);
  if (display.look.black) canvas.fillRect(layout.bar, Color::black());
  drawMenus(canvas, desktop, layout, ink);
  const Rect shifted = visible.offsetBy(0, -dy);
  // A Command-dragged icon leaves its slot open and rides under the pointer, over its neighbours.
  const auto& held = desktop.bar().heldItem();
  const auto heldFrame = desktop.bar().heldItemFrame(layout);
  for (const auto& placed : layout.items) {
    if (placed.spot != ItemSpot::bar || (held && placed.id == held->id)) continue;
    if (const SimStatusItem* item = desktop.bar().item(placed.id)) drawItem(canvas, *item, placed.frame, scale, ink, shifted);
  }
  if (heldFrame) {
    if (const SimStatusItem* item = desktop.bar().item(held->id)) drawItem(canvas, *item, *heldFrame, scale, ink, shifted);
  }
}

void drawPileContent(platform::Canvas& canvas, Desktop& desktop, const Display& display, const BarLayout& layout,
                     double scale, const Rect& visible) {
  const Color ink = inkFor(desktop, display);
  for (const auto& placed : layout.items) {
    if (placed.spot != ItemSpot::pile) continue;
    if (const SimStatusItem* item = desktop.bar().item(placed.id)) drawItem(canvas, *item, placed.frame, scale, ink, visible);
  }
}

void drawMaterial(platform::Canvas& canvas, Desktop& desktop, const Display& display, const Rect& bar) {
  if (display.look.black) {
    canvas.fillRect(bar, Color::black());
    return;
  }
  if (const auto& grey = display.look.grey) {
    canvas.fillRect(bar, Color::rgb((*grey)[0], (*grey)[1], (*grey)[2]));
    return;
  }
  if (display.look.material == BarGround::clear) return;
  // Row by row, so the veil can thin towards the foot as the system's does.
  const auto tone = isDark(desktop, display) ? BarMaterial::Tone::dark : BarMaterial::Tone::light;
  for (int k = 0; k < bar.height(); ++k) {
    const BarMaterial::Row row = BarMaterial::row(tone, k);
    if (row.alpha == 0) continue;
    // Straight components that cairo turns back into exactly these premultiplied bytes.
    const double alpha = row.alpha;
    const Color veil{row.tint[0] / alpha, row.tint[1] / alpha, row.tint[2] / alpha, alpha / 255.0};
    canvas.fillRect(Rect::make(bar.minX(), bar.minY() + k, bar.width(), std::min(1.0, bar.height() - k)), veil);
  }
  const double edge = 1 / std::max(display.scale, 1.0);
  canvas.fillRect(Rect::make(bar.minX(), bar.maxY() - edge, bar.width(), edge), Color::black(0.12));
}

struct ShadowLook {
  int rings;
  double ringAlpha;
  double drop;
  double cornerRadius;
  // Only outside the window: its clear corners show what lies under it, not the shadow.
  bool outsideOnly;
};
constexpr ShadowLook kTitledShadow{14, 0.018, 6, 10, false};
// Alerts, sheets and panels float higher: a wider, deeper shadow round the card's own corners.
constexpr ShadowLook kModalShadow{22, 0.02, 10, 0, true};

// A soft shadow under a window: rings of faint grey that widen and fade, reaching further
// below the window than above it, as the system's light from above casts it.
void drawWindowShadow(platform::Canvas& canvas, const Rect& bounds, double alpha, const ShadowLook& look) {
  if (look.outsideOnly) canvas.beginLayer();
  for (int ring = look.rings; ring >= 1; --ring) {
    const double spread = ring;
    const Rect rect = Rect::make(bounds.minX() - spread, bounds.minY() - spread * 0.6 + look.drop * ring / look.rings,
                                 bounds.width() + 2 * spread, bounds.height() + spread * 1.6);
    canvas.fillRoundedRect(rect, look.cornerRadius + spread, Color::black(look.ringAlpha * alpha));
  }
  if (!look.outsideOnly) return;
  canvas.clearRoundedRect(bounds, look.cornerRadius);
  canvas.endLayer(1);
}

void drawForeignWindow(platform::Canvas& canvas, const SimWindow& window, double scale) {
  const double alpha = std::isfinite(window.alpha) ? std::clamp(window.alpha, 0.0, 1.0) : 1.0;
  if (window.titledShadow && alpha > 0) drawWindowShadow(canvas, window.bounds, alpha, kTitledShadow);
  if (window.cardCornerRadius > 0 && alpha > 0) {
    ShadowLook card = kModalShadow;
    card.cornerRadius = window.cardCornerRadius;
    drawWindowShadow(canvas, window.bounds, alpha, card);
  }
  if (window.fill) {
    canvas.fillRect(window.bounds, Color{window.fill->red, window.fill->green, window.fill->blue, window.fill->alpha * alpha});
    return;
  }
  if (!window.draw) {
    canvas.fillRect(window.bounds, Color{kPlainWindow.red, kPlainWindow.green, kPlainWindow.blue, kPlainWindow.alpha * alpha});
    return;
  }
  const platform::ImageRef picture = window.draw(scale);
  if (!picture || picture->isEmpty()) return;
  canvas.drawImage(*picture, Rect::make(window.bounds.minX(), window.bounds.minY(), picture->width() / picture->scale(),
                                        picture->height() / picture->scale()),
                   alpha);
}

std::vector<const SimWindow*> backToFront(Desktop& desktop) {
  std::vector<const SimWindow*> ordered;
  const auto& windows = desktop.windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) ordered.push_back(&*it);
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->layer < b->layer; });
  return ordered;
}

bool passes(const DesktopRenderer::Filter& filter, const SimWindow& window) {
  const bool listed = filter.windows.contains(window.number);
  return filter.kind == DesktopRenderer::Filter::Kind::including ? listed : !listed;
}

}  // namespace

std::shared_ptr<platform::Image> DesktopRenderer::renderArea(Desktop& desktop, std::size_t displayIndex,
                                                            const Rect& global, double scale, const Filter& filter) {
  const auto area = areaFor(global, scale);
  if (!area || displayIndex >= desktop.displays().size()) return nullptr;
  BarWorld& bars = desktop.bar();
  bars.sync(desktop);
  const double primary = primaryHeight(desktop);
  auto image = platform::Image::make(area->width, area->height, scale, desktop.displays()[displayIndex].colorSpace);
  image->fill(platform::Pixel{0, 0, 0, 255});

  const auto ordered = backToFront(desktop);
  // Desktop pictures first, written straight into the pixels.
  std::vector<const SimWindow*> drawnLater;
  for (const SimWindow* window : ordered) {
    if (!window->onScreen || !passes(filter, *window) || !window->bounds.intersects(global)) continue;
    const auto role = bars.systemWindow(window->number);
    if (role && role->role == SystemWindowRole::wallpaper) {
      const Display* display = displayWithKey(desktop, role->displayKey);
      if (display && paintsDirectly(display->wallpaper)) {
        paintWallpaperBlend(*image, *area, *display, platform::ScreenSpace::globalFromAppKit(display->frame, primary));
        continue;
      }
    }
    drawnLater.push_back(window);
  }

  platform::Canvas canvas(image);
  canvas.translate(-global.minX(), -global.minY());
  canvas.clip(global);
  for (const SimWindow* window : drawnLater) {
    const auto role = bars.systemWindow(window->number);
    if (!role) {
      drawForeignWindow(canvas, *window, scale);
      continue;
    }
    std::size_t index = 0;
    const Display* display = role->role == SystemWindowRole::statusItem ? nullptr : displayWithKey(desktop, role->displayKey, &index);
    switch (role->role) {
      case SystemWindowRole::wallpaper:
        if (display && !paintsDirectly(display->wallpaper)) {
          if (const auto paper = composedWallpaper(*display)) {
            canvas.drawImage(*paper, platform::ScreenSpace::globalFromAppKit(display->frame, primary));
          }
        }
        break;
      case SystemWindowRole::menuBar:
        if (!display) break;
        // The bar's ground (its veil, the system's grey or the black bar) lies under the bar
        // window, so photos without the bar still show it; only the titles and icons go.
        if (!filter.includeMenuBar) {
          drawMaterial(canvas, desktop, *display, window->bounds);
          break;
        }
        if (const BarLayout* layout = bars.layoutFor(desktop, index)) {
          drawMaterial(canvas, desktop, *display, window->bounds);
          drawBarContent(canvas, desktop, *display, *layout, window->bounds, scale, global);
        }
        break;
      case SystemWindowRole::pileBar:
        if (!display) break;
        if (const BarLayout* layout = bars.layoutFor(desktop, index)) {
          drawMaterial(canvas, desktop, *display, window->bounds);
          drawPileContent(canvas, desktop, *display, *layout, scale, global);
        }
        break;
      case SystemWindowRole::statusItem:
        break;  // the bar draws its items
    }
  }
  // The camera housing covers whatever is under it.
  for (const auto& display : desktop.displays()) {
    if (display.notchWidth <= 0) continue;
    const Rect frame = platform::ScreenSpace::globalFromAppKit(display.frame, primary);
    canvas.fillRect(Rect::make(frame.midX() - display.notchWidth / 2, frame.minY(), display.notchWidth, display.barHeight),
                    Color::black());
  }
  // The system's tool tip floats over everything, bars included.
  if (filter.includeToolTip) {
    if (const auto tip = SystemToolTip::shown(desktop); tip && tip->box.intersects(global)) {
      SystemToolTip::draw(canvas, *tip, desktop.ui().darkMode);
    }
  }
  canvas.finish();
  BarShading::shade(desktop, *image, global, scale);
  return image;
}

std::shared_ptr<platform::Image> DesktopRenderer::renderWindow(Desktop& desktop, std::uint32_t number, const Rect& source,
                                                              double scale) {
  const auto area = areaFor(source, scale);
  if (!area) return nullptr;
  BarWorld& bars = desktop.bar();
  bars.sync(desktop);
  const auto& windows = desktop.windows();
  const auto found = std::find_if(windows.begin(), windows.end(), [&](const SimWindow& w) { return w.number == number; });
  if (found == windows.end()) return nullptr;
  const SimWindow& window = *found;
  std::size_t index = 0;
  const auto role = bars.systemWindow(number);
  const Display* display =
      role && role->role != SystemWindowRole::statusItem ? displayWithKey(desktop, role->displayKey, &index) : nullptr;
  auto image = platform::Image::make(area->width, area->height, scale,
                                     display ? display->colorSpace : spaceUnder(desktop, window.bounds));
  platform::Canvas canvas(image);
  // Window points to global points.
  const Rect global = source.offsetBy(window.bounds.minX(), window.bounds.minY());
  canvas.translate(-global.minX(), -global.minY());
  canvas.clip(global.intersection(window.bounds));
  if (!role) {
    drawForeignWindow(canvas, window, scale);
  } else if (role->role == SystemWindowRole::menuBar && display) {
    if (const BarLayout* layout = bars.layoutFor(desktop, index)) {
      drawBarContent(canvas, desktop, *display, *layout, window.bounds, scale, global);
    }
  } else if (role->role == SystemWindowRole::pileBar && display) {
    if (const BarLayout* layout = bars.layoutFor(desktop, index)) drawPileContent(canvas, desktop, *display, *layout, scale, global);
  } else if (role->role == SystemWindowRole::wallpaper && display) {
    canvas.finish();
    auto paper = renderArea(desktop, index, global, scale, Filter{Filter::Kind::including, {number}, false});
    return paper;
  } else if (role->role == SystemWindowRole::statusItem) {
    if (const SimStatusItem* item = bars.item(role->itemId)) {
      const Display* home = desktop.displays().empty() ? nullptr : &desktop.displays().front();
      drawItem(canvas, *item, window.bounds, scale, home ? inkFor(desktop, *home) : kLightInk, global);
    }
  }
  canvas.finish();
  return image;
}

platform::ImageRef DesktopRenderer::renderFullScreenBar(Desktop& desktop, std::uint32_t number, Color fill,
                                                        double scale) {
  const auto& displays = desktop.displays();
  std::size_t index = 0;
  while (index < displays.size() && displays[index].number != number) ++index;
  if (index == displays.size()) return nullptr;
  const BarLayout* layout = desktop.bar().layoutFor(desktop, index);
  if (!layout) return nullptr;
  const auto area = areaFor(Rect::make(0, 0, layout->bar.width(), layout->bar.height()), scale);
  if (!area) return nullptr;
  platform::Canvas canvas(area->width, area->height, scale, displays[index].colorSpace);
  canvas.fillRect(Rect::make(0, 0, layout->bar.width(), layout->bar.height()), Color{fill.red, fill.green, fill.blue, 1});
  const double luminance = 0.299 * fill.red + 0.587 * fill.green + 0.114 * fill.blue;
  const Color ink = luminance < 0.55 ? kDarkInk : kLightInk;
  canvas.translate(-layout->bar.minX(), -layout->bar.minY());
  drawMenus(canvas, desktop, *layout, ink);
  for (const auto& placed : layout->items) {
    if (placed.spot != ItemSpot::bar) continue;
    if (const SimStatusItem* item = desktop.bar().item(placed.id)) drawItem(canvas, *item, placed.frame, scale, ink, layout->bar);
  }
  return canvas.finish();
}

platform::ImageRef DesktopRenderer::render(const Display& display) {
  Desktop& desktop = Desktop::shared();
  const auto& displays = desktop.displays();
  for (std::size_t index = 0; index < displays.size(); ++index) {
    if (&displays[index] != &display) continue;
    const double scale = std::isfinite(display.scale) && display.scale > 0 ? display.scale : 1;
    const Rect frame = platform::ScreenSpace::globalFromAppKit(display.frame, primaryHeight(desktop));
    Filter everything;
    everything.includeToolTip = true;
    return renderArea(desktop, index, frame, scale, everything);
  }
  return nullptr;
}

}  // namespace sim
