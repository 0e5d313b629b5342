#pragma once

#include <array>
#include <string_view>

// The first-run walk-through's decisions.
namespace WelcomeFlow {

// Whether the walk-through is shown this launch.
enum class GateDecision { present, alreadyShown, deferForTranslocation };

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

}  // namespace WelcomeFlow
