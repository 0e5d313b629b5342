// Bars that stopped being the main screen: the colours they came up in afterwards and column
// photos of bars per colour, remembered per screen name, from which a cover on such a bar
// starts before any photo of it lands.

#include "menu-bar/colour/BarColourMemory.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"
#include "menu-bar/cover/DodiRerScreenDefaults.h"
#include "platform/Clock.h"
#include "platform/ColorConversion.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace {

namespace memory = DodiRerBarColourMemoryLogic;

// Learns what a bar looks like after its screen stops being the main one, and builds starting
// pictures from that. noteDemoted opens an 8 s window, seenWhileDemoted keeps the latest sighting
// in it, and commitDemotion writes that sighting to the defaults when the window closes.
// startingPhoto is the reading side: it weighs the last photo against the remembered colours and,
// where they disagree, uses a remembered column or a flat picture. Columns are stored as plain
// integers, three per row from the top, in red, green, blue order.
constexpr const char* kDemotedColoursKey = "Tarnfold.demotedBarColoursByScreen";
constexpr const char* kDemotedColumnsKey = "Tarnfold.demotedBarColumnsByScreen";
// Serves both as the delay of the commit and as the length of the window in seenWhileDemoted. The
// two must stay equal, or sightings would arrive after their commit or be refused before it.
constexpr double kDemotionCommitDelay = 8.0;
constexpr int kColumnPhotoWidth = 16;
constexpr int kShadingStep = 7;

using DodiRerScreenDefaults::entry;
using DodiRerScreenDefaults::store;

// Remembered rows come from the defaults and may hold any integer. A bare cast would wrap, turning
// 300 into 44; the clamp makes it 255.
std::uint8_t channel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// The row `depthPt` below the top of a picture `rows` high standing for a bar `heightPt` tall.
int rowAt(double depthPt, double heightPt, int rows) {
  // A depth of 2.4 in a bar 24 tall with 48 rows gives 4.8, so row 4. A depth equal to the height
  // would give 48, which the clamp below brings back to 47.
  const double row = std::trunc(depthPt / heightPt * rows);
  return static_cast<int>(std::min(static_cast<double>(rows - 1), std::max(0.0, row)));
}

}  // namespace

void BarColourMemory::noteDemoted(DisplayID id) {
  const platform::Date at = platform::Clock::now();
  demotedAt_[id] = at;
  // Sightings from an earlier demotion must not be committed as if they belonged to this one.
  demotedSeen_.erase(id);
  demotedSeenRows_.erase(id);
  platform::MainQueue::asyncAfter(kDemotionCommitDelay, [weak = platform::WeakRef<BarColourMemory>(this), id, at] {
    if (BarColourMemory* memory = weak.get()) memory->commitDemotion(id, at);
  });
}

void BarColourMemory::seenWhileDemoted(DisplayID id, const RGB& colour, const platform::ImageRef& column,
                                       platform::Date at) {
  const auto demoted = demotedAt_.find(id);
  // Without a pending demotion, or from 8 s on, the sighting is dropped. Within the window a later
  // sighting replaces an earlier one.
  if (demoted == demotedAt_.end() || at - demoted->second >= kDemotionCommitDelay) return;
  demotedSeen_[id] = colour;
  // A photo without usable rows leaves none: an empty column would replace a good one of the colour.
  if (auto rows = columnRows(column)) {
    demotedSeenRows_[id] = std::move(*rows);
  } else {
    demotedSeenRows_.erase(id);
  }
}

