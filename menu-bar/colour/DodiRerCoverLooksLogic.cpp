/*
 * Holds the decisions behind the colour looks as free functions that keep no state: what they need
 * comes in as arguments, and clock times, screens and earlier verdicts are gathered by the caller.
 * Bar shots run through endColumns and barEnds, and flatPhoto can then stretch the left column
 * into a stripe. Menu ends are filtered by endsOnBar or turned into sorted keys by keyEnds for
 * keysMatch. Measurements that can't be made come back as none or null, while the yes-or-no rules
 * settle missing evidence themselves.
 */
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace DodiRerCoverLooksLogic {

bool coloursDiffer(const RGB& a, const RGB& b) {
  const auto diff = DodiRerBarMeasure::colourDiff(a, b);
  return diff && *diff >= 13;
}

int lookRank(bool appearedRecently, bool grey) {
  if (appearedRecently) return 0;
  return grey ? 1 : 2;
}

// Returns positions, not ranks: {2, 0, 1, 0} gives {1, 3, 2, 0}. The sort has to be the stable one
// to keep position 1 ahead of 3.
std::vector<std::size_t> rankedOrder(const std::vector<int>& ranks) {
  std::vector<std::size_t> order(ranks.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
  return order;
}

// A 48 px shot of 24 pt has scale 2 and gives columns 8 and 37. A width below 1 pt counts as 1,
// which avoids dividing by zero; an 8 px shot of 1 pt would then need column 32, so there is none.
// An infinite width is refused first, as it would make the scale 0 and pass the range check.
std::optional<EndColumns> endColumns(int pictureWidth, double rectWidth) {
  if (!std::isfinite(rectWidth)) return std::nullopt;
  const double scale = pictureWidth / std::max(1.0, rectWidth);
  const int left = static_cast<int>(4 * scale);
  const int right = pictureWidth - 1 - static_cast<int>(5 * scale);
  if (left < 0 || left >= pictureWidth || right < 0 || right >= pictureWidth) return std::nullopt;
  return EndColumns{left, right};
}

namespace {

platform::ImageRef column(const platform::Image& picture, int x) {
  if (x < 0 || x >= picture.width() || picture.height() < 1) return nullptr;
  return picture.cropped(x, 0, 1, picture.height());
}

}  // namespace

// Both ends must be measurable, or there is no result at all. Only the left column is handed back
// as a picture.
std::optional<BarEnds> barEnds(const platform::ImageRef& picture, double rectWidth) {
  if (!picture) return std::nullopt;
  const auto columns = endColumns(picture->width(), rectWidth);
  if (!columns) return std::nullopt;
  platform::ImageRef left = column(*picture, columns->left);
  const platform::ImageRef right = column(*picture, columns->right);
  if (!left || !right) return std::nullopt;
  auto leftColour = DodiRerBarMeasure::midRowMedianRGB(left);
  auto rightColour = DodiRerBarMeasure::midRowMedianRGB(right);
  if (!leftColour || !rightColour) return std::nullopt;
  return BarEnds{std::move(*leftColour), std::move(*rightColour), std::move(left)};
}

platform::ImageRef flatPhoto(const platform::ImageRef& column) {
  if (!column || column->width() < 1 || column->height() < 1) return nullptr;
  // In the column's own space; a column without one is taken as Display P3.
  const platform::ColorSpace space =
      column->colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : column->colorSpace();
  auto out = platform::Image::make(16, column->height(), column->scale(), space);
  // The single column is repeated 16 times, so each row keeps its own colour and shading from top
  // to bottom survives.
  for (int x = 0; x < 16; ++x) out->blit(*column, platform::PixelRect{0, 0, 1, column->height()}, x, 0);
  return out;
}

std::optional<RGB> copyStripColour(const platform::ImageRef& picture) {
  if (!picture || picture->width() < 4) return std::nullopt;
  // Column 0 is skipped, and the strip shrinks to fit a narrow picture: at 4 px wide it is columns
  // 1 to 3.
  const int width = std::min(5, picture->width() - 1);
  return DodiRerBarMeasure::midLeftRGB(picture->cropped(1, 0, width, picture->height()));
}

std::optional<EndsOnBar> endsOnBar(const std::vector<double>& ends, double minX, double maxX) {
  std::vector<double> kept;
  for (const double end : ends) {
    if (std::isfinite(end) && minX < end && end < maxX) kept.push_back(end);
  }
  if (kept.empty()) return std::nullopt;
  // The fallback has to be taken before the sort, while `kept` is still in the given order. {300,
  // 120, 121, 123} gives fallback 300 and distinct ends 120, 123 and 300: 121 lies within 2 pt of
  // 120, and 123 does not.
  EndsOnBar out{kept.front(), {}};
  std::ranges::sort(kept);
  for (const double end : kept) {
    if (out.distinct.empty() || end > out.distinct.back() + 2) out.distinct.push_back(end);
  }
  return out;
}

// 10.25 becomes 10.5 and -10.25 becomes -10.5.
double halfPoint(double x) { return std::round(x * 2) * 0.5; }

std::vector<double> keyEnds(const std::vector<double>& ends) {
  std::vector<double> out;
  for (const double end : ends) out.push_back(halfPoint(end));
  std::ranges::sort(out);
  return out;
}

// Ends are compared pair by pair, so both keys must be in ascending order, as keyEnds leaves them.
// The negated test makes an end that is not a number a mismatch.
bool keysMatch(const EndKey& stored, const EndKey& now) {
  if (stored.owner != now.owner || stored.dimmed != now.dimmed || stored.ends.size() != now.ends.size()) return false;
  for (std::size_t i = 0; i < stored.ends.size(); ++i) {
    if (!(std::abs(stored.ends[i] - now.ends[i]) <= 16)) return false;
  }
  return true;
}

std::optional<platform::Rect> drawnEndRect(const std::vector<double>& ends, double screenMinX, double screenMaxX,
                                           double top, double height) {
  if (ends.empty()) return std::nullopt;
  // minmax needs at least one element, hence the check above. Ends 100 and 140 on a screen from 0
  // to 1440 give 98 to 164.5.
  const auto [lowest, highest] = std::ranges::minmax(ends);
  const double left = std::max(screenMinX, lowest - 2);
  const double right = std::min(highest + 22.5 + 2, screenMaxX);
  for (const double edge : {left, right, top, height}) {
    if (!std::isfinite(edge)) return std::nullopt;
  }
  if (!(right > left) || !(height > 0)) return std::nullopt;
  return platform::Rect::make(left, top, right - left, height);
}

std::vector<double> inkColumns(const std::vector<std::uint8_t>& rgba, int width, int height, double scale,
                               double minX) {
  std::vector<double> out;
  if (width < 1 || height < 1 || !(scale > 0) || !std::isfinite(scale)) return out;
  // Dividing the byte count instead of multiplying width by height keeps the check itself from
  // overflowing.
  if (rgba.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) return out;
  for (int c = 0; c < width; ++c) {
    for (int r = 0; r < height; ++r) {
      // The fourth byte of each pixel is its alpha. One inked row is enough, so the scan then
      // leaves the column: column 6 at scale 2 and minX 100 is noted once, as 103.
      if (rgba[(static_cast<std::size_t>(r) * width + c) * 4 + 3] >= 2) {
        out.push_back(c / scale + minX);
        break;
      }
    }
  }
  return out;
}

// At scale 2 and minX 100, columns 100, 100.5, 101 and 110 read "100.0..101.5, 110.0..110.5".
std::string inkRunsText(const std::vector<double>& columns, int width, double scale, double minX) {
  if (columns.empty() || !(scale > 0)) return "";
  std::vector<double> sorted = columns;
  std::ranges::sort(sorted);
  std::vector<std::pair<double, double>> runs{{sorted.front(), sorted.front()}};
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] > runs.back().second + 3) {
      runs.emplace_back(sorted[i], sorted[i]);
    } else {
      runs.back().second = sorted[i];
    }
  }
  std::string out;
  for (const auto& [start, end] : runs) {
    const long left = std::max(0L, std::lround((start - minX) * scale));
    // The extra pixel puts the right edge behind the last inked column, so a run of one column
    // still has a width. Runs that are empty after clamping to the picture are left out.
    const long right = std::min(static_cast<long>(width), std::lround((end - minX) * scale) + 1);
    if (right <= left) continue;
    out += (out.empty() ? "" : ", ") + fmt::format("{:.1f}..{:.1f}", minX + left / scale, minX + right / scale);
  }
  return out;
}

