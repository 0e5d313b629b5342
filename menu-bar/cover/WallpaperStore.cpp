#include "menu-bar/cover/WallpaperStore.h"

#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace {

constexpr std::array<std::pair<WallpaperPlacement, std::string_view>, 5> kPlacementTexts{{
    {WallpaperPlacement::crop, "Crop"},
    {WallpaperPlacement::sizeToFit, "SizeToFit"},
    {WallpaperPlacement::fillScreen, "FillScreen"},
    {WallpaperPlacement::centered, "Centered"},
    {WallpaperPlacement::tile, "Tile"},
}};

constexpr const char* kColorProvider = "com.apple.wallpaper.choice.color";
constexpr const char* kImageProvider = "com.apple.wallpaper.choice.image";

const ValueDictionary* dictionaryIn(const Value* value) { return value ? value->as<ValueDictionary>() : nullptr; }

const Value* member(const ValueDictionary& dictionary, const std::string& key) {
  const auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

const Value* member(const Value* value, const std::string& key) {
  const auto* dictionary = dictionaryIn(value);
  return dictionary ? member(*dictionary, key) : nullptr;
}

using KeyPath = std::vector<std::string>;

const Value* digFrom(const Value* value, const KeyPath& path, std::size_t from) {
  for (std::size_t i = from; i < path.size() && value; ++i) value = member(value, path[i]);
  return value;
}

const Value* dig(const Value* value, const KeyPath& path) { return digFrom(value, path, 0); }

// The same walk from a dictionary held directly; the path is not empty.
const Value* dig(const ValueDictionary& dictionary, const KeyPath& path) {
  return digFrom(member(dictionary, path.front()), path, 1);
}

const std::string* textIn(const Value* value) { return value ? value->as<std::string>() : nullptr; }

// A decoded property list that is a dictionary, else an empty one.
ValueDictionary decodedDictionary(const Value* encoded, const WallpaperPlistDecoder& decodePlists) {
  if (!encoded) return {};
  auto decoded = decodePlists(*encoded);
  if (!decoded) return {};
  if (const auto* dictionary = decoded->as<ValueDictionary>()) return *dictionary;
  return {};
}

bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return lower(x) == lower(y);
  });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The name a path ends in, as a URL's last path component reads.
std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

using ChainOutcome = std::expected<WallpaperChoice, CoverFillGap>;

struct ChainLink {
  std::string label;
  const Value* value = nullptr;
};

std::unexpected<CoverFillGap> gap(std::string text) {
  return std::unexpected(CoverFillGap::noWallpaperSource(std::move(text)));
}

WallpaperFill fillFromOptions(const ValueDictionary& options, const WallpaperPlistDecoder& decodePlists) {
  const Value* color = dig(options, {"values", "color", "color", "_0", "color"});
  const auto* components = member(color, "components");
  const auto* list = components ? components->as<ValueArray>() : nullptr;
  const auto* encodedSpace = member(color, "colorSpace");
  if (!list || !encodedSpace) return wallpaperDefaultFill();
  WallpaperFill fill;
  for (const Value& component : *list) {
    const auto number = component.doubleValue();
    if (!number) return wallpaperDefaultFill();
    fill.components.push_back(*number);
  }
  const auto space = decodePlists(*encodedSpace);
  const auto* name = space ? space->as<std::string>() : nullptr;
  if (!name) return wallpaperDefaultFill();
  fill.colorSpace = *name;
  return fill;
}