void BarColourMemory::commitDemotion(DisplayID id, platform::Date at) {
  const auto noted = demotedAt_.find(id);
  // The time serves as a ticket. With demotions at 0 and 5, the commit at 8 finds 5 noted and
  // leaves everything alone; the one at 13 matches and goes on.
  if (noted == demotedAt_.end() || noted->second != at) return;
  demotedAt_.erase(noted);
  std::optional<std::vector<int>> rows;
  // The rows are taken out before the colour is checked, so no early return below leaves them
  // behind for demotionsSettled to trip over.
  if (const auto seen = demotedSeenRows_.find(id); seen != demotedSeenRows_.end()) {
    rows = seen->second;
    demotedSeenRows_.erase(seen);
  }
  const auto seen = demotedSeen_.find(id);
  if (seen == demotedSeen_.end()) return;
  // Copied, because the erase on the next line ends the entry it comes from.
  const RGB colour = seen->second;
  demotedSeen_.erase(seen);
  const auto screens = platform::Screens::all();
  const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == id; });
  // The defaults go by screen name, so a display unplugged during the 8 s can't be stored and its
  // sighting is lost.
  if (screen == screens.end()) return;
  // A sighting without usable rows still adds its colour to the history; a column already stored
  // for that colour stays.
  if (rows) rememberDemotedColumn(*rows, colour, *screen);
  const auto history = memory::appended(demotedHistory(*screen), colour, memory::kDemotedKept);
  store(kDemotedColoursKey, screen->name, memory::stored(history));
  DodiRerDiag::line("QUICK " + screen->name + " came up " + memory::text(colour) +
                    " after it stopped being the main screen - last " + std::to_string(history.size()) + ": " +
                    memory::text(history));
}

std::vector<std::vector<int>> BarColourMemory::demotedHistory(const platform::Screen& screen) {
  const auto stored = entry(kDemotedColoursKey, screen.name);
  if (!stored) return {};
  return memory::colours(*stored).value_or(std::vector<std::vector<int>>{});
}

std::optional<std::vector<int>> BarColourMemory::likelyDemotedColour(const platform::Screen& screen) {
  return memory::likelyDemoted(demotedHistory(screen));
}