std::optional<int> leftTrimPixels(int pixelWidth, double overPt, double frameWidth) {
  // Nothing hangs over, so there is nothing to cut; this is 0 and not none, which callers read as
  // failure.
  if (!(overPt > 0)) return 0;
  if (!(frameWidth > 0) || !std::isfinite(overPt)) return std::nullopt;
  const double cut = std::round(pixelWidth * overPt / frameWidth);
  if (cut >= pixelWidth) return std::nullopt;
  return static_cast<int>(cut);
}

bool wantsOwnPicture(const OwnPictureEvidence& evidence) {
  if (evidence.isMainScreen || !evidence.idsKnown) return false;
  // The first kind of evidence present decides which branch is taken. A recorded "same" skips the
  // photos and the start colour and is still checked against the wallpapers; if the main wallpaper
  // is unknown, it counts as wanting a picture.
  if (evidence.recordedDiffers) {
    if (*evidence.recordedDiffers || !evidence.mainChoiceKnown) return true;
  } else if (evidence.barPhotos) {
    return coloursDiffer(evidence.barPhotos->first, evidence.barPhotos->second);
  } else if (evidence.startAgainstMain) {
    return coloursDiffer(evidence.startAgainstMain->first, evidence.startAgainstMain->second);
  }
  // An unknown wallpaper can't be shown to match, so the copy gets its own picture.
  if (!evidence.mainChoiceKnown || !evidence.copyChoiceKnown) return true;
  return !evidence.choicesEqual;
}