// One entry that is not idle: its choice or why it has none.
ChainOutcome resolveEntry(const ChainLink& link, const std::string& type, const WallpaperPlistDecoder& decodePlists) {
  const char* contentKey = type == "linked" ? "Linked" : "Desktop";
  const Value* content = dig(link.value, {contentKey, "Content"});
  if (!dictionaryIn(content)) return gap("unreadable entry " + link.label);

  if (const Value* shuffle = member(content, "Shuffle")) {
    const auto* text = textIn(shuffle);
    if (!text || *text != "$null") return gap("shuffling wallpaper");
  }

  const Value* choices = member(content, "Choices");
  const auto* list = choices ? choices->as<ValueArray>() : nullptr;
  if (!list || list->size() != 1) return gap("unreadable entry " + link.label);
  const Value& choice = list->front();
  const auto* choiceDictionary = choice.as<ValueDictionary>();
  const auto* provider = textIn(member(&choice, "Provider"));
  if (!choiceDictionary || choiceDictionary->empty() || !provider) return gap("unreadable entry " + link.label);

  const ValueDictionary config = decodedDictionary(member(&choice, "Configuration"), decodePlists);
  const ValueDictionary options = decodedDictionary(member(content, "EncodedOptionValues"), decodePlists);
  const std::string described = link.label + " (" + type + ")";

  if (*provider == kColorProvider) {
    const auto* form = textIn(member(config, "type"));
    const auto* names = dictionaryIn(member(config, "systemColor"));
    if (!form || *form != "systemColor" || !names || names->size() != 1) return gap("colour form not handled");
    const std::string& name = names->begin()->first;
    const auto& colors = wallpaperSystemColors();
    const auto found = colors.find(name);
    if (found == colors.end()) return gap("colour " + name);
    return WallpaperChoice::solid(found->second, described + " systemColor " + name);
  }

  if (*provider == kImageProvider) {
    const auto* form = textIn(member(config, "type"));
    const auto* url = textIn(dig(config, {"url", "relative"}));
    if (!form || *form != "imageFile" || !url) return gap("image not readable");
    // Only a local file is ever opened: a store entry must not send us to the network or to a
    // path relative to wherever we run.
    const auto path = wallpaperFileURLPath(*url);
    if (!path) return gap("image not readable");

    const auto* placementText = textIn(dig(options, {"values", "placement", "picker", "_0", "id"}));
    const std::string raw = placementText ? *placementText : "?";
    const auto placement = wallpaperPlacementFromRaw(raw);
    if (!placement) return gap("placement " + raw);

    WallpaperFill fill = fillFromOptions(options, decodePlists);
    return WallpaperChoice::image(*url, *placement, std::move(fill.components), std::move(fill.colorSpace),
                                  described + " " + lastPathComponent(*path) + " placement " + raw);
  }

  return gap("provider " + *provider);
}

// The outcome of the first entry that is there and not idle; none when every one is skipped.
std::optional<ChainOutcome> wallpaperResolveChain(const std::vector<ChainLink>& chain,
                                                  const WallpaperPlistDecoder& decodePlists) {
  for (const ChainLink& link : chain) {
    if (!link.value) continue;
    const auto* type = textIn(member(link.value, "Type"));
    if (!type) return gap("unreadable entry " + link.label);
    if (*type == "idle") continue;
    if (*type != "linked" && *type != "individual") return gap("entry type " + *type);
    return resolveEntry(link, *type, decodePlists);
  }
  return std::nullopt;
}

bool wallpaperSameWallpaper(const WallpaperChoice& a, const WallpaperChoice& b) {
  if (const auto* solidA = a.asSolid()) {
    const auto* solidB = b.asSolid();
    return solidB && solidA->srgb == solidB->srgb;
  }
  const auto* imageA = a.asImage();
  const auto* imageB = b.asImage();
  return imageA && imageB && imageA->url == imageB->url && imageA->placement == imageB->placement &&
         imageA->fillComponents == imageB->fillComponents && imageA->fillColorSpace == imageB->fillColorSpace;
}

std::set<std::string> spacesOfMonitor(const Value& monitor) {
  std::set<std::string> uuids;
  const Value* spaces = member(&monitor, "Spaces");
  const auto* list = spaces ? spaces->as<ValueArray>() : nullptr;
  if (!list) return uuids;
  for (const Value& space : *list)
    if (const auto* uuid = textIn(member(&space, "uuid"))) uuids.insert(*uuid);
  return uuids;
}

std::optional<std::set<std::string>> nonEmpty(std::set<std::string> uuids) {
  if (uuids.empty()) return std::nullopt;
  return uuids;
}

}  // namespace

std::optional<WallpaperPlacement> wallpaperPlacementFromRaw(std::string_view raw) {
  for (const auto& [placement, text] : kPlacementTexts)
    if (text == raw) return placement;
  return std::nullopt;
}

std::string_view wallpaperPlacementRaw(WallpaperPlacement placement) {
  for (const auto& [candidate, text] : kPlacementTexts)
    if (candidate == placement) return text;
  return "?";
}

const std::string& WallpaperChoice::described() const {
  if (const auto* solid = asSolid()) return solid->described;
  return std::get<Image>(value).described;
}

