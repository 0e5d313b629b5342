#pragma once

// The first-run walk-through's decisions.
namespace WelcomeFlow {

// Whether the walk-through is shown this launch.
enum class GateDecision { present, alreadyShown, deferForTranslocation };

}  // namespace WelcomeFlow
