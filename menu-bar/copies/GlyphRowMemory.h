#pragma once

#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <map>
#include <string>
#include <vector>

// The rows of glyphs remembered per screen name in the user defaults, from which a copy lays its
// icons out as that screen's own bar would: the packed row a screen's own cover drew, and the
// row shown on a copy where the screen has none of its own. Also keeps the relaying's last note
// per screen so that each is written once. Owned by the cover; main thread only.
class GlyphRowMemory {
 public:
  // Remembers the packed row drawn on a screen (centres from its right edge and widths, in half
  // points) for the copies; with `ownPlan` the screen is listed as carrying a row of its own.
  static void rememberPackedRow(const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Screen& screen,
                                bool ownPlan);
  // Keeps the row a copy shows on a screen without a row of its own, once per number of glyphs.
  static void rememberShownRowIfNone(const DodiRerTightCoverPlan::Layout& layout, const platform::Rect& placed,
                                     const platform::Screen& screen);
  // Writes the relaying's note for a screen unless it is quiet or the same as the last one.
  void relayNote(const platform::Screen& screen, const std::string& note, bool quiet);

 private:
  std::map<std::string, std::string> lastRelayNote_;
};
