// The driver's handles on screens, the bar, pictures and permissions.

#include "platform/sim/Driver.h"

#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/BarGlyphs.h"
#include "platform/sim/WallpaperStoreWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sim {

void Driver::screensChanged() {
  // A display of a new size gets its own desktop picture in the store, as a new one gets an entry.
  if (auto written = writeWallpaperStore(); !written) desktop_.record("wallpaper store not written: " + written.error());
  desktop_.bar().markDirty();
  desktop_.bar().sync(desktop_);
  platform::MainQueue::async(
      [] { platform::NotificationCenter::shared().post(platform::kDidChangeScreenParametersNotification); });
}

Display* Driver::display(std::uint32_t number) {
  for (auto& display : desktop_.displays()) {
    if (display.number == number) return &display;
  }
  return nullptr;
}

void Driver::moveDisplay(std::uint32_t number, platform::Point appKitOrigin) {
  Display* moved = display(number);
  if (!moved) return;
  moved->frame.origin = appKitOrigin;
  desktop_.record("display moved " + std::to_string(number));
  screensChanged();
}

void Driver::resizeDisplay(std::uint32_t number, platform::Size size) {
  Display* resized = display(number);
  if (!resized) return;
  resized->frame.size = size;
  desktop_.record("display resized " + std::to_string(number));
  screensChanged();
}

void Driver::setNotch(std::uint32_t number, double width, double barHeight) {
  Display* notched = display(number);
  if (!notched) return;
  notched->notchWidth = std::max(width, 0.0);
  notched->barHeight = width > 0 ? barHeight : 24;
  screensChanged();
}

std::expected<void, std::string> Driver::setWallpaper(std::uint32_t number, Wallpaper wallpaper) {
  Display* shown = display(number);
  if (!shown) return std::unexpected("no display " + std::to_string(number));
  if (wallpaper.kind == Wallpaper::Kind::colour && wallpaper.colourName.empty()) {
    return std::unexpected(std::string("a colour wallpaper needs the name the store gives it"));
  }
  if (wallpaper.kind == Wallpaper::Kind::picture) {
    if (!wallpaper.path.starts_with('/')) return std::unexpected("not an absolute path: " + wallpaper.path);
    auto picture = platform::PngCodec::read(wallpaper.path);
    if (!picture) return std::unexpected("cannot read the picture: " + picture.error().message);
    wallpaper.image = std::move(*picture);
  }
  shown->wallpaper = std::move(wallpaper);
  desktop_.record("wallpaper " + std::to_string(number));
  return writeWallpaperStore();
}

std::expected<void, std::string> Driver::writeWallpaperStore() {
  return WallpaperStoreWriter::write(desktop_.displays(), platform::Paths::home());
}

void Driver::setBarLook(std::uint32_t number, BarLook look) {
  Display* shown = display(number);
  if (!shown) return;
  shown->look = look;
  desktop_.bar().markDirty();
  desktop_.bar().sync(desktop_);
}

pid_t Driver::launchApp(const std::string& name, int itemCount, std::vector<double> widths,
                        const LaunchOptions& options) {
  if (widths.empty()) widths = {16, 18, 20, 22};
  std::vector<ItemSpec> items;
  for (int i = 0; i < std::clamp(itemCount, 0, 200); ++i) {
    items.push_back(ItemSpec{widths[static_cast<std::size_t>(i) % widths.size()], nullptr, true});
  }
  return launchApp(name, items, options);
}

pid_t Driver::launchApp(const std::string& name, const std::vector<ItemSpec>& items, const LaunchOptions& options) {
  std::string id;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::string bundleIdentifier = "com.example." + (id.empty() ? std::string("app") : id);
  const pid_t pid = launchApp(bundleIdentifier, name, options);
  const std::string letter =
      name.empty() ? "?" : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  for (std::size_t i = 0; i < std::min<std::size_t>(items.size(), 200); ++i) {
    const ItemSpec& spec = items[i];
    SimStatusItem item;
    item.ownerPid = pid;
    item.ownerName = name;
    item.bundleIdentifier = bundleIdentifier;
    const double width = std::isfinite(spec.width) ? std::clamp(spec.width, 1.0, 400.0) : 18;
    item.contentWidth = width;
    item.templateInk = spec.templateInk;
    item.position = desktop_.bar().placeNewItem("", std::nullopt);
    if (spec.glyph) {
      item.label = name + " picture";
      item.draw = [glyph = spec.glyph](platform::Size size, double scale) {
        return BarGlyphs::centred(*glyph, size, scale);
      };
    } else {
      const BarGlyphs::Shape shape = BarGlyphs::shapeFor(i);
      // Each item describes itself apart from its neighbours, as real items do: once the shapes
      // repeat, a number tells the rounds apart.
      const std::size_t round = i / BarGlyphs::kShapesInTurn + 1;
      item.label = name + " " + BarGlyphs::name(shape) + (round > 1 ? " " + std::to_string(round) : std::string());
      item.draw = [shape, width, letter](platform::Size size, double scale) {
        return BarGlyphs::shape(shape, width, size, scale, letter);
      };
    }
    desktop_.bar().addItem(std::move(item));
  }
  desktop_.bar().sync(desktop_);
  return pid;
}

