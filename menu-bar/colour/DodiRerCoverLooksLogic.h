#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The pure rules of the colour looks: which bars are looked at first, where the two end
// columns of a bar shot lie, which candidate menu ends stand on a bar, how a proven end is
// remembered, where ink lies in a glyph photo, how a picture is trimmed at a screen's left
// edge, whether a copy wants its own picture, and when the copies' colour watch goes on.
namespace DodiRerCoverLooksLogic {

using RGB = DodiRerBarMeasure::RGB;

// Two colours differ when some channel is 13 or more apart; an empty comparison matches.
bool coloursDiffer(const RGB& a, const RGB& b);

// A screen's place in a look: 0 appeared moments ago, 1 grey, 2 the rest. The order keeps
// the given order among equal ranks.
int lookRank(bool appearedRecently, bool grey);
std::vector<std::size_t> rankedOrder(const std::vector<int>& ranks);

// The two one-pixel columns of a bar shot `pictureWidth` px wide of a rectangle `rectWidth`
// pt wide: x = Int(4 * scale) and W - 1 - Int(5 * scale); none when either falls outside the
// picture.
struct EndColumns {
  int left = 0;
  int right = 0;
  friend bool operator==(const EndColumns&, const EndColumns&) = default;
};
std::optional<EndColumns> endColumns(int pictureWidth, double rectWidth);

// The colours at the two ends of a bar shot (middle-row medians of the two columns) and the
// left column itself; none when a column cannot be taken or measured.
struct BarEnds {
  RGB left;
  RGB right;
  platform::ImageRef leftColumn;
};
std::optional<BarEnds> barEnds(const platform::ImageRef& picture, double rectWidth);
// A flat photo of a bar: the column stretched over a stripe 16 px wide.
platform::ImageRef flatPhoto(const platform::ImageRef& column);
// What a copy's picture shows at its left end: the strip x = 1, 5 px wide, full height; none
// for a picture narrower than 4 px.
std::optional<RGB> copyStripColour(const platform::ImageRef& picture);

// The candidate ends strictly inside minX...maxX: the first of them in the given order, and
// the distinct ones ascending, an end within 2 pt of the last kept one merged into it.
struct EndsOnBar {
  double fallback = 0;
  std::vector<double> distinct;
};
std::optional<EndsOnBar> endsOnBar(const std::vector<double>& ends, double minX, double maxX);

// Rounded to the nearest half point, halves away from zero.
double halfPoint(double x);
// The key's ends: each rounded to the half point, ascending.
std::vector<double> keyEnds(const std::vector<double>& ends);
// A stored key matches a new one with the same owner, dimming and count, every end within 16 pt.
struct EndKey {
  std::vector<double> ends;
  std::int32_t owner = 0;
  bool dimmed = false;
};
bool keysMatch(const EndKey& stored, const EndKey& now);

// The stretch photographed to prove a drawn end, in capture space: from the lowest end - 2 to
// the highest + 24.5, inside the screen; none when an edge is not finite or it is empty.
std::optional<platform::Rect> drawnEndRect(const std::vector<double>& ends, double screenMinX, double screenMaxX,
                                           double top, double height);

// Ink columns (global points) of an RGBA picture W x H at `scale` px/pt whose left edge is at
// `minX`: columns holding a pixel with alpha 2 or more. None when the bytes are too few.
std::vector<double> inkColumns(const std::vector<std::uint8_t>& rgba, int width, int height, double scale,
                               double minX);
// The ink written as runs "a..b" (split where a column lies more than 3 pt right of the last),
// each edge taken at whole pixels, joined by ", ".
std::string inkRunsText(const std::vector<double>& columns, int width, double scale, double minX);

// The pixel columns to cut from a picture `pixelWidth` wide whose frame (`frameWidth` pt)
// hangs `overPt` off the screen's left edge; none when the cut takes the whole picture.
std::optional<int> leftTrimPixels(int pixelWidth, double overPt, double frameWidth);

// Whether a copy wants a picture of its own, from the evidence at hand, in this order: a
// recorded verdict, two bar photos under the holder, a remembered start colour against the
// main bar's photo, and the wallpapers.
struct OwnPictureEvidence {
  bool isMainScreen = false;
  bool idsKnown = true;
  std::optional<bool> recordedDiffers;
  bool mainChoiceKnown = true;
  std::optional<std::pair<RGB, RGB>> barPhotos;        // this bar, main bar
  std::optional<std::pair<RGB, RGB>> startAgainstMain; // remembered start, main bar
  bool copyChoiceKnown = true;
  bool choicesEqual = false;
};
bool wantsOwnPicture(const OwnPictureEvidence& evidence);

// Whether the copies' colour watch goes on for another pass.
struct WatchState {
  double now = 0;
  double ends = 0;
  double hardEnd = 0;
  double greyEnds = 0;
  bool mismatch = false;
  bool grey = false;
  int screens = 0;
  bool tight = false;
  bool panelShown = false;
  bool mainGone = false;
  bool solid = false;
};
bool watchGoesOn(const WatchState& state);
// Past the window only every third pass is full.
bool fullPass(bool insideWindow, int ticks);

// What the colour look of a copy does for a copy off its bar's colour after n earlier actions.
enum class CopyAction { lookOrReshoot, stop, ignore };
CopyAction copyAction(int earlierActions);

// Colours, lists and numbers as the log writes them.
std::string colourText(const std::optional<RGB>& colour);
std::string idsText(const std::vector<std::uint32_t>& ids);
// The shortest decimal that reads back, with at least one digit after the point ("1.0").
std::string shortestDecimal(double x);

}  // namespace DodiRerCoverLooksLogic
