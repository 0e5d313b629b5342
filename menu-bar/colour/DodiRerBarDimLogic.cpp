#include "menu-bar/colour/DodiRerBarDimLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace DodiRerBarDimLogic {

namespace {

constexpr int kDarker = 13;
constexpr double kRevealSettle = 0.8;
constexpr double kSnap = 0.02;
constexpr double kRecolourInset = 8;

}  // namespace

bool dimmed(const DimFacts& facts) {
  if (facts.screens < 2) return false;
  if (facts.prediction && facts.prediction->until > facts.now) {
    return !facts.screen || *facts.screen != facts.prediction->id;
  }
  if (facts.activeBar) return !facts.screen || *facts.screen != *facts.activeBar;
  return facts.buttonsOnThisScreen && !*facts.buttonsOnThisScreen;
}

std::vector<Variant> variantsTried(bool dimmed, bool revealedWanted) {
  using enum Variant;
  if (dimmed && revealedWanted) return {shownDimRevealed, dimRevealed, shownDim, dim, base};
  if (dimmed) return {shownDim, dim, base};
  if (revealedWanted) return {shownRevealed, revealed, base};
  return {base};
}

bool greyBarDarkens(const std::vector<int>& photo, const std::vector<int>& bar) {
  if (photo.size() < 3 || bar.size() < 3) return false;
  return photo[0] - bar[0] >= kDarker && photo[2] - bar[2] >= kDarker;
}

double snappedScale(int pixels, double points) {
  const double scale = pixels / std::max(1.0, points);
  const double whole = std::round(scale);
  return std::abs(scale - whole) <= kSnap ? whole : scale;
}

int recolourFromX(double panelMinX, double panelWidth, int pictureWidth, std::optional<double> notchRightEdge) {
  const double start = notchRightEdge ? std::max(*notchRightEdge, panelMinX) : panelMinX;
  const double x = (start + kRecolourInset - panelMinX) * pictureWidth / panelWidth;
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::clamp(std::round(x), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

platform::ImageRef plainPicture(const platform::Image& photo, int width, int height, int topRow, int bandRows) {
  if (width <= 0 || height <= 0 || photo.isEmpty() || bandRows <= 0) return nullptr;
  const platform::ColorSpace space =
      photo.colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : photo.colorSpace();
  auto out = platform::Image::make(width, height, photo.scale(), space);
  for (int y = 0; y < height; ++y) {
    // Nearest sampling keeps a photo of the picture's own size exact.
    const double inBand = (y - topRow + 0.5) * photo.height() / bandRows;
    const int sourceY = std::clamp(static_cast<int>(std::floor(inBand)), 0, photo.height() - 1);
    for (int x = 0; x < width; ++x) {
      const int sourceX = std::clamp(static_cast<int>((x + 0.5) * photo.width() / width), 0, photo.width() - 1);
      out->setPixel(x, y, photo.pixel(sourceX, sourceY));
    }
  }
  return out;
}

std::string revealKey(std::optional<std::uint32_t> id, bool dark, bool grey) {
  return (id ? std::to_string(*id) : std::string("?")) + "/" + (dark ? "dark" : "light") + "/" +
         (grey ? "true" : "false");
}

bool withinRevealSettle(platform::Date a, platform::Date b) { return std::abs(a - b) < kRevealSettle; }

bool reshootAfterReveal(bool revealedNow, bool shotRevealed, platform::Date shotAt, platform::Date changedAt,
                        bool revealLookKnown) {
  if (shotRevealed && !revealedNow) return true;
  if (withinRevealSettle(shotAt, changedAt)) return true;
  if (!revealedNow) return false;
  return !revealLookKnown;
}

bool backdropStays(bool shotRevealed, platform::Date shotAt, bool standsForRevealed, platform::Date now) {
  return shotRevealed == standsForRevealed && !withinRevealSettle(shotAt, now);
}

}  // namespace DodiRerBarDimLogic