const std::map<std::string, WallpaperRGB8>& wallpaperSystemColors() {
  static const std::map<std::string, WallpaperRGB8> colors{
      {"black", {0, 0, 0}},           {"blueViolet", {104, 103, 175}},   {"cyan", {20, 175, 208}},
      {"dustyRose", {224, 110, 121}}, {"electricBlue", {65, 84, 214}},   {"gold", {244, 222, 201}},
      {"gold2", {252, 219, 202}},     {"ocher", {212, 166, 87}},         {"plum", {205, 75, 147}},
      {"redOrange", {234, 62, 35}},   {"roseGold", {246, 211, 206}},     {"silver", {227, 228, 229}},
      {"softPink", {252, 221, 229}},  {"spaceGray", {190, 191, 197}},    {"spaceGrayPro", {122, 123, 128}},
      {"stone", {84, 85, 84}},        {"teal", {0, 121, 116}},           {"turquoiseGreen", {106, 196, 162}},
      {"yellow", {253, 184, 19}},
  };
  return colors;
}

const WallpaperFill& wallpaperDefaultFill() {
  static const WallpaperFill fill{{0.2549, 0.4118, 0.6667, 1.0}, "kCGColorSpaceGenericRGB"};
  return fill;
}

std::optional<Value> wallpaperDecodeEmbeddedPlist(const Value& value) {
  const auto* bytes = value.as<platform::Bytes>();
  if (!bytes) return std::nullopt;
  auto parsed = platform::PropertyList::parse(std::span<const std::uint8_t>(*bytes));
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::string wallpaperStorePath() {
  return platform::Paths::join(platform::Paths::home(),
                               "Library/Application Support/com.apple.wallpaper/Store/Index.plist");
}

std::expected<ValueDictionary, CoverFillGap> wallpaperReadStore(const std::string& path) {
  const auto bytes = platform::Files::read(path, platform::PropertyList::kMaxBytes);
  if (!bytes) return gap("store unreadable");
  auto parsed = platform::PropertyList::parse(*bytes);
  if (!parsed) return gap("store unreadable");
  const auto* root = parsed->as<ValueDictionary>();
  if (!root) return gap("store unreadable");
  return *root;
}

std::optional<std::string> wallpaperFileURLPath(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !equalIgnoringASCIICase(url.substr(0, colon), "file")) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalIgnoringASCIICase(host, "localhost")) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;

  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
    if (c != '%') {
      path += static_cast<char>(c);
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = hexDigit(rest[i + 1]);
    const int low = hexDigit(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') return std::nullopt;
    path += decoded;
    i += 2;
  }
  return path;
}

std::optional<std::set<std::string>> liveSpaceUUIDs(const std::string& displayUUID, bool isMainDisplay) {
  // The system rewrites its Spaces preferences as Spaces come and go: read them afresh.
  platform::Defaults& spaces = platform::Defaults::suite("com.apple.spaces");
  spaces.synchronizeDomain();
  const auto configuration = spaces.object("SpacesDisplayConfiguration");
  if (!configuration) return std::nullopt;
  const Value* monitors = dig(&*configuration, {"Management Data", "Monitors"});
  const auto* list = monitors ? monitors->as<ValueArray>() : nullptr;
  if (!list || !std::ranges::all_of(*list, [](const Value& m) { return m.is<ValueDictionary>(); }))
    return std::nullopt;
  return liveSpaceUUIDs(*list, displayUUID, isMainDisplay);
}

std::optional<std::set<std::string>> liveSpaceUUIDs(const ValueArray& monitors, const std::string& displayUUID,
                                                    bool isMainDisplay) {
  if (monitors.empty()) return std::nullopt;
  const auto identifierOf = [](const Value& monitor) { return textIn(member(&monitor, "Display Identifier")); };

  const auto named = std::ranges::find_if(monitors, [&](const Value& monitor) {
    const auto* identifier = identifierOf(monitor);
    return identifier && equalIgnoringASCIICase(*identifier, displayUUID);
  });
  if (named != monitors.end()) return nonEmpty(spacesOfMonitor(*named));

  const auto isMain = [&](const Value& monitor) {
    const auto* identifier = identifierOf(monitor);
    return identifier && *identifier == "Main";
  };
  const bool otherMonitorHasSpaces = std::ranges::any_of(
      monitors, [&](const Value& monitor) { return !isMain(monitor) && !spacesOfMonitor(monitor).empty(); });
  if (otherMonitorHasSpaces && !isMainDisplay) return std::nullopt;

  const auto main = std::ranges::find_if(monitors, isMain);
  if (main == monitors.end()) return std::nullopt;
  return nonEmpty(spacesOfMonitor(*main));
}

