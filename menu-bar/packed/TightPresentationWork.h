#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What one packed-cover presentation reads from its photograph, made once and handed from the
// ink reading to the layout and composition. Lives for one presentation only.
struct TightInkReading {
  std::vector<std::uint8_t> glyphBytes;  // RGBA, rows from the top
  int widthPx = 0;
  int heightPx = 0;
  std::vector<DodiRerGlyphBoxes::Frame> itemFrames;  // one per request item, in request order
  std::set<std::string> ownIDs;
  std::vector<DodiRerGlyphBoxes::Box> inkBoxes;        // after highlight removal
  std::vector<DodiRerGlyphBoxes::Box> highlightBoxes;  // "highlight-<id>"
  std::vector<DodiRerGlyphBoxes::Peak> inkPeaks;
  std::vector<DodiRerGlyphBoxes::Box> keptBoxes;  // after the resting right edge is restored
  std::map<std::string, DodiRerGlyphBoxes::FaintEdge> faintEdges;

  [[nodiscard]] DodiRerGlyphBoxes::Photo photo(platform::Point originPt, double scale) const {
    return {glyphBytes, widthPx, heightPx, originPt, scale};
  }
};

// What the layout and composition give a presentation to show.
struct TightPacking {
  DodiRerTightCoverPlan::Layout layout;
  platform::ImageRef composed;  // the whole packed picture of the photographed stretch
  platform::ImageRef cutOut;    // the band the cover panel shows
  platform::Rect cutOutPx;      // where the cut-out lies in the composed picture, in pixels
  std::vector<DodiRerGlyphBoxes::Box> unlisted;  // adopted from ink no listed item claims
};
