// The bar colours remembered per screen name in the user defaults (its own flat colour and the
// colours it came up in at its last connects) and per display for this process (the grey it
// was seen in, when a look last landed on it): what a bar is expected to start in.

#include "menu-bar/colour/BarColourMemory.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "menu-bar/cover/DodiRerScreenDefaults.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <utility>

namespace {

namespace memory = DodiRerBarColourMemoryLogic;

// Keeps bar colours between launches and picks the one a bar is expected to start in. Looks feed
// it through updateRememberedFlatColour and rememberConnectColour, which write per screen name to
// the defaults; rememberedStartColour reads them back together with the grey seen in this process.
// Defaults go by screen name, but the process-wide maps go by display ID, so the methods that join
// them need both. Several answers depend on comparing when a display appeared with when a look
// last landed on it.
constexpr const char* kFlatBarColourKey = "Tarnfold.flatBarColourByScreen";
constexpr const char* kConnectColoursKey = "Tarnfold.connectBarColoursByScreen";
constexpr const char* kConnectColourOldKey = "Tarnfold.connectBarColourByScreen";
constexpr double kFreshSeconds = 15;
constexpr double kAwaitSeconds = 90;
constexpr int kLikelyTolerance = 12;

using DodiRerScreenDefaults::entry;
using DodiRerScreenDefaults::store;

// What a connect would start from now.
std::vector<int> nextStart(const platform::Screen& screen, const std::vector<int>& fallback) {
  // The test switch gives the same fixed colour as in rememberedStartColour, so the logged next
  // start agrees with what a cover would really use.
  if (DodiRerDiag::testSkips("startgrey")) return {123, 123, 123};
  return BarColourHistory::likely(BarColourMemory::connectHistory(screen),
                                  BarColourMemory::rememberedFlatColour(screen), kLikelyTolerance)
      .value_or(fallback);
}

}  // namespace

BarColourMemory::BarColourMemory(Needs needs) : needs_(std::move(needs)) {}

// The map lives in a function-local static and is returned by reference, so a change made through
// one cover is seen by the others. The next two maps work the same way.
std::map<BarColourMemory::DisplayID, std::vector<int>>& BarColourMemory::greySeen() {
  static std::map<DisplayID, std::vector<int>> seen;
  return seen;
}

std::map<BarColourMemory::DisplayID, platform::Date>& BarColourMemory::lookLanded() {
  static std::map<DisplayID, platform::Date> landed;
  return landed;
}

std::map<BarColourMemory::DisplayID, platform::Date>& BarColourMemory::connectNotedFor() {
  static std::map<DisplayID, platform::Date> noted;
  return noted;
}

std::optional<std::vector<int>> BarColourMemory::rememberedFlatColour(const platform::Screen& screen) {
  const auto stored = entry(kFlatBarColourKey, screen.name);
  return stored ? memory::colour(*stored) : std::nullopt;
}

void BarColourMemory::rememberFlatColour(const std::optional<std::vector<int>>& colour,
                                                const platform::Screen& screen) {
  // The stored entry and the new colour are compared first, so an unchanged bar costs no write to
  // the defaults.
  const auto change = memory::flatChange(entry(kFlatBarColourKey, screen.name), colour);
  if (change == memory::FlatChange::keep) return;
  platform::Defaults& defaults = platform::Defaults::standard();
  // The whole dictionary is read, changed in one entry and written back, so the colours of other
  // screens survive.
  platform::ValueDictionary byScreen = defaults.dictionary(kFlatBarColourKey).value_or(platform::ValueDictionary{});
  if (change == memory::FlatChange::set) {
    byScreen[screen.name] = memory::stored(*colour);
  } else {
    byScreen.erase(screen.name);
  }
  defaults.set(kFlatBarColourKey, byScreen);
  DodiRerDiag::line("QUICK " + screen.name + "'s bar " +
                    (change == memory::FlatChange::set ? "remembered flat " + memory::text(*colour)
                                                       : std::string("forgotten - not flat")));
}

void BarColourMemory::updateRememberedFlatColour(DisplayID id) {
  // A grey bar shows the system's grey and not its own colour, so judging it would overwrite or
  // forget a good memory.
  if (needs_.barOverWallpaper(id)) return;
  const auto screens = platform::Screens::all();
  const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == id; });
  if (screen == screens.end()) return;
  const auto holder = needs_.barHolderID();
  if (!holder) return;
  const auto photo = needs_.barPhotos.find(BarKey{id, *holder});
  // Photos under 17 pixels wide are not judged. That also shuts out pictures made by
  // rememberedDemotedPhoto, which are 16 wide and come from memory, not from the screen.
  if (photo == needs_.barPhotos.end() || !photo->second.image || photo->second.image->width() < 17) return;
  std::optional<RGB> colour;
  // When the photos are not all flat the colour stays empty, and passing it on empty is what makes
  // the memory be forgotten.
  if (needs_.barPhotosAllFlat(id)) colour = DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
  rememberFlatColour(colour, *screen);
}

