#pragma once

#include <algorithm>
#include <cmath>

namespace posix {

// How an IDLE session keeps itself alive and comes back after a failure (seconds).
struct ImapIdleConfig {
  double renewalInterval = 285;
  double noopInterval = 300;
  bool noopAfterIdle = false;
  double noopAfterIdleDelay = 0.5;
  double doneTimeout = 15;
  double reconnectBaseDelay = 1;
  double reconnectMaxDelay = 120;
  double reconnectJitter = 0.2;

  // The wait before reconnect attempt `attempt` (from 1), `spread` drawn evenly from -1 to 1:
  // min(max, base * 2^min(attempt - 1, 10)) * (1 + jitter * spread), never below zero.
  double reconnectDelay(int attempt, double spread) const {
    const int exponent = std::clamp(attempt - 1, 0, 10);
    const double delay = std::min(reconnectMaxDelay, reconnectBaseDelay * std::ldexp(1.0, exponent));
    return std::max(0.0, delay * (1 + reconnectJitter * std::clamp(spread, -1.0, 1.0)));
  }
};

}  // namespace posix
