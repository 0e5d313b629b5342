/*
 * Turns the reason a packed cover was not made into two kinds of text: an English sentence, and a
 * compact case name with its payload for the diagnostics log. The sentence is built in layers:
 * tightCoverGapText frames the clause that reasonClause picks, and reasonClause hands capture and
 * planner gaps on to captureGapText and tightPlanGapText. The log form nests the same way, with
 * printed() wrapping what the capture gap or printedPlanGap gives. Nothing is stored, so the calls
 * may come in any order.
 */
#include "menu-bar/packed/TightCoverGap.h"

#include "menu-bar/manager/PrintedPayload.h"

#include <algorithm>
#include <cmath>

namespace {

// The separator goes before every name but the first; an empty list gives an empty string, so the
// clause built from it ends in "()".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

// The width comes from measurements of the bar: clamp before converting, and never show a
// negative stretch.
long long wholePoints(double width) {
  // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined, so
  // it has to leave here.
  if (!std::isfinite(width)) return 0;
  const double rounded = std::round(std::clamp(width, -1e9, 1e9));
  // Halves round away from zero: 19.5 gives 20, while -3.2 rounds to -3 and is shown as 0.
  return rounded < 0 ? 0 : static_cast<long long>(rounded);
}

std::string reasonClause(const TightCoverGap& gap) {
  using Kind = TightCoverGap::Kind;
  // Each case reads only the payload field that belongs to its kind; the other fields hold their
  // defaults. Without a default label, a compiler that warns about unhandled enum values can point
  // out a newly added kind.
  switch (gap.kind) {
    case Kind::capture: return captureGapText(gap.captureGap);
    case Kind::overlappingBoxes: return "two icons claim the same pixels (" + joined(gap.names) + ")";
    case Kind::unclaimedInk:
      // The count is of pixel columns, not points: on a 2x display the two differ.
      return std::to_string(gap.columns) +
             " pixel columns of the bar are drawn by something Quorvel cannot identify, and packing would make them "
             "vanish";
    case Kind::plan: return tightPlanGapText(gap.planGap);
    case Kind::compose: return "the packed bar could not be drawn (" + gap.reason + ")";
    case Kind::drewFewer:
      return "only " + std::to_string(gap.drawn) + " of " + std::to_string(gap.of) +
             " icons fitted the photograph Quorvel took";
    // The names stored for this kind and for barDimmed stay out of the sentence; only printed()
    // lists them.
    case Kind::lostInk: return "the photograph Quorvel took was missing icons that are still on the bar";
    case Kind::barDimmed: return "macOS was dimming the menu bar while Quorvel photographed it";
    case Kind::notGranted: return "Quorvel does not have Screen Recording";
    case Kind::barNotOnScreen: return "the menu bar was not on screen";
    case Kind::displayNotListed: return "macOS did not list this display";
    case Kind::solidBar: return "a full-screen app's menu bar was showing";
  }
  return {};
}

}  // namespace

std::string tightCoverGapText(const TightCoverGap& gap) {
  // The full stop is added here, so a clause that ended with its own would double it.
  return "Quorvel hid the icons but could not pack them together, because " + reasonClause(gap) +
         ".  Tight spacing stays off until this changes.";
}

std::string captureGapText(const CaptureGap& gap) {
  using Kind = CaptureGap::Kind;
  switch (gap.kind) {
    case Kind::contentUnavailable: return "macOS did not list what can be captured (" + gap.text + ")";
    // The text serves two roles: here it must read as the name of a capture inside the sentence,
    // while for contentUnavailable it stands as a detail in parentheses.
    case Kind::failed: return "the " + gap.text + " capture returned nothing";
    case Kind::notGranted: return "Screen Recording is not granted";
    case Kind::displayNotListed: return "this display was not listed";
    case Kind::barWindowNotListed: return "the menu bar's own window was not listed";
  }
  return {};
}

std::string tightPlanGapText(const DodiRerTightCoverPlan::Gap& gap) {
  using Kind = DodiRerTightCoverPlan::Gap::Kind;
  switch (gap.kind) {
    case Kind::tooNarrow:
      // A width of 19.5 reads "only 20 pt wide" here, while the log form keeps the 19.5.
      return "the stretch left of Quorvel's icons is only " + std::to_string(wholePoints(gap.width)) + " pt wide";
    case Kind::noOwnIcons: return "Quorvel could not find one of its own icons to pack up to";
    case Kind::nothingToDo: return "there was nothing left of Quorvel's icons to hide or tighten";
  }
  return {};
}

std::string printedPlanGap(const DodiRerTightCoverPlan::Gap& gap) {
  using Kind = DodiRerTightCoverPlan::Gap::Kind;
  switch (gap.kind) {
    case Kind::tooNarrow: return "tooNarrow(" + PrintedPayload::measure(gap.width) + ")";
    case Kind::noOwnIcons: return "noOwnIcons";
    case Kind::nothingToDo: return "nothingToDo";
  }
  // Reached only by a value outside the enum; it still yields a known case name rather than an
  // empty payload.
  return "nothingToDo";
}

std::string TightCoverGap::printed() const {
  switch (kind) {
    case Kind::capture: return "capture(" + captureGap.printed() + ")";
    case Kind::overlappingBoxes: return "overlappingBoxes(" + PrintedPayload::names(names) + ")";
    case Kind::unclaimedInk: return "unclaimedInk(columns: " + std::to_string(columns) + ")";
    // Payloads nest, so a planner gap 19.5 pt wide prints as plan(tooNarrow(19.5)).
    case Kind::plan: return "plan(" + printedPlanGap(planGap) + ")";
    case Kind::compose: return "compose(" + PrintedPayload::quoted(reason) + ")";
    case Kind::drewFewer: return "drewFewer(drawn: " + std::to_string(drawn) + ", of: " + std::to_string(of) + ")";
    case Kind::lostInk: return "lostInk(" + PrintedPayload::names(names) + ")";
    case Kind::barDimmed: return "barDimmed(" + PrintedPayload::names(names) + ")";
    case Kind::notGranted: return "notGranted";
    case Kind::barNotOnScreen: return "barNotOnScreen";
    case Kind::displayNotListed: return "displayNotListed";
    case Kind::solidBar: return "solidBar";
  }
  return "notGranted";
}