std::expected<WallpaperChoice, CoverFillGap> wallpaperStoreChoice(
    const ValueDictionary& root, const std::string& displayUUID,
    const std::optional<std::set<std::string>>& liveSpaceUUIDs, const WallpaperPlistDecoder& decodePlists) {
  const Value* spaces = member(root, "Spaces");
  if (!dictionaryIn(spaces)) spaces = nullptr;

  const std::vector<ChainLink> displayChain{
      {"Displays/" + displayUUID, dig(root, {"Displays", displayUUID})},
      {"AllSpacesAndDisplays", member(root, "AllSpacesAndDisplays")},
      {"SystemDefault", member(root, "SystemDefault")},
  };

  std::vector<std::string> spaceKeys;
  if (liveSpaceUUIDs && !liveSpaceUUIDs->empty()) {
    spaceKeys.assign(liveSpaceUUIDs->begin(), liveSpaceUUIDs->end());
  } else if (const auto* all = dictionaryIn(spaces)) {
    for (const auto& [key, _] : *all) spaceKeys.push_back(key);
  }
  std::ranges::sort(spaceKeys);

  if (spaceKeys.empty()) {
    auto outcome = wallpaperResolveChain(displayChain, decodePlists);
    if (!outcome) return gap("no desktop choice in the store");
    return std::move(*outcome);
  }

  std::optional<WallpaperChoice> first;
  for (const std::string& key : spaceKeys) {
    const Value* space = member(spaces, key);
    if (!dictionaryIn(space)) space = nullptr;
    std::vector<ChainLink> chain{
        {"Spaces/" + key + "/Displays/" + displayUUID, dig(space, {"Displays", displayUUID})},
        {"Spaces/" + key + "/Default", member(space, "Default")},
    };
    chain.insert(chain.end(), displayChain.begin(), displayChain.end());
    auto outcome = wallpaperResolveChain(chain, decodePlists);
    if (!first) {
      if (!outcome) return gap("no desktop choice in the store");
      if (!*outcome) return std::unexpected(outcome->error());
      first = std::move(**outcome);
      continue;
    }
    if (!outcome || !*outcome || !wallpaperSameWallpaper(*first, **outcome))
      return std::unexpected(CoverFillGap::multipleSpacesInStore());
  }

  if (spaceKeys.size() >= 2) {
    const std::string agree = " (all " + std::to_string(spaceKeys.size()) + " Spaces agree)";
    std::visit([&](auto& choice) { choice.described += agree; }, first->value);
  }
  return std::move(*first);
}

std::optional<Value> wallpaperDig(const std::optional<Value>& value, const std::vector<std::string>& path) {
  if (!value) return std::nullopt;
  const Value* found = dig(&*value, path);
  if (!found) return std::nullopt;
  return *found;
}

std::expected<platform::Rect, CoverFillGap> wallpaperImageRect(WallpaperPlacement placement, platform::Size imagePx,
                                                               platform::Size screenPx) {
  const double iw = imagePx.width;
  const double ih = imagePx.height;
  const double sw = screenPx.width;
  const double sh = screenPx.height;
  if (!(iw > 0) || !(ih > 0) || !(sw > 0) || !(sh > 0)) return gap("empty image");

  const auto centred = [&](double scale) {
    const double w = iw * scale;
    const double h = ih * scale;
    return platform::Rect::make((sw - w) * 0.5, (sh - h) * 0.5, w, h);
  };
  const double coverScale = std::max(sw / iw, sh / ih);
  switch (placement) {
    case WallpaperPlacement::crop:
      return centred(coverScale);
    case WallpaperPlacement::sizeToFit:
      return centred(std::min(sw / iw, sh / ih));
    case WallpaperPlacement::fillScreen:
      return platform::Rect::make(0, 0, sw, sh);
    case WallpaperPlacement::centered:
      return centred(iw > sw && ih > sh ? coverScale : 1.0);
    case WallpaperPlacement::tile:
      break;
  }
  return gap("Tile placement");
}
