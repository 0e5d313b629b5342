#pragma once

#include "menu-bar/away/AwayRecords.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightCoverInputs.h"

#include <expected>
#include <functional>
#include <set>
#include <string>

class DodiRerCoverController;

namespace cover {

// The packed cover's answers: the layout shown, or why not.
using TightLayoutAnswer = std::expected<DodiRerTightCoverPlan::Layout, TightCoverGap>;
using TightDoneAnswer = std::expected<void, TightCoverGap>;

// The operations that photograph bars, chosen when the cover is made. The photographing ones are
// the program's; tests make covers whose operations answer from scripts, since some answers only a
// hidden bar window over many minutes would give.
struct CoverOperations {
  std::function<void(DodiRerCoverController&, const TightCoverInputs&, bool adoptUnlisted,
                     std::function<void(TightLayoutAnswer)>)>
      showTight;
  std::function<void(DodiRerCoverController&, std::function<void(TightLayoutAnswer)>)> refreshTightPixels;
  std::function<void(DodiRerCoverController&, std::function<void(TightDoneAnswer)>)> refreshTightBackdrop;
  std::function<void(DodiRerCoverController&, const std::set<std::string>& ids,
                     const std::set<std::string>& templateIDs, std::function<void(ForeignAwayRedraw)>)>
      redrawForeignWhileAway;
  [[nodiscard]] static CoverOperations photographing();
};

}  // namespace cover
