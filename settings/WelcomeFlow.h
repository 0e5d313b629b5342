#pragma once

#include <array>
#include <optional>
#include <string_view>

// The first-run walk-through's decisions.
namespace WelcomeFlow {

// Whether the walk-through is shown this launch.
// `skippedForRenderOrProbe` is never decided at launch; it presents nothing.
enum class GateDecision { present, alreadyShown, skippedForRenderOrProbe, deferForTranslocation };

// The card's two buttons.
enum class Tap { primary, secondary };

// What a tap does besides moving to another card.
enum class SideEffect { none, askAccessibility, enableUsage, openAccessibilitySettings, setupDeclutter, close };

// The walk-through's cards, in the order they can be shown.
enum class CardState { welcome, accessibilityPrime, accessibilityWaiting, granted, denied, aiWithNumber, aiEmpty, done };

inline constexpr std::array<CardState, 8> kAllCardStates = {
    CardState::welcome, CardState::accessibilityPrime, CardState::accessibilityWaiting, CardState::granted,
    CardState::denied,  CardState::aiWithNumber,       CardState::aiEmpty,              CardState::done,
};

// The case name, as diagnostics print it.
constexpr std::string_view name(CardState state) {
  switch (state) {
    case CardState::welcome: return "welcome";
    case CardState::accessibilityPrime: return "accessibilityPrime";
    case CardState::accessibilityWaiting: return "accessibilityWaiting";
    case CardState::granted: return "granted";
    case CardState::denied: return "denied";
    case CardState::aiWithNumber: return "aiWithNumber";
    case CardState::aiEmpty: return "aiEmpty";
    case CardState::done: return "done";
  }
  return "welcome";
}

// One cell of the walk-through's table: the effect, and the next card (none: the card stays
// and is not drawn again).
struct Step {
  SideEffect effect = SideEffect::none;
  std::optional<CardState> next;
  friend bool operator==(const Step&, const Step&) = default;
};

// The cell for a tap on a card; `trusted` is the Accessibility trust and `hasReading` whether
// a usage reading exists, both read at the moment of the tap.
constexpr Step transition(CardState state, Tap tap, bool trusted, bool hasReading) {
  const CardState usage = hasReading ? CardState::aiWithNumber : CardState::aiEmpty;
  const bool primary = tap == Tap::primary;
  switch (state) {
    case CardState::welcome:
      return primary ? Step{SideEffect::none, CardState::accessibilityPrime} : Step{SideEffect::enableUsage, usage};
    case CardState::accessibilityPrime:
      if (!primary) return {SideEffect::enableUsage, usage};
      return trusted ? Step{SideEffect::none, CardState::granted}
                     : Step{SideEffect::askAccessibility, CardState::accessibilityWaiting};
    case CardState::accessibilityWaiting:
      return {};
    case CardState::granted:
      return {SideEffect::enableUsage, usage};
    case CardState::denied:
      return primary ? Step{SideEffect::openAccessibilitySettings, std::nullopt} : Step{SideEffect::enableUsage, usage};
    case CardState::aiWithNumber:
    case CardState::aiEmpty:
      return primary ? Step{SideEffect::none, CardState::done} : Step{};
    case CardState::done:
      return {primary ? SideEffect::close : SideEffect::setupDeclutter, std::nullopt};
  }
  return {};
}

}  // namespace WelcomeFlow