// Any one of three reasons keeps the watch wanted: the normal window, a mismatch until the hard
// end, or a grey bar until its own end. All the other conditions must hold as well, so a solid
// cover or a missing tight shot ends it at once.
bool watchGoesOn(const WatchState& s) {
  const bool wanted = s.now < s.ends || (s.mismatch && s.now < s.hardEnd) || (s.grey && s.now < s.greyEnds);
  return wanted && s.screens >= 2 && s.tight && s.panelShown && !s.mainGone && !s.solid;
}

// Outside the window, ticks 0, 3, 6 and so on are full.
bool fullPass(bool insideWindow, int ticks) { return insideWindow || ticks % 3 == 0; }

// The caller stores 3 after a stop, so the stop is reached once and later calls give ignore.
CopyAction copyAction(int earlierActions) {
  if (earlierActions <= 1) return CopyAction::lookOrReshoot;
  return earlierActions == 2 ? CopyAction::stop : CopyAction::ignore;
}

std::string colourText(const std::optional<RGB>& colour) {
  if (!colour) return "?";
  std::string out = "[";
  for (std::size_t i = 0; i < colour->size(); ++i) out += (i ? ", " : "") + std::to_string((*colour)[i]);
  return out + "]";
}

std::string idsText(const std::vector<std::uint32_t>& ids) {
  std::vector<std::uint32_t> sorted = ids;
  std::ranges::sort(sorted);
  std::string out = "[";
  for (std::size_t i = 0; i < sorted.size(); ++i) out += (i ? ", " : "") + std::to_string(sorted[i]);
  return out + "]";
}

std::string shortestDecimal(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  std::string out(buffer, result.ptr);
  // Whole numbers come out bare, so 1 becomes "1.0". Looking for e and n leaves exponents, "inf"
  // and "nan" as they are.
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

}  // namespace DodiRerCoverLooksLogic
