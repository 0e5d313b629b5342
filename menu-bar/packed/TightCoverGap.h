#pragma once

#include "menu-bar/capture/CaptureGap.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"

#include <string>
#include <vector>

// Why no packed cover was made. The bar is still hidden under the plain cover; these say why
// it is not packed.
struct TightCoverGap {
  enum class Kind {
    capture,
    overlappingBoxes,
    unclaimedInk,
    plan,
    compose,
    drewFewer,
    lostInk,
    barDimmed,
    notGranted,
    barNotOnScreen,
    displayNotListed,
    solidBar,
  };
  Kind kind = Kind::notGranted;
  CaptureGap captureGap;               // capture
  std::vector<std::string> names;      // overlappingBoxes, lostInk, barDimmed
  int columns = 0;                     // unclaimedInk: pixel columns nobody owns
  DodiRerTightCoverPlan::Gap planGap;  // plan
  std::string reason;                  // compose: the drawing step's reason
  int drawn = 0;                       // drewFewer
  int of = 0;                          // drewFewer: how many the bar lists

  static TightCoverGap capture(CaptureGap gap) {
    TightCoverGap g = bare(Kind::capture);
    g.captureGap = std::move(gap);
    return g;
  }
  static TightCoverGap overlappingBoxes(std::vector<std::string> names) {
    return withNames(Kind::overlappingBoxes, std::move(names));
  }
  static TightCoverGap unclaimedInk(int columns) {
    TightCoverGap g = bare(Kind::unclaimedInk);
    g.columns = columns;
    return g;
  }
  static TightCoverGap plan(DodiRerTightCoverPlan::Gap gap) {
    TightCoverGap g = bare(Kind::plan);
    g.planGap = gap;
    return g;
  }
  static TightCoverGap compose(std::string reason) {
    TightCoverGap g = bare(Kind::compose);
    g.reason = std::move(reason);
    return g;
  }
  static TightCoverGap drewFewer(int drawn, int of) {
    TightCoverGap g = bare(Kind::drewFewer);
    g.drawn = drawn;
    g.of = of;
    return g;
  }
  static TightCoverGap lostInk(std::vector<std::string> names) { return withNames(Kind::lostInk, std::move(names)); }
  static TightCoverGap barDimmed(std::vector<std::string> names) {
    return withNames(Kind::barDimmed, std::move(names));
  }
  static TightCoverGap notGranted() { return bare(Kind::notGranted); }
  static TightCoverGap barNotOnScreen() { return bare(Kind::barNotOnScreen); }
  static TightCoverGap displayNotListed() { return bare(Kind::displayNotListed); }
  static TightCoverGap solidBar() { return bare(Kind::solidBar); }

  // How the diagnostics log names it: the case, with its payload in parentheses:
  // unclaimedInk(columns: 3), capture(notGranted), lostInk(["Wi-Fi"]).
  std::string printed() const;

  // The bar-item frames disagreed with the photograph; that usually settles within seconds.
  bool framesDisagreed() const {
    return kind == Kind::overlappingBoxes || kind == Kind::unclaimedInk || kind == Kind::lostInk;
  }
  // Screen Recording is missing, whether the cover or its capture found out.
  bool isMissingGrant() const {
    return kind == Kind::notGranted || (kind == Kind::capture && captureGap.kind == CaptureGap::Kind::notGranted);
  }

  friend bool operator==(const TightCoverGap&, const TightCoverGap&) = default;

 private:
  static TightCoverGap bare(Kind kind) {
    TightCoverGap g;
    g.kind = kind;
    return g;
  }
  static TightCoverGap withNames(Kind kind, std::vector<std::string> names) {
    TightCoverGap g = bare(kind);
    g.names = std::move(names);
    return g;
  }
};

// "Quorvel hid the icons but could not pack them together, because <clause>.  Tight spacing
// stays off until this changes."
[[nodiscard]] std::string tightCoverGapText(const TightCoverGap& gap);
// The planner's gap as its case name with its width: "tooNarrow(19.5)", "noOwnIcons".
[[nodiscard]] std::string printedPlanGap(const DodiRerTightCoverPlan::Gap& gap);
// Clauses for use inside a sentence, without a final full stop.
[[nodiscard]] std::string captureGapText(const CaptureGap& gap);
[[nodiscard]] std::string tightPlanGapText(const DodiRerTightCoverPlan::Gap& gap);