std::vector<std::uint64_t> Driver::itemsOf(pid_t owner) const {
  std::vector<std::uint64_t> out;
  for (const auto& item : desktop_.bar().items()) {
    if (item.ownerPid == owner && !item.overflowArrow) out.push_back(item.id);
  }
  return out;
}

bool Driver::commandDrag(std::uint64_t itemId, double globalX) {
  BarWorld& bar = desktop_.bar();
  SimStatusItem* dragged = bar.item(itemId);
  if (!dragged || dragged->overflowArrow) return false;
  const std::uint32_t active = bar.activeDisplay(desktop_);
  const BarLayout* layout = nullptr;
  for (const auto& candidate : bar.layouts(desktop_)) {
    if (candidate.display == active) layout = &candidate;
  }
  // The item goes between the shown neighbours around the drop point, right to left.
  std::optional<double> rightOf;
  std::optional<double> leftOf;
  if (layout) {
    for (const auto& placed : layout->items) {
      if (placed.id == itemId || placed.spot != ItemSpot::bar) continue;
      const SimStatusItem* other = bar.item(placed.id);
      if (!other || other->overflowArrow) continue;
      if (placed.frame.midX() >= globalX) {
        rightOf = other->position;
      } else if (!leftOf) {
        leftOf = other->position;
      }
    }
  }
  double position = 0;
  if (rightOf && leftOf) {
    position = (*rightOf + *leftOf) / 2;
  } else if (rightOf) {
    position = *rightOf + 10;
  } else if (leftOf) {
    position = *leftOf - 10;
  }
  dragged = bar.item(itemId);
  dragged->position = position;
  if (!dragged->autosaveName.empty()) {
    bar.knownSlots()[dragged->autosaveName] = position;
    if (dragged->place) {
      platform::Defaults::standard().set("NSStatusItem Preferred Position " + dragged->autosaveName, position);
    }
  }
  desktop_.record("command-drag item " + std::to_string(itemId));
  bar.markDirty();
  bar.sync(desktop_);
  return true;
}

void Driver::setMenusEnd(std::optional<double> points) {
  desktop_.bar().setMenusEnd(points);
  desktop_.bar().sync(desktop_);
}

void Driver::setRenameQuirk(bool on) { desktop_.bar().setRenameQuirk(on); }

void Driver::setActiveBarDisplay(std::optional<std::uint32_t> number) {
  desktop_.bar().setActiveDisplay(number);
  desktop_.bar().sync(desktop_);
}

void Driver::setOverflowExpanded(bool open) {
  desktop_.bar().setPileExpanded(open);
  desktop_.bar().sync(desktop_);
}

void Driver::setItemHighlight(std::uint64_t itemId, ItemHighlight highlight) {
  if (SimStatusItem* item = desktop_.bar().item(itemId)) item->highlight = highlight;
}

void Driver::setStatusItemSpacing(std::optional<int> spacing) {
  platform::Defaults::setGlobalValue("NSStatusItemSpacing",
                                     spacing ? std::optional<platform::Value>(platform::Value(*spacing)) : std::nullopt,
                                     platform::DefaultsHost::currentHost);
  desktop_.bar().markDirty();
  desktop_.bar().sync(desktop_);
}

double Driver::followStatusItemSpacing() {
  desktop_.bar().markDirty();
  desktop_.bar().sync(desktop_);
  return BarWorld::spacing();
}

std::uint32_t Driver::addOverlayWindow(platform::Rect global, const std::string& bundleIdentifier, int layer,
                                       const std::string& ownerName, double alpha) {
  const pid_t pid = launchApp(bundleIdentifier, ownerName);
  SimWindow window;
  window.number = desktop_.nextWindowNumber();
  window.ownerPid = pid;
  window.ownerName = ownerName;
  window.bundleIdentifier = bundleIdentifier;
  window.layer = layer;
  window.bounds = global;
  window.alpha = alpha;
  window.name = "Overlay";
  return insertFrontOfLayer(std::move(window));
}

void Driver::grant(Permission permission) {
  if (permission == Permission::accessibility) return AXWorld::setTrusted(desktop_, true);
  desktop_.permissions()[permission].granted = true;
}

void Driver::deny(Permission permission) {
  if (permission == Permission::accessibility) return AXWorld::setTrusted(desktop_, false);
  desktop_.permissions()[permission].granted = false;
}

void Driver::setGrantOnRequest(Permission permission, bool grants) {
  desktop_.permissions()[permission].grantOnRequest = grants;
}

void Driver::setSkyLight(SkyLightKnobs knobs) { desktop_.bar().skyLight() = std::move(knobs); }

bool Driver::removeItem(std::uint64_t itemId) {
  const auto held = desktop_.lock();
  BarWorld& bar = desktop_.bar();
  const SimStatusItem* gone = bar.item(itemId);
  if (!gone || gone->overflowArrow) return false;
  bar.removeItem(itemId);
  bar.sync(desktop_);
  desktop_.record("remove item " + std::to_string(itemId));
  return true;
}

std::uint32_t Driver::insertFrontOfLayer(SimWindow window) {
  const auto held = desktop_.lock();
  auto& windows = desktop_.windows();
  const int layer = window.layer;
  const auto front = std::find_if(windows.begin(), windows.end(), [&](const SimWindow& w) { return w.layer <= layer; });
  const std::uint32_t number = window.number;
  windows.insert(front, std::move(window));
  return number;
}

}  // namespace sim