std::vector<std::vector<int>> BarColourMemory::connectHistory(const platform::Screen& screen) {
  if (const auto stored = entry(kConnectColoursKey, screen.name)) {
    if (auto history = memory::colours(*stored)) return *history;
  }
  // If the list is absent or can't be read, the older key with a single colour serves as a history
  // of one.
  if (const auto old = entry(kConnectColourOldKey, screen.name)) {
    if (auto colour = memory::colour(*old)) return {*colour};
  }
  return {};
}

void BarColourMemory::rememberConnectColour(const std::vector<int>& colour, const platform::Screen& screen,
                                                   DisplayID id) {
  const auto appeared = DodiRerCapture::appearedAt(id);
  auto& noted = connectNotedFor();
  const auto known = noted.find(id);
  // Tells a second look at the same connect from a new connect. If display 5 appeared at 100 and
  // is noted with 100, another colour replaces the last one; after it reappears at 500 the times
  // differ and the colour is added. It must be worked out before the note is overwritten below.
  const bool same = appeared && known != noted.end() && known->second == *appeared;
  const auto history = memory::connectHistoryAfter(connectHistory(screen), colour, same);
  if (!history) return;
  if (appeared) {
    noted[id] = *appeared;
  } else {
    // Without a known appearance an old note could match wrongly later, so it is dropped.
    noted.erase(id);
  }
  store(kConnectColoursKey, screen.name, memory::stored(*history));
  // Logged after the store, because nextStart reads the history back and should include the new
  // colour.
  DodiRerDiag::line("QUICK " + screen.name + "'s bar came up " + memory::text(colour) + " at its connect - last " +
                    std::to_string(history->size()) + ": " + memory::text(*history) + " - next starts " +
                    memory::text(nextStart(screen, colour)));
}

bool BarColourMemory::awaitingFirstLook(DisplayID id) {
  const auto appeared = DodiRerCapture::appearedAt(id);
  if (!appeared || *appeared == platform::kDistantPast) return false;
  if (platform::Clock::now() - *appeared >= kAwaitSeconds) return false;
  const auto landed = lookLanded().find(id);
  // A landing from before the appearance belongs to an earlier connect. With an appearance at 100
  // and a landing at 95 the display still waits, until a look lands after 100 or the clock reaches
  // 190.
  return landed == lookLanded().end() || !(landed->second > *appeared);
}

std::optional<std::vector<int>> BarColourMemory::rememberedStartColour(const platform::Screen& screen) {
  const std::optional<DisplayID> id = screen.number;
  if (id) {
    // The grey wins even on a freshly connected screen, so the map has to be kept up to date; the
    // colour watch prunes it.
    if (const auto grey = greySeen().find(*id); grey != greySeen().end()) return grey->second;
  }
  // Fresh means appeared within 15 s, or up to 90 s as long as no look has landed. If the connects
  // make nothing likely, the flat colour below still applies.
  const bool fresh = id && (DodiRerCapture::appeared(*id, kFreshSeconds) || awaitingFirstLook(*id));
  if (fresh) {
    if (DodiRerDiag::testSkips("startgrey")) return std::vector<int>{123, 123, 123};
    if (auto likely = BarColourHistory::likely(connectHistory(screen), rememberedFlatColour(screen), kLikelyTolerance))
      return likely;
  }
  return rememberedFlatColour(screen);
}

bool BarColourMemory::lookFound(DisplayID id, const std::vector<int>& flatIn) const {
  const auto landed = lookLanded().find(id);
  if (landed == lookLanded().end()) return false;
  const auto appeared = DodiRerCapture::appearedAt(id);
  // A photo from before the display appeared proves nothing about its bar now, so the landing must
  // be strictly later.
  if (!appeared || !(landed->second > *appeared)) return false;
  const auto holder = needs_.barHolderID();
  if (!holder) return false;
  // Photos are kept per display and main screen, so only one taken under the current bar holder
  // counts.
  const auto photo = needs_.barPhotos.find(BarKey{id, *holder});
  if (photo == needs_.barPhotos.end()) return false;
  const auto bar = DodiRerBarMeasure::midRowMedianRGB(photo->second.image);
  if (!bar || !memory::matches(*bar, flatIn)) return false;
  DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) +
                    " takes the main picture - a look since its screen appeared found its bar " + memory::text(*bar) +
                    ", the picture's colour " + memory::text(flatIn));
  return true;
}