std::optional<std::vector<int>> BarColourMemory::columnRows(const platform::ImageRef& picture) {
  // The width check also keeps the division by the width below from dividing by zero.
  if (!picture || !memory::columnHeightFits(picture->height()) || picture->width() < 1) return std::nullopt;
  // Squeezed into a Display P3 column.
  const platform::ImageRef image = platform::ColorConversion::inSpace(picture, platform::ColorSpace::displayP3);
  std::vector<int> rows;
  rows.reserve(3 * static_cast<std::size_t>(image->height()));
  const double width = image->width();
  for (int y = 0; y < image->height(); ++y) {
    double r = 0;
    double g = 0;
    double b = 0;
    for (int x = 0; x < image->width(); ++x) {
      const platform::Pixel p = image->pixel(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
    }
    // Each row shrinks to one rounded mean per channel: reds of 100 and 101 across two pixels give
    // 101. A picture 24 rows high yields 72 integers.
    rows.insert(rows.end(), {static_cast<int>(std::lround(r / width)), static_cast<int>(std::lround(g / width)),
                             static_cast<int>(std::lround(b / width))});
  }
  return rows;
}

void BarColourMemory::rememberDemotedColumn(const std::vector<int>& rows, const std::vector<int>& colour,
                                                   const platform::Screen& screen) {
  // The columns of other colours are read and stored again along with the new one, since the store
  // replaces the screen's whole entry.
  auto columns = memory::columns(entry(kDemotedColumnsKey, screen.name));
  store(kDemotedColumnsKey, screen.name, memory::stored(memory::withColumn(std::move(columns), colour, rows)));
}

std::optional<BarColourMemory::BarPhoto> BarColourMemory::rememberedDemotedPhoto(
    const std::vector<int>& colour, const platform::Screen& screen, const platform::Rect& frame) {
  const auto rows = memory::rowsFor(memory::columns(entry(kDemotedColumnsKey, screen.name)), colour);
  if (!rows) return std::nullopt;
  const int height = static_cast<int>(rows->size() / 3);
  auto image = platform::Image::make(kColumnPhotoWidth, height, 1, platform::ColorSpace::displayP3);
  for (int y = 0; y < height; ++y) {
    const std::size_t at = 3 * static_cast<std::size_t>(y);
    // The rows hold red, green, blue while the pixel is built blue first, hence the reversed
    // indices. Each row gets one colour across its width, which keeps the shading from top to
    // bottom.
    image->fill(platform::PixelRect{0, y, kColumnPhotoWidth, 1},
                platform::Pixel{channel((*rows)[at + 2]), channel((*rows)[at + 1]), channel((*rows)[at]), 255});
  }
  // The position is counted from the screen's right edge: a frame starting at 3000 on a screen
  // ending at 3440 gives -440. The height goes from pixels to points, so 48 rows at scale 2 make
  // 24; the floor of 1 avoids dividing by zero.
  return BarPhoto{image, frame.minX() - screen.frame.maxX(), frame.width(),
                  height / std::max(1.0, screen.backingScaleFactor)};
}

bool BarColourMemory::shadingDiffers(const platform::ImageRef& column, double columnHeightPt,
                                            const platform::ImageRef& shown, int shownX, double shownHeightPt) {
  // Input that can't be compared counts as no difference. The range check on shownX also keeps the
  // crop inside the picture.
  if (!column || !shown || shownX < 0 || shownX >= shown->width() || !(columnHeightPt > 0) || !(shownHeightPt > 0))
    return false;
  const auto cut = shown->cropped(shownX, 0, 1, shown->height());
  const auto rowsA = columnRows(column);
  const auto rowsB = columnRows(cut);
  if (!rowsA || !rowsB) return false;
  const int heightA = column->height();
  const int heightB = cut->height();
  for (const double fraction : {0.1, 0.9}) {
    // The depth is in points and comes from the shorter bar, so it lies in both pictures even when
    // their scales differ. For two bars 24 tall with 48 and 24 rows, the first depth of 2.4 falls
    // on rows 4 and 2.
    const double depth = fraction * std::min(columnHeightPt, shownHeightPt);
    const std::size_t a = 3 * static_cast<std::size_t>(rowAt(depth, columnHeightPt, heightA));
    const std::size_t b = 3 * static_cast<std::size_t>(rowAt(depth, shownHeightPt, heightB));
    const std::vector<int> colourA((*rowsA).begin() + static_cast<std::ptrdiff_t>(a),
                                   (*rowsA).begin() + static_cast<std::ptrdiff_t>(a + 3));
    const std::vector<int> colourB((*rowsB).begin() + static_cast<std::ptrdiff_t>(b),
                                   (*rowsB).begin() + static_cast<std::ptrdiff_t>(b + 3));
    // One of the two depths is enough, and a step of exactly 7 counts.
    if (DodiRerBarMeasure::colourDiff(colourA, colourB).value_or(0) >= kShadingStep) return true;
  }
  return false;
}

BarColourMemory::BarPhoto BarColourMemory::startingPhoto(const BarPhoto& photo,
                                                                       const platform::Screen& screen,
                                                                       const platform::Rect& frame,
                                                                       bool demoted) {
  const auto shot = DodiRerBarMeasure::midRowMedianRGB(photo.image);
  if (demoted) {
    if (const auto likely = likelyDemotedColour(screen)) {
      const std::string said = "COVER on " + screen.name +
                               " starts from the colour it mostly comes up in when it stops being main " +
                               memory::text(*likely);
      // When the last photo already has the likely colour it is preferred, as it shows the real
      // bar and not a picture made from memory.
      if (shot && memory::matches(*shot, *likely)) {
        DodiRerDiag::line(said + " - its last photo");
        return photo;
      }
      // The remembered column comes first because it carries the bar's shading; a flat picture is
      // second best. If neither can be made, the checks for a bar that wasn't demoted follow.
      auto made = rememberedDemotedPhoto(*likely, screen, frame);
      if (!made) made = DodiRerBarMeasure::flatBarPhoto(*likely, screen.frame, frame);
      if (made) {
        DodiRerDiag::line(said);
        return *made;
      }
    }
  }
  const auto flat = rememberedFlatColour(screen);
  // The last photo is doubted only when a flat colour is remembered and the photo clearly differs
  // from it. With nothing to compare, the photo stands.
  if (!flat || !shot || memory::matches(*shot, *flat)) return photo;
  // The start colour may differ from the flat one that cast the doubt: a grey seen in this process
  // or a likely connect colour goes first.
  const auto start = rememberedStartColour(screen);
  if (!start) return photo;
  auto made = rememberedDemotedPhoto(*start, screen, frame);
  if (!made) made = DodiRerBarMeasure::flatBarPhoto(*start, screen.frame, frame);
  if (!made) return photo;
  DodiRerDiag::line("COVER on " + screen.name + " starts from its own colour " + memory::text(*flat) +
                    ", not the last photo's " + memory::text(*shot));
  return *made;
}
